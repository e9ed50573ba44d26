/*
 * Opens and closes the plan home's sheets on real widgets and checks both the sheet host and the
 * state behind it. The settings sheet follows a flag on a fake screen: each change calls into
 * PlanHomeSheets, and dismissing the sheet writes the flag back. The focus editor follows the
 * editor target of the focuses model in the same two-way manner. makeSheets has to run before a
 * test flips the settings flag, because it installs the screen's callback. The last test uses no
 * sheets and checks the settings port directly on the view model.
 */
#include "FakePlanHomeScreen.h"
#include "PlanHomeUnitFixtures.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSettingsPort.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using testing::planOf;
using testing::planTask;
using testing::readOf;

struct SheetsFixture : testing::PlanHomeFixture {
    explicit SheetsFixture(bool withPlan = true)
    {
        // The base's repository is replaced before make(), so the home model and the two view
        // models below work on one counted object.
        repository = plans;
        if (withPlan)
            plans->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-1"))})); };
        make();
        // The plan load is waited for here, so a test starts with the read ended and not with a
        // plan that arrives halfway through.
        model().reads().loadPlan();
        until([&] { return !model().reads().isLoading(); });
        map = std::make_unique<SectionMapViewModel>(setId, plans, nullptr, std::nullopt, nullptr, clock);
        focuses = std::make_unique<FocusesViewModel>(setId, plans, clock);
        window.resize(800, 700);
        window.show();
    }
    ~SheetsFixture()
    {
        // PlanHomeSheets was given raw pointers to all three models, so it goes first and the
        // base's model goes last.
        sheets.reset();
        focuses.reset();
        map.reset();
        destroyModel();
    }
    // The settings sheet keeps the system clock it has always had here.
    void makeSheets(PlanHomeSheets::Inputs inputs = {.clock = Clock::system()})
    {
        sheets = std::make_unique<PlanHomeSheets>(PlanHomeModels{&model(), map.get(), focuses.get()}, screen, &window,
                                                  std::move(inputs));
        // The callback looks up sheets when it is called, so it is installed only once there is an
        // object to reach.
        screen.onSettingsChanged = [this] { sheets->showingPlanSettingsChanged(); };
    }

    // Kept under its concrete type so that tests can set read and look at coverageReads. It is
    // initialised before the constructor body, which already uses it.
    std::shared_ptr<testing::CountingPlanRepository> plans = std::make_shared<testing::CountingPlanRepository>();
    std::unique_ptr<SectionMapViewModel> map;
    std::unique_ptr<FocusesViewModel> focuses;
    QWidget window;
    testing::FakePlanHomeScreen screen;
    std::unique_ptr<PlanHomeSheets> sheets;
};

TEST(PlanHomeSheets, ThePlanSettingsOpenOnThePlanAndClosingThemTellsTheSubjectOnce)
{
    SheetsFixture f;
    int dismissed = 0;
    SubjectSettingsActions actions;
    actions.onSheetDismissed = [&] { ++dismissed; };
    f.makeSheets({.subjectActions = actions, .clock = Clock::system()});

    f.screen.setShowingPlanSettings(true);
    ASSERT_TRUE(f.sheets->settingsSheet());
    auto* sheet = qobject_cast<PlanSettingsSheet*>(f.sheets->settingsSheet()->sheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model()->section(), PlanSettingsSection::plan);

    // Closed by the learner.
    f.sheets->settingsSheet()->dismiss();
    // Dismissing the host must also lower the screen's flag, or screen and sheet would disagree
    // about what is open.
    EXPECT_FALSE(f.screen.settings);
    EXPECT_EQ(dismissed, 1);

    // Closed by the screen.
    f.screen.setShowingPlanSettings(true);
    ASSERT_TRUE(f.sheets->settingsSheet());
    // Now the flag goes first and the host follows. The count moves from 1 to 2, so this way of
    // closing also reports exactly once.
    f.screen.setShowingPlanSettings(false);
    EXPECT_FALSE(f.sheets->settingsSheet());
    EXPECT_EQ(dismissed, 2);
}

// The subject's name learned after the sheets were made reaches the sheet open now (an untouched
// draft follows it, an edited one stays) and the next one.
TEST(PlanHomeSheets, TheSettingsNameTheSubjectByItsLatestName)
{
    SheetsFixture f;
    f.makeSheets({.subjectActions = SubjectSettingsActions{.subjectTitle = QStringLiteral("Subject")}, .clock = Clock::system()});
    f.screen.setShowingPlanSettings(true);
    auto* sheet = qobject_cast<PlanSettingsSheet*>(f.sheets->settingsSheet()->sheet());
    ASSERT_TRUE(sheet);
    f.sheets->setSubjectTitle(QStringLiteral("Biology 101"));
    EXPECT_EQ(sheet->model()->subjectNameDraft(), QStringLiteral("Biology 101"));
    sheet->model()->setSubjectNameDraft(QStringLiteral("Cells"));
    f.sheets->setSubjectTitle(QStringLiteral("Biology 102"));
    EXPECT_EQ(sheet->model()->subjectNameDraft(), QStringLiteral("Cells"));
    // The draft and the subject's name are separate values: the edited draft stays "Cells" while
    // the delete title already uses the new name.
    EXPECT_TRUE(sheet->model()->deleteConfirmationTitle().contains(QStringLiteral("Biology 102")));

    // Reopening starts a fresh draft from the latest name, so the abandoned "Cells" is gone. The
    // sheet pointer is fetched again because the old one belongs to the closed sheet.
    f.screen.setShowingPlanSettings(false);
    f.screen.setShowingPlanSettings(true);
    sheet = qobject_cast<PlanSettingsSheet*>(f.sheets->settingsSheet()->sheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model()->subjectNameDraft(), QStringLiteral("Biology 102"));
}

TEST(PlanHomeSheets, TheFocusEditorNeedsAPlanAndReadsAMapWithoutFilesOnce)
{
    {
        SheetsFixture f;
        f.makeSheets();
        f.focuses->setEditor(FocusEditorTarget{std::nullopt, {QStringLiteral("u1")}});
        ASSERT_TRUE(f.sheets->focusEditorSheet());
        EXPECT_TRUE(qobject_cast<FocusEditorSheet*>(f.sheets->focusEditorSheet()->sheet()));
        ASSERT_TRUE(f.until([&] { return f.plans->coverageReads == 1; }));

        f.sheets->focusEditorSheet()->dismiss();
        EXPECT_FALSE(f.focuses->editor());
        // Pending work gets its chance to run first; a second coverage read set off by the
        // dismissal could otherwise be missed by the count.
        f.settle(Settling::Held::work);
        EXPECT_EQ(f.plans->coverageReads, 1);
    }
    {
        SheetsFixture noPlan(false);
        noPlan.makeSheets();
        // The target is set just as above, but with no plan loaded no sheet may appear for it.
        noPlan.focuses->setEditor(FocusEditorTarget{QStringLiteral("f1"), {}});
        EXPECT_FALSE(noPlan.sheets->focusEditorSheet());
    }
}

TEST(PlanHomeSheets, TheFocusEditorsCancelTakesTheSheetAndItsScrimAwayInsideASmallWindow)
{
    SheetsFixture f;
    f.window.resize(900, 600);
    f.makeSheets();
    // Both rounds share one window and one set of sheets, so the second also shows that the editor
    // opens again after a cancel.
    for (const bool byEscape : {false, true}) {
        f.focuses->setEditor(FocusEditorTarget{});
        // A QPointer turns null when its widget is destroyed, which the last check of the round
        // depends on.
        const QPointer<SorvelSheetHost> host = f.sheets->focusEditorSheet();
        ASSERT_TRUE(host);
        auto* sheet = qobject_cast<FocusEditorSheet*>(host->sheet());
        ASSERT_TRUE(sheet);
        const QRect placed = host->sheetGeometry();
        EXPECT_GE(placed.top(), SorvelSheetHost::margin);
        EXPECT_TRUE(f.window.rect().contains(placed));
        for (const char* name : {"focus.editor.cancel", "focus.editor.save"}) {
            const auto* button = sheet->findChild<QAbstractButton*>(name);
            // The button's rectangle is moved into the sheet's coordinates and has to fit
            // completely; a button cut off at an edge fails.
            EXPECT_TRUE(sheet->rect().contains(QRect(button->mapTo(sheet, QPoint(0, 0)), button->size()))) << name;
        }

        if (byEscape)
            QTest::keyClick(host, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(host->isVisible()) << "no scrim is left over the window";
        EXPECT_FALSE(f.sheets->focusEditorSheet());
        EXPECT_FALSE(f.focuses->editor());
        // Deferred deletions normally wait for the event loop, so they are delivered by hand. A
        // host that was merely hidden would still be alive afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(host);
    }
}

TEST(PlanHomeSettingsPort, LoadsReportWhenTheyEnd)
{
    testing::PlanHomeFixture f;
    f.repository->fetchSettings = [] {
        LearningPlanSettingsSnapshot settings;
        settings.plannerInputRevision = 3;
        return settings;
    };
    f.make();
    PlanHomeSettingsPort port(&f.model());
    int changes = 0;
    QObject::connect(&port, &PlanSettingsPort::changed, [&] { ++changes; });
    bool loaded = false;
    port.loadPlanSettings([&] { loaded = true; });
    ASSERT_TRUE(f.until([&] { return loaded; }));
    ASSERT_TRUE(port.learningPlanSettings());
    EXPECT_EQ(port.learningPlanSettings()->plannerInputRevision, 3);
    EXPECT_FALSE(port.learningPlanSettingsLoadPending());
    // Only that listeners were told is fixed, not how many times.
    EXPECT_GT(changes, 0);

    bool refetched = false;
    port.refetchSnapshot([&] { refetched = true; });
    ASSERT_TRUE(f.until([&] { return refetched; }));
}

} // namespace
} // namespace sorvel
