/*
 * Checks the completion rules and the narration label as plain functions, with tables of inputs
 * and small hand-built plans. The rules cover typed minutes, the choice of time that is sent, the
 * task that follows and the crossing of the daily goal. Each test builds its own values, so the
 * tests can run in any order.
 */
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeaturePlan/Reading/ReadingCompletionRules.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::ReadingCompletionRules;

namespace {

// Sets just id, status and minutes; the other fields, effort points among them, keep their
// defaults.
SubjectPlanTask task(const QString& id, PlanTaskStatusCase status = PlanTaskStatusCase::todo, qint64 minutes = 20)
{
    SubjectPlanTask t;
    t.id = id;
    t.status = PlanTaskStatus::of(status);
    t.recommendedMinutes = minutes;
    return t;
}

} // namespace

TEST(ReadingCompletionRules, CustomMinutesFromOneToSixHundred)
{
    // Whitespace around the number is ignored and halves round up, so 12.5 gives 13. Since the
    // limits apply after rounding, 0.5 becomes 1 and passes, while 600.5 becomes 601 and is
    // refused. Text that is no finite number gives nullopt.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {QStringLiteral(" 45\n"), 45}, {QStringLiteral("12.5"), 13}, {QStringLiteral("1"), 1},
        {QStringLiteral("600"), 600}, {QStringLiteral("0"), std::nullopt}, {QStringLiteral("601"), std::nullopt},
        {QStringLiteral("-3"), std::nullopt}, {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("1e999"), std::nullopt}, {QStringLiteral("nan"), std::nullopt}, {QString(), std::nullopt},
        // The range holds for the rounded number.
        {QStringLiteral("0.5"), 1}, {QStringLiteral("0.49"), std::nullopt}, {QStringLiteral("600.49"), 600},
        {QStringLiteral("600.5"), std::nullopt}, {QStringLiteral("-0.5"), std::nullopt},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(parseCustomMinutes(text), minutes) << text.toStdString();
    // The text counts only when the second flag is set: the same "abc" blocks the first call and
    // is ignored in the second. A set first flag refuses on its own.
    EXPECT_FALSE(canConfirm(false, true, QStringLiteral("abc")));
    EXPECT_TRUE(canConfirm(false, false, QStringLiteral("abc")));
    EXPECT_FALSE(canConfirm(true, false, QString()));
}

TEST(ReadingCompletionRules, TheQuestionSendsCustomPlannedOrMeasuredTime)
{
    const SubjectPlanTask planned20 = task(QStringLiteral("t"));
    // With the flag set, the typed 45 wins over the choice passed in. Without it a timed choice
    // survives only if it equals the planned minutes: 20 stays, while 33 and alreadyKnew both turn
    // into automatic.
    EXPECT_EQ(resolveConfirmedChoice(ReadingCompletionChoice::automatic(), true, QStringLiteral("45"), planned20),
              ReadingCompletionChoice::timed(45));
    EXPECT_EQ(resolveConfirmedChoice(ReadingCompletionChoice::timed(20), false, QString(), planned20),
              ReadingCompletionChoice::timed(20));
    EXPECT_EQ(resolveConfirmedChoice(ReadingCompletionChoice::timed(33), false, QString(), planned20),
              ReadingCompletionChoice::automatic());
    EXPECT_EQ(resolveConfirmedChoice(ReadingCompletionChoice::alreadyKnew(), false, QString(), planned20),
              ReadingCompletionChoice::automatic());
    // A plan of 0 minutes counts as 1, so timed(1) still matches the planned time and is kept.
    const SubjectPlanTask planned0 = task(QStringLiteral("t"), PlanTaskStatusCase::todo, 0);
    EXPECT_EQ(plannedMinutes(planned0), 1);
    EXPECT_EQ(resolveConfirmedChoice(ReadingCompletionChoice::timed(1), false, QString(), planned0),
              ReadingCompletionChoice::timed(1));
}

TEST(ReadingCompletionRules, NextOpenTaskDoesNotWrapAround)
{
    SubjectPlanSnapshot snapshot;
    snapshot.tasks = {task(QStringLiteral("a")), task(QStringLiteral("b"), PlanTaskStatusCase::done),
                      task(QStringLiteral("c")), task(QStringLiteral("d"), PlanTaskStatusCase::skipped)};
    // The search starts behind the given task, found by id, and passes over b because it is done.
    // Behind c there is only the skipped d, so the result is empty although a is still open. An id
    // the plan does not hold searches from the top.
    EXPECT_EQ(nextOpenTask(task(QStringLiteral("a")), snapshot)->id, QStringLiteral("c"));
    EXPECT_FALSE(nextOpenTask(task(QStringLiteral("c")), snapshot)) << "nothing after the last open task";
    EXPECT_EQ(nextOpenTask(task(QStringLiteral("elsewhere")), snapshot)->id, QStringLiteral("a"));
    EXPECT_FALSE(nextOpenTask(task(QStringLiteral("a")), SubjectPlanSnapshot{}));
}

TEST(ReadingCompletionRules, TheSuccessorIsNeverTheTaskJustFinished)
{
    const auto started = [](const QString& id) {
        PlanTaskStartResult result;
        result.task = task(id);
        result.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::started);
        return result;
    };
    // The started task is handed on only when its id differs from that of the finished one.
    EXPECT_EQ(successorOf(task(QStringLiteral("read")), started(QStringLiteral("quiz")))->id, QStringLiteral("quiz"));
    EXPECT_FALSE(successorOf(task(QStringLiteral("read")), started(QStringLiteral("read"))))
        << "a plan that has not taken the completion in offers it again";
    EXPECT_FALSE(successorOf(task(QStringLiteral("read")), PlanTaskStartResult{})) << "nothing started";
}

TEST(ReadingCompletionRules, GoalCrossingCountsEffortPoints)
{
    SubjectPlanSnapshot snapshot;
    snapshot.today.targetEffortPoints = 10;
    snapshot.today.completedEffortPoints = 10;
    // The second argument is the points held before. Crossing needs before < target <= completed:
    // 9 < 10 <= 10 holds, while 10 < 10 does not. A target of 0 is never crossed, even with 5
    // points completed.
    EXPECT_TRUE(crossesDailyGoal(snapshot, 9));
    EXPECT_FALSE(crossesDailyGoal(snapshot, 10)) << "already reached before";
    snapshot.today.completedEffortPoints = 9;
    EXPECT_FALSE(crossesDailyGoal(snapshot, 0));
    snapshot.today.targetEffortPoints = 0;
    snapshot.today.completedEffortPoints = 5;
    EXPECT_FALSE(crossesDailyGoal(snapshot, 0)) << "no goal today";
}

#include "SorvelFeaturePlan/Reading/NarrationTimeLabel.h"

TEST(NarrationTimeLabel, ClockTextsAndHints)
{
    // Milliseconds are cut, not rounded, so 3'599'999 stays at 59:59. Hours appear from 3'600'000
    // on, without a leading zero, and negative times show as zero.
    const std::pair<qint64, QString> cases[] = {
        {65'000, QStringLiteral("01:05")},      {3'599'999, QStringLiteral("59:59")},
        {3'600'000, QStringLiteral("1:00:00")}, {36'061'000, QStringLiteral("10:01:01")},
        {-500, QStringLiteral("00:00")},        {-5000, QStringLiteral("00:00")},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(NarrationTimeLabel::format(ms), text);
    // Before the length is known the text names the control the panel shows in that state, and
    // says nothing of starting while the narration already plays.
    using State = ReadingNarrationState;
    // A duration of 0 or less counts as unknown. Any positive one brings up the two clock texts
    // whatever the state, so 999 ms with an idle state reads 00:00 / 00:00. The last row has 3723
    // s, which is 1:02:03.
    const struct {
        qint64 elapsed, duration;
        State state;
        bool playing;
        const char* text;
    } hints[] = {
        {0, 0, State::idle(), false, "Click the speaker to hear it read aloud."},
        {0, 0, State::unavailable("No narration here."), false, "Click the speaker to hear it read aloud."},
        {0, 0, State::failed("The narration could not load."), false, "Click the speaker to try again."},
        {0, -3, State::generating(), false, "This can take a minute on first use."},
        {0, 0, State::preparing(), false, "This can take a minute on first use."},
        {0, 0, State::ready(), false, "Click play to start."},
        {65'000, 0, State::ready(), true, "01:05"},
        {0, 999, State::idle(), false, "00:00 / 00:00"},
        {3'598'000, 3'723'000, State::ready(), true, "59:58 / 1:02:03"},
    };
    for (const auto& c : hints)
        EXPECT_EQ(NarrationTimeLabel::text(c.elapsed, c.duration, c.state, c.playing), QString::fromUtf8(c.text)) << c.text;
    // The fraction is cut to whole percent, so 100 does not show before the end is reached; values
    // outside 0 to 1 are clamped.
    EXPECT_EQ(NarrationTimeLabel::percentage(0.999), 99);
    EXPECT_EQ(NarrationTimeLabel::percentage(1.7), 100);
    EXPECT_EQ(NarrationTimeLabel::percentage(-0.2), 0);
}
