/*
 * Drives the assessment host as real widgets and checks what the learner sees, then checks the
 * payload conversions by plain value. The host tests build a session over scripted repositories,
 * show it and pump the event loop until a named widget or a state value appears, because the
 * launch ends asynchronously. Answers are scripted before the step that reads them. Widgets are
 * found by object name, so the names in the views and in these tests must stay the same.
 */
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelData/Stores/QuizProgressStore.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelPlaces/Assessment/AssessmentLaunchFakes.h"
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"
#include "SorvelPlaces/Assessment/QuizSupportSheets.h"
#include "SorvelPlaces/Quizzes/QuizzesTabView.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The host's screens around the launch: the preparation view and its looks, leaving and retrying,
// the source-file check, the continue-studying payload, the support sheets' small rules and the
// quizzes place's reading of a payload.

using namespace sorvel;
using namespace sorvel::testing;
using namespace sorvel::testing::launchSamples;
using ::testing::Return;

namespace {

// isVisibleTo asks whether the widget would show if root were shown, so this also works before
// show(). A missing widget, one of another type and a hidden one all give null.
template <class W = QWidget>
W* visible(QWidget* root, const char* name)
{
    W* found = root->findChild<W*>(QString::fromLatin1(name));
    return found && found->isVisibleTo(root) ? found : nullptr;
}

// An empty result can mean a missing widget, a hidden one or an empty text, so comparing with an
// empty string checks that the learner reads nothing there.
QString textOf(QWidget* root, const char* name)
{
    auto* text = visible<ThemedText>(root, name);
    return text ? text->text() : QString();
}

TEST(PlannedQuizPreparationViewTest, ShowsTheMinutesAndTheHintOnlyWhilePreparing)
{
    // The minute line needs a positive number and no failure: 1 gives "~1 min", while none, 0 and
    // -3 give no line, and neither does 30 once the launch has failed.
    const struct {
        std::optional<qint64> minutes;
        bool failure;
        bool retry;
        const char* minutesText; // empty: no minute line
    } cases[] = {
        {std::nullopt, false, false, ""}, {0, false, false, ""},   {-3, false, false, ""},
        {1, false, true, "~1 min"},       {45, false, true, "~45 min"}, {30, true, true, ""},
        {30, true, false, ""},
    };
    for (const auto& c : cases) {
        // The retry handler is left as an empty function where the case has none; the view has to
        // tell that from a real one.
        PlannedQuizPreparationView view({.message = QStringLiteral("Preparing plan quiz..."),
                                         .recommendedMinutes = c.minutes,
                                         .isFailure = c.failure,
                                         .onRetry = c.retry ? std::function<void()>([] {}) : std::function<void()>(),
                                         .onCancel = [] {}});
        view.show();
        // -99 marks a case without minutes in the trace, as no case uses that number.
        SCOPED_TRACE(c.minutes.value_or(-99));
        EXPECT_EQ(textOf(&view, "quiz.plan.minutes"), QString::fromUtf8(c.minutesText));
        // The button needs both a failure and a handler: {45, false, true} has only the handler
        // and {30, true, false} only the failure, and neither shows it.
        EXPECT_EQ(visible(&view, "quiz.plan.retry") != nullptr, c.failure && c.retry);
        EXPECT_EQ(textOf(&view, "quiz.plan.eyebrow"), c.failure ? QStringLiteral("Quiz not opened") : QStringLiteral("Preparing quiz"));
        EXPECT_NE(visible(&view, "quiz.plan.back"), nullptr);
    }
}

TEST(PlannedQuizPreparationViewTest, OnlyTheThreeProgressTextsCountAsProgress)
{
    const QSet<QString>& progress = PlannedQuizPreparationView::progressMessages();
    EXPECT_EQ(progress.size(), 3);
    EXPECT_TRUE(progress.contains(QStringLiteral("Opening quiz...")));
    EXPECT_TRUE(progress.contains(QStringLiteral("Generating quiz from your plan...")));
    // Membership goes by the exact text: the single ellipsis character is not three dots, and one
    // trailing space makes another string.
    EXPECT_FALSE(progress.contains(QStringLiteral("Opening quiz\u2026")));
    EXPECT_FALSE(progress.contains(QStringLiteral("Preparing plan quiz... ")));
    // The same address twice means that one set is handed out by reference, not a new one built
    // for each call.
    EXPECT_EQ(&progress, &PlannedQuizPreparationView::progressMessages());
}

// Takes the repositories and the clock from LaunchHarness but calls neither its make() nor its
// run(), so the inherited `state` stays null. Tests read the state of the host they built, through
// view->state().
class HostTest : public ::testing::Test, protected LaunchHarness {
protected:
    std::shared_ptr<MockSetFilesRepository> files = std::make_shared<MockSetFilesRepository>();
    // Holds the preferences file and is deleted with the fixture, which outlives the views that
    // tests keep in local variables.
    QTemporaryDir folder;
    int exits = 0;
    QList<SubjectTabPayload> continued;

    // Builds a host over the fixture's fakes without showing it, so a test can look at the first
    // screen before it pumps events. The host, the progress store and the plan fake share one
    // manual clock.
    std::unique_ptr<AssessmentSessionHost> host(AssessmentLaunchRequest request)
    {
        DocumentsFeatureDependencies documents;
        documents.setFilesRepository = files;
        PlanFeatureDependencies planned;
        planned.subjectPlanRepository = plan;
        QuizFeatureDependencies quizzing;
        quizzing.quizzesRepository = quizzes;
        // The attempt screen, once shown, reads and records what the learner opened.
        quizzing.progressRepository = std::make_shared<QuizProgressStore>(
            UserDefaultsStore{std::make_shared<PreferencesFile>(folder.path() + "/prefs.json")}, QStringLiteral("u1"), clock);
        quizzing.studyActivityRepository = std::make_shared<MockStudyActivityRepository>();
        // The actions capture the fixture and write to its members, so the host must not outlive
        // it. The fixed seed makes the random choices repeat from run to run.
        auto made = std::make_unique<AssessmentSessionHost>(
            quizzing, planned, ChatFeatureDependencies{}, documents, setId, std::move(request),
            AssessmentSessionHost::Actions{.onExit = [this] { ++exits; },
                                           .onContinueStudying = [this](const SubjectTabPayload& p) { continued << p; }},
            AssessmentSessionHost::Environment{.clock = clock, .random = std::make_shared<SeededRandom>(5)});
        // QTest::mouseClick aims at the middle of a widget by default, so the window gets a
        // definite size for its layout.
        made->resize(800, 700);
        return made;
    }
};

TEST_F(HostTest, APlanTaskShowsItsOfferedMinutesUntilTheLaunchFailsThenTryAgainReadsThePlan)
{
    // The journal read fails once; the retry opens the journalled quiz.
    std::atomic<int> reads{0};
    // The script runs on a worker thread while the test waits on this one, hence the atomic
    // counter. Read 0 throws and each later read returns the admission. The counter is captured by
    // reference and declared before the view, so it is destroyed after it.
    plan->scriptJournal([&]() -> std::optional<PlanTaskStartResult> {
        if (reads++ == 0)
            throw SorvelError::validation(QStringLiteral("The plan is busy."));
        return admitted();
    });
    // The request says 30 minutes and task() says 12, so the minute line tells which of the two
    // the host prefers.
    AssessmentLaunchRequest request{
        .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = QStringLiteral("task-1"), .offeredTask = task()},
        .recommendedMinutes = 30,
    };
    const auto view = host(request);
    // Read before show(): the message and the minutes are there as soon as the host is built.
    EXPECT_EQ(textOf(view.get(), "quiz.plan.message"), say("Preparing plan quiz..."));
    EXPECT_EQ(textOf(view.get(), "quiz.plan.minutes"), QStringLiteral("~12 min")) << "the offered task's minutes";
    view->show();
    // The assertion ends the test if the button never comes; the click below would otherwise get a
    // null widget.
    ASSERT_TRUE(processEventsUntil([&] { return visible(view.get(), "quiz.plan.retry") != nullptr; }));
    EXPECT_EQ(textOf(view.get(), "quiz.plan.message"), QStringLiteral("The plan is busy."));
    EXPECT_EQ(textOf(view.get(), "quiz.plan.minutes"), QString());

    QTest::mouseClick(visible(view.get(), "quiz.plan.retry"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view->attemptView() != nullptr; }));
    // The count covers both tries: if the first launch had read the snapshot as well, it would be
    // 2.
    EXPECT_EQ(plan->snapshotReads(), 1) << "a retry reads the plan first";
    EXPECT_EQ(exits, 0);
}

// A launch refused for what this session does not do says so in its own words and offers no Try
// again, which would meet the same answer; one that may end otherwise keeps it.
TEST_F(HostTest, ARefusalOfWhatTheSessionDoesNotDoOffersNoTryAgain)
{
    const struct {
        const char* name;
        std::exception_ptr error;
        const char* message;
        bool retry;
    } cases[] = {
        {"not done here", std::make_exception_ptr(SorvelError::notConfigured("admission", "The demo makes no plan quizzes.")),
         "The demo makes no plan quizzes.", false},
        {"busy", std::make_exception_ptr(SorvelError::validation("The plan is busy.")), "The plan is busy.", true},
    };
    // Each pass replaces the scripts and builds a new host, so no launch state carries over from
    // one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan->answerArtifacts({ready()});
        // The fake keeps the last reply in its queue, so a list of one gives the same refusal
        // however often the launch asks. With no journal script a resume answers nothing, which
        // leaves the admission to decide.
        plan->answerAdmissions({c.error});
        const auto view = host(AssessmentLaunchRequest{
            .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = QStringLiteral("task-1"), .offeredTask = task()}});
        view->show();
        // Waits on the state and not on the retry button, because in the first case that button
        // never appears.
        ASSERT_TRUE(processEventsUntil([&] { return view->state()->isLaunchFinished() && view->state()->isFailure(); }));
        EXPECT_EQ(textOf(view.get(), "quiz.plan.message"), QString::fromUtf8(c.message));
        EXPECT_EQ(visible(view.get(), "quiz.plan.retry") != nullptr, c.retry);
        EXPECT_NE(visible(view.get(), "quiz.plan.back"), nullptr);
        view->close();
    }
}

TEST_F(HostTest, BackToHomeAbandonsTheLaunchInFlightAndLeaves)
{
    // Nothing is scripted, and the fake's default artifact reply is "generating" on every read, so
    // no quiz becomes ready before the click.
    const auto view = host(AssessmentLaunchRequest{
        .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = QStringLiteral("task-1")}});
    view->show();
    // The click has to wait for this key: it is what leaving moves among the cancelled ones.
    ASSERT_TRUE(processEventsUntil([&] { return view->state()->values().activePlanOpenKey.has_value(); }));
    QTest::mouseClick(visible(view.get(), "quiz.plan.back"), Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    // The key joins the set id and the task id with a colon, here "set-1" and "task-1".
    EXPECT_TRUE(view->state()->values().cancelledPlanOpenKeys.contains(QStringLiteral("set-1:task-1")));
    EXPECT_EQ(view->state()->values().activeLaunchToken, std::nullopt);
}

TEST_F(HostTest, AQuizLinkOpensOnItsSetupAndAWarmUpQuizOnItsFirstQuestion)
{
    // Both quizzes have the same two questions, so the "warmup:" prefix of the id alone decides
    // which screen comes first.
    const struct {
        const char* quizId;
        const char* shownFirst;
    } cases[] = {
        {"quiz-7", "quiz.setup.start"},
        {"warmup:quiz-7", "quiz.questionScreen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quizId);
        const QString id = QString::fromLatin1(c.quizId);
        // The quiz is read by its whole id: "warmup:quiz-7" is not cut to "quiz-7". The two passes
        // expect different ids, so the expectation left from the first does not answer the second.
        EXPECT_CALL(*quizzes, readQuiz(setId, id)).WillRepeatedly(Return(quiz(id)));
        const auto view = host(AssessmentLaunchRequest{.target = AssessmentLaunchRequest::QuizTarget{.quizId = id}});
        EXPECT_EQ(textOf(view.get(), "quiz.plan.message"), say("Opening quiz..."));
        view->show();
        ASSERT_TRUE(processEventsUntil([&] { return visible(view.get(), c.shownFirst) != nullptr; }));
        view->close();
    }
}

TEST_F(HostTest, BackToHomeWithoutAPlanLaunchLeavesWithNothingCancelled)
{
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void.
    EXPECT_CALL(*quizzes, readQuiz).WillRepeatedly([](const QString&, const QString&) -> Quiz {
        throw std::runtime_error("gone");
    });
    const auto view = host(AssessmentLaunchRequest{.target = AssessmentLaunchRequest::QuizTarget{.quizId = "quiz-7"}});
    view->show();
    // A plain runtime_error, unlike the notConfigured refusal above, leaves Try again on offer.
    ASSERT_TRUE(processEventsUntil([&] { return visible(view.get(), "quiz.plan.retry") != nullptr; }));
    QTest::mouseClick(visible(view.get(), "quiz.plan.back"), Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    // A quiz link has no plan task and so no plan key to cancel, yet leaving still calls onExit
    // once.
    EXPECT_TRUE(view->state()->values().cancelledPlanOpenKeys.isEmpty());
}

TEST_F(HostTest, TheSourceFileCheckReadsTheFilesEachTimeAndTrustsAFailedRead)
{
    const auto view = host(AssessmentLaunchRequest{.target = AssessmentLaunchRequest::QuizTarget{.quizId = "q"}});
    // The four answers are used up in order, one for each check. A result kept from an earlier
    // check would leave some unused and fail the test, and so would a fifth read.
    EXPECT_CALL(*files, fetchSetFilesWithPlanConfig(setId))
        .WillOnce(Return(QList<SetFile>{}))
        .WillOnce(Return(QList<SetFile>{SetFile{.id = QStringLiteral("aa")}, SetFile{.id = QStringLiteral("bb")}}))
        .WillOnce(Return(QList<SetFile>{SetFile{.id = QStringLiteral("AA")}}))
        .WillOnce([](const QString&) -> QList<SetFile> { throw std::runtime_error("offline"); });
    // In turn: no files gives false, "aa" among the files gives true, "AA" gives false because
    // case counts, and a read that throws gives true, so being offline does not make the source
    // look deleted.
    for (const bool expected : {false, true, false, true}) {
        std::optional<bool> answer;
        view->checkSourceFile(QStringLiteral("aa"), [&](bool exists) { answer = exists; });
        // The callback writes to this pass's local variable, so the pass waits for it before going
        // on.
        ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, expected);
    }
}

TEST(HostPayloads, ContinuingToStudyAsksForTheNextTaskOnly)
{
    // The extra 500 ms show that the start time is written in whole seconds: 09:15:00.500 becomes
    // "09:15:00Z".
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 15, 0, 500), QTimeZone::utc());
    // The request id is a fixed prefix followed by the receipt id, with no time in it, and the
    // generation 3 is passed on as it came.
    EXPECT_EQ(AssessmentSessionHost::continueStudyingPayload(QStringLiteral("receipt-7"), 3, now),
              (SubjectTabPayload{.observedProgressResetGeneration = 3,
                                 .startNextTask = StartNextPlanTaskInput{
                                     .clientStartedAt = QStringLiteral("2025-03-04T09:15:00Z"),
                                     .clientSource = QStringLiteral("iosQuizCompletionNavigation"),
                                     .clientRequestId = QStringLiteral("ios-quiz-next:receipt-7"),
                                 }}));
}

TEST(HostPayloads, AnExcerptFromTheSourceBecomesAChatDraftAtItsPage)
{
    // Only the teach intent sets chatTeaching; asking, quiz and flashcards all become ordinary
    // chat drafts.
    for (const auto& [intent, teaching] : {std::pair{PdfExcerptIntent::teach, true}, std::pair{PdfExcerptIntent::askSorvel, false},
                                           std::pair{PdfExcerptIntent::quiz, false}, std::pair{PdfExcerptIntent::flashcards, false}}) {
        // The page comes from the excerpt and the draft from seedText; the selected text "cell"
        // appears nowhere in the expected payload.
        const PdfExcerptHandoff handoff{.intent = intent,
                                        .excerpt = {.selectedText = "cell", .pageNumber = 4},
                                        .fileHash = QStringLiteral("hash"),
                                        .seedText = QStringLiteral("Excerpt (p. 4)")};
        EXPECT_EQ(QuizSupportSheets::excerptPayload(handoff),
                  (SubjectTabPayload{.fileHash = QStringLiteral("hash"),
                                     .page = 4,
                                     .chatDraft = QStringLiteral("Excerpt (p. 4)"),
                                     .chatTeaching = teaching}));
    }
    // Pages count from 1 and indexes from 0, so page 7 gives 6. Targets below 1 are held at the
    // first page: 0 and -2 both give 0.
    for (const auto& [target, index] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{-2, 0}, std::pair{7, 6}})
        EXPECT_EQ(QuizSupportSheets::pageIndex(QuizPdfSourceRequest{.targetPage = target}), index) << target;
}

TEST(QuizzesPlacePayloads, NameAQuizOrAPlanTaskToLaunch)
{
    // The tap lies 30 seconds before now, so the checks below can tell which of the two times a
    // request carries.
    const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
    const QDateTime tapped = now.addSecs(-30);
    SubjectPlanTask other = task(QStringLiteral("task-9"));
    const PlanQuizLaunchRequest launch{.offeredTask = task(), .tappedAt = tapped};
    const PlanQuizLaunchRequest foreign{.offeredTask = other, .tappedAt = tapped};

    EXPECT_EQ(QuizzesTabView::launchRequest(std::nullopt, now), std::nullopt);
    // An id of blanks counts as no quiz, and with no task named either there is nothing to launch.
    EXPECT_EQ(QuizzesTabView::launchRequest(SubjectTabPayload{.quizId = "  "}, now), std::nullopt);

    // A quiz wins over a task and keeps the task as the requested one; a photo only for "photo".
    const auto quiz = QuizzesTabView::launchRequest(
        SubjectTabPayload{.quizId = " q1 ", .questionId = "e1", .answerMode = "photo", .planTaskId = "task-1",
                          .observedProgressResetGeneration = 2},
        now);
    ASSERT_TRUE(quiz);
    // The id loses its outer blanks, " q1 " becoming "q1". This payload carries no planLaunch, so
    // the tap time falls back to now.
    EXPECT_EQ(*quiz, (AssessmentLaunchRequest{.target = AssessmentLaunchRequest::QuizTarget{.quizId = "q1",
                                                                                           .requestedPlanTaskId = "task-1",
                                                                                           .observedProgressResetGeneration = 2},
                                              .tappedAt = now,
                                              .photoAnswerQuestionId = "e1"}));
    // The mode must match exactly: a capital letter or a leading blank is enough to drop the photo
    // question. The quiz id is set, so each call returns a request and can be dereferenced
    // directly.
    for (const char* mode : {"Photo", " photo", "text"})
        EXPECT_EQ(QuizzesTabView::launchRequest(SubjectTabPayload{.quizId = "q1", .questionId = "e1", .answerMode = mode}, now)
                      ->photoAnswerQuestionId,
                  std::nullopt)
            << mode;

    // A task takes the offered task only when it is that task's, the tap time in any case.
    const auto planned = QuizzesTabView::launchRequest(SubjectTabPayload{.planTaskId = " task-1 ", .planLaunch = launch}, now);
    ASSERT_TRUE(planned && planned->target.planTask());
    EXPECT_EQ(planned->target.planTask()->taskId, QStringLiteral("task-1"));
    // The ids are compared after trimming, so " task-1 " still matches the offered "task-1" and
    // keeps its task.
    EXPECT_EQ(planned->target.planTask()->offeredTask, task());
    EXPECT_EQ(planned->tappedAt, tapped);
    // The payload names task-1 but the launch offers task-9: the request stays with task-1,
    // without an offered task, and still takes 11:59:30 as its tap time.
    const auto mismatched = QuizzesTabView::launchRequest(SubjectTabPayload{.planTaskId = "task-1", .planLaunch = foreign}, now);
    ASSERT_TRUE(mismatched && mismatched->target.planTask());
    EXPECT_EQ(mismatched->target.planTask()->offeredTask, std::nullopt);
    EXPECT_EQ(mismatched->tappedAt, tapped);
}

} // namespace
