/*
 * Checks how a reading session measures study time and when it counts the reading as finished. The
 * timer tests feed activity, pauses and absences to the model and move the clock in between, then
 * compare the milliseconds credited. The others check where the pages open, what is reported about
 * them, and which pages must be seen before the finish line. Expectations and stored snapshots are
 * set up ahead of the call that uses them.
 */
#include "ReadingSessionFixture.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;

TEST_F(ReadingSessionTest, IdleAfterFiveMinutesCreditsTheGraceOnlyAndActivityResumes)
{
    make();
    EXPECT_TRUE(model->timer().isPaused());
    EXPECT_EQ(model->timer().elapsedMs(), 0);
    // A new session is paused at zero, and the first activity starts it.
    model->timer().registerActivity(); // 0:00
    tick(2min);
    model->timer().registerActivity(); // last activity at 2:00
    // Lands on 7:00, five minutes after the last activity at 2:00, which is the last moment that
    // still counts as reading.
    tick(5min);
    EXPECT_FALSE(model->timer().isPaused()) << "exactly five minutes is not idle yet";
    tick(1s);
    EXPECT_TRUE(model->timer().isPaused());
    // At 7:01 the timer stops but credits 7 minutes, 420,000 ms: the 2 minutes read plus the 5 of
    // grace, without the second that went over.
    EXPECT_EQ(model->timer().elapsedMs(), 7 * 60'000);
    tick(10min);
    // Asking at 17:01 gives the same figure, so a paused timer does not grow with the time passed
    // in.
    EXPECT_EQ(model->timer().activeElapsedMs(clock->now()), 7 * 60'000);
    // Progress through the text counts as activity and wakes the timer.
    model->updateReadingProgress(0.2);
    EXPECT_FALSE(model->timer().isPaused());
}

TEST_F(ReadingSessionTest, TimeAwayFromTheWindowCountsUpToTenMinutes)
{
    make();
    model->timer().registerActivity();
    for (const auto away : {15min, 4min}) {
        // Measured as a difference, because the second round starts with the first round's credit
        // on the timer.
        const qint64 before = model->timer().activeElapsedMs(clock->now());
        model->timer().pauseForLifecycle();
        tick(away);
        model->timer().resumeFromLifecycle();
        // Dividing by 1ms turns the duration into a plain count. 15 minutes is 900,000 and is cut
        // to 600,000, while 4 minutes is credited whole as 240,000.
        EXPECT_EQ(model->timer().activeElapsedMs(clock->now()) - before, std::min<qint64>(600'000, qint64(away / 1ms)));
    }
}

TEST_F(ReadingSessionTest, PauseButtonStartsFirstThenPausesAndCountsPausedTime)
{
    make();
    model->timer().toggleManualPause();
    EXPECT_FALSE(model->timer().isPaused()) << "the first press starts the timer";
    tick(1min);
    model->timer().toggleManualPause();
    EXPECT_TRUE(model->timer().isPaused());
    tick(3min);
    model->timer().registerActivity();
    EXPECT_TRUE(model->timer().isPaused()) << "activity does not end a manual pause";
    model->timer().toggleManualPause();
    EXPECT_FALSE(model->timer().isPaused());
    // Paused from 1:00 to 4:00, which gives 180,000 ms of pause beside the 60,000 ms of reading
    // checked below.
    EXPECT_EQ(model->timer().manualPausedMs(), 3 * 60'000);
    EXPECT_TRUE(model->timer().hadManualPause());
    EXPECT_EQ(model->timer().activeElapsedMs(clock->now()), 60'000);
}

TEST_F(ReadingSessionTest, ANineHourSessionReportsTheEightHourCap)
{
    make();
    // 135 steps of 4 minutes make 540 minutes, or nine hours. Steps of five minutes or more would
    // run into the idle limit.
    for (int i = 0; i < 9 * 15; ++i) {
        model->timer().registerActivity();
        tick(4min);
    }
    std::optional<CompletePlanTaskInput> sent;
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto& input) {
        // Copied out, since the reference is good just for the length of the call.
        sent = input;
        return std::optional<PlanTaskCompletionResult>{};
    });
    bool finished = false;
    model->completeReading(ReadingCompletionChoice::automatic(), true, [&](auto) { finished = true; });
    settle([&] { return finished; });
    // Eight hours are 28,800,000 ms or 480 minutes; the ninth is dropped from both figures.
    EXPECT_EQ(sent->actualDurationMs, 28'800'000);
    EXPECT_EQ(sent->actualMinutes, 480);
}

TEST_F(ReadingSessionTest, RestoredTimerResumesOnlyWithProgressAndNeverForADoneTask)
{
    const auto key = activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s1"), readingTask());
    struct Case {
        ActiveStudyTimerSnapshot stored;
        PlanTaskStatusCase status;
        bool running;
    };
    const Case cases[] = {
        {{.elapsedMs = 0, .updatedAt = QStringLiteral("2026-01-05T11:00:00Z")}, PlanTaskStatusCase::todo, false},
        {{.elapsedMs = 1, .updatedAt = QStringLiteral("2026-01-05T11:00:00Z")}, PlanTaskStatusCase::todo, true},
        {{.elapsedMs = 1, .updatedAt = QStringLiteral("2026-01-05T11:00:00Z")}, PlanTaskStatusCase::done, false},
    };
    for (const Case& c : cases) {
        // Stored before make(), under the key for the same user, session and task, because the
        // model picks it up while it is built. One millisecond is enough to resume and zero is
        // not.
        saveActiveStudyTimerSnapshot(c.stored, key, *preferences, clock->now());
        SubjectPlanTask task = readingTask();
        task.status = PlanTaskStatus::of(c.status);
        make(task);
        EXPECT_EQ(!model->timer().isPaused(), c.running);
        EXPECT_EQ(model->timer().hasStartedMeasuredSession(), c.running);
    }
}

TEST_F(ReadingSessionTest, PagesOpenAtTheStartPageAndAreReportedOnce)
{
    SubjectPlanTask noPages = readingTask();
    noPages.sourceRefs = {{.kind = QStringLiteral("x"), .fileHash = QStringLiteral("H")}};
    make(noPages);
    // Without a page range the session opens at page 1; below, a zero-based start of 9 opens page
    // 10.
    EXPECT_EQ(model->currentPage(), 1);
    make();
    EXPECT_EQ(model->currentPage(), 10);

    std::atomic<int> reports = 0;
    EXPECT_CALL(*plan, reportCoverageActivity(QStringLiteral("s1"), _)).WillRepeatedly([&](auto&, auto& request) {
        // std::get throws if the request carries another kind of activity, so this also checks the
        // kind.
        const auto& view = std::get<CoverageActivityPageView>(request.activity);
        EXPECT_EQ(view.pageNumber, 5);
        // The generation is the one the task carried, passed along with the page.
        EXPECT_EQ(view.observedProgressResetGeneration, 4);
        ++reports;
        return std::optional<CoverageActivityResult>{};
    });
    model->recordPageVisit(5);
    model->recordPageVisit(5);
    settle([&] { return reports == 1; });
    EXPECT_EQ(model->currentPage(), 5);
}

TEST_F(ReadingSessionTest, FinishLineNeedsEveryRequiredPageAfterTheRangeEnd)
{
    struct Case {
        std::optional<qint64> pdfPageCount;
        bool ocr;
        // Page numbers as the reader sees them; the bundle stores each one less one as its index.
        QList<qint64> ocrNumbers;
        QList<qint64> seen;
        bool finished;
    };
    // The task's range is pages 10 to 12. An 11-page file leaves 10 and 11 to be seen, and a copy
    // with 9, 10 and 12 leaves 10 and 12. A copy with none of the range cannot be finished,
    // whatever was seen.
    const Case cases[] = {
        {300, false, {}, {10, 11}, false},
        {300, false, {}, {10, 11, 12}, true},
        {11, false, {}, {10, 11}, true}, // a PDF shorter than the range
        {300, true, {9, 10, 12}, {10, 12}, true},  // page 11 is missing from My copy
        {300, true, {1, 2}, {10, 11, 12}, false}, // nothing of the range in My copy
    };
    for (const Case& c : cases) {
        make();
        if (c.pdfPageCount)
            model->reportPdfPageCount(std::nullopt, *c.pdfPageCount);
        if (c.ocr) {
            QJsonArray pages;
            for (const qint64 number : c.ocrNumbers)
                pages.append(QJsonObject{{"index", number - 1}});
            // Set before the switch, which is what makes the model fetch the bundle.
            ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleOf({{"pages", pages}})));
            model->switchContentMode(PlannedReadingContentMode::ocr);
            settle([&] { return model->ocrBundle().has_value(); });
        }
        // Seeing the pages is half of the condition. The progress of 0.995 below is the other
        // half, and neither does without the other.
        model->markPagesSeen(c.seen);
        EXPECT_FALSE(model->isAtFinishLine()) << "the range end was not reached yet";
        model->updateReadingProgress(0.995);
        EXPECT_EQ(model->isAtFinishLine(), c.finished);
        EXPECT_EQ(model->narrationClock().isAtFinishLine(), c.finished);
        EXPECT_EQ(model->isReadyToComplete(), c.finished);
    }
}

TEST_F(ReadingSessionTest, BookMapReadsNeitherStartTheTaskNorKeepATimer)
{
    // Placed before make(), so that a start made while the model is built would fail the test too.
    EXPECT_CALL(*plan, startTask(_, _, _)).Times(0);
    make(readingTask(), MapSectionRead{.fileHash = QStringLiteral("H"), .unitId = QStringLiteral("u")});
    EXPECT_TRUE(model->mapRead() != nullptr);
    EXPECT_FALSE(model->timerStorageKey());
    model->startTask();
    model->timer().registerActivity();
    // Lets the ticker run a pass after the activity, so the store is looked at when the session
    // has had its chance to save.
    tick(1s);
    EXPECT_TRUE(preferences->keysWithPrefix(QStringLiteral("plan-task-active-time:")).isEmpty());
}
