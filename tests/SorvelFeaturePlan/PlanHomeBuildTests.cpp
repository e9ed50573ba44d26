/*
 * Drives a plan-home view model over scripted repositories and a hand-advanced clock, and checks
 * which build stage it reports, when it takes the build to have begun and when it reads files
 * again. Plan and file reads finish asynchronously, so a test starts a load, waits through the
 * fixture's until for a visible state and only then compares results. Channels and gates hold a
 * read open where runs must overlap or a loop must keep going. The build start also lives in the
 * preferences, so tests that need an old one store it before making the model.
 */
#include "PlanHomeFixture.h"

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Writes the start in seconds since the epoch under a key that carries both user and set. A
// negative secondsAgo gives a start in the future: -30 stores now + 30.
void storeBuildStart(PlanHomeFixture& fixture, double secondsAgo)
{
    const double now = double(fixture.clock->now().toMSecsSinceEpoch()) / 1000.0;
    fixture.preferences->setNumber(PreferenceKey{QStringLiteral("plan.buildStart.user-1.set-1")}, now - secondsAgo);
}

// Leaves startedAt unset, so the result stands for work that is listed but has no start time; a
// test that needs one sets it afterwards.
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
    // The limit is inclusive: 89.9 s still waits, 90 s is stalled. With -30 the start lies in the
    // future, so the elapsed time is 0 and the failed read alone does not stall the build.
    for (const Case& c : {Case{89.9, PlanBuildStage::waitingForMaterial}, Case{90, PlanBuildStage::stalled},
                          Case{-30, PlanBuildStage::waitingForMaterial}}) {
        SCOPED_TRACE(c.startedSecondsAgo);
        PlanHomeFixture fixture;
        // Must come before make(), because the elapsed time is checked straight after
        // construction, with no load in between.
        storeBuildStart(fixture, c.startedSecondsAgo);
        fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw std::runtime_error("offline"); };
        PlanHomeViewModel& model = fixture.make();
        EXPECT_EQ(model.build().buildElapsedSeconds(), std::max(0.0, c.startedSecondsAgo)) << "a start in the future is ignored";
        model.reads().setLiveProjectionPaused(true);
        model.reads().loadPlan();
        // The stage depends on the read having failed, so it is compared only once the error is
        // presented; the clock stands still meanwhile and the elapsed time stays at the case's
        // value.
        ASSERT_TRUE(fixture.until([&] { return model.reads().planReadPresentation() == PlanReadPresentation::persistentError(); }));
        EXPECT_EQ(model.build().buildStage(), c.stage);
    }
}

TEST(PlanHomeBuild, RunningGenerationsMeanBuildingAndAPlanWithTasksEndsTheBuild)
{
    PlanHomeFixture fixture;
    storeBuildStart(fixture, 30);
    ProcessingGeneration unstarted = generationFor(QStringLiteral("set-1"), QStringLiteral("ocr"));
    // Only the first entry passes both filters. The second fails on the set id, the third on the
    // generation type, so the model should list one generation.
    QList<ProcessingGeneration> running{unstarted, generationFor(QStringLiteral("other-set"), QStringLiteral("ocr")),
                                        generationFor(QStringLiteral("set-1"), QStringLiteral("summary"))};
    // Captured by reference, so changing the list later changes what the model sees on its next
    // call without any notification.
    fixture.generations = [&running] { return running; };
    // This error is told apart from other failures: it leads to planNotConfigured, where the
    // runtime_error of the previous test leads to a persistent error.
    fixture.repository->read = [](bool) -> PlanSnapshotReadResult { throw SubjectPlanReadError::notConfigured(); };
    PlanHomeViewModel& model = fixture.make();
    model.reads().setLiveProjectionPaused(true);
    model.reads().loadPlan();
    ASSERT_TRUE(fixture.until([&] { return model.reads().planNotConfigured(); }));
    EXPECT_EQ(model.build().processingGenerations().size(), 1) << "other subjects and other kinds of work do not count";
    EXPECT_EQ(model.build().buildStage(), PlanBuildStage::building) << "a generation with no chunks yet is running";
    EXPECT_TRUE(model.build().isBuildActive());
    // The next check follows without a wait, so the stage has to be worked out from the current
    // generations at each call. The stored start is 30 s old, below the 90 s limit, hence waiting
    // and not stalled.
    running.clear();
    EXPECT_EQ(model.build().buildStage(), PlanBuildStage::waitingForMaterial);

    // A plan with tasks ends the build and also removes the stored start; if it stayed, a later
    // build would count its elapsed time from this old one.
    model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    EXPECT_EQ(model.build().buildStage(), PlanBuildStage::ready);
    EXPECT_FALSE(fixture.preferences->number(PreferenceKey{QStringLiteral("plan.buildStart.user-1.set-1")}).has_value());
    EXPECT_EQ(model.build().buildStartedAt(), std::nullopt);
}

// The flag is kept under user and set together. The key with the set alone has to stay unset, or a
// dismissal by one user would hide the credit for another.
TEST(PlanHomeBuild, WarmupCreditDismissalBelongsToOneUser)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.objectives().dismissWarmupCredit();
    EXPECT_TRUE(fixture.preferences->boolValue(PreferenceKey{QStringLiteral("warmupCreditDismissed.user-1.set-1")}));
    EXPECT_FALSE(fixture.preferences->boolValue(PreferenceKey{QStringLiteral("warmupCreditDismissed.set-1")}));
    EXPECT_EQ(model.objectives().warmupCreditText(), std::nullopt);
}

// Covers the state before any load: the file list is nullopt, which is not the same as an empty
// list, yet the three steps already exist with the first one queued. No time is estimated and no
// plan build can be started.
TEST(PlanHomeBuild, StepsAndRemainingTimeComeFromTheBuildFiles)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    EXPECT_EQ(model.build().studyBuildFiles(), std::nullopt);
    const QList<PlanBuildStep> steps = model.build().buildSteps();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].state, PlanBuildStep::State::queued);
    EXPECT_EQ(model.build().buildRemainingTimeNote(), std::nullopt) << "nothing to estimate without files";
    EXPECT_FALSE(model.build().canStartPlanBuild());
    EXPECT_FALSE(model.build().onlyGenerationsPending());
}

} // namespace

namespace {

TEST(PlanHomeBuildFiles, ReadsIngestOnlyForStudyFilesStillBeingReadAndOneRunAtATime)
{
    PlanHomeFixture fixture;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    // Progress is read for files that are processing or whose state is unknown. Ready and failed
    // files are settled, and the errata file is skipped for its role although it is processing,
    // which leaves "reading" and "unknown".
    setFiles->files = {buildFile(QStringLiteral("ready"), SetFileIngestState::ready), buildFile(QStringLiteral("reading"), SetFileIngestState::processing),
                       buildFile(QStringLiteral("unknown"), std::nullopt),
                       buildFile(QStringLiteral("errata"), SetFileIngestState::processing, QStringLiteral("errata")),
                       buildFile(QStringLiteral("failed"), SetFileIngestState::failed)};
    // Keeps the first file read waiting at the gate, so that the second loadBuildFiles call surely
    // falls inside the first run.
    setFiles->held = true;
    PlanFeatureDependencies dependencies;
    dependencies.subjectPlanRepository = fixture.repository;
    dependencies.setFilesRepository = setFiles;
    dependencies.preferences = fixture.preferences;
    dependencies.userId = fixture.userId;
    PlanHomeViewModel model(dependencies, fixture.setId, {}, {.clock = fixture.clock});
    model.build().loadBuildFiles();
    ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == 1; }));
    model.build().loadBuildFiles();
    setFiles->gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return model.build().buildFiles().has_value(); }));
    // Gives a wrongly started second run time to reach the repository; without this the count of 1
    // could be compared too early and pass by luck.
    fixture.settle();
    EXPECT_EQ(setFiles->fileReads, 1) << "the second call came during the run";
    {
        // The log is shared with the repository's reads, so it is copied under the lock, and
        // sorted because the test does not depend on the order of the progress reads. The block
        // ends the lock before the next load starts.
        std::lock_guard lock(setFiles->mutex);
        QStringList reads = setFiles->ingestReads;
        reads.sort();
        EXPECT_EQ(reads, (QStringList{QStringLiteral("reading"), QStringLiteral("unknown")}));
    }
    EXPECT_EQ(model.build().buildIngest().keys(), (QList<QString>{QStringLiteral("reading"), QStringLiteral("unknown")}));
    EXPECT_EQ(model.build().buildSteps()[0].count, QStringLiteral("8 of 20 pages"));

    // With a plan on screen no progress is read and the kept progress goes.
    model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    // From here on reads no longer wait for the gate, so the next load can finish without another
    // send.
    setFiles->held = false;
    model.build().loadBuildFiles();
    // Both conditions are needed: the file read is counted before the kept progress is cleared.
    // The log must then still hold the two earlier entries and no new one.
    ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == 2 && model.build().buildIngest().isEmpty(); }));
    std::lock_guard lock(setFiles->mutex);
    EXPECT_EQ(setFiles->ingestReads.size(), 2);
}

TEST(PlanHomeBuildFiles, TheBuildStartOnlyMovesBack)
{
    PlanHomeFixture fixture;
    const QDateTime now = fixture.clock->now();
    QList<ProcessingGeneration> running{generationFor(QStringLiteral("set-1"), QStringLiteral("ocr"))};
    fixture.generations = [&running] { return running; };
    PlanHomeViewModel& model = fixture.make();
    // The generation has no start time of its own, so the moment at which it is first seen becomes
    // the build start.
    model.build().updateBuildClock(now);
    EXPECT_EQ(model.build().buildStartedAt(), now);
    // A reported start 120 s earlier replaces the first guess, and the clock value passed in, now
    // + 10 s, does not.
    running[0].startedAt = now.addSecs(-120);
    model.build().updateBuildClock(now.addSecs(10));
    EXPECT_EQ(model.build().buildStartedAt(), now.addSecs(-120));
    // 3600 s ahead lies after the clock value of now + 20 s, so it is ignored and the start stays
    // at now - 120 s, both in the model and in the preferences.
    running[0].startedAt = now.addSecs(3600);
    model.build().updateBuildClock(now.addSecs(20));
    EXPECT_EQ(model.build().buildStartedAt(), now.addSecs(-120)) << "a start in the future and a later time change nothing";
    EXPECT_EQ(fixture.preferences->number(PreferenceKey{QStringLiteral("plan.buildStart.user-1.set-1")}),
              double(now.addSecs(-120).toMSecsSinceEpoch()) / 1000.0);

    // A second fixture without generations shows that the clock moves on by itself, while a start
    // needs some activity.
    PlanHomeFixture idle;
    PlanHomeViewModel& quiet = idle.make();
    quiet.build().updateBuildClock(now.addSecs(5));
    EXPECT_EQ(quiet.build().buildClock(), now.addSecs(5));
    EXPECT_EQ(quiet.build().buildStartedAt(), std::nullopt) << "no activity seen, no start kept";
}

TEST(PlanHomeBuildFiles, TheBuildClockLoopLoadsEveryTenSecondsWhileSomethingMayChange)
{
    PlanHomeFixture fixture;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    setFiles->files = {buildFile(QStringLiteral("ready"), SetFileIngestState::ready)};
    PlanFeatureDependencies dependencies;
    dependencies.subjectPlanRepository = fixture.repository;
    dependencies.setFilesRepository = setFiles;
    Channel<PlanSnapshotReadResult> answer;
    // The lambda holds a copy of the channel, and a later send on the local one still reaches it,
    // so the two share their state. Until then the plan read stays open.
    fixture.repository->read = [answer](bool) { return *answer.next(); };
    PlanHomeViewModel model(dependencies, fixture.setId, {}, {.clock = fixture.clock});
    model.reads().setLiveProjectionPaused(true);
    model.reads().loadPlan(); // a plan read runs: the subject waiting for material keeps being loaded
    // Loading the plan has already brought one file load, with no call to loadBuildFiles. It has
    // to be over before the loop starts, because a load requested during a run is dropped and the
    // counts below would shift.
    ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == 1 && model.build().buildFiles().has_value(); }));
    ASSERT_TRUE(fixture.until([] { return tasksInFlight() == 1; })) << "only the held plan read runs";
    TaskHandle loop = model.build().runBuildClock();
    ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == 2; }));
    // The loop must have asked for its 10 s sleep before the clock is advanced; an advance that
    // came earlier would not wake it.
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->requestedSleeps().contains(std::chrono::nanoseconds(10s)); }));
    EXPECT_EQ(model.build().buildStage(), PlanBuildStage::waitingForMaterial);
    answer.send(readOf(std::nullopt, PlanReadAvailability::materialRequired));
    ASSERT_TRUE(fixture.until([&] { return !model.reads().isLoading(); }));
    // The loop wakes, loads once more and then finds nothing left to wait for. That makes three
    // loads: one with the plan read, one at the loop's start and one after 10 s.
    fixture.clock->advance(10s);
    ASSERT_TRUE(fixture.until([&] { return loop.isFinished(); })) << "files known, no read running: the loop ends";
    EXPECT_EQ(setFiles->fileReads, 3);
}

TEST(PlanHomeBuildFiles, TheBuildClockLoopStopsAfterFortyFiveMinutes)
{
    PlanHomeFixture fixture;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    PlanFeatureDependencies dependencies;
    dependencies.subjectPlanRepository = fixture.repository;
    dependencies.setFilesRepository = setFiles;
    // Nothing is ever sent here, so the plan read stays open for the whole test and only the time
    // limit can end the loop.
    Channel<PlanSnapshotReadResult> never;
    fixture.repository->read = [never](bool) { return *never.next(); };
    PlanHomeViewModel model(dependencies, fixture.setId, {}, {.clock = fixture.clock});
    model.reads().setLiveProjectionPaused(true);
    model.reads().loadPlan(); // held: the loop has no reason to stop early
    ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == 1 && model.build().buildFiles().has_value(); }));
    ASSERT_TRUE(fixture.until([] { return tasksInFlight() == 1; })) << "only the held plan read runs";
    TaskHandle loop = model.build().runBuildClock();
    // Loads at 0, 10, ..., 2690 s; at 2700 s the loop ends without another.
    for (int load = 2; load <= 271; ++load) {
        // Load 1 came with the plan read, so load 2 is the loop's first, at 0 s, and load 271
        // falls at 2690 s. The 270 rounds advance the clock by 2700 s, which is 45 minutes.
        ASSERT_TRUE(fixture.until([&] { return setFiles->fileReads == load; })) << load;
        // Load n is followed by the loop's sleep number n - 1. Waiting for both keeps each advance
        // matched to one sleep, so no round is skipped.
        ASSERT_TRUE(fixture.until([&] { return fixture.clock->requestedSleeps().count(std::chrono::nanoseconds(10s)) == load - 1; }))
            << load;
        fixture.clock->advance(10s);
    }
    ASSERT_TRUE(fixture.until([&] { return loop.isFinished(); }));
    EXPECT_EQ(setFiles->fileReads, 271);
}

TEST(PlanHomeBuildFiles, ABuildStatusIsLiveForLessThanTenMinutes)
{
    struct Case {
        qint64 secondsAgo;
        PlanBuildStage stage;
    };
    // At 599 s the status still counts as activity and the stage is building, although no
    // generation is listed; at exactly 600 s it has expired.
    for (const Case& c : {Case{599, PlanBuildStage::building}, Case{600, PlanBuildStage::waitingForMaterial}}) {
        SCOPED_TRACE(c.secondsAgo);
        PlanHomeFixture fixture;
        auto setFiles = std::make_shared<ScriptedSetFiles>();
        setFiles->files = {buildFile(QStringLiteral("ready"), SetFileIngestState::ready)};
        SubjectBuildStatus::Facet coverage;
        coverage.at = fixture.clock->now().addSecs(-c.secondsAgo);
        SubjectBuildStatus status;
        status.coverage = coverage;
        setFiles->metadata = SubjectBuildMetadata{};
        setFiles->metadata->buildStatus = status;
        fixture.moreDependencies = [setFiles](PlanFeatureDependencies& dependencies) { dependencies.setFilesRepository = setFiles; };
        PlanHomeViewModel& model = fixture.make();
        model.build().loadBuildFiles();
        ASSERT_TRUE(fixture.until([&] { return model.build().buildMetadata().has_value(); }));
        fixture.settle();
        // Loading the files also sets the build clock, and the age of the status depends on it, so
        // it is checked before the stage.
        EXPECT_EQ(model.build().buildClock(), fixture.clock->now());
        EXPECT_EQ(model.build().buildStage(), c.stage);
        EXPECT_EQ(model.build().isBuildActive(), c.stage == PlanBuildStage::building);
    }
}

TEST(PlanHomeBuildFiles, FilesOutOfThePlanCountOnlyWhenNoCardsExist)
{
    struct Case {
        const char* name;
        std::optional<SubjectBuildMetadata::CardsManifest> manifest;
        qint64 notice;
    };
    // Builds the three shapes that matter: a count, a review total, or a summary that is present
    // but has no total. With summary false the total is ignored.
    const auto manifestOf = [](std::optional<qint64> count, std::optional<qint64> total, bool summary) {
        SubjectBuildMetadata::CardsManifest manifest;
        manifest.count = count;
        if (summary) {
            manifest.reviewSummaryV1 = SubjectBuildMetadata::CardsManifest::ReviewSummary{};
            manifest.reviewSummaryV1->total = total;
        }
        return manifest;
    };
    // The notice shows both files unless cards are known to exist. A count of 3 or a review total
    // of 4 silences it; a count of 0 or missing numbers do not.
    const QList<Case> cases{
        {"no manifest", std::nullopt, 2},
        {"cards counted", manifestOf(3, std::nullopt, false), 0},
        {"no cards", manifestOf(0, std::nullopt, false), 2},
        {"no count but a review total", manifestOf(std::nullopt, 4, true), 0},
        {"summary without total", manifestOf(std::nullopt, std::nullopt, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanHomeFixture fixture;
        auto setFiles = std::make_shared<ScriptedSetFiles>();
        // File a is out through its own participation value and file b through its schedule below,
        // so each of the two ways counts once.
        SetFile excluded = buildFile(QStringLiteral("a"), SetFileIngestState::ready);
        excluded.plannerParticipation = QStringLiteral("excluded");
        SetFile scheduledOut = buildFile(QStringLiteral("b"), SetFileIngestState::ready);
        setFiles->files = {excluded, scheduledOut, buildFile(QStringLiteral("e"), SetFileIngestState::ready, QStringLiteral("errata")),
                           buildFile(QStringLiteral("f"), SetFileIngestState::failed)};
        setFiles->metadata = SubjectBuildMetadata{};
        setFiles->metadata->cardsManifest = c.manifest;
        auto documents = std::make_shared<ScheduledDocuments>();
        SetFileSchedule ineligible;
        ineligible.isStudyEligible = false;
        documents->schedules = {{QStringLiteral("b"), ineligible}};
        fixture.moreDependencies = [setFiles, documents](PlanFeatureDependencies& dependencies) {
            dependencies.setFilesRepository = setFiles;
            dependencies.documentsRepository = documents;
        };
        PlanHomeViewModel& model = fixture.make();
        EXPECT_EQ(model.build().outOfPlanNoticeCount(), 0) << "nothing known yet";
        model.build().loadBuildFiles();
        // File b is only known to be out once the schedules are there, so waiting for the files
        // alone could give a count of 1.
        ASSERT_TRUE(fixture.until([&] { return model.build().buildSchedules().has_value(); }));
        EXPECT_EQ(model.build().filesOutOfPlanCount(), 2) << "errata and failed files are passed over";
        EXPECT_EQ(model.build().outOfPlanNoticeCount(), c.notice);
    }
}

} // namespace
