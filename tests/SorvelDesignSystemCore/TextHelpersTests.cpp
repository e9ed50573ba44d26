#include "SorvelDesignSystemCore/Text/DurationText.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace sorvel {
namespace {

TEST(PlanTaskIdsTest, ShapeTakesTheFirstMatchCaseSensitively)
{
    const struct {
        std::optional<QString> id;
        const char* shape;
    } cases[] = {
        {std::nullopt, "nil"},
        {QStringLiteral("  \n "), "nil"},
        {QStringLiteral("plan_42"), "legacy"},
        {QStringLiteral("plan_a:b"), "legacy"},
        {QStringLiteral(" wk:s1:reading:3 "), "workKey"},
        {QStringLiteral("wk%3As1%3Areading"), "workKey"},
        {QStringLiteral("WK:s1"), "workKeyLike"},
        {QStringLiteral("x%253Ay"), "workKeyEncoded"},
        {QStringLiteral("s1%3Areading"), "workKeyEncoded"},
        {QStringLiteral("task-17"), "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planTaskIdShape(c.id), QString::fromLatin1(c.shape)) << c.id.value_or(QStringLiteral("<nil>")).toStdString();
}

TEST(PlanTaskIdsTest, MatchAcrossEncodingsButNeverOnMissingIds)
{
    const struct {
        std::optional<QString> a;
        std::optional<QString> b;
        bool match;
    } cases[] = {
        {QStringLiteral("wk:s1:r:2"), QStringLiteral("wk%3As1%3Ar%3A2"), true},
        {QStringLiteral("wk:s1:r:2"), QStringLiteral("wk%25253As1%25253Ar%25253A2"), true},
        {QStringLiteral("  wk:s1 "), QStringLiteral("wk:s1"), true},
        {QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), true},
        {QStringLiteral("wk:s1"), QStringLiteral("wk:s2"), false},
        {std::nullopt, std::nullopt, false},
        {QStringLiteral(""), QStringLiteral(""), false},
        {QStringLiteral("wk:s1"), std::nullopt, false},
        {QStringLiteral("  "), QStringLiteral("wk:s1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(planTaskIdsMatch(c.a, c.b), c.match)
            << c.a.value_or(QStringLiteral("<nil>")).toStdString() << " / " << c.b.value_or(QStringLiteral("<nil>")).toStdString();
}

TEST(PlanTaskIdsTest, FullyPercentDecodedStopsOnFailureOrNoChange)
{
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"wk%25253A1", "wk:1"},                 // three passes, the fourth changes nothing
        {"a%2525252525253Ab", "a%25253Ab"},     // four passes at most
        {"50%", "50%"},                         // a bare "%" fails the first pass
        {"wk%3A1%zz", "wk%3A1%zz"},             // one bad escape fails the whole pass
        {"a+b%20c", "a+b c"},                   // "+" stays
        {"%C3%A9t%C3%A9", "\u00e9t\u00e9"},
        {"%C3%28", "%C3%28"},                   // not UTF-8
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullyPercentDecoded(QString::fromUtf8(c.input)), QString::fromUtf8(c.output)) << c.input;
}

TEST(HtmlStripperTest, TagsBecomeSpacesAndBlankLinesShrinkOnce)
{
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>Hello</p>", "Hello"},
        {"one</b><i>two", "one  two"},
        {"a\r\nb", "a\nb"},
        {"a\n\n\nb", "a\n\nb"},
        {"a\n\n\n\nb", "a\n\n\nb"},           // one pass only
        {"Tom &amp; Jerry", "Tom &amp; Jerry"},
        {"<a\nhref='x'>link</a>", "link"},
        {"  \n<br/>  ", ""},
        {"1 < 2 and 3 > 2", "1   2"},
        {"a<>b", "a<>b"},
        {"<<a>b", "b"},
        {"x>y<", "x>y<"},
        {"a<b", "a<b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlStripper::strip(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;

    // Against the plain statement of the rule, on random text made of the characters that matter;
    // also into one buffer reused from text to text, as a list strips its previews.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    std::mt19937 random(11);
    QString reused;
    const QString alphabet = QStringLiteral("<>a \r\n/");
    for (int round = 0; round < 5000; ++round) {
        QString html;
        for (int i = int(random() % 14); i > 0; --i)
            html.append(alphabet[int(random() % alphabet.size())]);
        QString expected = html;
        expected.replace(tag, QStringLiteral(" "));
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
        EXPECT_EQ(HtmlStripper::strip(html), expected.trimmed()) << html.toStdString();
        HtmlStripper::strip(html, reused);
        EXPECT_EQ(reused, expected.trimmed()) << html.toStdString();
    }
}

} // namespace
} // namespace sorvel

TEST(ReviewDurationText, MinutesAndSeconds)
{
    const std::pair<qint64, const char*> cases[] = {{59'999, "59s"}, {60'000, "1m 0s"}, {61'500, "1m 1s"},
                                                    {999, "0s"},     {-1, "0s"},         {7'200'000, "120m 0s"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(sorvel::reviewDurationText(ms), text) << ms;
}
