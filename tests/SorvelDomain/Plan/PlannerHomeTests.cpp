/*
 * Decodes small JSON documents into the planner home records and checks what comes back:
 * re-encoded bytes, the path of the first decoding failure, derived labels and task lists, and
 * equality with hashing. The fixtures at the top are minimal documents, and the larger ones are
 * concatenated from the smaller ones, so their order of definition matters. Most tests are tables
 * that pair an input with either the expected bytes or a "fails at" path. The tests of derived
 * values start from a decoded fixture and change only the fields under test.
 */
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Foundation/Json.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace planner_home_tests {

using sorvel::testing::decodingFailure;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// Holds just the six required keys, sorted and without spaces. The encoder is expected to write
// exactly these bytes, so the same constant serves as input and as expected output.
const QByteArray task = R"({"effortPoints":2,"id":"t1","kind":"quiz","recommendedMinutes":10,"status":"todo",)"
                        R"("title":"Quiz"})";

// Spells out the default of each count and flag, because an empty "today" object must re-encode to
// this text. It has to stand above summary, which copies it during static initialisation, and that
// runs in order of definition within a file.
const QByteArray today = R"({"completedEffortPoints":0,"completedTaskCount":0,"onPace":false,"progressPercent":0,)"
                         R"("recommendedMinutes":0,"remainingEffortPoints":0,"sourceTitles":[],"targetEffortPoints":0,)"
                         R"("todoTaskCount":0,"totalTaskCount":0})";

// An empty "pace" is valid here since its keys are optional, while coverage and mastery carry the
// keys they cannot do without.
const QByteArray summary = R"({"coverage":{"completedUnits":1,"coveredUnits":2,"progressPercent":40,"totalUnits":5},)"
                           R"("hasPlan":true,"mastery":{"weakSkillCount":0},"needsMaterialReview":false,"pace":{},)"
                           R"("previewTasks":[],"subjectId":"s1","title":"Biology","today":)" + today + "}";

// Also the expected encoding of an empty totals object, so a new count with a default of zero
// would have to be added here in sorted position.
const QByteArray totals = R"({"atRiskSubjectCount":0,"blockedSubjectCount":0,"completedEffortPoints":0,)"
                          R"("completedTaskCount":0,"onPaceSubjectCount":0,"plannedSubjectCount":0,)"
                          R"("recommendedMinutes":0,"remainingEffortPoints":0,"subjectCount":0,)"
                          R"("targetEffortPoints":0,"todoTaskCount":0})";

// The smallest response that decodes. It embeds totals, so totals must be initialised first.
const QByteArray reply = R"({"date":"2025-03-04","generatedAt":"2025-03-04T06:00:00Z","subjects":[],)"
                         R"("timeZone":"Europe/Paris","totals":)" + totals + "}";

// Unlike today and totals, this object has no defaulted keys: leaving out any of the six fails the
// decode.
const QByteArray gate = R"({"completedTaskCountToday":3,"date":"2025-03-04","eligible":true,)"
                        R"("eligibleSubjectCount":2,"fullEffortSatisfied":false,"remainingEffortPoints":0})";

// Builds a task by decoding the minimal fixture and then overriding three fields. Two calls with
// the same arguments give equal tasks, which the duplicate-id checks below rely on.
PlannerHomeTaskSummary taskNamed(const QString& id, PlanTaskStatusCase status,
                                 std::optional<PlannerHomeTaskLaunch> launch = std::nullopt)
{
    PlannerHomeTaskSummary t = json::decodeBytes<PlannerHomeTaskSummary>(task);
    t.id = id;
    t.status = PlanTaskStatus::of(status);
    t.launch = std::move(launch);
    return t;
}

// Returns a fresh summary with hasPlan true and no tasks, so each test can change its copy freely.
PlannerHomeSubjectSummary planned()
{
    return json::decodeBytes<PlannerHomeSubjectSummary>(summary);
}

} // namespace

// Required fields, number types and nested objects are checked strictly, while kind, status and
// artifactStatus accept any string. "Done" with a capital must come back as written, not be folded
// into a known status.
TEST(PlannerHomeTaskSummary, ReadsStrictlyAndKeepsUnknownWords)
{
    const QByteArray full =
        withKeys(task, R"("subtitle":"Ch. 2","sourceTitle":"Book","fileHash":"h","pageStart":3,"pageEnd":9,)"
                   R"("launcher":{"kind":"generate_quiz"},"deepLink":{"tab":"quizzes"},"artifactStatus":"ready",)"
                   R"("taskRevision":4,"planRevision":7,)"
                   R"("launch":{"activityId":"a","offer":"o","quizId":"q","artifactSpecHash":"x"})");
    // A null optional key reads as absent and unknown keys are dropped, so the third row shrinks
    // back to the bare task. Integers are taken neither from strings ("10") nor from fractions
    // (2.5). Inside launch, offer is required but artifactSpecHash may be missing, and a nested
    // failure reports its dotted path.
    expectRoundTrips<PlannerHomeTaskSummary>({
        {task, task},
        {full, full},
        {withKeys(task, R"("subtitle":null,"launch":null,"extra":1)"), task},
        {withKeys(task, R"("kind":"timed_drill","status":"Done","artifactStatus":"queued")"),
         withKeys(task, R"("kind":"timed_drill","status":"Done","artifactStatus":"queued")")},
        {withoutKey(task, "effortPoints"), "fails at effortPoints"},
        {withKeys(task, R"("recommendedMinutes":"10")"), "fails at recommendedMinutes"},
        {withKeys(task, R"("effortPoints":2.5)"), "fails at effortPoints"},
        {withKeys(task, R"("kind":3)"), "fails at kind"},
        {withKeys(task, R"("pageStart":"3")"), "fails at pageStart"},
        {withKeys(task, R"("pageStart":3)"), withKeys(task, R"("pageStart":3)")},
        {withKeys(task, R"("taskRevision":"4")"), "fails at taskRevision"},
        {withKeys(task, R"("launch":{"activityId":"a","quizId":"q"})"), "fails at launch.offer"},
        {withKeys(task, R"("launch":{"activityId":"a","offer":"o","quizId":"q"})"),
         withKeys(task, R"("launch":{"activityId":"a","offer":"o","quizId":"q"})")},
        {withKeys(task, R"("launcher":{"page":1})"), "fails at launcher.kind"},
        {withKeys(task, R"("deepLink":[])"), "fails at deepLink"},
    });
    // Covers the other five required keys; effortPoints has its own row in the table above.
    for (const char* key : {"id", "title", "kind", "status", "recommendedMinutes"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerHomeTaskSummary>(withoutKey(task, key)), QByteArray("fails at ") + key);
    }
}

TEST(PlannerHomeTaskSummary, LabelsItsKind)
{
    // Four kinds share the label "Quiz". An unlisted word falls back to "Task", and matching is
    // case-sensitive, so "Quiz" as a raw kind is unknown and also gives "Task".
    const std::pair<const char*, const char*> cases[] = {
        {"read_section", "Reading"},   {"review_flashcards", "Flashcards"}, {"quiz", "Quiz"},
        {"understanding_check", "Quiz"}, {"thinking_check", "Quiz"},       {"practice_set", "Quiz"},
        {"chat_reflection", "Chat"},   {"timed_drill", "Task"},             {"Quiz", "Task"},
    };
    for (const auto& [kind, label] : cases) {
        SCOPED_TRACE(kind);
        PlannerHomeTaskSummary t = json::decodeBytes<PlannerHomeTaskSummary>(task);
        t.kind = PlanTaskKind::fromRawText(kind);
        EXPECT_EQ(t.kindLabel(), label);
    }
}

// Unequal values may legally share a hash, so the hash checks ask for more than the usual
// contract: they show that the changed field really feeds qHash.
TEST(PlannerHomeTaskSummary, EveryFieldTakesPartInIdentity)
{
    const auto a = json::decodeBytes<PlannerHomeTaskSummary>(task);
    auto b = a;
    b.taskRevision = 1;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // Going back to a copy of a leaves launch as the only difference, so the earlier revision
    // change cannot hide a field that is ignored.
    b = a;
    b.launch = PlannerHomeTaskLaunch{.activityId = "a", .offer = "o", .quizId = "q"};
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(PlannerHomeSubjectSummary, TodayIsLenientTheOtherRecordsStrict)
{
    // Lenient counts accept numeric text and round halves away from zero: "4" gives 4, 12.5 gives
    // 13, -2.5 gives -3, and null gives 0. The flag and the titles in the same object get no such
    // conversion, so "yes" and [1] fail. Array failures carry the index, as in
    // previewTasks[1].title.
    expectRoundTrips<PlannerHomeSubjectSummary>({
        {summary, summary},
        // today: every key optional, counts lenient, the rest plain.
        {withKeys(summary, R"("today":{})"), summary},
        {withKeys(summary, R"("today":{"todoTaskCount":"4","completedTaskCount":12.5,"targetEffortPoints":-2.5,)"
                       R"("totalTaskCount":null,"onPace":true,"description":"d","sourceTitles":["A"]})"),
         withKeys(summary, R"("today":{"completedEffortPoints":0,"completedTaskCount":13,"description":"d","onPace":true,)"
                       R"("progressPercent":0,"recommendedMinutes":0,"remainingEffortPoints":0,"sourceTitles":["A"],)"
                       R"("targetEffortPoints":-3,"todoTaskCount":4,"totalTaskCount":0})")},
        {withKeys(summary, R"("today":{"onPace":"yes"})"), "fails at today.onPace"},
        {withKeys(summary, R"("today":{"sourceTitles":[1]})"), "fails at today.sourceTitles[0]"},
        {withKeys(summary, R"("today":[])"), "fails at today"},
        // pace, coverage and mastery: plain JSON integers.
        {withKeys(summary, R"("pace":{"daysRemaining":"3"})"), "fails at pace.daysRemaining"},
        {withKeys(summary, R"("pace":{"daysRemaining":3,"effortPointsRemaining":40,"requiredEffortPerStudyDay":8})"),
         withKeys(summary, R"("pace":{"daysRemaining":3,"effortPointsRemaining":40,"requiredEffortPerStudyDay":8})")},
        {withKeys(summary, R"("coverage":{"totalUnits":5,"coveredUnits":2,"completedUnits":1})"),
         "fails at coverage.progressPercent"},
        {withKeys(summary, R"("mastery":{})"), "fails at mastery.weakSkillCount"},
        {withKeys(summary, R"("mastery":{"weakSkillCount":1,"overallMastery":0.5,"overallReadiness":1,"atRiskSkillCount":2})"),
         withKeys(summary, R"("mastery":{"atRiskSkillCount":2,"overallMastery":0.5,"overallReadiness":1,"weakSkillCount":1})")},
        // Vocabularies keep unknown words; revision counters are plain integers.
        {withKeys(summary, R"("planStatus":"paused","activePhase":"review")"),
         withKeys(summary, R"("planStatus":"paused","activePhase":"review")")},
        {withKeys(summary, R"("planRevision":"7")"), "fails at planRevision"},
        {withKeys(summary, R"("progressResetGeneration":1.5)"), "fails at progressResetGeneration"},
        // Tasks are read strictly: one bad task fails the summary.
        {withKeys(summary, R"("previewTasks":[)" + task + R"(,{"id":"t2"}])"), "fails at previewTasks[1].title"},
        {withKeys(summary, R"("nextTask":{"id":"t2"})"), "fails at nextTask.title"},
        {withKeys(summary, R"("pendingTasks":[])"), withKeys(summary, R"("pendingTasks":[])")},
    });
    // "today" is in this list although everything inside it is optional: an empty object reads as
    // zeros, but a missing one fails.
    for (const char* key : {"subjectId", "title", "hasPlan", "needsMaterialReview", "today", "pace", "coverage",
                            "mastery", "previewTasks"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerHomeSubjectSummary>(withoutKey(summary, key)), QByteArray("fails at ") + key);
    }
    // Numeric text must be a number as a whole. The leading 4 of "4 tasks" is not taken, and the
    // message is prefixed with the full path.
    EXPECT_EQ(decodingFailure<PlannerHomeSubjectSummary>(withKeys(summary, R"("today":{"todoTaskCount":"4 tasks"})")),
              "today.todoTaskCount: Expected a numeric value.");
}

TEST(PlannerHomeSubjectSummary, ProgressLabelsAndExamDate)
{
    PlannerHomeSubjectSummary s = planned();
    s.today.completedTaskCount = 3;
    s.today.todoTaskCount = 2;
    EXPECT_EQ(s.progressLabel(), "3 / 5 today");
    EXPECT_EQ(s.doneTodayLabel(), "3 of 5 tasks done today");
    // 3 plus the largest qint64 would overflow, so the sum must stop at 9223372036854775807
    // instead of wrapping to a negative total.
    s.today.todoTaskCount = std::numeric_limits<qint64>::max();
    EXPECT_EQ(s.progressLabel(), "3 / 9223372036854775807 today");
    // Zero counts still yield a label as long as there is a plan; only a missing plan removes it.
    s.today = {};
    EXPECT_EQ(s.progressLabel(), "0 / 0 today");

    // An exam has passed only when its date is strictly before the plan date. The same day does
    // not count, and if either date is absent the answer is false.
    struct Case {
        std::optional<QString> exam;
        std::optional<QString> planDate;
        bool passed;
    } cases[] = {
        {"2025-03-03", "2025-03-04", true},
        {"2025-03-04", "2025-03-04", false},
        {"2025-03-05", "2025-03-04", false},
        {std::nullopt, "2025-03-04", false},
        {"2025-03-03", std::nullopt, false},
    };
    for (const Case& c : cases) {
        s.nextAssessmentDate = c.exam;
        s.planDate = c.planDate;
        EXPECT_EQ(s.examDatePassed(), c.passed);
    }

    // These are the dates of the first table row, which gave true, so the false result comes from
    // hasPlan alone. The labels become absent, not "0 / 0 today".
    s.hasPlan = false;
    s.nextAssessmentDate = "2025-03-03";
    s.planDate = "2025-03-04";
    EXPECT_FALSE(s.examDatePassed());
    EXPECT_EQ(s.progressLabel(), std::nullopt);
    EXPECT_EQ(s.doneTodayLabel(), std::nullopt);
}

TEST(PlannerHomeSubjectSummary, OpenTasksAndLaunches)
{
    using enum PlanTaskStatusCase;
    const PlannerHomeTaskLaunch launchA{.activityId = "act", .offer = "o", .quizId = "q"};
    PlannerHomeSubjectSummary s = planned();
    // A is listed twice, as next task and as preview, and C twice among the previews. Only the
    // next task's copy of A holds a launch.
    s.nextTask = taskNamed("A", todo, launchA);
    s.previewTasks = {taskNamed("A", todo), taskNamed("B", done), taskNamed("C", todo), taskNamed("C", todo)};
    QList<QString> ids;
    // Done tasks are left out and each id is kept once, with the next task first: A, A, B (done),
    // C, C becomes A, C.
    for (const auto& t : s.todoTasks())
        ids.append(t.id);
    EXPECT_EQ(ids, (QList<QString>{"A", "C"}));
    // The two distinct open tasks are compared with the server-side count in today: 2 means the
    // list is complete, 3 means one open task is not listed.
    s.today.todoTaskCount = 2;
    EXPECT_TRUE(s.listsAllTodoTasks());
    s.today.todoTaskCount = 3;
    EXPECT_FALSE(s.listsAllTodoTasks());

    // A task without its own launch takes the one listed with its id; the pending list is not searched.
    EXPECT_EQ(s.launch(taskNamed("A", todo)), launchA);
    // C is listed, but neither of its entries has a launch, so there is nothing to borrow.
    EXPECT_EQ(s.launch(taskNamed("C", todo)), std::nullopt);
    // A task's own launch wins over launchA, although launchA is listed under the same id.
    const PlannerHomeTaskLaunch own{.activityId = "own", .offer = "o", .quizId = "q"};
    EXPECT_EQ(s.launch(taskNamed("A", todo, own)), own);
    s.pendingTasks = QList<PlannerHomeTaskSummary>{taskNamed("P", todo, own)};
    EXPECT_EQ(s.launch(taskNamed("P", todo)), std::nullopt);

    // A pending list, even empty, replaces the next and preview tasks.
    s.pendingTasks = QList<PlannerHomeTaskSummary>{};
    EXPECT_TRUE(s.todoTasks().isEmpty());
    EXPECT_FALSE(s.listsAllTodoTasks());
    s.today.todoTaskCount = 0;
    EXPECT_TRUE(s.listsAllTodoTasks());
}

TEST(PlannerHomeSubjectSummary, WritesNoAbsentKeysAndComparesMasteryNumerically)
{
    const PlannerHomeSubjectSummary s = planned();
    // Goes through the JSON value without a byte stage, so an optional written as null or with a
    // default would show up as a difference here.
    EXPECT_EQ(json::decode<PlannerHomeSubjectSummary>(s.toJson()), s);
    auto a = s;
    auto b = s;
    // 0.0 and -0.0 compare equal but differ in their bits, so the hash must treat them alike or
    // equal summaries would land in different hash buckets. An absent mastery stays distinct from
    // zero.
    a.mastery.overallMastery = 0.0;
    b.mastery.overallMastery = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.mastery.overallMastery = std::nullopt;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(PlannerHomeTotals, EveryCountIsLenient)
{
    // The counts follow the same rounding as today: 12.5 gives 13, -2.5 gives -3 and null gives 0.
    // A boolean is not a number and fails.
    expectRoundTrips<PlannerHomeTotals>({
        {"{}", totals},
        {R"({"todoTaskCount":"4","targetEffortPoints":12.5,"completedEffortPoints":-2.5,"recommendedMinutes":null})",
         withKeys(totals, R"("todoTaskCount":4,"targetEffortPoints":13,"completedEffortPoints":-3)")},
        {R"({"subjectCount":true})", "fails at subjectCount"},
    });
    EXPECT_EQ(decodingFailure<PlannerHomeTotals>(R"({"todoTaskCount":"4 tasks"})"),
              "todoTaskCount: Expected a numeric value.");
    // A number too large for the integer type is an error; it is not clamped to the limit.
    EXPECT_EQ(decodingFailure<PlannerHomeTotals>(R"({"blockedSubjectCount":1e300})"),
              "blockedSubjectCount: Number exceeds the supported integer range.");
}

TEST(PlannerHomeFocusGate, ReadsAllSixKeysStrictly)
{
    // Strict means no conversion, but no range check either: -4 is kept, while "2" for a count, 1
    // for a flag and null for the date all fail.
    expectRoundTrips<PlannerHomeFocusGate>({
        {gate, gate},
        {withKeys(gate, R"("remainingEffortPoints":-4,"extra":1)"), withKeys(gate, R"("remainingEffortPoints":-4)")},
        {withKeys(gate, R"("eligibleSubjectCount":"2")"), "fails at eligibleSubjectCount"},
        {withKeys(gate, R"("eligible":1)"), "fails at eligible"},
        {withKeys(gate, R"("date":null)"), "fails at date"},
    });
    for (const char* key : {"date", "eligible", "eligibleSubjectCount", "completedTaskCountToday",
                            "remainingEffortPoints", "fullEffortSatisfied"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerHomeFocusGate>(withoutKey(gate, key)), QByteArray("fails at ") + key);
    }
    const auto a = json::decodeBytes<PlannerHomeFocusGate>(gate);
    auto b = a;
    b.completedTaskCountToday = 4;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(PlannerHomeResponse, ReadsStrictlyAndReadsBackWhatItWrote)
{
    // withKeys puts the one-element subjects array in place of the empty one in reply, so the
    // nested summary and gate take part in the round trip.
    const QByteArray full = withKeys(reply, R"("focusGate":)" + gate + R"(,"nextSubjectId":"s1","planRevision":1,)"
                                        R"("coverageRevision":2,"artifactRevision":3,"projectionRevision":4,)"
                                        R"("subjects":[)" + summary + "]");
    // Empty totals expand to zeros and null optionals vanish, so both rows return to reply. A bad
    // gate or a bad subject fails the whole response, and the path names the element, as in
    // subjects[1].hasPlan.
    expectRoundTrips<PlannerHomeResponse>({
        {reply, reply},
        {full, full},
        {withKeys(reply, R"("totals":{})"), reply},
        {withKeys(reply, R"("focusGate":null,"nextSubjectId":null,"planRevision":null)"), reply},
        {withKeys(reply, R"("focusGate":{"date":"d"})"), "fails at focusGate.eligible"},
        {withKeys(reply, R"("planRevision":"7")"), "fails at planRevision"},
        {withKeys(reply, R"("totals":{"todoTaskCount":true})"), "fails at totals.todoTaskCount"},
        {withKeys(reply, R"("date":null)"), "fails at date"},
        {withKeys(reply, R"("subjects":[)" + summary + "," + withoutKey(summary, "hasPlan") + "]"),
         "fails at subjects[1].hasPlan"},
    });
    // "totals" must be present even though an empty object is enough for it.
    for (const char* key : {"date", "timeZone", "generatedAt", "totals", "subjects"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerHomeResponse>(withoutKey(reply, key)), QByteArray("fails at ") + key);
    }

    const auto a = json::decodeBytes<PlannerHomeResponse>(full);
    EXPECT_EQ(json::decode<PlannerHomeResponse>(a.toJson()), a);
    auto b = a;
    b.generatedAt = "2025-03-04T06:00:01Z";
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // Starts again from a so that dropping the gate is the only change.
    b = a;
    b.focusGate = std::nullopt;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

}  // namespace planner_home_tests
