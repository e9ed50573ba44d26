#include "PlanHomeFixture.h"

#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

void storeBuildStart(PlanHomeFixture& fixture, double secondsAgo)
{
    const double now = double(fixture.clock->now().toMSecsSinceEpoch()) / 1000.0;
    fixture.preferences->setNumber(now - secondsAgo, QStringLiteral("plan.buildStart.user-1.set-1"));
}

ProcessingGeneration generationFor(const QString& setId, const QString& type)
{
    ProcessingGeneration generation;
    generation.flashcardSetId = setId;
    generation.fileHash = QStringLiteral("f1");
    generation.generationType = type;
    return generation;
}

TEST(PlanHomeBuild, StallsAfterNinetySecondsOfAFailedReadWithoutActivity)
{
    struct Case {
        double startedSecondsAgo;
        PlanBuildStage stage;
    };
    for (const Case& c : {Case{89.9, PlanBuildStage::waitingForMaterial}, Case{90, PlanBuildStage::stalled},
                          Case{-30, PlanBuildStage::waitingForMaterial}}) {
        SCOPED_TRACE(c.startedSecondsAgo);
        PlanHomeFixture fixture;
        storeBuildStart(fixture, c.startedSecondsAgo);
        fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw std::runtime_error("offline"); };
        PlanHomeViewModel& model = fixture.make();
        EXPECT_EQ(model.buildElapsedSeconds(), std::max(0.0, c.startedSecondsAgo)) << "a start in the future is ignored";
        model.setLiveProjectionPaused(true);
        model.loadPlan();
        ASSERT_TRUE(fixture.until([&] { return model.planReadPresentation() == PlanReadPresentation::persistentError(); }));
        EXPECT_EQ(model.buildStage(), c.stage);
    }
}

TEST(PlanHomeBuild, RunningGenerationsMeanBuildingAndAPlanWithTasksEndsTheBuild)
{
    PlanHomeFixture fixture;
    storeBuildStart(fixture, 30);
    ProcessingGeneration unstarted = generationFor(QStringLiteral("set-1"), QStringLiteral("ocr"));
    QList<ProcessingGeneration> running{unstarted, generationFor(QStringLiteral("other-set"), QStringLiteral("ocr")),
                                        generationFor(QStringLiteral("set-1"), QStringLiteral("summary"))};
    fixture.generations = [&running] { return running; };
    fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw SubjectPlanReadError::notConfigured(); };
    PlanHomeViewModel& model = fixture.make();
    model.setLiveProjectionPaused(true);
    model.loadPlan();
    ASSERT_TRUE(fixture.until([&] { return model.planNotConfigured(); }));
    EXPECT_EQ(model.processingGenerations().size(), 1) << "other subjects and other kinds of work do not count";
    EXPECT_EQ(model.buildStage(), PlanBuildStage::building) << "a generation with no chunks yet is running";
    EXPECT_TRUE(model.isBuildActive());
    running.clear();
    EXPECT_EQ(model.buildStage(), PlanBuildStage::waitingForMaterial);

    model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    EXPECT_EQ(model.buildStage(), PlanBuildStage::ready);
    EXPECT_FALSE(fixture.preferences->number(QStringLiteral("plan.buildStart.user-1.set-1")).has_value());
    EXPECT_EQ(model.buildStartedAt(), std::nullopt);
}

TEST(PlanHomeBuild, WarmupCreditDismissalBelongsToOneUser)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.dismissWarmupCredit();
    EXPECT_TRUE(fixture.preferences->boolValue(QStringLiteral("warmupCreditDismissed.user-1.set-1")));
    EXPECT_FALSE(fixture.preferences->boolValue(QStringLiteral("warmupCreditDismissed.set-1")));
    EXPECT_EQ(model.warmupCreditText(), std::nullopt);
}

TEST(PlanHomeBuild, StepsAndRemainingTimeComeFromTheBuildFiles)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    EXPECT_EQ(model.studyBuildFiles(), std::nullopt);
    const QList<PlanBuildStep> steps = model.buildSteps();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].state, PlanBuildStep::State::queued);
    EXPECT_EQ(model.buildRemainingTimeNote(), std::nullopt) << "nothing to estimate without files";
    EXPECT_FALSE(model.canStartPlanBuild());
    EXPECT_FALSE(model.onlyGenerationsPending());
}

} // namespace
