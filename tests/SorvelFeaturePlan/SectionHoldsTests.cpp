/*
 * Checks the holds a learner can put on a section (finish-by date, bury, suspend) from the patch
 * sent to the server up to the buttons on screen. Plain tests cover the inverse patch, the wording
 * and the dates offered. Model tests then load sources from a fake repository, apply an action and
 * follow its undo, toast and reload. View tests run the same model behind real widgets, with
 * keyboard focus and clicks. Time comes from a manual clock, and replies can be held back to look
 * at a write under way.
 */
#include "BookMapFixtures.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldViews.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "support/Gate.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QMenu>
#include <QProgressBar>
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <random>

namespace sorvel {
namespace {

using namespace sorvel::testing;
using namespace std::chrono_literals;
using Day = SchedulePatch<QString>;
using Flag = SchedulePatch<bool>;

// Days are year-month-day strings, so comparing them as text also puts them in date order.
const QString today = QStringLiteral("2026-03-02");

SectionSchedulePatch patchOf(Day finishBy, Day buriedUntil, Flag suspended)
{
    // Every patch here is for source src and the zero-based pages 3 to 5. The three schedule
    // fields are each kept, cleared or set.
    return SectionSchedulePatch{QStringLiteral("src"), 3, 5, finishBy, buriedUntil, suspended};
}

// The row as it counts today: a past finish-by and a bury that has ended are no dates.
SectionScheduleRow normalised(const std::optional<SectionScheduleRow>& row)
{
    // A missing row comes out the same as a row without dates or hold, so the two compare equal.
    SectionScheduleRow out{3, 5, std::nullopt, std::nullopt, std::nullopt};
    if (!row)
        return out;
    // A finish-by still counts on its own day: 2026-03-02 is kept and 2026-03-01 is dropped.
    if (row->finishBy && !(*row->finishBy < today))
        out.finishBy = row->finishBy;
    // A bury is over on its own day: 2026-03-02 is dropped and 2026-03-03 is kept. This is the
    // opposite of the finish-by at the boundary.
    if (row->buriedUntil && today < *row->buriedUntil)
        out.buriedUntil = row->buriedUntil;
    // False and unset both mean not suspended, and both come out as unset.
    if (row->suspended == true)
        out.suspended = true;
    return out;
}

TEST(SectionInversePatchTest, ApplyingAPatchAndThenItsInverseRestoresTheRowAsItCountsToday)
{
    // The fixed seed repeats the same walk on each run of a build, so the round in a failure
    // message can be found again.
    std::mt19937 random(20260302);
    // Two days before today, today itself and three after, so that both boundaries come up often.
    const QStringList days{"2026-02-20", "2026-03-01", "2026-03-02", "2026-03-03", "2026-03-09", "2026-04-01"};
    auto day = [&] { return days.at(int(random() % days.size())); };
    // One draw in three gives no date.
    auto optionalDay = [&] { return random() % 3 == 0 ? std::nullopt : std::optional(day()); };
    auto dayPatch = [&] {
        switch (random() % 3) {
        case 0:
            return Day::keep();
        case 1:
            return Day::clear();
        default:
            return Day::set(day());
        }
    };
    auto flagPatch = [&] {
        switch (random() % 3) {
        case 0:
            return Flag::keep();
        case 1:
            return Flag::clear();
        default:
            return Flag::set(true);
        }
    };
    int inverses = 0;
    for (int round = 0; round < 5000; ++round) {
        // One round in four starts without a row, as for a section that was never scheduled.
        std::optional<SectionScheduleRow> before;
        if (random() % 4 != 0)
            before = SectionScheduleRow{3, 5, optionalDay(), optionalDay(),
                                        random() % 2 ? std::optional(true) : std::nullopt};
        const SectionSchedulePatch forward = patchOf(dayPatch(), dayPatch(), flagPatch());
        const SectionScheduleRow after = SectionScheduleRow::applying(forward, before);
        const auto inverse = forward.undoPatch(before, today);
        // No inverse means there is nothing to put back, so the changed row must already count the
        // same as the one before.
        const SectionScheduleRow restored = inverse ? SectionScheduleRow::applying(*inverse, after) : after;
        inverses += inverse.has_value();
        // Stops at the first bad round, before thousands more can repeat the failure.
        ASSERT_EQ(normalised(restored), normalised(before)) << "round " << round;
        if (inverse) {
            EXPECT_EQ(inverse->sourceId, forward.sourceId);
            EXPECT_EQ(inverse->start, forward.start);
            EXPECT_EQ(inverse->end, forward.end);
            // An inverse that changes nothing has to be reported as no inverse, or the learner
            // would be offered an undo without effect.
            EXPECT_FALSE(inverse->isEmpty());
        }
    }
    // Guards the test itself: if undoPatch returned nothing in nearly every round, the checks
    // inside the if would hardly run.
    EXPECT_GT(inverses, 1000); // the walk does reach the interesting cases
}

TEST(SectionInversePatchTest, TheCasesTheUndoToastOffers)
{
    const SectionScheduleRow plain{3, 5, std::nullopt, std::nullopt, std::nullopt};
    const SectionScheduleRow suspended{3, 5, std::nullopt, std::nullopt, true};
    // Burying this row to 2026-03-09 again changes nothing and has no undo. Moving it to
    // 2026-03-12 is undone by setting 2026-03-09, not by clearing.
    const SectionScheduleRow buried{3, 5, std::nullopt, QStringLiteral("2026-03-09"), std::nullopt};
    // The date is a day before today and no longer counts, so clearing it takes nothing away that
    // an undo could bring back.
    const SectionScheduleRow pastFinish{3, 5, QStringLiteral("2026-03-01"), std::nullopt, std::nullopt};
    // Both dates lie ahead, so one inverse has to set the two of them again.
    const SectionScheduleRow datedAhead{3, 5, QStringLiteral("2026-03-20"), QStringLiteral("2026-03-05"), std::nullopt};
    const struct {
        const char* name;
        std::optional<SectionScheduleRow> row;
        SectionSchedulePatch forward;
        std::optional<SectionSchedulePatch> inverse;
    } cases[] = {
        {"suspend is undone by clearing", plain, patchOf(Day::keep(), Day::keep(), Flag::set(true)),
         patchOf(Day::keep(), Day::keep(), Flag::clear())},
        {"resume is undone by suspending", suspended, patchOf(Day::keep(), Day::keep(), Flag::clear()),
         patchOf(Day::keep(), Day::keep(), Flag::set(true))},
        {"a new bury is undone by clearing it", std::nullopt, patchOf(Day::keep(), Day::set("2026-03-03"), Flag::keep()),
         patchOf(Day::keep(), Day::clear(), Flag::keep())},
        {"burying to the same day has no undo", buried, patchOf(Day::keep(), Day::set("2026-03-09"), Flag::keep()),
         std::nullopt},
        {"a moved bury goes back", buried, patchOf(Day::keep(), Day::set("2026-03-12"), Flag::keep()),
         patchOf(Day::keep(), Day::set("2026-03-09"), Flag::keep())},
        {"a past finish-by is not restored", pastFinish, patchOf(Day::clear(), Day::keep(), Flag::keep()), std::nullopt},
        {"clearing dates restores both", datedAhead, patchOf(Day::clear(), Day::clear(), Flag::keep()),
         patchOf(Day::set("2026-03-20"), Day::set("2026-03-05"), Flag::keep())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.forward.undoPatch(c.row, today), c.inverse) << c.name;
}

SectionScheduleSource sourceOf(std::optional<SectionScheduleRow> row, bool served = true)
{
    // Without a row the schedule value stays as constructed, which is how a source with nothing
    // scheduled looks here.
    SectionScheduleSource source;
    source.id = QStringLiteral("src");
    source.fileHash = QStringLiteral("h");
    source.sectionSchedule.served = served;
    if (row)
        source.sectionSchedule.value = {*row};
    return source;
}

SectionHoldTarget targetOf(std::optional<SectionScheduleRow> row, QString title = QStringLiteral("Heart"))
{
    // The title is replaced after the unit is made, so a test can pass an empty one and get the
    // wording by page numbers.
    CoverageUnit unit = unitOf("u", 3, 5);
    unit.title = std::move(title);
    return SectionHoldTarget{unit, sourceOf(std::move(row)),
                             SetFileStudyCalendar{QTimeZone::utc(), today, QStringLiteral("2026-04-01"), std::nullopt}};
}

TEST(SectionHoldsTextTest, PatchesAndConfirmationsPerAction)
{
    // Suspended and buried at once: resuming lifts the suspension, but the bury until tomorrow
    // remains, so the confirmation speaks of the bury and not of a return to the plan.
    const SectionScheduleRow buriedTomorrow{3, 5, std::nullopt, QStringLiteral("2026-03-03"), true};
    // An empty pair of braces as target means no row. Two wordings are worked out: 2026-03-03 is
    // the day after today and reads as tomorrow, while 2026-03-09 gets weekday and date. Without a
    // title, the zero-based 3 to 5 become pp. 4–6. Clearing dates goes by what is stored, so a
    // finish-by already past is still cleared, and with nothing stored the patch keeps all three
    // fields.
    const struct {
        const char* name;
        SectionHoldAction action;
        SectionHoldTarget target;
        SectionSchedulePatch patch;
        QString text;
    } cases[] = {
        {"bury tomorrow", SectionHoldAction::bury("2026-03-03"), targetOf({}),
         patchOf(Day::keep(), Day::set("2026-03-03"), Flag::keep()), "Heart buried until tomorrow."},
        {"bury later", SectionHoldAction::bury("2026-03-09"), targetOf({}),
         patchOf(Day::keep(), Day::set("2026-03-09"), Flag::keep()), "Heart buried until Mon, Mar 9."},
        {"finish by", SectionHoldAction::finishBy("2026-03-09"), targetOf({}),
         patchOf(Day::set("2026-03-09"), Day::keep(), Flag::keep()), "Heart: finish by Mon, Mar 9."},
        {"suspend untitled", SectionHoldAction::suspend(), targetOf({}, QString()),
         patchOf(Day::keep(), Day::keep(), Flag::set(true)), "pp. 4–6 suspended."},
        {"resume while buried ahead", SectionHoldAction::resume(), targetOf(buriedTomorrow),
         patchOf(Day::keep(), Day::keep(), Flag::clear()), "Heart buried until tomorrow."},
        {"resume", SectionHoldAction::resume(), targetOf({}), patchOf(Day::keep(), Day::keep(), Flag::clear()),
         "Heart is back in your plan."},
        {"unbury", SectionHoldAction::unbury(), targetOf({}), patchOf(Day::keep(), Day::clear(), Flag::keep()),
         "Heart is back in your plan."},
        {"clear a past finish-by", SectionHoldAction::clearDates(),
         targetOf(SectionScheduleRow{3, 5, QStringLiteral("2026-02-01"), std::nullopt, std::nullopt}),
         patchOf(Day::clear(), Day::keep(), Flag::keep()), "Heart: dates cleared."},
        {"clear nothing", SectionHoldAction::clearDates(), targetOf({}), patchOf(Day::keep(), Day::keep(), Flag::keep()),
         "Heart: dates cleared."},
    };
    for (const auto& c : cases) {
        // The patch and its sentence come from the same action and target, so they are checked
        // side by side.
        EXPECT_EQ(SectionHoldsViewModel::patch(c.action, c.target), c.patch) << c.name;
        EXPECT_EQ(SectionHoldsViewModel::toastText(c.action, c.target), c.text) << c.name;
    }
}

TEST(SectionHoldsTextTest, BuryChoicesAndTheLimitWhenNoneFits)
{
    SectionHoldTarget target = targetOf({});
    // The exam day itself can still be chosen: three days from 2026-03-02 is 2026-03-05, and
    // nothing later is offered.
    target.calendar.examDate = QStringLiteral("2026-03-05");
    EXPECT_EQ(target.buryChoices(), (QList<SectionBuryChoice>{{1, "2026-03-03"}, {3, "2026-03-05"}}));
    EXPECT_EQ(target.buryLimitIfNoneFits(), std::nullopt);
    target.source.finishBy = QStringLiteral("2026-03-02"); // the file's date today still counts
    EXPECT_TRUE(target.buryChoices().isEmpty());
    // The file's finish-by is now nearer than the exam and falls on today. Even tomorrow is too
    // late, so the list is empty and the limit is named in its place.
    EXPECT_EQ(target.buryLimitIfNoneFits(), "2026-03-02");
}

class SectionHoldsViewModelTest : public ::testing::Test {
protected:
    // The repository, clock and gate come before the model because its initialiser uses them, and
    // members are built in the order they are declared.
    std::shared_ptr<BookMapPlanRepository> repository = std::make_shared<BookMapPlanRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SectionDatesRouteGate> gate = std::make_shared<SectionDatesRouteGate>();
    SectionHoldsViewModel model{QStringLiteral("set-1"), repository, clock, gate};
    const SetFileStudyCalendar calendar{QTimeZone::utc(), today, QStringLiteral("2026-04-01"), std::nullopt};
    // The unit carries no source id, so the model finds its source by the file hash h, the one
    // sourceOf() gives.
    const SectionMapSelection selection{unitOf("u", 3, 5), QStringLiteral("h"), QStringLiteral("File h")};

    void SetUp() override
    {
        // The reply is set before the load that asks for it. This load is the first read in the
        // repository's count, which later tests build on.
        repository->readSections = [] { return QList<SectionScheduleSource>{sourceOf(std::nullopt)}; };
        wait([&](auto done) { model.load(done); });
    }
    void wait(const std::function<void(std::function<void()>)>& start)
    {
        // The flag is set by the callback that start hands to the model, so an operation that
        // fails to report its end fails the test here.
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    // Looked up afresh on each call, so it shows the model's current sources. It needs a model
    // that has a target; tests that expect none ask the model directly.
    SectionHoldTarget target() { return *model.target(selection, {}, calendar); }
};

TEST_F(SectionHoldsViewModelTest, AnAcceptedHoldOffersItsUndoForSixSeconds)
{
    // Answers as a server would, with the source as it stands after the patch, because the model
    // takes its new list from the reply.
    repository->writeSections = [](const QList<SectionSchedulePatch>& patches) {
        return QList<SectionScheduleSource>{sourceOf(SectionScheduleRow::applying(patches.first(), std::nullopt))};
    };
    wait([&](auto done) { model.apply(SectionHoldAction::suspend(), target(), done); });
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.undo()->message, "Section u suspended.");
    // There was no row before, so suspending is undone by clearing the flag and leaving both dates
    // alone.
    EXPECT_EQ(model.undo()->inverse, patchOf(Day::keep(), Day::keep(), Flag::clear()));
    EXPECT_EQ(model.refreshRevision(), 1);
    EXPECT_EQ(target().schedule().isSuspended, true); // the reply's sources replaced the list
    // The time of the undo starts when it is reported as shown, not when the write is accepted.
    model.undoShown();
    // The expiry must be asleep before the clock moves, or the step would pass it by.
    ASSERT_TRUE(clock->waitForSleepers(1));
    // 5,900 ms and then 100 ms check both sides of the six-second limit.
    clock->advance(5900ms);
    // Gives an early expiry the chance to run; checking straight after the step could pass before
    // it had.
    settleOrFail();
    EXPECT_TRUE(model.undo());
    clock->advance(100ms);
    EXPECT_TRUE(processEventsUntil([&] { return !model.undo(); }));
}

TEST_F(SectionHoldsViewModelTest, UndoSendsTheInverseOnceAndStaysWhileItIsSent)
{
    wait([&](auto done) { model.apply(SectionHoldAction::suspend(), target(), done); });
    std::promise<void> release;
    // The reply is kept in a std::function, which needs a callable that can be copied. A shared
    // future can be copied and a plain one cannot.
    std::shared_future<void> gateFuture = release.get_future().share();
    repository->writeSections = [gateFuture](const QList<SectionSchedulePatch>&) {
        // Holds the reply until the promise is fulfilled, while the test goes on processing
        // events.
        gateFuture.wait();
        return QList<SectionScheduleSource>{};
    };
    bool undone = false;
    model.sendUndo([&] { undone = true; });
    EXPECT_TRUE(model.undoSending());
    // Two writes: the hold itself and now its inverse. The second is on the list although its
    // reply is still held.
    ASSERT_TRUE(processEventsUntil([&] { return repository->sectionWriteList().size() == 2; }));
    clock->advance(10s); // the expiry was cancelled while the inverse is on its way
    // The inverse is still blocked at this point, so the wait is told that work is being held.
    settleOrFail(Settling::Held::work);
    EXPECT_TRUE(model.undo());
    // The undo stays until the reply is in. It and the sending flag are both gone once the
    // callback has run.
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return undone; }));
    EXPECT_FALSE(model.undo());
    EXPECT_FALSE(model.undoSending());
    EXPECT_EQ(repository->sectionWriteList().at(1), QList<SectionSchedulePatch>{patchOf(Day::keep(), Day::keep(), Flag::clear())});
}

TEST_F(SectionHoldsViewModelTest, NothingIsSentForAnEmptyPatchOrWhileAWriteRuns)
{
    // The section has no dates, so clearing them gives a patch that keeps everything. Nothing is
    // sent and no toast appears, but the callback still has to run or wait() would time out.
    wait([&](auto done) { model.apply(SectionHoldAction::clearDates(), target(), done); });
    EXPECT_TRUE(repository->sectionWriteList().isEmpty());
    EXPECT_FALSE(model.toast());

    std::promise<void> release;
    std::shared_future<void> gateFuture = release.get_future().share();
    repository->writeSections = [gateFuture](const QList<SectionSchedulePatch>&) {
        gateFuture.wait();
        return QList<SectionScheduleSource>{};
    };
    bool first = false;
    model.apply(SectionHoldAction::suspend(), target(), [&] { first = true; });
    // Makes sure the first write is under way, since the next action is meant to meet it.
    ASSERT_TRUE(processEventsUntil([&] { return model.saving(); }));
    // Refused because a write is running, not queued for later; its callback runs all the same.
    wait([&](auto done) { model.apply(SectionHoldAction::bury("2026-03-03"), target(), done); });
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return first; }));
    // Still one write after the first has finished, so the bury was not sent late either.
    EXPECT_EQ(repository->sectionWriteList().size(), 1);
}

TEST_F(SectionHoldsViewModelTest, ARefusalShowsItsSentenceReloadsAndOffersNoUndo)
{
    // The return type is spelled out because a body that only throws would be taken as returning
    // void.
    repository->writeSections = [](const QList<SectionSchedulePatch>&) -> QList<SectionScheduleSource> {
        throw Error(QStringLiteral("This section overlaps one that already has a date or hold."));
    };
    // Counted before the action, so the check below does not depend on the reads made in SetUp().
    const int reads = repository->sectionReadCount();
    wait([&](auto done) { model.apply(SectionHoldAction::suspend(), target(), done); });
    EXPECT_FALSE(model.undo());
    ASSERT_TRUE(model.toast());
    // The server's refusal suggests that the list here is out of date, so it is read again.
    EXPECT_EQ(repository->sectionReadCount(), reads + 1);
    EXPECT_EQ(model.refreshRevision(), 1);
    // Like the undo, the toast starts its time once it is reported as shown, and it is gone after
    // four seconds.
    model.toastShown();
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(4s);
    EXPECT_TRUE(processEventsUntil([&] { return !model.toast(); }));
}

TEST_F(SectionHoldsViewModelTest, UnavailableSectionDatesSwitchHoldsOffForEverySubjectUntilReset)
{
    // A separate error type, because it is handled unlike a refusal: there is no reload and no new
    // revision, and the shared gate closes.
    repository->writeSections = [](const QList<SectionSchedulePatch>&) -> QList<SectionScheduleSource> {
        throw SectionDatesUnavailable();
    };
    const int reads = repository->sectionReadCount();
    wait([&](auto done) { model.apply(SectionHoldAction::suspend(), target(), done); });
    EXPECT_EQ(model.toast(), "Section dates aren't available yet.");
    EXPECT_EQ(repository->sectionReadCount(), reads);
    EXPECT_EQ(model.refreshRevision(), 0);
    EXPECT_FALSE(model.isAvailable({}));
    // With the gate closed there is no target either, although the sources were loaded earlier.
    EXPECT_FALSE(model.target(selection, {}, calendar));

    // Another subject on the same gate. Its load ends without a read, so one answer from the
    // server spares the others the question.
    SectionHoldsViewModel other(QStringLiteral("set-2"), repository, clock, gate);
    wait([&](auto done) { other.load(done); });
    EXPECT_EQ(repository->sectionReadCount(), reads);
    // A unit that says its finish-by is served would speak for availability, yet the closed gate
    // outweighs it. The lambda is called on the spot to set that field inside the list.
    EXPECT_FALSE(other.isAvailable({fileOf("h", {[] {
                                                    CoverageUnit unit = unitOf("u", 0, 0);
                                                    unit.finishByServed = true;
                                                    return unit;
                                                }()})}));

    // The session's end opens the gate again for the next account.
    gate->reset();
    // The same model object reads again once the gate is reset, so it keeps no memory of its own
    // that holds are off.
    wait([&](auto done) { other.load(done); });
    EXPECT_EQ(repository->sectionReadCount(), reads + 1);
    EXPECT_TRUE(other.isAvailable({}));
}

TEST_F(SectionHoldsViewModelTest, AReadOverlappingAWriteIsDroppedAndAFailedReadKeepsTheList)
{
    std::promise<void> release;
    std::shared_future<void> gateFuture = release.get_future().share();
    repository->readSections = [gateFuture] {
        gateFuture.wait();
        return QList<SectionScheduleSource>{};
    };
    bool loaded = false;
    model.load([&] { loaded = true; });
    // The first read came from SetUp(). Waiting for the second to begin makes sure the write below
    // falls inside it.
    ASSERT_TRUE(processEventsUntil([&] { return repository->sectionReadCount() == 2; }));
    wait([&](auto done) { model.apply(SectionHoldAction::suspend(), target(), done); });
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    // The held read answers with an empty list after the write. Had it been taken, the size would
    // be 0, and newer state would have been replaced by older.
    EXPECT_EQ(model.sources().size(), 1);

    repository->readSections = []() -> QList<SectionScheduleSource> { throw Error(QStringLiteral("offline")); };
    // The callback runs for a failed load too, and the sources from before stay usable.
    wait([&](auto done) { model.load(done); });
    EXPECT_EQ(model.sources().size(), 1);
}

TEST(BookMapWritesTest, AWriteAnsweredAfterTheScreenClosedStillReachesTheServer)
{
    // The learner acts, then closes the plan home before the server has answered.
    auto repository = std::make_shared<BookMapPlanRepository>();
    auto clock = std::make_shared<ManualClock>();
    const SetFileStudyCalendar calendar{QTimeZone::utc(), today, QStringLiteral("2026-04-01"), std::nullopt};
    const SectionMapSelection selection{unitOf("u", 3, 5), QStringLiteral("h"), QStringLiteral("File h")};
    repository->readSections = [] { return QList<SectionScheduleSource>{sourceOf(std::nullopt)}; };
    // One action on one kind of screen model, with the number of writes it should leave in the
    // repository.
    struct Case {
        const char* name;
        // Acts on a fresh screen model and gives it back to be released; the next write is held.
        std::function<std::unique_ptr<QObject>(Gate& held)> act;
        int sectionWrites;
        int focusWrites;
    };
    // Atomic, so that the replies may count from a thread other than the test's.
    std::atomic<int> answered = 0;
    // Installs a reply that waits at the gate and counts itself once let through. It refers to the
    // gate it was given, so that gate has to live until the write has been answered.
    const auto holdSections = [&](Gate& held) {
        repository->writeSections = [&](const QList<SectionSchedulePatch>&) {
            held.pass();
            ++answered;
            return QList<SectionScheduleSource>{};
        };
    };
    const auto loadedHolds = [&] {
        // The model must have finished loading before a target can be found, since the target
        // comes from its sources.
        auto holds = std::make_unique<SectionHoldsViewModel>(QStringLiteral("set-1"), repository, clock,
                                                             std::make_shared<SectionDatesRouteGate>());
        bool loaded = false;
        holds->load([&] { loaded = true; });
        EXPECT_TRUE(processEventsUntil([&] { return loaded; }));
        return holds;
    };
    const Case cases[] = {
        {"a hold",
         [&](Gate& held) -> std::unique_ptr<QObject> {
             auto holds = loadedHolds();
             holdSections(held);
             // No callback is passed: the model will be gone when the answer arrives.
             holds->apply(SectionHoldAction::suspend(), *holds->target(selection, {}, calendar));
             return holds;
         },
         1, 0},
        {"the undo of a hold",
         [&](Gate& held) -> std::unique_ptr<QObject> {
             auto holds = loadedHolds();
             bool applied = false;
             holds->apply(SectionHoldAction::suspend(), *holds->target(selection, {}, calendar), [&] { applied = true; });
             // The hold has to be accepted first, because the undo exists only after that.
             EXPECT_TRUE(processEventsUntil([&] { return applied && holds->undo(); }));
             // Switched to the held reply after the hold went through, so that just the inverse
             // waits at the gate. That makes two writes in all for this case.
             holdSections(held);
             holds->sendUndo();
             return holds;
         },
         2, 0},
        {"the focuses",
         [&](Gate& held) -> std::unique_ptr<QObject> {
             // Focuses need no load before saving, and they go to the repository's other list of
             // writes.
             auto focuses = std::make_unique<FocusesViewModel>(QStringLiteral("set-1"), repository, clock,
                                                               std::make_shared<FocusesRouteGate>());
             repository->writeFocuses = [&](const StudyFocusesWrite&) {
                 held.pass();
                 ++answered;
                 return StudyFocuses{};
             };
             focuses->save({});
             return focuses;
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answered = 0;
        // Replaces the reply left by the round before, which refers to a gate that no longer
        // exists. It also lets the undo case get its first hold answered at once.
        repository->writeSections = [](const QList<SectionSchedulePatch>&) { return QList<SectionScheduleSource>{}; };
        // The repository is shared by all rounds, so writes are counted from here and not from
        // zero.
        const int sectionsBefore = repository->sectionWriteList().size();
        const int focusesBefore = repository->focusWriteList().size();
        Gate held;
        std::unique_ptr<QObject> screen = c.act(held);
        // The write must have reached the repository before the screen goes; otherwise the test
        // would be about a write that had not started.
        ASSERT_TRUE(held.waitForArrivals(1));
        // Destroys the model in the middle of its write. The gate opens after that, so the answer
        // finds no screen.
        screen.reset();
        held.open();
        // Held replies are the ones that count themselves, so one is expected even in the undo
        // case with its two writes.
        EXPECT_TRUE(processEventsUntil([&] { return answered == 1; })) << "the server took the write";
        EXPECT_EQ(repository->sectionWriteList().size() - sectionsBefore, c.sectionWrites);
        EXPECT_EQ(repository->focusWriteList().size() - focusesBefore, c.focusWrites);
    }
}

TEST_F(SectionHoldsViewModelTest, TargetsFindTheSourceByIdThenByFileHash)
{
    // A model that has not loaded offers no holds, even with the gate open.
    EXPECT_FALSE(SectionHoldsViewModel(QStringLiteral("s"), repository, clock, gate).isAvailable({}));
    CoverageUnit withSource = unitOf("u", 3, 5);
    withSource.sourceId = QStringLiteral("src");
    // The source id matches and the file hash does not, so the id decides. The next line has no id
    // and is found by hash, and the one after has neither.
    EXPECT_EQ(model.target({withSource, "other-hash", "t"}, {}, calendar)->source.id, "src");
    EXPECT_TRUE(model.target({unitOf("u", 3, 5), "h", "t"}, {}, calendar));
    EXPECT_FALSE(model.target({unitOf("u", 3, 5), "unknown", "t"}, {}, calendar));
}

// ---- the views ----

class SectionHoldViewsTest : public SectionHoldsViewModelTest {
protected:
    QAction* menuAction(SectionHoldActions& view, const QString& name)
    {
        // The menu is not opened on screen. Its signal is sent by hand instead, so that its
        // entries are those it would have when opening. Entries are looked up by object name, and
        // null means that the menu lacks one.
        QMenu* menu = view.holdMenu();
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(name);
    }
    SectionHoldActions* makeView(bool finishByAllowed = true)
    {
        // The caller owns the view and wraps it in a smart pointer. The view gets a clock of its
        // own, at nine o'clock on the fixture's today, so moving the fixture's clock for the undo
        // does not change the view's date.
        return new SectionHoldActions(&model, selection, {}, calendar, finishByAllowed,
                                      std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc())));
    }
};

TEST_F(SectionHoldViewsTest, TheMenuOffersWhatTheSectionsStateAllows)
{
    // The state is taken as it counts today. A bury that ends today offers the same entries as a
    // plain section, with nothing to unbury or clear. A suspended section can be resumed but not
    // buried, and its date can still be cleared.
    const struct {
        const char* name;
        std::optional<SectionScheduleRow> row;
        QStringList present, absent;
    } cases[] = {
        {"plain", std::nullopt, {"map.hold.bury", "map.hold.suspend"}, {"map.hold.resume", "map.hold.unbury", "map.hold.clear"}},
        {"buried ahead", SectionScheduleRow{3, 5, std::nullopt, QStringLiteral("2026-03-09"), std::nullopt},
         {"map.hold.bury", "map.hold.unbury", "map.hold.clear"}, {"map.hold.suspend"}},
        {"buried until today", SectionScheduleRow{3, 5, std::nullopt, today, std::nullopt},
         {"map.hold.bury", "map.hold.suspend"}, {"map.hold.unbury", "map.hold.clear"}},
        {"suspended with a date", SectionScheduleRow{3, 5, QStringLiteral("2026-03-20"), std::nullopt, true},
         {"map.hold.resume", "map.hold.clear"}, {"map.hold.bury", "map.hold.suspend"}},
    };
    for (const auto& c : cases) {
        repository->readSections = [&] { return QList<SectionScheduleSource>{sourceOf(c.row)}; };
        // The new list must be in the model before the view is made, since each row gets its own
        // view.
        wait([&](auto done) { model.load(done); });
        std::unique_ptr<SectionHoldActions> view(makeView());
        for (const QString& name : c.present)
            EXPECT_TRUE(menuAction(*view, name)) << c.name << " " << name.toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(menuAction(*view, name)) << c.name << " " << name.toStdString();
    }
    // When finish-by is not allowed, the date button is left out and Hold stays.
    std::unique_ptr<SectionHoldActions> noDate(makeView(false));
    EXPECT_FALSE(noDate->findChild<QAbstractButton*>("map.action.date"));
    EXPECT_TRUE(noDate->findChild<QWidget*>("map.action.hold"));
}

TEST_F(SectionHoldViewsTest, AMenuActionIsSentAndItsUndoWorksWithinSixSeconds)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The number at the end of the name is the days ahead, so this entry buries until 2026-03-03.
    QAction* tomorrow = menuAction(*view, "map.hold.bury.1");
    ASSERT_TRUE(tomorrow);
    tomorrow->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return model.undo().has_value(); }));
    EXPECT_EQ(repository->sectionWriteList().first(),
              QList<SectionSchedulePatch>{patchOf(Day::keep(), Day::set("2026-03-03"), Flag::keep())});
    processEventsUntil([&] { return view->findChild<QAbstractButton*>("map.hold.undo") != nullptr; });
    // The view is on screen, so the undo's time is already running; five seconds on, it must still
    // be there.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(5s);
    settleOrFail();
    auto* undo = view->findChild<QAbstractButton*>("map.hold.undo");
    ASSERT_TRUE(undo);
    undo->click();
    ASSERT_TRUE(processEventsUntil([&] { return repository->sectionWriteList().size() == 2 && !model.undo(); }));
    // The section was not buried before, so the inverse clears the day and does not set an older
    // one.
    EXPECT_EQ(repository->sectionWriteList().at(1),
              QList<SectionSchedulePatch>{patchOf(Day::keep(), Day::clear(), Flag::keep())});
    processEventsUntil([&] { return !view->findChild<QAbstractButton*>("map.hold.undo"); });
    EXPECT_FALSE(view->findChild<QAbstractButton*>("map.hold.undo"));
}

// The row is made once: Hold keeps the keyboard across the write its menu started (the row holds it
// while Hold is off), and Undo pressed by the keyboard hands it back to Hold as its line goes.
TEST_F(SectionHoldViewsTest, HoldAndUndoKeepTheKeyboardInTheRow)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    view->resize(480, 200);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // A guarded pointer turns null if the row is rebuilt and its button deleted, which the checks
    // below would notice.
    QPointer<QWidget> hold = view->findChild<QWidget*>("map.action.hold");
    ASSERT_TRUE(hold);
    hold->setFocus(Qt::TabFocusReason);
    menuAction(*view, "map.hold.suspend")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("map.hold.undo") != nullptr; }));
    EXPECT_EQ(view->findChild<QWidget*>("map.action.hold"), hold.data()) << "the same Hold";
    // Hold is off during the write, and a disabled widget cannot keep the focus. It therefore has
    // to be enabled again first and then be given the focus back.
    EXPECT_TRUE(processEventsUntil([&] { return hold && hold->isEnabled() && hold->hasFocus(); })) << "back on Hold after the write";
    auto* undo = view->findChild<QAbstractButton*>("map.hold.undo");
    undo->setFocus(Qt::TabFocusReason);
    // Space presses the focused button, so this goes the way of a keyboard user and not through
    // click().
    QTest::keyClick(undo, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return repository->sectionWriteList().size() == 2 && !model.undo(); }));
    EXPECT_TRUE(processEventsUntil([&] { return hold && hold->isEnabled() && hold->hasFocus(); }))
        << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    // Focus that was handed back is marked like focus reached with the Tab key.
    EXPECT_TRUE(KeyboardConventions::hasRing(hold));
}

// Its six seconds run from when it comes on screen: an Undo made while the actions are hidden waits.
TEST_F(SectionHoldViewsTest, AnUndoLeftAloneGoesSixSecondsAfterItShows)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    // The view has not been shown, but its menu works and the undo line is created.
    menuAction(*view, "map.hold.suspend")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("map.hold.undo") != nullptr; }));
    settleOrFail();
    // The clock records each sleep asked for, so a count of zero for this length shows that the
    // expiry has not begun.
    EXPECT_EQ(clock->requestedSleeps().count(std::chrono::nanoseconds(SectionHoldsViewModel::undoLifetime)), 0)
        << "its time ran while it was not on screen";
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(6s);
    EXPECT_TRUE(processEventsUntil([&] { return !view->findChild<QWidget*>("map.hold.undoToast"); }));
    // Running out of time just removes the line; the hold stands and no second write is made.
    EXPECT_EQ(repository->sectionWriteList().size(), 1);
}

// A learner who brought the keyboard to Undo gets to press it: the line outlives its time while
// the keyboard is on it, and goes as the keyboard leaves it.
TEST_F(SectionHoldViewsTest, TheUndoLineStaysWhileTheKeyboardIsOnIt)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    view->resize(480, 200);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    menuAction(*view, "map.hold.suspend")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("map.hold.undo") != nullptr; }));
    auto* hold = view->findChild<QWidget*>("map.action.hold");
    // Hold must be enabled before the focus can move to it further down.
    ASSERT_TRUE(processEventsUntil([&] { return hold->isEnabled(); }));
    QPointer<QAbstractButton> undo = view->findChild<QAbstractButton*>("map.hold.undo");
    undo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(clock->waitForSleepers(1));
    // Well past the six seconds. The model marks the undo as overdue but keeps it, because the
    // focus is on its button.
    clock->advance(10s);
    ASSERT_TRUE(processEventsUntil([&] { return model.undoOverdue(); }));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->hasFocus());
    EXPECT_TRUE(model.undo().has_value());
    // Moving the focus away is what ends the overdue undo, in the view and in the model, and the
    // focus stays where it was put.
    hold->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(processEventsUntil([&] { return !view->findChild<QWidget*>("map.hold.undoToast"); }));
    EXPECT_FALSE(model.undo().has_value());
    EXPECT_TRUE(hold->hasFocus());
}

// A click beside the Undo line (on the row above it) is no letting go of a line never reached:
// the line stays its six seconds and goes then.
TEST_F(SectionHoldViewsTest, AClickBesideTheUndoLineLeavesItItsTime)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    view->resize(480, 200);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    menuAction(*view, "map.hold.suspend")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QAbstractButton*>("map.hold.undo") != nullptr; }));
    ASSERT_TRUE(clock->waitForSleepers(1));
    auto* line = view->findChild<QWidget*>("map.hold.undoToast");
    ASSERT_NE(line, nullptr);
    // Four pixels in from the right edge and four above the top of the line, in the view's
    // coordinates.
    const QPoint beside(view->width() - 4, line->mapTo(view.get(), QPoint(0, 0)).y() - 4);
    // geometry() is in the parent's coordinates, so the point is converted first. If the layout
    // ever put it inside the line, the test stops here.
    ASSERT_FALSE(line->geometry().contains(line->parentWidget()->mapFrom(view.get(), beside)));
    // Sent to the window and not to a widget, so Qt finds what lies under the point as with a real
    // click.
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, beside);
    settleOrFail();
    EXPECT_NE(view->findChild<QWidget*>("map.hold.undoToast"), nullptr) << "a click beside it took the line away";
    EXPECT_TRUE(model.undo().has_value());
    // The click neither ended the time early nor stopped it, so the line goes when its six seconds
    // are up.
    clock->advance(6s);
    EXPECT_TRUE(processEventsUntil([&] { return !view->findChild<QWidget*>("map.hold.undoToast"); }));
}

// The date sheet up over the actions (shown once their window shows), if any.
QWidget* shownDateSheet(const QWidget& view)
{
    // Visibility is asked relative to the view, which works although the view itself is not on
    // screen.
    QWidget* sheet = view.findChild<QWidget*>(QStringLiteral("map.date"));
    return sheet && sheet->isVisibleTo(&view) ? sheet : nullptr;
}

TEST_F(SectionHoldViewsTest, TheDateSheetHandsBackThePlanDay)
{
    std::unique_ptr<SectionHoldActions> view(makeView());
    view->openDateSheet(SectionDatePick::finishBy);
    SectionDateSheet* sheet = view->dateSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shownDateSheet(*view));
    // The range opens a week after today, and saving without a change hands back that same day.
    EXPECT_EQ(sheet->range().firstDay, QDate(2026, 3, 9));
    sheet->findChild<QAbstractButton*>("map.date.save")->click();
    ASSERT_TRUE(processEventsUntil([&] { return repository->sectionWriteList().size() == 1; }));
    EXPECT_EQ(repository->sectionWriteList().first().first().finishBy, Day::set("2026-03-09"));
    EXPECT_TRUE(processEventsUntil([&] { return !view->dateSheet() && !shownDateSheet(*view); }));

    // Cancel puts the sheet away and writes nothing; a sheet still up goes with its screen.
    view->openDateSheet(SectionDatePick::finishBy);
    ASSERT_TRUE(view->dateSheet());
    view->dateSheet()->findChild<QAbstractButton*>("map.date.cancel")->click();
    EXPECT_TRUE(processEventsUntil([&] { return !view->dateSheet() && !shownDateSheet(*view); }));
    // Still the one write from the save above.
    EXPECT_EQ(repository->sectionWriteList().size(), 1);
    view->openDateSheet(SectionDatePick::finishBy);
    // Turns null when the sheet is deleted, which shows below that the sheet went with its view.
    const QPointer<QWidget> up = view->dateSheet();
    ASSERT_TRUE(up);
    view.reset();
    EXPECT_FALSE(up);
}

} // namespace
} // namespace sorvel
