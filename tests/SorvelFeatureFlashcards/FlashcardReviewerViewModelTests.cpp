/*
 * Drives a flashcard review model through loading, queueing, rating, undo, setting cards aside,
 * closing and quitting, with fake repositories and a clock moved by hand. A rating is first held
 * so that it can be undone; it is written when its undo window runs out, or earlier when it is
 * committed, another card is rated, the session ends, the model is destroyed or the application
 * quits. Once the last rating is written, the session end is recorded and a plan task, if there is
 * one, is completed. Results arrive through callbacks, so the tests pump the event loop until a
 * condition holds. The fixture at the end repeats the rating path over a live repository and a
 * loopback database.
 */
#include "ReviewerTestSupport.h"
#include "support/HeldCall.h"
#include "support/Settle.h"

#include "../SorvelData/Repositories/RepositoryTestSupport.h"
#include "SorvelData/DocumentDatabase/RestDocumentDatabase.h"
#include "SorvelData/Rest/HttpTransport.h"
#include "support/FirestoreLoopbackServer.h"

#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeatureFlashcards/Review/FlashcardRatingQueue.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

// Where the manual clock begins. The startedAt text expected of the plan task is this instant, so
// moving it means changing that text too.
const QDateTime start(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

// Gives each test a fresh clock and fresh fakes, and builds models on them. The fakes are shared
// with the model, so a test can still read what was written after the model has been destroyed.
class FlashcardReviewerViewModelTest : public ::testing::Test {
protected:
    // Some table tests call this again for each case: it replaces the clock and the fakes, so
    // counts and recorded writes start from nothing. It leaves `live` as it is.
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>(start);
        flashcards = std::make_shared<FakeFlashcards>();
        activity = std::make_shared<FakeStudyActivity>();
    }

    // Overwrites the dependencies and the set id of `extra`; its other fields reach the model as
    // given. The undo wait is left empty, and the window is then timed by `clock`, which is what
    // lets a test end it with advance(). The fixed seed and UTC keep runs alike on different
    // machines.
    std::unique_ptr<FlashcardReviewerViewModel> make(FlashcardReviewerInputs extra = {})
    {
        extra.dependencies = {live ? live : std::shared_ptr<FlashcardsRepository>(flashcards), activity,
                              std::make_shared<EchoMedia>()};
        extra.setId = QStringLiteral("set");
        return std::make_unique<FlashcardReviewerViewModel>(
            extra, FlashcardReviewerViewModel::Environment{.clock = clock,
                                                           .random = std::make_shared<SeededRandom>(7),
                                                           .timeZone = QTimeZone::utc(),
                                                           .waitForUndoWindow = {}});
    }

    // A review opened for plan task "task-1" of `plans`.
    std::unique_ptr<FlashcardReviewerViewModel> makePlanned(std::shared_ptr<SubjectPlanRepository> plans)
    {
        PlanFeatureDependencies planDependencies;
        planDependencies.subjectPlanRepository = std::move(plans);
        FlashcardReviewerInputs inputs;
        inputs.planDependencies = planDependencies;
        inputs.planTaskId = QStringLiteral("task-1");
        return make(inputs);
    }

    // Three unscheduled cards, all allowed today.
    void seed(int count = 3)
    {
        // Starts from an empty session, so cards of an earlier case do not stay. Writes already
        // recorded by the fake are not cleared here.
        flashcards->session = {};
        for (int i = 1; i <= count; ++i)
            flashcards->session.cards.append(card(QStringLiteral("c%1").arg(i)));
        flashcards->session.totalCardCount = count;
        // Above the number of cards the tests seed, so the allowance leaves none of them out.
        flashcards->session.dailyNewCardsRemaining = 20;
    }

    // Takes a model from idle through loading to a started review. The load's own result sets the
    // flag, so a failed load shows as a timeout. A failed ASSERT leaves this helper but not the
    // calling test, which then goes on with a model that is not ready.
    void loadAndStart(FlashcardReviewerViewModel& model)
    {
        bool loaded = false;
        model.loadSession([&](bool ok) { loaded = ok; });
        ASSERT_TRUE(pumpUntil([&] { return loaded; }));
        bool started = false;
        model.startReview([&] { started = true; });
        ASSERT_TRUE(pumpUntil([&] { return started; }));
    }

    void reveal(FlashcardReviewerViewModel& model)
    {
        bool shown = false;
        model.showAnswer([&] { shown = true; });
        ASSERT_TRUE(pumpUntil([&] { return shown; }));
    }

    // Waits for hydration to end, rates, and then reports the Undo as shown, which starts the undo
    // window. A test that needs a rating whose window has not begun must call the model's own
    // rate() instead.
    void rate(FlashcardReviewerViewModel& model, FlashcardReviewRating rating)
    {
        ASSERT_TRUE(pumpUntil([&] { return !model.isHydrating(); }));
        bool rated = false;
        model.rate(rating, [&] { rated = true; });
        ASSERT_TRUE(pumpUntil([&] { return rated; }));
        // As the screen does when the rating's Undo comes on.
        model.ratings().undoShown();
    }

    // Lets the undo window of the `n`-th rating run out.
    void passUndoWindow(qsizetype n)
    {
        // The count runs from the creation of the clock and includes windows of ratings since
        // undone, so the second rating of a test needs n = 2 even if the first was taken back.
        // Waiting matters: an advance made before the model has begun its wait would not count
        // towards it.
        ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) >= n; }));
        clock->advance(std::chrono::milliseconds(2200));
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeFlashcards> flashcards;
    std::shared_ptr<FakeStudyActivity> activity;
    // The repository the model uses in place of the fake, when set.
    std::shared_ptr<FlashcardsRepository> live;
};

// The queue has three groups: due cards, new cards (no repetitions yet), then cards with no
// schedule. Within a group the session's order stays, not the due time: `due`, due this instant,
// comes before `suspendedNow`, due a day ago. Buried, still suspended and not yet due cards are
// left out.
TEST_F(FlashcardReviewerViewModelTest, QueueTakesDueCardsThenNewWithinTheAllowanceThenUnscheduled)
{
    const QDateTime now = start;
    CardMeta buried = scheduled(QStringLiteral("buried"), 2, now.addDays(-1));
    buried.isBuried = true;
    CardMeta suspendedNow = scheduled(QStringLiteral("suspendedNow"), 2, now.addDays(-1));
    // A suspension that ends exactly now is over, so this card is queued; one second more, as
    // below, keeps a card out.
    suspendedNow.suspendedUntil = now;
    CardMeta suspendedLater = scheduled(QStringLiteral("suspendedLater"), 2, now.addDays(-1));
    suspendedLater.suspendedUntil = now.addSecs(1);
    CardMeta dueByTs = scheduled(QStringLiteral("dueByTs"), 3, now.addDays(5));
    // This timestamp wins over the due date: the date lies five days ahead, the timestamp five
    // seconds back, and the card counts as due.
    dueByTs.reviewDetails->card.dueTs = now.addSecs(-5);
    // A card with metadata but no review details ranks as unscheduled, just like u1 and u3, which
    // have no metadata.
    CardMeta noDetails;
    noDetails.id = QStringLiteral("u2");

    flashcards->session.cards = {
        card(QStringLiteral("u1")),
        card(QStringLiteral("n1"), scheduled(QStringLiteral("n1"), 0, now)),
        card(QStringLiteral("due"), scheduled(QStringLiteral("due"), 2, now)),
        card(QStringLiteral("later"), scheduled(QStringLiteral("later"), 2, now.addSecs(1))),
        card(QStringLiteral("buried"), buried),
        card(QStringLiteral("suspendedNow"), suspendedNow),
        card(QStringLiteral("suspendedLater"), suspendedLater),
        card(QStringLiteral("u2"), noDetails),
        card(QStringLiteral("n2"), scheduled(QStringLiteral("n2"), 0, now)),
        card(QStringLiteral("dueByTs"), dueByTs),
        card(QStringLiteral("u3")),
    };
    flashcards->session.totalCardCount = 11;

    // `fresh` counts new and unscheduled cards together, since both draw on the one allowance.
    struct Case {
        qint64 allowance;
        QStringList queue;
        qint64 due, fresh;
    };
    const QStringList dueCards{"due", "suspendedNow", "dueByTs"};
    // Due cards do not use up the allowance. With 3, n1 and n2 go first and leave one place, taken
    // by u1; with 10, the five cards there are all fit; a negative allowance acts as 0.
    const Case cases[] = {
        {0, dueCards, 3, 0},
        {-4, dueCards, 3, 0},
        {3, dueCards + QStringList{"n1", "n2", "u1"}, 3, 3},
        {10, dueCards + QStringList{"n1", "n2", "u1", "u2", "u3"}, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowance);
        flashcards->session.dailyNewCardsRemaining = c.allowance;
        auto model = make();
        loadAndStart(*model);
        QStringList ids;
        for (const Flashcard& queued : model->cards())
            ids.append(queued.id);
        EXPECT_EQ(ids, c.queue);
        EXPECT_EQ(model->dueCardCount(), c.due);
        EXPECT_EQ(model->newCardCount(), c.fresh);
        EXPECT_EQ(model->sessionCardCount(), c.queue.size());
        // The snapshot count is the size of the whole subject, so it stays 11 whatever the queue
        // leaves out.
        EXPECT_EQ(model->snapshotCardCount(), 11);
    }
}

TEST_F(FlashcardReviewerViewModelTest, FallbackAllowanceCountsCardsFirstStudiedSinceFourOClock)
{
    const QTimeZone zone("Europe/Berlin");
    // 02:30 local on the 10th belongs to the study day that began at 04:00 on the 9th.
    const QDateTime now(QDate(2026, 3, 10), QTime(2, 30), zone);
    // Builds a card with a chosen first review, repetition count and last review, the three values
    // that decide whether it was first studied today.
    auto studied = [&](const QString& id, std::optional<QDateTime> first, qint64 reps, std::optional<QDateTime> last) {
        CardMeta meta = scheduled(id, reps, now.addDays(3));
        meta.reviewDetails->card.firstReview = first;
        meta.reviewDetails->card.lastReview = last;
        return card(id, meta);
    };
    const QList<Flashcard> cards{
        studied("today", QDateTime(QDate(2026, 3, 9), QTime(4, 0), zone), 3, std::nullopt),
        studied("yesterday", QDateTime(QDate(2026, 3, 9), QTime(3, 59), zone), 3, std::nullopt),
        studied("onceToday", std::nullopt, 1, QDateTime(QDate(2026, 3, 10), QTime(1, 0), zone)),
        studied("twiceToday", std::nullopt, 2, QDateTime(QDate(2026, 3, 10), QTime(1, 0), zone)),
        card("unscheduled"),
    };
    // Two cards count, so 10 - 2 = 8. `today` was first reviewed exactly at 04:00, which is inside
    // the day, and `onceToday` has no first review, but its single repetition was today.
    // `yesterday` misses the boundary by a minute, and the first of the two repetitions of
    // `twiceToday` may be older, so neither counts.
    EXPECT_EQ(FlashcardReviewRules::remainingNewCardAllowance(cards, now, 10, zone), 8);
    // 1 - 2 would be negative; the allowance stops at 0.
    EXPECT_EQ(FlashcardReviewRules::remainingNewCardAllowance(cards, now, 1, zone), 0);
    EXPECT_EQ(FlashcardReviewRules::remainingNewCardAllowance(cards, now, 0, zone), 0);
    // The result is midnight of the study day's date, not the 04:00 at which that day begins.
    EXPECT_EQ(FlashcardReviewRules::studyDayStart(now, zone), QDateTime(QDate(2026, 3, 9), QTime(0, 0), zone));
}

TEST_F(FlashcardReviewerViewModelTest, LoadingAsksForTheTargetAndAFailureKeepsThePhase)
{
    seed();
    flashcards->loadError = std::make_exception_ptr(SorvelError::network(QStringLiteral("offline")));
    FlashcardReviewerInputs inputs;
    // A negative target reaches the repository as 0, checked below through lastTarget.
    inputs.newCardTargetOverride = -3;
    // A task id of nothing but white space counts as no plan task.
    inputs.planTaskId = QStringLiteral(" \n ");
    auto model = make(inputs);
    EXPECT_FALSE(model->planTask().planTaskId().has_value());
    // Starts as the opposite of what is expected, so the check shows that the callback really
    // reported a failure.
    bool result = true;
    bool finished = false;
    model->loadSession([&](bool ok) { result = ok, finished = true; });
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    EXPECT_FALSE(result);
    EXPECT_EQ(model->phase(), FlashcardReviewPhase::idle);
    EXPECT_TRUE(model->errorMessage().has_value());
    EXPECT_FALSE(model->isLoading());
    EXPECT_FALSE(model->isChangingSession());
    EXPECT_EQ(flashcards->lastTarget, 0);
    EXPECT_FALSE(flashcards->lastReadsStored);

    // The same model loads again: a success clears the earlier message and moves the phase from
    // idle to preparation.
    flashcards->loadError = nullptr;
    flashcards->session.storedTargetNewCardsPerDay = 12;
    finished = false;
    model->loadSession([&](bool ok) { result = ok, finished = true; });
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    EXPECT_TRUE(result);
    EXPECT_EQ(model->phase(), FlashcardReviewPhase::preparation);
    EXPECT_FALSE(model->errorMessage().has_value());
}

// Follows one card through a rating, its undo and a second rating. The first must leave no trace
// in the stats or the repository, and the second must be written exactly once.
TEST_F(FlashcardReviewerViewModelTest, UndoWithinTheWindowWritesNothingAndRestoresTheCard)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    clock->advance(std::chrono::milliseconds(2100));
    reveal(*model);
    EXPECT_EQ(model->intervalPreviews().value(FlashcardReviewRating::good), 600);
    rate(*model, FlashcardReviewRating::hard);
    EXPECT_EQ(model->currentIndex(), 1);
    EXPECT_EQ(model->stats().hardCount, 1);
    ASSERT_TRUE(model->ratings().pendingUndo().has_value());
    EXPECT_EQ(model->ratings().pendingUndo()->labelText, "Rated Hard");
    // The undo has to cancel a window that is already running, so the test first waits for it to
    // begin.
    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 1; }));

    bool undone = false;
    model->undoLastRating([&] { undone = true; });
    ASSERT_TRUE(pumpUntil([&] { return undone; }));
    EXPECT_EQ(model->currentIndex(), 0);
    // The answer is still showing after an undo, which is why the card is rated again below
    // without another reveal.
    EXPECT_TRUE(model->showingAnswer());
    EXPECT_EQ(model->stats(), FlashcardReviewStats{});
    EXPECT_FALSE(model->ratings().pendingUndo().has_value());
    ASSERT_TRUE(pumpUntil([&] { return !model->intervalPreviews().isEmpty(); }));

    // Longer than the 2200 ms window, so a window that the undo had failed to cancel would write
    // here.
    clock->advance(std::chrono::seconds(5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(flashcards->takenSubmits().isEmpty());

    // Rated again, the window runs out and the rating is written once, with the seconds spent.
    rate(*model, FlashcardReviewRating::good);
    // The undone rating's window was the first, so this one is the second.
    passUndoWindow(2);
    ASSERT_TRUE(pumpUntil([&] { return flashcards->takenSubmits().size() == 1; }));
    // The fake can record the write before the model has heard back, so the test waits for the
    // model as well before reading its state.
    ASSERT_TRUE(pumpUntil([&] { return !model->ratings().isCommittingRating(); }));
    EXPECT_FALSE(model->ratings().pendingUndo().has_value());
    const auto submits = flashcards->takenSubmits();
    EXPECT_EQ(submits[0].cardId, "c1");
    EXPECT_EQ(submits[0].rating, FlashcardReviewRating::good);
    // Time runs from the card's first showing and is not restarted by the undo: 2.1 s before the
    // reveal plus 5 s after the undo is 7.1 s, written as whole seconds.
    EXPECT_EQ(submits[0].seconds, 7.0);
    ASSERT_EQ(activity->recorded().size(), 1);
    EXPECT_EQ(activity->recorded()[0].type, StudyActivityEventType::attempt);
}

// Rating the second card first sends the first card's rating, and the second takes effect once
// that write is done.
TEST_F(FlashcardReviewerViewModelTest, ANewRatingWaitsForThePreviousWrite)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    std::mutex gate;
    // Held by the test thread while the write of c1, on another thread, blocks on it. That keeps
    // the write in progress for as long as the checks need; writes of other cards pass.
    gate.lock();
    flashcards->onSubmit = [&](const QString& id) {
        if (id == "c1") {
            gate.lock();
            gate.unlock();
        }
    };
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    reveal(*model);
    bool secondTaken = false;
    model->rate(FlashcardReviewRating::easy, [&] { secondTaken = true; });
    ASSERT_TRUE(pumpUntil([&] { return model->ratings().isCommittingRating(); }));
    EXPECT_TRUE(model->isRating());
    // Undo is refused once the write runs, and so is a second rating.
    model->undoLastRating();
    // Still on the second card: neither the undo nor the rating of c2 has been applied while c1 is
    // being written.
    EXPECT_EQ(model->currentIndex(), 1);
    EXPECT_FALSE(secondTaken);
    gate.unlock();
    ASSERT_TRUE(pumpUntil([&] { return secondTaken; }));
    EXPECT_EQ(model->currentIndex(), 2);
    ASSERT_TRUE(model->ratings().pendingUndo().has_value());
    EXPECT_EQ(model->ratings().pendingUndo()->cardId, "c2");
    // Just c1 has been written; c2 is now the rating that can be undone.
    EXPECT_EQ(flashcards->takenSubmits().size(), 1);
}

// Pins both the state at each signal and the number of signals, since a listener redraws from what
// it reads at that moment.
TEST_F(FlashcardReviewerViewModelTest, TheRatingQueueTellsEachChangeOfItsOwn)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    // What the screen would read at each of the queue's signals: the undo toast and the saving line.
    QList<std::pair<bool, bool>> told;
    QObject::connect(&model->ratings(), &FlashcardRatingQueue::changed, [&] {
        told.append({model->ratings().pendingUndo().has_value(), model->ratings().isCommittingRating()});
    });
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    // The pair is (can be undone, is being written): one signal for the new rating, with the write
    // not begun.
    EXPECT_EQ(told, (QList<std::pair<bool, bool>>{{true, false}}));
    bool undone = false;
    model->undoLastRating([&] { undone = true; });
    ASSERT_TRUE(pumpUntil([&] { return undone; }));
    EXPECT_EQ(told.last(), (std::pair{false, false}));

    told.clear();
    rate(*model, FlashcardReviewRating::good);
    bool committed = false;
    model->commitQueuedRating(true, [&](bool ok) { committed = ok; });
    ASSERT_TRUE(pumpUntil([&] { return committed; }));
    // Three steps: the rating is held, then its Undo goes as the write begins, then the write
    // ends. At no signal are the Undo and the saving state both on.
    EXPECT_EQ(told, (QList<std::pair<bool, bool>>{{true, false}, {false, true}, {false, false}}));
}

// A rating's window runs from when its Undo is on screen, once: a screen slow to show it takes
// none of the learner's time, and the Undo shown again does not lengthen it.
TEST_F(FlashcardReviewerViewModelTest, ARatingsWindowRunsFromWhenItsUndoIsOnScreen)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    reveal(*model);
    // Repeats the first steps of the rate() helper but leaves out undoShown(), so that no window
    // has begun yet.
    ASSERT_TRUE(pumpUntil([&] { return !model->isHydrating(); }));
    bool rated = false;
    model->rate(FlashcardReviewRating::good, [&] { rated = true; });
    ASSERT_TRUE(pumpUntil([&] { return rated; }));
    // Lets pending work finish first; without this, a count of 0 could just mean that the model
    // had not got that far.
    settleOrFail();
    EXPECT_EQ(undoWindowsBegun(*clock), 0) << "no window before its Undo is on screen";
    // Far past 2200 ms, yet the rating is still held because its window has not started.
    clock->advance(std::chrono::seconds(10));
    settleOrFail();
    EXPECT_TRUE(model->ratings().pendingUndo().has_value());
    EXPECT_TRUE(flashcards->takenSubmits().isEmpty());

    // Reported twice on purpose: the second call must neither begin another window nor restart the
    // first.
    model->ratings().undoShown();
    model->ratings().undoShown();
    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 1; }));
    settleOrFail();
    EXPECT_EQ(undoWindowsBegun(*clock), 1) << "one window for one rating";
    clock->advance(std::chrono::milliseconds(2200));
    ASSERT_TRUE(pumpUntil([&] { return flashcards->takenSubmits().size() == 1; }));
    EXPECT_FALSE(model->ratings().pendingUndo().has_value());
}

// The keyboard on the rating's Undo holds the rating past its window: it is written as the keyboard
// leaves, not before.
TEST_F(FlashcardReviewerViewModelTest, ARatingWaitsWhileTheKeyboardIsOnItsUndo)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    // The window is already running when the hold is taken, since rate() has reported the Undo as
    // shown. The hold does not stop the clock; it puts off what happens at the end.
    model->ratings().holdUndoWindow(true);
    ASSERT_TRUE(pumpUntil([&] {
        return clock->requestedSleeps().contains(std::chrono::nanoseconds(std::chrono::milliseconds(2200)));
    }));
    // 3 s is more than the 2.2 s window, so it ends during the hold and the rating becomes overdue
    // instead of being written.
    clock->advance(std::chrono::seconds(3));
    ASSERT_TRUE(pumpUntil([&] { return model->ratings().undoWindowOverdue(); }));
    EXPECT_TRUE(model->ratings().pendingUndo().has_value()) << "held through its window";
    EXPECT_TRUE(flashcards->takenSubmits().isEmpty());
    // Letting go of an overdue rating commits it at once: its Undo is gone when this call returns,
    // without any more time passing, and the write follows.
    model->ratings().holdUndoWindow(false);
    EXPECT_FALSE(model->ratings().pendingUndo().has_value()) << "let go after its window ended";
    ASSERT_TRUE(pumpUntil([&] { return flashcards->takenSubmits().size() == 1; }));
}

// When a write fails the rating is taken back out of the stats in all cases. What differs is the
// card: one that no longer exists leaves the queue without a message, while after other errors it
// returns to be rated again.
TEST_F(FlashcardReviewerViewModelTest, AFailedWriteRollsBackUnlessTheCardIsGone)
{
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool dropped;
    };
    const Case cases[] = {
        {"not found", std::make_exception_ptr(DatabaseCodeError(5)), true},
        {"permission denied", std::make_exception_ptr(DatabaseCodeError(7)), false},
        {"network", std::make_exception_ptr(SorvelError::network(QStringLiteral("offline"))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes for each case, so the counts of invalidations and loads below start from 0.
        SetUp();
        seed();
        flashcards->onSubmit = [error = c.error](const QString&) { std::rethrow_exception(error); };
        auto model = make();
        loadAndStart(*model);
        reveal(*model);
        rate(*model, FlashcardReviewRating::again);
        bool committed = !c.dropped;
        bool finished = false;
        model->commitQueuedRating(true, [&](bool ok) { committed = ok, finished = true; });
        ASSERT_TRUE(pumpUntil([&] { return finished; }));
        // A card that is gone counts as a successful commit, since there is nothing left to save;
        // other errors report false.
        EXPECT_EQ(committed, c.dropped);
        EXPECT_EQ(model->stats(), FlashcardReviewStats{});
        if (c.dropped) {
            EXPECT_FALSE(model->reviewSaveError().has_value());
            // c1 is removed and c2 moves up into its place, so the index stays 0 while the current
            // card changes. The repository is told to invalidate once.
            ASSERT_EQ(model->cards().size(), 2);
            EXPECT_EQ(model->currentCard()->id, "c2");
            EXPECT_EQ(model->currentIndex(), 0);
            ASSERT_TRUE(pumpUntil([&] { return flashcards->invalidations == 1; }));
        } else {
            ASSERT_TRUE(model->reviewSaveError().has_value());
            EXPECT_TRUE(model->reviewSaveError()->startsWith("Rating was not saved. Rate this card again. "));
            EXPECT_EQ(model->cards().size(), 3);
            EXPECT_EQ(model->currentCard()->id, "c1");
            // The card returns with its answer open, so it can be rated below without a reveal.
            EXPECT_TRUE(model->showingAnswer());
            // A load waiting on the failed write does not happen.
            bool loaded = true;
            finished = false;
            flashcards->onSubmit = [error = c.error](const QString&) { std::rethrow_exception(error); };
            rate(*model, FlashcardReviewRating::good);
            // A load first commits the rating still held. That write fails, so the load reports
            // false, the review stays in its phase and the repository sees no second load.
            model->loadSession([&](bool ok) { loaded = ok, finished = true; });
            ASSERT_TRUE(pumpUntil([&] { return finished; }));
            EXPECT_FALSE(loaded);
            EXPECT_EQ(model->phase(), FlashcardReviewPhase::reviewing);
            EXPECT_EQ(flashcards->loads.load(), 1);
        }
    }
}

// Runs a whole planned review: three ratings, an undo after completion, a new last rating, and the
// end. The order at the end matters: the held rating is written, the task is completed, and the
// receipt of that completion is used to start the next task.
TEST_F(FlashcardReviewerViewModelTest, TheLastRatingCompletesAndItsWriteRecordsTheSessionAndCompletesThePlanTask)
{
    seed(3);
    auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
    PlanTaskCompletionResult completed;
    completed.completionReceipt = PlannerCompletionReceipt{};
    completed.completionReceipt->id = QStringLiteral("r1");
    std::optional<CompletePlanTaskInput> sent;
    // The expected id has no white space although the input below has, so this also checks the
    // trimming. WillOnce makes a second completion fail the test.
    EXPECT_CALL(*plans, completeTaskWithReceipt(QString("set"), QString("task-1"), _))
        .WillOnce([&](const QString&, const QString&, const std::optional<CompletePlanTaskInput>& input) {
            sent = input;
            return std::optional(completed);
        });
    PlanTaskStartResult next;
    next.task = SubjectPlanTask{};
    next.task->id = QStringLiteral("task-2");
    next.plan = PlannerPlanVersion{};
    // Differs from the 2 given to this review, so the check at the end can tell that the next task
    // carries the new plan's generation.
    next.plan->progressResetGeneration = 4;
    std::optional<StartNextPlanTaskInput> startInput;
    EXPECT_CALL(*plans, startNextTask(QString("set"), _))
        .WillOnce([&](const QString&, const std::optional<StartNextPlanTaskInput>& input) {
            startInput = input;
            return std::optional(next);
        });
    PlanFeatureDependencies planDependencies;
    planDependencies.subjectPlanRepository = plans;
    FlashcardReviewerInputs inputs;
    inputs.planDependencies = planDependencies;
    inputs.planTaskId = QStringLiteral(" task-1\n");
    inputs.observedProgressResetGeneration = 2;
    auto model = make(inputs);
    loadAndStart(*model);
    const FlashcardReviewRating ratings[] = {FlashcardReviewRating::good, FlashcardReviewRating::again,
                                             FlashcardReviewRating::easy};
    // Each card takes 3333 ms, so the last rating falls at 9999 ms. Rating a card also commits the
    // one before it, which leaves just the third held at the end.
    for (int i = 0; i < 3; ++i) {
        clock->advance(std::chrono::milliseconds(3333));
        reveal(*model);
        rate(*model, ratings[i]);
    }
    // Time after the last rating is not study time: the duration below stays 9999 ms. This
    // millisecond counts only once the card has been rated again, making 10000.
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(model->phase(), FlashcardReviewPhase::completed);
    // The summary tells the times its end will log while the last rating can still be undone.
    EXPECT_EQ(model->sessionDurationMs(), 9999);
    EXPECT_EQ(model->avgMsPerCard(), 3333);

    // Undo returns to the last card, and the times go with the summary; rated again, leaving writes
    // it at once.
    model->undoLastRating();
    ASSERT_TRUE(pumpUntil([&] { return model->phase() == FlashcardReviewPhase::reviewing; }));
    EXPECT_EQ(model->currentCard()->id, "c3");
    // The session is open again, so it has no final duration until it completes a second time.
    EXPECT_FALSE(model->sessionDurationMs().has_value());
    rate(*model, FlashcardReviewRating::easy);
    bool ended = false;
    // Ending does not wait for the undo window: it writes the held rating first.
    model->endSession([&](bool ok) { ended = ok; });
    ASSERT_TRUE(pumpUntil([&] { return ended && model->planTask().nextTask().has_value(); }));
    EXPECT_TRUE(model->isChangingSession());
    // Three writes for four ratings, as the undone one was never sent.
    EXPECT_EQ(flashcards->takenSubmits().size(), 3);

    // Active from the start to the last rating, 10 s later.
    EXPECT_EQ(model->sessionDurationMs(), 10000);
    // 10000 / 3 is 3333.3, given in whole milliseconds.
    EXPECT_EQ(model->avgMsPerCard(), 3333);
    const auto events = activity->recorded();
    // One attempt for each of the three cards, then the session's end as the last event.
    ASSERT_EQ(events.size(), 4);
    const StudyActivityEvent& end = events.last();
    EXPECT_EQ(end.type, StudyActivityEventType::view);
    EXPECT_EQ(end.meta->value("kind"), "flashcards_review_session_end");
    EXPECT_EQ(end.meta->value("cardsReviewed"), "3");
    EXPECT_EQ(end.meta->value("avgMsPerCard"), "3333");
    EXPECT_EQ(end.meta->value("again"), "1");
    EXPECT_EQ(end.meta->value("easy"), "1");

    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->status, "done");
    EXPECT_EQ(sent->actualDurationMs, 10000);
    EXPECT_EQ(sent->actualSeconds, 10);
    // Ten seconds are reported as one minute, not as zero.
    EXPECT_EQ(sent->actualMinutes, 1);
    EXPECT_EQ(sent->observedProgressResetGeneration, 2);
    EXPECT_EQ(sent->evidence->reviewedCardCount, 3);
    EXPECT_EQ(sent->evidence->targetCount, 3);
    EXPECT_EQ(sent->evidence->timerSource, "active_timer");
    EXPECT_EQ(sent->startedAt, "2026-03-10T12:00:00Z");
    ASSERT_TRUE(startInput.has_value());
    // Built from the receipt's id r1, so the same receipt gives the same request id.
    EXPECT_EQ(startInput->clientRequestId, "ios-successor:r1");
    EXPECT_EQ(startInput->clientSource, "iosFlashcardReviewSuccessor");
    EXPECT_EQ(model->planTask().nextTask()->id, "task-2");
    EXPECT_EQ(model->planTask().nextTask()->observedProgressResetGeneration, 4);

    // Completed once: a retry does nothing.
    model->completePlanTask();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->planTask().planCompletionError().has_value());
}

// Covers what a learner is told when the review is saved but the plan task is not confirmed, and
// whether asking again sends a second request.
TEST_F(FlashcardReviewerViewModelTest, PlanCompletionOutcomes)
{
    struct Case {
        const char* name;
        std::function<std::optional<PlanTaskCompletionResult>()> complete;
        std::optional<QString> error;
        bool retryable;
    };
    PlanTaskCompletionResult reset;
    reset.progressResetInvalidated = true;
    // A thrown error and a reset plan can be retried. No result, or a result without a receipt,
    // means that the completion is kept and still on its way, so a retry must not send it twice.
    const Case cases[] = {
        {"fails", [] () -> std::optional<PlanTaskCompletionResult> { throw SorvelError::network(QStringLiteral("down")); },
         "Review saved, but planner task completion failed. Return to the plan and mark it done.", true},
        {"kept locally", [] { return std::optional<PlanTaskCompletionResult>(); },
         "Review saved locally. Completion is syncing.", false},
        {"no receipt", [] { return std::optional(PlanTaskCompletionResult{}); },
         "Review saved locally. Completion is syncing.", false},
        {"plan reset", [reset] { return std::optional(reset); },
         "Review saved, but your plan was reset. Reopen the current task from the plan.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A subject with cards but nothing to review now: an empty review still completes the task.
        flashcards->session.cards = {card("later", scheduled("later", 2, start.addDays(2)))};
        flashcards->session.totalCardCount = 1;
        auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
        std::optional<CompletePlanTaskInput> sent;
        std::atomic<int> calls = 0;
        ON_CALL(*plans, completeTaskWithReceipt(_, _, _))
            .WillByDefault([&](const QString&, const QString&, const std::optional<CompletePlanTaskInput>& input) {
                ++calls;
                sent = input;
                return c.complete();
            });
        auto model = makePlanned(plans);
        loadAndStart(*model);
        EXPECT_EQ(model->phase(), FlashcardReviewPhase::sessionEnded);
        // Waits for the message as well as the call: `sent` is filled after `calls` is raised, so
        // the count alone would not show that it can be read.
        ASSERT_TRUE(pumpUntil([&] { return calls == 1 && model->planTask().planCompletionError().has_value(); }));
        EXPECT_EQ(model->planTask().planCompletionError(), c.error);
        EXPECT_EQ(sent->actualDurationMs, 0);
        EXPECT_EQ(sent->actualSeconds, 0);
        EXPECT_EQ(sent->evidence->reviewedCardCount, 0);
        EXPECT_EQ(sent->evidence->targetCount, 0);
        // With nothing rated there is no start time and no timer to name; the durations and counts
        // are sent as 0 instead of being left out.
        EXPECT_FALSE(sent->startedAt.has_value());
        EXPECT_FALSE(sent->evidence->timerSource.has_value());
        EXPECT_FALSE(model->planTask().nextTask().has_value());

        bool retried = false;
        model->completePlanTask([&] { retried = true; });
        ASSERT_TRUE(pumpUntil([&] { return retried; }));
        // The retry's callback runs in either case; just the number of requests tells whether it
        // did anything.
        EXPECT_EQ(calls, c.retryable ? 2 : 1);
    }
}

// Setting a card aside removes it from the queue and hands back a record, which is what
// undoSetAside needs to reverse the change. Both directions are checked, along with a failure and
// an undo that comes after the review is over.
TEST_F(FlashcardReviewerViewModelTest, SettingCardsAsideAndPuttingThemBack)
{
    seed(2);
    auto model = make();
    loadAndStart(*model);
    std::optional<FlashcardReviewerSetAside> record;
    bool done = false;
    model->removeCurrentCard(FlashcardStateChange::bury(), [&](auto r) { record = r, done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->undo.cardIds, QList<QString>{"c1"});
    EXPECT_EQ(model->currentCard()->id, "c2");

    done = false;
    model->undoSetAside(*record, [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(model->currentCard()->id, "c1");
    EXPECT_EQ(model->cards().size(), 2);
    // The undo sends the opposite state to the repository; for a suspended card, further down,
    // that is unsuspend.
    EXPECT_EQ(flashcards->stateChanges.last().second, FlashcardStateChange::unbury());

    // A failed set-aside brings the card back with the reason.
    flashcards->stateError = std::make_exception_ptr(SorvelError::network(QStringLiteral("offline")));
    done = false;
    record.reset();
    model->removeCurrentCard(FlashcardStateChange::bury(), [&](auto r) { record = r, done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // No record after a failure, since there is nothing to undo.
    EXPECT_FALSE(record.has_value());
    EXPECT_EQ(model->currentCard()->id, "c1");
    EXPECT_TRUE(model->reviewSaveError().has_value());

    // Setting the last cards aside with nothing rated completes the review without a completion.
    flashcards->stateError = nullptr;
    // Two cards are left, so the second pass empties the queue. `record` then belongs to the last
    // card.
    for (int i = 0; i < 2; ++i) {
        done = false;
        model->removeCurrentCard(FlashcardStateChange::suspend(start.addDays(1)), [&](auto r) { record = r, done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }
    EXPECT_EQ(model->phase(), FlashcardReviewPhase::completed);
    // Only the session's end is recorded, since no card was rated. Its average is 0 with no cards
    // reviewed.
    ASSERT_EQ(activity->recorded().size(), 1);
    EXPECT_EQ(activity->recorded()[0].meta->value("cardsReviewed"), "0");
    EXPECT_EQ(activity->recorded()[0].meta->value("avgMsPerCard"), "0");
    // Undone after completion: the change is undone but the card is not put back.
    done = false;
    model->undoSetAside(*record, [&] { done = true; });
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_EQ(flashcards->stateChanges.last().second, FlashcardStateChange::unsuspend());
}

// Work that has begun must reach the server without the model: each case is stopped at a gate, the
// model is destroyed, and then the gate is opened.
TEST_F(FlashcardReviewerViewModelTest, WhatAReviewSettledReachesTheServerWhenTheReviewCloses)
{
    // The session's end (its record, then the plan task's completion and successor) and a card set
    // aside are held at the server while the learner closes the review.
    struct Case {
        // `hold` installs the gate and returns it, `act` starts the work that will stop there, and
        // `settled` tells when all that should follow has arrived.
        const char* name;
        std::function<std::shared_ptr<Gate>()> hold;
        std::function<void(FlashcardReviewerViewModel&)> act;
        std::function<bool()> settled;
    };
    auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
    std::atomic<int> completions = 0;
    std::atomic<int> successors = 0;
    PlanTaskCompletionResult receipted;
    receipted.completionReceipt = PlannerCompletionReceipt{};
    receipted.completionReceipt->id = QStringLiteral("r1");
    ON_CALL(*plans, completeTaskWithReceipt(_, _, _)).WillByDefault([&](auto&, auto&, auto&) {
        ++completions;
        return std::optional(receipted);
    });
    ON_CALL(*plans, startNextTask(_, _)).WillByDefault([&](auto&, auto&) {
        ++successors;
        return std::optional<PlanTaskStartResult>{};
    });
    const Case cases[] = {
        {"the session's end",
         [&] { return activity->heldSessionEnds = std::make_shared<Gate>(); },
         [&](FlashcardReviewerViewModel& model) {
             reveal(model);
             rate(model, FlashcardReviewRating::good);
             model.commitQueuedRating(true);
         },
         [&] { return activity->recorded().size() == 2 && completions == 1 && successors == 1; }},
        {"a card set aside",
         [&] { return flashcards->heldStateChanges = std::make_shared<Gate>(); },
         [&](FlashcardReviewerViewModel& model) { model.removeCurrentCard(FlashcardStateChange::bury(), [](auto) {}); },
         [&] {
             // The fake changes this list from another thread, so it is read under the fake's own
             // lock.
             std::lock_guard lock(flashcards->mutex);
             return flashcards->stateChanges.size() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed(1);
        auto model = makePlanned(plans);
        loadAndStart(*model);
        const std::shared_ptr<Gate> held = c.hold();
        c.act(*model);
        // An arrival proves that the call is under way. Destroying the model sooner would test
        // work that had not started.
        ASSERT_TRUE(pumpUntil([&] { return held->arrivals() == 1; }));
        model.reset();
        held->open();
        EXPECT_TRUE(pumpUntil(c.settled));
    }
}

TEST_F(FlashcardReviewerViewModelTest, AReviewClosedWithinItsLastRatingsWindowStillEnds)
{
    // The learner closes the review at once: while the rating can still be undone, or once the
    // screen's hiding has begun its write, which the server holds until the review is gone.
    for (const bool writeBegun : {false, true}) {
        SCOPED_TRACE(writeBegun ? "its write begun" : "in its undo window");
        seed(1);
        auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
        std::atomic<int> completions = 0;
        // Set if the plan task is completed while no rating has been written, which would be the
        // wrong order.
        std::atomic<bool> completedBeforeTheRating = false;
        ON_CALL(*plans, completeTaskWithReceipt(_, _, _)).WillByDefault([&](auto&, auto&, auto&) {
            if (flashcards->takenSubmits().empty())
                completedBeforeTheRating = true;
            ++completions;
            return std::optional<PlanTaskCompletionResult>{};
        });
        const auto held = std::make_shared<HeldCall>();
        {
            // Both passes share the same fakes, and seed() does not clear recorded writes, so the
            // lists are emptied here under their locks.
            std::lock_guard lock(flashcards->mutex);
            flashcards->submits.clear();
            flashcards->onSubmit = [held, writeBegun](const QString&) {
                if (writeBegun)
                    held->hold();
            };
        }
        {
            std::lock_guard lock(activity->mutex);
            activity->events.clear();
        }
        auto model = makePlanned(plans);
        loadAndStart(*model);
        reveal(*model);
        rate(*model, FlashcardReviewRating::good);
        ASSERT_EQ(model->phase(), FlashcardReviewPhase::completed);
        if (writeBegun) {
            model->commitQueuedRating(true);
            ASSERT_TRUE(pumpUntil([&] { return held->arrivals() == 1; }));
        }
        // In the first pass the destruction itself has to send the held rating; in the second the
        // write is already stopped at the server and its answer comes after the model has gone.
        model.reset();
        held->answer();
        EXPECT_TRUE(pumpUntil([&] {
            const auto events = activity->recorded();
            // The rating, the completion and the session's end must all arrive. The event list
            // also holds the attempt, so the end is looked for by its kind.
            return flashcards->takenSubmits().size() == 1 && completions == 1
                && std::any_of(events.cbegin(), events.cend(), [](const StudyActivityEvent& e) {
                       return e.meta && e.meta->value(QStringLiteral("kind")) == QLatin1String("flashcards_review_session_end");
                   });
        }));
        EXPECT_FALSE(completedBeforeTheRating) << "the rating reaches the server first";
    }
}

TEST_F(FlashcardReviewerViewModelTest, ARatingStillInItsWindowIsWrittenBeforeTheApplicationQuits)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    reveal(*model);
    rate(*model, FlashcardReviewRating::easy);
    // Emits the application's signal without ending the test's event loop. The connection is
    // direct, so the call returns after directly connected handlers have run.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    // Written before the quit went on, not after.
    ASSERT_EQ(flashcards->takenSubmits().size(), 1);
    EXPECT_EQ(flashcards->takenSubmits()[0].rating, FlashcardReviewRating::easy);
    EXPECT_FALSE(model->ratings().pendingUndo().has_value());
    // The rating went out during the quit, so destroying the model must not write it a second
    // time.
    model.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(flashcards->takenSubmits().size(), 1);
}

// A write that does not land (a slow network) keeps the quit waiting a moment only.
TEST_F(FlashcardReviewerViewModelTest, AQuitWaitsForAWriteOnTheWireWellUnderASecond)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    reveal(*model);
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    std::atomic<int> began{0};
    // Blocks the write on its own thread until the test releases it, as a network that does not
    // answer would. `began` is raised before the wait, so the test can tell a write that was sent
    // from one that was never tried.
    flashcards->onSubmit = [&](const QString&) {
        ++began;
        std::unique_lock lock(mutex);
        release.wait(lock, [&] { return released; });
    };
    rate(*model, FlashcardReviewRating::easy);
    // Real time, not the manual clock, because the wait being measured blocks this thread.
    QElapsedTimer quit;
    quit.start();
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_LT(quit.elapsed(), 700);
    EXPECT_EQ(began.load(), 1) << "the held rating was sent";
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    release.notify_all();
    // The write still lands after the quit has stopped waiting. It uses the locals above by
    // reference, so it has to be over before the test returns.
    ASSERT_TRUE(pumpUntil([&] { return flashcards->takenSubmits().size() == 1; }));
    model.reset();
}

// Destroying the model counts as leaving the review: the held rating is sent without its window
// running out, and the write finishes while the test pumps events.
TEST_F(FlashcardReviewerViewModelTest, ARatingStillInItsWindowIsWrittenWhenTheModelGoesAway)
{
    seed();
    auto model = make();
    loadAndStart(*model);
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    EXPECT_TRUE(flashcards->takenSubmits().isEmpty());
    model.reset();
    ASSERT_TRUE(pumpUntil([&] { return flashcards->takenSubmits().size() == 1; }));
    EXPECT_EQ(flashcards->takenSubmits()[0].cardId, "c1");
}

// The reviewer over the live repository, whose document database is the loopback protocol server.
class FlashcardReviewerLiveTest : public FlashcardReviewerViewModelTest {
protected:
    // The base runs first because the server, the database and the repository all take the clock
    // it creates.
    void SetUp() override
    {
        FlashcardReviewerViewModelTest::SetUp();
        server = std::make_unique<FirestoreLoopbackServer>(clock);
        RestDocumentDatabaseSettings settings;
        settings.host = server->host();
        settings.projectId = server->projectId();
        // The services are configured before the store below is built on them, so that its reads
        // and writes go to the loopback server.
        app.configure(ServiceOptions{.apiKey = "key", .projectId = server->projectId(), .googleAppId = "1:app",
                                     .bundleId = {}, .entries = {}},
                      std::make_shared<RestDocumentDatabase>(
                          settings, FunctionTokenProvider::make([](bool) { return std::optional<QString>("t"); }),
                          HttpTransport::shared(), clock));
        WriteBatch batch;
        batch.set(subject, {{"name", str("Biology")}});
        for (const QString id : {"c1", "c2"}) {
            WriteFields card;
            // Dated a day before the clock's start.
            const DocumentFields fields = newCardDocument(start.addDays(-1));
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                card.insert(it.key(), it.value());
            batch.set(subject.collection("cards").document(id), card);
            // A card's text lives in a second collection under the same id, with both sides in one
            // HTML string divided into sections.
            batch.set(subject.collection("cardContent").document(id),
                      {{"docHtml", str("<div data-section=\"front\">Q</div><div data-section=\"back\">A</div>")}});
        }
        server->commitDirectly(batch);
        // Setting `live` makes make() use this repository in place of the fake.
        live = std::make_shared<LiveFlashcardsRepository>(CardsStore("u1", app, clock, QTimeZone::utc()),
                                                          std::make_shared<QuickStatsCache>(clock), api.service(), clock,
                                                          QTimeZone::utc());
    }

    std::unique_ptr<FirestoreLoopbackServer> server;
    HostedServices app;
    ApiServer api;
    // User and set must match the store's u1 and the set id that make() gives the model; otherwise
    // the review would load nothing.
    DocumentPath subject = StorePaths::subject("u1", "set");
};

// Repeats the two outcomes of a failed write with errors that come from real requests: a refusal
// by the database, then no connection at all.
TEST_F(FlashcardReviewerLiveTest, ARatingOfADeletedSubjectIsDroppedAndAnUnreachableDatabaseSaysSo)
{
    auto model = make();
    loadAndStart(*model);
    ASSERT_EQ(model->cards().size(), 2);

    // The subject was deleted on another device: the commit is refused as not found, and the
    // rating is dropped without a word.
    WriteBatch deletion;
    deletion.deleteDocument(subject);
    server->commitDirectly(deletion);
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    bool ok = false;
    bool finished = false;
    model->commitQueuedRating(true, [&](bool committed) { ok = committed, finished = true; });
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    // The refused commit is reported as done, with no message, and c1 leaves the queue.
    EXPECT_TRUE(ok);
    EXPECT_FALSE(model->reviewSaveError().has_value());
    ASSERT_EQ(model->cards().size(), 1);
    EXPECT_EQ(model->currentCard()->id, "c2");
    EXPECT_EQ(model->stats(), FlashcardReviewStats{});
    const auto requests = server->http().requests();
    // Shows that the rating really was sent and refused, and not just dropped on this side.
    EXPECT_TRUE(std::any_of(requests.cbegin(), requests.cend(),
                            [](const LoopbackRequest& request) { return request.path.ends_with(":commit"); }));

    // Offline: the rating comes back with the sentence of a lost connection.
    server->http().stop();
    // With the server stopped, the rating of c2 cannot be written.
    reveal(*model);
    rate(*model, FlashcardReviewRating::good);
    finished = false;
    model->commitQueuedRating(true, [&](bool committed) { ok = committed, finished = true; });
    ASSERT_TRUE(pumpUntil([&] { return finished; }));
    EXPECT_FALSE(ok);
    // The fixed sentence about the rating comes first, followed by the reason for the failure.
    EXPECT_EQ(model->reviewSaveError(),
              "Rating was not saved. Rate this card again. No connection. Check your network and try again.");
    // Unlike c1, this card stays in the queue, so it can be rated again.
    EXPECT_EQ(model->currentCard()->id, "c2");
}

} // namespace
} // namespace sorvel
