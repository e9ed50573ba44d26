/*
 * Runs the demo subject's quizzes place in a shown window and checks how quizzes and uploads are
 * opened and left. The fixture plays the workspace: it holds the pending payload, hands the place
 * a fresh context on each change, and records the tab changes the place asks for. Feature log
 * events are gathered through a sink, which lets a test see decisions that leave no mark on the
 * screen. The tests click or press controls by object name and pump events until the expected
 * screen is there, then let things settle before they check that nothing more happened.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"
#include "SorvelPlaces/Quizzes/QuizzesTabView.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The demo subject's quizzes place as the workspace's factory makes it, its context kept as the
// workspace keeps its pending payload.
class QuizzesPlaceTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Written from the workers' threads too.
        FeatureLog::setSink([this](const QString&, const QString& event, const QString&) {
            std::lock_guard lock(eventsMutex);
            events << event;
        });
    }
    void TearDown() override
    {
        // The sink captures the fixture, so it is taken away while the fixture still exists. The
        // place goes before the base class tears down the session it was built on.
        FeatureLog::flush();
        FeatureLog::setSink(nullptr);
        place.reset();
        SessionFixture::TearDown();
    }

    // Starts the session in demo mode and shows the place with this payload pending. The payload
    // is stored before the context is made, since context() copies it from there; the window is
    // exposed on return, so controls can be clicked.
    QuizzesTabView& open(std::optional<SubjectTabPayload> payload)
    {
        start();
        session->enterDemoMode();
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
        pending = std::move(payload);
        place.reset(qobject_cast<QuizzesTabView*>(makeQuizzesTabHost(context(), dependencies, scope->uploadSessions())));
        place->resize(900, 800);
        place->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(place.get()));
        return *place;
    }

    // The payload is a snapshot of what is pending now, so a later change reaches the place only
    // through another context. The callbacks capture the fixture and must not be called after it
    // is gone.
    SubjectQuizzesTabContext context()
    {
        return SubjectQuizzesTabContext{
            .setId = QStringLiteral("demo-set-1"),
            .payload = pending,
            // As the workspace does, the place is handed the cleared payload at once.
            .onConsumePayload = [this] {
                ++consumed;
                // This runs inside the place's own call, so apply() is entered again before the
                // consuming call has returned.
                deliver(std::nullopt);
            },
            .onSelectTab = [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
                EXPECT_EQ(place->currentScreen(), place->listView()) << "the quiz screen has gone first";
                selected << std::pair{tab, payload};
            },
        };
    }

    // What the workspace does on each change of its pending payload.
    void deliver(std::optional<SubjectTabPayload> payload)
    {
        // Stored first, because context() reads the pending payload.
        pending = std::move(payload);
        place->apply(context());
    }

    // A failed assertion here returns from this helper only; the test itself goes on to its next
    // step.
    static void click(QWidget* root, const QString& name) { ASSERT_TRUE(clickShown(root, name)) << name.toStdString(); }

    SubjectWorkspaceDependencies dependencies;
    std::unique_ptr<QuizzesTabView> place;
    std::optional<SubjectTabPayload> pending;
    // Counts the times the place reported a payload as used, ignored repeats included.
    int consumed = 0;
    // The tab changes asked for, in order; while it is empty the place has not sent the user
    // elsewhere.
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
    // Tells whether the event was logged at any time since the fixture was set up; it says nothing
    // about order or count. The flush comes before the lock because the sink takes the same mutex,
    // and flushing while holding it could block.
    bool logged(const QString& event)
    {
        FeatureLog::flush();
        std::lock_guard lock(eventsMutex);
        return events.contains(event);
    }
    std::mutex eventsMutex;
    QStringList events;
};

TEST(QuizzesPlacePayloadLog, NamesTheTrimmedIdsAndNilForWhatIsMissingOrBlank)
{
    using Fields = QMap<QString, QString>;
    // Text fields are trimmed first, and what is then empty reads "nil": " \n" and "" both give
    // "nil", while "\tH" gives "H". The page is a number and is written as it stands, so 0 and -4
    // are not taken for missing.
    const struct {
        const char* name;
        std::optional<SubjectTabPayload> payload;
        Fields expected;
    } cases[] = {
        {"none",
         std::nullopt,
         {{"setId", "s1"}, {"hasPayload", "false"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "nil"}, {"page", "nil"}}},
        {"empty",
         SubjectTabPayload{},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "nil"}, {"page", "nil"}}},
        {"blank and spaced",
         SubjectTabPayload{.quizId = " \n", .questionId = " e1 ", .answerMode = "photo ", .planTaskId = "",
                           .fileHash = "\tH", .page = 0},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "e1"},
          {"answerMode", "photo"}, {"fileHash", "H"}, {"page", "0"}}},
        {"full",
         SubjectTabPayload{.quizId = "q1", .planTaskId = "task-1", .fileHash = "abc", .page = -4},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "q1"}, {"planTaskId", "task-1"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "abc"}, {"page", "-4"}}},
    };
    // Whole maps are compared, so an additional or absent key fails a case as surely as a wrong
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(QuizzesTabView::payloadLogFields(QStringLiteral("s1"), c.payload), c.expected) << c.name;
}

} // namespace

TEST_F(QuizzesPlaceTest, APlanTaskPayloadOpensOneHostARepeatIsIgnoredAndBackToHomeReturnsAfterThePop)
{
    // A task the demo plan does not have, so that its admission fails.
    const SubjectTabPayload task{.planTaskId = QStringLiteral("task-gone"), .observedProgressResetGeneration = 4};
    QuizzesTabView& view = open(task);
    ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() != nullptr; }));
    // Kept so that the repeated launch can be shown to leave this very host in place, not an equal
    // new one.
    AssessmentSessionHost* host = view.openQuiz();
    // Opening consumed the payload once; the fixture answered with an empty one, which is the
    // "payload.empty" event checked below.
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(view.currentProgressResetGeneration(), 4);
    EXPECT_TRUE(logged(QStringLiteral("quiz.plan.deeplink.received")));
    EXPECT_EQ(view.listView()->viewModel()->initialQuizId(), std::nullopt) << "a plan task is not the list's quiz";

    // The workspace cleared the consumed payload; the same launch delivered again is ignored.
    EXPECT_TRUE(logged(QStringLiteral("quiz.tab.payload.empty")));
    deliver(task);
    EXPECT_TRUE(logged(QStringLiteral("quiz.plan.deeplink.duplicate_ignored")));
    EXPECT_EQ(view.openQuiz(), host) << "the quiz runs on";
    // The ignored repeat is consumed as well, so it does not stay pending in the workspace.
    EXPECT_EQ(consumed, 2);
    EXPECT_TRUE(selected.isEmpty());

    // The plan refuses the admission; "Back to Home" leaves the quiz.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* preparation = host->findChild<PlannedQuizPreparationView*>();
        return preparation && preparation->isVisible() && preparation->fields().isFailure;
    }, std::chrono::seconds(10)));
    click(host, QStringLiteral("quiz.plan.back"));
    ASSERT_TRUE(processEventsUntil([&] { return !selected.isEmpty(); }));
    // Waiting on after the first tab change gives a second one time to arrive, so that the count
    // of one means something.
    settleOrFail();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().first, SubjectTab::home);
    EXPECT_EQ(selected.first().second, std::nullopt);
    EXPECT_EQ(view.openQuiz(), nullptr);
    EXPECT_FALSE(view.activeRequest());
}

TEST_F(QuizzesPlaceTest, UploadingAPdfPushesTheSubjectsUploadScreenAndBackReturnsToTheList)
{
    QuizzesTabView& view = open(std::nullopt);
    // The same object is expected, not just an equal one: the session's model for this set is what
    // the place must show.
    EXPECT_EQ(view.uploadViewModel(),
              environment->sessionScope()->uploadSessions().viewModelForSet(QStringLiteral("demo-set-1")))
        << "the quizzes place works on the subject's one upload model";
    EXPECT_TRUE(logged(QStringLiteral("quiz.tab.payload.empty")));
    click(&view, QStringLiteral("quiz.list.upload"));
    // Not waited for: the upload screen has to be up by the time the click returns. The way back
    // below is given time.
    ASSERT_TRUE(view.showingUploadFlow());
    auto* screen = view.findChild<UploadView*>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->accepts(), UploadSourceKind::pdf);
    EXPECT_FALSE(screen->offersWarmup());
    click(&view, QStringLiteral("quizzes.back"));
    // Both conditions are needed, since the flow's flag and the screen on top are separate pieces
    // of state.
    ASSERT_TRUE(processEventsUntil([&] { return !view.showingUploadFlow() && view.currentScreen() == view.listView(); }));
    EXPECT_TRUE(selected.isEmpty()) << "nothing leaves the place";
}

// The quiz's two ways back, the toolbar's "Leave quiz" and the question bar's exit, both return to
// the list the quiz was opened from; only Home on the finished quiz goes on to the plan.
TEST_F(QuizzesPlaceTest, BothWaysOutOfAQuizReturnToTheListAndHomeGoesToThePlan)
{
    QuizzesTabView& view = open(std::nullopt);
    // Home has to come last: the first two ways expect no tab change at all, and the record is not
    // emptied between rounds.
    for (const char* wayBack : {"assessment.exit", "quiz.header.exit", "quiz.completed.home"}) {
        SCOPED_TRACE(wayBack);
        click(&view, QStringLiteral("quiz.list.start.demo-quiz-1"));
        ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() != nullptr; }));
        AssessmentSessionHost* host = view.openQuiz();
        const QString way = QString::fromLatin1(wayBack);
        // The toolbar's exit is tried on whatever the quiz shows first. The other two controls
        // belong to a question or to the finished screen, so the quiz has to be started for them.
        if (way != QLatin1String("assessment.exit")) {
            // Opened before, the quiz starts at once at its first question.
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.option.q1.Nucleus") || shownWidget("quiz.setup.start"); }));
            if (shownWidget("quiz.setup.start"))
                click(host, QStringLiteral("quiz.setup.start"));
        }
        // The finished screen is reached by answering both questions, a choice and then a written
        // answer.
        if (way == QLatin1String("quiz.completed.home")) {
            // An option that is shown but disabled or not yet laid out would swallow or miss the
            // click, so its state and width are checked too.
            ASSERT_TRUE(processEventsUntil([&] {
                QWidget* option = shownWidget("quiz.option.q1.Nucleus");
                return option && option->isEnabled() && option->width() > 0;
            }));
            // Looks the button up on each poll, since the next question may bring a different
            // widget of the same name.
            const auto sureEnabled = [] {
                QWidget* sure = shownWidget("quiz.footer.sure");
                return sure && sure->isEnabled();
            };
            click(host, QStringLiteral("quiz.option.q1.Nucleus"));
            ASSERT_TRUE(processEventsUntil(sureEnabled));
            click(host, QStringLiteral("quiz.footer.sure"));
            // The streamed lambda runs only if the assertion fails; it then lists the quiz
            // controls that are visible, to show where the quiz got stuck.
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.footer.next"); })) << [&] {
                QStringList names;
                for (QWidget* w : host->findChildren<QWidget*>())
                    if (w->isVisible() && w->objectName().startsWith("quiz."))
                        names << w->objectName();
                return names.join(",").toStdString();
            }();
            click(host, QStringLiteral("quiz.footer.next"));
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.longAnswer.editor"); }));
            QTest::keyClicks(shownWidget("quiz.longAnswer.editor"), QStringLiteral("Two cells, then four."));
            ASSERT_TRUE(processEventsUntil(sureEnabled));
            click(host, QStringLiteral("quiz.footer.sure"));
        }
        // On the home way this also waits for the second answer to be dealt with, as the control
        // belongs to the finished screen.
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget(way) != nullptr; }));
        click(host, way);
        ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() == nullptr && view.currentScreen() == view.listView(); }));
        // Gives a late tab change time to show up before the record is checked.
        settleOrFail();
        if (way == QLatin1String("quiz.completed.home")) {
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.first().first, SubjectTab::home);
        } else {
            EXPECT_TRUE(selected.isEmpty()) << "the list stays";
        }
    }
}

// A quiz opened from its row by the keyboard and left by any of its ways back to the list (from its
// setup, from a question by the toolbar's Leave or the question bar's exit, from its finished
// screen) gives the keyboard back to that row's Start, ringed, not to "Make Quizzes".
TEST_F(QuizzesPlaceTest, EveryWayBackToTheListLandsOnTheQuizLeft)
{
    QuizzesTabView& view = open(std::nullopt);
    // QApplication::focusWidget() gives nothing while no window of the application is active, so
    // the focus checks below need this window active first.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const QString startName = QStringLiteral("quiz.list.start.demo-quiz-1");
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"); };
    // Gives the control the keyboard with its ring and presses Space, so no mouse event takes part
    // in opening or leaving the quiz. A missing control ends the lambda, not the test.
    const auto press = [](const QString& name) {
        QWidget* control = shownWidget(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        KeyboardConventions::giveKeyboardWithRing(control);
        QTest::keyClick(control, Qt::Key_Space);
    };
    const auto sureEnabled = [] {
        QWidget* sure = shownWidget("quiz.footer.sure");
        return sure && sure->isEnabled();
    };
    // The number says how far to go: -1 leaves without pressing Start, 0 starts and leaves at the
    // first question, and 2 answers both. The setup row comes first, while the quiz has not been
    // started yet.
    const struct {
        const char* way;
        const char* control;
        int answered; // questions answered before leaving (2: the quiz finished)
    } ways[] = {
        {"Leave quiz from its setup", "assessment.exit", -1},
        {"Leave quiz from a question", "assessment.exit", 0},
        {"the question bar's exit", "quiz.header.exit", 0},
        {"Leave quiz from the finished quiz", "assessment.exit", 2},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget(startName) != nullptr; }));
        // Focus moves left over from the last round must be done before the row is pressed, or
        // they could take the keyboard away again.
        settleOrFail();
        press(startName);
        ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() != nullptr; }));
        AssessmentSessionHost* host = view.openQuiz();
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.option.q1.Nucleus") || shownWidget("quiz.setup.start"); }));
        // With -1 the setup is left as it is; otherwise Start is pressed if the quiz did not open
        // at its question by itself.
        if (way.answered >= 0 && shownWidget("quiz.setup.start"))
            press(QStringLiteral("quiz.setup.start"));
        // Same path as in the test above, but by keyboard: choose, confirm, next, write, confirm.
        if (way.answered == 2) {
            ASSERT_TRUE(processEventsUntil([&] {
                QWidget* option = shownWidget("quiz.option.q1.Nucleus");
                return option && option->isEnabled() && option->width() > 0;
            }));
            press(QStringLiteral("quiz.option.q1.Nucleus"));
            ASSERT_TRUE(processEventsUntil(sureEnabled));
            press(QStringLiteral("quiz.footer.sure"));
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.footer.next"); }));
            press(QStringLiteral("quiz.footer.next"));
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.longAnswer.editor"); }));
            QTest::keyClicks(shownWidget("quiz.longAnswer.editor"), QStringLiteral("Two cells, then four."));
            ASSERT_TRUE(processEventsUntil(sureEnabled));
            press(QStringLiteral("quiz.footer.sure"));
            // The toolbar's exit can be on screen during a question too, so waiting for it alone
            // would not prove that the quiz is finished. This control marks the finished screen.
            ASSERT_TRUE(processEventsUntil([&] { return shownWidget("quiz.completed.continue"); }));
        }
        ASSERT_TRUE(processEventsUntil([&] { return shownWidget(way.control) != nullptr; }));
        settleOrFail();
        press(QString::fromLatin1(way.control));
        // The closed quiz and the list on top are both awaited, because focus is judged on the
        // list.
        ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() == nullptr && view.currentScreen() == view.listView(); }));
        settleOrFail();
        // Settling first matters here: the focus checked is the one that stays, not one passed
        // through on the way back.
        EXPECT_EQ(focusName(), startName);
        EXPECT_TRUE(QApplication::focusWidget() && KeyboardConventions::hasRing(QApplication::focusWidget()));
        EXPECT_TRUE(selected.isEmpty()) << "the list stays";
        (void)host;
    }
}

// A quiz opened by a link (the dashboard's or a plan's Start), which no control of the list opened,
// left by the keyboard: the keyboard goes to that quiz's row all the same, not to "Make Quizzes".
TEST_F(QuizzesPlaceTest, AQuizOpenedByALinkLeftLandsOnItsRow)
{
    // The payload names the quiz, so the place opens it without any row having held the keyboard
    // before.
    QuizzesTabView& view = open(SubjectTabPayload{.quizId = QStringLiteral("demo-quiz-1")});
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The host exists before its toolbar need be visible, so the exit control is waited for as
    // well.
    ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() != nullptr && shownWidget("assessment.exit"); }));
    settleOrFail();
    QWidget* exit = shownWidget("assessment.exit");
    KeyboardConventions::giveKeyboardWithRing(exit);
    QTest::keyClick(exit, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return view.openQuiz() == nullptr && view.currentScreen() == view.listView(); }));
    settleOrFail();
    QWidget* focus = QApplication::focusWidget();
    // Without a focus widget the name compared is empty, so the test reports a mismatch instead of
    // dereferencing null.
    EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("quiz.list.start.demo-quiz-1"));
    EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus));
}
