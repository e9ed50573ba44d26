/*
 * Drives the Home tab of the demo subject as a real widget, and checks two free functions,
 * tabForIntent and coveragePartsToSave, on plain data. The fixture's open() starts a session in
 * demo mode, builds the view from that session's scope and shows it. The view's requests to leave
 * for another tab land in the fixture's selected list, where a test reads them back in order. Plan
 * data and cards arrive through the event loop, so tests wait for the plan screen or for a widget
 * before looking inside. Tests that change data do so through the same environment's session
 * scope.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/TabHosts/PlanCoverageCard.h"
#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/StatusCards/DoneTodaySection.h"
#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QAction>
#include <QLayout>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The Home place of the demo subject, as the workspace makes it.
class PlanHomeTabTest : public SessionFixture {
protected:
    // Hands the view to the caller, who owns it. The callback given to the view writes to this
    // fixture's selected list, so the view has to go before the fixture does; a local in the test
    // body does. The result is null when the host made is not a PlanHomeView, so each test asserts
    // on it first. The plan may still be loading when this returns.
    std::unique_ptr<PlanHomeView> open()
    {
        start();
        session->enterDemoMode();
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        SubjectHomeTabContext context;
        context.setId = QStringLiteral("demo-set");
        // Records the request instead of switching tabs, so the view under test stays in place and
        // several requests can be made in a row.
        context.onSelectTab = [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
            selected << std::pair{tab, payload};
        };
        SubjectWorkspaceDependencies dependencies;
        dependencies.planDependencies = scope->featureDependencyFactory()->makePlanDependencies();
        dependencies.documentsDependencies = scope->featureDependencyFactory()->makeDocumentsDependencies();
        dependencies.clock = Clock::system();
        std::unique_ptr<PlanHomeView> view(
            qobject_cast<PlanHomeView*>(makeHomeTabHost(context, dependencies, scope->uploadSessions())));
        if (view) {
            // Sized before it is shown, so that the first layout already has the width and height
            // the test runs with.
            view->resize(900, 800);
            view->show();
        }
        return view;
    }

    // The requests in call order, since the fixture was made. The payload stays optional here so
    // that a test can tell no payload from one whose fields are all absent.
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
};

// Searches the whole subtree, not just direct children, and includes texts that are hidden:
// finding a title here does not prove that it is visible.
QStringList textsIn(const QWidget* widget)
{
    QStringList texts;
    for (const ThemedText* text : widget->findChildren<ThemedText*>())
        texts << text->text();
    return texts;
}

} // namespace

TEST_F(PlanHomeTabTest, TheDemoPlanShowsTodaysTasksAndTheNextTaskBar)
{
    const auto view = open();
    ASSERT_NE(view, nullptr);
    // The snapshot is dereferenced right after this, so the wait for the plan screen has to come
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->screen() == PlanHomeContent::Screen::plan; }, 5000));
    const SubjectPlanSnapshot snapshot = *view->viewModel()->snapshot();
    const std::optional<SubjectPlanTask> next = PlanHomeContent::nextTask(snapshot);
    ASSERT_TRUE(next.has_value());

    ASSERT_NE(view->nextTaskBar(), nullptr);
    EXPECT_TRUE(view->nextTaskBar()->isVisible());
    EXPECT_TRUE(textsIn(view->nextTaskBar()).contains(next->title));

    const auto* later = view->findChild<PlanLaterTodaySection*>(QStringLiteral("plan.laterToday"));
    ASSERT_NE(later, nullptr);
    const QList<SubjectPlanTask> rest = PlanLaterTodaySection::laterTasks(snapshot);
    // Guards the first() calls below, which need a list that is not empty.
    ASSERT_FALSE(rest.isEmpty());
    QStringList rowIds;
    for (const PlanTaskRow* row : later->rows())
        rowIds << row->task().id;
    EXPECT_EQ(rowIds.first(), rest.first().id);
    EXPECT_FALSE(rowIds.contains(next->id)) << "the bar's task is not listed again";

    // findChild looks only at descendants, so the view's own object name is compared separately;
    // without that, a name carried by the view itself would be reported as missing.
    for (const char* name : {"plan.home", "plan.scroll", "plan.column", "plan.readNotice", "plan.glanceTiles",
                             "plan.focusBar", "plan.laterToday", "plan.allSections", "plan.doneByCard", "plan.doneToday",
                             "plan.bottomBar", "plan.nextTaskBar"})
        EXPECT_TRUE(view->objectName() == QLatin1String(name) || view->findChild<QWidget*>(QLatin1String(name)))
            << name;
}

TEST_F(PlanHomeTabTest, OpeningAnotherPlaceGoesThroughTheWorkspace)
{
    const auto view = open();
    ASSERT_NE(view, nullptr);
    // No wait for the plan is needed: each of these calls reports through onSelectTab before it
    // returns, which is why the count can be checked at once.
    view->openTab(QStringLiteral("documents"));
    view->openQuizFromMap(QStringLiteral("quiz-7"));
    view->openTab(QStringLiteral("nowhere"));
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0].first, SubjectTab::documents);
    // Comparing the optional with a value fails when the optional is empty, so this checks both
    // that a payload was passed and that nothing is set in it.
    EXPECT_EQ(selected[0].second, SubjectTabPayload{}) << "present, with every field absent";
    EXPECT_EQ(selected[1].first, SubjectTab::quizzes);
    ASSERT_TRUE(selected[1].second.has_value());
    EXPECT_EQ(selected[1].second->quizId, QStringLiteral("quiz-7"));
    EXPECT_EQ(selected[1].second->planTaskId, std::nullopt);
    EXPECT_EQ(selected[2].first, SubjectTab::home) << "a word the table does not know leads home";

    // Empty ids are absent, blank ones are kept; only "chat_teach" asks the tutor to teach.
    const PlanHomeViewModel::OpenTab& handler = view->viewModel()->onOpenTab();
    ASSERT_TRUE(handler);
    // Calls the view model's handler directly with every field chosen, to check how each one is
    // carried over: the empty quizId comes out as nullopt, while the planTaskId of one space is
    // kept as it is.
    handler({.destination = QStringLiteral("chat_teach"),
             .fileHash = QStringLiteral("H"),
             .page = 4,
             .quizId = QString(),
             .planTaskId = QStringLiteral(" "),
             .chatDraft = QStringLiteral("Explain this"),
             .observedProgressResetGeneration = 2});
    handler({.destination = QStringLiteral("chat"), .chatDraft = QStringLiteral("Hi")});
    ASSERT_EQ(selected.size(), 5);
    EXPECT_EQ(selected[3].first, SubjectTab::chat);
    EXPECT_EQ(selected[3].second, (SubjectTabPayload{.quizId = std::nullopt,
                                                     .planTaskId = QStringLiteral(" "),
                                                     .observedProgressResetGeneration = 2,
                                                     .fileHash = QStringLiteral("H"),
                                                     .page = 4,
                                                     .chatDraft = QStringLiteral("Explain this"),
                                                     .chatTeaching = true}));
    // Absent rather than false: a plain "chat" leaves the teaching field unset.
    EXPECT_EQ(selected[4].second->chatTeaching, std::nullopt);
}

// The plan read again (a poll, Refresh) fills the column anew: the list of today's work must not
// empty while it is read again, or everything under it jumps up and back under the pointer.
TEST_F(PlanHomeTabTest, APlanReadAgainKeepsTodaysWorkShownWhileItIsReadAgain)
{
    const auto view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->screen() == PlanHomeContent::Screen::plan; }, 5000));
    // Some work done today, elsewhere: the plan follows it.
    environment->sessionScope()->dependencies().repositories.subjectPlanRepository->completeTask(QStringLiteral("demo-set"),
                                                                                                QStringLiteral("task-3"), std::nullopt);
    // Looks the section up anew on each call, because a render may replace the widget and a kept
    // pointer could then dangle.
    const auto doneToday = [&] { return view->findChild<DoneTodaySection*>(QStringLiteral("plan.doneToday")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneToday() && !doneToday()->items().isEmpty(); }, 5000)) << "the work done today";
    settleOrFail();
    // Taken once the screen has settled, and compared with the height after the second read has
    // settled too, so a passing layout does not count as a change.
    const int height = doneToday()->height();
    QStringList emptied;
    int renders = 0;
    // Checks at every render, not just at the end: a list that empties and fills again would look
    // right afterwards. Problems are collected as texts with the render's number, so a failure
    // tells at which render it happened.
    QObject::connect(view.get(), &PlanHomeView::rendered, view.get(), [&] {
        ++renders;
        DoneTodaySection* shown = doneToday();
        if (!shown || shown->items().isEmpty())
            emptied << QStringLiteral("render %1: today's work").arg(renders);
        // A section that is still hidden has no room yet: the column would be laid out twice.
        for (QWidget* section : view->findChild<SorvelKeyedBox*>(QStringLiteral("plan.sections"))->rows())
            if (section->isHidden() && !section->testAttribute(Qt::WA_WState_ExplicitShowHide))
                emptied << QStringLiteral("render %1: %2 not shown").arg(renders).arg(section->objectName());
    });
    auto* refresh = view->findChild<QAction*>(QStringLiteral("plan.refresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->trigger();
    // Loading alone is not enough to wait for: it may read false before the refresh has begun, and
    // the wait would end at once. At least one render must have been seen as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders > 0 && !view->viewModel()->reads().isLoading(); }, 5000));
    settleOrFail();
    EXPECT_EQ(emptied, QStringList{});
    ASSERT_NE(doneToday(), nullptr);
    EXPECT_EQ(doneToday()->height(), height);
}

// Words are matched exactly, with no trimming or case folding: "chat_teach" leads to chat, but
// "Chat" and " chat" lead home, as the empty word does.
TEST(PlanIntentTest, LauncherWordsLeadToTheirPlaces)
{
    const struct {
        const char* intent;
        SubjectTab tab;
    } cases[] = {
        {"read_section", SubjectTab::documents}, {"pdf", SubjectTab::documents},
        {"open_document", SubjectTab::documents}, {"generate_quiz", SubjectTab::quizzes},
        {"quiz", SubjectTab::quizzes},           {"open_review_queue", SubjectTab::flashcards},
        {"review_flashcards", SubjectTab::flashcards}, {"open_pelorn_prompt", SubjectTab::chat},
        {"chat_teach", SubjectTab::chat},        {"settings", SubjectTab::settings},
        {"Chat", SubjectTab::home},              {" chat", SubjectTab::home},
        {"", SubjectTab::home},                  {"home", SubjectTab::home},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tabForIntent(QString::fromUtf8(c.intent)), c.tab) << c.intent;
}

TEST_F(PlanHomeTabTest, TheHomePlaceShowsTheCoverageCardAndADismissLeavesTheColumn)
{
    const auto view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->screen() == PlanHomeContent::Screen::plan; }, 5000));
    OnboardingPlanPreview::Ready ready;
    ready.examDate = QStringLiteral("2026-06-20");
    ready.reviewDate = QStringLiteral("2026-06-03");
    ready.minutesPerDay = 40;
    ready.fits = true;
    CoveragePreviewRequest request;
    request.setId = QStringLiteral("demo-set");
    request.examDate = ready.examDate;
    // The loaded preview is handed straight to the view, so the card does not depend on a preview
    // being fetched.
    view->setCoverage(CoveragePreviewLoaded{ready, request});
    CoverageCard* card = nullptr;
    // The assignment inside the condition keeps the card found by the last try, for use after the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (card = view->findChild<CoverageCard*>("coverage.card")) != nullptr; }, 5000));
    EXPECT_TRUE(card->copy().title.startsWith(QStringLiteral("You will cover all your content")));
    auto* dismiss = card->findChild<QAbstractButton*>("coverage.card.dismiss");
    ASSERT_NE(dismiss, nullptr);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    // The view's coverage is cleared by the time the click returns, while the card itself may
    // leave later through the event loop, hence the wait below.
    EXPECT_EQ(view->coverage(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->findChild<CoverageCard*>("coverage.card"); }, 5000));
}

TEST_F(PlanHomeTabTest, ACoverageCardWhosePlanHomeWentIsStillMarkedSeen)
{
    auto view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->screen() == PlanHomeContent::Screen::plan; }, 5000));
    const auto onboarding = environment->sessionScope()->featureDependencyFactory()->makePlanDependencies().onboardingRepository;
    ASSERT_NE(onboarding, nullptr);
    int marked = 0;
    // The factory is made from the view but used after it: the card and its dismiss handling must
    // not rely on the view still being alive.
    const auto factory = planCoverageCardFactory(*view, onboarding, PlanHomePlatform{.clock = Clock::system()}, {});
    CoveragePreviewRequest request;
    request.setId = QStringLiteral("demo-set");
    // The card, its sheet open, outlives the plan home it came from.
    std::unique_ptr<QWidget> card(factory(CoveragePreviewLoaded{OnboardingPlanPreview::Ready{}, request}, [&] { ++marked; }));
    ASSERT_NE(card, nullptr);
    // Destroys the plan home while the card lives on; the card is held by its own unique_ptr, so
    // the view's end does not take it along.
    view.reset();
    auto* dismiss = card->findChild<QAbstractButton*>("coverage.card.dismiss");
    ASSERT_NE(dismiss, nullptr);
    // click() works on a button that is not on screen, and this card is never shown.
    dismiss->click();
    EXPECT_EQ(marked, 1);
}

TEST(PlanCoverageCardTest, PartsThePreviewAlreadyLeavesOutAreNoChange)
{
    OnboardingPlanPreview::Ready ready;
    // Parts One (0 to 4) and Three (10 to 14) are left out and Two (5 to 9) is included. The list
    // "same" names exactly the two left out, so there is nothing to save; "other" names only One,
    // which would bring Three back in, so it is returned for saving.
    ready.files = {{"a", "A.pdf", {{"1", "One", 0, 4, 10, false}, {"2", "Two", 5, 9, 10, true}, {"3", "Three", 10, 14, 10, false}}}};
    const QList<OnboardingPageRange> same{{"a", 10, 14}, {"a", 0, 4}};
    const QList<OnboardingPageRange> other{{"a", 0, 4}};
    EXPECT_EQ(coveragePartsToSave(same, ready), std::nullopt) << "the same parts in another order";
    EXPECT_EQ(coveragePartsToSave(other, ready), other);
    EXPECT_EQ(coveragePartsToSave(std::nullopt, ready), std::nullopt);
    // With all three parts included the preview leaves none out, so an empty list matches it and
    // nothing is saved.
    ready.files[0].parts[0].included = ready.files[0].parts[2].included = true;
    EXPECT_EQ(coveragePartsToSave(QList<OnboardingPageRange>{}, ready), std::nullopt) << "none left out either way";
}
