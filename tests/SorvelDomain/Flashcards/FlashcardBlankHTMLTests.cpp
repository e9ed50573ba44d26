/*
 * Checks how the question and answer sides of a flashcard are made by rewriting the reveal
 * attribute in its HTML. Plain blanks are hidden on the front and shown on the back, while
 * occlusion masks follow the card's mode and its list of targets. The two helpers build an
 * occlusion card and reduce a result to one letter per mask, which keeps the expected values
 * short. Most cases also convert an already converted side, because either side may serve as input
 * again.
 */
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace blank = sorvel::FlashcardBlankHTML;

namespace {

// An occlusion card in the shape the occlusion model writes, with masks m1..m3 and target m2.
QString occlusionCard(const QString& mode, const QString& targets = QStringLiteral("m2"))
{
    QString html = QStringLiteral("<p data-occlusion=\"1\" class=\"occlusion\" data-mode=\"%1\"").arg(mode);
    // A null string leaves the attribute out, which is how the tests get a card without targets.
    // An empty string that is not null would still write it.
    if (!targets.isNull())
        html += QStringLiteral(" data-occlusion-target=\"%1\"").arg(targets);
    html += QStringLiteral(">");
    for (const char* id : {"m1", "m2", "m3"})
        html += QStringLiteral("<span data-blank=\"\" data-reveal=\"false\" data-occlusion-mask=\"%1\" "
                               "class=\"occlusion-mask\">%1</span>")
                    .arg(QLatin1String(id));
    return html + QStringLiteral("</p>");
}

// The data-reveal value of each mask, in order, as "tft".
QString reveals(const QString& html)
{
    QString out;
    qsizetype from = 0;
    while ((from = html.indexOf(QStringLiteral("data-reveal=\""), from)) >= 0) {
        // Skips the 13 characters of the search text, so the next four can be compared with the
        // word true and the next search starts beyond this match.
        from += 13;
        out += html.mid(from, 4) == QStringLiteral("true") ? QLatin1Char('t') : QLatin1Char('f');
    }
    return out;
}

} // namespace

TEST(FlashcardBlankHTML, RewritesTable)
{
    const struct {
        const char* name;
        QString html;
        QString front;
        QString back;
    } cases[] = {
        {"no blanks", "<p>plain <b>text</b></p>", "<p>plain <b>text</b></p>", "<p>plain <b>text</b></p>"},
        {"empty", "", "", ""},
        {"span without reveal", "a <span data-blank>x</span> b", "a <span data-blank data-reveal=\"false\">x</span> b",
         "a <span data-blank data-reveal=\"true\">x</span> b"},
        {"self-closing", "<img data-blank src=\"a.png\"/>", "<img data-blank src=\"a.png\" data-reveal=\"false\"/>",
         "<img data-blank src=\"a.png\" data-reveal=\"true\"/>"},
        {"single-quoted upper-case reveal", "<span data-blank DATA-REVEAL='false' id=x>y</span>",
         "<span data-blank data-reveal=\"false\" id=x>y</span>", "<span data-blank data-reveal=\"true\" id=x>y</span>"},
        {"hyphenated attribute is a blank", "<span data-blank-id=\"3\">y</span>",
         "<span data-blank-id=\"3\" data-reveal=\"false\">y</span>", "<span data-blank-id=\"3\" data-reveal=\"true\">y</span>"},
        {"marker in text only", "<p>the data-blank attribute</p>", "<p>the data-blank attribute</p>",
         "<p>the data-blank attribute</p>"},
        {"non-ASCII text kept", "<p>ça <span data-blank>été 🧠</span></p>",
         "<p>ça <span data-blank data-reveal=\"false\">été 🧠</span></p>",
         "<p>ça <span data-blank data-reveal=\"true\">été 🧠</span></p>"},
    };
    // A tag without the attribute gets it just before its closing bracket or slash. An existing
    // one is replaced where it stands, whatever its case or quotes, and the rest of the tag keeps
    // its form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blank::frontHTML(c.html), c.front);
        EXPECT_EQ(blank::backHTML(c.html), c.back);
        // The answer side of the question side is the answer side itself.
        EXPECT_EQ(blank::backHTML(blank::frontHTML(c.html)), blank::backHTML(c.html));
        // The way back holds as well, so a side can be made from the other without the source
        // text.
        EXPECT_EQ(blank::frontHTML(blank::backHTML(c.html)), blank::frontHTML(c.html));
    }
    // True here although the marker stands in plain text and the rewriting above changes nothing,
    // so a true result does not promise a tag to rewrite.
    EXPECT_TRUE(blank::containsBlanks("<p>the data-blank attribute</p>"));
    EXPECT_FALSE(blank::containsBlanks("<p>plain</p>"));
    // A further letter makes another name, while the hyphen in the table above still counts as a
    // blank.
    EXPECT_FALSE(blank::containsBlanks("<p data-blanks>x</p>"));
}

TEST(FlashcardBlankHTML, OcclusionMasksFollowModeAndTargets)
{
    // The letters stand for m1, m2 and m3. Hiding one leaves the others visible, so target m2
    // gives tft and then ttt. Hiding all gives fff, and the back shows only the target, ftf. A
    // mode that does not match exactly is treated as hiding all.
    const struct {
        const char* name;
        QString html;
        const char* front;
        const char* back;
    } cases[] = {
        {"hide one, guess one", occlusionCard("hide-one-guess-one"), "tft", "ttt"},
        {"hide all, guess one", occlusionCard("hide-all-guess-one"), "fff", "ftf"},
        {"mode compared case-sensitively", occlusionCard("Hide-One-Guess-One"), "fff", "ftf"},
        {"two spaces between targets", occlusionCard("hide-all-guess-one", "m1  m3"), "fff", "tft"},
        {"no targets, hide one", occlusionCard("hide-one-guess-one", QString()), "ttt", "ttt"},
        {"no targets, hide all", occlusionCard("hide-all-guess-one", QString()), "fff", "fff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reveals(blank::frontHTML(c.html)), c.front);
        EXPECT_EQ(reveals(blank::backHTML(c.html)), c.back);
        EXPECT_EQ(blank::backHTML(blank::frontHTML(c.html)), blank::backHTML(c.html));
    }
}

TEST(FlashcardBlankHTML, AttributesAndTargets)
{
    EXPECT_EQ(blank::attributeValue("data-mode", "<p data-mode='x y'>"), "x y");
    // An attribute with an empty value is told apart from a missing one, which gives no value at
    // all.
    EXPECT_EQ(blank::attributeValue("data-mode", "<p data-mode = \"\">"), "");
    EXPECT_EQ(blank::attributeValue("data-mode", "<p data-mode=\"it's\">"), std::nullopt);
    EXPECT_EQ(blank::attributeValue("data-mode", "<p>"), std::nullopt);

    // A mode alone does not make an occlusion card.
    EXPECT_EQ(blank::occlusionTargets("<p data-mode=\"hide-one-guess-one\">"), std::nullopt);
    // Any attribute that starts with the occlusion marker makes an occlusion card.
    const auto targets = blank::occlusionTargets("<span data-occlusion-mask=\"a\" data-occlusion-target=\"a\tb c\">");
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(targets);
    EXPECT_FALSE(targets->hideOneGuessOne);
    // Only spaces separate targets, so the tab stays inside the first name. In a set, order and
    // repetition do not matter.
    EXPECT_EQ(targets->targets, QSet<QString>({"a\tb", "c"}));

    // A tag that is not closed comes back unchanged.
    EXPECT_EQ(blank::setReveal("<span data-blank", true), "<span data-blank");
    EXPECT_EQ(blank::setReveal("<b data-reveal=\"true\" data-blank>", false), "<b data-reveal=\"false\" data-blank>");
}
