/*
 * Opens the demo subject by link in a shown main window and checks how the workspace's places and
 * its settings sheet live side by side. The fixture's openSubject goes from the link to the loaded
 * workspace, and the tests then click, switch tabs and compare pointers. Places are expected to
 * keep their widget and model when a counter or payload changes, while the settings opened by the
 * gear have a plan model apart from the plan home's. Closing a sheet takes event processing, so
 * the tests wait for it before they look further.
 */
#include "SorvelAppShared/Root/AppMainView.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabView.h"
#include "SorvelAppShared/TabHosts/PlanHomeTabHost.h"
#include "SorvelAppShared/TabHosts/SettingsTabView.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"

#include <QAbstractButton>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The demo subject's workspace in the main window, as a link opens it.
class WorkspaceTabHostsTest : public SessionFixture {
protected:
    SubjectReviewView* openSubject(const QString& link)
    {
        AppEnvironment& env = start();
        session->enterDemoMode();
        main = std::make_unique<AppMainView>(&env);
        main->resize(1360, 860);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        env.handleIncomingURL(QUrl(link));
        // The workspace is expected as the current screen as soon as the link has been handled,
        // without a wait; only its loading is waited for below.
        auto* workspace = qobject_cast<SubjectReviewView*>(main->currentScreen());
        EXPECT_NE(workspace, nullptr);
        if (workspace) {
            // Both conditions are needed, as the tests click shown widgets and read the
            // workspace's content straight after this returns.
            EXPECT_TRUE(processEventsUntil([&] { return workspace->isVisible() && workspace->viewModel()->loaded(); }));
        }
        return workspace;
    }

    static void click(QWidget* root, const QString& name) { ASSERT_TRUE(clickShown(root, name)) << name.toStdString(); }

    void TearDown() override
    {
        // The window was built with a pointer to the fixture's environment, so it has to go before
        // the base class tears down.
        main.reset();
        SessionFixture::TearDown();
    }

    std::unique_ptr<AppMainView> main;
};

} // namespace

TEST_F(WorkspaceTabHostsTest, TheSettingsOpenOnGeneralWithAPlanModelOfTheirOwnAndDoneClosesThemOnce)
{
    SubjectReviewView* workspace = openSubject(QStringLiteral("sorvel://subjects/demo-set-1?tab=home"));
    ASSERT_NE(workspace, nullptr);
    auto* home = qobject_cast<PlanHomeTabHost*>(workspace->content());
    ASSERT_NE(home, nullptr);
    click(workspace, QStringLiteral("subject.settings"));
    ASSERT_TRUE(workspace->showingSettings());
    auto* settings = workspace->settingsSheet()->findChild<SettingsTabView*>();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->viewModel(), home->viewModel()) << "the settings load and save the plan on their own";
    EXPECT_NE(settings->findChild<QWidget*>(QStringLiteral("subjectSettings.page.general")), nullptr);
    // Taken before the click, so the check below measures this one closing, whatever the counter
    // held before. A second dismissal for the same click would give dismissals + 2.
    const qint64 dismissals = workspace->settingsDismissals();
    click(workspace->settingsSheet(), QStringLiteral("subjectSettings.done"));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->showingSettings(); }));
    EXPECT_EQ(workspace->settingsDismissals(), dismissals + 1) << "closed once";
    // Nothing was edited between opening the settings and Done, so no plan update is announced.
    EXPECT_FALSE(workspace->showingPlanUpdated());
    EXPECT_EQ(workspace->content(), home) << "the plan home stays while the place does";
}

TEST_F(WorkspaceTabHostsTest, APlacesWidgetAndModelsLiveOnThroughNewCountersAndPayloads)
{
    SubjectReviewView* workspace = openSubject(QStringLiteral("sorvel://subjects/demo-set-1?tab=flashcards"));
    ASSERT_NE(workspace, nullptr);
    auto* flashcards = qobject_cast<FlashcardsTabView*>(workspace->content());
    ASSERT_NE(flashcards, nullptr);
    // The widget and its model are both remembered, because a place could keep its widget and
    // still swap the model beneath it.
    FlashcardsTabViewModel* model = flashcards->viewModel();
    // Closing the settings grows the flashcards' counter: the same place reloads its shelf.
    click(workspace, QStringLiteral("subject.settings"));
    ASSERT_TRUE(workspace->showingSettings());
    // Closes the sheet directly instead of through its Done button, the way the first test covers.
    workspace->settingsSheet()->dismiss();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->showingSettings(); }));
    EXPECT_EQ(workspace->content(), flashcards);
    EXPECT_EQ(flashcards->viewModel(), model);

    // The plan home keeps its plan model when a new payload reaches it.
    workspace->selectTab(SubjectTab::home, std::nullopt);
    // Selecting another tab changes the workspace's content, so the pointer is fetched anew; the
    // flashcards pointer is not used from here on.
    auto* home = qobject_cast<PlanHomeTabHost*>(workspace->content());
    ASSERT_NE(home, nullptr);
    PlanHomeViewModel* plan = home->viewModel();
    const SubjectTabPayload payload{.planTaskId = QStringLiteral("unknown-task")};
    workspace->selectTab(SubjectTab::home, payload);
    EXPECT_EQ(workspace->content(), home);
    EXPECT_EQ(home->viewModel(), plan);
    // Compared with the payload in the workspace's model, not with the local one: the host and the
    // model have to agree on what is current.
    EXPECT_EQ(home->payload(), workspace->viewModel()->payload());

    // The documents place stays for a payload asking for its study guides.
    workspace->selectTab(SubjectTab::documents, std::nullopt);
    QWidget* documents = workspace->content();
    workspace->selectTab(SubjectTab::documents, SubjectTabPayload{.open = SubjectOpenTarget::studyGuides});
    EXPECT_EQ(workspace->content(), documents);
    // The study guides may appear some events later, and they are looked for beneath the documents
    // widget fetched before the payload was sent.
    EXPECT_TRUE(processEventsUntil([&] { return documents->findChild<QWidget*>(QStringLiteral("studyGuides")) != nullptr; }));
}

// The plan home is made before the workspace knows the subject's name; its settings sheet names the
// subject as the gear's does.
TEST_F(WorkspaceTabHostsTest, EveryWayIntoTheSettingsNamesTheSubject)
{
    SubjectReviewView* workspace = openSubject(QStringLiteral("sorvel://subjects/demo-set-1?tab=home"));
    ASSERT_NE(workspace, nullptr);
    auto* home = qobject_cast<PlanHomeTabHost*>(workspace->content());
    ASSERT_NE(home, nullptr);
    // The title is waited for by itself, so that the checks below do not depend on its being there
    // once the workspace counts as loaded.
    ASSERT_TRUE(processEventsUntil([&] { return workspace->viewModel()->subjectTitle() == QLatin1String("Biology 101"); }));
    // Looks at the name in two places, as the editable draft and inside the deletion title. The
    // title has to hold it in curly quotes, so a bare Biology 101 there would fail.
    const auto named = [](const PlanSettingsSheet* sheet) {
        EXPECT_EQ(sheet->model()->subjectNameDraft(), QStringLiteral("Biology 101"));
        EXPECT_TRUE(sheet->model()->deleteConfirmationTitle().contains(QStringLiteral("\u201CBiology 101\u201D")))
            << sheet->model()->deleteConfirmationTitle().toStdString();
    };

    home->setShowingPlanSettings(true); // as the exam card's "Set date" does
    // The sheet exists as soon as the flag is set, whereas after the flag is cleared it takes
    // event processing until the pointer is null.
    ASSERT_NE(home->sheets()->settingsSheet(), nullptr);
    auto* fromHome = qobject_cast<PlanSettingsSheet*>(home->sheets()->settingsSheet()->sheet());
    ASSERT_NE(fromHome, nullptr);
    named(fromHome);
    home->setShowingPlanSettings(false);
    // The plan home's sheet has to be gone before the gear is clicked, so that the two ways in are
    // tested one after the other.
    ASSERT_TRUE(processEventsUntil([&] { return home->sheets()->settingsSheet() == nullptr; }));

    click(workspace, QStringLiteral("subject.settings"));
    auto* settings = workspace->settingsSheet()->findChild<SettingsTabView*>();
    ASSERT_NE(settings, nullptr);
    // The gear's settings view holds a PlanSettingsSheet of its own, so the same checks apply to a
    // different sheet and model.
    named(settings->sheet());
}
