/*
 * Shows the whole workspace as a real window over fake repositories and checks what the learner
 * and the places get from it. open() supplies tab factories that record the context handed to each
 * place and return a simple labelled widget, so a test can act as the place by calling the
 * callbacks in that context. Header clicks, selectTab() and those callbacks move the view model's
 * places and payload, after which the view builds a place or passes the new context to a live one.
 * Window actions, announcements and time go to a log, a recording announcer and a manual clock.
 * Loads, renames and deletions answer later, so events are processed before their results are
 * checked.
 */
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureReviewShell/Views/PlanUpdatedBanner.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"
#include "WorkspaceFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// What the workspace asked of the window and handed its places.
struct Recorder {
    // Window actions in the order they were called. Each adds a fixed word, so the arguments
    // passed with it cannot be checked from here.
    QStringList actions;
    // This and the next four hold the context from the latest run of each factory and are empty
    // until it has run. A context that a live place takes through apply() does not replace them,
    // so the callbacks used by the tests are those of the last build.
    std::optional<SubjectHomeTabContext> home;
    std::optional<SubjectDocumentsTabContext> documents;
    std::optional<SubjectFlashcardsTabContext> flashcards;
    std::optional<SubjectQuizzesTabContext> quizzes;
    std::optional<SubjectSettingsTabContext> settings;
    // Counts every widget made by page(), the content of the settings sheet included.
    int builds = 0;
    // Places that take a newer context in place, and what they were handed.
    bool livePlaces = false;
    // Payloads in order of arrival. An entry without a value means that a context came with no
    // payload, which is how a live place learns that its payload was consumed.
    QList<std::optional<SubjectTabPayload>> applied;
    // Filled by the flashcards context alone, so its size does not match that of the payload list.
    QList<qint64> appliedTokens;
    // Each place offers one control to act on, its landing.
    bool actionable = false;
};

// A place that is also a tab host, so the workspace can pass it a newer context and keep the
// widget. It logs what arrives for home, quizzes and flashcards and overrides nothing for the
// documents.
class LivePage : public QLabel, public SubjectTabHost {
public:
    explicit LivePage(Recorder& recorder) : recorder_(recorder) {}
    void apply(const SubjectHomeTabContext& context) override
    {
        recorder_.applied << context.payload;
    }
    void apply(const SubjectQuizzesTabContext& context) override { recorder_.applied << context.payload; }
    void apply(const SubjectFlashcardsTabContext& context) override
    {
        recorder_.applied << context.payload;
        recorder_.appliedTokens << context.refreshToken;
    }

private:
    // Not owned. The recorder belongs to the fixture, which outlasts the views and with them their
    // pages.
    Recorder& recorder_;
};

// Makes the widget for one place, named so that tests can recognise it through content(). It is
// returned without a parent, and the workspace that asked for it puts it into its layout. The
// flags are read at this moment, so a test has to set them before the place is built.
QWidget* page(const QString& name, Recorder& recorder)
{
    ++recorder.builds;
    QLabel* label = recorder.livePlaces ? new LivePage(recorder) : new QLabel;
    label->setText(name);
    label->setObjectName(name);
    if (recorder.actionable) {
        auto* act = new QPushButton(name, label);
        act->setObjectName(name + QStringLiteral(".act"));
        // Marks the control as the one the keyboard goes on to when the place is chosen from its
        // tab.
        KeyboardConventions::markLanding(act);
    }
    return label;
}

// Holds the fakes, recorder, event road and clock that one test shares with its views. The views
// are locals of the test bodies, so they go before anything they refer to.
class SubjectReviewViewTest : public ::testing::Test {
protected:
    void SetUp() override { Announcer::setShared(announcer); }
    // The shared announcer is global to the process. Left in place, it would carry this test's
    // recorder over into the next test.
    void TearDown() override { Announcer::setShared(nullptr); }

    // Opens the workspace and returns once its first load has ended, so the title and counts are
    // ready for the test.
    std::unique_ptr<SubjectReviewView> open(SubjectTab tab, std::optional<SubjectTabPayload> payload = std::nullopt)
    {
        // The callbacks capture this reference, which is bound to the fixture's member and not to
        // a local object, so they stay valid after open() returns.
        Recorder& r = recorder;
        SubjectWorkspaceInput input{
            .dependencies = {.reviewDependencies = repositories.review(), .planDependencies = {.events = road}},
            .setId = QStringLiteral("set1"),
            .initialTab = tab,
            .payload = std::move(payload),
            .actions =
                {
                    .onOpenQuizResults = [&r](const QuizCompletionReference&) { r.actions << "results"; },
                    .onGoDashboard = [&r] { r.actions << "dashboard"; },
                    .onOpenSubject = [&r](const QString&, SubjectTab, const std::optional<SubjectTabPayload>&) {
                        r.actions << "subject";
                    },
                },
            .tabFactories =
                {
                    .makeHome = [&r](const SubjectHomeTabContext& c) { r.home = c; return page("place.home", r); },
                    .makeDocuments =
                        [&r](const SubjectDocumentsTabContext& c) {
                            r.documents = c;
                            // The chat has no factory of its own: it is the documents place with
                            // the assistant open. The separate name lets tests tell the two apart.
                            return page(c.opensAssistant ? "place.assistant" : "place.documents", r);
                        },
                    .makeFlashcards =
                        [&r](const SubjectFlashcardsTabContext& c) { r.flashcards = c; return page("place.flashcards", r); },
                    .makeQuizzes = [&r](const SubjectQuizzesTabContext& c) { r.quizzes = c; return page("place.quizzes", r); },
                    .makeSettings =
                        [&r](const SubjectSettingsTabContext& c) { r.settings = c; return page("place.settings", r); },
                    .makeChat = {},
                },
        };
        auto view = std::make_unique<SubjectReviewView>(std::move(input), clock);
        view->resize(1400, 800);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // isLoading() is also false before a load has begun, so loaded() is needed to know that
        // the first one took place.
        EXPECT_TRUE(processEventsUntil([&] { return !view->viewModel()->isLoading() && view->viewModel()->loaded(); }));
        return view;
    }

    // Sends a real press and release to the middle of the named button. It returns void because
    // ASSERT_NE needs that, and a failure ends only this helper, not the test.
    static void click(QWidget* root, const QString& name)
    {
        auto* button = root->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    WorkspaceRepositories repositories;
    Recorder recorder;
    // Handed to the workspace as its event source, so a test can both post changes to the view and
    // listen for what the view posts.
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    // Moves only when a test advances it, which makes the thirty second limit exact.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
};

} // namespace

TEST_F(SubjectReviewViewTest, HeaderShowsTheTitleAndFourPlacesThatMoveThePlace)
{
    repositories.preferences->sides.insert("set1", "quizzes");
    const auto view = open(SubjectTab::quizzes, SubjectTabPayload{.quizId = QStringLiteral("q")});
    for (const char* name : {"subject.header", "subject.title", "subject.tab.home", "subject.tab.documents",
                             "subject.tab.flashcards", "subject.tab.quizzes", "subject.settings"})
        EXPECT_NE(view->findChild<QWidget*>(name), nullptr) << name;
    // The chat and the settings get no button among the places; the settings have a separate
    // button in the header.
    EXPECT_EQ(view->findChild<QWidget*>("subject.tab.chat"), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("subject.tab.settings"), nullptr);
    EXPECT_EQ(view->findChild<ThemedText*>("subject.title")->text(), QStringLiteral("Biology"));
    EXPECT_EQ(view->findChild<SorvelButton*>("subject.settings")->accessibleName(), QStringLiteral("Subject settings"));
    EXPECT_TRUE(view->findChild<SorvelButton*>("subject.tab.quizzes")->isChecked());
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("place.quizzes"));

    click(view.get(), "subject.tab.flashcards");
    EXPECT_EQ(view->viewModel()->places().place, SubjectPlace::practice);
    EXPECT_EQ(view->selectedTab(), SubjectTab::flashcards);
    EXPECT_FALSE(view->viewModel()->payload()) << "a place button clears the payload";
    click(view.get(), "subject.tab.home");
    // The plan does not show a side, yet the state keeps flashcards for the next visit to
    // practice.
    EXPECT_EQ(view->viewModel()->places().side, PracticeSide::flashcards);
    // "quizzes" is not in the list, because opening on that tab stores nothing.
    EXPECT_EQ(repositories.preferences->saved, (QStringList{"flashcards", "home"}));
    // The selected button again: nothing saved, still one selected button.
    click(view.get(), "subject.tab.home");
    EXPECT_EQ(repositories.preferences->saved.size(), 2);
    // Each checked button adds one. The second click on the selected button must neither uncheck
    // it nor leave another one checked.
    int checked = 0;
    for (const char* tab : {"home", "documents", "flashcards", "quizzes"})
        checked += view->findChild<SorvelButton*>(QStringLiteral("subject.tab.") + tab)->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(view->findChild<SorvelButton*>("subject.tab.home")->isChecked());
}

// A place chosen from its tab, by a click or by Space, opens to be acted in: the keyboard goes on
// from the tab to the place's landing, and the workspace says which place it chose.
TEST_F(SubjectReviewViewTest, APlaceChosenFromItsTabTakesTheKeyboardOnToItsLanding)
{
    // Set before open(), because the home page is built in there and reads the flag only then.
    recorder.actionable = true;
    const auto view = open(SubjectTab::home);
    QList<SubjectTab> chosen;
    QObject::connect(view.get(), &SubjectReviewView::placeChosen, view.get(), [&](SubjectTab tab) { chosen << tab; });
    struct Choice {
        SubjectTab tab;
        bool byKeyboard;
    };
    // The view starts on home and home comes last, so each choice really changes the place. Clicks
    // and Space are mixed because both must lead to the landing.
    for (const Choice& choice : {Choice{SubjectTab::flashcards, false}, Choice{SubjectTab::quizzes, true},
                                 Choice{SubjectTab::documents, true}, Choice{SubjectTab::home, false}}) {
        const QString word = toRaw(choice.tab);
        SCOPED_TRACE(word.toStdString() + (choice.byKeyboard ? " by the keyboard" : " by a click"));
        auto* tab = view->findChild<QAbstractButton*>(QStringLiteral("subject.tab.") + word);
        ASSERT_NE(tab, nullptr);
        // The tab holds the focus first, by mouse as well, so finding it on the landing afterwards
        // proves that it moved.
        tab->setFocus(choice.byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
        if (choice.byKeyboard)
            QTest::keyClick(tab, Qt::Key_Space);
        else
            click(view.get(), tab->objectName());
        // Lets queued events run, so that a focus change made a moment later is seen too.
        settleOrFail();
        // May be null when nothing has the focus; the empty name then fails the comparison without
        // a crash.
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("place.") + word + QStringLiteral(".act"));
    }
    // One signal for each choice, in order and without repeats, whether it came from the mouse or
    // the keyboard.
    EXPECT_EQ(chosen, (QList<SubjectTab>{SubjectTab::flashcards, SubjectTab::quizzes, SubjectTab::documents, SubjectTab::home}));
}

TEST_F(SubjectReviewViewTest, SelectTabRoutesChatToTheDocumentsAndSettingsToTheSheet)
{
    const auto view = open(SubjectTab::flashcards);
    const SubjectTabPayload payload{.conversationId = QStringLiteral("c1")};
    view->selectTab(SubjectTab::chat, payload);
    // The assistant belongs to the documents place, so the state moves to documents and only
    // showsAssistant() tells the two apart.
    EXPECT_EQ(view->viewModel()->places().place, SubjectPlace::documents);
    EXPECT_TRUE(view->showsAssistant());
    EXPECT_EQ(view->viewModel()->payload(), payload);
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("place.assistant"));
    EXPECT_TRUE(recorder.documents->opensAssistant);

    view->selectTab(SubjectTab::settings, SubjectTabPayload{});
    ASSERT_TRUE(view->showingSettings());
    EXPECT_TRUE(view->showsAssistant()) << "settings leave the assistant";
    EXPECT_EQ(view->viewModel()->payload(), payload) << "settings leave the payload";
    view->settingsSheet()->dismiss();
    // This count is also what the flashcards receive as their refresh token, so skipping a closing
    // would leave them unaware of it.
    EXPECT_EQ(view->settingsDismissals(), 1) << "closing without a change still counts";

    view->selectTab(SubjectTab::documents, std::nullopt);
    EXPECT_FALSE(view->showsAssistant());
    EXPECT_FALSE(view->viewModel()->payload());
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("place.documents"));
    EXPECT_EQ(view->content()->parentWidget()->maximumWidth(), QWIDGETSIZE_MAX) << "the documents take the whole width";
    view->selectTab(SubjectTab::home, std::nullopt);
    // The parent is the column around the place. The documents lifted its width limit, so going
    // home has to set it again.
    EXPECT_EQ(view->content()->parentWidget()->maximumWidth(), 1120);
}

TEST_F(SubjectReviewViewTest, ConsumingAPayloadKeepsThePlaceAndANewPayloadReachesIt)
{
    const auto view = open(SubjectTab::home, SubjectTabPayload{.planTaskId = QStringLiteral("t1")});
    ASSERT_TRUE(recorder.home);
    EXPECT_EQ(recorder.home->payload->planTaskId, QStringLiteral("t1"));
    // These pages are not tab hosts, so a new context can reach them only by building the page
    // again. The counter shows when that happens.
    const int builds = recorder.builds;
    recorder.home->onConsumePayload();
    EXPECT_FALSE(view->viewModel()->payload());
    // Consuming clears the payload in the model but must not rebuild the place, which would throw
    // away what the payload had just opened.
    EXPECT_EQ(recorder.builds, builds);
    recorder.home->onSelectTab(SubjectTab::home, SubjectTabPayload{.planTaskId = QStringLiteral("t2")});
    // The factory has run again, so recorder.home is now the new context with its own callbacks.
    EXPECT_EQ(recorder.home->payload->planTaskId, QStringLiteral("t2"));
    // The same payload once more, after the place consumed it, reaches the place again.
    recorder.home->onConsumePayload();
    // Read after the second consume, so the one extra build comes from the repeated payload alone.
    // If consuming did not clear the pending payload, t2 would look unchanged and the place would
    // not hear of it.
    const int rebuilt = recorder.builds;
    recorder.home->onSelectTab(SubjectTab::home, SubjectTabPayload{.planTaskId = QStringLiteral("t2")});
    EXPECT_EQ(recorder.builds, rebuilt + 1);
}

TEST_F(SubjectReviewViewTest, OpeningsOnChatOrSettingsRouteOnceOnFirstAppearance)
{
    const SubjectTabPayload payload{.conversationId = QStringLiteral("c1")};
    const auto chat = open(SubjectTab::chat, payload);
    // The overlay is routed after the appearance, possibly later than the end of the load that
    // open() waits for.
    ASSERT_TRUE(processEventsUntil([&] { return chat->showsAssistant(); }));
    EXPECT_EQ(chat->viewModel()->places().place, SubjectPlace::documents);
    EXPECT_EQ(chat->viewModel()->payload(), payload);

    const auto settings = open(SubjectTab::settings, payload);
    ASSERT_TRUE(processEventsUntil([&] { return settings->showingSettings(); }));
    // The settings lie over the plan and do not move the place, whereas the chat opening above
    // went to the documents.
    EXPECT_EQ(settings->viewModel()->places().place, SubjectPlace::plan);
    settings->settingsSheet()->dismiss();
    // Hiding and showing makes a second appearance. The model handed its overlay over at the first
    // one, so nothing is left to route.
    settings->hide();
    settings->show();
    settleOrFail();
    EXPECT_FALSE(settings->showingSettings()) << "a later appearance does not route again";
}

TEST_F(SubjectReviewViewTest, ADeletionLeavesForTheDashboardOnlyOnceTheSheetHasClosed)
{
    const auto view = open(SubjectTab::home);
    click(view.get(), "subject.settings");
    ASSERT_TRUE(view->showingSettings() && recorder.settings && recorder.settings->subjectActions);
    EXPECT_EQ(recorder.settings->subjectActions->subjectTitle, QStringLiteral("Biology"));

    repositories.sets->deleteFails = true;
    // Has a value once the deletion is answered; a null pointer inside it means success.
    std::optional<std::exception_ptr> outcome;
    recorder.settings->subjectActions->delete_([&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    // A failed deletion leaves the subject in place, so closing the sheet must not lead away from
    // it.
    EXPECT_FALSE(view->subjectDeleted());

    repositories.sets->deleteFails = false;
    outcome.reset();
    recorder.settings->subjectActions->delete_([&](std::exception_ptr error) { outcome = error; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(view->subjectDeleted());
    EXPECT_TRUE(recorder.actions.isEmpty()) << "nothing until the sheet closes";
    // The sheet's own way of closing. The successful deletion was only remembered until now, so
    // that the window does not change underneath an open sheet.
    recorder.settings->onDone();
    EXPECT_FALSE(view->showingSettings());
    EXPECT_EQ(recorder.actions, QStringList{"dashboard"});
    // The plan place's own settings sheet reports its closing through onSheetDismissed.
    recorder.home->subjectActions->onSheetDismissed();
    // The deletion stays remembered, so this second way of closing leads to the dashboard as well
    // and adds its own entry.
    EXPECT_EQ(recorder.actions, (QStringList{"dashboard", "dashboard"}));
}

TEST_F(SubjectReviewViewTest, RenameShowsTheNewNameAndReportsAFailure)
{
    const auto view = open(SubjectTab::home);
    std::optional<std::exception_ptr> outcome;
    recorder.home->subjectActions->rename(QStringLiteral(" Genetics "), [&](std::exception_ptr e) { outcome = e; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    // The header follows the same rename call and shows the name without its outer spaces.
    EXPECT_EQ(view->findChild<ThemedText*>("subject.title")->text(), QStringLiteral("Genetics"));
    // The subjects' repository posts the new name; the workspace relays nothing.
    EXPECT_EQ(recorder.actions, QStringList{});
    repositories.sets->renameFails = true;
    outcome.reset();
    recorder.home->subjectActions->rename(QString(), [&](std::exception_ptr e) { outcome = e; });
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    // The failure is handed to the place that asked for the rename, and the window is not told.
    EXPECT_NE(*outcome, nullptr);
    EXPECT_EQ(recorder.actions, QStringList{});
}

TEST_F(SubjectReviewViewTest, PlanChangesShowOneBannerUntilDismissed)
{
    const auto view = open(SubjectTab::home);
    recorder.home->onPlanUpdated();
    EXPECT_TRUE(view->showingPlanUpdated());
    // A change while the banner is up adds neither a second banner nor a second announcement.
    recorder.home->onPlanUpdated();
    EXPECT_EQ(view->findChildren<PlanUpdatedBanner*>().size(), 1);
    EXPECT_NE(view->findChild<QWidget*>("subject.planUpdated"), nullptr);
    EXPECT_EQ(announcer->announcements, QStringList{"Plan updated"});

    click(view.get(), "subject.planUpdated.dismiss");
    EXPECT_FALSE(view->showingPlanUpdated());

    click(view.get(), "subject.settings");
    recorder.settings->onPlanUpdated();
    EXPECT_TRUE(view->showingPlanUpdated());
    // Dismissing the banner ended the first notice, so the next change is announced again, here
    // from the settings sheet. The total is two.
    EXPECT_EQ(announcer->announcements.size(), 2);
}

TEST_F(SubjectReviewViewTest, AMissingSubjectOffersTheWayBack)
{
    // Both have to go: a subject counts as missing when it has no record and no metadata speaks
    // for it.
    repositories.sets->set.reset();
    repositories.setFiles->metadata.reset();
    const auto view = open(SubjectTab::home);
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->subjectMissing(); }));
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("subject.missing"));
    // No title, places or settings of a subject named "Subject" above the state.
    ASSERT_NE(view->findChild<QWidget*>("subject.header"), nullptr);
    // The header still exists and is only hidden, so finding it is not enough and its visibility
    // is checked.
    EXPECT_FALSE(view->findChild<QWidget*>("subject.header")->isVisible());
    QList<SorvelDomainEvent> heard;
    // Subscribed after the load, so what is heard comes from the click alone.
    road->subscribe(view.get(), [&](const SorvelDomainEvent& event) { heard << event; });
    click(view.get(), "subject.missing.dashboard");
    EXPECT_EQ(recorder.actions, (QStringList{"dashboard"}));
    EXPECT_EQ(heard, (QList<SorvelDomainEvent>{SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, "set1")}))
        << "what lists the subjects reads them again";
}

TEST_F(SubjectReviewViewTest, CountsAreReadAgainOnAReappearanceThirtySecondsLater)
{
    const auto view = open(SubjectTab::home);
    const int reads = repositories.flashcards->reads;
    view->hide();
    // Just short of the limit: 29.9 seconds have passed since the counts were read.
    clock->advance(std::chrono::milliseconds(29'900));
    view->show();
    settleOrFail();
    EXPECT_EQ(repositories.flashcards->reads, reads);
    view->hide();
    // Together with the first step this makes exactly thirty seconds. Had the appearance at 29.9
    // seconds renewed the stamp, another 100 milliseconds would not be enough.
    clock->advance(std::chrono::milliseconds(100));
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return repositories.flashcards->reads == reads + 1; }));
    EXPECT_EQ(view->viewModel()->countsReadAt(), clock->now());
    // The reappearance reads the counts alone and leaves the subject's record as it was loaded.
    EXPECT_EQ(repositories.sets->fetches, 1) << "the title is read once";
}

TEST_F(SubjectReviewViewTest, EachSelectionMovesThePlaceAndReplacesThePendingPayloadAsItsTabAsks)
{
    const auto view = open(SubjectTab::home);
    const SubjectTabPayload quiz{.quizId = QStringLiteral("q1")};
    const SubjectTabPayload other{.quizId = QStringLiteral("q2")};
    const SubjectTabPayload draft{.chatDraft = QStringLiteral("Hi")};
    // The steps run in order on one view, so each starts where the one before ended and they
    // cannot be reordered freely. The settings step keeps the payload of the step before it, and
    // going from the assistant to the documents stores nothing because both have the word
    // "documents".
    const struct {
        SubjectTab tab;
        std::optional<SubjectTabPayload> payload;
        SubjectPlace place;
        bool assistant;
        std::optional<SubjectTabPayload> pending;
        const char* content;
        const char* saved; // the last tab stored by this selection, empty for none
    } steps[] = {
        {SubjectTab::quizzes, quiz, SubjectPlace::practice, false, quiz, "place.quizzes", "quizzes"},
        // The place shown again with another payload: it stays, nothing is stored, the payload reaches it.
        {SubjectTab::quizzes, other, SubjectPlace::practice, false, other, "place.quizzes", ""},
        {SubjectTab::settings, quiz, SubjectPlace::practice, false, other, "place.quizzes", ""},
        {SubjectTab::chat, draft, SubjectPlace::documents, true, draft, "place.assistant", "documents"},
        {SubjectTab::documents, std::nullopt, SubjectPlace::documents, false, std::nullopt, "place.documents", ""},
        {SubjectTab::flashcards, quiz, SubjectPlace::practice, false, quiz, "place.flashcards", "flashcards"},
        {SubjectTab::home, std::nullopt, SubjectPlace::plan, false, std::nullopt, "place.home", "home"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(toRaw(step.tab).toStdString());
        // The log grows over all steps, so only the entries after this mark belong to the current
        // selection.
        const qsizetype saved = repositories.preferences->saved.size();
        view->selectTab(step.tab, step.payload);
        EXPECT_EQ(view->viewModel()->places().place, step.place);
        EXPECT_EQ(view->showsAssistant(), step.assistant);
        EXPECT_EQ(view->viewModel()->payload(), step.pending);
        EXPECT_EQ(view->content()->objectName(), QString::fromUtf8(step.content));
        // Looks at the first character: an empty string means that this step must not add to the
        // log.
        if (*step.saved)
            EXPECT_EQ(repositories.preferences->saved.mid(saved), QStringList{QString::fromUtf8(step.saved)});
        else
            EXPECT_EQ(repositories.preferences->saved.size(), saved);
        // The next selection should start without a sheet over the place.
        if (view->showingSettings())
            view->settingsSheet()->dismiss();
    }
    // The place and the payload have to change together. With the payload set first, the quizzes
    // would be built once more with the chat's draft before being left.
    ASSERT_TRUE(recorder.quizzes && recorder.quizzes->payload);
    EXPECT_EQ(recorder.quizzes->payload->quizId, other.quizId) << "the place left is not built again with the payload meant for the next";
    // Consuming with nothing pending changes nothing.
    recorder.home->onConsumePayload();
    EXPECT_EQ(view->viewModel()->places().place, SubjectPlace::plan);
    EXPECT_FALSE(view->viewModel()->payload());
}

TEST_F(SubjectReviewViewTest, ContextsAlwaysCarryTheWorkspaceCallbacksAndNeverAskAboutAFile)
{
    const auto view = open(SubjectTab::home);
    ASSERT_TRUE(recorder.home);
    // These checks ask only whether each callback is set. A place may call them without testing
    // first, so an empty one would fail at the moment of use.
    EXPECT_FALSE(recorder.home->focusOnly);
    EXPECT_TRUE(recorder.home->onSelectTab && recorder.home->onConsumePayload && recorder.home->subjectActions);
    EXPECT_TRUE(recorder.home->onOpenQuizResults) << "the window gave the action";
    recorder.home->onOpenQuizResults(QuizCompletionReference{});
    EXPECT_EQ(recorder.actions, QStringList{"results"});
    // A place's context is recorded only when the place is built, so each one is selected before
    // its callbacks are checked.
    view->selectTab(SubjectTab::documents, std::nullopt);
    ASSERT_TRUE(recorder.documents);
    EXPECT_TRUE(recorder.documents->onSelectTab);
    // Left empty on purpose by the workspace, so the documents place has to cope without it.
    EXPECT_FALSE(recorder.documents->onAskAboutFile);
    view->selectTab(SubjectTab::flashcards, std::nullopt);
    ASSERT_TRUE(recorder.flashcards);
    EXPECT_TRUE(recorder.flashcards->onSelectTab && recorder.flashcards->onConsumePayload);
    view->selectTab(SubjectTab::quizzes, std::nullopt);
    ASSERT_TRUE(recorder.quizzes);
    EXPECT_TRUE(recorder.quizzes->onSelectTab && recorder.quizzes->onConsumePayload);
    view->selectTab(SubjectTab::settings, std::nullopt);
    ASSERT_TRUE(recorder.settings);
    EXPECT_TRUE(recorder.settings->onDone && recorder.settings->onPlanUpdated && recorder.settings->subjectActions);
}

TEST_F(SubjectReviewViewTest, APlaceThatTakesContextsInPlaceKeepsItsWidgetUntilThePlaceChanges)
{
    // Read when a page is built, so it has to be set before open() makes the first one.
    recorder.livePlaces = true;
    const auto view = open(SubjectTab::quizzes);
    QWidget* quizzes = view->content();
    const int builds = recorder.builds;
    const SubjectTabPayload first{.planTaskId = QStringLiteral("t1")};
    recorder.quizzes->onSelectTab(SubjectTab::quizzes, first);
    EXPECT_EQ(view->content(), quizzes) << "a new payload reaches the live place";
    EXPECT_EQ(recorder.builds, builds);
    // The first context went through the factory and is not in this list, so the one entry is the
    // new payload.
    ASSERT_EQ(recorder.applied.size(), 1);
    EXPECT_EQ(recorder.applied.last(), first);
    recorder.quizzes->onConsumePayload();
    ASSERT_EQ(recorder.applied.size(), 2) << "the place sees its payload consumed";
    EXPECT_EQ(recorder.applied.last(), std::nullopt);
    recorder.quizzes->onSelectTab(SubjectTab::quizzes, first);
    // This works because the consume in between reached the place as an empty payload, which makes
    // the repeated one a change again.
    EXPECT_EQ(recorder.applied.last(), first) << "the same payload again reaches it again";
    EXPECT_EQ(view->content(), quizzes);

    // Closing the settings above the flashcards grows their counter, which the live place takes.
    view->selectTab(SubjectTab::flashcards, std::nullopt);
    // A different place means a new widget, even though the old one could take contexts.
    EXPECT_NE(view->content(), quizzes);
    QWidget* flashcards = view->content();
    view->selectTab(SubjectTab::settings, std::nullopt);
    view->settingsSheet()->dismiss();
    EXPECT_EQ(view->content(), flashcards);
    // The first closing of the sheet raises the count from zero to one, and it arrives through
    // apply() with the widget kept.
    EXPECT_EQ(recorder.appliedTokens.last(), 1);

    // A plan change saved in the settings leaves the live plan home in place: it follows the change
    // from the road.
    view->selectTab(SubjectTab::home, std::nullopt);
    QWidget* home = view->content();
    const qsizetype applied = recorder.applied.size();
    view->selectTab(SubjectTab::settings, std::nullopt);
    recorder.settings->onPlanUpdated();
    EXPECT_EQ(view->content(), home);
    // No context is pushed for the plan change, so the home place must listen to the road itself
    // to show it.
    EXPECT_EQ(recorder.applied.size(), applied);
    // The assistant is a place of its own: going to it and back builds the documents again.
    view->selectTab(SubjectTab::documents, std::nullopt);
    QWidget* documents = view->content();
    view->selectTab(SubjectTab::chat, std::nullopt);
    EXPECT_NE(view->content(), documents);
}

// A subject renamed elsewhere (the library's menu) while its workspace shows: the header names it
// as the rest of the app does once the road says the subjects changed; a change of another area
// reads nothing.
TEST_F(SubjectReviewViewTest, ARenameElsewhereReachesTheHeader)
{
    const auto view = open(SubjectTab::home);
    auto* title = view->findChild<ThemedText*>("subject.title");
    ASSERT_EQ(title->text(), QStringLiteral("Biology"));
    {
        // The record is changed under the fake's mutex, and the scope releases it before events
        // run; a fetch that needs the mutex would otherwise wait on this test.
        std::lock_guard lock(repositories.sets->mutex);
        repositories.sets->set->name = QStringLiteral("Biology 102");
    }
    const int fetches = repositories.sets->fetches;
    // Carries the same subject id as the later post, so only the area can tell the two changes
    // apart.
    road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::cards, QStringLiteral("set1")));
    // A fetch that should not happen needs time to show itself, so events settle before the count
    // is compared.
    settleOrFail();
    EXPECT_EQ(repositories.sets->fetches, fetches) << "a change of the cards read the subject";
    road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, QStringLiteral("set1")));
    EXPECT_TRUE(processEventsUntil([&] { return title->text() == QStringLiteral("Biology 102"); })) << title->text().toStdString();
}
