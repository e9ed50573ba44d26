/*
 * Checks how a text is split into plain, inline-math and display-math segments, and the smaller
 * rules behind that split. A table of named inputs runs through one parameterised test, which
 * compares the whole segment list and then works out from the expected list what containsMath must
 * answer. Two plain tests call the currency, math and code-span rules directly.
 */
#include "SorvelMarkdown/Math/MathSegment.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace sorvel {

// GoogleTest finds this overload by the argument's namespace, so it has to stay in sorvel and
// outside the unnamed namespace below.
void PrintTo(const MathSegment& segment, std::ostream* os)
{
    // Indexed by the numeric value of kind, so the order here must follow that of the enumerators.
    static const char* kinds[] = {"text", "inline", "block"};
    *os << kinds[int(segment.kind)] << "(" << segment.content.toStdString() << ")";
}

namespace {

using S = MathSegment;

struct Case {
    const char* name;
    QString text;
    QList<S> segments;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MathSplit : public ::testing::TestWithParam<Case> {};

TEST_P(MathSplit, GivesTheSegments)
{
    const auto& c = GetParam();
    EXPECT_EQ(S::split(c.text), c.segments) << c.name;
    // Taken from the expected segments, not from what split returned, so a wrong split cannot hide
    // a wrong containsMath.
    bool hasMath = false;
    for (const auto& s : c.segments)
        hasMath = hasMath || s.isMath();
    EXPECT_EQ(S::containsMath(c.text), hasMath) << c.name;
}

// Text that fails to be math keeps its dollars and joins its neighbours into one segment: "$5 +
// 3$" starts with a digit and has spaces, so it stays whole, while "$5+3$" becomes math. An
// escaped dollar loses its backslash and also merges, so "a \$5 b" is a single text segment.
const Case cases[] = {
    {"empty", "", {}},
    {"no delimiters", "plain text", {S::text("plain text")}},
    {"two inline", "$x$ and $y$", {S::inlineMath("x"), S::text(" and "), S::inlineMath("y")}},
    {"double dollar", "$$x$$", {S::blockMath("x")}},
    {"brackets", "\\[a\\]", {S::blockMath("a")}},
    {"parentheses", "\\(a\\)", {S::inlineMath("a")}},
    {"display keeps spaces", "$$ x $$", {S::blockMath(" x ")}},
    {"leading space is text", "$ x$", {S::text("$ x$")}},
    {"trailing space is text", "$x $", {S::text("$x $")}},
    {"prices", "It costs $5 and $10 more", {S::text("It costs $5 and $10 more")}},
    {"spaced sum is a price", "$5 + 3$", {S::text("$5 + 3$")}},
    {"tight sum is math", "$5+3$", {S::inlineMath("5+3")}},
    {"words are math", "$x + 1$", {S::inlineMath("x + 1")}},
    {"tex markers are math", "$5^2 + 1$", {S::inlineMath("5^2 + 1")}},
    {"line feed in single dollars", "$a\nb$", {S::text("$a\nb$")}},
    {"line feed in double dollars", "$$a\nb$$", {S::blockMath("a\nb")}},
    {"unclosed double falls to single", "$$x$", {S::text("$"), S::inlineMath("x")}},
    {"escaped dollar", "a \\$5 b", {S::text("a $5 b")}},
    {"escaped opener", "\\$x$", {S::text("$x$")}},
    {"escape inside formula ends it", "$a\\$b$", {S::inlineMath("a\\"), S::text("b$")}},
    {"code span", "`$x$` $y$", {S::text("`$x$` "), S::inlineMath("y")}},
    {"double backtick span", "``a`$x$`` $y$", {S::text("``a`$x$`` "), S::inlineMath("y")}},
    {"longer run does not close", "``a```$x$``", {S::text("``a```$x$``")}},
    {"unclosed backtick", "`$x$", {S::text("`"), S::inlineMath("x")}},
    {"whitespace-only display", "$$ $$", {S::text("$$ $$")}},
    {"whitespace-only inline", "$   $", {S::text("$   $")}},
    {"dollar with combining mark", "$\u0301x$", {S::text("$\u0301x$")}},
    {"price with a word", "$5 元$", {S::text("$5 元$")}},
    {"unclosed bracket", "\\[x", {S::text("\\[x")}},
    {"mixed", "Let \\(a\\) be $$b$$ then", {S::text("Let "), S::inlineMath("a"), S::text(" be "), S::blockMath("b"), S::text(" then")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MathSplit, ::testing::ValuesIn(cases), testing::CaseName());

TEST(MathSegmentRules, CurrencyAndMath)
{
    EXPECT_TRUE(S::looksLikeCurrencyText(u"5 + 3"));
    EXPECT_TRUE(S::looksLikeCurrencyText(u"\u0665 apples")); // any numeric character
    EXPECT_FALSE(S::looksLikeCurrencyText(u"5+3"));
    EXPECT_FALSE(S::looksLikeCurrencyText(u"5 \\cdot 3"));
    EXPECT_FALSE(S::looksLikeCurrencyText(u""));
    EXPECT_FALSE(S::looksLikeMath(u"5 + 3"));
    EXPECT_FALSE(S::looksLikeMath(u"x\n"));
    EXPECT_TRUE(S::looksLikeMath(u"x+y"));
}

TEST(MathSegmentRules, CodeSpanEnd)
{
    // The result is the index just past the closing run: the second backtick is at 2, so the span
    // ends at 3.
    EXPECT_EQ(S::codeSpanEnd(u"`a` b", 0), 3);
    EXPECT_EQ(S::codeSpanEnd(u"``a`b`` c", 0), 7);
    // A run of three cannot close a run of two. With no match the result is 2, just past the
    // opening run, so the backticks become ordinary text.
    EXPECT_EQ(S::codeSpanEnd(u"``a```b", 0), 2);
    // The run of three at 5 to 7 is passed over; the pair at 10 and 11 closes the span, giving 12.
    EXPECT_EQ(S::codeSpanEnd(u"x ``a``` b``", 2), 12);
}

} // namespace
} // namespace sorvel
