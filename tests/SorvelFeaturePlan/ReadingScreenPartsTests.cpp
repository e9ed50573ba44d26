/*
 * Tests the smaller parts around the reading screen: the floating study bubble and its dock, the
 * progress rail, the narration panel, the daily goal card, reads started from the book map, and
 * narration for a cited passage. Geometry, titles and rounding are checked as plain functions.
 * Motion runs on a manual clock set in the shared theme, and a frame is drawn only when the
 * timeline is ticked. Map reads go to a mocked plan service, and citation narration also fetches
 * its files from a local HTTP server. Both answer late, so their tests settle before checking.
 */
#include "ReadingSessionFixture.h"

#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyBubble.h"
#include "SorvelFeaturePlan/Reading/CitationPdfView.h"
#include "SorvelFeaturePlan/Reading/DailyGoalCelebration.h"
#include "SorvelFeaturePlan/Reading/MapReadSession.h"
#include "SorvelFeaturePlan/Reading/NarrationPanel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"
#include "SorvelFeaturePlan/Reading/ReadingBars.h"
#include "SorvelFeaturePlan/Reading/ReadingTransition.h"
#include "support/Gate.h"
#include "support/LoopbackServer.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using Dock = ActiveStudyBubble::Dock;

namespace {

// Everything the feature log writes while it lives, as "LEVEL event message".
struct FeatureLogLines {
    // The sink is one for the whole process and this object puts itself in it, so only one may
    // live at a time: the end of a second would also silence the first. The lock is there because
    // lines can come from other threads.
    FeatureLogLines()
    {
        FeatureLog::setSink([this](const QString& level, const QString& event, const QString& message) {
            std::lock_guard lock(mutex);
            lines << level + u' ' + event + u' ' + message;
        });
    }
    // The sink holds a pointer to this object, so it has to go before the list and the lock do.
    ~FeatureLogLines() { FeatureLog::setSink(nullptr); }
    QStringList of(const QString& event)
    {
        // The spaces around the event make the whole name match, not just the beginning of a
        // longer one.
        std::lock_guard lock(mutex);
        return lines.filter(u' ' + event + u' ');
    }
    std::mutex mutex;
    QStringList lines;
};

} // namespace

// The dock keeps the centre 36 from each edge: a margin of 12 and the bubble's radius of 24. On
// 400 by 600 the right side is 400 - 36 = 364, and 88% down is 528. A fraction of 0.99 would give
// 594 and is held at 600 - 36 = 564.
TEST(ActiveStudyBubbleDock, GeometryKeepsTheBubbleInsideItsContainer)
{
    const QSizeF screen(400, 600);
    EXPECT_EQ(Dock{}.centre(screen), QPointF(364, 528)) << "right side, 88% down";
    EXPECT_EQ((Dock{.left = true, .topPercent = 0.1}.centre(screen)), QPointF(36, 60));
    EXPECT_EQ((Dock{.left = false, .topPercent = 0.99}.centre(screen)), QPointF(364, 564)) << "36 above the bottom";
    // Fractions written by hand still dock between the limits.
    EXPECT_EQ((Dock{.left = false, .topPercent = 5}.centre(screen)).y(), 564);
    EXPECT_EQ((Dock{.left = false, .topPercent = -1}.centre(screen)).y(), 36);

    // On a screen smaller than the bubble and its margins the limits cross, and the lower one
    // wins. On the right, 40 - 36 = 4 is raised to the radius, 24. Vertically the range would run
    // from 36 down to 4, and the result is 36.
    const QSizeF tiny(40, 40);
    EXPECT_EQ((Dock{.left = true}.centre(tiny)), QPointF(36, 36));
    EXPECT_EQ((Dock{.left = false}.centre(tiny)), QPointF(24, 36));
    EXPECT_EQ(Dock::dragCentre(QPointF(-50, 90), tiny), QPointF(24, 24));
    // While dragged, the bubble may touch the edge, so only the radius counts: 600 - 24 = 576.
    EXPECT_EQ(Dock::dragCentre(QPointF(-50, 900), screen), QPointF(24, 576)) << "dragging ignores the margin";

    // A panel within the margin of the docked bubble lifts it to rest the margin above the panel,
    // never higher than the top margin; a panel out of its reach changes nothing.
    struct Clear {
        const char* name;
        QRectF panel;
        QPointF centre;
    };
    const QPointF docked = Dock{}.centre(screen); // (364, 528)
    // The docked bubble covers x from 340 to 388, and with the margin its reach begins at 328. A
    // panel whose right edge is at 330 lifts it, one that ends at 320 does not. For the last panel
    // the sum is 50 - 12 - 24 = 14, which is raised to the top limit of 36.
    for (const Clear& c : {Clear{"none", QRectF(), docked},
                           Clear{"under it", QRectF(10, 400, 380, 190), QPointF(364, 400 - 12 - 24)},
                           Clear{"its edge within the margin", QRectF(10, 400, 320, 190), QPointF(364, 364)},
                           Clear{"out of reach at its side", QRectF(10, 400, 310, 190), docked},
                           Clear{"up to the top", QRectF(10, 50, 380, 540), QPointF(364, 36)}}) {
        EXPECT_EQ(Dock::clearOf(docked, c.panel, screen), c.centre) << c.name;
    }

    struct Case {
        QPointF end;
        bool left;
        double fraction;
    };
    // The middle line belongs to the right side: 200 of 400 docks right, 199.5 left. The height is
    // limited before it becomes a fraction, so a drop at -100 gives 36 / 600 and one at 5000 gives
    // 564 / 600.
    for (const Case& c : {Case{{200, 300}, false, 0.5}, Case{{199.5, 300}, true, 0.5},
                          Case{{10, -100}, true, 36.0 / 600}, Case{{390, 5000}, false, 564.0 / 600}}) {
        const Dock dock = Dock::fromDrop(c.end, screen);
        EXPECT_EQ(dock.left, c.left) << c.end.x();
        EXPECT_DOUBLE_EQ(dock.topPercent, c.fraction) << c.end.y();
    }
}

TEST(ActiveStudyBubbleDock, ADroppedBubbleSpringsFromWhereItWasLetGoToItsDock)
{
    auto clock = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(clock);
    // The theme outlives the test, so its clock is put back even when a check ends the test early.
    // The guard is declared before the widgets and therefore runs after they are gone.
    const auto restore = qScopeGuard([] { ThemeEnvironment::shared().setClock(nullptr); });
    QWidget screen;
    screen.resize(400, 600);
    // Without preferences a drop keeps the old dock: the bubble springs back to it.
    auto* bubble = new ActiveStudyBubble(nullptr, [] {}, &screen);
    screen.show();
    const QPoint docked = bubble->pos();
    const QPointF local = QRectF(bubble->rect()).center();
    const QPointF start = bubble->mapToGlobal(local);
    // Only the global point changes between the events, and the local one stays at the bubble's
    // centre. sendEvent delivers at once, so the position can be read directly after each call.
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, button, buttons, {});
        QCoreApplication::sendEvent(bubble, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move carries no button of its own, and the left one appears only among those held down, as
    // Qt reports a drag.
    send(QEvent::MouseMove, start + QPointF(-100, -200), Qt::NoButton, Qt::LeftButton);
    const QPoint held = bubble->pos();
    EXPECT_EQ(held, docked + QPoint(-100, -200)) << "follows the pointer at once";
    send(QEvent::MouseButtonRelease, start + QPointF(-100, -200), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(bubble->pos(), held) << "let go where it was";
    // Advancing the clock moves nothing by itself. The tick makes the running animation read the
    // new time.
    clock->advance(100ms);
    MotionTimeline::tickAll();
    // Partway along: already to the right of where it was let go, and not yet at the dock 100
    // pixels away.
    EXPECT_GT(bubble->pos().x(), held.x());
    EXPECT_LT(bubble->pos().x(), docked.x());
    // Long enough for the spring to come to rest exactly on the dock.
    clock->advance(2s);
    MotionTimeline::tickAll();
    EXPECT_EQ(bubble->pos(), docked) << "without preferences the dock stays where it was";
}

// The bubble's shadow is drawn whole around it: round, and below it where the light falls beyond
// the bubble's own square, which does not cut it.
TEST(ActiveStudyBubbleDock, TheShadowIsDrawnWholeAroundTheBubble)
{
    QWidget screen;
    screen.resize(400, 600);
    // Filled with plain white, so that a pixel darker than 255 can only come from something drawn
    // on it.
    screen.setAutoFillBackground(true);
    QPalette white = screen.palette();
    white.setColor(QPalette::Window, Qt::white);
    screen.setPalette(white);
    auto* bubble = new ActiveStudyBubble(nullptr, [] {}, &screen);
    // The keyboard on another control, far from the bubble: its ring is no part of the shadow.
    auto* elsewhere = new QLineEdit(&screen);
    elsewhere->setGeometry(10, 10, 100, 24);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    elsewhere->setFocus(Qt::OtherFocusReason);
    settleOrFail();
    ASSERT_FALSE(bubble->hasFocus());
    const QImage drawn = screen.grab().toImage();
    const QPoint centre = bubble->geometry().center();
    const int radius = int(ActiveStudyBubble::bubbleSize / 2);
    // Eight pixels below the bubble's lower edge, in a place that only the shadow can reach.
    const QPoint below = centre + QPoint(0, radius + 8);
    EXPECT_FALSE(bubble->geometry().contains(below)) << "a point beyond the bubble's own square";
    EXPECT_LT(drawn.pixelColor(below).lightness(), 255) << "the shadow under the bubble";
    // The corner lies about 1.4 radii from the centre. A shadow with the shape of the square would
    // darken it, a round one does not.
    const QPoint corner = bubble->geometry().topLeft() + QPoint(1, 1);
    EXPECT_EQ(drawn.pixelColor(corner).lightness(), 255) << "nothing in the square's corner: the shadow is round";
}

TEST(ReadingProgressRail, FillAndSpokenPercentage)
{
    struct Case {
        double progress;
        double fill;
        QString spoken;
    };
    ReadingProgressRail rail;
    // The spoken figure is cut and not rounded, so 0.999 is "99 percent" and 100 is kept for a
    // finished reading. Values outside 0 to 1 are brought back into the range, and a value that is
    // not a number counts as full.
    for (const Case& c : {Case{0.999, 0.999, "99 percent"}, Case{1.0, 1, "100 percent"}, Case{1.7, 1, "100 percent"},
                          Case{-0.2, 0, "0 percent"}, Case{std::nan(""), 1, "100 percent"}}) {
        rail.setState(c.progress, false, false);
        EXPECT_DOUBLE_EQ(rail.fraction(), c.fill) << c.progress;
        EXPECT_EQ(rail.valueText(), c.spoken);
        EXPECT_EQ(rail.accessibleDescription(), c.spoken);
    }
    EXPECT_EQ(rail.objectName(), QStringLiteral("reader.progress"));
}

TEST(NarrationPanelTitle, FollowsTheNarrationState)
{
    const NarrationPageUndo undo{.pageNumber = 7, .anchorMs = 1200};
    struct Case {
        ReadingNarrationState state;
        bool playing;
        std::optional<NarrationPageUndo> undo;
        QString title;
    };
    // The undo changes the title only while the narration is ready, where it goes before "Reading
    // aloud". In the idle and failed cases one is passed in and has no effect. A failed state
    // shows its own message as the title.
    for (const Case& c : {Case{ReadingNarrationState::idle(), false, undo, "Narration"},
                          Case{ReadingNarrationState::preparing(), false, std::nullopt, "Preparing narration"},
                          Case{ReadingNarrationState::generating(), false, std::nullopt, "A narration is being generated"},
                          Case{ReadingNarrationState::ready(), true, undo, "Page 7 from the start"},
                          Case{ReadingNarrationState::ready(), true, std::nullopt, "Reading aloud"},
                          Case{ReadingNarrationState::ready(), false, std::nullopt, "Narration ready"},
                          Case{ReadingNarrationState::failed("No audio today."), false, undo, "No audio today."}})
        EXPECT_EQ(NarrationPanel::title(c.state, c.playing, c.undo), c.title);
}

TEST(DailyGoalCelebration, MinutesOfTodayFromThePlan)
{
    SubjectPlanSnapshot plan;
    plan.date = QStringLiteral("2026-03-10");
    plan.timeZone = QStringLiteral("Europe/Berlin");
    plan.today.targetMinutes = 45;
    plan.today.doneMinutes = 50;
    EXPECT_EQ(DailyGoalCelebration::of(plan, std::nullopt).todayProgressText(), QStringLiteral("50 / 45 min today"))
        << "done beyond the target shows as it is";

    // Without the server's figures: tasks done on today's study day (from 04:00 local), and the
    // open tasks that reach the remaining effort.
    plan.today = {};
    // Each task is worth 10 points, so "c" alone does not reach 15 but "c" and "d" do, with 20.
    // "e" is no longer needed, and its 30 minutes stay out of the target: 20 + 7 + 0 = 27.
    plan.today.remainingEffortPoints = 15;
    auto task = [](QString id, PlanTaskStatusCase status, qint64 minutes, qint64 effort, std::optional<QString> at) {
        SubjectPlanTask t;
        t.id = id;
        t.status = PlanTaskStatus::of(status);
        t.recommendedMinutes = minutes;
        t.effortPoints = effort;
        t.completedAt = at;
        return t;
    };
    // Berlin is one hour ahead of UTC on this date, so the first two tasks fall half an hour
    // before and half an hour after the study day begins at 04:00.
    plan.tasks = {task("a", PlanTaskStatusCase::done, 10, 10, "2026-03-10T02:30:00Z"),  // 03:30 local: yesterday
                  task("b", PlanTaskStatusCase::done, 20, 10, "2026-03-10T03:30:00Z"),  // 04:30 local: today
                  task("c", PlanTaskStatusCase::todo, 7, 10, std::nullopt),
                  task("d", PlanTaskStatusCase::todo, -4, 10, std::nullopt),
                  task("e", PlanTaskStatusCase::todo, 30, 10, std::nullopt)};
    const auto celebration = DailyGoalCelebration::of(plan, plan.tasks[2]);
    EXPECT_EQ(celebration.doneMinutes, 20);
    EXPECT_EQ(celebration.targetMinutes, 27) << "20 done + 7 + a negative estimate counted as 0";
    EXPECT_EQ(DailyGoalCelebration::minutesTowardPlanText(25), QStringLiteral("+25 min toward today's plan"));
}

TEST(DailyGoalCelebration, GrowsInAndLeavesOnTheThemeClock)
{
    auto motion = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(motion);
    const auto restore = qScopeGuard([] { ThemeEnvironment::shared().setClock(nullptr); });
    // Both halves are needed: the advance sets the time, and the tick makes the animations act on
    // it.
    const auto step = [&](std::chrono::milliseconds duration) {
        motion->advance(duration);
        MotionTimeline::tickAll();
    };
    QWidget screen;
    screen.resize(480, 640);
    screen.show();
    auto* card = new DailyGoalCelebrationView([] {}, [] {}, &screen);
    card->setGeometry(screen.rect());
    card->hide();
    auto* transition = new ReadingTransition(card, ReadingTransition::Motion::scaleFade, Theme::Motion::present());
    // The card is hidden and the transition armed before present(), so that showing it is the
    // change that gets animated.
    transition->setArmed(true);

    card->present(DailyGoalCelebration{.targetMinutes = 40, .doneMinutes = 45}, 20);
    ASSERT_TRUE(card->isVisible()) << "shown at once";
    // The effect sits on the card only while it moves. It starts at opacity 0 and scale 0.95
    // although the card already counts as visible, and it is taken off when the spring has
    // settled.
    auto* effect = qobject_cast<MotionEffect*>(card->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->opacity(), 0);
    EXPECT_DOUBLE_EQ(effect->scale(), 0.95);
    step(100ms);
    EXPECT_GT(effect->opacity(), 0.5);
    EXPECT_LT(effect->scale(), 1);
    step(300ms);
    EXPECT_FALSE(card->graphicsEffect()) << "at rest after the spring settles";

    // Withdrawn: the card is hidden at once and its picture leaves on the clock.
    card->hide();
    auto leaving = [&] {
        // Asks for a visible picture and not merely an existing one, so a picture that is hidden
        // but not yet deleted counts as gone.
        for (QWidget* picture : screen.findChildren<QWidget*>(QStringLiteral("motion.leaving")))
            if (picture->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(leaving());
    // The two steps pin the length of the leaving motion: still there at 399 ms, gone at 400.
    step(399ms);
    EXPECT_TRUE(leaving());
    step(1ms);
    EXPECT_FALSE(leaving());
}

// MARK: Book map reads

TEST(MapSectionRead, ItsPlanTaskReadsTheSection)
{
    // An estimate of 0 minutes, to show that the task raises it to 1. The task takes its id from
    // the unit, with "map:" in front.
    const MapSectionRead section{.fileHash = "F", .unitId = "u7", .title = "Mitosis", .pageStart = 4, .pageEnd = 9,
                                 .estimatedMinutes = 0, .creditable = true, .observedProgressResetGeneration = 3};
    const SubjectPlanTask task = section.readingTask(QStringLiteral("s1"));
    EXPECT_EQ(task.id, QStringLiteral("map:u7"));
    EXPECT_EQ(task.subjectId, QStringLiteral("s1"));
    EXPECT_EQ(task.recommendedMinutes, 1) << "never below one minute";
    EXPECT_EQ(task.effortPoints, 0);
    EXPECT_EQ(task.kind.value, PlanTaskKindCase::read_section);
    EXPECT_EQ(task.primaryFileHash(), QStringLiteral("F"));
    ASSERT_EQ(task.sourceRefs.size(), 1);
    EXPECT_EQ(task.sourceRefs[0].kind, QStringLiteral("coverage_unit"));
    EXPECT_EQ(task.sourceRefs[0].coverageUnitIds, QList<QString>{QStringLiteral("u7")});
    // The generation of the learner's progress goes with the section into the task, and later into
    // the record sent to the server, where a stale one can be turned down.
    EXPECT_EQ(task.observedProgressResetGeneration, 3);
    EXPECT_FALSE(task.deepLink);
}

TEST(MapReadSession, SpentTimeRoundsHalvesAwayFromZero)
{
    const QDateTime opened = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    struct Case {
        qint64 ms;
        qint64 seconds;
        qint64 minutes;
    };
    // Seconds and minutes are each rounded and never fall below 1, so 400 ms gives 1 and 1. 90 s
    // is 1.5 minutes and gives 2. 150 s is 2.5 and gives 3, where rounding halves to the even
    // number would give 2. 30.5 s becomes 31.
    for (const Case& c : {Case{400, 1, 1}, Case{89'000, 89, 1}, Case{90'000, 90, 2}, Case{149'000, 149, 2},
                          Case{150'000, 150, 3}, Case{1'499, 1, 1}, Case{30'500, 31, 1}})
        EXPECT_EQ(MapReadSession::spentTime(opened, opened.addMSecs(c.ms)), std::pair(c.seconds, c.minutes)) << c.ms;
}

struct MapReadTest : ReadingSessionTest {
    MapSectionRead section{.fileHash = "F", .unitId = "u7", .title = "Mitosis", .pageStart = 4, .pageEnd = 9,
                           .estimatedMinutes = 12, .creditable = true, .observedProgressResetGeneration = 3};
    // Built from `section`, which therefore has to be declared first. The activity id is fixed
    // here, one for the whole life of the session.
    std::unique_ptr<MapReadSession> session =
        std::make_unique<MapReadSession>("s1", section, "act-1", plan, clock->now());

    void saveAndSettle(std::chrono::milliseconds after)
    {
        // The time read is passed in as the closing instant, so the clock itself does not have to
        // move. The state turns to `saving` within the call, before the server has been heard.
        session->save(clock->now().addMSecs(after.count()));
        EXPECT_EQ(session->state(), MapReadSession::State::saving);
        settle([&] { return session->state() != MapReadSession::State::saving; });
    }
};

TEST_F(MapReadTest, ASavedReadReportsOnceWithItsTimes)
{
    std::optional<PlanActivityRequest> sent;
    // The same value is returned by the mock and compared in onSaved, which shows that the
    // server's answer is handed on unchanged.
    PlanActivityResult answer;
    answer.updatedUnitIds = {QStringLiteral("u7")};
    EXPECT_CALL(*plan, recordPlanActivity(QStringLiteral("s1"), _)).WillOnce([&](auto&, auto& request) {
        sent = request;
        return answer;
    });
    int saved = 0;
    session->onSaved = [&](const PlanActivityResult& result) {
        ++saved;
        EXPECT_EQ(result, answer);
    };
    session->save(clock->now().addSecs(90));
    session->save(clock->now().addSecs(91)); // a second click while saving sends nothing
    settle([&] { return saved == 1; });
    EXPECT_EQ(session->state(), MapReadSession::State::saved);
    ASSERT_TRUE(sent);
    const auto& read = std::get<PlanSectionRead>(sent->activity);
    EXPECT_EQ(read.activityId, QStringLiteral("act-1"));
    EXPECT_EQ(read.unitId, QStringLiteral("u7"));
    EXPECT_EQ(read.fileHash, QStringLiteral("F"));
    // 90 seconds come from the first click, and the 91 of the second are dropped. 1.5 minutes
    // round up to the 2 checked next.
    EXPECT_EQ(read.actualSeconds, 90);
    EXPECT_EQ(read.minutesSpent, 2);
    EXPECT_EQ(read.observedProgressResetGeneration, 3);
    EXPECT_EQ(read.completedAt, ActiveStudyTimer::formatInstant(clock->now().addSecs(90)));
    session->save(clock->now().addSecs(120));
    settleOrFail();
    EXPECT_EQ(saved, 1) << "a saved read is final";
}

TEST_F(MapReadTest, FailuresLeaveTheReadOpenOrGone)
{
    FeatureLogLines log;
    struct Case {
        std::function<void()> fail;
        MapReadSession::State state;
        std::optional<QString> message;
        bool logged;
    };
    // Two errors mean that the section or the progress generation is no longer there, so the read
    // ends as `gone` with neither message nor log line. The others return it to `idle`: a
    // rejection shows the server's own words, and other errors a general text.
    const Case cases[] = {
        {[] { throw PlanSectionNotFound(); }, MapReadSession::State::gone, std::nullopt, false},
        {[] { throw PlanActivityEpochStale(); }, MapReadSession::State::gone, std::nullopt, false},
        {[] { throw ServerRejectionError(422, QStringLiteral("Read a little more first.")); }, MapReadSession::State::idle,
         QStringLiteral("Read a little more first."), true},
        {[] { throw Error(QStringLiteral("offline")); }, MapReadSession::State::idle,
         QStringLiteral("Your reading was not saved. Try again."), true},
    };
    for (const Case& c : cases) {
        // A new session for each case, since the one before has already ended in a state of its
        // own.
        session = std::make_unique<MapReadSession>("s1", section, "act-1", plan, clock->now());
        log.lines.clear();
        EXPECT_CALL(*plan, recordPlanActivity(_, _)).WillOnce([&](auto&, auto&) -> PlanActivityResult {
            // Each case throws here. The return below only gives the lambda its result.
            c.fail();
            return {};
        });
        saveAndSettle(30s);
        EXPECT_EQ(session->state(), c.state);
        EXPECT_EQ(session->failureMessage(), c.message);
        const QStringList lines = log.of(QStringLiteral("map.section-read.failed"));
        EXPECT_EQ(lines.size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(lines[0].contains(QStringLiteral("unitId=u7"))) << lines[0].toStdString();
        }
    }
    // After a failure the same read can be sent again, with the same activity id.
    std::optional<PlanActivityRequest> retry;
    // The last case left its session at `idle`, so the same object can save again. The earlier
    // failure message has to be gone once that works.
    EXPECT_CALL(*plan, recordPlanActivity(_, _)).WillOnce([&](auto&, auto& request) {
        retry = request;
        return PlanActivityResult{};
    });
    saveAndSettle(40s);
    EXPECT_EQ(session->state(), MapReadSession::State::saved);
    EXPECT_FALSE(session->failureMessage());
    EXPECT_EQ(std::get<PlanSectionRead>(retry->activity).activityId, QStringLiteral("act-1"));
}

TEST_F(MapReadTest, RecordsOfAReaderClosedMidwayStillReachTheServer)
{
    // Each case starts a record, then the learner closes the reader before the server answers.
    // `answered` counts 1 when the call reaches the server, 2 once it has its answer.
    struct Case {
        const char* name;
        std::function<void(Gate& held, std::atomic<int>& answered)> start;
        std::function<void()> close;
    };
    const QByteArray bytes("%PDF-1.4 small");
    SubjectPlanTask shownTask = readingTask();
    // The task names the real SHA-256 of these bytes, so that the download is the very file the
    // task asks for.
    shownTask.sourceRefs[0].fileHash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    const Case cases[] = {
        {"a section read marked done",
         [&](Gate& held, std::atomic<int>& answered) {
             EXPECT_CALL(*plan, recordPlanActivity(QStringLiteral("s1"), _)).WillOnce([&](auto&, auto&) {
                 ++answered;
                 held.pass();
                 ++answered;
                 return PlanActivityResult{};
             });
             session->save(clock->now().addSecs(90));
         },
         [&] { session.reset(); }},
        {"a page seen",
         [&](Gate& held, std::atomic<int>& answered) {
             make();
             EXPECT_CALL(*plan, reportCoverageActivity(QStringLiteral("s1"), _)).WillOnce([&](auto&, auto&) {
                 ++answered;
                 held.pass();
                 ++answered;
                 return std::optional<CoverageActivityResult>{};
             });
             model->recordPageVisit(5);
         },
         [&] { model.reset(); }},
        {"the PDF viewed",
         [&](Gate& held, std::atomic<int>& answered) {
             make(shownTask);
             EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce([](auto&, auto&) {
                 // The size in the fingerprint agrees with the 14 bytes written below.
                 return PdfViewUrl{.url = QStringLiteral("https://cdn.test/x.pdf"), .fingerprint = QStringLiteral("sz=14")};
             });
             EXPECT_CALL(*uploads, downloadPdf(_)).WillOnce([&](auto&) {
                 const QString download = dir.filePath(QStringLiteral("download.pdf"));
                 QFile file(download);
                 file.open(QIODevice::WriteOnly);
                 file.write(bytes);
                 return download;
             });
             // The event is recorded only after the file has been fetched and opened, so this case
             // passes through several steps before it reaches the gate.
             EXPECT_CALL(*activity, recordEvent(_)).WillOnce([&](auto&) {
                 ++answered;
                 held.pass();
                 ++answered;
             });
             model->document().loadPdf();
         },
         [&] { model.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The held call still uses both of these from its own thread. The loop waits for 2 before
        // they go out of scope and the next case begins.
        Gate held;
        std::atomic<int> answered = 0;
        c.start(held, answered);
        // Waits until the call is really under way. Closing earlier would test a record that had
        // never started.
        settle([&] { return answered == 1; }); // the screen's own steps on the way need the event loop
        c.close();
        // Opened only after the owner is destroyed, so the call has to finish without it.
        held.open();
        settle([&] { return answered == 2; });
    }
}

TEST_F(MapReadTest, TheBarShowsTheFinishBarOnlyForACreditableSectionAtItsEnd)
{
    using Shown = MapReadBar::Shown;
    MapReadBar bar(*session, clock, [] {});
    EXPECT_EQ(bar.shown(), Shown::nothing);
    // The bar asks for two things: the reader at the finish line and a section that can be
    // credited. Either one alone shows nothing.
    bar.setAtFinishLine(true);
    EXPECT_EQ(bar.shown(), Shown::finishBar);

    section.creditable = false;
    // A second session with credit turned off, put to the static rule directly and without a bar
    // of its own.
    MapReadSession closed("s1", section, "act-2", plan, clock->now());
    EXPECT_EQ(MapReadBar::caseFor(closed, true), Shown::nothing);

    EXPECT_CALL(*plan, recordPlanActivity(_, _)).WillOnce([](auto&, auto&) -> PlanActivityResult {
        throw PlanSectionNotFound();
    });
    // The click sends the record, and the answer that the section does not exist turns the finish
    // bar into the card.
    bar.findChild<SorvelButton*>(QStringLiteral("reader.markDone"))->click();
    settle([&] { return bar.shown() == Shown::goneCard; });
    bar.setAtFinishLine(false);
    EXPECT_EQ(bar.shown(), Shown::goneCard) << "the result stays whatever the finish line says";
    EXPECT_TRUE(bar.findChild<QWidget*>(QStringLiteral("reader.mapRead.gone")));
}

// MARK: citation narration

namespace {

// Sixty-four zero bytes with RIFF at 0 and WAVE at 8. It only has to look like a WAV file, as the
// player is a fake.
std::string wavBytes()
{
    std::string bytes(64, '\0');
    bytes.replace(0, 4, "RIFF");
    bytes.replace(8, 4, "WAVE");
    return bytes;
}

// Segments of four seconds. Page 4 (index 3) holds both "a" and "b", so the page alone leads to
// "a", and only the quote can single out "b".
PlanTaskNarrationManifest citedManifest()
{
    PlanTaskNarrationManifest m;
    m.title = QStringLiteral("Cells");
    m.audio.totalDurationMs = 12000;
    m.segments = {
        {.id = "a", .index = 0, .text = "Cells divide in two stages.", .pageIndex = 3, .pageNumber = 4, .startMs = 0,
         .endMs = 4000},
        {.id = "b", .index = 1, .text = "During mitosis the chromosomes line up along the middle of the cell.",
         .pageIndex = 3, .pageNumber = 4, .startMs = 4000, .endMs = 8000},
        {.id = "c", .index = 2, .text = "Then cytokinesis splits the cytoplasm.", .pageIndex = 4, .pageNumber = 5,
         .startMs = 8000, .endMs = 12000},
    };
    return m;
}

} // namespace

struct CitationNarrationTest : ReadingSessionTest {
    CitationNarrationTest()
    {
        server.respond("GET", "/m.json", 200, json::toCompactJson(citedManifest().toJson()).toStdString());
        server.handle("GET", "/a.wav", [this](const LoopbackRequest&, LoopbackResponse& response) {
            // Runs on the server's thread, which is why both flags are atomic. The request is
            // noted before the wait, so a test can tell that the download has begun. A test that
            // sets holdAudio must clear it again, or the handler never returns.
            audioAsked = true;
            while (holdAudio.load())
                std::this_thread::sleep_for(5ms);
            response.setContent(wavBytes(), "audio/wav");
        });
    }

    PlanTaskArtifactResponse ready() const
    {
        PlanTaskArtifactResponse reply;
        reply.status = PlanTaskArtifactStatus::of(PlanTaskArtifactStatusCase::ready);
        reply.artifactId = QStringLiteral("art");
        // The server supplies the address, so no port is written into the tests.
        reply.manifestUrl = QString::fromStdString(server.url("/m.json"));
        reply.audioUrl = QString::fromStdString(server.url("/a.wav"));
        return reply;
    }

    // Builds the model with a real fetcher, so that the manifest and audio travel over HTTP from
    // the local server. Building it requests nothing: the tests set their expectations afterwards
    // and then call load().
    std::unique_ptr<CitationNarrationModel> cite(QJsonObject citation)
    {
        citation.insert("fileHash", "F");
        return std::make_unique<CitationNarrationModel>(
            plan, "s1", ChatCitation::fromJson(QJsonValue(citation)),
            CitationNarrationModel::Services{
                .narrationCache = std::make_shared<ReadingNarrationCache>(dir.filePath("narration"),
                                                                          std::make_shared<TransportUrlFetcher>(), true),
                .makePlayer = [this]() -> std::unique_ptr<NarrationAudioPlayer> {
                    auto made = std::make_unique<FakeNarrationPlayer>();
                    player = made.get();
                    return made;
                },
                .mediaControls = controls,
                .clock = clock});
    }

    LoopbackServer server;
    std::atomic<bool> holdAudio = false;
    std::atomic<bool> audioAsked = false;
};

TEST_F(CitationNarrationTest, PlaysFromTheSegmentThatSpeaksTheQuote)
{
    // The quote does not stand in the segment word for word: it begins with other words, differs
    // in case and stops before the sentence ends. The long run it shares with "b" is enough to
    // find it.
    auto model = cite({{"pageStart", 4}, {"pageEnd", 5},
                       {"quote", "as the notes say, during mitosis the chromosomes line up along the middle"}});
    // The citation counts pages from one and the service from zero, so page 4 is asked for as 3.
    EXPECT_CALL(*plan, getNarrationArtifactForPage(QStringLiteral("s1"), QStringLiteral("F"), 3))
        .WillOnce([&](auto&, auto&, auto) { return ready(); });
    model->load();
    settle([&] { return model->isLoaded(); });
    ASSERT_TRUE(player);
    EXPECT_EQ(player->seeks, QList<qint64>{4000}) << "the quoted segment, not the page's first";
    EXPECT_EQ(player->plays, 1);
    player->emit timeControlChanged(NarrationAudioPlayer::TimeControl::playing);
    // isPlaying() follows the player's report, while playbackRequested() below follows the
    // learner's wish.
    settle([&] { return model->isPlaying(); });
    model->togglePlayback();
    EXPECT_FALSE(model->controller().playbackRequested());
    model->load();
    EXPECT_EQ(player->plays, 1) << "a second load does nothing";
}

TEST_F(CitationNarrationTest, PageIndicesAndQuietFailures)
{
    FeatureLogLines log;
    struct Case {
        int pageStart;
        int pageEnd;
        qint64 index;
        std::function<PlanTaskArtifactResponse()> reply;
        bool logged;
    };
    // The index is the first page less one and never below zero: 1 gives 0, 0 gives 0 and 6 gives
    // 5. A narration still in the making and a 404 both mean only that there is none to offer, so
    // they leave no log line. A 500 is logged, with the page as the citation has it.
    const Case cases[] = {
        {1, 1, 0, [] {
             PlanTaskArtifactResponse r;
             r.status = PlanTaskArtifactStatus::of(PlanTaskArtifactStatusCase::generating);
             return r;
         }, false},
        {0, 0, 0, []() -> PlanTaskArtifactResponse { throw ServerRejectionError(404, QStringLiteral("none")); }, false},
        {6, 7, 5, []() -> PlanTaskArtifactResponse { throw ServerRejectionError(500, QStringLiteral("boom")); }, true},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        auto model = cite({{"pageStart", c.pageStart}, {"pageEnd", c.pageEnd}});
        std::atomic<bool> asked = false;
        EXPECT_CALL(*plan, getNarrationArtifactForPage(_, _, c.index)).WillOnce([&](auto&, auto&, auto) {
            asked = true;
            return c.reply();
        });
        model->load();
        // This only says that the request was made. The settle after it gives the answer time to
        // reach the model before the checks.
        settle([&] { return asked.load(); });
        settleOrFail();
        EXPECT_FALSE(model->isLoaded());
        const QStringList lines = log.of(QStringLiteral("narration.citation.failed"));
        EXPECT_EQ(lines.size(), c.logged ? 1 : 0) << c.pageStart;
        if (c.logged) {
            EXPECT_TRUE(lines[0].contains(QStringLiteral("page=6"))) << lines[0].toStdString();
        }
    }
    // No segment on the cited pages: no narration to offer.
    auto model = cite({{"pageStart", 20}, {"pageEnd", 21}});
    EXPECT_CALL(*plan, getNarrationArtifactForPage(_, _, 19)).WillOnce([&](auto&, auto&, auto) { return ready(); });
    model->load();
    // The server counts over the whole test. The cases above had no ready answer and fetched
    // nothing, so two requests are the manifest and audio of this last citation.
    settle([&] { return server.requests().size() >= 2; });
    settleOrFail();
    EXPECT_FALSE(model->isLoaded());
}

TEST_F(CitationNarrationTest, ClosingWhileTheAudioDownloadsStartsNoPlayback)
{
    auto model = cite({{"pageStart", 4}, {"pageEnd", 4}, {"quote", "cells"}});
    EXPECT_CALL(*plan, getNarrationArtifactForPage(_, _, 3)).WillOnce([&](auto&, auto&, auto) { return ready(); });
    // Set before load(), so the audio request is sure to be caught while the manifest passes
    // freely.
    holdAudio = true;
    model->load();
    // The model is closed only once the audio is on its way, and the download is released after
    // that, so its result comes to a closed model.
    settle([&] { return audioAsked.load(); });
    model->close();
    holdAudio = false;
    settleOrFail();
    EXPECT_FALSE(model->isLoaded());
    // Both outcomes are accepted: no player was made, or one was made and never told to play.
    EXPECT_TRUE(!player || player->plays == 0);
}

TEST_F(CitationNarrationTest, TheNarrationPanelSteersTheSessionsNarration)
{
    // Replaces the fixture's cache before make(), so that this session fetches from the local
    // server.
    narrationCache = std::make_shared<ReadingNarrationCache>(dir.filePath("session-narration"),
                                                             std::make_shared<TransportUrlFetcher>(), true);
    make();
    NarrationPanel panel(*model);
    EXPECT_EQ(panel.titleText(), QStringLiteral("Narration"));
    // No play button shows before a narration is loaded: the hint names the speaker that does.
    EXPECT_EQ(panel.timeText(), QStringLiteral("Click the speaker to hear it read aloud."));
    // isHidden() and not isVisible(), because the panel itself is never shown: its children are
    // all invisible, and only this tells which ones were hidden on purpose.
    EXPECT_TRUE(panel.previousButton()->isHidden()) << "no segments: no skipping";
    EXPECT_TRUE(panel.transcriptButton()->isHidden());
    EXPECT_TRUE(panel.transcriptView()->isHidden());
    EXPECT_TRUE(panel.mainButton()->isEnabled());

    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).WillOnce([&](auto&, auto&, auto&, auto) { return ready(); });
    panel.mainButton()->click();
    // Checked without turning the event loop: the click changes the state at once, and the request
    // is answered later.
    EXPECT_EQ(panel.titleText(), QStringLiteral("Preparing narration"));
    EXPECT_FALSE(panel.mainButton()->isEnabled()) << "busy while preparing";
    settle([&] { return model->narration().narrationState() == ReadingNarrationState::ready(); });
    EXPECT_EQ(panel.timeText(), QStringLiteral("00:00 / 00:12"));
    EXPECT_FALSE(panel.transcriptView()->isHidden()) << "the transcript opens with the narration";
    ASSERT_EQ(panel.transcriptRows().size(), 3);
    // A screen reader is given the whole sentence of the row.
    EXPECT_EQ(panel.transcriptRows()[1]->accessibleName(), citedManifest().segments[1].text);
    EXPECT_FALSE(panel.previousButton()->isEnabled()) << "inside the first segment";
    EXPECT_TRUE(panel.nextButton()->isEnabled());

    // Forgets the seeks made so far, so that the list below holds only the one from the click.
    player->seeks.clear();
    panel.nextButton()->click();
    EXPECT_EQ(player->seeks, QList<qint64>{4000});
    // Rows follow the order of the segments, so the third one starts "c" at 8000 ms. There is
    // nothing after it, and the next button turns off.
    panel.transcriptRows()[2]->click();
    EXPECT_EQ(player->seeks.last(), 8000);
    EXPECT_FALSE(panel.nextButton()->isEnabled()) << "inside the last segment";
    EXPECT_TRUE(panel.previousButton()->isEnabled());

    // The transcript was opened by the narration, so the first click closes it. The button names
    // what the next click will do.
    panel.transcriptButton()->click();
    EXPECT_TRUE(panel.transcriptView()->isHidden());
    EXPECT_EQ(panel.transcriptButton()->text(), QStringLiteral("Transcript"));
    panel.transcriptButton()->click();
    EXPECT_EQ(panel.transcriptButton()->text(), QStringLiteral("Hide"));
}
