/*
 * Pins how an arrived planner home reply is merged with the held one, and how outcomes known on
 * this device are laid over a reply. The merge first decides by day; within one day it picks the
 * fresher copy of each subject and derives totals and top-level revisions from the subjects it
 * keeps. A table goes through the rules, a seeded loop checks that held progress does not go back,
 * and the last test covers local outcomes. Helpers build small summaries whose titles show which
 * reply a copy came from.
 */
#include "SorvelDomain/Plan/PlannerHomeMerge.h"

#include "SorvelDomain/Foundation/Clock.h"

#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;

namespace {

// The value revisionVector puts in place of an absent revision. A real revision of smallest + 1
// therefore still beats an absent one.
constexpr qint64 smallest = std::numeric_limits<qint64>::min();

// `revisions` is given in the order of comparison: projection, artifact, coverage, plan. The fixed
// counts below make totals easy to foresee: three such subjects have 6 tasks to do, 3 done and 90
// minutes.
PlannerHomeSubjectSummary subject(const QString& id, std::optional<qint64> generation = std::nullopt,
                                  QList<std::optional<qint64>> revisions = {}, std::optional<QString> updatedAt = std::nullopt)
{
    PlannerHomeSubjectSummary s;
    s.subjectId = id;
    s.title = id.toUpper();
    s.hasPlan = true;
    s.progressResetGeneration = generation;
    // Fills a short list up with nullopt, so {1} means projection revision 1 and three absent
    // ones, and the four indexes below stay in range.
    revisions.resize(4);
    s.projectionRevision = revisions[0];
    s.artifactRevision = revisions[1];
    s.coverageRevision = revisions[2];
    s.planRevision = revisions[3];
    s.updatedAt = updatedAt;
    s.today.todoTaskCount = 2;
    s.today.completedTaskCount = 1;
    s.today.recommendedMinutes = 30;
    return s;
}

PlannerHomeResponse reply(const QString& date, const QString& generatedAt, QList<PlannerHomeSubjectSummary> subjects)
{
    PlannerHomeResponse r;
    r.date = date;
    r.timeZone = QStringLiteral("Europe/Berlin");
    r.generatedAt = generatedAt;
    r.subjects = std::move(subjects);
    r.totals.subjectCount = 99; // the server's own figure, never trusted
    // A figure that the subjects do not have, so a same-day merge that copied it instead of
    // deriving it would show.
    r.planRevision = 77;
    return r;
}

// Lists the ids in order and adds a star to a copy that went through marked(), so {"b", "a*"}
// shows both the order and the origin of each copy.
QStringList ids(const PlannerHomeResponse& r)
{
    QStringList list;
    for (const auto& s : r.subjects)
        list.append(s.subjectId + (s.title.endsWith(u'*') ? QStringLiteral("*") : QString()));
    return list;
}

PlannerHomeSubjectSummary marked(PlannerHomeSubjectSummary s)
{
    s.title += u'*'; // the arrived reply's copy
    return s;
}

const QString day1 = QStringLiteral("2025-03-12");
const QString day2 = QStringLiteral("2025-03-13");
const QString t10 = QStringLiteral("2025-03-12T10:00:00Z");
const QString t11 = QStringLiteral("2025-03-12T11:00:00.000+01:00"); // the same instant as t10
const QString t12 = QStringLiteral("2025-03-12T12:00:00Z");

TEST(PlannerHomeMerge, ChoosesTheReplyAndTheFresherSummaries)
{
    // Within a day, copies of a subject are compared by generation, then revisions, then times,
    // and the arrived copy wins a tie. In "projection revision first" the held {5, 0, 0, 0} beats
    // {4, 9, 9, 9} although its reply is older, since 5 against 4 decides before the rest is
    // looked at. In "arrived older but of a higher generation" the held {9, 9, 9, 9} loses,
    // because generation 2 beats 1 before revisions count.
    const struct {
        const char* name;
        std::optional<PlannerHomeResponse> held;
        PlannerHomeResponse arrived;
        // The newer reply settles which subjects are listed and in what order; the copy of each is
        // then chosen on its own. With b and a held at 12:00 and a and c arriving from 10:00, the
        // result is {"b", "a*"}: c is not in the newer list, and a ties, so the arrived copy is
        // taken.
        QStringList subjects;
        // For one day this is the text of the newer reply, so a tie between t10 and t11 gives the
        // arrived t11. For different days it is the text of the reply chosen, even an unreadable
        // one.
        QString generatedAt;
    } cases[] = {
        {"nothing held", std::nullopt, reply(day1, t10, {subject("a"), subject("b")}), {"a", "b"}, t10},
        {"new day, not earlier", reply(day1, t12, {subject("a")}), reply(day2, t12, {marked(subject("b"))}), {"b*"}, t12},
        {"new day, earlier", reply(day1, t12, {subject("a")}), reply(day2, t10, {marked(subject("b"))}), {"a"}, t12},
        {"other day, held time unreadable", reply(day2, "noon", {subject("a")}), reply(day1, "", {marked(subject("b"))}),
         {"b*"}, ""},
        {"same day, arrived older: held list and order", reply(day1, t12, {subject("b"), subject("a")}),
         reply(day1, t10, {marked(subject("a")), marked(subject("c"))}), {"b", "a*"}, t12},
        {"same day, arrived older but of a higher generation", reply(day1, t12, {subject("a", 1, {9, 9, 9, 9})}),
         reply(day1, t10, {marked(subject("a", 2))}), {"a*"}, t12},
        {"same day, arrived newer: its list and order", reply(day1, t10, {subject("a"), subject("b")}),
         reply(day1, t12, {marked(subject("c")), marked(subject("a"))}), {"c*", "a*"}, t12},
        {"same instant counts as newer", reply(day1, t10, {subject("a")}), reply(day1, t11, {marked(subject("b"))}), {"b*"}, t11},
        {"arrived time unreadable is the oldest", reply(day1, t10, {subject("a")}), reply(day1, "x", {marked(subject("a"))}),
         {"a*"}, t10},
        {"held generation wins", reply(day1, t10, {subject("a", 3)}), reply(day1, t12, {marked(subject("a", 2))}), {"a"}, t12},
        {"absent generation is 0", reply(day1, t10, {subject("a", 0, {1})}), reply(day1, t12, {marked(subject("a", std::nullopt, {0}))}),
         {"a"}, t12},
        {"projection revision first", reply(day1, t10, {subject("a", 0, {5, 0, 0, 0})}),
         reply(day1, t12, {marked(subject("a", 0, {4, 9, 9, 9}))}), {"a"}, t12},
        {"absent revision is the smallest", reply(day1, t10, {subject("a", 0, {5, std::nullopt})}),
         reply(day1, t12, {marked(subject("a", 0, {5, smallest + 1}))}), {"a*"}, t12},
        {"held updated strictly later wins", reply(day1, t10, {subject("a", 0, {}, t12)}),
         reply(day1, t12, {marked(subject("a", 0, {}, t10))}), {"a"}, t12},
        {"equal updated: arrived wins", reply(day1, t10, {subject("a", 0, {}, t10)}),
         reply(day1, t12, {marked(subject("a", 0, {}, t11))}), {"a*"}, t12},
        {"unreadable held updated: arrived wins", reply(day1, t12, {subject("a", 0, {}, "later")}),
         reply(day1, t10, {marked(subject("a", 0, {}))}), {"a*"}, t12},
        {"a repeated id: the first counts", reply(day1, t10, {subject("a", 5), subject("a", 1)}),
         reply(day1, t12, {marked(subject("a", 3)), marked(subject("b")), marked(subject("a", 9))}), {"a", "b*"}, t12},
    };
    // In the last row the held a of generation 5 meets the arrived a of generation 3 and stays.
    // The second arrived a, of generation 9, would have won, but only the first copy of an id is
    // looked at.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dashboard only ever holds what a merge gave it.
        const auto held = c.held ? std::optional(mergePlannerHome(std::nullopt, *c.held)) : std::nullopt;
        const PlannerHomeResponse merged = mergePlannerHome(held, c.arrived);
        EXPECT_EQ(ids(merged), c.subjects);
        EXPECT_EQ(merged.generatedAt, c.generatedAt);
        // The 99 that reply() puts in must be gone, also when nothing was held before.
        EXPECT_EQ(merged.totals, plannerHomeTotals(merged.subjects));
    }

    // A held reset that is later wins over the arrived one when generations and revisions tie.
    PlannerHomeSubjectSummary reset = subject("a");
    reset.progressResetAt = t12;
    // This copy has the later updatedAt and comes in the newer reply, yet it loses, so the reset
    // time must be compared before updatedAt. Its generation 0 ties with the absent one of the
    // held copy.
    PlannerHomeSubjectSummary earlierReset = marked(subject("a", 0, {}, t12));
    earlierReset.progressResetAt = t10;
    EXPECT_EQ(ids(mergePlannerHome(reply(day1, t10, {reset}), reply(day1, t12, {earlierReset}))), QStringList{"a"});
}

TEST(PlannerHomeMerge, SameDayTakesGateZoneRevisionsAndNextSubjectFromTheMergedSubjects)
{
    PlannerHomeTaskSummary task;
    task.id = QStringLiteral("t");
    // The largest revisions are spread out: projection 7 in b, artifact 2 in a, coverage 8 in c,
    // plan 4 in a. Taking over the figures of any one subject would fail the checks below.
    PlannerHomeSubjectSummary a = subject("a", 0, {1, 2, 3, 4});
    PlannerHomeSubjectSummary b = subject("b", 0, {7, std::nullopt, 1, 2});
    b.nextTask = task;
    PlannerHomeSubjectSummary c = subject("c", 0, {3, std::nullopt, 8, 1});
    c.nextTask = task;

    PlannerHomeResponse held = reply(day1, t12, {a, b, c});
    held.nextSubjectId = QStringLiteral("b");
    held.focusGate = PlannerHomeFocusGate{.date = day1, .eligible = true};
    // Older than the held reply, so the held list of three subjects stays; the zone and the
    // missing focus gate are taken from this reply all the same.
    PlannerHomeResponse arrived = reply(day1, t10, {a});
    arrived.timeZone = QStringLiteral("UTC");
    arrived.focusGate = std::nullopt;
    // Higher than the revision of any subject, so the expected 7 proves that this figure is not
    // used.
    arrived.projectionRevision = 1000;

    const PlannerHomeResponse merged = mergePlannerHome(held, arrived);
    EXPECT_EQ(merged.timeZone, "UTC");
    EXPECT_EQ(merged.focusGate, std::nullopt);
    EXPECT_EQ(merged.projectionRevision, 7);
    EXPECT_EQ(merged.artifactRevision, 2);
    EXPECT_EQ(merged.coverageRevision, 8);
    EXPECT_EQ(merged.planRevision, 4);
    // b is still listed and has a next task, so the held choice stands.
    EXPECT_EQ(merged.nextSubjectId, "b");
    EXPECT_EQ(merged.totals.subjectCount, 3);
    EXPECT_EQ(merged.totals.todoTaskCount, 6);
    EXPECT_EQ(merged.totals.recommendedMinutes, 90);

    // A named subject without a next task gives way to the first that has one; none clears it.
    held.nextSubjectId = QStringLiteral("a");
    EXPECT_EQ(mergePlannerHome(held, arrived).nextSubjectId, "b");
    // An id that is not in the list is treated like a subject without a next task: b comes before
    // c, so b is named.
    held.nextSubjectId = QStringLiteral("gone");
    EXPECT_EQ(mergePlannerHome(held, arrived).nextSubjectId, "b");
    held.subjects = {a};
    held.nextSubjectId = QStringLiteral("a");
    EXPECT_EQ(mergePlannerHome(held, arrived).nextSubjectId, std::nullopt);
    // An unset id stays unset although b has a next task: the merge corrects a named subject but
    // does not bring one in.
    held.nextSubjectId = std::nullopt;
    held.subjects = {a, b};
    EXPECT_EQ(mergePlannerHome(held, arrived).nextSubjectId, std::nullopt);
    // The arrived list is empty but older, so a and b remain, and the larger of their plan
    // revisions 4 and 2 replaces the 77 from reply().
    EXPECT_EQ(mergePlannerHome(held, reply(day1, t10, {})).planRevision, 4);

    // The other two cases keep the chosen reply's own revisions and the held one unchanged.
    EXPECT_EQ(mergePlannerHome(std::nullopt, arrived).projectionRevision, 1000);
    // The arrived reply is of another day but was generated at 10:00, before the held 12:00, so
    // the held one stays.
    EXPECT_EQ(mergePlannerHome(held, reply(day2, t10, {})), held);
}

TEST(PlannerHomeMerge, TotalsAndRevisionOrder)
{
    PlannerHomeSubjectSummary risky = subject("a");
    risky.planStatus = SubjectPlanStatus::of(SubjectPlanStatusCase::at_risk);
    risky.today.onPace = true;
    // Adding the 5 points of `blocked` would overflow qint64. The expected total is still the
    // maximum, so the sum has to stop there.
    risky.today.targetEffortPoints = std::numeric_limits<qint64>::max();
    PlannerHomeSubjectSummary blocked = subject("b");
    blocked.planStatus = SubjectPlanStatus::of(SubjectPlanStatusCase::blocked);
    blocked.hasPlan = false;
    blocked.today.targetEffortPoints = 5;
    PlannerHomeSubjectSummary unknown = subject("c");
    // The hyphen makes this an unknown status, which counts neither as at risk nor as blocked.
    unknown.planStatus = SubjectPlanStatus::fromRawText(QStringLiteral("at-risk"));
    const PlannerHomeTotals totals = plannerHomeTotals({risky, blocked, unknown, subject("d")});
    // Four subjects with 2 tasks to do, 1 done and 30 minutes give 8, 4 and 120. Only `blocked`
    // has no plan, which leaves 3 planned.
    EXPECT_EQ(totals, (PlannerHomeTotals{.subjectCount = 4, .plannedSubjectCount = 3, .todoTaskCount = 8,
                                         .completedTaskCount = 4, .targetEffortPoints = std::numeric_limits<qint64>::max(),
                                         .recommendedMinutes = 120, .onPaceSubjectCount = 1, .atRiskSubjectCount = 1,
                                         .blockedSubjectCount = 1}));
    EXPECT_EQ(plannerHomeTotals({}), PlannerHomeTotals{});

    // The first difference decides, and the larger number precedes, so to precede means to be
    // fresher. Equal vectors do not precede each other, which lets the merge go on to its next
    // rule. When one vector is the start of the other, the longer precedes.
    const struct {
        QList<qint64> a, b;
        bool precedes;
    } orders[] = {
        {{5, 0, 0, 0}, {4, 9, 9, 9}, true},
        {{4, 9, 9, 9}, {5, 0, 0, 0}, false},
        {{1, 2}, {1, 2}, false},
        {{1, 2, 3}, {1, 2}, true},
        {{1, 2}, {1, 2, 3}, false},
        {{1, smallest}, {1, smallest + 1}, false},
    };
    for (const auto& o : orders)
        EXPECT_EQ(revisionVectorPrecedes(o.a, o.b), o.precedes) << o.a.size() << " " << o.b.size();
    EXPECT_EQ(revisionVector(subject("a", 0, {1, std::nullopt, 3, 4})), (QList<qint64>{1, smallest, 3, 4}));
}

// Seeded replies of one or two days with subjects drawn from a small pool, so that they overlap.
PlannerHomeResponse randomReply(SeededRandom& random)
{
    // Gives 0 to n - 1, so n must not be 0.
    const auto pick = [&](int n) { return int(random.next64() % quint64(n)); };
    // Absent about one time in three. The small range makes ties frequent, so the later rules of
    // the comparison are reached too.
    const auto maybe = [&](int n) { return pick(3) == 0 ? std::nullopt : std::optional<qint64>(pick(n)); };
    // Holds text that is no time as well as t10 and t11, two spellings of one instant, so
    // unreadable and equal times both come up.
    const QStringList times{"", "x", t10, t11, t12, QStringLiteral("2025-03-12T13:00:00Z")};
    QList<PlannerHomeSubjectSummary> subjects;
    const int count = pick(5);
    for (int i = 0; i < count; ++i) {
        // Up to four subjects draw their ids from s0 to s5, so an id can also repeat within one
        // reply.
        PlannerHomeSubjectSummary s = subject(QStringLiteral("s%1").arg(pick(6)), maybe(3), {maybe(3), maybe(3), maybe(3), maybe(3)},
                                              times[pick(times.size())]);
        s.today.todoTaskCount = pick(5);
        s.today.completedTaskCount = pick(5);
        s.today.onPace = pick(2) == 0;
        if (pick(2) == 0)
            s.nextTask = PlannerHomeTaskSummary{.id = QStringLiteral("t")};
        subjects.append(s);
    }
    // About one reply in four is of the second day, so a run of merges also crosses between days.
    PlannerHomeResponse r = reply(pick(4) == 0 ? day2 : day1, times[pick(times.size())], subjects);
    if (pick(2) == 0)
        r.nextSubjectId = QStringLiteral("s%1").arg(pick(6));
    return r;
}

// A reply whose own figures agree with its subjects, as the server means to send them.
PlannerHomeResponse consistent(PlannerHomeResponse r)
{
    // Keeps the first copy of each id, as the merge does. With repeats left in, a reply merged
    // with itself would lose them and no longer equal itself.
    QList<PlannerHomeSubjectSummary> unique;
    for (const auto& s : r.subjects)
        if (std::none_of(unique.cbegin(), unique.cend(), [&](const auto& u) { return u.subjectId == s.subjectId; }))
            unique.append(s);
    r.subjects = unique;
    r.totals = plannerHomeTotals(r.subjects);
    // The member pointer lets one loop serve all four revisions. Absent values are passed over,
    // and if no subject has the revision the result is absent too, not 0.
    const auto largest = [&](std::optional<qint64> PlannerHomeSubjectSummary::*member) {
        std::optional<qint64> result;
        for (const auto& s : r.subjects)
            if (s.*member && (!result || *(s.*member) > *result))
                result = s.*member;
        return result;
    };
    r.projectionRevision = largest(&PlannerHomeSubjectSummary::projectionRevision);
    r.artifactRevision = largest(&PlannerHomeSubjectSummary::artifactRevision);
    r.coverageRevision = largest(&PlannerHomeSubjectSummary::coverageRevision);
    r.planRevision = largest(&PlannerHomeSubjectSummary::planRevision);
    const auto next = std::find_if(r.subjects.cbegin(), r.subjects.cend(), [](const auto& s) { return s.nextTask.has_value(); });
    // Follows the merge: a named subject becomes the first one with a next task, or is cleared if
    // there is none, and an unset id stays unset.
    if (r.nextSubjectId)
        r.nextSubjectId = next == r.subjects.cend() ? std::nullopt : std::optional(next->subjectId);
    return r;
}

TEST(PlannerHomeMerge, SeededRepliesNeverGoBackAndKeepTheirTotals)
{
    // The fixed seed brings the same sequence of random numbers on every run, so a failure at a
    // given round and step can be repeated.
    SeededRandom random(92);
    for (int round = 0; round < 300; ++round) {
        const PlannerHomeResponse own = consistent(randomReply(random));
        EXPECT_EQ(mergePlannerHome(own, own), own) << "a reply merged with itself changes nothing";
        EXPECT_EQ(mergePlannerHome(std::nullopt, own), own);

        // Each result is the held reply of the next merge, so the six steps act on a state that
        // merges have built, beginning with nothing.
        std::optional<PlannerHomeResponse> held;
        for (int step = 0; step < 6; ++step) {
            const PlannerHomeResponse merged = mergePlannerHome(held, randomReply(random));
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step);
            EXPECT_EQ(merged.totals, plannerHomeTotals(merged.subjects));
            // Compared within one day only: a reply of another day replaces the held one as a
            // whole and may bring lower generations.
            if (held && held->date == merged.date) {
                for (const PlannerHomeSubjectSummary& now : merged.subjects) {
                    const auto before = std::find_if(held->subjects.cbegin(), held->subjects.cend(),
                                                     [&](const auto& s) { return s.subjectId == now.subjectId; });
                    if (before == held->subjects.cend())
                        continue;
                    // Absent counts as 0, as in the merge, so a change from 0 to absent is no step
                    // back.
                    const qint64 was = before->progressResetGeneration.value_or(0);
                    const qint64 is = now.progressResetGeneration.value_or(0);
                    EXPECT_GE(is, was) << "a generation went back";
                    // Revisions are compared only within one generation. A higher generation wins
                    // whatever its revisions are, so they may drop when it changes.
                    if (is == was) {
                        // If the earlier vector came first, the held copy was the fresher one and
                        // should have been kept.
                        EXPECT_FALSE(revisionVectorPrecedes(revisionVector(*before), revisionVector(now))) << "revisions went back";
                    }
                }
            }
            held = merged;
        }
    }
}

} // namespace

namespace {

// One figure serves as both minutes and effort points.
PlannerHomeTaskSummary todoTask(const char* id, qint64 points)
{
    PlannerHomeTaskSummary task;
    task.id = QString::fromLatin1(id);
    task.title = task.id;
    task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task.recommendedMinutes = points;
    task.effortPoints = points;
    return task;
}

// "s" with today's two tasks, 10 and 20 points, of a target of 30; one task done earlier.
PlannerHomeSubjectSummary dayOfTwo()
{
    // subject() already sets 1 task done and 2 to do, which matches the total of 3 set below.
    PlannerHomeSubjectSummary s = subject(QStringLiteral("s"));
    s.pendingTasks = QList<PlannerHomeTaskSummary>{todoTask("t1", 10), todoTask("t2", 20)};
    s.nextTask = s.pendingTasks->first();
    // The preview holds t1 alone, so finishing t1 must leave it empty.
    s.previewTasks = {s.pendingTasks->first()};
    s.today.targetEffortPoints = 30;
    s.today.remainingEffortPoints = 30;
    s.today.totalTaskCount = 3;
    return s;
}

} // namespace

// A task finished or skipped on this device, which the reply still lists as to do, is laid over
// its subject: its counts move as the subject's plan moves its own (a skip leaves the target), the
// next task is the one after it, and the totals follow; a reply that no longer lists it, or one of
// another day, is left as it came.
TEST(PlannerHomeMerge, ALocalOutcomeIsLaidOverTheSubjectWhileTheReplyListsTheTaskAsToDo)
{
    const PlannerHomeSubjectSummary day = dayOfTwo();
    ASSERT_EQ(day.progressLabel(), "1 / 3 today");

    // The last argument is true for a skip and false for a finished task. Finishing t1 moves its
    // 10 points from remaining to completed, so 30 left becomes 20, and the label goes from 1 / 3
    // to 2 / 3.
    const PlannerHomeSubjectSummary done = applyingLocalOutcome(day, QStringLiteral("t1"), false);
    EXPECT_EQ(done.progressLabel(), "2 / 3 today");
    EXPECT_EQ(done.today.completedEffortPoints, 10);
    EXPECT_EQ(done.today.remainingEffortPoints, 20);
    EXPECT_EQ(done.nextTask->id, QStringLiteral("t2"));
    EXPECT_EQ(done.pendingTasks->size(), 1);
    EXPECT_TRUE(done.previewTasks.isEmpty());
    EXPECT_FALSE(listsAsTodo(done, QStringLiteral("t1")));
    // An outcome applies only while the task is listed as to do, and `done` no longer lists t1.
    // Without that condition a second call would count the 10 points twice.
    EXPECT_EQ(applyingLocalOutcome(done, QStringLiteral("t1"), false), done) << "once only";

    // A skip takes the task out of the total, 3 to 2, and leaves the done count at 1. t1 remains
    // the next task, since it was not the one skipped.
    const PlannerHomeSubjectSummary skipped = applyingLocalOutcome(day, QStringLiteral("t2"), true);
    EXPECT_EQ(skipped.progressLabel(), "1 / 2 today");
    EXPECT_EQ(skipped.today.targetEffortPoints, 30);
    EXPECT_EQ(skipped.today.totalTaskCount, 2);
    EXPECT_EQ(skipped.nextTask->id, QStringLiteral("t1"));

    const PlannerHomeResponse home = reply(day1, QStringLiteral("2025-03-12T08:00:00Z"), {day, subject(QStringLiteral("b"))});
    // Only the first outcome takes effect: s has no task t9, and t2 is a task of s that b does not
    // list.
    const PlannerHomeResponse laid = applyingLocalOutcomes(
        home, {{QStringLiteral("s"), QStringLiteral("t1"), false, day1}, {QStringLiteral("s"), QStringLiteral("t9"), false, day1},
               {QStringLiteral("b"), QStringLiteral("t2"), false, day1}});
    EXPECT_EQ(laid.subjects[0], done);
    EXPECT_EQ(laid.subjects[1], home.subjects[1]);
    EXPECT_EQ(laid.totals, plannerHomeTotals(laid.subjects));
    // s now has 2 tasks done and b still has 1.
    EXPECT_EQ(laid.totals.completedTaskCount, 3);
    // The day of an outcome must be the date of the reply. This one is a day earlier, so the same
    // t1 that counted above changes nothing.
    EXPECT_EQ(applyingLocalOutcomes(home, {{QStringLiteral("s"), QStringLiteral("t1"), false, QStringLiteral("2025-03-11")}}), home)
        << "an outcome of another day";
}
