/*
 * Checks which parts of an HTML string R::render turns into embedded PNG images of formulas, and
 * which it must hand back as they were. The first suite runs without TeX, since its inputs hold no
 * formula or go straight to the tag and entity helpers. The fixture's suite typesets for real and
 * skips where TeX can't be used. Expected strings are mostly exact markup, so a change to the
 * renderer's attributes or their order has to be made here too.
 */
#include "SorvelMarkdown/Html/MathHTMLRenderer.h"
#include "SorvelMarkdown/Math/LatexSandbox.h"
#include "SorvelMarkdown/Support/Decimal.h"

#include "TexTesting.h"
#include "ViewTesting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

namespace R = MathHTMLRenderer;
const QColor ink(0x1A, 0x1B, 0x2E);

TEST(MathHTMLRendererText, WithoutMathComesBackUnchanged)
{
    // With no formula in the text, the escaped dollar keeps its backslash; next to a formula it
    // loses it, as RawElementsAndEscapes expects.
    for (const QString html : {"", "plain <b>bold</b>", "a \\$5 and $ alone", "<code>$x$</code>", "It costs $5 and $10"})
        EXPECT_EQ(R::render(html, 20, ink), html) << html.toStdString();
}

TEST(MathHTMLRendererText, TagNamesAndEntities)
{
    EXPECT_EQ(R::tagName(u"<CODE class=\"x\">"), "code");
    EXPECT_EQ(R::tagName(u"</Pre>"), "pre");
    // The name ends at the first character that isn't a letter, so a digit is cut off.
    EXPECT_EQ(R::tagName(u"<h1>"), "h");
    EXPECT_EQ(R::tagName(u"<!-- c -->"), std::nullopt);
    EXPECT_EQ(R::tagName(u"<>"), std::nullopt);
    // Letters are whole characters: "code" followed by one more letter is another element.
    EXPECT_EQ(R::tagName(u"<code\U0001D41A>"), QStringLiteral("code\U0001D41A"));
    // A combining mark belongs to the letter before it and so stays in the name, while an emoji
    // ends it.
    EXPECT_EQ(R::tagName(u"<code\u0301>"), QStringLiteral("code\u0301"));
    EXPECT_EQ(R::tagName(u"<pre\U0001F600>"), "pre");

    const std::pair<QString, QString> cases[] = {
        {"a &lt; b &gt; c &amp; &quot;&apos;&#39;", "a < b > c & \"''"},
        {"x&nbsp;y", "x y"},
        {"&#65;&#x41;&#X41;", "AAA"},
        {"&#xD800; &#x110000; &bogus; &LT; &#; &#x; &#+5;", "&#xD800; &#x110000; &bogus; &LT; &#; &#x; &#+5;"},
        {"&#00000065;", "&#00000065;"}, // its ";" lies ten characters after the "&"
        {"&#0000065;", "A"},
        {"no entity", "no entity"},
    };
    // Surrogates, code points past 0x10FFFF, unknown or upper-case names and numbers without plain
    // digits stay as written.
    for (const auto& [source, decoded] : cases)
        EXPECT_EQ(R::decodeEntities(source), decoded) << source.toStdString();
}

class MathHTMLRendererTex : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test's body from running.
        if (const auto reason = testing::texSkipReason())
            GTEST_SKIP() << *reason;
    }
};

TEST_F(MathHTMLRendererTex, FormulasBecomeImages)
{
    const QString out = R::render("a $x^2$ b", 20, ink);
    // The lengths are matched as patterns, not values; the anchors prove that the text on both
    // sides survives.
    static const QRegularExpression inlineImage(QStringLiteral(
        "^a <img class=\"sorvel-math\" alt=\"x\\^2\" style=\"vertical-align:-[0-9.]+px;width:[0-9.]+px;height:[0-9.]+px\" "
        "src=\"data:image/png;base64,[A-Za-z0-9+/=]+\"> b$"));
    EXPECT_TRUE(inlineImage.match(out).hasMatch()) << out.left(200).toStdString();

    for (const QString display : {"$$x^2$$", "\\[x^2\\]"}) {
        const QString html = R::render(display, 20, ink);
        EXPECT_TRUE(html.startsWith("<img class=\"sorvel-math\" alt=\"x^2\" style=\"display:block;margin:0.6em auto;width:"))
            << html.left(120).toStdString();
        EXPECT_FALSE(html.contains("vertical-align"));
    }
    EXPECT_EQ(shortestDecimal(0), "0.0");
    EXPECT_EQ(shortestDecimal(40), "40.0");
    EXPECT_EQ(shortestDecimal(14.96), "14.96");
}

TEST_F(MathHTMLRendererTex, RawElementsAndEscapes)
{
    // $c$ follows the inner </code> but is still inside <PRE>, so it stays raw. The unmatched
    // </style> tags open nothing, so $f$ is typeset.
    const QString html = "<PRE>$a$<code>$b$</code>$c$</pre>$d$ \\$5 `$e$` </style></style>$f$<Script>$g$</SCRIPT>";
    const QString out = R::render(html, 20, ink);
    EXPECT_TRUE(out.startsWith("<PRE>$a$<code>$b$</code>$c$</pre><img "));
    EXPECT_TRUE(out.contains("\"> $5 `$e$` </style></style><img "));
    EXPECT_TRUE(out.endsWith("\"><Script>$g$</SCRIPT>"));
    // Only $d$ and $f$ become images.
    EXPECT_EQ(out.count("<img "), 2);
}

TEST_F(MathHTMLRendererTex, AltTextIsEscapedAndEntitiesDecoded)
{
    // The entity is decoded for the formula and escaped once more for the attribute, not doubled
    // into &amp;lt;.
    const QString out = R::render("$a &lt; b$ and $\\text{\"}x&gt;0$", 20, ink);
    EXPECT_TRUE(out.contains("alt=\"a &lt; b\"")) << out.left(300).toStdString();
    EXPECT_TRUE(out.contains("alt=\"\\text{&quot;}x&gt;0\""));
    // What the rewriter adds never opens an element or an attribute of its own.
    const QString hostile = R::render("$x\" onerror=\"alert(1)$ $x&lt;script&gt;$", 20, ink);
    EXPECT_FALSE(hostile.contains("\" onerror"));
    EXPECT_FALSE(hostile.contains("<script>"));
    EXPECT_TRUE(hostile.contains("alt=\"x&lt;script&gt;\""));
}

TEST_F(MathHTMLRendererTex, RejectedFormulasStayAsSource)
{
    // A rejected formula keeps its entities, but its delimiters come back as dollars whichever
    // form was written.
    EXPECT_EQ(R::render("a $\\nosuchmacro &lt; 1$ b", 20, ink), "a $\\nosuchmacro &lt; 1$ b");
    EXPECT_EQ(R::render("\\(\\nosuchmacro\\)", 20, ink), "$\\nosuchmacro$");
    EXPECT_EQ(R::render("\\[\\nosuchmacro\\]", 20, ink), "$$\\nosuchmacro$$");
    // A "<" with no ">" after it is text, even inside a formula.
    EXPECT_TRUE(R::render("<b>$x<y$", 20, ink).contains("alt=\"x&lt;y\""));
}

} // namespace
} // namespace sorvel
