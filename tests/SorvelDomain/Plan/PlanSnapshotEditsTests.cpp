/*
 * Checks the local edits that mark a task of a plan snapshot done or skipped, and their reverts,
 * before any server answer is involved. Each edit finds a task by id, changes its status, earned
 * points and times, and carries the difference into today's figures. The first test runs a table
 * of edits, each on a fresh snapshot with one task. The second covers completion times, copying
 * versus in-place edits, how a task is found, and the step that re-derives the figures.
 */
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace sorvel;

namespace {

using Snapshot = SubjectPlanSnapshot;

// The single-digit hour and the 250 milliseconds let the expected text show both zero padding and
// kept milliseconds.
const QDateTime completedAt(QDate(2025, 3, 14), QTime(9, 5, 7, 250), QTimeZone::utc());

// Every task is worth 20 minutes and 3 effort points, the amounts behind the table's sums. Only a
// done task gets a completion time.
SubjectPlanTask taskOf(QString id, PlanTaskStatusCase status, std::optional<qint64> earned = {},
                       std::optional<QString> workKey = {})
{
    return {.id = std::move(id), .workKey = std::move(workKey), .kind = PlanTaskKind::fromRawText("read_section"),
            .recommendedMinutes = 20, .effortPoints = 3, .status = PlanTaskStatus::of(status),
            .completedAt = status == PlanTaskStatusCase::done ? std::optional<QString>("2025-03-01T08:00:00Z")
                                                              : std::nullopt,
            .earnedEffortPoints = earned};
}

Snapshot snapshotOf(QList<SubjectPlanTask> tasks, Snapshot::Today today)
{
    // Revision 41 and generation 2 are fixed so the tests can see that no edit touches them.
    return {.subjectId = "s1", .asOf = "a", .date = "2025-03-14", .timeZone = "UTC", .today = today,
            .tasks = std::move(tasks), .planRevision = 41, .progressResetGeneration = 2};
}

Snapshot::Today todayOf(qint64 target, qint64 completed, std::optional<qint64> doneMinutes)
{
    // Remaining and pace follow from the first two arguments: target 10 with 4 completed gives 6
    // remaining and not on pace. Remaining stops at 0 once the target is passed.
    return {.targetEffortPoints = target, .completedEffortPoints = completed,
            .remainingEffortPoints = std::max<qint64>(0, target - completed), .doneMinutes = doneMinutes,
            .onPace = completed >= target};
}

// Gathers the four figures an edit may change, so one comparison covers them and a failure prints
// them together.
struct Figures {
    qint64 completed;
    qint64 remaining;
    bool onPace;
    std::optional<qint64> doneMinutes;
    bool operator==(const Figures&) const = default;
};

Figures figuresOf(const Snapshot::Today& t)
{
    return {t.completedEffortPoints, t.remainingEffortPoints, t.onPace, t.doneMinutes};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Figures. Without it a failure would show raw bytes.
void PrintTo(const Figures& f, std::ostream* os)
{
    *os << "{" << f.completed << ", " << f.remaining << ", " << f.onPace << ", "
        << (f.doneMinutes ? std::to_string(*f.doneMinutes) : "none") << "}";
}

} // namespace

TEST(SubjectPlanSnapshotEdits, PaintCompletionsAndSkipsOntoTodaysFigures)
{
    using enum PlanTaskStatusCase;
    using Edit = std::function<void(Snapshot&)>;
    // No points are passed, so the task's own count: its earned points if it has them, otherwise
    // its 3 effort points.
    const Edit complete = [](Snapshot& s) { s.applyLocalCompletion("t1", completedAt); };
    const Edit skip = [](Snapshot& s) { s.applyLocalSkip("t1"); };
    const Edit revertCompletion = [](Snapshot& s) { s.revertLocalCompletion("t1"); };
    const Edit revertSkip = [](Snapshot& s) { s.revertLocalSkip("t1"); };

    struct Case {
        const char* name;
        SubjectPlanTask task;
        Snapshot::Today today;
        Edit edit;
        PlanTaskStatusCase status;
        std::optional<qint64> earned;
        // The figures never leave their range: taking 5 points from 2 and 20 minutes from 10 gives
        // 0 for both, and adding 3 to one below the largest qint64 stops at that maximum. Absent
        // minutes stay absent.
        Figures figures;
    } cases[] = {
        {"complete a todo task", taskOf("t1", todo), todayOf(10, 4, 15), complete, done, 3, {7, 3, false, 35}},
        {"without done minutes", taskOf("t1", todo), todayOf(10, 4, {}), complete, done, 3, {7, 3, false, {}}},
        {"the task's earned points first", taskOf("t1", todo, 5), todayOf(10, 4, 15), complete, done, 5,
         {9, 1, false, 35}},
        {"negative points count as 0", taskOf("t1", todo), todayOf(10, 4, 15),
         [](Snapshot& s) { s.applyLocalCompletion("t1", completedAt, -2); }, done, 0, {4, 6, false, 35}},
        {"reaching the target", taskOf("t1", skipped), todayOf(6, 4, 15),
         [](Snapshot& s) { s.applyLocalCompletion("t1", completedAt, 2); }, done, 2, {6, 0, true, 35}},
        {"a done task is not counted again", taskOf("t1", done, 3), todayOf(10, 7, 35), complete, done, 3,
         {7, 3, false, 35}},
        {"skip a done task", taskOf("t1", done, 3), todayOf(10, 7, 35), skip, skipped, 0, {4, 6, false, 15}},
        {"skip a done task without points", taskOf("t1", done), todayOf(10, 7, 35), skip, skipped, 0,
         {7, 3, false, 15}},
        {"skip a todo task", taskOf("t1", todo), todayOf(10, 7, 35), skip, skipped, 0, {7, 3, false, 35}},
        {"revert a completion", taskOf("t1", done, 5), todayOf(10, 2, 10), revertCompletion, todo, std::nullopt,
         {0, 10, false, 0}},
        {"revert a completion with a zero target", taskOf("t1", done, 5), todayOf(0, 2, 10), revertCompletion, todo,
         std::nullopt, {0, 0, true, 0}},
        {"revert the completion of a skipped task", taskOf("t1", skipped, 0), todayOf(10, 7, 35), revertCompletion,
         skipped, 0, {7, 3, false, 35}},
        {"revert a skip", taskOf("t1", skipped, 0), todayOf(10, 7, 35), revertSkip, todo, std::nullopt,
         {7, 3, false, 35}},
        {"revert the skip of a done task", taskOf("t1", done, 3), todayOf(10, 7, 35), revertSkip, done, 3,
         {7, 3, false, 35}},
        {"figures from the server saturate", taskOf("t1", todo), todayOf(10, std::numeric_limits<qint64>::max() - 1, 15),
         complete, done, 3, {std::numeric_limits<qint64>::max(), 0, true, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot snapshot = snapshotOf({c.task}, c.today);
        c.edit(snapshot);
        EXPECT_EQ(snapshot.tasks[0].status.value, c.status);
        EXPECT_EQ(snapshot.tasks[0].earnedEffortPoints, c.earned);
        EXPECT_EQ(figuresOf(snapshot.today), c.figures);
        // A local edit must not pass for a newer server state, so both counters stay as they were.
        EXPECT_EQ(snapshot.planRevision, 41);
        EXPECT_EQ(snapshot.progressResetGeneration, 2);
    }
}

TEST(SubjectPlanSnapshotEdits, TimesAndWhichTaskIsEdited)
{
    using enum PlanTaskStatusCase;
    const Snapshot original = snapshotOf({taskOf("t1", done, 3)}, todayOf(10, 7, 35));

    // A skip keeps the completion time; a reverted completion drops it.
    Snapshot edited = original.applyingLocalSkip("t1");
    EXPECT_EQ(edited.tasks[0].completedAt, "2025-03-01T08:00:00Z");
    // The applying form works on a copy, so the original is still done after the skip.
    EXPECT_EQ(original.tasks[0].status.value, done);
    // Starts again from the done task, because reverting a completion leaves a skipped task alone.
    edited = original;
    edited.revertLocalCompletion("t1");
    EXPECT_EQ(edited.tasks[0].completedAt, std::nullopt);

    // The completion time is UTC with milliseconds; its day is the UTC day.
    const QDateTime lateEvening(QDate(2025, 3, 15), QTime(1, 30), QTimeZone(2 * 3600));
    // 01:30 on 15 March at two hours ahead of UTC is 23:30 on 14 March in UTC, so both the time
    // and the activity day fall on the 14th.
    edited = snapshotOf({taskOf("t1", todo)}, todayOf(10, 0, 0)).applyingLocalCompletion("t1", lateEvening);
    EXPECT_EQ(edited.tasks[0].completedAt, "2025-03-14T23:30:00.000Z");
    EXPECT_EQ(edited.lastActivityDate, "2025-03-14");
    // Completing a done task again replaces its time but adds nothing: the figures still hold one
    // completion, 3 points and 20 minutes.
    edited.applyLocalCompletion("t1", completedAt);
    EXPECT_EQ(edited.tasks[0].completedAt, "2025-03-14T09:05:07.250Z");
    EXPECT_EQ(figuresOf(edited.today), (Figures{3, 7, false, 20}));

    // An id that names no task changes nothing, for every edit.
    for (const auto& edit : std::initializer_list<std::function<void(Snapshot&)>>{
             [](Snapshot& s) { s.applyLocalCompletion("t9", completedAt); },
             [](Snapshot& s) { s.applyLocalSkip(" "); }, [](Snapshot& s) { s.revertLocalCompletion("t9"); },
             [](Snapshot& s) { s.revertLocalSkip("t9"); }}) {
        // Comparing whole snapshots also catches a stray change outside the tasks and figures,
        // such as the activity date.
        Snapshot copy = original;
        edit(copy);
        EXPECT_EQ(copy, original);
    }

    // The task is found through its identity keys, and only the first match is edited.
    Snapshot two = snapshotOf({taskOf("t1", todo, {}, "wk:7"), taskOf("t2", todo, {}, "wk:7")}, todayOf(10, 0, 0));
    // %3A is the percent-encoded colon, so this names the key "wk:7" that both tasks share.
    two.applyLocalSkip("wk%3A7");
    EXPECT_EQ(two.tasks[0].status.value, skipped);
    EXPECT_EQ(two.tasks[1].status.value, todo);

    // The step that re-derives the figures.
    Snapshot adjusted = snapshotOf({}, {.targetEffortPoints = 5, .completedEffortPoints = -3,
                                        .remainingEffortPoints = 99, .doneMinutes = -4, .onPace = true});
    // Even with zero changes the figures are put right: completed -3 becomes 0, remaining 99
    // becomes 5 - 0 = 5, minutes -4 become 0, and 0 of 5 is not on pace.
    adjusted.adjustTodayProgress(0, 0);
    EXPECT_EQ(figuresOf(adjusted.today), (Figures{0, 5, false, 0}));
}
