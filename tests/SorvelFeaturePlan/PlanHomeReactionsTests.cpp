/*
 * Drives the plan home's reactions and actions with a counting fake repository and a clock that
 * the tests move by hand. The reaction tests save focuses, confirm an add-all or hand over a
 * payload, then use the counts of plan and coverage reads to show what ran and in which order. The
 * action tests look up the effect of a control, or perform it and check a fake screen, the tab
 * requests or the repository's starts. Work ends asynchronously, so a test waits with until() for
 * what must happen, and settles before it asserts that something did not.
 */
#include "FakePlanHomeScreen.h"
#include "PlanHomeUnitFixtures.h"
#include "StatusCardFakes.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::planOf;
using testing::planTask;
using testing::readOf;

struct ReactionsFixture : testing::PlanHomeFixture {
    ReactionsFixture()
    {
        // The counting repository must be in place before make(), so that the home model reads
        // through the same object as the map and the focuses. One set of counters then covers all
        // three.
        repository = plans;
        make();
        map = std::make_unique<SectionMapViewModel>(setId, plans, nullptr, std::nullopt, nullptr, clock);
        focuses = std::make_unique<FocusesViewModel>(setId, plans, clock);
        // Gets raw pointers, so the models must outlive it. The last entry is the add-all model,
        // left null here; the add-all test builds its own reactions for that reason.
        reactions = std::make_unique<PlanHomeReactions>(
            PlanHomeModels{&model(), map.get(), focuses.get(), nullptr, nullptr}, clock, false);
    }
    ~ReactionsFixture()
    {
        // The user goes before what it uses. destroyModel() runs in this body, before the members
        // would be destroyed on their own, so without the resets the reactions would still point
        // at a model that is gone.
        reactions.reset();
        focuses.reset();
        map.reset();
        destroyModel();
    }
    void saveFocuses()
    {
        // The callback sets the flag whatever the outcome was; the revision checks in the tests
        // show that the save counted. A failed ASSERT leaves this helper only, so the calling test
        // is marked as failed but runs on.
        bool saved = false;
        focuses->save({}, [&](const FocusSaveOutcome&) { saved = true; });
        ASSERT_TRUE(until([&] { return saved; }));
    }

    // Initialised before the constructor's body runs, which is what lets the body hand it to the
    // base fixture and the view models.
    std::shared_ptr<testing::CountingPlanRepository> plans = std::make_shared<testing::CountingPlanRepository>();
    std::unique_ptr<SectionMapViewModel> map;
    std::unique_ptr<FocusesViewModel> focuses;
    std::unique_ptr<PlanHomeReactions> reactions;
};

TEST(PlanHomeReactions, AFocusSaveReReadsThePlanAtZeroThreeAndSevenSecondsFromItsStart)
{
    ReactionsFixture f;
    f.plans->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-1"))})); };
    // No focus has been saved yet, and the counts below leave no room for a read caused by
    // appearing: the first read must be the save's.
    f.reactions->appear(false);
    bool finished = false;
    QObject::connect(f.reactions.get(), &PlanHomeReactions::scheduleRefreshFinished, [&] { finished = true; });

    f.saveFocuses();
    f.focuses->toastShown(); // as the plan home does once its toast is on screen
    EXPECT_EQ(f.reactions->handledFocusRevision(), 1);
    // The first pass reads at once and reloads the Book map once.
    ASSERT_TRUE(f.until([&] { return f.plans->readCount() == 1 && f.plans->coverageReads == 1; }));
    ASSERT_TRUE(f.model().snapshot());
    // The saved-toast sleeps beside the re-read; the second read comes 3 s after the start.
    ASSERT_TRUE(f.advanceWhenSleeping(2900ms, 2));
    // Gives a read that came too early the chance to be counted before the check.
    f.settle();
    EXPECT_EQ(f.plans->readCount(), 1);
    f.clock->advance(100ms);
    ASSERT_TRUE(f.until([&] { return f.plans->readCount() == 2; }));
    // The third 7 s after the start, not 7 s after the second.
    ASSERT_TRUE(f.advanceWhenSleeping(4s, 1));
    ASSERT_TRUE(f.until([&] { return finished; }));
    EXPECT_EQ(f.plans->readCount(), 3);
    // Three plan reads but one coverage read: the later passes leave the Book map alone.
    EXPECT_EQ(f.plans->coverageReads, 1);

    // The same revision again (a restart for another reason) does nothing: no further re-read,
    // whose first pass would reload the Book map.
    emit f.focuses->changed();
    f.reactions->disappear();
    f.reactions->appear(false);
    f.settle(Settling::Held::work);
    EXPECT_EQ(f.plans->coverageReads, 1);
    EXPECT_EQ(f.reactions->handledFocusRevision(), 1);
}

TEST(PlanHomeReactions, ASecondSaveReplacesTheFirstReReadAndEachRevisionIsActedOnOnce)
{
    ReactionsFixture f;
    f.plans->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-1"))})); };
    f.reactions->appear(false);
    // A counter and not a flag, because the replaced run must end without reporting it: two saves,
    // one finish.
    int finished = 0;
    QObject::connect(f.reactions.get(), &PlanHomeReactions::scheduleRefreshFinished, [&] { ++finished; });

    f.saveFocuses();
    ASSERT_TRUE(f.until([&] { return f.plans->readCount() == 1 && f.plans->coverageReads == 1; }));
    // The clock has not moved since the first save, so the first run is still waiting for its 3 s
    // pass when this one replaces it.
    f.saveFocuses();
    EXPECT_EQ(f.reactions->handledFocusRevision(), 2);
    ASSERT_TRUE(f.until([&] { return f.plans->readCount() == 2 && f.plans->coverageReads == 2; }));
    // Only the second run goes on: two more reads, then it ends, once.
    for (int i = 0; i < 3 && finished == 0; ++i) {
        // The first step brings the clock to 4 s, past the 3 s pass, and the second to 8 s, past
        // the 7 s pass. The third is slack for a wait that was registered late.
        f.clock->advance(4s);
        f.settle();
    }
    ASSERT_TRUE(f.until([&] { return finished == 1; }));
    // One read from the first run and three from the second. Had the first run gone on, its 3 s
    // and 7 s passes would make six.
    EXPECT_EQ(f.plans->readCount(), 4);
}

TEST(PlanHomeReactions, ARevisionSavedWhileAwayIsActedOnAtTheNextAppearance)
{
    ReactionsFixture f;
    f.saveFocuses();
    f.settle();
    // The reactions exist but have not appeared, so the saved revision waits unread.
    EXPECT_EQ(f.plans->readCount(), 0);
    f.reactions->appear(false);
    // Checked without waiting: appear() marks the revision as handled within the call, while the
    // read itself follows later.
    EXPECT_EQ(f.reactions->handledFocusRevision(), 1);
    ASSERT_TRUE(f.until([&] { return f.plans->readCount() == 1; }));
}

TEST(PlanHomeReactions, AnAddAllHandsItsSchedulesOverBeforeThePlanIsReadAndTheMapFollows)
{
    ReactionsFixture f;
    f.plans->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-1"))})); };
    auto documents = std::make_shared<testing::GatedDocumentsRepository>();
    // The unit answer and the add answer are both held back, so the test decides when the check
    // ends and when the add ends.
    testing::AnswerGate<CoverageUnitsResponse> units;
    AddAllToPlanModel addAll(f.setId, documents, [&units] { return units.take(); }, f.clock,
                             std::make_shared<SeededRandom>(7));
    // The fixture's own reactions never appear in this test, so they do not act beside these.
    // Declared after addAll, these are destroyed before it.
    PlanHomeReactions reactions({&f.model(), f.map.get(), nullptr, nullptr, &addAll}, f.clock, false);
    reactions.appear(false);
    // The outer optional tells whether a load was seen at all; the inner one is the value of
    // buildSchedules(), which can itself be empty.
    std::optional<std::optional<QMap<QString, SetFileSchedule>>> schedulesAtRead;
    // Records the schedules at the first change that shows a load running. Looking only after the
    // load could not tell whether they were handed over before or after the read began.
    QObject::connect(&f.model().reads(), &PlanHomeReads::changed, [&] {
        if (f.model().reads().isLoading() && !schedulesAtRead)
            schedulesAtRead = f.model().build().buildSchedules();
    });

    SetFile file;
    file.id = QStringLiteral("a");
    file.fileName = QStringLiteral("a.pdf");
    SetFileSchedule library;
    library.sourceId = QStringLiteral("sa");
    library.isStudyEligible = false;
    library.role = QStringLiteral("library");
    addAll.open({file}, {{QStringLiteral("a"), library}});
    // The check ends only after this answer, and confirm() is called once it has ended.
    units.send(CoverageUnitsResponse{});
    ASSERT_TRUE(f.until([&] { return !addAll.checking(); }));
    addAll.confirm();
    AddedPlanRows answer;
    answer.rows.append({.sourceId = QStringLiteral("sa"), .role = QStringLiteral("primary_reading")});
    // Differs from the schedule given to open() in its role alone.
    SetFileSchedule saved = library;
    saved.role = QStringLiteral("primary_reading");
    answer.schedules.insert(QStringLiteral("a"), saved);
    documents->adds.send(answer);

    ASSERT_TRUE(f.until([&] { return f.plans->coverageReads == 1; }));
    EXPECT_EQ(reactions.handledAddAllRevision(), 1);
    // Must hold before the dereference below; it stays empty if no change arrived during a load.
    ASSERT_TRUE(schedulesAtRead);
    EXPECT_EQ(*schedulesAtRead, addAll.storedSchedules());
    EXPECT_EQ(f.plans->readsBeforeFirstMap, 1) << "the Book map reloads after the plan read";
}

TEST(PlanHomeReactions, PayloadsAreTakenUpAfterTheFirstLoad)
{
    StartNextPlanTaskInput startNext;
    startNext.clientRequestId = QStringLiteral("request-1");
    // Each row gives a payload, whether its callback must run, and the expected numbers of named
    // starts and start-next calls. An id of white space counts as no id and leaves the payload
    // unconsumed, while " t-1 " still starts t-1, so the id is trimmed before it is used.
    const struct {
        const char* name;
        SubjectTabPayload payload;
        bool consumed;
        int starts;
        int startNexts;
    } cases[] = {
        {"blank task id", [] { SubjectTabPayload p; p.planTaskId = QStringLiteral(" \n "); return p; }(), false, 0, 0},
        {"start-next wins", [&] { SubjectTabPayload p; p.startNextTask = startNext; p.planTaskId = QStringLiteral("t-1"); return p; }(), true, 0, 1},
        {"named task", [] { SubjectTabPayload p; p.planTaskId = QStringLiteral(" t-1 "); return p; }(), true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, since the start counts add up and a loaded plan would spoil
        // the check that the payload waits for the first load.
        ReactionsFixture f;
        f.plans->read = [](bool) { return readOf(planOf({testing::practiceTask(QStringLiteral("t-1"))})); };
        bool consumed = false;
        // Nothing here calls appear() or loadPlan(), so setting the payload is what leads to the
        // plan read awaited below.
        f.reactions->setPayload(c.payload, [&] { consumed = true; });
        // The plan is read before the payload is looked at.
        EXPECT_FALSE(consumed);
        ASSERT_TRUE(f.until([&] { return f.model().snapshot().has_value(); }));
        if (c.consumed) {
            ASSERT_TRUE(f.until([&] { return f.plans->startInputs().size() + f.plans->startNextInputs().size() > 0; }));
        }
        // Lets an unwanted start show itself: any start for the blank id, or a second one for the
        // other rows.
        f.settle(Settling::Held::work);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(f.plans->startInputs().size(), c.starts);
        EXPECT_EQ(f.plans->startNextInputs().size(), c.startNexts);
    }
}

TEST(PlanHomeActions, EveryControlHasItsEffect)
{
    using C = PlanHomeControl;
    using E = PlanHomeEffect;
    // The mapping is static, so it is checked without a model or screen. The loop sees only these
    // rows: a new control needs a row here to be covered.
    const std::pair<C, E> table[] = {
        {C::goToDocuments, E::openDocuments},        {C::chooseWhichFiles, E::openDocuments},
        {C::chooseFilesForPlan, E::openDocuments},   {C::reviewYourDocuments, E::openDocuments},
        {C::focusEditorChooseFiles, E::openDocuments}, {C::setExamDate, E::showPlanSettings},
        {C::buildCardPlanSettings, E::showPlanSettings}, {C::pastExamReschedule, E::showPlanSettings},
        {C::planUpdateAdjustPace, E::showPlanSettings}, {C::planSettingsSheetClose, E::hidePlanSettings},
        {C::allSectionsRow, E::showMap},             {C::backToToday, E::showToday},
        {C::glanceTile, E::openPeek},                {C::laterTodayOpen, E::openTaskPeek},
        {C::nextTaskBarOpen, E::openTaskPeek},       {C::nextTaskChanged, E::closeBarObjectives},
        {C::planContentOffScreen, E::closeBarObjectives}, {C::dismissQuickQuizNote, E::dismissWarmupCredit},
        {C::openNextTaskRow, E::retrySuccessorLaunch}, {C::successorCheckAgain, E::retrySuccessorLaunch},
        {C::planUpdateDismiss, E::dismissPlanNotice}, {C::addAllToPlan, E::openAddAll},
        {C::quizReadyOpen, E::openReadyQuiz},        {C::quizReadyDismiss, E::clearReadyQuiz},
        {C::addAllUndo, E::undoAddAll},              {C::sectionHoldUndo, E::undoSectionHold},
        {C::buildPlan, E::recomputePlan},            {C::loadingRetry, E::loadPlan},
        {C::failureRetry, E::loadPlan},              {C::planReadNoticeRetry, E::loadPlan},
        {C::uploadFinished, E::loadPlan},            {C::planContentShown, E::refreshObjectives},
        {C::laterTodayStart, E::launchTask},         {C::nextTaskBarStart, E::launchTask},
        {C::bookMapStartTask, E::launchTask},
    };
    for (const auto& [control, effect] : table)
        EXPECT_EQ(PlanHomeActions::effect(control), effect) << int(control);
}

TEST(PlanHomeActions, ScreenStateAndTabsFollowTheControls)
{
    testing::PlanHomeFixture f;
    QList<QList<QVariant>> opened;
    // Flattens a request into its destination, its quiz id and a presence flag for each other
    // field, so a field filled by mistake turns a false into true and fails the comparison.
    f.make([&](const PlanHomeTabRequest& r) {
        opened.append({r.destination, r.fileHash.has_value(), r.page.has_value(), r.quizId.value_or(QString()),
                       r.planTaskId.has_value(), r.chatDraft.has_value(), r.observedProgressResetGeneration.has_value(),
                       r.planLaunch.has_value()});
    });
    testing::FakePlanHomeScreen screen;
    PlanHomeActions actions({&f.model(), nullptr, nullptr, nullptr, nullptr}, screen, f.clock);
    const auto task = planTask(QStringLiteral("t-1"));

    actions.perform(PlanHomeControl::glanceTile, {.peek = PlanHomePeek::exam()});
    EXPECT_EQ(screen.peekValue, PlanHomePeek::exam());
    actions.perform(PlanHomeControl::laterTodayOpen, {.task = task});
    EXPECT_EQ(screen.peekValue, PlanHomePeek::task(task));
    actions.perform(PlanHomeControl::pastExamReschedule);
    EXPECT_TRUE(screen.settings);
    actions.perform(PlanHomeControl::planSettingsSheetClose);
    EXPECT_FALSE(screen.settings);
    actions.perform(PlanHomeControl::allSectionsRow);
    EXPECT_EQ(screen.view, PlanView::map);
    actions.perform(PlanHomeControl::nextTaskChanged);
    EXPECT_FALSE(screen.barObjectivesOpen);

    actions.perform(PlanHomeControl::reviewYourDocuments);
    // The action is empty when there is no host for tabs, so it is checked before it is called.
    ASSERT_TRUE(actions.chooseFilesAction());
    actions.chooseFilesAction()();
    PlanHomeActions::quizOpener(f.model().onOpenTab())(QStringLiteral("q"));
    // A documents request carries no extras, and the quiz request its id alone. Exactly three
    // requests also shows that the peeks, settings and map controls above opened no tab.
    const QList<QVariant> documents{QStringLiteral("documents"), false, false, QString(), false, false, false, false};
    const QList<QVariant> quiz{QStringLiteral("quizzes"), false, false, QStringLiteral("q"), false, false, false, false};
    EXPECT_EQ(opened, (QList<QList<QVariant>>{documents, documents, quiz}));
}

TEST(PlanHomeActions, WithoutAHostTabsOpenNothingAndTheEditorOffersNoChooseFiles)
{
    testing::PlanHomeFixture f;
    f.make();
    testing::FakePlanHomeScreen screen;
    PlanHomeActions actions({&f.model(), nullptr, nullptr, nullptr, nullptr}, screen, f.clock);
    // The check is that the call returns: with no tab callback given to make(), there is nowhere
    // to send the request.
    actions.perform(PlanHomeControl::goToDocuments);
    EXPECT_FALSE(actions.chooseFilesAction());
    // An opener built from an empty callback must still be callable and do nothing.
    PlanHomeActions::quizOpener({})(QStringLiteral("q"));
}

TEST(PlanHomeActions, TheNextTaskBarStartsItsTask)
{
    testing::PlanHomeFixture f;
    const auto task = testing::practiceTask(QStringLiteral("t-1"));
    f.repository->read = [task](bool) { return readOf(planOf({task})); };
    f.make();
    f.model().reads().loadPlan();
    ASSERT_TRUE(f.until([&] { return f.model().snapshot().has_value(); }));
    testing::FakePlanHomeScreen screen;
    PlanHomeActions actions({&f.model(), nullptr, nullptr, nullptr, nullptr}, screen, f.clock);

    actions.perform(PlanHomeControl::nextTaskBarStart, {.task = task});
    // The start reaches the repository asynchronously, hence the wait instead of a direct check.
    ASSERT_TRUE(f.until([&] { return f.repository->startInputs().size() == 1; }));
}

} // namespace
} // namespace sorvel
