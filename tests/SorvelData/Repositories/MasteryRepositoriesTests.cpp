/*
 * Checks the two sources of mastery data. The live repository is driven against a scripted server,
 * where each test step sets the reply first and then reads the result or the last request. The
 * demo repository is checked against itself: its snapshot, overview and span entries have to agree
 * on objectives, mean and pages. Its objectives are also held against the demo plan's coverage
 * units, so a change to either fixture can fail here.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/MasteryRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

TEST(LiveMasteryRepository, SpanObjectivesWithoutKeysOrSubjectAreAnswers)
{
    ApiServer h;
    LiveMasteryRepository live{MasteryAPI{h.service()}};
    // No keys means nothing to ask: the result is an empty value, not nullopt, and the request
    // count of 0 shows that the server was left alone.
    EXPECT_EQ(live.fetchSpanObjectives("s1", {}), SpanObjectives{});
    EXPECT_EQ(h.api.requestCount(), 0u);

    h.reply(200, R"({"spans":{"f:1-2":{"status":"none","objectives":[]}}})");
    EXPECT_EQ(live.fetchSpanObjectives("s1", {"f:1-2"})->spans.value("f:1-2").status, SpanObjectives::Status::none);
    EXPECT_EQ(h.last().target, "/api/flashcard-set/s1/mastery/span-objectives?spans=f:1-2");
    // Absence and failure stay apart: a 404 reads as nullopt, while a 500 throws.
    h.reply(404, "{}");
    EXPECT_EQ(live.fetchSpanObjectives("s1", {"f:1-2"}), std::nullopt);
    h.reply(500, "{}");
    EXPECT_THROW(live.fetchSpanObjectives("s1", {"f:1-2"}), HTTPError);

    // A reply that does not decode is a failed read, not an empty view.
    h.reply(200, R"({"spans":{"f:1-2":{"status":"none"}}})");
    EXPECT_THROW(live.fetchSpanObjectives("s1", {"f:1-2"}), HTTPError);
    h.reply(200, R"({"snapshot":{"summary":{}}})");
    EXPECT_THROW(live.fetchMasterySnapshot("s1"), HTTPError);
}

TEST(DemoMasteryRepository, OneCellBiologySubject)
{
    DemoMasteryRepository demo;
    const SubjectMasterySnapshot snapshot = demo.fetchMasterySnapshot("any");
    // The mean of the objectives the overview lists, as the plan tells it too.
    EXPECT_DOUBLE_EQ(*snapshot.summary.overallMastery, 0.535);
    EXPECT_DOUBLE_EQ(*snapshot.summary.overallMastery, demo.fetchLoOverview("any")->modules.first().avgMastery.value_or(0));
    EXPECT_FALSE(snapshot.summary.overallReadiness);
    EXPECT_EQ(snapshot.skills.size(), 2);
    ASSERT_EQ(snapshot.weakSkills.size(), 1);
    // The weak skill has to equal the first entry of skills as a whole, so editing one copy of the
    // fixture without the other fails here.
    EXPECT_EQ(snapshot.weakSkills.first().lo.id, "s1");
    EXPECT_EQ(snapshot.weakSkills.first().state.loId, "s1");
    EXPECT_EQ(snapshot.weakSkills.first(), snapshot.skills.first());
    EXPECT_EQ(SubjectMasterySnapshot::fromJson(snapshot.toJson()), snapshot);

    EXPECT_EQ(demo.fetchQuizLoProgress("any", "q"), (QuizLoProgress{.projectionPending = false, .los = {}}));
    const SubjectLoOverview overview = *demo.fetchLoOverview("any");
    EXPECT_EQ(overview.modules.size(), 1);
    EXPECT_EQ(overview.modules.first().los, DemoMasteryRepository::objectives());
    // The overview decodes as the server's would.
    EXPECT_EQ(SubjectLoOverview::fromJson(overview.toJson()), overview);

    // The demo answers for whatever keys it is given, with the same entry under each; with no keys
    // it matches the live repository's empty value.
    const SpanObjectives spans = *demo.fetchSpanObjectives("any", {"a", "b"});
    EXPECT_EQ(spans.spans.keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(spans.spans.value("a"), spans.spans.value("b"));
    EXPECT_EQ(spans.spans.value("a").status, SpanObjectives::Status::ready);
    EXPECT_EQ(SpanObjectives::fromJson(spans.toJson()), spans);
    EXPECT_EQ(demo.fetchSpanObjectives("any", {}), SpanObjectives{});
}

// Each objective lies in the section that teaches it and inside the chapter the module and the
// span entries name, so the mastery screen never tells pages outside its own chapter.
TEST(DemoMasteryRepository, ObjectivesLieInTheirSectionInsideTheChapter)
{
    DemoMasteryRepository demo;
    // Copied out, because the optional returned by the call is gone at the end of the statement.
    const SubjectLoOverview::Module module = demo.fetchLoOverview("any")->modules.first();
    const SpanObjectives::Module span = *demo.fetchSpanObjectives("any", {"a"})->spans.value("a").module;
    EXPECT_EQ(span.pageStart, module.pageStart);
    EXPECT_EQ(span.pageEnd, module.pageEnd);
    QHash<QString, CoverageUnit> sections;
    for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
        for (const CoverageUnit& unit : file.units)
            sections.insert(unit.id, unit);
    for (const SubjectLoOverview::Objective& objective : module.los) {
        SCOPED_TRACE(objective.text.toStdString());
        // An assertion that stops the test, since the page optionals are dereferenced right below.
        ASSERT_TRUE(objective.pageStart && objective.pageEnd && module.pageStart && module.pageEnd);
        EXPECT_GE(*objective.pageStart, *module.pageStart);
        EXPECT_LE(*objective.pageEnd, *module.pageEnd);
        // Checked before the lookup, because QHash::value would answer an unknown id with a
        // default unit and the page comparisons would then mislead.
        ASSERT_TRUE(sections.contains(DemoMasteryRepository::sectionOf(objective.loId)));
        const CoverageUnit& section = sections.value(DemoMasteryRepository::sectionOf(objective.loId));
        EXPECT_EQ(*objective.pageStart, section.pageStart) << section.title.toStdString();
        EXPECT_EQ(*objective.pageEnd, section.pageEnd) << section.title.toStdString();
    }
}
