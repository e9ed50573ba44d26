/*
 * Drives the app's main window through clicks, keys, links and router calls, and checks the
 * screens, the path and the menu that come of it. openMain() starts the fixture's environment,
 * enters demo mode and shows the window; after that the router's path and the stack of screens
 * have to move together. Much of the content is loaded while events run, so checks on it come
 * after processEventsUntil() or settleOrFail(). Two tests need no window: one for the keys of the
 * review tab preferences, one for merging the subject listing with the planner home.
 */
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelAppShared/Root/AppNavigationMenu.h"
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelAppShared/TabHosts/UserDefaultsReviewTabPreferencesRepository.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScopeChip.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "SorvelFeatureSubjects/Library/LibraryListView.h"
#include "SorvelFeatureSubjects/NewSubjectSheet.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Settle.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The subjects the navigation menu lists: the session's planner-home store's.
QList<PlannerHomeSubjectSummary> menuSubjects(SessionScope& scope)
{
    // A store that has no subjects to give yet reads as an empty list here, so a wait for a count
    // covers that state too.
    return scope.plannerHomeStore()->subjects().value_or(QList<PlannerHomeSubjectSummary>{});
}

} // namespace

namespace {

class MainWindowTest : public SessionFixture {
protected:
    // A demo session with the main window on screen.
    AppMainView& openMain()
    {
        AppEnvironment& env = start();
        session->enterDemoMode();
        // gtest's fatal assertions need a function returning void, and this one returns a
        // reference, so a failure here is reported without ending the test.
        EXPECT_TRUE(env.sessionScope());
        main = std::make_unique<AppMainView>(&env);
        main->resize(1360, 860);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        return *main;
    }
    AppRouter& router() { return environment->router(); }
    QList<Route> path() const { return environment->router().path(); }

    static void click(QWidget* root, const QString& name)
    {
        auto* button = root->findChild<QAbstractButton*>(name);
        // A button that is not found ends only this helper; the calling test runs on after the
        // failure.
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void TearDown() override
    {
        // The window was given a pointer to the environment, so it has to go before the fixture
        // takes the environment down.
        main.reset();
        SessionFixture::TearDown();
    }

    // A name typed and the first day the sheet offers picked, as the learner fills the sheet.
    void fillNewSubject(AppMainView& view, const QString& name)
    {
        NewSubjectSheet* sheet = view.newSubjectSheet();
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(sheet->findChild<QLineEdit*>("newSubject.name"), name);
        // The date is set on the view model, not through a control of the sheet. That model
        // belongs to the session's scope, and the sheet's create button follows it.
        NewSubjectViewModel& model = environment->sessionScope()->newSubjectViewModel();
        model.setExamDate(model.earliestExamDate());
    }

    // The demo keeps a created subject's exam date, so the sheet closes on it with no notice to read.
    void expectMadeWithoutANotice(AppMainView& view)
    {
        // The sheet may be deleted or just hidden once the subject is made, and either counts as
        // closed.
        ASSERT_TRUE(processEventsUntil([&] { return !view.newSubjectSheet() || !view.newSubjectSheet()->isVisible(); }));
        EXPECT_FALSE(view.newSubjectSheet() && view.newSubjectSheet()->noticeAlert());
    }

    std::unique_ptr<AppMainView> main;
};

// Paths are compared by value in these tests, and a payload with every field absent is not the
// same as no payload: the stack builds a new screen when one takes the place of the other.
Route subject(const QString& setId, SubjectTab tab = SubjectTab::home,
              std::optional<SubjectTabPayload> payload = std::nullopt)
{
    return Route(Route::Subject{setId, tab, std::move(payload)});
}

Route results(const QString& setId) { return Route(Route::QuizResults{{setId, QStringLiteral("e1")}}); }

Route quiz(const QString& setId)
{
    return Route(Route::Assessment{setId, {AssessmentLaunchRequest::QuizTarget{QStringLiteral("q1")}, {}, {}, {}}});
}

PlannerHomeSubjectSummary summary(const QString& id, const QString& title, bool hasPlan, qint64 done = 0, qint64 todo = 0)
{
    PlannerHomeSubjectSummary subject;
    subject.subjectId = id;
    subject.title = title;
    subject.hasPlan = hasPlan;
    subject.today.completedTaskCount = done;
    subject.today.todoTaskCount = todo;
    return subject;
}

} // namespace

TEST_F(MainWindowTest, TheDemoSessionShowsTheMenuAndALinkOpensTheWorkspaceOnItsPlace)
{
    AppEnvironment& env = start();
    // Uses the root view instead of openMain(), because this test begins signed out and enters the
    // demo by the button of the sign-in screen.
    SorvelAppRootView root(&env);
    root.resize(1360, 860);
    root.show();
    session->assign(AuthSessionState::signedOut());
    click(&root, "auth.demo");
    ASSERT_TRUE(processEventsUntil([&] {
        auto* menu = root.findChild<QWidget*>("nav.menu");
        return menu && menu->isVisible();
    }));
    for (const char* name : {"mac.sidebar", "nav.menu", "nav.dashboard", "nav.newSubject", "nav.chatSettings", "you.tab",
                             "settings.appearance", "nav.signOut", "dashboard"})
        EXPECT_NE(root.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(root.findChild<SorvelButton*>("nav.dashboard")->property("selected").toBool());

    // The link's path names the subject, its query the tab and the plan task. The workspace is the
    // current screen as soon as the call returns; only its becoming visible is waited for.
    env.handleIncomingURL(QUrl("sorvel://subjects/demo-set-3?tab=flashcards&planTaskId=t1"));
    auto* mainView = root.findChild<AppMainView*>();
    ASSERT_NE(mainView, nullptr);
    auto* workspace = qobject_cast<SubjectReviewView*>(mainView->currentScreen());
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return workspace->isVisible(); }));
    EXPECT_EQ(workspace->selectedTab(), SubjectTab::flashcards);
    EXPECT_EQ(workspace->content()->objectName(), QStringLiteral("subject.place.flashcards"));
    // The flashcards side opens the plan task's review at once and consumes the request.
    auto* flashcards = qobject_cast<FlashcardsTabView*>(workspace->content());
    ASSERT_NE(flashcards, nullptr);
    EXPECT_NE(qobject_cast<FlashcardReviewerView*>(flashcards->currentScreen()), nullptr);
    EXPECT_FALSE(workspace->viewModel()->payload().has_value());
    for (const char* name : {"subject.header", "subject.title", "subject.tab.home", "subject.tab.documents",
                             "subject.tab.flashcards", "subject.tab.quizzes", "subject.settings", "nav.back"})
        EXPECT_NE(root.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(mainView->menu()->currentSubjectId(), QStringLiteral("demo-set-3"));
    EXPECT_FALSE(root.findChild<SorvelButton*>("nav.dashboard")->property("selected").toBool());
}

TEST_F(MainWindowTest, IdsFromLinksStayInsideTheirPreferenceKeys)
{
    AppMainView& view = openMain();
    // %2F decodes to a slash, so the subject's id arrives as ../../escape. The workspace keeps it
    // unchanged, and the preferences have to hold it as part of a key.
    environment->handleIncomingURL(QUrl("sorvel://subjects/..%2F..%2Fescape?fileHash=..%2Fx&planTaskId=a/b&quizId=%2F"));
    auto* workspace = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->viewModel()->setId(), QStringLiteral("../../escape"));
    // A file hash names files on the device, so one that could leave its folder is not taken.
    EXPECT_EQ(workspace->viewModel()->payload()->fileHash, std::nullopt);
    EXPECT_EQ(workspace->viewModel()->payload()->planTaskId, QStringLiteral("a/b"));
    // Choosing a tab saves it as the subject's last one, which writes the key read below:
    // review.tab, the demo's uid, then the id as it came.
    click(workspace, "subject.tab.quizzes");
    // The demo session's own preferences, which go with it.
    EXPECT_EQ(environment->sessionScope()->dependencies().infra.userDefaults->string(
                  PreferenceKey{QStringLiteral("review.tab.demo.../../escape")}),
              QStringLiteral("quizzes"));
    // The preferences are one file; no id became a path of its own.
    const QDir directory = QFileInfo(preferences.store()->defaults()->filePath()).dir();
    EXPECT_EQ(directory.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).filter(QStringLiteral("escape")), QStringList{});
}

TEST_F(MainWindowTest, MenuActionsAndPathChangesMoveTheDetailColumn)
{
    AppMainView& view = openMain();
    // Two subjects on the path, with b on top, so that the menu can be seen to follow the topmost
    // route and not the first.
    router().setPath({subject("a"), results("a"), subject("b", SubjectTab::chat)});
    // The settings are shown without a route of their own: the path keeps its three entries under
    // them, and closing them needs no pop.
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::settings));
    EXPECT_TRUE(view.showingSettings());
    EXPECT_EQ(view.currentScreen()->objectName(), QStringLiteral("app.settings"));
    EXPECT_EQ(path().size(), 3);
    EXPECT_TRUE(view.menu()->isSettingsSelected());

    environment->handleIncomingURL(QUrl("sorvel://subjects/b/quiz-results/e2"));
    EXPECT_FALSE(view.showingSettings()) << "anything that navigates closes the settings";
    EXPECT_EQ(path().size(), 4);
    EXPECT_EQ(view.pushedScreens().size(), 4);
    // A route to quiz results names its subject, and so does the quiz route further down, so the
    // menu goes on marking the subject under either.
    EXPECT_EQ(view.menu()->currentSubjectId(), QStringLiteral("b"));

    router().setPath({});
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::settings));
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::dashboard));
    EXPECT_FALSE(view.showingSettings()) << "the dashboard closes the settings even on an empty path";

    router().setPath({subject("a"), quiz("a")});
    EXPECT_EQ(view.menu()->currentSubjectId(), QStringLiteral("a"));
    // Choosing a subject in the menu replaces the whole path: the two routes of a give way to a
    // single one of c.
    view.perform(AppNavigationAction::subject(QStringLiteral("c")));
    EXPECT_EQ(path(), QList<Route>{subject("c")});

    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::chatSettings));
    ASSERT_NE(view.chatSettingsSheet(), nullptr);
    click(view.chatSettingsSheet(), "chatSettings.done");
    EXPECT_TRUE(processEventsUntil([&] { return view.chatSettingsSheet() == nullptr; }));

    // Closing the new-subject sheet without a subject pushes nothing.
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    ASSERT_NE(view.newSubjectSheet(), nullptr);
    view.newSubjectSheet()->cancelButton()->click();
    // The cancelled sheet is gone with no events run in between, unlike the chat settings above,
    // whose closing is waited for.
    EXPECT_EQ(view.newSubjectSheet(), nullptr);
    EXPECT_EQ(path(), QList<Route>{subject("c")});
}

TEST_F(MainWindowTest, TheStackKeepsScreensWhoseRouteKeepsItsIdentity)
{
    AppMainView& view = openMain();
    router().push(subject("a"));
    // Kept to tell by identity whether going back shows the same screen again, with the state it
    // had, or one built anew.
    QWidget* first = view.currentScreen();
    // The same subject on another tab is a new screen above; going back shows the first again.
    router().push(subject("a", SubjectTab::quizzes));
    EXPECT_NE(view.currentScreen(), first);
    click(&view, "nav.back");
    EXPECT_EQ(view.currentScreen(), first);
    EXPECT_EQ(path(), QList<Route>{subject("a")});
    // A changed value at a position builds that screen afresh.
    router().setPath({subject("a", SubjectTab::home, SubjectTabPayload{})});
    EXPECT_NE(view.currentScreen(), first);

    // A quiz: continuing replaces it with the plan, an excerpt opens the chat above it, exit closes it.
    router().setPath({subject("a")});
    router().showAssessment("a", {AssessmentLaunchRequest::QuizTarget{QStringLiteral("q1")}, {}, {}, {}});
    auto* host = qobject_cast<AssessmentSessionHost*>(view.currentScreen());
    ASSERT_NE(host, nullptr);
    // Calls the host's action directly, so no question has to be answered first. The excerpt's
    // chat goes above the quiz, which makes three routes: subject, quiz, chat.
    host->actions().onExcerptHandoff(SubjectTabPayload{.quizId = QStringLiteral("q1")});
    EXPECT_EQ(path().size(), 3);
    EXPECT_EQ(path().last().as<Route::Subject>()->tab, SubjectTab::chat);
    click(&view, "nav.back");
    ASSERT_EQ(view.currentScreen(), host) << "going back returns to the quiz";
    host->actions().onContinueStudying(SubjectTabPayload{});
    // The plan has taken the quiz's place at the second position, so there is no quiz left to go
    // back to. Leaving by the exit button below removes just the quiz, from three routes to two.
    EXPECT_EQ(path(), (QList<Route>{subject("a"), subject("a", SubjectTab::home, SubjectTabPayload{})}));

    router().showAssessment("a", {AssessmentLaunchRequest::QuizTarget{QStringLiteral("q2")}, {}, {}, {}});
    click(view.currentScreen(), "assessment.exit");
    EXPECT_EQ(path().size(), 2);
}

TEST_F(MainWindowTest, ChangesOfTheSubjectsOnTheRoadReachTheListsOfSubjects)
{
    // No subject has build metadata here, so every workspace finds its subject missing.
    auto sets = std::make_shared<MockFlashcardSetsRepository>();
    // Atomic, so the count holds whichever thread a fetch runs on.
    std::atomic<int> listings = 0;
    // ON_CALL says what a fetch does without asking for a number of calls. The test compares the
    // count before and after each event instead.
    ON_CALL(*sets, fetchFlashcardSets()).WillByDefault([&] {
        ++listings;
        return QList<FlashcardSet>{};
    });
    // Replaced before openMain(), which begins the session that uses it. The demo's other
    // repositories stay as they are; just these two are swapped.
    dependencies = [this, sets](const AuthenticatedIdentity&) {
        return demoDependencies([sets](SorvelDataRepositoryBundle& repositories) {
            repositories.setFilesRepository = std::make_shared<MockSetFilesRepository>();
            repositories.flashcardSetsRepository = sets;
        });
    };
    AppMainView& view = openMain();
    PlannerHomeStore& store = *environment->sessionScope()->plannerHomeStore();
    // The reads that opening the window starts have to be over, or a late one would be taken for
    // the answer to the first event.
    ASSERT_TRUE(processEventsUntil([&] { return store.isListingSettled() && !store.isLoading(); }));
    settleOrFail();
    const std::shared_ptr<SorvelDomainEventCenter>& road = environment->sessionScope()->events();
    // listed says whether the event has to cause a new fetch of the subjects. An area list with
    // plan alone does not, plan together with subjects does, and Library does not.
    const struct {
        SorvelDomainEvent event;
        bool listed;
    } cases[] = {
        {ChatActionRefresh::eventOf(QStringLiteral("p1"), {QStringLiteral("plan")}, {}), false},
        {ChatActionRefresh::eventOf(QStringLiteral("p2"), {QStringLiteral("plan"), QStringLiteral("subjects")}, {}), true},
        {ChatActionRefresh::eventOf(QStringLiteral("p3"), {QStringLiteral("Library")}, {}), false},
        // The learner's own change, as the subjects' repository posts it.
        {SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, QStringLiteral("a")), true},
    };
    for (const auto& c : cases) {
        const int before = listings;
        road->post(c.event);
        // A fetch that should come gets up to 5 seconds, and the wait ends when it is seen. Where
        // none should come the full 50 ms pass, which is how long the test looks out for a stray
        // one. The result is not checked here, since the next line compares it with what the case
        // expects.
        processEventsUntil([&] { return listings > before; }, std::chrono::milliseconds(c.listed ? 5000 : 50));
        EXPECT_EQ(listings > before, c.listed) << c.event.proposalId.toStdString();
        // A read still running could be counted against the next event.
        ASSERT_TRUE(processEventsUntil([&] { return !store.isLoading(); }));
    }

    // A workspace that found its subject gone has the subjects read again.
    router().push(subject("a"));
    auto* workspace = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return workspace->viewModel()->subjectMissing(); }));
    // Taken after the workspace has found its subject missing, so a read counted below comes later
    // than that.
    const int before = listings;
    click(workspace, "subject.missing.dashboard");
    EXPECT_TRUE(processEventsUntil([&] { return listings > before; }));
    EXPECT_TRUE(path().isEmpty());
}

TEST_F(MainWindowTest, TheMenuListsTheStoresSubjectsAndMarksWhatIsCurrent)
{
    AppMainView& view = openMain();
    // The store's first reads end first, so they cannot replace the home given here.
    PlannerHomeStore& store = *environment->sessionScope()->plannerHomeStore();
    ASSERT_TRUE(processEventsUntil([&] { return store.home() && store.isListingSettled() && !store.isLoading(); }));
    AppNavigationMenu* menu = view.menu();
    QList<AppNavigationAction> actions;
    // A second menu on the same scope that puts its actions in a list. Its entries can be clicked
    // and its state set without moving the main window.
    AppNavigationMenu standalone(environment->sessionScope().get(),
                                 [&](const AppNavigationAction& action) { actions << action; });
    standalone.show();
    // The planned subject of a newer home; the listing's other subjects have no plan.
    PlannerHomeResponse home = *store.home();
    PlannerHomeSubjectSummary biology = summary("demo-set-1", "Biology 101", true, 2, 3);
    // Revision 100 and a time in 2100 place this home after the one the store has read. The second
    // home goes further on both, to 101 and one minute later, so that it takes over in its turn.
    biology.planRevision = 100;
    home.subjects = {biology};
    home.generatedAt = QStringLiteral("2100-01-01T00:00:00Z");
    store.apply(home);

    auto* planned = menu->findChild<SorvelButton*>("subjects.select.demo-set-1");
    auto* unplanned = menu->findChild<SorvelButton*>("subjects.select.demo-set-2");
    ASSERT_TRUE(planned && unplanned);
    EXPECT_EQ(planned->findChild<ThemedText*>("subjects.progress")->text(), QStringLiteral("2 / 5 today"));
    EXPECT_EQ(planned->accessibleDescription(), QStringLiteral("2 of 5 tasks done today"));
    // isVisibleTo() asks whether the text would show if its row did, so the answer does not depend
    // on the menu being on screen.
    EXPECT_FALSE(unplanned->findChild<ThemedText*>("subjects.progress")->isVisibleTo(unplanned));
    EXPECT_EQ(unplanned->accessibleDescription(), QString());
    // The same subjects again, one further on today: their rows stay, updated in place.
    biology = summary("demo-set-1", "Biology 101", true, 3, 2);
    biology.planRevision = 101;
    home.subjects = {biology};
    home.generatedAt = QStringLiteral("2100-01-01T00:01:00Z");
    store.apply(home);
    // The same pointers as before: a row built anew would lose what the widget holds, such as the
    // keyboard focus.
    EXPECT_EQ(menu->findChild<SorvelButton*>("subjects.select.demo-set-1"), planned);
    EXPECT_EQ(menu->findChild<SorvelButton*>("subjects.select.demo-set-2"), unplanned);
    EXPECT_EQ(planned->findChild<ThemedText*>("subjects.progress")->text(), QStringLiteral("3 / 5 today"));
    EXPECT_EQ(planned->accessibleDescription(), QStringLiteral("3 of 5 tasks done today"));

    const auto selected = [&](const char* name) {
        return standalone.findChild<SorvelButton*>(name)->property("selected").toBool();
    };
    // One place at most is marked. With no subject and no settings it is the dashboard; settings
    // win over a current subject, as the third case has both and marks just the account entry. An
    // id that the menu does not list marks nothing, not even the dashboard.
    const struct {
        std::optional<QString> current;
        bool settings;
        bool dashboard;
        bool account;
        bool s1;
    } cases[] = {
        {std::nullopt, false, true, false, false},
        {"demo-set-1", false, false, false, true},
        {"demo-set-1", true, false, true, false},
        {"elsewhere", false, false, false, false},
    };
    for (const auto& c : cases) {
        standalone.setCurrentSubjectId(c.current);
        standalone.setSettingsSelected(c.settings);
        EXPECT_EQ(selected("nav.dashboard"), c.dashboard);
        EXPECT_EQ(selected("you.tab"), c.account);
        EXPECT_EQ(selected("subjects.select.demo-set-1"), c.s1);
        EXPECT_FALSE(selected("nav.newSubject") || selected("nav.chatSettings") || selected("subjects.select.demo-set-2"));
    }
    // Puts the first subject back as the current one after the last case, so the click below shows
    // that a row already selected still sends its action.
    standalone.setCurrentSubjectId(QStringLiteral("demo-set-1"));
    standalone.setSettingsSelected(false);
    click(&standalone, "subjects.select.demo-set-1");
    click(&standalone, "nav.signOut");
    EXPECT_EQ(actions, (QList<AppNavigationAction>{AppNavigationAction::subject("demo-set-1"),
                                                    AppNavigationAction::of(AppNavigationAction::Kind::signOut)}));

    // The theme picker shows and writes the one appearance setting.
    AppearanceSetting::shared().setAppearance(Theme::Appearance::system);
    auto* theme = standalone.findChild<SorvelSegmentedControl*>("settings.appearance");
    // The picker has dark at index 1 and system at index 2. A click on index 1 in this menu has to
    // show in the window's menu as well, because both follow the same shared setting.
    EXPECT_EQ(theme->selectedIndex(), 2);
    QAbstractButton* dark = theme->segments().at(1);
    QTest::mouseClick(dark, Qt::LeftButton, {}, dark->rect().center());
    EXPECT_EQ(AppearanceSetting::shared().appearance(), Theme::Appearance::dark);
    EXPECT_EQ(menu->findChild<SorvelSegmentedControl*>("settings.appearance")->selectedIndex(), 1);
    // The setting is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    AppearanceSetting::shared().setAppearance(Theme::Appearance::system);
}

TEST(ReviewTabPreferencesStoreTest, KeysAreScopedByTheTrimmedUidAndTheSetIdAsGiven)
{
    TemporaryPreferences preferences;
    // Nothing is left of this uid after trimming, and its keys then use the word anonymous in its
    // place.
    UserDefaultsReviewTabPreferencesRepository blank(*preferences.store(), QStringLiteral(" \n "));
    UserDefaultsReviewTabPreferencesRepository spaced(*preferences.store(), QStringLiteral(" u1 "));
    UserDefaultsReviewTabPreferencesRepository plain(*preferences.store(), QStringLiteral("u1"));
    blank.saveLastTab(QStringLiteral("home"), QStringLiteral("a.b"));
    EXPECT_EQ(preferences.store()->string(PreferenceKey{QStringLiteral("review.tab.anonymous.a.b")}), QStringLiteral("home"));
    spaced.savePracticeSide(QStringLiteral("flashcards"), QStringLiteral("../s"));
    // The set's id goes into the key untouched: the three dots here are the separator and the two
    // that begin "../s". The uid was trimmed from " u1 " to "u1", which is why the plain
    // repository reads the same value next.
    EXPECT_EQ(preferences.store()->string(PreferenceKey{QStringLiteral("review.practice.u1.../s.v1")}), QStringLiteral("flashcards"));
    EXPECT_EQ(plain.practiceSide(QStringLiteral("../s")), QStringLiteral("flashcards"));
    // Tab names are stored without a check against the known tabs, so this one comes back as it
    // was saved.
    plain.saveLastTab(QStringLiteral("whatever"), QStringLiteral("s"));
    EXPECT_EQ(spaced.lastTab(QStringLiteral("s")), QStringLiteral("whatever"));
    // Saving no tab clears the stored one, and reading it then gives no value rather than an empty
    // string.
    plain.saveLastTab(std::nullopt, QStringLiteral("s"));
    EXPECT_EQ(plain.lastTab(QStringLiteral("s")), std::nullopt);
}

TEST_F(MainWindowTest, ACreatedSubjectOpensOnItsDocumentsOnceTheSheetHasGone)
{
    AppMainView& view = openMain();
    router().push(subject("a"));
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    NewSubjectSheet* sheet = view.newSubjectSheet();
    ASSERT_NE(sheet, nullptr);
    auto* create = sheet->findChild<SorvelButton*>("newSubject.create");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled()) << "no name yet";
    auto* name = sheet->findChild<QLineEdit*>("newSubject.name");
    ASSERT_NE(name, nullptr);
    fillNewSubject(view, QStringLiteral("  Organic chemistry "));
    ASSERT_TRUE(create->isEnabled());
    // The key goes to the name field and not to the button, so this also shows that Return in the
    // field is enough to create the subject.
    QTest::keyClick(name, Qt::Key_Return); // the default button
    expectMadeWithoutANotice(view);
    ASSERT_TRUE(processEventsUntil([&] { return path().size() == 2; }));
    EXPECT_FALSE(view.newSubjectSheet() && view.newSubjectSheet()->isVisible()) << "pushed once the sheet has closed";
    // path() returns a list by value and as() a pointer into the route, so the route is copied
    // first; a pointer into the temporary list would dangle on the next line.
    const Route top = path().last();
    const auto* opened = top.as<Route::Subject>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->setId.startsWith(QStringLiteral("demo-set-")));
    EXPECT_EQ(opened->tab, SubjectTab::documents);
    EXPECT_EQ(opened->payload, SubjectTabPayload{}) << "present, with every field absent";
    EXPECT_EQ(path().first(), subject("a")) << "pushed on top of what was there";

    // The entries start empty after a subject was handed over.
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    ASSERT_NE(view.newSubjectSheet(), nullptr);
    // The sheet's entries live in a view model that the session's scope keeps. Without clearing
    // them on handover, the name of the last subject would show up in the next sheet.
    EXPECT_TRUE(view.newSubjectSheet()->findChild<QLineEdit*>("newSubject.name")->text().isEmpty());
    view.newSubjectSheet()->cancelButton()->click();
}

TEST_F(MainWindowTest, TheMenuListsTheDemoSubjectsAndACreatedOneAtOnce)
{
    AppMainView& view = openMain();
    const std::shared_ptr<SessionScope> scope = environment->sessionScope();
    // Reads the store at each call, because the list changes when a subject is made further down.
    const auto titles = [&] {
        QStringList listed;
        for (const PlannerHomeSubjectSummary& subject : menuSubjects(*scope))
            listed << subject.title;
        return listed;
    };
    ASSERT_TRUE(processEventsUntil([&] { return !menuSubjects(*scope).isEmpty(); }));
    EXPECT_EQ(titles(), (QStringList{"Biology 101", "Organic Chem", "History: WW2"}));
    QStringList ids;
    for (const PlannerHomeSubjectSummary& subject : menuSubjects(*scope))
        ids << subject.subjectId;
    EXPECT_EQ(ids, (QStringList{"demo-set-1", "demo-set-2", "demo-set-3"}));

    // Each opens its own workspace under its own name.
    click(view.menu(), "subjects.select.demo-set-2");
    auto* workspace = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->viewModel()->setId(), QStringLiteral("demo-set-2"));
    // The id is known as soon as the workspace opens, while the title is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return workspace->viewModel()->subjectTitle() == "Organic Chem"; }));
    EXPECT_FALSE(workspace->viewModel()->subjectMissing());

    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    ASSERT_NE(view.newSubjectSheet(), nullptr);
    fillNewSubject(view, QStringLiteral("Biology"));
    click(view.newSubjectSheet(), "newSubject.create");
    expectMadeWithoutANotice(view);
    ASSERT_TRUE(processEventsUntil([&] { return titles().size() == 4; }));
    // The new subject goes to the end of the list, after the three that were there, and the check
    // on its workspace relies on that by comparing ids with the last one.
    EXPECT_EQ(titles().last(), QStringLiteral("Biology"));
    auto* created = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->viewModel()->setId(), menuSubjects(*scope).last().subjectId);
    ASSERT_TRUE(processEventsUntil([&] { return created->viewModel()->subjectTitle() == "Biology"; }));
    EXPECT_NE(view.menu()->findChild<SorvelButton*>("subjects.select." + created->viewModel()->setId()), nullptr);
}

// A fourth subject in the default window: every subject and library row stays one line high and
// the theme and sign-out entries stay on screen without scrolling.
TEST_F(MainWindowTest, WithAFourthSubjectTheMenuKeepsItsRowsOnOneLineAndItsSettingsInView)
{
    AppMainView& view = openMain();
    const std::shared_ptr<SessionScope> scope = environment->sessionScope();
    ASSERT_TRUE(processEventsUntil([&] { return menuSubjects(*scope).size() == 3; }));
    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    fillNewSubject(view, QStringLiteral("Physics 201"));
    click(view.newSubjectSheet(), "newSubject.create");
    expectMadeWithoutANotice(view);
    ASSERT_TRUE(processEventsUntil([&] { return menuSubjects(*scope).size() == 4; }));
    AppNavigationMenu* menu = view.menu();
    // Collects the library rows that are not hidden within the menu. It looks them up at each
    // call, since rows appear while the library is being read.
    const auto libraryRows = [&] {
        QList<SorvelButton*> rows;
        for (SorvelButton* title : menu->findChildren<SorvelButton*>("library.title"))
            if (title->isVisibleTo(menu))
                rows << title;
        return rows;
    };
    // Measuring has to wait until the library's rows are in, as they take part in how much room
    // the menu's other entries get.
    ASSERT_TRUE(processEventsUntil([&] { return libraryRows().size() >= 6; })) << libraryRows().size();
    settleOrFail();

    // The dashboard entry's height serves as the measure of one line, so the check holds for
    // whatever font and size the test runs with.
    const int oneLine = menu->findChild<SorvelButton*>("nav.dashboard")->height();
    for (const PlannerHomeSubjectSummary& subject : menuSubjects(*scope)) {
        auto* row = menu->findChild<SorvelButton*>("subjects.select." + subject.subjectId);
        ASSERT_NE(row, nullptr);
        EXPECT_LE(row->height(), oneLine) << subject.title.toStdString();
        // At a width of 10000 the text has no need to wrap, so its height there is that of one
        // line. A greater height at the real width would mean it had wrapped.
        if (auto* progress = row->findChild<ThemedText*>("subjects.progress"))
            EXPECT_LE(progress->heightForWidth(progress->width()), progress->heightForWidth(10000))
                << progress->text().toStdString() << " takes one line";
    }
    // The height that the first library row asks for is the limit for the others; a title that
    // wrapped would stand higher.
    const int libraryLine = libraryRows().first()->sizeHint().height();
    for (SorvelButton* title : libraryRows())
        EXPECT_LE(title->height(), libraryLine) << title->text().toStdString();
    for (const char* name : {"settings.appearance", "nav.signOut"}) {
        auto* entry = menu->findChild<QWidget*>(name);
        ASSERT_NE(entry, nullptr);
        // visibleRegion() leaves out what the parents clip, so it spans the entry's full rectangle
        // only if no part is scrolled out of view.
        EXPECT_EQ(entry->visibleRegion().boundingRect(), entry->rect()) << name << " is on screen in full";
    }
}

// A subject that joins the menu leaves the rows of the others as they are, the keyboard and its ring
// with them (a menu of another window, where the learner left the keyboard).
TEST_F(MainWindowTest, ASubjectThatJoinsTheMenuLeavesTheKeyboardOnTheRowItWasOn)
{
    AppMainView& view = openMain();
    const std::shared_ptr<SessionScope> scope = environment->sessionScope();
    ASSERT_TRUE(processEventsUntil([&] { return menuSubjects(*scope).size() == 3; }, 30s));
    // The menu gets no action handler, as this test clicks nothing in it.
    AppNavigationMenu standalone(scope.get(), {});
    standalone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&standalone));
    auto* row = standalone.findChild<SorvelButton*>("subjects.select.demo-set-2");
    ASSERT_NE(row, nullptr);
    KeyboardConventions::giveKeyboardWithRing(row);
    // Asked of the window itself: a window remembers its focus widget while another one is active,
    // whereas QApplication::focusWidget() follows the active window. The main window takes over
    // the keyboard for its sheet in the meantime.
    ASSERT_EQ(standalone.focusWidget(), row);

    view.perform(AppNavigationAction::of(AppNavigationAction::Kind::newSubject));
    fillNewSubject(view, QStringLiteral("Physics 201"));
    click(view.newSubjectSheet(), "newSubject.create");
    expectMadeWithoutANotice(view);
    // Counts the subject rows by the start of their object names, with the dots escaped to match
    // just dots. The fourth row shows that this menu has taken in the new subject.
    ASSERT_TRUE(processEventsUntil([&] { return standalone.findChildren<SorvelButton*>(QRegularExpression("^subjects\\.select\\.")).size() == 4; }, 30s));
    EXPECT_EQ(standalone.findChild<SorvelButton*>("subjects.select.demo-set-2"), row) << "the row stays";
    EXPECT_EQ(standalone.focusWidget(), row);
    EXPECT_TRUE(KeyboardConventions::hasRing(row));
}

TEST(PlannerHomeStoreSubjects, TheListingLeadsAndThePlannerHomeFillsIn)
{
    const auto set = [](const QString& id, const QString& name) {
        FlashcardSet made;
        made.id = id;
        made.name = name;
        return made;
    };
    PlannerHomeResponse home;
    // The home has b twice and x, which the listing below lacks. Merged with the listing of a and
    // b, this gives a without a plan, then the first b whole, so its title is "B planned" and not
    // the listing's "B". The x and the second b drop out.
    home.subjects = {summary("b", "B planned", true, 1, 2), summary("x", "Not listed", true), summary("b", "Second b", true)};
    const auto merged = PlannerHomeStore::merged(QList<FlashcardSet>{set("a", "A"), set("b", "B")}, home);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->size(), 2) << "the listing decides which subjects there are";
    EXPECT_EQ((*merged)[0].title, QStringLiteral("A"));
    EXPECT_FALSE((*merged)[0].hasPlan);
    EXPECT_EQ((*merged)[1], home.subjects[0]) << "the planner home's first summary of a listed subject";

    // With no listing the home's subjects pass through as they are, x and the second b included.
    // With no home the listing stands alone, and with neither the result has no value, which
    // differs from an empty list of subjects.
    EXPECT_EQ(PlannerHomeStore::merged(std::nullopt, home), home.subjects) << "without a listing";
    EXPECT_EQ(PlannerHomeStore::merged(QList<FlashcardSet>{set("a", "A")}, std::nullopt)->first().title, "A");
    EXPECT_EQ(PlannerHomeStore::merged(std::nullopt, std::nullopt), std::nullopt);
}

TEST_F(MainWindowTest, TheChatsLibraryTreeIsReadWhileEmptyAndEmptyOnceTheSessionEnds)
{
    openMain();
    LibraryTreeProvider provider = environment->sessionScope()->currentLibraryTree();
    std::optional<LibraryTree> tree;
    // The tree comes through the callback, and possibly only after a read, so the test waits for
    // it to arrive.
    provider([&](const LibraryTree& received) { tree = received; });
    ASSERT_TRUE(processEventsUntil([&] { return tree.has_value(); }));
    EXPECT_EQ(tree->folders.value("demo-folder").name, "Science");
    EXPECT_EQ(tree->folders.value("demo-folder").subjectIds, QList<QString>{"demo-set-1"});
    EXPECT_TRUE(tree->subjects.contains("demo-set-3"));

    // The window goes first, since its screens work on the session that is about to end.
    main.reset();
    session->assign(AuthSessionState::signedOut());
    ASSERT_TRUE(processEventsUntil([&] { return !environment->sessionScope(); }));
    std::optional<LibraryTree> after;
    provider([&](const LibraryTree& received) { after = received; });
    // Compared straight after the call, with no events run: once the session is gone, the provider
    // still calls back, with an empty tree, so a caller is not left waiting.
    EXPECT_EQ(after, LibraryTree::empty());
}

TEST_F(MainWindowTest, MovesAreOnForTheSessionOnlyWhenTheLibraryOffersThem)
{
    for (const bool offered : {false, true}) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        dependencies = [this, offered](const AuthenticatedIdentity&) {
            return demoDependencies([offered](SorvelDataRepositoryBundle& repositories) {
                // The demo library offers moves when it is given this argument, so the two rounds
                // differ in nothing else.
                const QStringList arguments = offered ? QStringList{"-ui-testing-card-moves"} : QStringList{};
                repositories.libraryRepository = std::make_shared<DemoLibraryRepository>(arguments, nullptr, nullptr, Clock::system());
            });
        };
        openMain();
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        const std::shared_ptr<MoveTracker> tracker = scope->moveTracker();
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(scope->moveTracker(), tracker) << "one per session";
        EXPECT_EQ(scope->featureDependencyFactory()->makeFlashcardsDependencies().moveTracker, tracker);
        // The tracker is off until the library has answered. The round that offers moves waits up
        // to 5 seconds for it to turn on; the other lets 100 ms pass to see that it stays off.
        processEventsUntil([&] { return tracker->enabled(); }, std::chrono::milliseconds(offered ? 5000 : 100));
        EXPECT_EQ(tracker->enabled(), offered);
        ASSERT_TRUE(tracker->sheetContent() && tracker->noticeContent()) << "the app's sheet and notice";
        main.reset();
        // The next round needs a new session made from the other dependencies, so the environment
        // is dropped too, after the window that points to it.
        environment.reset();
    }
}

// A link to the subject already on show, or the menu's row of it, takes the workspace to the
// link's place even when the path would not change.
TEST_F(MainWindowTest, ALinkToTheSubjectOnShowTakesItsWorkspaceThere)
{
    AppMainView& view = openMain();
    environment->handleIncomingURL(QUrl("sorvel://subjects/demo-set-1?tab=chat"));
    auto* workspace = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return workspace->showsAssistant(); }));
    // Leaves the chat without touching the link, so that the same link has something to change
    // when it comes a second time.
    click(workspace, "subject.tab.home");
    ASSERT_EQ(workspace->selectedTab(), SubjectTab::home);

    environment->handleIncomingURL(QUrl("sorvel://subjects/demo-set-1?tab=chat"));
    EXPECT_EQ(view.currentScreen(), workspace) << "the same workspace";
    EXPECT_TRUE(workspace->showsAssistant()) << "the chat opens again";
    // A link to the chat does not select a tab named chat: the assistant is shown, and the
    // selected tab reads documents.
    EXPECT_EQ(workspace->selectedTab(), SubjectTab::documents);

    view.perform(AppNavigationAction::subject(QStringLiteral("demo-set-1")));
    // Chosen twice in a row, and the path still has one route: the second choice adds nothing.
    view.perform(AppNavigationAction::subject(QStringLiteral("demo-set-1")));
    EXPECT_EQ(path(), QList<Route>{subject("demo-set-1")});
    // Looked up again, because the row's route differs from the link's in its tab, and a changed
    // route may have built a new workspace.
    auto* again = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(again, nullptr);
    click(again, "subject.tab.quizzes");
    view.perform(AppNavigationAction::subject(QStringLiteral("demo-set-1")));
    EXPECT_EQ(view.currentScreen(), again);
    EXPECT_EQ(again->selectedTab(), SubjectTab::home) << "the subject's row leads to its plan";
    EXPECT_FALSE(again->showsAssistant());
}

// The chat opened by a link names its subject once the workspace knows it, and takes the keyboard.
TEST_F(MainWindowTest, TheChatOfALinkNamesItsSubjectAndFocusesItsComposer)
{
    AppMainView& view = openMain();
    environment->handleIncomingURL(QUrl("sorvel://subjects/demo-set-1?tab=chat"));
    auto* workspace = qobject_cast<SubjectReviewView*>(view.currentScreen());
    ASSERT_NE(workspace, nullptr);
    SubjectChatScreen* screen = nullptr;
    // The chat's screen may not exist yet when the link has been handled, so each round of the
    // wait searches for it again and then asks whether it has started.
    ASSERT_TRUE(processEventsUntil([&] { return (screen = workspace->findChild<SubjectChatScreen*>()) && screen->hasStarted(); }));
    EXPECT_TRUE(processEventsUntil([&] { return screen->scopeChip()->title() == QStringLiteral("Biology 101"); }))
        << screen->scopeChip()->title().toStdString();
    auto* composer = screen->findChild<QWidget*>("chat.composer");
    ASSERT_NE(composer, nullptr);
    // The fixture's clock moves when the test advances it, so each round adds 100 ms for any delay
    // on the way to the focus.
    EXPECT_TRUE(processEventsUntil([&] {
        clock->advance(std::chrono::milliseconds(100));
        return composer->hasFocus();
    }));
}

// The dashboard come back to lands where the learner left it: left from its last card, however the
// learner comes back, the keyboard is on that card's button again (ringed when they came back by a
// key) and the page is where they left it, not at its top with the keyboard on its first control.
TEST_F(MainWindowTest, TheDashboardComeBackToLandsOnTheControlItWasLeftFrom)
{
    // The way back changes from round to round, the way out does not. byKey says whether the
    // card's button has to show the ring on return: for a click the keyboard comes back to it
    // without one.
    const struct {
        const char* way;
        const char* control;
        bool byKey;
    } ways[] = {
        {"Back by the keyboard", "nav.back", true},
        {"Back by a click", "nav.back", false},
        {"the menu's Dashboard by a click", "nav.dashboard", false},
    };
    AppMainView& view = openMain();
    // A window small enough for the dashboard to scroll, which the check on leftAt below depends
    // on.
    view.resize(1080, 720);
    auto* page = view.findChild<QScrollArea*>("dashboard.scroll");
    ASSERT_NE(page, nullptr);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        SorvelButton* last = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            return (last = view.findChild<SorvelButton*>("dashboard.openSubject.demo-set-3")) && last->isVisible();
        }, 30s));
        settleOrFail();
        KeyboardConventions::giveKeyboardWithRing(last);
        // Giving the last card the keyboard scrolls it into view. The place is read once that has
        // settled, since a value taken in mid-scroll could not be matched on return.
        settleOrFail();
        const int leftAt = page->verticalScrollBar()->value();
        ASSERT_GT(leftAt, 0) << "the last card lies below the first screenful";
        QTest::keyClick(last, Qt::Key_Space);
        ASSERT_TRUE(processEventsUntil([&] { return !path().isEmpty(); }));
        settleOrFail();
        auto* control = view.findChild<SorvelButton*>(way.control);
        ASSERT_NE(control, nullptr);
        if (way.byKey) {
            KeyboardConventions::giveKeyboardWithRing(control);
            QTest::keyClick(control, Qt::Key_Space);
        } else {
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        }
        // An empty path is not enough, as the page also has to be on show again before its focus
        // and scroll position mean anything.
        ASSERT_TRUE(processEventsUntil([&] { return path().isEmpty() && page->isVisible(); }));
        settleOrFail();
        EXPECT_EQ(QApplication::focusWidget(), last) << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(KeyboardConventions::hasRing(last), way.byKey);
        EXPECT_EQ(page->verticalScrollBar()->value(), leftAt) << "the dashboard did not keep its place";
        // Back at its top, the keyboard on its first control, for the next way in.
        page->verticalScrollBar()->setValue(0);
        view.findChild<QWidget*>("dashboard.plan")->setFocus(Qt::OtherFocusReason);
    }
}

// A subject's long name is cut at its end in the sidebar: its list is no wider than the sidebar's
// pane, the library's New folder stays in view beside its search, and the keyboard walking the
// sidebar never slides it sideways.
TEST_F(MainWindowTest, ALongSubjectNameNeverWidensTheSidebar)
{
    AppMainView& view = openMain();
    view.resize(1080, 720);
    PlannerHomeStore& store = *environment->sessionScope()->plannerHomeStore();
    ASSERT_TRUE(processEventsUntil([&] { return store.home() && store.isListingSettled() && !store.isLoading(); }));
    PlannerHomeResponse home = *store.home();
    PlannerHomeSubjectSummary longest =
        summary("demo-set-1", "Comparative Physiology of Marine Invertebrates and Their Adaptations to Deep Sea Pressure", true, 1, 2);
    // Revision and time place this home after the demo's own, so that the store takes the long
    // name from it.
    longest.planRevision = 100;
    home.subjects = {longest};
    home.generatedAt = QStringLiteral("2100-01-01T00:00:00Z");
    store.apply(home);
    settleOrFail();
    AppNavigationMenu* menu = view.menu();
    auto* list = menu->findChild<QWidget*>("nav.menu");
    ASSERT_NE(list, nullptr);
    // A scroll area keeps its widget inside its viewport, so the area itself is two parents up
    // from the list.
    auto* scroll = qobject_cast<QScrollArea*>(list->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    auto* row = menu->findChild<SorvelButton*>("subjects.select.demo-set-1");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->findChild<ThemedText*>("subjects.title")->isCut()) << "the name is cut at its end";
    EXPECT_LE(list->width(), scroll->viewport()->width()) << "the long name widened the sidebar's list";
    auto* newFolder = menu->findChild<QWidget*>("library.newFolder");
    ASSERT_NE(newFolder, nullptr);
    // Maps the control into the viewport's coordinates and asks for its whole rectangle, so a
    // control that is cut off at an edge counts as out of view.
    const auto inView = [&](const QWidget* control) {
        const QRect place(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
        return scroll->viewport()->rect().contains(place);
    };
    EXPECT_TRUE(inView(newFolder)) << "the library's New folder is out of view";
    // The cast gives the braced list a single element type, which the loop needs in order to
    // deduce it. Each control takes the keyboard in turn, as that is what makes a scroll area
    // move.
    for (QWidget* control : {static_cast<QWidget*>(row), newFolder, menu->findChild<QWidget*>("library.search")}) {
        KeyboardConventions::giveKeyboardWithRing(control);
        settleOrFail();
        // An x of 0 means no sideways scrolling; a list slid to the left would have a negative
        // one.
        EXPECT_EQ(list->mapTo(scroll->viewport(), QPoint(0, 0)).x(), 0) << control->objectName().toStdString() << " slid the sidebar";
    }
}

// The library's rows are one Tab stop after its search and its New folder, also once the row that
// was the stop has gone (a search left it out): Tab walks from the search into the rows, as the
// learner reads the sidebar, and on past them.
TEST_F(MainWindowTest, TabFromTheLibrarysSearchReachesItsRows)
{
    AppMainView& view = openMain();
    view.resize(1080, 720);
    AppNavigationMenu* menu = view.menu();
    // Looked up at each call, because the search in the second round changes which rows are
    // visible.
    const auto rows = [&] {
        QList<QWidget*> found;
        for (QWidget* title : menu->findChildren<QWidget*>("library.title"))
            if (title->isVisible())
                found << title;
        return found;
    };
    ASSERT_TRUE(processEventsUntil([&] { return !rows().isEmpty(); }));
    settleOrFail();
    auto* search = menu->findChild<QWidget*>("library.search");
    auto* newFolder = menu->findChild<QWidget*>("library.newFolder");
    ASSERT_TRUE(search && newFolder);
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : std::string("nothing");
    };
    for (const bool readAgain : {false, true}) {
        SCOPED_TRACE(readAgain ? "after a search left the row out" : "as it opened");
        if (readAgain) {
            // The keyboard was on a row, which a search then left out.
            KeyboardConventions::giveKeyboardWithRing(rows().first());
            // Moving on to the search leaves the first row behind as the one that Tab would enter
            // the list by, and typing then filters the list under it.
            KeyboardConventions::giveKeyboardWithRing(search);
            QTest::keyClicks(search, "History");
            // The filtered rows have to be in place before Tab is pressed, or the walk would go
            // through the old list.
            settleOrFail();
        }
        KeyboardConventions::giveKeyboardWithRing(search);
        QTest::keyClick(search, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), newFolder) << focusName();
        // Sent to whichever control has the keyboard by now, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(rows().contains(QApplication::focusWidget())) << "Tab passed the rows by, to " << focusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A Tab pressed on a row has to leave the list altogether. Landing on another row would
        // mean that each row was a stop of its own.
        EXPECT_FALSE(rows().contains(QApplication::focusWidget())) << "the rows are one Tab stop";
    }
}
