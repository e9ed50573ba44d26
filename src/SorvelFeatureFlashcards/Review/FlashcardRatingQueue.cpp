#include "SorvelFeatureFlashcards/Review/FlashcardRatingQueue.h"
#include "SorvelDomain/Foundation/Quitting.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

constexpr std::chrono::milliseconds undoWindow{2200};

// Only a card the document database no longer has is dropped quietly; any other refusal (a
// permission denied among them) is a failed save the learner must hear about.
bool isCardMissingError(const std::exception_ptr& error)
{
    bool missing = false;
    inspectError(error, [&](const std::exception& e) {
        const auto* database = dynamic_cast<const DocumentDatabaseErrorProviding*>(&e);
        missing = database && database->documentDatabaseErrorCode() == 5;
    });
    return missing;
}

} // namespace

FlashcardRatingQueue::FlashcardRatingQueue(Inputs inputs, Outcomes outcomes, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), outcomes_(std::move(outcomes))
{
    if (!inputs_.waitForUndoWindow)
        inputs_.waitForUndoWindow = [clock = inputs_.clock] { clock->sleep(undoWindow); };
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FlashcardRatingQueue::flushForQuit);
}

FlashcardRatingQueue::~FlashcardRatingQueue()
{
    undoWindowTask_.cancel();
    // The learner left within the undo window: the rating stands, so it is written without us.
    if (held_)
        writeDetached(*std::exchange(held_, std::nullopt));
}

TaskHandle FlashcardRatingQueue::writeDetached(const Rating& rating) const
{
    SubmitFlashcardReview submit(inputs_.flashcards, inputs_.activity, inputs_.clock, inputs_.random);
    return runDetached([submit, setId = inputs_.setId, rating] {
        submit.execute(setId, rating.cardId, rating.rating,
                       rating.secondsSpent ? std::optional(std::chrono::seconds(*rating.secondsSpent)) : std::nullopt);
    });
}

void FlashcardRatingQueue::flushForQuit()
{
    // The application is going away: write the held rating now and give the write (or one
    // already running) a moment to land. Nothing is redrawn any more, so nothing is told.
    if (held_) {
        cancelUndoWindow();
        const Rating rating = *std::exchange(held_, std::nullopt);
        pendingUndo_.reset();
        writeDetached(rating).waitForFinished(quitWriteWait);
    }
    if (writeTask_.isValid())
        writeTask_.waitForFinished(quitWriteWait);
}

void FlashcardRatingQueue::hold(Rating rating)
{
    pendingUndo_ = PendingUndo{rating.cardId, rating.rating,
                               flashcardsText("Rated %1").arg(FlashcardReviewRules::ratingLabel(rating.rating))};
    held_ = std::move(rating);
    // A new rating has a window of its own, from when its toast is on screen.
    cancelUndoWindow();
    windowHold_.reset();
    windowBegun_ = false;
    emit changed();
}

std::optional<FlashcardRatingQueue::Rating> FlashcardRatingQueue::takeForUndo()
{
    if (!held_ || isWriting_)
        return std::nullopt;
    cancelUndoWindow();
    std::optional<Rating> rating = std::exchange(held_, std::nullopt);
    pendingUndo_.reset();
    emit changed();
    return rating;
}

void FlashcardRatingQueue::holdUndoWindow(bool held)
{
    if (windowHold_.hold(held) && held_ && !isWriting_)
        commit();
}

void FlashcardRatingQueue::undoShown()
{
    // The learner's time runs from when they can see the rating's Undo, once for each rating.
    if (!held_ || isWriting_ || windowBegun_)
        return;
    windowBegun_ = true;
    const QUuid id = held_->id;
    undoWindowTask_ = runTask(
        this, inputs_.waitForUndoWindow,
        [this, id] {
            undoWindowTask_ = {};
            if (held_ && held_->id == id && windowHold_.ranOut())
                commit();
        },
        "review.rating.undoWindow.wait");
}

void FlashcardRatingQueue::cancelUndoWindow()
{
    undoWindowTask_.cancel();
    undoWindowTask_ = {};
}

void FlashcardRatingQueue::commit(DoneFlag done)
{
    if (!done)
        done = [](bool) {};
    if (isWriting_) {
        waiters_.append(done);
        return;
    }
    if (!held_) {
        done(true);
        return;
    }
    cancelUndoWindow();
    const Rating rating = *std::exchange(held_, std::nullopt);
    pendingUndo_.reset();
    isWriting_ = true;
    waiters_.append(done);
    emit changed();
    write(rating);
}

std::optional<FlashcardRatingQueue::LastWrite> FlashcardRatingQueue::writeBeforeLeaving()
{
    if (held_) {
        cancelUndoWindow();
        const Rating rating = *std::exchange(held_, std::nullopt);
        pendingUndo_.reset();
        return LastWrite{writeDetached(rating), rating.ratedAt};
    }
    if (isWriting_ && writeTask_.isValid())
        return LastWrite{writeTask_, writingRatedAt_};
    return std::nullopt;
}

void FlashcardRatingQueue::write(const Rating& rating)
{
    writingRatedAt_ = rating.ratedAt;
    SubmitFlashcardReview submit(inputs_.flashcards, inputs_.activity, inputs_.clock, inputs_.random);
    // Not in a task bag: a write that has begun is never cancelled; only its outcome is dropped
    // when the queue is gone.
    writeTask_ = runTask(
        this,
        [submit, setId = inputs_.setId, rating] {
            submit.execute(setId, rating.cardId, rating.rating,
                           rating.secondsSpent ? std::optional(std::chrono::seconds(*rating.secondsSpent))
                                               : std::nullopt);
        },
        [this, rating] {
            // Its outcome is being told: no owner leaving takes the write over any more.
            writeTask_ = {};
            outcomes_.written(rating, [this] { finish(true); });
        },
        [this, rating](std::exception_ptr error) {
            writeTask_ = {};
            if (isCardMissingError(error)) {
                outcomes_.cardGone(rating, [this] {
                    runDetached([repository = inputs_.flashcards, setId = inputs_.setId] {
                        repository->dropCachedCardMetas(setId);
                    });
                    finish(true);
                });
                return;
            }
            outcomes_.failed(rating, error, [this] { finish(false); });
        });
}

void FlashcardRatingQueue::finish(bool written)
{
    writeTask_ = {};
    isWriting_ = false;
    emit changed();
    const QList<DoneFlag> waiters = std::exchange(waiters_, {});
    for (const DoneFlag& waiter : waiters)
        waiter(written);
}

} // namespace sorvel
