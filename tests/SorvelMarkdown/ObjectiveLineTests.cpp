/*
 * Checks how an objective's sentence is split around its command word, how a page span becomes a
 * label, and how the row widget shows both together with the mastery. The splitting and the labels
 * are tested as plain functions over tables. The widget test changes one objective step by step
 * and builds a new row after each change, reading the result from its child views.
 */
#include "SorvelMarkdown/Objective/ObjectiveLine.h"
#include "SorvelMarkdown/Objective/ObjectiveParts.h"
#include "SorvelMarkdown/Views/InlineTextView.h"

#include "ViewTesting.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace sorvel {

// A missing lead or tail prints as "-", while an empty body, joiner or terminator shows as a pair
// of quotes.
void PrintTo(const ObjectiveParts& p, std::ostream* os)
{
    *os << "{lead " << p.lead.value_or("-").toStdString() << " body \"" << p.body.toStdString() << "\" tail "
        << p.tail.value_or("-").toStdString() << " joiner \"" << p.joiner.toStdString() << "\" terminator \""
        << p.terminator.toStdString() << "\"}";
}

namespace {

using P = ObjectiveParts;

TEST(ObjectiveParts, Split)
{
    struct Case {
        QString text;
        std::optional<QString> word;
        ObjectiveParts parts;
    };
    // The word is looked for at the start, then at the end; in the middle, as in "We name the
    // parts", everything stays body. Case is ignored but the text's own spelling is kept, and
    // "Explaining" or "Undescribe" does not count as the word. For "The causes of the war:
    // describe." the tail is "describe", the joiner is the space before it and the terminator is
    // the full stop.
    const Case cases[] = {
        {"Explain the causes of inflation.", "explain", {"Explain", "the causes of inflation.", std::nullopt, " ", ""}},
        {"Explain: the causes", "Explain", {"Explain", ": the causes", std::nullopt, "", ""}},
        {"Explaining growth", "Explain", {std::nullopt, "Explaining growth", std::nullopt, "", ""}},
        {"Explain", "Explain", {"Explain", "", std::nullopt, "", ""}},
        {"光合成を説明する。", "説明する", {std::nullopt, "光合成を", "説明する", "", "。"}},
        {"説明する光合成", "説明する", {"説明する", "光合成", std::nullopt, "", ""}},
        {"The causes of the war: describe.", "describe", {std::nullopt, "The causes of the war:", "describe", " ", "."}},
        {"Undescribe.", "describe", {std::nullopt, "Undescribe.", std::nullopt, "", ""}},
        {"Name the parts", "  ", {std::nullopt, "Name the parts", std::nullopt, "", ""}},
        {"Name the parts", std::nullopt, {std::nullopt, "Name the parts", std::nullopt, "", ""}},
        {"We name the parts", "name", {std::nullopt, "We name the parts", std::nullopt, "", ""}},
        {"\n  Define osmosis. \n", "define", {"Define", "osmosis.", std::nullopt, " ", ""}},
        {"Why? Describe!\u201D ", "describe", {std::nullopt, "Why?", "Describe", " ", "!\u201D"}},
    };
    for (const auto& c : cases) {
        const auto parts = P::split(c.text, c.word);
        EXPECT_EQ(parts, c.parts) << c.text.toStdString();
    }
    // Put together, the pieces give the trimmed text back.
    EXPECT_EQ(P::split("Explain  the causes.", "explain").displayed(), "Explain the causes.");
    EXPECT_EQ(P::split("光合成を説明する。", "説明する").displayed(), "光合成を説明する。");
}

TEST(ObjectiveLine, PageLabels)
{
    struct Case {
        std::optional<qint64> start, end;
        std::optional<QString> label;
    };
    // Pages are counted from 0 and shown from 1, so 4 to 6 reads "pp. 5–7". A reversed span falls
    // back to its start, a negative start counts as 0, and without a start there is no label. The
    // largest start must still gain 1, which would overflow in qint64.
    const Case cases[] = {
        {4, 4, "p. 5"},   {4, 6, "pp. 5–7"}, {4, std::nullopt, "p. 5"}, {6, 2, "p. 7"},
        {std::nullopt, 3, std::nullopt}, {-3, -1, "p. 1"}, {2147483647, 2147483647, "p. 2147483648"},
        {std::numeric_limits<qint64>::max(), 0, "p. 9223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectiveLine::pageLabel(c.start, c.end), c.label) << c.start.value_or(-99) << " " << c.end.value_or(-99);
}

TEST(ObjectiveLine, RowShowsPagesOnlyForAWholeSpanAndTheMastery)
{
    const auto theme = testing::testTheme();
    // A mastery of 0.125 is 12.5 percent, which rounds up to the 13% expected below.
    SubjectLoOverview::Objective objective{"lo1", "Explain the causes of inflation.", "explain", 0.125, true, 4, 6};
    ObjectiveLine full(objective, true, theme);
    ASSERT_NE(full.pageLabelView(), nullptr);
    EXPECT_EQ(full.pageLabelView()->text(), "pp. 5–7");
    EXPECT_EQ(full.pageLabelView()->palette().color(QPalette::WindowText), theme.textSecondary);
    ASSERT_NE(full.masteryView(), nullptr);
    EXPECT_EQ(full.masteryView()->text(), "13%");
    EXPECT_EQ(full.masteryView()->font().weight(), QFont::Bold);
    EXPECT_EQ(full.masteryView()->palette().color(QPalette::WindowText), theme.textPrimary);
    EXPECT_EQ(full.sentence()->visibleText(), "Explain the causes of inflation.");

    // pageLabel alone would still give "p. 5" for a start without an end; the row is stricter and
    // shows no page label unless both are known.
    objective.pageEnd.reset();
    objective.masteryMeasured = false;
    ObjectiveLine partial(objective, true, theme);
    EXPECT_EQ(partial.pageLabelView(), nullptr);
    EXPECT_EQ(partial.masteryView()->text(), "Not assessed");
    EXPECT_EQ(partial.masteryView()->font().weight(), QFont::Normal);
    EXPECT_EQ(partial.masteryView()->palette().color(QPalette::WindowText), theme.textSecondary);

    // With the flag off there is no mastery view at all, which differs from a view that reads "Not
    // assessed".
    ObjectiveLine noMastery(objective, false, theme);
    EXPECT_EQ(noMastery.masteryView(), nullptr);

    // Halves round up, so 0.005 becomes 1%. NaN and 1e300 read "Not assessed" even though the
    // objective is marked as measured, so the value itself is checked as well as the flag.
    for (const auto& [mastery, text] : {std::pair{0.724, "72%"}, {0.005, "1%"}, {1.0, "100%"}, {std::nan(""), "Not assessed"},
                                        {1e300, "Not assessed"}}) {
        objective.mastery = mastery;
        objective.masteryMeasured = true;
        EXPECT_EQ(ObjectiveLine(objective, true, theme).masteryText(), text) << mastery;
    }
}

} // namespace
} // namespace sorvel
