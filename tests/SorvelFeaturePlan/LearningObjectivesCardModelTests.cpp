/*
 * Builds the learning objectives card from a build status facet, an overview, task spans and file
 * names, and checks the summary, headline and today's modules that come out. Small builders fill
 * in the inputs, so each case spells out just the fields that matter to it. Model::build and the
 * other calls return at once from values alone, so the tests share no state and need no event
 * loop.
 */
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace sorvel {
namespace {

using Model = LearningObjectivesCardModel;
using Summary = Model::Summary;
using Inflight = SubjectBuildStatus::Inflight;

// A minute gives a UTC time within one fixed hour, so entries sort by that number. Leaving it out
// keeps the time unset, which the ordering test relies on.
Inflight entry(std::optional<QString> state, std::optional<qint64> done = std::nullopt,
               std::optional<qint64> total = std::nullopt, std::optional<QString> label = std::nullopt,
               std::optional<int> minute = std::nullopt)
{
    Inflight inflight;
    inflight.state = std::move(state);
    inflight.doneModuleCount = done;
    inflight.moduleCount = total;
    inflight.sourceLabel = std::move(label);
    if (minute)
        inflight.at = QDateTime(QDate(2026, 1, 5), QTime(10, *minute), QTimeZone::utc());
    return inflight;
}

// The facet's own state is separate from the states of its entries; the cases set them against
// each other to show which one counts.
SubjectBuildStatus::Facet facet(QMap<QString, Inflight> inflight, std::optional<QString> state = std::nullopt)
{
    SubjectBuildStatus::Facet f;
    f.inflight = std::move(inflight);
    f.state = std::move(state);
    return f;
}

// The module count follows the list, while the objective counts are passed in freely. overview(12,
// 4) thus reports 12 objectives with no modules, which is enough for the summary.
SubjectLoOverview overview(qint64 count, qint64 measured = 0, QList<SubjectLoOverview::Module> modules = {})
{
    return {.moduleCount = modules.size(), .loCount = count, .measuredLoCount = measured, .modules = modules};
}

SubjectLoOverview::Module module(QString id, std::optional<QString> file, std::optional<qint64> start,
                                 std::optional<qint64> end)
{
    SubjectLoOverview::Module m;
    m.moduleId = std::move(id);
    m.fileHash = std::move(file);
    m.pageStart = start;
    m.pageEnd = end;
    return m;
}

// An absent facet or overview is a different input from an empty one, hence the optionals.
struct SummaryCase {
    const char* name;
    std::optional<SubjectBuildStatus::Facet> facet;
    std::optional<SubjectLoOverview> overview;
    Summary expected;
    QString headline;
};

// Published objectives come before the blocked rule: 12 objectives show as published although the
// facet is blocked. The facet's own state counts only when it has no entries.
TEST(LearningObjectivesCardModel, TheFirstMatchingRuleDecidesTheSummary)
{
    const QMap<QString, QString> names{{QStringLiteral("b"), QStringLiteral("Chapter 2.pdf")}};
    // In the compiling case the published source is left out, so the sums are 2 + 3 = 5 done and 5
    // + 3 = 8 in total; one compiling source is enough for that summary. When all sources are
    // finalizing, only the totals count, again 5 + 3 = 8.
    const SummaryCase cases[] = {
        {"nothing known", std::nullopt, std::nullopt, {Summary::Empty{}}, "No objectives yet"},
        {"every entry empty", facet({{"a", entry("empty")}, {"b", entry("empty")}}), overview(0), {Summary::None{}},
         "No objectives found"},
        {"an entry without state is not empty", facet({{"a", entry("empty")}, {"b", entry(std::nullopt)}}), overview(0),
         {Summary::Empty{}}, "No objectives yet"},
        {"no entries, facet empty", facet({}, "empty"), std::nullopt, {Summary::None{}}, "No objectives found"},
        {"no entries, facet blocked", facet({}, "blocked"), overview(0), {Summary::Blocked{}}, "Objectives unavailable"},
        {"entries win over the facet's own state", facet({{"a", entry("published")}}, "blocked"), std::nullopt,
         {Summary::Empty{}}, "No objectives yet"},
        {"one blocked entry", facet({{"a", entry("blocked")}, {"b", entry("empty")}}), std::nullopt, {Summary::Blocked{}},
         "Objectives unavailable"},
        {"published but not listed", facet({{"a", entry("published")}}), overview(0), {Summary::Finalizing{0}}, "Finalizing"},
        {"compiling sums running sources",
         facet({{"a", entry("compiling", 2, 5)}, {"b", entry("finalizing", 3, 3)}, {"c", entry("published", 9, 9)}}),
         overview(0), {Summary::Compiling{5, 8}}, "Finding · 5 of 8 sections"},
        {"all finalizing", facet({{"a", entry("finalizing", 2, 5)}, {"b", entry("finalizing", 3, 3)}}), std::nullopt,
         {Summary::Finalizing{8}}, "Finalizing · 8 sections read"},
        {"published, nothing running", facet({}, "blocked"), overview(12, 4), {Summary::Published{12, 4}},
         "12 objectives · 4 assessed"},
        {"published while compiling, label from file names", facet({{"b", entry("compiling", 1, 4)}}), overview(12, 4),
         {Summary::PublishedAndCompiling{12, 4, QStringLiteral("Chapter 2.pdf"), 1, 4, false}},
         "12 objectives · 4 assessed · Finding objectives for Chapter 2.pdf · 1 of 4"},
        {"published while finalizing, no label", facet({{"z", entry("finalizing", 4, 4)}}), overview(1, 0),
         {Summary::PublishedAndCompiling{1, 0, std::nullopt, 4, 4, true}},
         "1 objective · 0 assessed · Finalizing more objectives"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No task spans are passed, since the summary does not depend on them. The file names can
        // supply a label: "b" has one and "z" has none.
        const Model model = Model::build(c.facet, c.overview, {}, names);
        EXPECT_EQ(model.summary, c.expected);
        EXPECT_EQ(model.summary.headline(), c.headline);
    }
}

TEST(LearningObjectivesCardModel, RunningSourcesPutUndatedFirstThenTimeThenHash)
{
    // "b" has no time, so it supplies the label although "a" sorts first by hash.
    const auto f = facet({{"a", entry("compiling", 0, 1, QStringLiteral("A"), 5)},
                          {"c", entry("compiling", 0, 1, QStringLiteral("C"), 1)},
                          {"b", entry("compiling", 0, 1, QStringLiteral("B"))}});
    // An overview with objectives is needed, as only this kind of summary carries a file label.
    // std::get throws if the summary is of another kind, which fails the test.
    const auto summary = std::get<Summary::PublishedAndCompiling>(Model::build(f, overview(3), {}, {}).summary.value);
    EXPECT_EQ(summary.fileLabel, QStringLiteral("B"));

    // Equal times fall back to the smaller hash.
    const auto tied = facet({{"y", entry("compiling", 0, 1, QStringLiteral("Y"), 3)},
                             {"x", entry("compiling", 0, 1, QStringLiteral("X"), 3)}});
    EXPECT_EQ(std::get<Summary::PublishedAndCompiling>(Model::build(tied, overview(3), {}, {}).summary.value).fileLabel,
              QStringLiteral("X"));
}

// Both ends of a range are inclusive: 10 to 20 touches the span 20 to 25 on page 20, while 1 to 9
// ends before it. A module lacking its file or its end page does not match.
TEST(LearningObjectivesCardModel, TodaysModulesOverlapTaskSpansOfTheSameFile)
{
    const SubjectLoOverview o = overview(
        6, 0,
        {module("touching", "f1", 10, 20), module("inside", "f1", 21, 22), module("other file", "f2", 10, 30),
         module("no end", "f1", 10, std::nullopt), module("no file", std::nullopt, 10, 30), module("before", "f1", 1, 9)});
    const QList<Model::TaskSpan> spans{{"f1", 20, 25}};
    const Model model = Model::build(std::nullopt, o, spans, {});
    EXPECT_EQ(model.todayModuleIds, (QSet<QString>{"touching", "inside"}));
    // The card keeps all the modules of the overview in their order; matching only marks some of
    // them as today's.
    EXPECT_EQ(model.modules, o.modules);

    EXPECT_TRUE(Model::build(std::nullopt, o, {}, {}).todayModuleIds.isEmpty());
    EXPECT_TRUE(Model::build(std::nullopt, std::nullopt, spans, {}).modules.isEmpty());
}

// One published entry is enough, even next to an empty one, but the overview has to be present and
// list no objectives. A published state on the facet itself, without entries, does not count.
TEST(LearningObjectivesCardModel, AwaitsPublishedObjectivesOnlyWhileTheOverviewListsNone)
{
    const auto published = facet({{"a", entry("empty")}, {"b", entry("published")}});
    EXPECT_TRUE(Model::awaitsPublishedObjectives(published, overview(0)));
    EXPECT_FALSE(Model::awaitsPublishedObjectives(published, overview(2)));
    EXPECT_FALSE(Model::awaitsPublishedObjectives(published, std::nullopt));
    EXPECT_FALSE(Model::awaitsPublishedObjectives(std::nullopt, overview(0)));
    EXPECT_FALSE(Model::awaitsPublishedObjectives(facet({}, "published"), overview(0)));
}

// A summary that has both published and compiling parts counts as working but reports no progress,
// although it holds 1 of 2.
TEST(LearningObjectivesCardModel, DetailSentencesAndProgress)
{
    EXPECT_FALSE((Summary{Summary::Published{1, 1}}.detail()));
    EXPECT_FALSE((Summary{Summary::Empty{}}.detail()));
    EXPECT_TRUE((Summary{Summary::Blocked{}}.detail()->startsWith("Learning objectives could not be prepared")));
    EXPECT_EQ((Summary{Summary::Compiling{2, 9}}.progress()), (std::pair<qint64, qint64>{2, 9}));
    EXPECT_FALSE((Summary{Summary::PublishedAndCompiling{1, 0, std::nullopt, 1, 2, true}}.progress()));
    EXPECT_TRUE((Summary{Summary::PublishedAndCompiling{1, 0, std::nullopt, 1, 2, true}}.isWorking()));
    EXPECT_FALSE((Summary{Summary::None{}}.isWorking()));
}

// Adding 5 to the largest qint64 would be signed overflow, which is undefined in C++. The sums
// stop at the maximum instead, for the done count and the total alike.
TEST(LearningObjectivesCardModel, ModuleCountsFromTheServerNeverOverflow)
{
    const qint64 huge = std::numeric_limits<qint64>::max();
    const auto f = facet({{"a", entry("compiling", huge, huge)}, {"b", entry("compiling", 5, 5)}});
    EXPECT_EQ(Model::build(f, std::nullopt, {}, {}).summary, (Summary{Summary::Compiling{huge, huge}}));
}

} // namespace
} // namespace sorvel
