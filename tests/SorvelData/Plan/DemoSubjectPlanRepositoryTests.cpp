#include "SorvelData/Plan/DemoStudyCredit.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelData/Repositories/MasteryRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/CaseNames.h"
#include "support/RecordingRepositories.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The demo session's plan: fixtures stamped with the time, study day and zone, the writes it keeps
// for the session (completions, skips, sections, focuses) told alike by every reply and posted on
// the change road.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

using namespace std::chrono_literals;

struct DemoPlan : ::testing::Test {
    // 02:30 in Berlin on 9 April: the study day is still the 8th.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 4, 9), QTime(0, 30), QTimeZone::utc()));
    QStringList arguments;
    std::shared_ptr<DemoStudyFocusStore> focuses = std::make_shared<DemoStudyFocusStore>();
    std::shared_ptr<DemoPlanSession> session = std::make_shared<DemoPlanSession>();
    DemoSubjectPlanRepository demo{DemoSubjectPlanRepositoryEnvironment{
        .clock = clock,
        .timeZone = [] { return QTimeZone("Europe/Berlin"); },
        .launchArguments = [this] { return arguments; },
        .focuses = focuses,
        .session = session,
    }};
    // The subject with the demo's plan, and one without.
    const QString bio = DemoSubjectPlanRepository::homeSubjectId;
    const QString chem = QStringLiteral("demo-set-2");

    // The same plan, its writes heard on a road of its own.
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    QObject listener;
    QList<SorvelDomainEvent> heard;
    std::shared_ptr<DemoSubjectPlanRepository> postingDemo = std::make_shared<DemoSubjectPlanRepository>(DemoSubjectPlanRepositoryEnvironment{
        .clock = clock, .timeZone = [] { return QTimeZone("Europe/Berlin"); }, .focuses = focuses, .session = session});
    // As the assembly lays it over the demo's plan.
    PlanChangePostingRepository posting{postingDemo, road, PlanChangePostingRepository::Posts::everyKeptWrite};

    void SetUp() override
    {
        ensureCoreApplication();
        road->subscribe(&listener, [this](const SorvelDomainEvent& event) { heard << event; });
    }
};

// Study done outside the plan's tasks, as the demo's server counts it: the day's open task of its
// kind is done, with its minutes of the day, once, and posted as that task's outcome; anything
// else (study that did nothing among it: a review left before its first rating, a quiz that
// ended with nothing answered) changes nothing and posts nothing. Of quizzes only the sample's own counts: one the learner
// made is about something else than the plan's quiz.
TEST_F(DemoPlan, StudyOutsideThePlansTasksSettlesTheDaysOpenTaskOfItsKind)
{
    struct Kept final : StudyActivityRepository {
        QList<StudyActivityEvent> events;
        void recordEvent(const StudyActivityEvent& event) override { events << event; }
        QList<StudyActivityEvent> loadRecentEvents(qint64) override { return events; }
    };
    const auto reviewEnd = [](const QString& setId, qint64 cards) {
        return StudyActivityEvent{.id = QStringLiteral("E"),
                                  .at = 0,
                                  .type = StudyActivityEventType::view,
                                  .item = StudyActivityItem::flashcards(setId),
                                  .meta = QMap<QString, QString>{{QStringLiteral("kind"), QStringLiteral("flashcards_review_session_end")},
                                                                 {QStringLiteral("cardsReviewed"), QString::number(cards)}}};
    };
    struct World {
        std::shared_ptr<DemoPlanSession> session;
        std::shared_ptr<DemoSubjectPlanRepository> plan;
        std::shared_ptr<Kept> kept;
        DemoCreditingStudyActivityRepository activity;
        DemoCreditingQuizzesRepository quizzes;
    };
    struct Case {
        const char* name;
        std::function<void(World&)> act;
        QStringList done;
        QStringList skipped = {};
    };
    // The writes each case makes: two where it names two.
    const auto calls = [](std::string_view name) -> qsizetype {
        return name.starts_with("two") || name.find(", then") != std::string_view::npos ? 2 : 1;
    };
    const QString quiz = QStringLiteral("demo-quiz-1");
    // What a finished attempt hands in: one answer, or none when the test ran out untouched.
    const QList<QuizAttemptAnswerSubmission> one{QuizAttemptAnswerSubmission{.submissionId = QStringLiteral("s1")}};
    QuizAttemptPlannedCompletion planned;
    planned.taskId = QStringLiteral("task-2");
    const QList<Case> cases{
        {"a review of three cards", [&](World& w) { w.activity.recordEvent(reviewEnd(bio, 3)); }, {"task-3"}},
        {"a review under the plan's other id", [&](World& w) { w.activity.recordEvent(reviewEnd(DemoSubjectPlanRepository::setId, 1)); },
         {"task-3"}},
        {"a review left before its first rating", [&](World& w) { w.activity.recordEvent(reviewEnd(bio, 0)); }, {}},
        {"another event of the cards",
         [&](World& w) {
             StudyActivityEvent rated = reviewEnd(bio, 3);
             rated.meta->insert(QStringLiteral("kind"), QStringLiteral("something_else"));
             w.activity.recordEvent(rated);
         },
         {}},
        {"a review of a subject without a plan", [&](World& w) { w.activity.recordEvent(reviewEnd(chem, 5)); }, {}},
        {"two reviews", [&](World& w) {
             w.activity.recordEvent(reviewEnd(bio, 2));
             w.activity.recordEvent(reviewEnd(bio, 4));
         }, {"task-3"}},
        {"a review once the review was skipped", [&](World& w) {
             w.session->skip(bio, QStringLiteral("task-3"));
             w.activity.recordEvent(reviewEnd(bio, 3));
         }, {}, {"task-3"}},
        {"a quiz finished outside a task", [&](World& w) { w.quizzes.saveQuizAttemptCompletion(bio, quiz, one, {}, std::nullopt); }, {"task-2"}},
        {"a quiz that ended with nothing answered", [&](World& w) { w.quizzes.saveQuizAttemptCompletion(bio, quiz, {}, {}, std::nullopt); }, {}},
        {"a quiz finished for its task", [&](World& w) { w.quizzes.saveQuizAttemptCompletion(bio, quiz, one, {}, planned); }, {}},
        {"a quiz of a subject without a plan", [&](World& w) { w.quizzes.saveQuizAttemptCompletion(chem, quiz, one, {}, std::nullopt); }, {}},
        {"a quiz the learner made from a figure", [&](World& w) {
             w.quizzes.saveQuizAttemptCompletion(bio, QStringLiteral("demo-occlusion-quiz-1"), one, {}, std::nullopt);
         }, {}},
        {"a quiz the learner made from pages", [&](World& w) {
             w.quizzes.saveQuizAttemptCompletion(bio, QStringLiteral("demo-quiz-made-1"), one, {}, std::nullopt);
         }, {}},
        {"a review, then a quiz", [&](World& w) {
             w.activity.recordEvent(reviewEnd(bio, 3));
             w.quizzes.saveQuizAttemptCompletion(bio, quiz, one, {}, std::nullopt);
         }, {"task-3", "task-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        auto session = std::make_shared<DemoPlanSession>();
        auto plan = std::make_shared<DemoSubjectPlanRepository>(DemoSubjectPlanRepositoryEnvironment{
            .clock = clock, .timeZone = [] { return QTimeZone("Europe/Berlin"); }, .focuses = focuses, .session = session});
        auto credit = std::make_shared<const DemoStudyCredit>(plan, road);
        auto kept = std::make_shared<Kept>();
        auto recorded = std::make_shared<CallRecordingQuizzesRepository>();
        World world{session, plan, kept, DemoCreditingStudyActivityRepository(kept, credit), DemoCreditingQuizzesRepository(recorded, credit)};
        c.act(world);
        EXPECT_EQ(session->completed(bio), c.done);
        EXPECT_EQ(session->skipped(bio), c.skipped);
        QStringList posted;
        for (const SorvelDomainEvent& event : std::as_const(heard))
            if (event.taskOutcome && !event.taskOutcome->skipped)
                posted << event.taskOutcome->taskId;
        EXPECT_EQ(posted, c.done) << "each credit is posted once, as its task's outcome";
        // What was recorded or saved reached the session's own repositories all the same.
        EXPECT_EQ(kept->events.size() + recorded->calls.count(QStringLiteral("saveQuizAttemptCompletion")), calls(c.name));
        // The credited review is the day's, with its minutes: done today lists it.
        const QList<DoneTodayItem> doneToday = plan->fetchDoneToday(bio);
        ASSERT_EQ(doneToday.size(), c.done.size());
        for (const DoneTodayItem& item : doneToday)
            EXPECT_EQ(item.minutesCredited, item.taskId == QStringLiteral("task-3") ? 10.0 : 15.0) << item.taskId.toStdString();
    }
}

// The exam day a subject has without the learner's setting it is dated from the day the session
// began: the study day turning at 04:00 moves the day's tasks on (what was done is the day
// before's), never the exam.
TEST_F(DemoPlan, TheExamDayStaysWhereItWasAsTheStudyDayTurns)
{
    const auto exam = [&] {
        const std::optional<SubjectPlanSnapshot> snapshot = demo.fetchPlanSnapshot(bio, false);
        return std::pair{snapshot ? snapshot->date : QString(), snapshot ? snapshot->nextAssessmentDate.value_or(QString()) : QString()};
    };
    const auto before = exam();
    EXPECT_EQ(before.first, QStringLiteral("2026-04-08"));
    EXPECT_EQ(demo.fetchLearningPlanSettings(bio).learningPlanConfig->examDate, before.second);
    // Finished today, the review is yesterday's once the day turns: the new day's tasks start open.
    demo.completeTask(bio, QStringLiteral("task-3"), std::nullopt);
    ASSERT_EQ(demo.fetchDoneToday(bio).size(), 1);
    clock->advance(std::chrono::hours(2));
    const auto statusOf = [&](const QString& taskId) {
        const SubjectPlanSnapshot snapshot = demo.fetchPlanSnapshot(bio, false).value_or(SubjectPlanSnapshot{});
        for (const SubjectPlanTask& task : snapshot.tasks)
            if (task.id == taskId)
                return task.status.value;
        return PlanTaskStatusCase::unknown;
    };
    EXPECT_EQ(statusOf(QStringLiteral("task-3")), PlanTaskStatusCase::todo);
    EXPECT_TRUE(demo.fetchDoneToday(bio).isEmpty());
    const auto after = exam();
    EXPECT_EQ(after.first, QStringLiteral("2026-04-09")) << "the day's tasks are the new day's";
    EXPECT_EQ(after.second, before.second);
    EXPECT_EQ(demo.fetchLearningPlanSettings(bio).learningPlanConfig->examDate, before.second);
}

// A task is credited with the time its completion tells, as the learner chose it or as it was
// tracked, and the day's figures add it up: done today, the plan, the planner home and today across
// subjects. The other tasks keep their minutes.
TEST_F(DemoPlan, ATaskIsCreditedWithTheTimeItsCompletionTells)
{
    const auto completion = [](std::function<void(CompletePlanTaskInput&)> fill) {
        CompletePlanTaskInput input;
        input.status = QStringLiteral("done");
        fill(input);
        return std::optional(input);
    };
    PlanTaskCompletionEvidence estimate;
    estimate.minutesSpent = 20;
    const struct {
        const char* name;
        const char* task;
        std::optional<CompletePlanTaskInput> input;
        qint64 credited;
    } cases[] = {
        {"the learner's own minutes", "task-1", completion([](CompletePlanTaskInput& i) { i.actualMinutes = 1; }), 1},
        {"the planned time, as an estimate beside the seconds measured", "task-1",
         completion([&](CompletePlanTaskInput& i) {
             i.actualSeconds = 40;
             i.evidence = estimate;
         }),
         20},
        {"51 seconds measured", "task-1", completion([](CompletePlanTaskInput& i) { i.actualSeconds = 51; }), 1},
        {"two minutes and five seconds in milliseconds", "task-1", completion([](CompletePlanTaskInput& i) { i.actualDurationMs = 125'000; }), 3},
        {"no time told", "task-1", std::nullopt, 20},
        {"a review of 51 seconds", "task-3", completion([](CompletePlanTaskInput& i) { i.actualMinutes = 1; }), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<DemoPlanSession>();
        DemoSubjectPlanRepository plan{DemoSubjectPlanRepositoryEnvironment{
            .clock = clock, .timeZone = [] { return QTimeZone("Europe/Berlin"); }, .session = fresh}};
        const QString task = QString::fromLatin1(c.task);
        plan.completeTaskWithReceipt(bio, task, c.input);
        const QList<DoneTodayItem> done = plan.fetchDoneToday(bio);
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].minutesCredited, double(c.credited));
        const SubjectPlanSnapshot snapshot = *plan.fetchPlanSnapshot(bio, false);
        qint64 open = 0;
        for (const SubjectPlanTask& each : snapshot.tasks) {
            if (each.id == task) {
                EXPECT_EQ(each.recommendedMinutes, task == "task-1" ? 20 : 10) << "the finished task keeps its planned time";
            } else {
                open += each.recommendedMinutes;
            }
        }
        EXPECT_EQ(open, 45 - (task == "task-1" ? 20 : 10)) << "the others keep their minutes";
        EXPECT_EQ(plan.fetchPlannerToday(std::nullopt)->doneMinutes, c.credited);
        // The day's target stays what was planned, however quick the task was, in every reply.
        EXPECT_EQ(plan.fetchPlannerToday(std::nullopt)->plannedMinutes, 45);
        EXPECT_EQ(plan.fetchPlannerHome(QString(), QString()).totals.recommendedMinutes, 45);
        EXPECT_EQ(snapshot.today.targetMinutes, 45);
    }
}

// Study outside the plan's tasks is credited with its active time, in whole minutes and at least
// one: a review of 51 seconds and a quiz of 22 seconds are a minute each, not their tasks' minutes of
// the day; sections read on the Book map give the reading the minutes they took.
TEST_F(DemoPlan, StudyOutsideTheTasksIsCreditedWithTheTimeItTook)
{
    auto fresh = std::make_shared<DemoPlanSession>();
    auto plan = std::make_shared<DemoSubjectPlanRepository>(DemoSubjectPlanRepositoryEnvironment{
        .clock = clock, .timeZone = [] { return QTimeZone("Europe/Berlin"); }, .session = fresh});
    const DemoStudyCredit credit(plan, road);
    credit.credit(bio, PlanTaskKindCase::review_flashcards, 51'000);
    credit.credit(bio, PlanTaskKindCase::quiz, 22'000);
    QHash<QString, double> credited;
    for (const DoneTodayItem& item : plan->fetchDoneToday(bio))
        credited.insert(item.taskId, item.minutesCredited.value_or(-1));
    EXPECT_EQ(credited.value("task-3"), 1.0) << "the review";
    EXPECT_EQ(credited.value("task-2"), 1.0) << "the quiz";

    // 3.1 and 3.2 are read by the fixtures: 3.3 read in 4 minutes finishes the reading in 4.
    plan->recordPlanActivity(bio, PlanActivityRequest{.activity = PlanSectionRead{.unitId = "demo-unit-3", .minutesSpent = 4}});
    credited.clear();
    for (const DoneTodayItem& item : plan->fetchDoneToday(bio))
        credited.insert(item.taskId, item.minutesCredited.value_or(-1));
    EXPECT_EQ(credited.value("task-1"), 4.0) << "the reading";
}

// A skip takes the task and its share out of the day; the tasks left keep the minutes they had,
// whatever the daily time, as nothing told the learner they would grow.
TEST_F(DemoPlan, ASkipLeavesTheOtherTasksMinutesAsTheyWere)
{
    const auto minutes = [&] {
        QHash<QString, qint64> byId;
        const SubjectPlanSnapshot plan = *demo.fetchPlanSnapshot(bio, false);
        for (const SubjectPlanTask& task : plan.tasks)
            if (task.status.value != PlanTaskStatusCase::skipped)
                byId.insert(task.id, task.recommendedMinutes);
        return byId;
    };
    for (const qint64 daily : {45, 60}) {
        SCOPED_TRACE(daily);
        session->clear(bio);
        session->setDailyMinutes(daily);
        QHash<QString, qint64> before = minutes();
        demo.skipTask(bio, QStringLiteral("task-2"));
        const qint64 skipped = before.take(QStringLiteral("task-2"));
        EXPECT_EQ(minutes(), before);
        EXPECT_EQ(demo.fetchPlanSnapshot(bio, false)->today.recommendedMinutes, daily - skipped);
        EXPECT_EQ(demo.fetchPlannerToday(std::nullopt)->plannedMinutes, daily - skipped);
    }
}

// The demo names only what the learner has: its plan's reading, its planner home, its Book map, done
// today and its mastery name the subject's one document as the files list it, and its coverage
// counts the sections the Book map shows.
TEST_F(DemoPlan, TheDemoNamesTheDocumentTheLearnerHasAndCountsItsSections)
{
    for (const QStringList& given : {QStringList{}, QStringList{QStringLiteral("-ui-testing-long-file-name")}}) {
        arguments = given;
        const QString file = DemoUploadsRepository::demoPdfName(arguments);
        SCOPED_TRACE(file.toStdString());
        const SubjectPlanSnapshot snapshot = *demo.fetchPlanSnapshot(bio, false);
        EXPECT_EQ(snapshot.tasks.value(0).sourceRefs.value(0).sourceTitle, file) << "the reading";
        const PlannerHomeSubjectSummary home = demo.fetchPlannerHome(QString(), QString()).subjects.value(0);
        EXPECT_EQ(home.today.sourceTitles, QList<QString>{file});
        EXPECT_EQ(home.nextTask->sourceTitle, file);
        const CoverageUnitsResponse units = demo.fetchCoverageUnits(bio);
        EXPECT_EQ(units.files.value(0).fileTitle, file) << "the Book map";
        DemoMasteryRepository mastery({}, [&] { return arguments; });
        const SubjectLoOverview::Module module = mastery.fetchLoOverview(bio)->modules.value(0);
        EXPECT_EQ(module.sourceLabel, file) << "the mastery's module";
        EXPECT_EQ(mastery.fetchSpanObjectives(bio, {QStringLiteral("s")})->spans.value("s").sourceTitle, file);
        // Its pages are the chapter's, which the PDF has.
        EXPECT_GE(module.pageStart, 0);
        EXPECT_LT(module.pageEnd, DemoUploadsRepository::demoPdfPageCount);
        EXPECT_EQ(module.pageStart, units.files.value(0).units.value(0).pageStart);

        demo.completeTask(bio, QStringLiteral("task-1"), std::nullopt);
        EXPECT_EQ(demo.fetchDoneToday(bio).value(0).sourceLabel, file) << "done today";
        session->clear(bio);

        qint64 covered = 0;
        qint64 checked = 0;
        for (const CoverageUnit& unit : units.files.value(0).units) {
            covered += unit.status != CoverageUnitStatus::notStarted;
            checked += unit.status == CoverageUnitStatus::completed;
        }
        EXPECT_EQ(snapshot.coverage.totalUnits, units.files.value(0).units.size());
        EXPECT_EQ(snapshot.coverage.coveredUnits, covered);
        EXPECT_EQ(snapshot.coverage.completedUnits, checked);
        EXPECT_EQ(home.coverage.totalUnits, snapshot.coverage.totalUnits);
        EXPECT_EQ(home.coverage.coveredUnits, covered);
    }
}

// The plan's quiz tasks are refused before anything starts, in the demo's own words.
TEST_F(DemoPlan, APlanQuizIsRefusedBeforeItStarts)
{
    EXPECT_EQ(demo.planQuizRefusal(),
              "The demo doesn't make quizzes for its plan. Take Demo Quiz on the Quiz tab, or skip this task.");
    EXPECT_EQ(posting.planQuizRefusal(), demo.planQuizRefusal()) << "through the posting decorator";
    try {
        demo.admitAssessmentActivity(bio, QStringLiteral("task-2"), AssessmentActivityAdmissionInput{});
        ADD_FAILURE() << "admitted";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.sentence(), demo.planQuizRefusal());
    }
}

// A refused plan names the subject that has the demo's plan as the learner last named it, both when
// a build is asked for and where a subject without a plan is shown.
TEST_F(DemoPlan, ARefusedPlanNamesThePlannedSubjectByItsNameNow)
{
    std::optional<QString> name;
    DemoSubjectPlanRepository renamed{DemoSubjectPlanRepositoryEnvironment{
        .clock = clock, .session = session, .subjectName = [&name](const QString&) { return name; }}};
    const struct {
        std::optional<QString> name;
        const char* said;
    } cases[] = {{std::nullopt, "The demo doesn't build new plans. Biology 101 has the demo's plan."},
                 {QStringLiteral("Biology 101 Fall"), "The demo doesn't build new plans. Biology 101 Fall has the demo's plan."}};
    for (const auto& c : cases) {
        name = c.name;
        EXPECT_EQ(renamed.planBuildRefusal(chem), c.said);
        EXPECT_EQ(renamed.planBuildRefusal(bio), std::nullopt) << "it has the plan";
        try {
            renamed.recomputePlan(chem);
            ADD_FAILURE() << "a plan is not built for a subject without one";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.text(), c.said);
        }
    }
}

// The daily time saved is the day's target in every place that tells the day: the tasks share it,
// and a finished task's time is told as time done.
TEST_F(DemoPlan, TheDayFollowsTheDailyTimeSavedEverywhereItIsTold)
{
    const auto dayOf = [&] {
        const SubjectPlanSnapshot plan = *demo.fetchPlanSnapshot(bio, false);
        QList<qint64> minutes;
        for (const SubjectPlanTask& task : plan.tasks)
            minutes << task.recommendedMinutes;
        const PlannerTodayResponse today = *demo.fetchPlannerToday(std::nullopt);
        const PlannerHomeResponse home = demo.fetchPlannerHome(QString(), QString());
        EXPECT_EQ(today.plannedMinutes, plan.today.recommendedMinutes) << "today across subjects";
        EXPECT_EQ(home.totals.recommendedMinutes, plan.today.recommendedMinutes) << "the planner home";
        EXPECT_EQ(home.subjects.value(0).today.recommendedMinutes, plan.today.recommendedMinutes) << "the home's subject";
        for (const PlannerTodayItem& item : today.items)
            for (const SubjectPlanTask& task : plan.tasks)
                if (task.id == item.taskId)
                    EXPECT_EQ(item.minutes, task.recommendedMinutes) << "today across subjects tells " << item.taskId.toStdString();
        EXPECT_EQ(plan.today.targetMinutes, plan.today.recommendedMinutes) << "the plan's target";
        return std::pair(plan.today.recommendedMinutes, minutes);
    };
    const struct {
        qint64 daily;
        qint64 target;
        QList<qint64> tasks;
    } cases[] = {{45, 45, {20, 15, 10}}, {60, 60, {27, 20, 13}}, {90, 90, {40, 30, 20}}, {10, 15, {5, 5, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daily);
        session->setDailyMinutes(c.daily);
        EXPECT_EQ(dayOf(), std::pair(c.target, c.tasks));
    }
    // Finished at an hour a day, the reading is done for its 27 minutes when the daily time goes
    // back; the tasks take their shares of the new daily time, so they add up to the day's target,
    // the daily time again.
    session->setDailyMinutes(60);
    demo.completeTask(bio, QStringLiteral("task-1"), std::nullopt);
    session->setDailyMinutes(45);
    EXPECT_EQ(dayOf(), std::pair(qint64(45), QList<qint64>{20, 15, 10}));
    const QList<DoneTodayItem> done = demo.fetchDoneToday(bio);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].minutesCredited, 27.0);
    EXPECT_EQ(demo.fetchPlannerToday(std::nullopt)->doneMinutes, 27);
}

TEST_F(DemoPlan, BiologyReadsTheStampedDemoSubject)
{
    EXPECT_EQ(demo.fetchPlanSnapshot(bio, false), demo.fetchPlanSnapshot(DemoSubjectPlanRepository::setId, false))
        << "the fixtures' own id names the same subject";
    const auto snapshot = demo.fetchPlanSnapshot(DemoSubjectPlanRepository::setId, false);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->subjectId, "demo-set");
    EXPECT_EQ(snapshot->date, "2026-04-08") << "before 04:00 the study day is the day before";
    EXPECT_EQ(snapshot->timeZone, "Europe/Berlin");
    EXPECT_EQ(snapshot->asOf, "2026-04-09T00:30:00Z");
    ASSERT_EQ(snapshot->tasks.size(), 3);
    EXPECT_EQ(snapshot->tasks[0].title, "Read Chapter 3: Cell Biology");
    EXPECT_EQ(snapshot->tasks[0].launcher->fileHash, "demo-file-hash");
    EXPECT_EQ(snapshot->tasks[2].effortPoints, 15);
    EXPECT_EQ(snapshot->today.remainingEffortPoints, 50);
    ASSERT_EQ(snapshot->weakTopics.size(), 2);
    EXPECT_EQ(snapshot->weakTopics[1].title, "Cell Membrane");
    // The plan tells the figures the mastery lists tell.
    const QList<SubjectLoOverview::Objective>& measured = DemoMasteryRepository::objectives();
    EXPECT_EQ(snapshot->weakTopics[0].mastery, measured[0].mastery);
    EXPECT_EQ(snapshot->weakTopics[1].mastery, measured[1].mastery);
    EXPECT_EQ(snapshot->mastery.overallMastery, DemoMasteryRepository().fetchMasterySnapshot("s").summary.overallMastery);
    EXPECT_EQ(snapshot->mastery.weakSkillCount, DemoMasteryRepository().fetchMasterySnapshot("s").summary.weakSkillCount);
    EXPECT_FALSE(snapshot->coverageProjection);
    EXPECT_FALSE(snapshot->reviewWeekday.served);

    clock->advance(std::chrono::hours(72));
    const auto later = demo.fetchPlanSnapshot(bio, true);
    EXPECT_EQ(later->tasks[0].planDate, "2026-04-08") << "the tasks' plan date is fixed";
    EXPECT_EQ(later->date, "2026-04-11");

    arguments = {"sorvel", "-ui-testing-review-day"};
    const auto review = demo.fetchPlanSnapshot(bio, true);
    ASSERT_TRUE(review->coverageProjection && review->reviewSchedule);
    EXPECT_EQ(review->coverageProjection->reviewDueUnitIds, (QList<QString>{"demo-unit-1", "demo-unit-2"}));
    EXPECT_EQ(review->reviewWeekday.value, 0);
}

// Only Biology 101 has a plan: every other subject, fixed or made in the session, reads none
// wherever it is asked (no snapshot, no sections, no focuses, no task done, nothing in the day across
// subjects), a write of its plan changes nothing, and a plan is not built for it but refused with
// a sentence the learner reads.
TEST_F(DemoPlan, EveryOtherSubjectHasNoPlanAnywhere)
{
    for (const QString& subject : {chem, QStringLiteral("demo-set-3"), QStringLiteral("demo-set-1b2c"), QString()}) {
        SCOPED_TRACE(subject.toStdString());
        EXPECT_FALSE(posting.fetchPlanSnapshot(subject, false));
        // Read as a subject studied without a plan, not as one waiting for its exam date.
        const PlanSnapshotReadResult read = posting.fetchPlanWithBarrier(subject, false);
        EXPECT_FALSE(read.snapshot);
        EXPECT_EQ(read.availability, PlanReadAvailability::unplanned);
        EXPECT_FALSE(posting.fetchPlan(subject));
        EXPECT_FALSE(posting.watchPlan(subject).next(5s));
        // A task's own writes find no task and leave the day as it was (the road hears any write
        // that was not refused, so these go to the plan itself).
        postingDemo->skipTask(subject, "task-2");
        postingDemo->completeTaskWithReceipt(subject, "task-1", std::nullopt);
        EXPECT_FALSE(postingDemo->startNextTask(subject, std::nullopt));
        EXPECT_FALSE(postingDemo->startTask(subject, "task-1", std::nullopt));
        EXPECT_TRUE(posting.fetchDoneToday(subject).isEmpty());
        EXPECT_TRUE(posting.fetchCoverageUnits(subject).files.isEmpty());
        EXPECT_TRUE(posting.fetchSectionSchedules(subject).isEmpty());
        EXPECT_TRUE(posting.fetchStudyFocuses(subject).focuses.isEmpty());
        // What follows a settings save finds no plan to plan again, and refuses nothing.
        EXPECT_FALSE(posting.recompute(subject, true, false));
        for (const auto& write : std::initializer_list<std::function<void()>>{
                 [&] { posting.recomputePlan(subject); },
                 [&] { posting.saveStudyFocuses(subject, {}); },
                 [&] { posting.saveSectionSchedule(subject, {SectionSchedulePatch{.sourceId = "demo-source", .start = 1, .end = 2}}); },
             }) {
            try {
                write();
                ADD_FAILURE() << "a plan is not built for a subject without one";
            } catch (const SorvelError& error) {
                EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
                EXPECT_EQ(error.text(), "The demo doesn't build new plans. Biology 101 has the demo's plan.");
            }
        }
    }
    EXPECT_TRUE(heard.isEmpty()) << "the refused writes post nothing";
    EXPECT_EQ(posting.fetchPlanSnapshot(bio, false)->tasks[1].status.value, PlanTaskStatusCase::todo) << "Biology's day is its own";
    const PlannerHomeResponse home = postingDemo->fetchPlannerHome(QString(), QString());
    ASSERT_EQ(home.subjects.size(), 1);
    EXPECT_EQ(home.subjects[0].subjectId, bio);
    const auto today = postingDemo->fetchPlannerToday(std::nullopt);
    ASSERT_TRUE(today.has_value());
    for (const PlannerTodayItem& item : today->items)
        EXPECT_EQ(item.subjectId, bio);
}

TEST_F(DemoPlan, StartsAndArtifactsAnswerFromFixtures)
{
    const auto started = demo.startTask(bio, "task-2", std::nullopt);
    EXPECT_EQ(started->run->id, "run-task-2");
    EXPECT_EQ(started->task->id, "task-2");
    EXPECT_EQ(started->nextTask->id, "task-2");
    EXPECT_EQ(started->launchState->value, PlanTaskLaunchStateCase::started);
    const auto unknown = demo.startTask(bio, "nope", std::nullopt);
    EXPECT_FALSE(unknown->task || unknown->run);
    EXPECT_EQ(unknown->launchState->value, PlanTaskLaunchStateCase::none);
    EXPECT_TRUE(unknown->snapshot);
    const auto next = demo.startNextTask(bio, std::nullopt);
    EXPECT_EQ(next->task->id, "task-1");
    EXPECT_FALSE(next->run);

    EXPECT_FALSE(demo.finalizeTaskAttemptWithReceipt(bio, "task-2", "a", {})->completionReceipt);

    EXPECT_EQ(demo.fetchQuizArtifact(bio, "x").artifactId, "x:quiz:demo");
    EXPECT_EQ(demo.prepareQuizArtifact(bio, "x", "launch", true).requestedTaskId, "x");
    EXPECT_EQ(demo.narrationRefusal(), QStringLiteral("The demo doesn't narrate readings."));
    EXPECT_EQ(demo.focusRebuildRefusal(), QStringLiteral("The demo doesn't rebuild Today for focuses: they show on the Book map."));
    const PlanTaskArtifactResponse narration = demo.fetchNarrationArtifact(bio, "");
    EXPECT_EQ(narration.artifactId, ":narration:demo");
    EXPECT_EQ(narration.status.value, PlanTaskArtifactStatusCase::missing);
    try {
        demo.prepareNarrationArtifact(bio, "x", "launch", false);
        ADD_FAILURE() << "the demo makes no narration";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
    }

    EXPECT_THROW(demo.admitAssessmentActivity(bio, "a", {}), SorvelError);
}

TEST_F(DemoPlan, ASkipStaysForItsSubjectUntilAProgressReset)
{
    const auto status = [&](const QString& setId, int index) { return demo.fetchPlan(setId)->tasks[index].status.value; };
    CompletePlanTaskInput skip;
    skip.status = QStringLiteral("skipped");
    const auto answered = demo.completeTaskWithReceipt(bio, "task-2", skip);
    ASSERT_TRUE(answered && answered->snapshot);
    EXPECT_EQ(answered->snapshot->tasks[1].status.value, PlanTaskStatusCase::skipped) << "the answer already shows it";
    EXPECT_EQ(status(bio, 1), PlanTaskStatusCase::skipped);
    EXPECT_EQ(status(DemoSubjectPlanRepository::setId, 1), PlanTaskStatusCase::skipped) << "the same subject by its fixtures' id";

    demo.skipTask(bio, "task-1");
    EXPECT_EQ(status(bio, 0), PlanTaskStatusCase::skipped);
    EXPECT_EQ(demo.startNextTask(bio, std::nullopt)->task->id, "task-3") << "the next open task";

    demo.resetProgress(bio);
    EXPECT_EQ(status(bio, 0), PlanTaskStatusCase::todo);
    EXPECT_EQ(status(bio, 1), PlanTaskStatusCase::todo);
}

// The day's reading is done once every section its pages hold is read, on the Book map or in a
// reading of its own: 3.1 and 3.2 are read by the fixtures, so 3.3 finishes it; 3.4 lies past its
// pages. After a progress reset the three are read again first.
TEST_F(DemoPlan, EverySectionOfTheReadingReadDoesTheReading)
{
    const auto read = [&](const char* unit) {
        demo.recordPlanActivity(bio, PlanActivityRequest{.activity = PlanSectionRead{.unitId = QString::fromLatin1(unit)}});
        return session->completed(bio);
    };
    EXPECT_EQ(read("demo-unit-4"), QStringList{}) << "a section past the reading's pages";
    EXPECT_EQ(read("demo-unit-3"), QStringList{"task-1"});
    EXPECT_EQ(demo.fetchDoneToday(bio).value(0).minutesCredited, 20.0);
    EXPECT_EQ(read("demo-unit-3"), QStringList{"task-1"}) << "done once";

    demo.resetProgress(bio);
    EXPECT_EQ(read("demo-unit-3"), QStringList{}) << "the reset left 3.1 and 3.2 unread";
    EXPECT_EQ(read("demo-unit-1"), QStringList{});
    EXPECT_EQ(read("demo-unit-2"), QStringList{"task-1"});
    EXPECT_EQ(read("demo-unit-1"), QStringList{"task-1"});
    EXPECT_EQ(read("unknown-unit"), QStringList{"task-1"});
}

// A progress reset clears what the learner's progress shows, the fixtures' own included: no section
// is read or done (no question set either), nothing is measured or covered, on the plan, the planner
// home and the mastery lists alike; a section read after it counts again. The learner's section
// dates stay: they are settings, not progress.
TEST_F(DemoPlan, AProgressResetClearsTheProgressItShows)
{
    DemoMasteryRepository mastery([this](const QString&) { return session->wasReset(bio); });
    demo.recordPlanActivity(bio, PlanActivityRequest{.activity = PlanSectionRead{.unitId = "demo-unit-3"}});
    SectionSchedulePatch dated{.sourceId = "demo-source", .start = 56, .end = 61};
    dated.finishBy = SchedulePatch<QString>::set(QStringLiteral("2026-04-20"));
    demo.saveSectionSchedule(bio, {dated});
    const auto statuses = [&] {
        QStringList out;
        for (const CoverageUnit& unit : demo.fetchCoverageUnits(bio).files.value(0).units)
            out << toRaw(unit.status);
        return out;
    };
    EXPECT_EQ(statuses(), (QStringList{"completed", "read", "read", "not_started", "completed", "not_started"}));
    EXPECT_TRUE(mastery.fetchMasterySnapshot(bio).summary.overallMastery);

    demo.resetProgress(bio);
    EXPECT_EQ(statuses(), QStringList(6, "not_started"));
    const auto plan = demo.fetchPlan(bio);
    EXPECT_FALSE(plan->mastery.overallMastery);
    EXPECT_TRUE(plan->weakTopics.isEmpty());
    EXPECT_EQ(plan->coverage.coveredUnits, 0);
    const PlannerHomeSubjectSummary home = demo.fetchPlannerHome(QString(), QString()).subjects.value(0);
    EXPECT_EQ(home.coverage.coveredUnits, 0);
    EXPECT_FALSE(home.mastery.overallMastery);
    EXPECT_FALSE(mastery.fetchMasterySnapshot(bio).summary.overallMastery);
    EXPECT_EQ(mastery.fetchLoOverview(bio)->measuredLoCount, 0);
    EXPECT_EQ(mastery.fetchLoOverview(bio)->modules.value(0).sourceLabel, "Demo.pdf") << "the subject's own file";
    EXPECT_EQ(demo.fetchCoverageUnits(bio).files.value(0).units[2].finishBy, "2026-04-20") << "the learner's date stays";

    demo.recordPlanActivity(bio, PlanActivityRequest{.activity = PlanSectionRead{.unitId = "demo-unit-1"}});
    EXPECT_EQ(statuses().value(0), "read");
    EXPECT_EQ(demo.fetchPlan(bio)->coverage.coveredUnits, 1);
}

// A finished task stays done for its subject, is listed as done today (nothing else is: the demo
// day begins with nothing done), leaves the next task to the one after it, and is done on the views
// across subjects too.
TEST_F(DemoPlan, ACompletionStaysAndIsDoneTodayAndAcrossSubjects)
{
    const QString subject = DemoSubjectPlanRepository::homeSubjectId;
    const auto doneToday = [&] {
        QStringList titles;
        for (const DoneTodayItem& item : demo.fetchDoneToday(subject))
            titles << item.title;
        return titles;
    };
    EXPECT_EQ(doneToday(), QStringList{}) << "the day begins with nothing done";
    ASSERT_EQ(demo.fetchPlannerHome("2026-04-08", "Europe/Berlin").subjects[0].nextTask->id, "task-1");

    const auto completed = demo.completeTaskWithReceipt(subject, "task-1", std::nullopt);
    EXPECT_EQ(completed->completionReceipt->id, "demo-receipt:task-1");
    EXPECT_EQ(completed->completionReceipt->completedTaskId, "task-1");
    EXPECT_EQ(completed->snapshot->tasks[0].status.value, PlanTaskStatusCase::done) << "the answer already shows it";
    EXPECT_EQ(demo.fetchPlan(subject)->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(demo.startNextTask(subject, std::nullopt)->task->id, "task-2") << "not the task just finished";
    EXPECT_EQ(doneToday(), (QStringList{"Read Chapter 3: Cell Biology"}));
    const DoneTodayItem item = demo.fetchDoneToday(subject).first();
    EXPECT_EQ(item.minutesCredited, 20.0) << "the task's own minutes";
    EXPECT_EQ(item.completedAt, "2026-04-09T00:30:00Z") << "when it was finished";
    clock->advance(60s);
    EXPECT_EQ(demo.fetchDoneToday(subject).first().id(), item.id()) << "the same row at every read";

    const PlannerHomeSubjectSummary home = demo.fetchPlannerHome("2026-04-08", "Europe/Berlin").subjects[0];
    EXPECT_EQ(home.nextTask->id, "task-2");
    EXPECT_EQ(home.pendingTasks->size(), 2);
    EXPECT_EQ(home.today.completedTaskCount, 1);
    const auto today = demo.fetchPlannerToday(QStringLiteral("Europe/Berlin"));
    const auto status = [&](const QString& taskId) -> std::optional<PlanTaskStatusCase> {
        for (const PlannerTodayItem& item : today->items)
            if (item.taskId == taskId)
                return item.status.value;
        return std::nullopt;
    };
    EXPECT_EQ(status("task-1"), PlanTaskStatusCase::done);

    // A skip on the subject's plan takes the task off what is left of the day across subjects.
    demo.skipTask(subject, "task-2");
    EXPECT_EQ(demo.fetchPlannerHome("2026-04-08", "Europe/Berlin").subjects[0].nextTask->id, "task-3");
    const auto after = demo.fetchPlannerToday(QStringLiteral("Europe/Berlin"));
    for (const PlannerTodayItem& item : after->items)
        if (item.taskId == "task-2")
            EXPECT_EQ(item.status.value, PlanTaskStatusCase::skipped);

    demo.resetProgress(subject);
    EXPECT_EQ(demo.fetchPlan(subject)->tasks[0].status.value, PlanTaskStatusCase::todo);
    EXPECT_TRUE(doneToday().isEmpty());
}

// Biology 101's exam is a month ahead (its 30 days left) until the learner saves another date: then
// that one date is what the settings, the plan's milestone and next assessment, the planner home and
// today across subjects tell, with the days left to it; a review start and the new-card target are
// kept alike, and posted. A subject without a plan keeps its own dates and still has no plan.
TEST_F(DemoPlan, TheExamDateIsOneDateEverywhereAndKeptForTheSession)
{
    const auto examEverywhere = [&](const QString& subject) {
        const auto plan = posting.fetchPlan(subject);
        const auto today = postingDemo->fetchPlannerToday(std::nullopt);
        return QStringList{posting.fetchLearningPlanSettings(subject).learningPlanConfig->examDate.value_or("none"),
                           plan->milestones->examDate.value_or("none"), plan->nextAssessmentDate.value_or("none"),
                           postingDemo->fetchPlannerHome(QString(), QString()).subjects[0].nextAssessmentDate.value_or("none"),
                           today->subjects[0].examDate.value_or("none")};
    };
    EXPECT_EQ(examEverywhere(bio), QStringList(5, "2026-05-08"));
    EXPECT_EQ(posting.fetchPlan(bio)->pace.daysRemaining, 30);
    EXPECT_EQ(posting.fetchLearningPlanSettings(bio).targetNewCardsPerDay, 25);

    LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(posting.fetchLearningPlanSettings(bio).learningPlanConfig);
    update.examDate = "2026-06-01";
    update.reviewStartDate = "2026-05-20";
    update.weeklyStudyDays = 4;
    const LearningPlanSettingsSnapshot saved = posting.updateLearningPlanSettings(DemoSubjectPlanRepository::setId, 0, update);
    EXPECT_EQ(saved.plannerInputRevision, 1);
    EXPECT_EQ(saved.learningPlanConfig->weeklyStudyDays, 4);
    EXPECT_EQ(examEverywhere(bio), QStringList(5, "2026-06-01")) << "under either of Biology's ids";
    EXPECT_EQ(posting.fetchPlan(bio)->milestones->reviewStartDate, "2026-05-20");
    EXPECT_EQ(posting.fetchPlan(bio)->pace.daysRemaining, 54);
    EXPECT_EQ(posting.updateTargetNewCardsPerDay(bio, 1, 12).targetNewCardsPerDay, 12);
    EXPECT_EQ(postingDemo->targetNewCardsPerDay(bio), 12);
    EXPECT_EQ(postingDemo->targetNewCardsPerDay(chem), 25) << "another subject's target is its own";

    EXPECT_FALSE(posting.fetchLearningPlanSettings(chem).learningPlanConfig) << "no exam before one is set";
    posting.updateLearningPlanSchedule(chem, "2026-07-01", std::nullopt, "Europe/Berlin");
    posting.anchorLearningPlanBasis("demo-set-new", LearningPlanBasis::exam("2026-08-01", "2026-07-15", "Physics"), "Europe/Berlin");
    EXPECT_EQ(posting.fetchLearningPlanSettings(chem).learningPlanConfig->examDate, "2026-07-01");
    EXPECT_EQ(posting.fetchLearningPlanSettings("demo-set-new").learningPlanConfig->reviewStartDate, "2026-07-15");
    EXPECT_FALSE(posting.fetchPlan(chem)) << "a date kept builds no plan";
    EXPECT_EQ(examEverywhere(bio), QStringList(5, "2026-06-01"));

    QStringList posted;
    for (const SorvelDomainEvent& event : heard)
        if (event.areas & SorvelDomainEvent::Area::planSettings)
            posted << event.subjectIds.value(0);
    EXPECT_EQ(posted, (QStringList{DemoSubjectPlanRepository::setId, bio, chem, "demo-set-new"}));
}

// A subject without the plan that keeps an exam date is on the planner home with that date and no
// plan, so its dashboard card tells the date its settings do; without a date, or once the session
// no longer names it (deleted), it is not.
TEST_F(DemoPlan, ASubjectWithoutThePlanTellsItsExamDateOnTheHome)
{
    QHash<QString, QString> names{{bio, "Biology 101"}, {chem, "Organic Chem"}, {"demo-set-made", "Physics"}};
    DemoSubjectPlanRepository named{DemoSubjectPlanRepositoryEnvironment{
        .clock = clock,
        .timeZone = [] { return QTimeZone("Europe/Berlin"); },
        .focuses = focuses,
        .session = session,
        .subjectName = [&](const QString& setId) { return names.contains(setId) ? std::optional(names.value(setId)) : std::nullopt; }}};
    const auto listed = [&] {
        QStringList rows;
        for (const PlannerHomeSubjectSummary& subject : named.fetchPlannerHome(QString(), QString()).subjects)
            rows << QStringLiteral("%1 %2 %3").arg(subject.title, subject.nextAssessmentDate.value_or("none"),
                                                   subject.hasPlan ? "plan" : "no plan");
        return rows;
    };
    EXPECT_EQ(listed(), QStringList{"Biology 101 2026-05-08 plan"});

    named.anchorLearningPlanBasis("demo-set-made", LearningPlanBasis::exam("2026-06-15", std::nullopt, "Physics"), "Europe/Berlin");
    named.updateTargetNewCardsPerDay(chem, 0, 10);
    EXPECT_EQ(listed(), (QStringList{"Biology 101 2026-05-08 plan", "Physics 2026-06-15 no plan"})) << "a target alone is no date";
    EXPECT_EQ(named.fetchLearningPlanSettings("demo-set-made").learningPlanConfig->examDate, "2026-06-15");
    EXPECT_EQ(named.fetchPlannerHome(QString(), QString()).totals.subjectCount, 2);

    names.remove("demo-set-made");
    EXPECT_EQ(listed(), QStringList{"Biology 101 2026-05-08 plan"});
}

// A subject without the plan that holds the sample PDF lists the sample's sections, as its
// Documents count them, fresh (none read, held or done); one without the PDF lists none.
TEST_F(DemoPlan, ASubjectWithoutThePlanListsTheSamplesSectionsOnceItHoldsIt)
{
    const QSet<QString> holding{chem, "demo-set-made"};
    DemoSubjectPlanRepository held{DemoSubjectPlanRepositoryEnvironment{
        .clock = clock,
        .timeZone = [] { return QTimeZone("Europe/Berlin"); },
        .focuses = focuses,
        .session = session,
        .holdsSample = [&](const QString& setId) { return holding.contains(setId); }}};
    const auto sections = [&](const QString& setId) {
        QStringList rows;
        for (const CoverageUnitsFile& file : held.fetchCoverageUnits(setId).files)
            for (const CoverageUnit& unit : file.units)
                if (unit.kind == CoverageUnitKind::tocSection)
                    rows << QStringLiteral("%1 %2").arg(unit.title, unit.readAt || unit.held || unit.completedAt || !unit.focusIds.isEmpty() ? "touched" : "fresh");
        return rows;
    };
    held.recordPlanActivity(bio, PlanActivityRequest{PlanSectionRead{.unitId = "demo-unit-3"}});
    const QStringList expected = sections(bio).replaceInStrings("touched", "fresh");
    ASSERT_EQ(expected.size(), 4);
    for (const QString& setId : holding) {
        SCOPED_TRACE(setId.toStdString());
        EXPECT_EQ(sections(setId), expected);
    }
    EXPECT_TRUE(sections("demo-set-empty").isEmpty()) << "a subject without the PDF";
    EXPECT_TRUE(demo.fetchCoverageUnits(chem).files.isEmpty()) << "nothing is held when nobody says so";
}

// A section's dates and holds are checked, kept for the session and shown on the Book map: 3.4
// starts suspended and Resume releases it; a bury of 3.3 holds it until its day.
TEST_F(DemoPlan, SectionSchedulesAreCheckedKeptAndShownOnTheBookMap)
{
    const auto patches = [](int count) {
        QList<SectionSchedulePatch> list;
        for (int i = 0; i < count; ++i)
        {
            SectionSchedulePatch patch;
            patch.sourceId = "demo-source";
            patch.start = i;
            patch.end = i + 1;
            list.append(patch);
        }
        return list;
    };
    for (const auto& [count, expected] : {std::pair{0, SectionScheduleBatchError::Case::empty},
                                          std::pair{201, SectionScheduleBatchError::Case::tooMany}}) {
        try {
            demo.saveSectionSchedule(bio, patches(count));
            ADD_FAILURE() << count;
        } catch (const SectionScheduleBatchError& error) {
            EXPECT_EQ(error.errorCase(), expected);
        }
    }
    const auto rows = [&] { return *demo.fetchSectionSchedules(bio)[0].sectionSchedule.value; };
    EXPECT_EQ(demo.saveSectionSchedule(bio, patches(200))[0].sectionSchedule.value->size(), 1) << "rows that hold nothing are not kept";
    EXPECT_EQ(rows(), (QList<SectionScheduleRow>{{.start = 62, .end = 68, .suspended = true}}));
    const auto held = [&](int index) { return demo.fetchCoverageUnits(bio).files[0].units[index].held; };
    EXPECT_EQ(held(3)->kind, CoverageUnitHoldKind::suspended);

    SectionSchedulePatch resume{.sourceId = "demo-source", .start = 62, .end = 68};
    resume.suspended = SchedulePatch<bool>::set(false);
    demo.saveSectionSchedule(bio, {resume});
    EXPECT_FALSE(held(3)) << "Resume releases the suspension";
    SectionSchedulePatch bury{.sourceId = "demo-source", .start = 56, .end = 61};
    bury.buriedUntil = SchedulePatch<QString>::set(QStringLiteral("2026-04-11"));
    demo.saveSectionSchedule(bio, {bury});
    ASSERT_TRUE(held(2));
    EXPECT_EQ(*held(2), (CoverageUnitHold{.kind = CoverageUnitHoldKind::buried, .until = QStringLiteral("2026-04-11")}));
    clock->advance(std::chrono::hours(72));
    EXPECT_FALSE(held(2)) << "back on its day";

    // A finish-by date is the section's in the map's units, as its toast says, and only its own.
    SectionSchedulePatch due{.sourceId = "demo-source", .start = 56, .end = 61};
    due.finishBy = SchedulePatch<QString>::set(QStringLiteral("2026-04-20"));
    demo.saveSectionSchedule(bio, {due});
    const QList<CoverageUnit> units = demo.fetchCoverageUnits(bio).files[0].units;
    EXPECT_EQ(units[2].finishBy, QStringLiteral("2026-04-20"));
    EXPECT_FALSE(units[3].finishBy);
    EXPECT_TRUE(std::all_of(units.cbegin(), units.cend(), [](const CoverageUnit& unit) { return unit.finishByServed; }));

    PlanSectionRead read;
    read.unitId = "demo-unit-3";
    EXPECT_EQ(demo.recordPlanActivity(bio, PlanActivityRequest{read}).updatedUnitIds, QList<QString>{"demo-unit-3"});
    EXPECT_TRUE(demo.recordPlanActivity(bio, PlanActivityRequest{PlanQuizComplete{}}).updatedUnitIds.isEmpty());
    ASSERT_EQ(demo.fetchCoverageUnits(bio).files[0].units.size(), 6);
}

TEST_F(DemoPlan, StudyFocusesAreKeptAndNeverConflict)
{
    StudyFocuses fresh = demo.fetchStudyFocuses(bio);
    EXPECT_TRUE(fresh.focuses.isEmpty());
    EXPECT_EQ(fresh.digest, "demo-0");
    ASSERT_EQ(fresh.sources.size(), 1);
    EXPECT_EQ(fresh.sources[0].id, "demo-source");

    const StudyFocuses saved = demo.saveStudyFocuses(
        bio, StudyFocusesWrite{.focuses = {StudyFocusInput{.title = "One"}, StudyFocusInput{.title = "Two"}}, .expectedFocusesDigest = "stale"});
    ASSERT_EQ(saved.focuses.size(), 2);
    EXPECT_EQ(saved.focuses[0].id, "demo-focus-1-0");
    EXPECT_EQ(saved.focuses[1].id, "demo-focus-1-1");
    EXPECT_EQ(saved.digest, "demo-1");
    EXPECT_EQ(demo.fetchStudyFocuses(DemoSubjectPlanRepository::setId), saved);
    EXPECT_EQ(demo.saveStudyFocuses(bio, {}).digest, "demo-2");
}

TEST_F(DemoPlan, PlannerHomeAndTodayTakeTheAskedDateAndZone)
{
    const PlannerHomeResponse home = demo.fetchPlannerHome("2026-05-01", QString());
    EXPECT_EQ(home.date, "2026-05-01");
    EXPECT_EQ(home.subjects[0].planDate, "2026-05-01");
    EXPECT_EQ(home.timeZone, "Europe/Berlin");
    EXPECT_EQ(home.subjects[0].pendingTasks->size(), 3);
    EXPECT_FALSE(home.subjects[0].nextTask->launcher->fileHash);

    const auto today = demo.fetchPlannerToday(QStringLiteral("America/New_York"));
    EXPECT_EQ(today->timeZone, "America/New_York");
    EXPECT_EQ(today->date, "2026-04-08") << "the device's study day";
    ASSERT_EQ(today->items.size(), 3);
    EXPECT_EQ(today->items[2].taskId, "task-3");
}

// The plan home, the dashboard's cards and the menu read one day: each task with the same title
// and minutes in all three replies, the same counts of done and open tasks, the same minutes and
// effort points done and planned; a skip takes the task and its points out of the day in all three,
// so what is left of the day can still reach its target (its minutes and its points agree).
TEST_F(DemoPlan, ThePlanThePlannerHomeAndTodayTellTheSameDay)
{
    const QString subject = DemoSubjectPlanRepository::homeSubjectId;
    for (const char* stage : {"as the day begins", "after a skip", "after a completion", "after the last one"}) {
        SCOPED_TRACE(stage);
        if (stage == std::string_view("after a skip"))
            demo.skipTask(subject, "task-2");
        if (stage == std::string_view("after a completion"))
            demo.completeTaskWithReceipt(subject, "task-3", std::nullopt);
        if (stage == std::string_view("after the last one"))
            demo.completeTask(subject, "task-1", std::nullopt);
        const SubjectPlanSnapshot plan = *demo.fetchPlanSnapshot(subject, false);
        const PlannerHomeResponse home = demo.fetchPlannerHome(QString(), QString());
        const PlannerTodayResponse today = *demo.fetchPlannerToday(std::nullopt);
        ASSERT_EQ(home.subjects.size(), 1);
        const PlannerHomeSubjectSummary& summary = home.subjects[0];
        EXPECT_EQ(summary.subjectId, subject);

        qint64 minutes = 0;
        qint64 doneMinutes = 0;
        qint64 effort = 0;
        qint64 doneEffort = 0;
        qint64 open = 0;
        qint64 done = 0;
        for (const SubjectPlanTask& task : plan.tasks) {
            SCOPED_TRACE(task.id.toStdString());
            const bool isOpen = task.status.value == PlanTaskStatusCase::todo;
            const bool isDone = task.status.value == PlanTaskStatusCase::done;
            if (task.status.value != PlanTaskStatusCase::skipped) {
                minutes += task.recommendedMinutes;
                effort += task.effortPoints;
            }
            open += isOpen ? 1 : 0;
            done += isDone ? 1 : 0;
            doneMinutes += isDone ? task.recommendedMinutes : 0;
            doneEffort += isDone ? task.effortPoints : 0;
            const auto item = std::find_if(today.items.cbegin(), today.items.cend(),
                                           [&](const PlannerTodayItem& each) { return each.taskId == task.id; });
            ASSERT_NE(item, today.items.cend());
            EXPECT_EQ(item->title, task.title);
            EXPECT_EQ(item->minutes, task.recommendedMinutes);
            EXPECT_EQ(item->status.value, task.status.value);
            const auto pending = std::find_if(summary.pendingTasks->cbegin(), summary.pendingTasks->cend(),
                                              [&](const PlannerHomeTaskSummary& each) { return each.id == task.id; });
            EXPECT_EQ(pending != summary.pendingTasks->cend(), isOpen);
            if (pending != summary.pendingTasks->cend()) {
                EXPECT_EQ(pending->title, task.title);
                EXPECT_EQ(pending->recommendedMinutes, task.recommendedMinutes);
            }
        }
        EXPECT_EQ(today.items.size(), plan.tasks.size());
        EXPECT_EQ(plan.today.recommendedMinutes, minutes);
        EXPECT_EQ(today.plannedMinutes, minutes);
        EXPECT_EQ(today.capMinutes, 45) << "the learner's daily time stays";
        EXPECT_LE(today.plannedMinutes, *today.capMinutes) << "no task beyond the daily time";
        EXPECT_EQ(today.doneMinutes, doneMinutes);
        EXPECT_EQ(plan.today.targetEffortPoints, effort);
        EXPECT_EQ(plan.today.completedEffortPoints, doneEffort);
        EXPECT_EQ(plan.today.remainingEffortPoints, effort - doneEffort);
        EXPECT_EQ(summary.today.targetEffortPoints, effort);
        EXPECT_EQ(summary.today.completedEffortPoints, doneEffort);
        EXPECT_EQ(summary.today.completedTaskCount, done);
        EXPECT_EQ(summary.today.todoTaskCount, open);
        EXPECT_EQ(home.totals.completedTaskCount, done);
        EXPECT_EQ(home.totals.todoTaskCount, open);
        EXPECT_EQ(summary.today.recommendedMinutes, plan.today.recommendedMinutes);
        EXPECT_EQ(plan.today.remainingEffortPoints <= 0, open == 0) << "the target is reached exactly when the day is done";
    }
}

// Today across subjects lists the day's tasks beside its planned minutes: finished quicker than
// planned, each still shows the time planned for it, so the rows add up to the total beside them;
// the time they took is told as time done.
TEST_F(DemoPlan, TodaysTasksAddUpToItsPlannedMinutesHoweverQuickTheyWere)
{
    const auto quick = [] {
        CompletePlanTaskInput input;
        input.status = QStringLiteral("done");
        input.actualMinutes = 7;
        return std::optional(input);
    };
    const struct {
        const char* finished;
        qint64 done;
    } steps[] = {{"task-1", 7}, {"task-2", 14}, {"task-3", 21}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.finished);
        demo.completeTaskWithReceipt(bio, QString::fromLatin1(step.finished), quick());
        const PlannerTodayResponse today = *demo.fetchPlannerToday(std::nullopt);
        qint64 rows = 0;
        QHash<QString, qint64> minutes;
        for (const PlannerTodayItem& item : today.items) {
            rows += item.minutes;
            minutes.insert(item.taskId, item.minutes);
        }
        EXPECT_EQ(rows, today.plannedMinutes) << "the rows against the total beside them";
        EXPECT_EQ(today.plannedMinutes, 45);
        EXPECT_EQ(minutes, (QHash<QString, qint64>{{"task-1", 20}, {"task-2", 15}, {"task-3", 10}}));
        EXPECT_EQ(today.doneMinutes, step.done);
        const SubjectPlanSnapshot plan = *demo.fetchPlanSnapshot(bio, false);
        EXPECT_EQ(plan.today.targetMinutes, rows) << "the subject's plan";
        EXPECT_EQ(plan.today.doneMinutes, step.done) << "the subject's plan";
    }
}

// A section read on the Book map or in its reading, and a focus holding a section, show on the
// Book map the demo answers: the section moves on from new (one checked stays checked), and the
// section belongs to the focus whose members cover its first page.
TEST_F(DemoPlan, AReadSectionAndAFocusShowOnTheBookMap)
{
    const auto unit = [&](int index) { return demo.fetchCoverageUnits(bio).files[0].units[index]; };
    ASSERT_EQ(unit(2).mapState, CoverageMapState::new_);
    for (const char* id : {"demo-unit-3", "demo-unit-1"}) {
        PlanSectionRead read;
        read.unitId = QString::fromLatin1(id);
        demo.recordPlanActivity(bio, PlanActivityRequest{read});
    }
    EXPECT_EQ(unit(2).mapState, CoverageMapState::read);
    EXPECT_EQ(unit(2).status, CoverageUnitStatus::read);
    EXPECT_EQ(unit(0).mapState, CoverageMapState::checked) << "a section already checked stays so";
    EXPECT_EQ(unit(3).mapState, CoverageMapState::new_);

    EXPECT_TRUE(unit(1).focusIds.isEmpty());
    const StudyFocuses saved = demo.saveStudyFocuses(
        bio, StudyFocusesWrite{.focuses = {StudyFocusInput{.title = "Membranes",
                                                           .members = {StudyFocusMember{.sourceId = "demo-source", .start = 50, .end = 55}}}}});
    EXPECT_EQ(unit(1).focusIds, QList<QString>{saved.focuses[0].id}) << "3.2 Membranes, pages 50 to 55";
    EXPECT_TRUE(unit(2).focusIds.isEmpty());
    demo.saveStudyFocuses(bio, {});
    EXPECT_TRUE(unit(1).focusIds.isEmpty()) << "a removed focus holds nothing";
}

// Every write the demo keeps is posted on the change road, with the areas and subject it touched
// (a finished or skipped task with its outcome); reads post nothing.
TEST_F(DemoPlan, EveryKeptWriteIsPostedOnTheRoad)
{
    using Area = SorvelDomainEvent::Area;

    posting.fetchPlanSnapshot(bio, false);
    postingDemo->fetchPlannerHome(QString(), QString());
    posting.fetchCoverageUnits(bio);
    EXPECT_TRUE(heard.isEmpty()) << "reads";

    CompletePlanTaskInput skipped;
    skipped.status = QStringLiteral("skipped");
    posting.completeTaskWithReceipt(bio, "task-1", std::nullopt);
    posting.completeTask(bio, "task-2", skipped);
    posting.skipTask(bio, "task-3");
    PlanSectionRead read;
    read.unitId = "demo-unit-3";
    posting.recordPlanActivity(bio, PlanActivityRequest{read});
    SectionSchedulePatch resume;
    resume.sourceId = "demo-source";
    resume.start = 62;
    resume.end = 68;
    resume.suspended = SchedulePatch<bool>::set(false);
    posting.saveSectionSchedule(bio, {resume});
    posting.saveStudyFocuses(bio, {});
    posting.resetProgress(bio);
    EXPECT_EQ(heard, (QList<SorvelDomainEvent>{
                         SorvelDomainEvent::outcome(bio, "task-1", false),
                         SorvelDomainEvent::outcome(bio, "task-2", true),
                         SorvelDomainEvent::outcome(bio, "task-3", true),
                         SorvelDomainEvent::of(Area::sections | Area::planProgress, bio),
                         SorvelDomainEvent::of(Area::sections, bio),
                         SorvelDomainEvent::of(Area::focuses | Area::sections, bio),
                         SorvelDomainEvent::of(Area::planProgress, bio),
                     }));
}

TEST_F(DemoPlan, StreamsYieldOnceOrNotAtAll)
{
    const Channel<SubjectPlanSnapshot> plan = demo.watchPlan(bio);
    EXPECT_TRUE(plan.next(5s));
    EXPECT_FALSE(plan.next(5s));
    const Channel<PlannerHomeResponse> home = demo.watchPlannerHome({}, {});
    EXPECT_TRUE(home.next(5s));
    EXPECT_FALSE(home.next(5s));
    const Channel<PlannerHomeResponse> withInitial = demo.watchPlannerHome({}, {}, PlannerHomeResponse{});
    EXPECT_FALSE(withInitial.next(5s));
    EXPECT_TRUE(demo.planBeacons(bio).isClosed());
}

} // namespace
