/*
 * Checks how DashboardRouting turns a tap into one of two host callbacks. The Routing fixture
 * builds a host whose callbacks append to opened or started, fixes the time of the tap and
 * collects dashboard log messages through the global FeatureLog sink. The tests call startTask,
 * openSubject or openTodayRow and then read those lists. A table of tasks runs with the assessment
 * handler left out, to pin down the tab and the payload. The sink holds the fixture's address, so
 * SetUp and TearDown have to stay paired.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureDashboard/DashboardRouting.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <mutex>

// Where a tap on the dashboard leads: the assessment handler or a tab of the subject, with the
// payload and the log entries the taps write.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

// One call of onOpenSubject; payload is empty when the subject was opened without naming a task or
// page.
struct Opened {
    QString setId;
    SubjectTab tab;
    std::optional<SubjectTabPayload> payload;
};

class Routing : public ::testing::Test {
protected:
    QList<Opened> opened;
    QList<std::pair<QString, AssessmentLaunchRequest>> started;
    QStringList logged;
    // Guards logged between the sink and takeLogged, whichever thread writes an entry.
    std::mutex mutex;
    // Returned by host.now, so tappedAt can be compared exactly.
    const QDateTime tap{QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc()};

    void SetUp() override
    {
        FeatureLog::setSink([this](const QString&, const QString& event, const QString& message) {
            // Other features write to the same global sink; their entries are dropped, as they
            // would upset the comparisons of whole lists.
            std::lock_guard lock(mutex);
            if (event.startsWith(QLatin1String("dashboard.")))
                logged << message;
        });
    }
    // Removes the captured this before the fixture is destroyed; a later log entry would otherwise
    // reach a dead object.
    void TearDown() override { FeatureLog::setSink({}); }

    // With withAssessments false, onStartAssessment stays unset, and a quiz or practice set opens
    // the quizzes tab instead.
    DashboardRouting routing(bool withAssessments)
    {
        DashboardRouting::Host host;
        host.onOpenSubject = [this](const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
            opened << Opened{setId, tab, payload};
        };
        if (withAssessments)
            host.onStartAssessment = [this](const QString& setId, const AssessmentLaunchRequest& request) {
                started << std::pair{setId, request};
            };
        host.now = [this] { return tap; };
        return DashboardRouting(host);
    }

    // Empties the list while returning it, so the next check sees only what was written since.
    QStringList takeLogged()
    {
        std::lock_guard lock(mutex);
        return std::exchange(logged, {});
    }
};

// The tests look for this generation, 3, as observedProgressResetGeneration in the request and in
// the payload, which shows that it is carried over from the subject.
PlannerHomeSubjectSummary subjectWithReset(std::optional<qint64> generation = 3)
{
    PlannerHomeSubjectSummary subject = subjectOf("s1");
    subject.progressResetGeneration = generation;
    return subject;
}

TEST_F(Routing, AnAssessmentGoesToTheHandlerAndIsLogged)
{
    PlannerHomeSubjectSummary subject = subjectWithReset();
    PlannerHomeTaskSummary task = taskOf("q1", PlanTaskKindCase::practice_set);
    // The tapped task has no launch of its own; the copy in previewTasks shares the id q1 and has
    // one. The launch is therefore found by task id, which puts quiz-9 into the log.
    PlannerHomeTaskSummary listed = task;
    listed.launch = PlannerHomeTaskLaunch{.activityId = "a1", .offer = "o1", .quizId = "quiz-9", .artifactSpecHash = std::nullopt};
    subject.previewTasks = {listed};
    routing(true).startTask(subject, task);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().first, QStringLiteral("s1"));
    const AssessmentLaunchRequest& request = started.first().second;
    ASSERT_TRUE(request.target.planTask());
    EXPECT_EQ(request.target.planTask()->taskId, QStringLiteral("q1"));
    EXPECT_EQ(request.target.planTask()->observedProgressResetGeneration, 3);
    EXPECT_EQ(request.target.planTask()->launch, listed.launch) << "the launch of the listed task with its id";
    EXPECT_EQ(request.tappedAt, tap);
    EXPECT_EQ(request.recommendedMinutes, 20);
    EXPECT_EQ(takeLogged(), QStringList{"dashboard.task.start hasLaunch=true quizId=quiz-9 setId=s1 taskId=q1"});

    // This subject lists no q2, so there is no launch to find; the start is still logged, with
    // false and nil.
    routing(true).startTask(subjectWithReset(), taskOf("q2", PlanTaskKindCase::quiz));
    EXPECT_EQ(takeLogged(), QStringList{"dashboard.task.start hasLaunch=false quizId=nil setId=s1 taskId=q2"});
}

// A quiz task its plan refuses opens the subject's plan naming the task, whose own sheet says why,
// rather than the assessment, which could only fail after the tab had changed; the other tasks go
// where they went.
TEST_F(Routing, AQuizThePlanRefusesOpensItsPlanNotTheAssessment)
{
    DashboardRouting::Host host;
    host.onOpenSubject = [this](const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
        opened << Opened{setId, tab, payload};
    };
    host.onStartAssessment = [this](const QString& setId, const AssessmentLaunchRequest& request) { started << std::pair{setId, request}; };
    // A returned text means the plan refuses. The assessment handler stays set, so this callback
    // alone turns the quiz away from it.
    host.planQuizRefusal = [] { return std::optional(QStringLiteral("No quizzes for this plan.")); };
    const DashboardRouting refusing(host);

    refusing.startTask(subjectWithReset(), taskOf("q1", PlanTaskKindCase::quiz));
    EXPECT_TRUE(started.isEmpty()) << "the assessment started";
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].setId, QStringLiteral("s1"));
    // A refused quiz opens home, whereas a quiz without a handler opens the quizzes tab.
    EXPECT_EQ(opened[0].tab, SubjectTab::home);
    ASSERT_TRUE(opened[0].payload);
    EXPECT_EQ(opened[0].payload->planTaskId, QStringLiteral("q1"));
    EXPECT_EQ(opened[0].payload->observedProgressResetGeneration, 3);

    opened.clear();
    refusing.startTask(subjectWithReset(), taskOf("r1", PlanTaskKindCase::read_section));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].tab, SubjectTab::home) << "a reading goes as it went";
}

// task is the input; tab, fileHash and page are what the payload has to show, with page counted
// from 1.
struct DestinationCase {
    const char* name;
    PlannerHomeTaskSummary task;
    SubjectTab tab;
    std::optional<QString> fileHash;
    std::optional<qint64> page;
};

// fileHash defaults to "own", so a case that wants a task without a file has to pass nullopt or {}
// itself.
PlannerHomeTaskSummary placed(PlanTaskKindCase kind, std::optional<PlanTaskDeepLink> link, std::optional<qint64> pageStart,
                              std::optional<QString> fileHash = QStringLiteral("own"), std::optional<QString> launcher = {})
{
    PlannerHomeTaskSummary task = taskOf("t1", kind);
    task.deepLink = std::move(link);
    task.pageStart = pageStart;
    task.fileHash = std::move(fileHash);
    if (launcher)
        task.launcher = SubjectPlanTaskLauncher{.kind = *launcher};
    return task;
}

// Routing already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class TaskDestination : public Routing, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(TaskDestination, WithoutAHandlerOpensTheSubjectsTab)
{
    const DestinationCase& c = GetParam();
    routing(false).startTask(subjectWithReset(), c.task);
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().setId, QStringLiteral("s1"));
    EXPECT_EQ(opened.first().tab, c.tab);
    ASSERT_TRUE(opened.first().payload);
    const SubjectTabPayload& payload = *opened.first().payload;
    EXPECT_EQ(payload.planTaskId, QStringLiteral("t1"));
    EXPECT_EQ(payload.observedProgressResetGeneration, 3);
    EXPECT_EQ(payload.fileHash, c.fileHash);
    EXPECT_EQ(payload.page, c.page);
    EXPECT_EQ(payload.quizId, std::nullopt);
    EXPECT_TRUE(takeLogged().isEmpty()) << "a task opened on a tab is not logged";
}

// A task goes to quizzes by its kind or by a generate_quiz launcher; an open_document launcher
// does not take a quiz away. The link's file hash and page win over the task's, each falling back
// separately when missing: link page 0 beats pageStart 7. Plan pages count from 0 and payload
// pages from 1, so pageStart 4 becomes 5, link page 0 becomes 1, and -2 is raised to 1. The link's
// tab is not followed: documents still gives quizzes. On the home tab file and page are left out,
// even with "own" and 4 set.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskDestination,
    ::testing::Values(
        DestinationCase{"a practice set", placed(PlanTaskKindCase::practice_set, std::nullopt, std::nullopt), SubjectTab::quizzes,
                        QStringLiteral("own"), std::nullopt},
        DestinationCase{"a reading that generates a quiz", placed(PlanTaskKindCase::read_section, std::nullopt, 4, std::nullopt, "generate_quiz"),
                        SubjectTab::quizzes, std::nullopt, 5},
        DestinationCase{"deep link page 0", placed(PlanTaskKindCase::quiz, PlanTaskDeepLink{.fileHash = QStringLiteral("link"), .page = 0}, 7),
                        SubjectTab::quizzes, QStringLiteral("link"), 1},
        DestinationCase{"a link without a file hash", placed(PlanTaskKindCase::quiz, PlanTaskDeepLink{.tab = QStringLiteral("documents")}, -2),
                        SubjectTab::quizzes, QStringLiteral("own"), 1},
        DestinationCase{"a quiz whose launcher is another kind", placed(PlanTaskKindCase::quiz, std::nullopt, std::nullopt, {}, "open_document"),
                        SubjectTab::quizzes, std::nullopt, std::nullopt},
        DestinationCase{"flashcards open the home tab", placed(PlanTaskKindCase::review_flashcards, std::nullopt, 4), SubjectTab::home,
                        std::nullopt, std::nullopt},
        DestinationCase{"an unknown kind opens the home tab", placed(PlanTaskKindCase::unknown, std::nullopt, 4), SubjectTab::home,
                        std::nullopt, std::nullopt}),
    CaseName{});

TEST_F(Routing, OpeningASubjectLogsItsNextTaskOrNil)
{
    PlannerHomeSubjectSummary subject = subjectOf("s1");
    routing(true).openSubject(subject, QStringLiteral("subject_card"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().tab, SubjectTab::home);
    EXPECT_EQ(opened.first().payload, std::nullopt);
    // The fields stand in alphabetical order and an absent value is written as nil, so a new field
    // changes this line at its sorted place.
    EXPECT_EQ(takeLogged(), QStringList{"dashboard.subject.open destinationTab=home launcherKind=nil payloadFileHash=nil "
                                        "payloadPage=nil payloadPlanTaskId=nil payloadQuizId=nil setId=s1 source=subject_card "
                                        "subjectId=s1 taskId=nil taskKind=nil"});

    // With a next task, its id, kind and launcher kind fill the fields that were nil above.
    subject.nextTask = placed(PlanTaskKindCase::quiz, std::nullopt, std::nullopt, {}, "generate_quiz");
    routing(true).openSubject(subject, QStringLiteral("next_task_bar"));
    const QString line = takeLogged().value(0);
    EXPECT_TRUE(line.contains("launcherKind=generate_quiz") && line.contains("taskId=t1") && line.contains("taskKind=quiz")
                && line.contains("source=next_task_bar"))
        << line.toStdString();
}

TEST_F(Routing, ATodayRowOfASubjectTheHomeLacksStillOpensOne)
{
    TodayAcrossModel::Row row;
    // A finished task is not started; the row opens its subject instead. The home lists only a, so
    // the set id has to come from the row's item.
    PlannerHomeTaskSummary done = taskOf("t9", PlanTaskKindCase::read_section, PlanTaskStatusCase::done);
    row.item = PlannerTodayItem::make(QStringLiteral("gone"), QStringLiteral("Gone"), QStringLiteral("t9"), std::nullopt,
                                      done.kind, done.title, std::nullopt, 10, done.status, std::nullopt, std::nullopt, done);
    routing(true).openTodayRow(row, homeOf("2026-01-05", {subjectOf("a")}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().setId, QStringLiteral("gone"));
    EXPECT_TRUE(takeLogged().value(0).contains("source=today_row"));

    // Only the nested task is replaced; the item keeps the done status it was made with. That the
    // task now starts shows that row.item.task decides. This time there is no home at all.
    row.item.task = taskOf("t9", PlanTaskKindCase::read_section);
    routing(true).openTodayRow(row, std::nullopt);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().payload->planTaskId, QStringLiteral("t9")) << "a startable task starts";
}

} // namespace
