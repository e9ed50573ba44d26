/*
 * Fakes for a subject, its next task and the home reply drive three pieces of code: the selector
 * picks a subject and gives a reason, make() flattens a subject into fields ready to show, and the
 * store keeps the result and asks for a widget reload. Each step is tested by itself, so a failing
 * case points at one rule. Titles, subtitles, pace, selection and routes are tables of cases; the
 * precedence between their rules shows only when the rows of a table are read together. The time
 * and the storage are passed in, so the cases work with a fixed instant and fakes.
 */
#include "DashboardFakes.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshot.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshotStore.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSubjectSelector.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

// The next-study-move widget's snapshot: its stored form, how each field is made, which subject it
// shows, the link it opens, and the store that writes and clears it.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

namespace Selector = NextStudyMoveWidgetSubjectSelector;

// A fixed instant in UTC, so the stored number of seconds is the same on a machine in any time
// zone.
const QDateTime newYear2025(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc());

// Goes through the bytes and back rather than using toJson() directly, so the tests see what a
// reader of the stored text would parse.
QJsonObject encoded(const NextStudyMoveWidgetSnapshot& snapshot)
{
    return QJsonDocument::fromJson(json::toCompactJson(snapshot.toJson())).object();
}

TEST(NextStudyMoveWidgetSnapshot, TheStoredFormIsTheWidgetsContract)
{
    // Several inputs lie outside their range on purpose: 130 percent is stored as 100, and the -2
    // completed points and the -4 due cards as 0. The remaining points stay 0 beside a target of
    // 40, so they are not worked out as target minus completed.
    PlannerHomeSubjectSummary subject = subjectOf("s1", 0);
    subject.title = QStringLiteral("Biology");
    subject.today.completedTaskCount = 3;
    subject.today.totalTaskCount = 3;
    subject.today.recommendedMinutes = 25;
    subject.today.progressPercent = 130;
    subject.today.targetEffortPoints = 40;
    subject.today.completedEffortPoints = -2;
    subject.pace.daysRemaining = 12;
    const NextStudyMoveWidgetSnapshot snapshot = NextStudyMoveWidgetSnapshot::make(subject, "Next up", -4, newYear2025);
    // The whole text is compared, so a renamed, added or dropped key fails here. QJsonObject keeps
    // its keys sorted, which makes the order stable. With no next task, taskKind and taskSubtitle
    // are left out instead of being written as null. The date is in seconds since the start of
    // 2001 in UTC: 8766 days of 86400 seconds give 757382400.
    EXPECT_EQ(json::toCompactJson(snapshot.toJson()),
              QByteArrayLiteral("{\"completedEffortPoints\":0,\"completedTaskCount\":3,\"dueCardCount\":0,"
                                "\"paceText\":\"12 days left\",\"progressPercent\":100,\"recommendedMinutes\":25,"
                                "\"remainingEffortPoints\":0,\"routeURLString\":\"sorvel://subjects/s1?tab=home\","
                                "\"selectionReason\":\"Next up\",\"subjectId\":\"s1\",\"subjectTitle\":\"Biology\","
                                "\"targetEffortPoints\":40,\"taskTitle\":\"All set for today\",\"totalTaskCount\":3,"
                                "\"updatedAt\":757382400}"));
    EXPECT_EQ(NextStudyMoveWidgetSnapshot::fromJson(snapshot.toJson()), snapshot);
}

TEST(NextStudyMoveWidgetSnapshot, DecodingTakesMissingEffortPointsAsZeroAndRefusesAMissingPercent)
{
    PlannerHomeSubjectSummary subject = subjectOf("s1");
    subject.nextTask = taskOf("t1");
    // The extra 250 ms give the date a fractional part, which a conversion to whole seconds would
    // lose.
    QJsonObject stored = encoded(NextStudyMoveWidgetSnapshot::make(subject, "Subject", 2, newYear2025.addMSecs(250)));
    for (const char* key : {"targetEffortPoints", "completedEffortPoints", "remainingEffortPoints"})
        stored.remove(QLatin1String(key));
    // An explicit null must read like a missing key, although the encoder leaves the key out.
    stored.insert(QStringLiteral("taskSubtitle"), QJsonValue::Null);
    const NextStudyMoveWidgetSnapshot decoded = NextStudyMoveWidgetSnapshot::fromJson(stored);
    EXPECT_EQ(decoded.targetEffortPoints, 0);
    EXPECT_EQ(decoded.taskSubtitle, std::nullopt);
    EXPECT_EQ(decoded.updatedAt, newYear2025.addMSecs(250)) << "fractions of a second survive";

    // Missing and malformed are different: an absent value falls back to 0, but a fraction must
    // throw rather than be rounded or taken as 0.
    stored.insert(QStringLiteral("targetEffortPoints"), 2.5);
    EXPECT_THROW(NextStudyMoveWidgetSnapshot::fromJson(stored), DecodingError) << "present effort points are integers";
    // The bad value goes first, so that the missing percent is the one thing left to refuse.
    stored.remove(QStringLiteral("targetEffortPoints"));
    stored.remove(QStringLiteral("progressPercent"));
    EXPECT_THROW(NextStudyMoveWidgetSnapshot::fromJson(stored), DecodingError);
    // The percent is put back for the same reason: now the date alone can cause the error. 1e300
    // is a valid JSON number, so the refusal has to come from turning it into a date.
    stored.insert(QStringLiteral("progressPercent"), 1);
    stored.insert(QStringLiteral("updatedAt"), 1e300);
    EXPECT_THROW(NextStudyMoveWidgetSnapshot::fromJson(stored), DecodingError) << "a date past every calendar";
}

struct TitleCase {
    const char* name;
    std::optional<PlannerHomeTaskSummary> task;
    qint64 todo;
    qint64 completed;
    bool hasPlan;
    QString title;
};

PlannerHomeTaskSummary withTitles(PlanTaskKindCase kind, const QString& title, std::optional<QString> source)
{
    PlannerHomeTaskSummary task = taskOf("t", kind);
    task.title = title;
    task.sourceTitle = std::move(source);
    return task;
}

class SnapshotTitle : public ::testing::TestWithParam<TitleCase> {};

// Without a next task the counts decide. "All set" needs nothing to do and something done: 0 and 3
// give it, while 0 and 0, or 2 and 1, fall through to the plan line, which depends on hasPlan.
TEST_P(SnapshotTitle, NamesTheNextMove)
{
    const TitleCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s", c.todo);
    subject.hasPlan = c.hasPlan;
    subject.today.completedTaskCount = c.completed;
    subject.nextTask = c.task;
    EXPECT_EQ(NextStudyMoveWidgetSnapshot::make(subject, "Subject", 0, newYear2025).taskTitle, c.title);
}

// For a quiz or a practice set, a title of nothing but white space counts as missing; the trimmed
// source title replaces it, and a fixed phrase replaces that when it is blank too. A reading's
// title is passed on untouched, so " Read 4 " keeps both spaces even though a source title is
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotTitle,
    ::testing::Values(TitleCase{"all done", std::nullopt, 0, 3, true, "All set for today"},
                      TitleCase{"nothing done with a plan", std::nullopt, 0, 0, true, "Open today's plan"},
                      TitleCase{"nothing done without a plan", std::nullopt, 0, 0, false, "Set up today's plan"},
                      TitleCase{"tasks to do without a next one", std::nullopt, 2, 1, false, "Set up today's plan"},
                      TitleCase{"a quiz without a title", withTitles(PlanTaskKindCase::quiz, " \n", "  Chapter 3 "), 1, 0,
                                true, "Chapter 3"},
                      TitleCase{"a quiz without either", withTitles(PlanTaskKindCase::practice_set, " ", " "), 1, 0, true,
                                "today's material"},
                      TitleCase{"a reading keeps its spaces", withTitles(PlanTaskKindCase::read_section, " Read 4 ", "x"),
                                1, 0, true, " Read 4 "}),
    CaseName{});

struct SubtitleCase {
    const char* name;
    std::optional<QString> subtitle;
    qint64 minutes;
    std::optional<QString> source;
    std::optional<qint64> pageStart;
    std::optional<qint64> pageEnd;
    std::optional<QString> expected;
};

class SnapshotSubtitle : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(SnapshotSubtitle, DescribesTheTask)
{
    const SubtitleCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s");
    PlannerHomeTaskSummary task = taskOf("t");
    task.subtitle = c.subtitle;
    task.recommendedMinutes = c.minutes;
    task.sourceTitle = c.source;
    task.pageStart = c.pageStart;
    task.pageEnd = c.pageEnd;
    subject.nextTask = task;
    const NextStudyMoveWidgetSnapshot snapshot = NextStudyMoveWidgetSnapshot::make(subject, "Subject", 0, newYear2025);
    EXPECT_EQ(snapshot.taskSubtitle, c.expected);
    EXPECT_EQ(snapshot.taskKind, QStringLiteral("read_section"));
    // A subtitle that could not be made must leave the key out of the stored form, not store an
    // empty text.
    EXPECT_EQ(encoded(snapshot).contains(QStringLiteral("taskSubtitle")), c.expected.has_value());
}

// The task's own subtitle wins once trimmed, even with minutes and pages at hand; a blank one
// counts as none. Otherwise the parts are joined by a middle dot, and parts without a value vanish
// with their separator, as 0 minutes do. Pages are counted from 0 and shown from 1: 87 to 92 reads
// "pp. 88-93", and equal ends give the single form "p. 1". A range that runs backwards or starts
// below 0 is dropped whole, not repaired.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotSubtitle,
    ::testing::Values(SubtitleCase{"its own", QStringLiteral(" Warm-up "), 30, std::nullopt, 0, 0, QStringLiteral("Warm-up")},
                      SubtitleCase{"none at all", QStringLiteral(" "), 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      SubtitleCase{"minutes and one page", std::nullopt, 30, std::nullopt, 0, 0, QStringLiteral("30m \u00B7 p. 1")},
                      SubtitleCase{"every part", std::nullopt, 25, QStringLiteral(" Chapter 4 "), 87, 92,
                                   QStringLiteral("25m \u00B7 Chapter 4 \u00B7 pp. 88-93")},
                      SubtitleCase{"pages 9 to 11", std::nullopt, 0, std::nullopt, 9, 11, QStringLiteral("pp. 10-12")},
                      SubtitleCase{"pages backwards", std::nullopt, 0, std::nullopt, 5, 3, std::nullopt},
                      SubtitleCase{"a page before the first", std::nullopt, 0, std::nullopt, -1, 3, std::nullopt}),
    CaseName{});

struct PaceCase {
    const char* name;
    std::optional<SubjectPlanStatusCase> status;
    std::optional<qint64> daysRemaining;
    bool onPace;
    QString expected;
};

class SnapshotPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(SnapshotPace, GivesOneVerdict)
{
    const PaceCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s");
    // Without a status in the case, the subject keeps the one the fake gave it.
    if (c.status)
        subject.planStatus = SubjectPlanStatus::of(*c.status);
    subject.pace.daysRemaining = c.daysRemaining;
    subject.today.onPace = c.onPace;
    EXPECT_EQ(NextStudyMoveWidgetSnapshot::make(subject, "Subject", 0, newYear2025).paceText, c.expected);
}

// The rows fix an order. At risk and blocked come first, even with 9 days left or on pace; a
// stable status decides nothing. Next comes a day count of 0 or more, with the singular for 1. A
// count of -1 is treated as unknown, so the verdict falls to onPace.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotPace,
    ::testing::Values(PaceCase{"at risk with days left", SubjectPlanStatusCase::at_risk, 9, true, "At risk"},
                      PaceCase{"blocked", SubjectPlanStatusCase::blocked, std::nullopt, true, "Blocked"},
                      PaceCase{"no days left", SubjectPlanStatusCase::stable, 0, false, "0 days left"},
                      PaceCase{"one day left", std::nullopt, 1, false, "1 day left"},
                      PaceCase{"a negative count on pace", std::nullopt, -1, true, "On pace"},
                      PaceCase{"nothing known behind", std::nullopt, std::nullopt, false, "Needs work"}),
    CaseName{});

// ---- the selector ----

PlannerHomeSubjectSummary stamped(const QString& id, std::optional<QString> lastActivity, std::optional<QString> updated = {},
                                  std::optional<QString> exam = {})
{
    PlannerHomeSubjectSummary subject = subjectOf(id);
    subject.lastActivityDate = std::move(lastActivity);
    subject.updatedAt = std::move(updated);
    subject.nextAssessmentDate = std::move(exam);
    return subject;
}

// The id is built from the time, so events at different times have different ids. Flashcards stand
// for any activity here; the cases vary the set id and the time.
StudyActivityEvent eventOf(const QString& setId, qint64 at)
{
    return StudyActivityEvent{.id = QStringLiteral("E%1").arg(at), .at = at, .item = StudyActivityItem::flashcards(setId), .meta = std::nullopt};
}

struct SelectionCase {
    const char* name;
    std::optional<QString> next;
    QList<PlannerHomeSubjectSummary> subjects;
    QList<StudyActivityEvent> events;
    std::optional<QString> chosen;
    QString reason;
};

class Selection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, PicksOneSubjectAndSaysWhy)
{
    const SelectionCase& c = GetParam();
    PlannerHomeResponse home = homeOf("2025-03-01", c.subjects);
    home.nextSubjectId = c.next;
    const auto selected = Selector::select(home, c.events);
    // Stops on a mismatch, because the lines below dereference both optionals. When both are empty
    // the test ends at the return, so the reason in such a row is not compared.
    ASSERT_EQ(selected.has_value(), c.chosen.has_value());
    if (!selected)
        return;
    EXPECT_EQ(selected->subject.subjectId, *c.chosen);
    EXPECT_EQ(selected->reason, c.reason);
}

// Neither subject has a date, so "Recent" is out of reach, and "a" with the reason "Subject" can
// only mean the fall back to the first of the reply.
const QList<PlannerHomeSubjectSummary> plain{stamped("a", std::nullopt), stamped("b", std::nullopt)};

// The steps are tried in order: the proposed subject if the reply holds it, the subject with the
// most events, the one with the latest date, then the first. Four old events beat three newer
// ones; time only breaks a tie, so with three each "b" wins by 2000 over 1000. The dates of a
// subject compete on one scale, whichever field they came from, and an exam still ahead counts as
// later than yesterday's activity. Equal dates keep the reply's order, and a date that does not
// parse is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, Selection,
    ::testing::Values(
        SelectionCase{"the proposal", QStringLiteral("b"), plain, {eventOf("a", 5)}, QStringLiteral("b"), "Next up"},
        SelectionCase{"a proposal outside the reply", QStringLiteral("z"), plain, {}, QStringLiteral("a"), "Subject"},
        SelectionCase{"events of unknown subjects only", std::nullopt, plain, {eventOf("z", 9)}, QStringLiteral("a"), "Subject"},
        SelectionCase{"equal counts, the later event", std::nullopt, plain,
                      {eventOf("a", 1000), eventOf("a", 10), eventOf("a", 20), eventOf("b", 2000), eventOf("b", 1), eventOf("b", 2)},
                      QStringLiteral("b"), "Most used"},
        SelectionCase{"four beat three newer", std::nullopt, plain,
                      {eventOf("b", 9000), eventOf("b", 9001), eventOf("b", 9002), eventOf("a", 1), eventOf("a", 2),
                       eventOf("a", 3), eventOf("a", 4)},
                      QStringLiteral("a"), "Most used"},
        SelectionCase{"an exam next month beats yesterday", std::nullopt,
                      {stamped("a", QStringLiteral("2025-02-28T10:00:00Z")),
                       stamped("b", std::nullopt, std::nullopt, QStringLiteral("2025-04-01"))},
                      {}, QStringLiteral("b"), "Recent"},
        SelectionCase{"equal stamps keep the reply's order", std::nullopt,
                      {stamped("a", QStringLiteral("2025-03-01T10:00:00.250Z")),
                       stamped("b", std::nullopt, QStringLiteral("2025-03-01T10:00:00.250Z"))},
                      {}, QStringLiteral("a"), "Recent"},
        SelectionCase{"fractions of a second count", std::nullopt,
                      {stamped("a", QStringLiteral("2025-03-01T10:00:00Z")), stamped("b", QStringLiteral("2025-03-01T10:00:00.250Z"))},
                      {}, QStringLiteral("b"), "Recent"},
        SelectionCase{"unreadable stamps count nothing", std::nullopt,
                      {stamped("a", QStringLiteral("soon")), stamped("b", QStringLiteral("")), stamped("c", QStringLiteral("2025-3-1"))},
                      {}, QStringLiteral("a"), "Subject"},
        SelectionCase{"no subjects", QStringLiteral("a"), {}, {eventOf("a", 1)}, std::nullopt, ""}),
    CaseName{});

// The title tells the two summaries apart, as their ids are equal: "A" belongs to the first.
TEST(NextStudyMoveWidgetSelector, ARepeatedSubjectIdCountsItsFirstSummary)
{
    PlannerHomeSubjectSummary second = subjectOf("a");
    second.title = QStringLiteral("Second");
    PlannerHomeResponse home = homeOf("2025-03-01", {subjectOf("a"), second});
    home.nextSubjectId = QStringLiteral("a");
    EXPECT_EQ(Selector::select(home, {})->subject.title, QStringLiteral("A"));
}

// ---- the route ----

struct RouteCase {
    const char* name;
    std::optional<PlannerHomeTaskSummary> task;
    std::optional<qint64> resetGeneration;
    QString expected;
};

// The page and the file hash can come from the deep link or from the task itself; the parameters
// here set the task's own, so a case can give either or both.
PlannerHomeTaskSummary linked(PlanTaskKindCase kind, std::optional<PlanTaskDeepLink> link, std::optional<qint64> pageStart = {},
                              std::optional<QString> fileHash = {})
{
    PlannerHomeTaskSummary task = taskOf("t7", kind);
    task.deepLink = std::move(link);
    task.pageStart = pageStart;
    task.fileHash = std::move(fileHash);
    return task;
}

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, OpensTheSubjectWhereItsNextTaskStarts)
{
    const RouteCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s1");
    subject.progressResetGeneration = c.resetGeneration;
    EXPECT_EQ(Selector::routeURLString(subject, c.task), c.expected);
}

// Without a next task the link holds only the tab, even when a generation is known. A quiz opens
// the quizzes whatever tab its deep link names. Pages go from counting at 0 to counting at 1, with
// negatives raised first: 4 gives 5, and -3 gives 1. Generation 0 is sent and -1 is not. A deep
// link's blank hash drops the parameter and does not fall back to the task's own hash, while a
// task with no deep link does use its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, Route,
    ::testing::Values(
        RouteCase{"no next task", std::nullopt, 2, "sorvel://subjects/s1?tab=home"},
        RouteCase{"a quiz with everything", linked(PlanTaskKindCase::quiz, PlanTaskDeepLink{.tab = QStringLiteral("documents"), .fileHash = QStringLiteral(" ab12 "), .page = 4, .topicId = QStringLiteral("sec-3")}), 2,
                  "sorvel://subjects/s1?tab=quizzes&planTaskId=t7&planResetGeneration=2&fileHash=ab12&page=5&topicId=sec-3"},
        RouteCase{"page 0 gives 1", linked(PlanTaskKindCase::read_section, PlanTaskDeepLink{.tab = QStringLiteral("documents"), .page = 0}), std::nullopt,
                  "sorvel://subjects/s1?tab=documents&planTaskId=t7&page=1"},
        RouteCase{"a start page of 4 gives 5", linked(PlanTaskKindCase::read_section, std::nullopt, 4, QStringLiteral("f1")), 0,
                  "sorvel://subjects/s1?tab=home&planTaskId=t7&planResetGeneration=0&fileHash=f1&page=5"},
        RouteCase{"a page of -3 gives 1", linked(PlanTaskKindCase::read_section, std::nullopt, -3), std::nullopt,
                  "sorvel://subjects/s1?tab=home&planTaskId=t7&page=1"},
        RouteCase{"a blank hash and generation -1", linked(PlanTaskKindCase::read_section, PlanTaskDeepLink{.fileHash = QStringLiteral("  ")}, std::nullopt, QStringLiteral("own")), -1,
                  "sorvel://subjects/s1?tab=home&planTaskId=t7"},
        RouteCase{"values that need encoding", linked(PlanTaskKindCase::read_section, PlanTaskDeepLink{.topicId = QStringLiteral("a&b=c #1")}), std::nullopt,
                  "sorvel://subjects/s1?tab=home&planTaskId=t7&topicId=a%26b%3Dc%20%231"}),
    CaseName{});

TEST(NextStudyMoveWidgetRoute, TheSubjectIdIsOnePathSegment)
{
    PlannerHomeSubjectSummary subject = subjectOf("a/b?c");
    const QUrl url(Selector::routeURLString(subject, std::nullopt));
    EXPECT_EQ(url.host(), QStringLiteral("subjects"));
    // path() returns the decoded text, so the question mark shows up here. Left unencoded in the
    // link, it would have started the query early, and the query below would not be just the tab.
    EXPECT_EQ(url.path(), QStringLiteral("/a/b?c"));
    EXPECT_EQ(url.query(), QStringLiteral("tab=home"));
}

TEST(NextStudyMoveWidgetRoute, AGeneratedQuizOpensTheQuizzes)
{
    // The kind says reading, but the launcher makes a quiz. Both the check and the route must go
    // by the launcher, or the link would open the wrong tab.
    PlannerHomeTaskSummary task = taskOf("t", PlanTaskKindCase::read_section);
    task.launcher = SubjectPlanTaskLauncher{.kind = QStringLiteral("generate_quiz")};
    EXPECT_TRUE(Selector::isQuizTask(task));
    EXPECT_TRUE(Selector::routeURLString(subjectOf("s"), task).startsWith("sorvel://subjects/s?tab=quizzes&"));
}

// ---- the store ----

TEST(NextStudyMoveWidgetStore, WritingAndClearingEachAskOneReload)
{
    DashboardFakes f;
    const NextStudyMoveWidgetSnapshotStore store(f.suite, f.preferences, f.timelines);
    const PreferenceKey key{QStringLiteral("nextStudyMove.snapshot.v1")};
    const NextStudyMoveWidgetSnapshot first = NextStudyMoveWidgetSnapshot::make(subjectOf("a"), "Subject", 1, newYear2025);
    const NextStudyMoveWidgetSnapshot second = NextStudyMoveWidgetSnapshot::make(subjectOf("b"), "Recent", 2, newYear2025);
    store.write(first);
    // taken() hands over the reloads asked for since its last call, so the same one-element list
    // after each step means exactly one new request.
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
    store.write(second);
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
    // One key holds one snapshot: the second write replaces the first.
    EXPECT_EQ(f.suite->loadCodable<NextStudyMoveWidgetSnapshot>(key), second);
    EXPECT_FALSE(f.preferences->data(key)) << "the suite, not the standard preferences";
    store.clear();
    // Clearing has to ask for a reload as well, or the widget would go on showing the snapshot
    // just removed.
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
    EXPECT_FALSE(f.suite->data(key));

    // Without the suite the standard preferences stand in.
    const NextStudyMoveWidgetSnapshotStore fallback(nullptr, f.preferences, f.timelines);
    fallback.write(first);
    EXPECT_EQ(f.preferences->loadCodable<NextStudyMoveWidgetSnapshot>(key), first);
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
}

} // namespace
