/*
 * Pins down how character references in text are decoded, first with the built-in rules through a
 * table of inputs and outputs, then with a caller's function that gets to answer before them.
 */
#include "SorvelMarkdown/Inline/HtmlReferences.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Receives the text between "&" and ";"; nullopt hands the reference back to the built-in
// decoding.
std::optional<QString> shout(QStringView body)
{
    return body == u"amp" ? std::optional(QStringLiteral("AND")) : std::nullopt;
}

} // namespace

TEST(HtmlReferences, EveryReferenceIsDecodedOnceInOnePass)
{
    // 99999999999 does not fit in 32 bits, so that row also covers overflow while digits are
    // summed.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"caf&eacute; &amp; cr&egrave;me", u"café & crème"},
        {u"&#233;&#xE9;&#XE9;", u"ééé"},
        {u"&amp;lt;", u"&lt;"},                           // a decoded "&" starts nothing
        {u"&notaname; &amp &; &#; &#x; &#12a;", u"&notaname; &amp &; &#; &#x; &#12a;"}, // kept as written
        {u"&AMP;&Amp;", u"&&Amp;"},                       // names are case-sensitive
        {u"&#0;&#xD800;&#x110000;&#99999999999;", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"&#150;&#128;&#129;", u"\u2013\u20AC\u0081"},  // what browsers show for C1 numbers
        {u"&#x1F600;", u"\U0001F600"},
        {u"a & b; c", u"a & b; c"},
        {u"&CounterClockwiseContourIntegral;", u"\u2233"},
        {u"", u""},
    };
    // The views end at the first NUL, so a row cannot hold a raw one.
    for (const auto& c : cases)
        EXPECT_EQ(decodeHtmlReferences(QStringView(c.in)), QStringView(c.out).toString()) << QString::fromUtf16(c.in).toStdString();
}

TEST(HtmlReferences, TheCallersRuleComesFirst)
{
    // Only "amp" is overridden; the other two fall through to "<" and "é".
    EXPECT_EQ(decodeHtmlReferences(u"&amp;&lt;&eacute;", shout), QStringLiteral("AND<é"));
}
