/*
 * Drives the plan home as a live widget and checks which screen, sections, sheets and keyboard
 * focus it ends up with. A test scripts the repository's answers, makes the view through
 * ViewFixture, shows it, and then clicks widgets found by object name or hands its view model a
 * new snapshot. Time comes from a manual clock, while scripted calls can run on worker threads, so
 * results are waited for with until() and settle() before they are checked. What make() passes
 * into the view, such as the payload and extra dependencies, has to be set before make() is
 * called. A few tests build the notice and update cards directly, with no view around them.
 */
#include "SorvelDomain/Core/SorvelError.h"
#include "PlanHomeFixture.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeColumn.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeekSheet.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeeks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeSheets.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanReadNotice.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanUpdateNotice.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AllSectionsRow.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlanceTiles.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"
#include "support/HeldCall.h"
#include "support/Mocks/OnboardingRepositoryMock.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <QScrollArea>
#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using Screen = PlanHomeContent::Screen;

namespace {

// A plan home screen over the scripted plan repository and the manual clock.
struct ViewFixture {
    // Declared first so that it is destroyed last: members go in reverse order, and the view must
    // be gone before the repository, preferences and clock it was made over.
    PlanHomeFixture base;
    std::unique_ptr<PlanHomeView> view;
    // The destinations the view asked to open, in order. Nothing is opened: the callback just
    // records the name, so the view stays up and the test can go on clicking.
    QStringList openedTabs;
    // Copied into the view's inputs by make(), so a test sets it beforehand. Left empty, the view
    // opens with no task to launch.
    std::optional<SubjectTabPayload> payload;
    // How often the view reported its payload as consumed; a payload should be reported once, not
    // again at a later load.
    int consumed = 0;

    // Builds the view but does not show it, so a test can still set its mode, size or card factory
    // before the first show. The callbacks capture this fixture by address, so it must not be
    // moved once the view exists. The returned reference lasts until the view is reset or make()
    // is called again.
    PlanHomeView& make(bool focusOnly = false)
    {
        PlanFeatureDependencies dependencies;
        dependencies.userId = base.userId;
        dependencies.subjectPlanRepository = base.repository;
        dependencies.preferences = base.preferences;
        // The hook runs after the three defaults are filled in, so it can replace them as well as
        // add other repositories. A hook set after make() has no effect.
        if (base.moreDependencies)
            base.moreDependencies(dependencies);
        // The model and the reading part share one clock, so a single advance() moves both.
        // Together with the fixed random seed and UTC below, this makes a run repeat the same way
        // on machines in other time zones.
        PlanHomeView::Platform platform{.model = {.clock = base.clock}, .reading = {.clock = base.clock}};
        platform.model.random = std::make_shared<SeededRandom>(7);
        platform.model.deviceTimeZone = [] { return QTimeZone::utc(); };
        view = std::make_unique<PlanHomeView>(PlanHomeView::Inputs{
            .dependencies = dependencies,
            .setId = base.setId,
            .focusOnly = focusOnly,
            .payload = payload,
            .onConsumePayload = [this] { ++consumed; },
            .onOpenTab = [this](const PlanHomeTabRequest& request) { openedTabs << request.destination; },
            .platform = platform,
        });
        view->resize(800, 900);
        return *view;
    }

    // Shows the view and waits until it both names the wanted screen and has a content widget for
    // it. Checking the screen alone could let a test look for children before they exist. It needs
    // make() first, and its result should be asserted, since the lines after it rely on that
    // screen.
    bool showUntil(Screen screen)
    {
        view->show();
        return base.until([&] { return view->screen() == screen && view->content(); });
    }

    // Finds a widget below the view by object name, and by type when one is given; gives null when
    // nothing matches both. Tests call it again after a redraw instead of keeping the pointer,
    // because the widget may have been replaced.
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QLatin1String(name));
    }
};

} // namespace

// Checks the state before the first show, then that later changes of mode and payload reuse the
// models. Comparing pointers matters here: rebuilt models could hold equal values and yet have
// lost their loads and messages.
TEST(PlanHomeViewState, StartsFreshAndMakesItsModelsOnceOnFirstPlacement)
{
    ViewFixture f;
    PlanHomeView& view = f.make();
    EXPECT_FALSE(view.modelsMade()) << "construction makes no model";
    EXPECT_EQ(view.planView(), PlanView::today);
    EXPECT_EQ(view.peek(), std::nullopt);
    EXPECT_EQ(view.peekFollowUp(), std::nullopt);
    EXPECT_FALSE(view.showingPlanSettings());
    EXPECT_FALSE(view.barObjectivesOpen());
    EXPECT_EQ(view.coverage(), std::nullopt);

    // The first show is what makes the models. Before it, viewModel() and sectionMap() are not
    // there to be compared.
    view.show();
    ASSERT_TRUE(view.modelsMade());
    PlanHomeViewModel* model = view.viewModel();
    SectionMapViewModel* map = view.sectionMap();
    view.setFocusOnly(true);
    SubjectTabPayload payload;
    payload.planTaskId = QStringLiteral("t1");
    view.setPayload(payload);
    EXPECT_EQ(view.viewModel(), model);
    EXPECT_EQ(view.sectionMap(), map);
    EXPECT_EQ(model->setId(), f.base.setId);
}

// Holds the number of plan reads between one and one plus the number of activations. With no
// activation it must be exactly one; with two, up to three are allowed. An exact count would fail
// whenever the platform activated a window at its own time.
TEST(PlanHomeViewState, TheFirstShowLoadsThePlanOnce)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    // A plan the watch keeps current: showing again may only resume the live plan, whether or not its
    // stream was already up when the screen came back.
    f.base.repository->fresh = true;
    // A return of the application to the foreground may read the plan on purpose; the offscreen
    // platform activates windows when it gets to it, so those reads are allowed for apart.
    int activations = 0;
    // The counter lives on this test's stack: the connection goes with it, before a later test
    // activates a window.
    QObject scope;
    // Counts changes into the active state and adds nothing for the others, so going inactive does
    // not widen the allowance.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &scope, [&](Qt::ApplicationState state) {
        activations += state == Qt::ApplicationActive ? 1 : 0;
    });
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    // The second show is the case under test: it comes with a fresh plan already loaded. Settling
    // afterwards gives an unwanted read time to start, so that the count below includes it.
    view.hide();
    view.show();
    f.base.settle(Settling::Held::work);
    EXPECT_GE(f.base.repository->readCount(), 1);
    EXPECT_LE(f.base.repository->readCount(), 1 + activations);
}

TEST(PlanHomeViewScreens, PastExamAsksToRescheduleThroughThePlanSettings)
{
    ViewFixture f;
    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("a"))});
    // The date has to lie before the manual clock's day, or the plan would open as usual instead
    // of as examPassed.
    plan.nextAssessmentDate = QStringLiteral("2026-01-02");
    f.base.repository->read = [plan](bool) { return readOf(plan); };
    PlanHomeView& view = f.make();
    // Asks for the map before the first show, so the test also proves that a passed exam takes
    // precedence over the chosen view.
    view.setPlanView(PlanView::map);
    ASSERT_TRUE(f.showUntil(Screen::examPassed));
    EXPECT_FALSE(view.showsSettledPlan());
    EXPECT_EQ(view.nextTaskBar(), nullptr);
    auto* reschedule = f.find<SorvelButton>("plan.pastExam.reschedule");
    ASSERT_NE(reschedule, nullptr);
    QTest::mouseClick(reschedule, Qt::LeftButton);
    EXPECT_TRUE(view.showingPlanSettings());
}

// Runs one set of checks per reason a plan is unavailable. The absent names matter as much as the
// present ones: the three screens share some controls, so a wrong screen could still satisfy the
// present list alone.
TEST(PlanHomeViewScreens, UnavailablePlansShowTheirOwnScreen)
{
    struct Case {
        PlanReadAvailability availability;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {PlanReadAvailability::setupRequired, {"plan.examDatePrompt", "plan.setDate", "plan.viewMastery"},
         {"plan.allSections", "plan.buildPlan"}},
        {PlanReadAvailability::unplanned, {"plan.openStudy", "plan.viewMastery", "plan.allSections"}, {"plan.setDate"}},
        {PlanReadAvailability::materialRequired, {"plan.materialPrompt", "plan.goToDocuments"}, {"plan.allSections"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.availability).toStdString());
        // A new fixture for each case, so a widget found by name cannot be one left from the case
        // before.
        ViewFixture f;
        f.base.repository->read = [c](bool) { return readOf(std::nullopt, c.availability); };
        PlanHomeView& view = f.make();
        ASSERT_TRUE(f.showUntil(Screen::unavailable));
        for (const QString& name : c.present)
            EXPECT_NE(view.findChild<QWidget*>(name), nullptr) << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_EQ(view.findChild<QWidget*>(name), nullptr) << name.toStdString();
        // Clicks the button just where the screen has one. The setupRequired case lists it as
        // present, so this branch runs there. The check for null also keeps a failed lookup, which
        // does not end the test, from being followed by a click on nothing.
        if (auto* setDate = f.find<SorvelButton>("plan.setDate")) {
            QTest::mouseClick(setDate, Qt::LeftButton);
            EXPECT_TRUE(view.showingPlanSettings());
        }
        // The materialRequired case lists this button, so the click is made there; the documents
        // tab must then be the sole destination recorded.
        if (auto* documents = f.find<SorvelButton>("plan.goToDocuments")) {
            QTest::mouseClick(documents, Qt::LeftButton);
            EXPECT_EQ(f.openedTabs, QStringList{QStringLiteral("documents")});
        }
    }
}

// A subject that gets no plan tells the exam date its settings keep, read for the screen, as the
// dashboard's card does; with none kept it tells none.
TEST(PlanHomeViewScreens, OpenStudyTellsTheExamDateTheSettingsKeep)
{
    for (const std::optional<QString>& exam : {std::optional<QString>(QStringLiteral("2027-02-12")), std::optional<QString>()}) {
        SCOPED_TRACE(exam.value_or(QStringLiteral("none")).toStdString());
        ViewFixture f;
        f.base.repository->read = [](bool) { return readOf(std::nullopt, PlanReadAvailability::unplanned); };
        // The settings are a separate answer from the plan's, so the unavailable screen can be up
        // before they arrive. That is why the test settles after showUntil(). In the second pass a
        // config exists but holds no exam date.
        f.base.repository->fetchSettings = [exam] {
            LearningPlanSettingsSnapshot settings;
            settings.learningPlanConfig = LearningPlanConfig{};
            settings.learningPlanConfig->examDate = exam;
            return settings;
        };
        PlanHomeView& view = f.make();
        ASSERT_TRUE(f.showUntil(Screen::unavailable));
        f.base.settle(Settling::Held::work);
        auto* told = view.findChild<ThemedText*>(QStringLiteral("plan.openStudy.exam"));
        // A missing label and a label with empty text count the same here, since both compare
        // equal to an empty string. With 2027-02-12 the text must be "Exam " followed by that day
        // in the short local format.
        EXPECT_EQ(told ? told->text() : QString(),
                  exam ? QStringLiteral("Exam ") + LocaleText::shortDate(QDate(2027, 2, 12)) : QString());
    }
}

TEST(PlanHomeViewScreens, EveryFileOutOfThePlanOffersAddAllBesideChooseWhich)
{
    ViewFixture f;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    // File a is marked excluded on the file itself as well as by its schedule, while b is left out
    // by its schedule alone. Both have to count as out of the plan before the button for adding
    // all is offered.
    SetFile excluded = buildFile(QStringLiteral("a"), SetFileIngestState::ready);
    excluded.plannerParticipation = QStringLiteral("excluded");
    setFiles->files = {excluded, buildFile(QStringLiteral("b"), SetFileIngestState::ready)};
    auto documents = std::make_shared<ScheduledDocuments>();
    // Both kept in the library and left out of the study.
    SetFileSchedule outOfPlan;
    outOfPlan.role = QStringLiteral("library");
    outOfPlan.isStudyEligible = false;
    documents->schedules = {{QStringLiteral("a"), outOfPlan}, {QStringLiteral("b"), outOfPlan}};
    f.base.moreDependencies = [setFiles, documents](PlanFeatureDependencies& dependencies) {
        dependencies.setFilesRepository = setFiles;
        dependencies.documentsRepository = documents;
    };
    f.base.repository->read = [](bool) { return readOf(std::nullopt, PlanReadAvailability::materialRequired); };
    PlanHomeView& view = f.make();
    view.show();
    // Waits for the button, not the screen, because the offer depends on the files and their
    // schedules as well as on the plan's read. The message prints the screen and the count of
    // files so that a failure shows which of them fell short.
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.addAllToPlan") != nullptr; }))
        << int(view.screen()) << " out of plan: " << view.viewModel()->build().filesOutOfPlanCount();
    // Looks up all matches instead of the first, so that a second copy of the control elsewhere on
    // the screen fails the test.
    const QList<SorvelButton*> choose = view.findChildren<SorvelButton*>(QStringLiteral("plan.chooseFilesForPlan"));
    ASSERT_EQ(choose.size(), 1);
    EXPECT_EQ(choose.first()->text(), QStringLiteral("Choose which"));
    QTest::mouseClick(choose.first(), Qt::LeftButton);
    EXPECT_EQ(f.openedTabs, QStringList{QStringLiteral("documents")});
    // Can follow the other click because opening the documents tab was just recorded and the view
    // did not change. The press must present the add's model; adding the files is left to its
    // confirm step.
    QTest::mouseClick(f.find<SorvelButton>("plan.addAllToPlan"), Qt::LeftButton);
    EXPECT_TRUE(view.addAll()->isPresented());
}

// Each message the plan home's toast shows for its companions, posted while the plan home is
// hidden, outlives its four seconds, and once on screen gets them whole.
TEST(PlanHomeViewScreens, AMessagePostedWhileHiddenGetsItsTimeFromWhenItComesOnScreen)
{
    // Pairs a way to post a message with a way to read it back, so the same timed steps run for
    // the plan, the section map and the focuses, all of which show through the one toast.
    struct Owner {
        const char* name;
        std::function<void(PlanHomeView&, const QString&)> post;
        std::function<std::optional<QString>(PlanHomeView&)> toast;
    };
    const Owner owners[] = {
        {"the plan's own", [](PlanHomeView& v, const QString& t) { v.viewModel()->showToast(t); },
         [](PlanHomeView& v) { return v.viewModel()->excerptToast(); }},
        {"the section map's", [](PlanHomeView& v, const QString& t) { v.sectionMap()->showToast(t); },
         [](PlanHomeView& v) { return v.sectionMap()->toast(); }},
        {"the focuses'", [](PlanHomeView& v, const QString& t) { v.focuses()->showToast(t); },
         [](PlanHomeView& v) { return v.focuses()->toast(); }},
    };
    const QString text = QStringLiteral("Saved.");
    // The plan's reads stay open here: only the toast's time is waited for, by its sleeps.
    for (const Owner& owner : owners) {
        SCOPED_TRACE(owner.name);
        ViewFixture f;
        auto setFiles = std::make_shared<ScriptedSetFiles>();
        setFiles->files = {buildFile(QStringLiteral("a"), SetFileIngestState::ready)};
        f.base.moreDependencies = [setFiles](PlanFeatureDependencies& dependencies) { dependencies.setFilesRepository = setFiles; };
        PlanHomeView& view = f.make();
        view.show();
        ASSERT_TRUE(f.base.until([&] { return f.find("plan.buildPlan") != nullptr; }));
        f.base.settle(Settling::Held::work);
        // Counts how many four-second sleeps have been asked of the manual clock. A toast whose
        // time has started adds one, so the test can see a timer start without waiting in real
        // time.
        const auto toastTimes = [&] { return f.base.clock->requestedSleeps().count(std::chrono::nanoseconds(4s)); };
        const auto onScreen = [&] {
            auto* toast = f.find("plan.toast");
            return toast && toast->isVisible();
        };
        // A baseline, because other work may have asked for a sleep of the same length. Later
        // checks look at the change from it: none while hidden, one once shown.
        const qsizetype before = toastTimes();
        view.hide();
        owner.post(view, text);
        f.base.settle(Settling::Held::work);
        // Eight seconds is twice the toast's life, so a timer that had started while the view was
        // hidden would have run out and cleared the text.
        f.base.clock->advance(8s);
        f.base.settle(Settling::Held::work);
        EXPECT_EQ(owner.toast(view), text) << "its time ran while no one could see it";
        EXPECT_EQ(toastTimes(), before) << "its time started while hidden";
        view.show();
        // Both conditions are needed. Visible means the toast is drawn; the extra sleep means its
        // time has begun. Advancing the clock before the sleep was asked for would not count
        // towards it, and the three seconds below would prove nothing.
        ASSERT_TRUE(f.base.until([&] { return onScreen() && toastTimes() == before + 1; }));
        f.base.settle(Settling::Held::work);
        // Brackets the lifetime from both sides: after three seconds the toast must still be up,
        // and one more second, four in all, must take it away. The text and the widget are both
        // waited for at the end, as one may go before the other.
        f.base.clock->advance(3s);
        f.base.settle(Settling::Held::work);
        EXPECT_TRUE(onScreen()) << "gone before its four seconds on screen";
        f.base.clock->advance(1s);
        EXPECT_TRUE(f.base.until([&] { return !owner.toast(view) && !onScreen(); }));
    }
}

// The add's Undo, made while the plan home is hidden, gives its six seconds from when it shows.
TEST(PlanHomeViewScreens, AnAddsUndoGivesItsTimeFromWhenItComesOnScreen)
{
    ViewFixture f;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    setFiles->files = {buildFile(QStringLiteral("a"), SetFileIngestState::ready)};
    auto documents = std::make_shared<ScheduledDocuments>();
    SetFileSchedule outOfPlan;
    outOfPlan.role = QStringLiteral("library");
    outOfPlan.isStudyEligible = false;
    documents->schedules = {{QStringLiteral("a"), outOfPlan}};
    // The rows the scripted add reports as added. The test takes its Undo from this result, so it
    // has to be in place before the add is confirmed.
    AddedPlanRows added;
    added.rows = {{.sourceId = "a", .role = "primary_reading"}};
    documents->added = added;
    f.base.moreDependencies = [setFiles, documents](PlanFeatureDependencies& dependencies) {
        dependencies.setFilesRepository = setFiles;
        dependencies.documentsRepository = documents;
    };
    f.base.repository->read = [](bool) { return readOf(std::nullopt, PlanReadAvailability::materialRequired); };
    PlanHomeView& view = f.make();
    view.show();
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.addAllToPlan") != nullptr; }));
    QTest::mouseClick(f.find<SorvelButton>("plan.addAllToPlan"), Qt::LeftButton);
    AddAllToPlanModel* addAll = view.addAll();
    // The add first checks the files, and the test confirms just after that check ends. Waiting
    // for isPresented() alone could confirm too early.
    ASSERT_TRUE(f.base.until([&] { return addAll->isPresented() && !addAll->checking(); }));
    // No baseline is taken as in the toast test: the Undo's sleep is expected to be asked for zero
    // times before the show and once after it.
    const auto undoTimes = [&] {
        return f.base.clock->requestedSleeps().count(std::chrono::nanoseconds(AddAllToPlanModel::undoLifetime));
    };
    // Hiding has to come before confirm(), so that the Undo appears while nobody can see it.
    // Confirmed the other way round, its time could start before the hide.
    view.hide();
    addAll->confirm();
    ASSERT_TRUE(f.base.until([&] { return addAll->undo().has_value(); }));
    f.base.settle();
    EXPECT_EQ(undoTimes(), 0) << "its time ran while no one could see it";
    view.show();
    ASSERT_TRUE(f.base.until([&] { return undoTimes() == 1; }));
    auto* toast = f.find("plan.toast");
    ASSERT_TRUE(toast && toast->isVisible());
}

// Follows one build from press to end, then a second build that is refused. The recompute is held
// at a gate so that the state in between can be looked at for as long as the test needs.
TEST(PlanHomeViewScreens, BuildPlanFromReadyMaterialShowsItsProgressUntilTheRecomputeEnds)
{
    ViewFixture f;
    auto setFiles = std::make_shared<ScriptedSetFiles>();
    setFiles->files = {buildFile(QStringLiteral("a"), SetFileIngestState::ready)};
    f.base.moreDependencies = [setFiles](PlanFeatureDependencies& dependencies) { dependencies.setFilesRepository = setFiles; };
    // Starts with no permits, so the scripted recompute blocks in acquire() until the test
    // releases one. This relies on the recompute running away from the GUI thread, which has to
    // stay free to draw the pending button. The counter is atomic for the same reason.
    auto gate = std::make_shared<QSemaphore>();
    std::atomic<int> recomputes{0};
    f.base.repository->plainRecompute = [gate, &recomputes] {
        ++recomputes;
        gate->acquire();
        return std::optional<SubjectPlanSnapshot>();
    };
    PlanHomeView& view = f.make();
    view.show();
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.buildPlan") != nullptr; })) << int(view.screen());
    EXPECT_EQ(view.screen(), Screen::examDate);
    EXPECT_EQ(f.find("plan.reviewDocuments"), nullptr);
    auto* build = f.find<SorvelButton>("plan.buildPlan");
    EXPECT_EQ(build->text(), QStringLiteral("Build plan"));
    QTest::mouseClick(build, Qt::LeftButton);
    // Looks the button up again at each try, since a redraw may have replaced the one that was
    // clicked. Disabled and relabelled together show that the press was taken and a second one is
    // blocked.
    ASSERT_TRUE(f.base.until([&] {
        auto* pending = f.find<SorvelButton>("plan.buildPlan");
        return pending && !pending->isEnabled() && pending->text() == QStringLiteral("Generating…");
    }));
    gate->release();
    ASSERT_TRUE(f.base.until([&] {
        auto* again = f.find<SorvelButton>("plan.buildPlan");
        return again && again->isEnabled();
    }));
    // One press must give one recompute, even though the page was redrawn while it ran.
    EXPECT_EQ(recomputes, 1);

    // A refused build says why under the button, which stays where it was.
    const auto buttonTop = [&] {
        // The button's top edge in the view's own coordinates, so a move of a parent widget shows
        // up as well as a move within the parent. It gives -1 when there is no button.
        auto* button = f.find<SorvelButton>("plan.buildPlan");
        return button ? button->mapTo(&view, QPoint()).y() : -1;
    };
    const int before = buttonTop();
    // Replaces the script for the second press with one that refuses at once. The message of the
    // validation error must reach the screen word for word.
    f.base.repository->plainRecompute = []() -> std::optional<SubjectPlanSnapshot> {
        throw SorvelError::validation("The demo doesn't build new plans.");
    };
    QTest::mouseClick(f.find<SorvelButton>("plan.buildPlan"), Qt::LeftButton);
    // Once the line is laid out on the page shown.
    ASSERT_TRUE(f.base.until([&] {
        QWidget* line = f.find("plan.planSettingsError");
        return line && line->isVisible() && line->height() > 0;
    }));
    EXPECT_EQ(f.find<ThemedText>("plan.planSettingsError")->text(), "The demo doesn't build new plans.");
    // The reason must take its room without pushing the button, or a learner pressing again would
    // find it moved from under the pointer.
    EXPECT_EQ(buttonTop(), before);
}

// Dismissal goes by the notice's id and not by the widget, so applying the same plan again must
// not bring the card back.
TEST(PlanHomeViewColumn, UpdateCardOpensSettingsAndStaysDismissedForTheSameNews)
{
    ViewFixture f;
    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))});
    plan.paceDriftImpact = SubjectPlanSnapshot::PaceDriftImpact{};
    plan.paceDriftImpact->missedStudyDays = 2;
    f.base.repository->read = [plan](bool) { return readOf(plan); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.updateCard") != nullptr; }));
    // The action opens the settings but does not count as dismissing: the card must still be there
    // for the next click.
    QTest::mouseClick(f.find<SorvelButton>("plan.updateCard.action"), Qt::LeftButton);
    EXPECT_TRUE(view.showingPlanSettings());

    QTest::mouseClick(f.find<SorvelButton>("plan.updateCard.dismiss"), Qt::LeftButton);
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.updateCard") == nullptr; }));
    // The last part of the id is the missed study days set above, 2. The same plan gives the same
    // id, and that is how the dismissal is recognised later.
    EXPECT_TRUE(view.viewModel()->dismissedPlanNoticeIds().contains(QStringLiteral("pace-2026-01-05-2")));
    view.viewModel()->applySnapshot(plan, false);
    f.base.settle(Settling::Held::work);
    EXPECT_EQ(f.find("plan.updateCard"), nullptr);
    // Checks the column's list of sections as well as the widget, since an empty section left in
    // the list could still take up a place in the column.
    EXPECT_FALSE(view.columnSections().contains(PlanHomeContent::Section::planUpdateCard));

    // The bar holds the first task; the list only the rest.
    ASSERT_NE(view.nextTaskBar(), nullptr);
    EXPECT_TRUE(view.showsSettledPlan());
}

// The drawer belongs to the next task, not to the plan. The last number given to planOf() rises 1,
// 2, 3, so the second plan is a new one with the same next task, and the third moves on from a to
// b.
TEST(PlanHomeViewColumn, ANewNextTaskClosesTheBarsObjectivesDrawer)
{
    ViewFixture f;
    f.base.repository->read = [](bool) {
        return readOf(planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))}, std::nullopt, 1));
    };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    view.setBarObjectivesOpen(true);
    view.viewModel()->applySnapshot(planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))}, std::nullopt, 2),
                                    false);
    f.base.settle(Settling::Held::work);
    EXPECT_TRUE(view.barObjectivesOpen()) << "the same task keeps its drawer";
    // With a done, b becomes the next task, and the drawer that showed a's objectives has to close
    // instead of showing b's unasked.
    view.viewModel()->applySnapshot(
        planOf({planTask(QStringLiteral("a"), PlanTaskKindCase::read_section, PlanTaskStatusCase::done),
                planTask(QStringLiteral("b"))},
               std::nullopt, 3),
        false);
    ASSERT_TRUE(f.base.until([&] { return !view.barObjectivesOpen(); }));
    view.setBarObjectivesOpen(true);
    // Checked straight after hide() with no wait, so the drawer must close as part of hiding. The
    // next show then starts with it closed.
    view.hide();
    EXPECT_FALSE(view.barObjectivesOpen()) << "leaving the screen closes it";
}

TEST(PlanHomeViewColumn, FocusOnlyShowsTheTodayCardAndNoUpdateCard)
{
    ViewFixture f;
    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("a"))});
    // Gives the plan news that would call for an update card. Without it, the card's absence below
    // would prove nothing about the focus-only mode.
    plan.scopeTransition = SubjectPlanSnapshot::ScopeTransition{QStringLiteral("A"), QStringLiteral("B"), 0, 0};
    f.base.repository->read = [plan](bool) { return readOf(plan); };
    f.make(true);
    ASSERT_TRUE(f.showUntil(Screen::plan));
    EXPECT_NE(f.find("plan.todayCard"), nullptr);
    for (const char* absent : {"plan.updateCard", "plan.glanceTiles", "plan.focusBar", "plan.laterToday", "plan.allSections",
                               "plan.doneByCard"})
        EXPECT_EQ(f.find(absent), nullptr) << absent;
}

// A new plan is told to the sections in place: the same widgets show the new figures, and the
// control the keyboard is on keeps it, ring and all. A section that goes hands it to the next one.
TEST(PlanHomeViewColumn, ANewPlanKeepsEachSectionsWidgetAndTheKeyboard)
{
    using Section = PlanHomeContent::Section;
    // Starts with three tasks, a mastery of 0.25 and two missed days, which puts the update card
    // and the sections compared below on the column at once.
    SubjectPlanSnapshot first = planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b")), planTask(QStringLiteral("c"))});
    first.paceDriftImpact = SubjectPlanSnapshot::PaceDriftImpact{};
    first.paceDriftImpact->missedStudyDays = 2;
    first.mastery.overallMastery = 0.25;
    // Copies the first plan and changes two things, so the sections have something new to show:
    // mastery goes to 0.5, and the last task, c, is gone. The missed days stay, so the update card
    // stays too and no section leaves in this part.
    SubjectPlanSnapshot next = first;
    next.mastery.overallMastery = 0.5;
    next.tasks.removeLast();

    const QList<Section> kept{Section::readNotice, Section::glanceTiles, Section::laterToday, Section::allSections,
                              Section::doneBy, Section::doneToday};
    // A separate run for each control, because the keyboard can be on just one of them at a time
    // and they sit in different sections.
    for (const char* control : {"plan.glance.mastery.open", "plan.glance.today.open", "plan.allSections"}) {
        SCOPED_TRACE(control);
        ViewFixture f;
        f.base.repository->read = [first](bool) { return readOf(first); };
        PlanHomeView& view = f.make();
        ASSERT_TRUE(f.showUntil(Screen::plan));
        // QApplication::focusWidget() gives a widget only while its window is active, so without
        // this the waits for the focus could never succeed.
        view.activateWindow();
        std::map<Section, QWidget*> before;
        for (const Section section : kept) {
            before[section] = view.columnPart()->sectionWidget(section);
            ASSERT_NE(before[section], nullptr) << int(section);
        }
        auto* focused = f.find(control);
        ASSERT_NE(focused, nullptr);
        KeyboardConventions::giveKeyboardWithRing(focused);
        ASSERT_TRUE(f.base.until([&] { return QApplication::focusWidget() == focused; }));

        view.viewModel()->applySnapshot(next, false);
        f.base.settle(Settling::Held::work);
        for (const Section section : kept)
            EXPECT_EQ(view.columnPart()->sectionWidget(section), before[section]) << int(section);
        EXPECT_EQ(QApplication::focusWidget(), focused);
        EXPECT_TRUE(KeyboardConventions::hasRing(focused));
        auto* mastery = f.find<SorvelGlanceTile>("plan.glance.mastery");
        ASSERT_NE(mastery, nullptr);
        // The kept widgets must also show the new plan. Without this figure, a column that ignored
        // the snapshot altogether would pass the pointer checks above.
        EXPECT_EQ(mastery->value()->valueText()->text(), formatPercent(0.5));
    }

    // The update card goes with the news it told: the keyboard on it goes to the tiles after it.
    ViewFixture f;
    f.base.repository->read = [first](bool) { return readOf(first); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    view.activateWindow();
    ASSERT_TRUE(f.base.until([&] { return f.find("plan.updateCard.dismiss") != nullptr; }));
    // Taken before the plan changes, so the check after it can tell tiles that were kept from
    // tiles that were made again in the same place.
    QWidget* tiles = view.columnPart()->sectionWidget(Section::glanceTiles);
    KeyboardConventions::giveKeyboardWithRing(f.find("plan.updateCard.dismiss"));
    // Drops the missed days and nothing else from the plan, so the update card has no news left
    // and goes while the keyboard is on its dismiss button.
    SubjectPlanSnapshot quiet = next;
    quiet.paceDriftImpact.reset();
    view.viewModel()->applySnapshot(quiet, false);
    f.base.settle(Settling::Held::work);
    EXPECT_EQ(view.columnPart()->sectionWidget(Section::planUpdateCard), nullptr);
    EXPECT_EQ(view.columnPart()->sectionWidget(Section::glanceTiles), tiles);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    // The tiles may pass the keyboard on to a child, so the focus can be on the section itself or
    // anywhere inside it.
    EXPECT_TRUE(now == tiles || tiles->isAncestorOf(now)) << now->objectName().toStdString();
    EXPECT_TRUE(KeyboardConventions::hasRing(now)) << "the ring goes with it";
}

// Checks the mapping from presentation to kind without a widget, then the retry button on a real
// notice. A plan still being built counts as refreshing; the other three unavailable reasons show
// no notice, since the plan home gives them a screen of their own.
TEST(PlanReadNoticeView, DrawsByPresentationAndRetriesOncePerPress)
{
    using Kind = PlanReadNotice::Kind;
    const std::pair<PlanReadPresentation, Kind> cases[] = {
        {PlanReadPresentation::refreshing(), Kind::refreshing},
        {PlanReadPresentation::unavailable(PlanReadAvailability::building), Kind::refreshing},
        {PlanReadPresentation::unavailable(PlanReadAvailability::unplanned), Kind::none},
        {PlanReadPresentation::unavailable(PlanReadAvailability::setupRequired), Kind::none},
        {PlanReadPresentation::unavailable(PlanReadAvailability::materialRequired), Kind::none},
        {PlanReadPresentation::idle(), Kind::none},
        {PlanReadPresentation::persistentError(), Kind::couldNotRefresh},
    };
    for (const auto& [presentation, kind] : cases)
        EXPECT_EQ(PlanReadNotice::kind(presentation), kind);

    int retries = 0;
    PlanReadNotice notice(PlanReadPresentation::persistentError(), [&] { ++retries; });
    notice.show();
    const QList<SorvelButton*> buttons = notice.findChildren<SorvelButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("Try again"));
    // Two presses must give two retries: the notice neither swallows the second press nor disables
    // its button after the first.
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    EXPECT_EQ(retries, 2);
}

TEST(PlanUpdateCardView, PhaseAndScopeNoticesHaveNoAction)
{
    // Both callbacks are empty, yet the card has its button. What decides is the action label in
    // the notice, so the card below, with no label, has none.
    const PlanUpdateCard withAction({QStringLiteral("pace-x-1"), QStringLiteral("Plan updated"), QStringLiteral("m"),
                                     QStringLiteral("Adjust pace")},
                                    {}, {});
    EXPECT_NE(withAction.actionButton(), nullptr);
    EXPECT_EQ(withAction.dismissButton()->accessibleName(), QStringLiteral("Dismiss plan update"));
    const PlanUpdateCard without({QStringLiteral("scope-B"), QStringLiteral("t"), QStringLiteral("m"), std::nullopt}, {}, {});
    EXPECT_EQ(without.actionButton(), nullptr);
    EXPECT_DOUBLE_EQ(PlanUpdateCard::tintOpacity(true), 0.16);
    EXPECT_DOUBLE_EQ(PlanUpdateCard::tintOpacity(false), 0.12);
}

// Follows the opening with a payload: the plan loads, the named task starts, and the payload is
// reported as consumed once.
TEST(PlanHomeViewWiring, OpeningLoadsThePlanThenLaunchesThePayloadsTaskAndRefreshReadsAgain)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))})); };
    SubjectTabPayload payload;
    // The space and the line break around the id must be ignored when the task is looked up. It
    // names b, not the plan's first task a, so a start of whichever task comes next would not be a
    // proper match for the payload.
    payload.planTaskId = QStringLiteral(" b\n");
    f.payload = payload;
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    ASSERT_TRUE(f.base.until([&] { return f.base.repository->startInputs().size() == 1; }));
    EXPECT_EQ(f.consumed, 1);
    f.base.settle(Settling::Held::work);
    // Taken after settling, so that reads set off by the launch are already counted and the
    // refresh below can be held to exactly one more.
    const int reads = f.base.repository->readCount();

    auto* refresh = view.findChild<QAction*>(QStringLiteral("plan.refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(QKeySequence::Refresh));
    refresh->trigger();
    EXPECT_TRUE(f.base.until([&] { return f.base.repository->readCount() == reads + 1; }));
}

TEST(PlanHomeViewWiring, TheBarStartsItsTaskAndItsPeeksStartRunsOnlyOnceTheSheetHasClosed)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))})); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    // The loads that follow the plan's arrival redraw the bar; click the one that stays.
    f.base.settle(Settling::Held::work);
    ASSERT_NE(view.nextTaskBar(), nullptr);
    // Starts a from the bar. This first launch also provides the baseline of one start input that
    // the peek's start is later counted against.
    QTest::mouseClick(view.nextTaskBar()->actionBar()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(f.base.until([&] { return f.base.repository->startInputs().size() == 1; }));
    // A start chosen while the first launch still runs would join it.
    ASSERT_TRUE(f.base.until([&] { return !view.viewModel()->tasks().isLaunchingTask(QStringLiteral("a")); }));
    f.base.settle(Settling::Held::work);

    ASSERT_NE(view.nextTaskBar(), nullptr);
    // The summary part of the bar opens a peek at its task instead of starting it. The ids are
    // compared because the peek must be for a, the task the bar holds.
    QTest::mouseClick(view.nextTaskBar()->actionBar()->summary(), Qt::LeftButton);
    ASSERT_TRUE(view.peek());
    EXPECT_EQ(view.peek()->id(), PlanHomePeek::task(planTask(QStringLiteral("a"))).id());
    PlanHomePeekSheet* sheet = view.peeks()->sheet();
    ASSERT_TRUE(sheet && sheet->taskSheet());
    // The start runs on a worker: it reads what the GUI thread recorded when the peek went.
    std::atomic<bool> sheetUp = true;
    // Starts as true so that the final check fails unless the second start really ran and saw the
    // sheet gone. Both flags are atomic because one is written on the GUI thread and the other on
    // the worker.
    std::atomic<bool> sheetUpAtStart = true;
    // Records, at the moment the peek changes, whether its host is still there. The host must
    // already be gone by then, as the follow-up start comes after.
    QObject::connect(&view, &PlanHomeView::peekChanged, &view, [&] { sheetUp = view.peeks()->host() != nullptr; });
    f.base.repository->start = [&](const QString&, const StartPlanTaskInput&) {
        sheetUpAtStart = sheetUp.load();
        return std::optional<PlanTaskStartResult>();
    };
    QTest::mouseClick(sheet->taskSheet()->startButton(), Qt::LeftButton);
    // Checked with no wait: the click itself closes the peek and hands over its follow-up. A
    // follow-up left behind could run again when a later peek closes.
    EXPECT_FALSE(view.peek());
    EXPECT_FALSE(view.peekFollowUp()) << "carried out and cleared";
    ASSERT_TRUE(f.base.until([&] { return f.base.repository->startInputs().size() == 2; }));
    EXPECT_FALSE(sheetUpAtStart);
}

TEST(PlanHomeViewWiring, TheExamTilesSetDateOpensThePlanSettingsSheetAfterThePeekCloses)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    auto* tiles = f.find<PlanGlanceTiles>("plan.glanceTiles");
    ASSERT_NE(tiles, nullptr);
    QTest::mouseClick(tiles->tile(PlanGlanceTiles::Tile::exam), Qt::LeftButton);
    EXPECT_EQ(view.peek(), PlanHomePeek::exam());
    ASSERT_TRUE(view.peeks()->sheet() && view.peeks()->sheet()->setDateButton());
    // Makes sure the settings sheet is not up yet while the peek is open, so that finding it after
    // the click is the click's doing.
    EXPECT_EQ(view.sheets()->settingsSheet(), nullptr);

    QTest::mouseClick(view.peeks()->sheet()->setDateButton(), Qt::LeftButton);
    // The peek's host must be gone by the time the settings sheet is up, so that the two never
    // stand over the screen together. All three checks come straight after the click, so the
    // handover has to happen within it.
    EXPECT_EQ(view.peeks()->host(), nullptr);
    EXPECT_TRUE(view.showingPlanSettings());
    EXPECT_NE(view.sheets()->settingsSheet(), nullptr);
}

// The glance asked for gives its tiles the keyboard, the tiles the column made.
TEST(PlanHomeViewWiring, TheGlanceFocusedTakesTheKeyboardOnItsTiles)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    auto* tiles = f.find<PlanGlanceTiles>("plan.glanceTiles");
    ASSERT_NE(tiles, nullptr);
    int changes = 0;
    QObject::connect(&view, &PlanHomeView::glanceFocusedChanged, &view, [&] { ++changes; });
    view.setGlanceFocused(true);
    EXPECT_TRUE(view.glanceFocused());
    EXPECT_EQ(changes, 1);
    // Asks the view for its own focus widget, not the application. QWidget keeps that even while
    // its window is inactive, so this test needs no activation.
    EXPECT_EQ(view.focusWidget(), tiles);
    view.setGlanceFocused(true);
    EXPECT_EQ(changes, 1) << "the same value again is no change";
}

// The screen lands as the workspace lands its place: the keyboard goes to the next task's Start
// whether the plan's read answered before the landing or after it, but only while the learner has
// not moved it; with no next task it stays on the first control, and a bar news brings later
// leaves it there.
TEST(PlanHomeViewWiring, TheKeyboardLandsOnTheNextTasksStartWhicheverComesFirst)
{
    enum class Read { beforeTheLanding, afterTheLanding };
    struct Case {
        const char* name;
        Read read;
        bool dayDone;
        bool learnerMoves;
    };
    // The cases vary three things: when the read answers, whether a next task exists, and whether
    // the learner moves first. Moving is tried just with a late read, since that is when the
    // plan's arrival could pull the keyboard away.
    const Case cases[] = {
        {"a plan read before the landing", Read::beforeTheLanding, false, false},
        {"a plan read after the landing", Read::afterTheLanding, false, false},
        {"a plan read after the learner moved", Read::afterTheLanding, false, true},
        {"a day done, read before the landing", Read::beforeTheLanding, true, false},
        {"a day done, read after the landing", Read::afterTheLanding, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        const SubjectPlanSnapshot plan =
            c.dayDone ? planOf({planTask(QStringLiteral("a"), PlanTaskKindCase::read_section, PlanTaskStatusCase::done)})
                      : planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))});
        // Holds the plan's read until answer() is called. When the read is to come first, it is
        // answered before the view exists; otherwise it stays open across the landing.
        auto held = std::make_shared<HeldCall>();
        f.base.repository->read = [plan, held](bool) {
            held->hold();
            return readOf(plan);
        };
        if (c.read == Read::beforeTheLanding)
            held->answer();
        // The workspace's place around the screen, beside a control of its own.
        auto host = std::make_unique<QWidget>();
        auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), host.get());
        auto* column = new QVBoxLayout(host.get());
        column->addWidget(elsewhere);
        PlanHomeView& view = f.make();
        column->addWidget(&view);
        // The layout makes the view a child of host, while the fixture's unique_ptr still owns it.
        // Host is declared after the fixture and so is destroyed first, which would delete the
        // view and leave the fixture to delete it a second time. The guard is declared after host,
        // so it resets the view before either goes, also when an ASSERT returns early.
        const auto release = qScopeGuard([&] { f.view.reset(); });
        host->resize(800, 900);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(f.base.until([&] { return QApplication::activeWindow() == host.get(); }));
        // Brings about the order the case names before landing: either the plan is on screen, or
        // the read has arrived and is being held. Without the second wait, the landing could come
        // before the read had even begun.
        if (c.read == Read::beforeTheLanding)
            ASSERT_TRUE(f.base.until([&] { return view.screen() == Screen::plan && view.content(); }));
        else
            ASSERT_TRUE(f.base.until([&] { return held->arrivals() > 0; }));

        KeyboardConventions::landIn(&view);
        // Stands for the learner pressing Tab to a control outside the plan home. It must come
        // after the landing and before the answer, so the plan arrives with the keyboard already
        // elsewhere.
        if (c.learnerMoves)
            elsewhere->setFocus(Qt::TabFocusReason);
        held->answer();
        ASSERT_TRUE(f.base.until([&] { return view.screen() == Screen::plan && view.content(); }));
        f.base.settle(Settling::Held::work);
        QWidget* start = view.nextTaskBar() ? view.nextTaskBar()->actionBar()->startButton() : nullptr;
        // Guards the cases themselves: a Start button exists exactly when the day is not done. A
        // mismatch would make the expected widget below the wrong one.
        ASSERT_EQ(start != nullptr, !c.dayDone);
        // With no next task, the first control: the glance tiles, which hand it to their first.
        QWidget* expected = c.learnerMoves ? elsewhere : c.dayDone ? f.find("plan.glanceTiles") : start;
        ASSERT_NE(expected, nullptr);
        // For a day done, a focus inside the tiles counts as well as one on them. In the other
        // cases the match has to be exact, so a neighbour in the bar does not pass for Start.
        const auto landed = [&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == expected || (c.dayDone && expected->isAncestorOf(focus)));
        };
        EXPECT_TRUE(landed()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

        // News that brings a next task later leaves the keyboard where it is.
        if (c.dayDone) {
            // Brings in a new task c, so a bar with a Start button appears where there was none.
            // By then the landing is over, and the late button has no claim on the keyboard.
            view.viewModel()->applySnapshot(planOf({planTask(QStringLiteral("c"))}), false);
            ASSERT_TRUE(f.base.until([&] { return view.nextTaskBar() != nullptr; }));
            f.base.settle(Settling::Held::work);
            EXPECT_TRUE(landed()) << QApplication::focusWidget()->objectName().toStdString();
        }
    }
}

// Both screens are made once: the way back finds the plan's column as the learner left it, the
// keyboard on All sections, and the map again as it was.
TEST(PlanHomeViewWiring, TheAllSectionsRowSwapsInTheBookMapAndItsBackControlReturnsToToday)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    PlanHomeView& view = f.make();
    ASSERT_TRUE(f.showUntil(Screen::plan));
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Keeps the column's widget, the row and the row's button, to be compared on return. New ones
    // would look the same but would have lost the scroll position and the focus.
    QWidget* plan = view.content();
    auto* row = view.findChild<AllSectionsRow*>();
    ASSERT_NE(row, nullptr);
    auto* open = qobject_cast<QAbstractButton*>(row->row()->mainPart());
    KeyboardConventions::giveKeyboardWithRing(open);
    // Uses the keyboard, not the mouse, because the test is about where the focus goes. Space on
    // the focused button acts as a press.
    QTest::keyClick(open, Qt::Key_Space);
    EXPECT_EQ(view.planView(), PlanView::map);
    ASSERT_TRUE(f.base.until([&] { return view.screen() == Screen::mapWithPlan && view.bookMapMode(); }));
    ASSERT_NE(view.bookMapMode()->backButton(), nullptr);
    QWidget* map = view.content();
    EXPECT_TRUE(f.base.until([&] { return QApplication::focusWidget() && map->isAncestorOf(QApplication::focusWidget()); }))
        << "the keyboard went on into the map";
    auto* refresh = view.findChild<QAction*>(QStringLiteral("plan.refresh"));
    // The plan's refresh must be off while the map is up. Two enabled actions on the same key in
    // one window are ambiguous to Qt, which would then trigger neither.
    EXPECT_FALSE(refresh->isEnabled()) << "the map's own Refresh takes the key";

    KeyboardConventions::giveKeyboardWithRing(view.bookMapMode()->backButton());
    QTest::keyClick(view.bookMapMode()->backButton(), Qt::Key_Space);
    EXPECT_EQ(view.planView(), PlanView::today);
    EXPECT_TRUE(f.base.until([&] { return view.screen() == Screen::plan && view.nextTaskBar(); }));
    EXPECT_EQ(view.content(), plan) << "the plan's column kept";
    EXPECT_EQ(view.findChild<AllSectionsRow*>(), row);
    EXPECT_EQ(QApplication::focusWidget(), open) << "the keyboard back where it left the column";
    EXPECT_TRUE(KeyboardConventions::hasRing(open));
    EXPECT_TRUE(refresh->isEnabled());

    KeyboardConventions::giveKeyboardWithRing(open);
    QTest::keyClick(open, Qt::Key_Space);
    ASSERT_TRUE(f.base.until([&] { return view.screen() == Screen::mapWithPlan; }));
    // Opening the map a second time must give the same widget as the first time, so the map is
    // kept while the plan's column is on screen, just as the column was kept while the map was.
    EXPECT_EQ(view.content(), map) << "the map kept";
}

TEST(PlanHomeViewWiring, ACoverageCardDoneWithLeavesTheColumn)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    // The card is offered only where it can be marked seen.
    f.base.moreDependencies = [](PlanFeatureDependencies& dependencies) {
        dependencies.onboardingRepository = std::make_shared<MockOnboardingRepository>();
    };
    PlanHomeView& view = f.make();
    // Puts a plain button in the card's place, under the name the test looks up. A click on it
    // calls onDone, the same callback a real card would use to say it is finished with.
    view.setCoverageCardFactory([](const CoveragePreviewLoaded&, std::function<void()> onDone) {
        auto* card = new QPushButton(QStringLiteral("Got it"));
        card->setObjectName(QStringLiteral("coverage.card"));
        QObject::connect(card, &QPushButton::clicked, card, onDone);
        return card;
    });
    ASSERT_TRUE(f.showUntil(Screen::plan));
    view.setCoverage(CoveragePreviewLoaded{});
    ASSERT_TRUE(f.base.until([&] { return f.find("coverage.card") != nullptr; }));
    // Lets the loads that follow the plan end first, so that a late redraw does not take the card
    // away between finding it and clicking it.
    f.base.settle(Settling::Held::work);
    QTest::mouseClick(f.find<QPushButton>("coverage.card"), Qt::LeftButton);
    // The coverage is cleared within the click, so it is checked at once; the section leaves the
    // column on a later redraw and is waited for.
    EXPECT_EQ(view.coverage(), std::nullopt);
    EXPECT_TRUE(f.base.until([&] { return !view.columnSections().contains(PlanHomeContent::Section::coverageCard); }));
}

TEST(PlanHomeViewWiring, ANewerCoverageIsSetOnTheCardThereIsAndTheSheetOpenOverItStays)
{
    ViewFixture f;
    f.base.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("a"))})); };
    f.base.moreDependencies = [](PlanFeatureDependencies& dependencies) {
        dependencies.onboardingRepository = std::make_shared<MockOnboardingRepository>();
    };
    PlanHomeView& view = f.make();
    int made = 0;
    // Uses the real card, since its sheet is what must survive, and counts how many are made.
    // Dismissing and saving both end in onDone.
    view.setCoverageCardFactory([&made](const CoveragePreviewLoaded& loaded, std::function<void()> onDone) {
        ++made;
        return new CoverageCard({.request = loaded.request, .loaded = loaded, .onDismiss = onDone, .onSaved = onDone});
    });
    ASSERT_TRUE(f.showUntil(Screen::plan));
    CoveragePreviewLoaded first;
    first.request.setId = f.base.setId;
    first.request.hours = 1;
    view.setCoverage(first);
    CoverageCard* card = nullptr;
    ASSERT_TRUE(f.base.until([&] { return (card = f.find<CoverageCard>("coverage.card")) != nullptr; }));
    // A QPointer turns null when its widget is deleted, so the test can tell a replaced card from
    // a kept one without touching freed memory. The sheet is held the same way below.
    const QPointer<CoverageCard> kept = card;
    card->openSheet();
    const QPointer<QWidget> sheet = card->sheet();
    ASSERT_NE(sheet, nullptr);

    // As after a failed save: the preview of what the plan holds now comes in under the open sheet.
    CoveragePreviewLoaded newer = first;
    // Changes just the minutes per day and keeps the request, so it is the same preview with newer
    // figures. The card should take it in place.
    newer.ready.minutesPerDay = 90;
    view.setCoverage(newer);
    // Ends on either outcome, the card deleted or the card updated, so a remade card fails at the
    // next line with its own message instead of running out the wait.
    ASSERT_TRUE(f.base.until([&] { return !kept || kept->loaded() == newer; }));
    ASSERT_NE(kept, nullptr) << "the card was made again";
    EXPECT_EQ(f.find<CoverageCard>("coverage.card"), kept.data());
    EXPECT_EQ(made, 1);
    ASSERT_NE(sheet, nullptr) << "the sheet did not close by itself";
    EXPECT_EQ(kept->sheet(), sheet.data());
    EXPECT_TRUE(sheet->isVisible());
}

TEST(PlanHomeViewColumn, StatusCardsKeepTheirHeightAndTheColumnScrollsInASmallWindow)
{
    // The plan home's room in a 900 by 600 window and in the first window size.
    for (const TextSize text : {TextSize::large, TextSize::accessibility2})
        for (const QSize size : {QSize(636, 474), QSize(1096, 734)}) {
            // Set before the fixture is made, so the view is built and laid out at this text size
            // from the start. Two text sizes and two window sizes give four passes.
            ThemeEnvironment::shared().setTextSize(text);
            ViewFixture f;
            SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"))});
            plan.milestones = SubjectPlanSnapshot::Milestones{};
            plan.milestones->activePhase = SubjectPlanPhase::fromRawText(QStringLiteral("coverage"));
            f.base.repository->read = [plan](bool) { return readOf(plan); };
            f.make();
            f.view->resize(size);
            // Measures the time since the view last drew, restarting at each rendered signal.
            // Unlike the manual clock this is real time: more than 200 milliseconds without a
            // redraw counts as settled.
            QElapsedTimer quiet;
            quiet.start();
            QObject::connect(f.view.get(), &PlanHomeView::rendered, [&] { quiet.restart(); });
            ASSERT_TRUE(f.showUntil(Screen::plan));
            // Once the screen has stopped drawing: the loads after the plan add to the column.
            processEventsUntil([&] { return quiet.elapsed() > 200; });
            const std::string at = QStringLiteral("%1x%2 text %3").arg(size.width()).arg(size.height()).arg(int(text)).toStdString();
            const QList<SorvelGlanceTile*> tiles = f.view->findChildren<SorvelGlanceTile*>();
            ASSERT_EQ(tiles.size(), 4);
            // A load that lands after the quiet spell lays the column out again: wait for its pass.
            processEventsUntil([&] {
                // Asks the tile's layout how tall its content needs to be at the width it has now,
                // because text that wraps in a narrow tile needs more height. A tile shorter than
                // that would cut its text.
                return std::all_of(tiles.begin(), tiles.end(), [](SorvelGlanceTile* tile) {
                    return tile->height() >= tile->layout()->totalHeightForWidth(tile->width());
                });
            });
            for (SorvelGlanceTile* tile : tiles)
                EXPECT_GE(tile->height(), tile->layout()->totalHeightForWidth(tile->width())) << tile->objectName().toStdString() << " " << at;
            // Applies to the 474-high window and not to the 734-high one. In the small window the
            // content must be taller than the viewport, which shows the column scrolls instead of
            // squeezing its cards.
            if (size.height() < 600) {
                auto* scroll = f.find<QScrollArea>("plan.scroll");
                EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height()) << "the column scrolls: " << at;
            }
            // The theme is shared by the whole process, so the text size goes back to large for
            // the tests that run afterwards.
            ThemeEnvironment::shared().setTextSize(TextSize::large);
        }
}
