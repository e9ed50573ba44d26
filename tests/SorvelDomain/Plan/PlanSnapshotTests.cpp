/*
 * Covers the plan snapshot and its nested records: what JSON they accept, what they write back,
 * and how they compare and hash. Inputs are built as text by snapshotWith and expected outputs by
 * writtenWith, then run through expectRoundTrips in tables of input and result. Fields differ in
 * strictness, so the tables show for each record which ones convert text or round fractions, which
 * fall back to a default, and which fail with a path. The last test decodes the same bytes by two
 * routes and requires the same snapshot or the same error text.
 */
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "PlanFixtures.h"
#include "RoundTrip.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <variant>

using namespace sorvel;
namespace plan_snapshot_tests {

using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

using Snapshot = SubjectPlanSnapshot;

// The keys are in alphabetical order, so this text can stand in an input and in the expected
// output unchanged.
const QByteArray task = R"({"cognitiveLevel":"knowledge","effortPoints":3,"id":"t1","kind":"quiz","planDate":"d",)"
                        R"("recommendedMinutes":20,"sourceRefs":[],"status":"todo","subjectId":"s1","title":"T"})";

// The ten required keys; the nested records with what they need.
QByteArray snapshotWith(const QByteArray& extra)
{
    // The extra members go at the end. A row that supplies its own tasks or today therefore also
    // removes the default text with replace, so that the key appears once.
    return R"({"asOf":"2025-03-04T08:00:00Z","coverage":{"completedUnits":0,"coveredUnits":0,"totalUnits":0},)"
           R"("date":"2025-03-04","mastery":{"weakSkillCount":0},"pace":{},"subjectId":"s1","tasks":[],)"
           R"("timeZone":"Europe/Berlin","today":{},"weakTopics":[])"
        + (extra.isEmpty() ? "" : "," + extra) + "}";
}

// How the minimal snapshot is written: the nested defaults spelled out.
QByteArray writtenWith(const QByteArray& extra)
{
    // The input text is already in written key order, so only the defaults of pace and today need
    // filling in.
    QByteArray out = snapshotWith("");
    out.replace(R"("pace":{})", R"("pace":{"recommendedEffortToday":0})");
    out.replace(R"("today":{})", R"("today":{"completedEffortPoints":0,"onPace":false,"recommendedMinutes":0,)"
                                 R"("remainingEffortPoints":0,"targetEffortPoints":0})");
    // Parsing and writing again moves the extra members to their sorted places. It also lets an
    // extra "tasks" override the empty list, since the later of two equal keys wins.
    if (!extra.isEmpty())
        out = json::toCompactJson(json::parseOrThrow(out.chopped(1) + "," + extra + "}"));
    return out;
}

template <class T>
QByteArray written(const QByteArray& json)
{
    return roundTrip<T>(json);
}

} // namespace

TEST(SubjectPlanSnapshot, ReadsAndWritesTheServersForm)
{
    // Most optional keys treat null as missing, but reviewWeekday keeps a null it was sent. A
    // weekday of 9 is dropped without failing the snapshot.
    expectRoundTrips<Snapshot>({
        {snapshotWith(""), writtenWith("")},
        {snapshotWith(R"("unknownKey":[1],"planRevision":null,"lastActivityDate":null)"), writtenWith("")},
        {snapshotWith(R"("planStatus":"paused")"), writtenWith(R"("planStatus":"paused")")},
        {snapshotWith(R"("planRevision":41,"progressResetGeneration":0,"progressResetAt":"r","serverGeneratedAt":"g")"),
         writtenWith(R"("planRevision":41,"progressResetAt":"r","progressResetGeneration":0,"serverGeneratedAt":"g")")},
        // The served review weekday: null stays null, out of range is not served.
        {snapshotWith(R"("reviewWeekday":null)"), writtenWith(R"("reviewWeekday":null)")},
        {snapshotWith(R"("reviewWeekday":3)"), writtenWith(R"("reviewWeekday":3)")},
        {snapshotWith(R"("reviewWeekday":9)"), writtenWith("")},
        {snapshotWith(R"("tasks":[)" + task + "," + task + "]").replace(R"("tasks":[],)", ""),
         writtenWith(R"("tasks":[)" + task + "," + task + "]")},
        // Nothing is repaired: one bad element or counter fails the whole snapshot.
        {QByteArray(snapshotWith("")).replace(R"("tasks":[],)", ""), "fails at tasks"},
        {QByteArray(snapshotWith("")).replace(R"("weakTopics":[])", R"("weakTopics":null)"), "fails at weakTopics"},
        {snapshotWith(R"("tasks":[)" + task + "," + task + R"(,{"title":"x"}])").replace(R"("tasks":[],)", ""),
         "fails at tasks[2].id"},
        {snapshotWith(R"("planRevision":"41")"), "fails at planRevision"},
        {snapshotWith(R"("planRevision":4.5)"), "fails at planRevision"},
        {QByteArray(snapshotWith("")).replace(R"("today":{},)", ""), "fails at today"},
        {QByteArray(snapshotWith("")).replace(R"("asOf":"2025-03-04T08:00:00Z",)", ""), "fails at asOf"},
        {snapshotWith(R"("milestones":{"examDate":"2025-06-10"})"), "fails at milestones.activePhase"},
        {snapshotWith(R"("reviewSchedule":[])"), "fails at reviewSchedule"},
        {snapshotWith(R"("reviewSchedule":{"weekday":"Monday"})"), "fails at reviewSchedule.weekday"},
        {snapshotWith(R"("today":{"doneMinutes":"lots"})").replace(R"("today":{},)", ""), "fails at today.doneMinutes"},
    });
    // A snapshot without the key gives the default value, meaning not served.
    EXPECT_EQ(json::decodeBytes<Snapshot>(snapshotWith("")).reviewWeekday, PlanServedValue<int>{});
    // The tables check only the path of a failure. This also pins its kind, so that a missing key
    // can be told from one of the wrong type.
    try {
        json::decodeBytes<Snapshot>(QByteArray(snapshotWith("")).replace(R"("tasks":[],)", ""));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::keyNotFound);
    }
    // The effort target accepts loosely typed numbers, yet 1e300 does not fit an integer and must
    // be refused, not clamped.
    try {
        json::decodeBytes<Snapshot>(snapshotWith(R"("today":{"targetEffortPoints":1e300})").replace(R"("today":{},)", ""));
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.debugDescription(), "Number exceeds the supported integer range.");
    }
}

TEST(SubjectPlanSnapshot, ComparesAndHashesEveryField)
{
    const QByteArray twoTopics = R"("weakTopics":[{"title":"A","topicId":"a"},{"title":"B","topicId":"b"}])";
    // The default lists are cut out and replaced by one task and two topics, so there is nested
    // content to change below.
    const Snapshot base = json::decodeBytes<Snapshot>(
        snapshotWith(R"("tasks":[)" + task + "]," + twoTopics).replace(R"("tasks":[],)", "").replace(R"(,"weakTopics":[])", ""));
    Snapshot other = base;
    // A change deep inside one task has to reach the equality and the hash of the whole snapshot.
    other.tasks[0].status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    EXPECT_NE(other, base);
    EXPECT_NE(qHash(other), qHash(base));
    // The copy was edited, and the base must not follow it.
    EXPECT_EQ(base.tasks[0].status.value, PlanTaskStatusCase::todo);

    other = base;
    // The same two topics in another order make a different snapshot, so the hash must depend on
    // order too.
    std::swap(other.weakTopics[0], other.weakTopics[1]);
    EXPECT_NE(other, base);
    EXPECT_NE(qHash(other), qHash(base));

    other = base;
    // A weekday served as null is not the same as one not served, though neither holds a number.
    other.reviewWeekday = PlanServedValue<int>::make(true, std::nullopt);
    EXPECT_NE(other, base);
    EXPECT_NE(qHash(other), qHash(base));

    // Writing and reading again must lose nothing that equality or the hash looks at.
    EXPECT_EQ(Snapshot::fromJson(base.toJson()), base);
    EXPECT_EQ(qHash(Snapshot::fromJson(base.toJson())), qHash(base));
}

TEST(SubjectPlanSnapshot, ForecastsReadForgivinglyAndTheScheduleWithDefaults)
{
    const QByteArray source = R"({"sourceId":"f1","sourceTitle":"Ch. 1"})";
    const QByteArray focus = R"({"focusId":"x","remainingMinutes":30.5,"remainingUnits":2,"title":"Focus"})";
    // A bad member is dropped whole while its neighbours survive: one source without an id removes
    // the entire sourceMilestones list but leaves reviewDueUnitIds. An unrecognised finishByStatus
    // is milder, since it only turns into "unknown" and its milestone stays.
    expectRoundTrips<Snapshot::CoverageProjection>({
        {"7", "{}"},
        {"[1]", "{}"},
        {R"({"sourceMilestones":null})", "{}"},
        {R"({"sourceMilestones":[)" + source + R"(,{"sourceTitle":"no id"}],"reviewDueUnitIds":["u1"]})",
         R"({"reviewDueUnitIds":["u1"]})"},
        {R"({"focusMilestones":[{"focusId":"x","remainingMinutes":"30","remainingUnits":2,"title":"F"}],)"
         R"("restMilestone":{"remainingMinutes":12}})",
         R"({"restMilestone":{"remainingMinutes":12}})"},
        {R"({"restMilestone":{"projectedFinishDate":"d"},"reviewDueUnitIds":"u1","focusMilestones":[)" + focus + "]}",
         R"({"focusMilestones":[)" + focus + "]}"},
        {R"({"sourceMilestones":[{"finishByStatus":"behind","sourceId":"f","sourceTitle":"t"},)"
         R"({"finishByStatus":"on_track","sourceId":"g","sourceTitle":"u"}]})",
         R"({"sourceMilestones":[{"finishByStatus":"unknown","sourceId":"f","sourceTitle":"t"},)"
         R"({"finishByStatus":"on_track","sourceId":"g","sourceTitle":"u"}]})"},
    });
    // A projection that read as nothing is still a projection, written as {}.
    const Snapshot withEmpty = json::decodeBytes<Snapshot>(snapshotWith(R"("coverageProjection":7)"));
    // Must stop the test on failure, because the input 7 has to yield a present but empty
    // projection for the next checks to mean anything.
    ASSERT_TRUE(withEmpty.coverageProjection);
    EXPECT_NE(withEmpty, json::decodeBytes<Snapshot>(snapshotWith("")));
    EXPECT_EQ(written<Snapshot>(snapshotWith(R"("coverageProjection":7)")), writtenWith(R"("coverageProjection":{})"));

    // Here the weekday is a plain number: "2" reads as 2, 2.5 rounds to 3, and 9 is kept, unlike
    // the snapshot's own reviewWeekday. "Monday" cannot become a number and fails. A mode in other
    // letter case reads as "unknown", and an input that is no object fails at the root, hence the
    // empty path.
    expectRoundTrips<Snapshot::ReviewSchedule>({
        {"{}", R"({"mode":"unknown","today":false,"weekday":0})"},
        {R"({"weekday":"2","mode":"weekly","today":"yes","nextReviewDate":5})",
         R"({"mode":"weekly","today":false,"weekday":2})"},
        {R"({"weekday":2.5,"mode":"Weekly","today":true,"nextReviewDate":"d"})",
         R"({"mode":"unknown","nextReviewDate":"d","today":true,"weekday":3})"},
        {R"({"weekday":9,"mode":7})", R"({"mode":"unknown","today":false,"weekday":9})"},
        {R"({"weekday":"Monday"})", "fails at weekday"},
        {"[]", "fails at "},
    });
    expectRoundTrips<Snapshot::Milestones>({
        {R"({"activePhase":"cram","examDate":"e"})", R"({"activePhase":"cram","examDate":"e"})"},
        {R"({"activePhase":null})", "fails at activePhase"},
    });

    // Doubles compare by value: 0 and -0 are one value.
    const Snapshot::FocusMilestone zero{.focusId = "x", .title = "t", .remainingMinutes = 0.0};
    // The two zeros differ in their bits although == calls them equal, so a hash over the raw bits
    // would break the rule that equal values hash alike.
    const Snapshot::FocusMilestone minusZero{.focusId = "x", .title = "t", .remainingMinutes = -0.0};
    EXPECT_EQ(zero, minusZero);
    EXPECT_EQ(qHash(zero), qHash(minusZero));
}

TEST(SubjectPlanSnapshot, SummariesReadLenientAndStrictFields)
{
    // Halves round away from zero: 12.5 becomes 13, -2.5 becomes -3 and the text "7.5" becomes 8.
    // Null gives onPace its default of false, but "yes" fails. Text that is no number, a boolean,
    // or a number too large fails even for the optional doneMinutes.
    expectRoundTrips<Snapshot::Today>({
        {"{}", R"({"completedEffortPoints":0,"onPace":false,"recommendedMinutes":0,"remainingEffortPoints":0,)"
               R"("targetEffortPoints":0})"},
        {R"({"targetEffortPoints":"12","completedEffortPoints":12.5,"remainingEffortPoints":-2.5,"onPace":null,)"
         R"("recommendedMinutes":"+4","doneMinutes":null,"targetMinutes":"7.5","microGoalEffortPoints":2})",
         R"({"completedEffortPoints":13,"microGoalEffortPoints":2,"onPace":false,"recommendedMinutes":4,)"
         R"("remainingEffortPoints":-3,"targetEffortPoints":12,"targetMinutes":8})"},
        {R"({"budgetPaused":{"forSubjectIds":[]}})",
         R"({"budgetPaused":{"forSubjectIds":[]},"completedEffortPoints":0,"onPace":false,"recommendedMinutes":0,)"
         R"("remainingEffortPoints":0,"targetEffortPoints":0})"},
        {R"({"doneMinutes":"lots"})", "fails at doneMinutes"},
        {R"({"doneMinutes":1e300})", "fails at doneMinutes"},
        {R"({"doneMinutes":true})", "fails at doneMinutes"},
        {R"({"onPace":"yes"})", "fails at onPace"},
        {R"({"budgetPaused":{}})", "fails at budgetPaused.forSubjectIds"},
    });
    // Strictness is set per field: daysRemaining takes "7" as 7, while paceMultiplier refuses "2".
    expectRoundTrips<Snapshot::Pace>({
        {R"({"daysRemaining":"7","paceMultiplier":2})", R"({"daysRemaining":7,"paceMultiplier":2,"recommendedEffortToday":0})"},
        {R"({"paceMultiplier":"2"})", "fails at paceMultiplier"},
    });
    // An empty list of titles is fine, but leaving the key out is not.
    expectRoundTrips<Snapshot::TodayPlainLanguage>({
        {R"({"estimatedMinutes":25,"sessionDescription":"Read","sourceTitles":[]})",
         R"({"estimatedMinutes":25,"sessionDescription":"Read","sourceTitles":[]})"},
        {R"({"estimatedMinutes":25,"sessionDescription":"Read","sourceTitles":[],"sessionsRemainingAfterToday":"3"})",
         "fails at sessionsRemainingAfterToday"},
        {R"({"estimatedMinutes":25,"sessionDescription":"Read"})", "fails at sourceTitles"},
    });
    // An overall mastery of 0 is written back, not taken for missing.
    expectRoundTrips<Snapshot::Mastery>({
        {R"({"weakSkillCount":1,"overallMastery":0})", R"({"overallMastery":0,"weakSkillCount":1})"},
        {R"({"weakSkillCount":"1"})", "fails at weakSkillCount"},
    });
    // The three main counts are required and get no default of 0; only revisitedUnits may be null
    // or absent.
    expectRoundTrips<Snapshot::Coverage>({
        {R"({"completedUnits":1,"coveredUnits":2,"totalUnits":3,"revisitedUnits":null})",
         R"({"completedUnits":1,"coveredUnits":2,"totalUnits":3})"},
        {R"({"coveredUnits":2,"totalUnits":3})", "fails at completedUnits"},
    });
    EXPECT_EQ(Snapshot::Mastery{}, Snapshot::Mastery{});
    // No mastery value and a mastery of 0.0 are different states, so they must not compare equal.
    EXPECT_NE(Snapshot::Mastery{}, Snapshot::Mastery{.overallMastery = 0.0});
}

TEST(SubjectPlanSnapshot, TransitionsDriftAndPreview)
{
    // Rounding goes to the nearest whole number, so 2.4 days become 2. Missing days default to 0,
    // but text such as "two" fails and does not fall back to that default.
    expectRoundTrips<Snapshot::PaceDriftImpact>({
        {"{}", R"({"missedStudyDays":0})"},
        {R"({"missedStudyDays":"2","requiredEffortPerStudyDayAfter":2.4,"lastActivityDate":null})",
         R"({"missedStudyDays":2,"requiredEffortPerStudyDayAfter":2})"},
        {R"({"missedStudyDays":2.4})", R"({"missedStudyDays":2})"},
        {R"({"missedStudyDays":"two"})", "fails at missedStudyDays"},
        {R"({"lastActivityDate":3})", "fails at lastActivityDate"},
    });
    // All three of phase, previous phase and date are needed, and the optional day count must be a
    // real number when present.
    expectRoundTrips<Snapshot::PhaseTransition>({
        {R"({"currentPhase":"cram","previousPhase":"coverage","transitionDate":"d"})",
         R"({"currentPhase":"cram","previousPhase":"coverage","transitionDate":"d"})"},
        {R"({"currentPhase":"review","previousPhase":"coverage"})", "fails at transitionDate"},
        {R"({"currentPhase":"review","previousPhase":"coverage","transitionDate":"d","daysUntilExam":"3"})",
         "fails at daysUntilExam"},
    });
    // A source count sent as text and a missing one fail at the same path, since this record
    // neither converts nor defaults it.
    expectRoundTrips<Snapshot::ScopeTransition>({
        {R"({"addedEstimatedMinutes":30,"addedSourceCount":1,"currentScopeLabel":"B","previousScopeLabel":"A"})",
         R"({"addedEstimatedMinutes":30,"addedSourceCount":1,"currentScopeLabel":"B","previousScopeLabel":"A"})"},
        {R"({"addedEstimatedMinutes":30,"addedSourceCount":"1","currentScopeLabel":"B","previousScopeLabel":"A"})",
         "fails at addedSourceCount"},
        {R"({"addedEstimatedMinutes":30,"currentScopeLabel":"B","previousScopeLabel":"A"})", "fails at addedSourceCount"},
    });
    // A null source title is left out on writing, while the minutes are required.
    expectRoundTrips<Snapshot::NextSessionPreview>({
        {R"({"estimatedMinutes":20,"sourceTitle":null,"taskTitle":"T"})", R"({"estimatedMinutes":20,"taskTitle":"T"})"},
        {R"({"taskTitle":"T"})", "fails at estimatedMinutes"},
    });
}

namespace {

// What a decoding gave: the value, or the error's text (coding path included).
template <class T>
std::variant<T, QString> outcome(const std::function<T()>& decode)
{
    // Turning the error into a value lets a failed decoding be compared like a successful one. Any
    // other exception type passes through and fails the test.
    try {
        return decode();
    } catch (const DecodingError& error) {
        return error.description();
    }
}

} // namespace

// Snapshots read from bytes go through a parsed tree, not Qt's value: the same snapshots, the same
// errors.
TEST(SubjectPlanSnapshot, DecodesFromBytesAsFromQtsValue)
{
    const auto both = [](const QByteArray& text) {
        // The input is cut to 300 characters to keep failure messages readable.
        SCOPED_TRACE(text.left(300).toStdString());
        const auto fromBytes = outcome<SubjectPlanSnapshot>([&] { return json::decodeBytes<SubjectPlanSnapshot>(text); });
        const auto fromQt =
            outcome<SubjectPlanSnapshot>([&] { return SubjectPlanSnapshot::fromJson(json::parseOrThrow(text)); });
        // The variants are equal only if both routes succeeded with equal snapshots or both failed
        // with the same text.
        EXPECT_EQ(fromBytes, fromQt);
        // Index 0 is the decoded snapshot, so the result tells whether the bytes were accepted.
        return fromBytes.index() == 0;
    };
    const QByteArray task = sorvel::testing::minimalTaskJson;
    // The fixture with lenient summaries, a served weekday and the tasks last.
    QByteArray snapshot = sorvel::testing::minimalSnapshotJson;
    // The text "1.6" in place of a number makes both routes go through the lenient conversion. The
    // replacement works only while the pattern matches the fixture's text exactly.
    snapshot.replace(R"("today":{"completedEffortPoints":0,)", R"("today":{"completedEffortPoints":"1.6",)");
    snapshot.replace(R"("tasks":[],)", "");
    snapshot.chop(1);
    // The object and its task list are left open on purpose, so each call below adds its tasks and
    // closes them with "]}".
    snapshot += R"(,"reviewWeekday":3,"tasks":[)";
    // The unchanged task must really decode. Otherwise the comparisons below might only ever match
    // one error with another.
    EXPECT_TRUE(both(snapshot + task + "]}"));
    EXPECT_TRUE(both(snapshot + task + "," + task + "]}"));
    // Every member of a task replaced by something of another type, or dropped, or doubled.
    const QJsonObject object = QJsonDocument::fromJson(task).object();
    for (const QString& key : object.keys()) {
        // The values cover null, a fraction, text, a list, an object, a boolean and a whole
        // number. Some are valid for some members, so the result of both is ignored and only
        // agreement counts.
        for (const QByteArray& replacement : {QByteArray("null"), QByteArray("1.5"), QByteArray("\"x\""),
                                              QByteArray("[]"), QByteArray("{}"), QByteArray("true"), QByteArray("7")}) {
            QJsonObject changed = object;
            changed.remove(key);
            const QByteArray rest = QJsonDocument(changed).toJson(QJsonDocument::Compact);
            const QByteArray member = "\"" + key.toUtf8() + "\":" + replacement;
            // Puts the changed member first in the task, cutting the opening brace off the rest;
            // the next call puts it last. The two routes must agree wherever the member stands.
            both(snapshot + "{" + member + "," + rest.mid(1) + "]}");
            both(snapshot + rest.chopped(1) + "," + member + "}]}"); // the repeated key counts
            // Leaves the member out altogether, which tests required keys and defaults.
            both(snapshot + rest + "]}");
        }
    }
    // Text after the closing brace must be treated alike by both routes, down to the wording of
    // any error.
    both(snapshot + task + "]}trailing");
    both(snapshot + "\"not a task\"]}");
    // Several required keys are absent and the weekday is text, so the routes agree only if they
    // report the same problem first.
    both(R"({"subjectId":"s","reviewWeekday":"3"})");
}

}  // namespace plan_snapshot_tests
