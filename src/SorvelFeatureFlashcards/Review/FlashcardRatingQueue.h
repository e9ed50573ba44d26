#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewProgress.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class FlashcardsRepository;
class RandomSource;
class StudyActivityRepository;

// A flashcard review's ratings on their way to the repository: the latest rating is held for a
// short undo window, then written; a write that has begun is never cancelled, and whoever needs
// the rating written first (the next rating, a load, leaving) waits for its outcome. A rating still
// held when the queue goes, or when the application quits, is written anyway.
//
// What an outcome does to the review (moving back to the rated card, dropping a card the database
// no longer has, recording the end of the review) is the review's: it comes in as `Outcomes`, and
// the write counts as running until the outcome's `done` has run.
//
// Owned by the reviewer's model; lives on the GUI thread. changed() follows every change of
// `pendingUndo` and `isCommittingRating`.
class FlashcardRatingQueue : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using DoneFlag = std::function<void(bool)>;

    struct Rating {
        QUuid id;
        QString cardId;
        FlashcardReviewRating rating = FlashcardReviewRating::good;
        std::optional<qint64> secondsSpent;
        QDateTime ratedAt;
        FlashcardReviewPosition before;
    };
    // What the undo toast offers.
    struct PendingUndo {
        QString cardId;
        FlashcardReviewRating rating = FlashcardReviewRating::good;
        QString labelText;
        bool operator==(const PendingUndo&) const = default;
    };
    struct Inputs {
        std::shared_ptr<FlashcardsRepository> flashcards;
        std::shared_ptr<StudyActivityRepository> activity;
        QString setId;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
        // Runs on the worker pool and ends early when cancelled; 2.2 s on the clock when empty.
        std::function<void()> waitForUndoWindow;
    };
    struct Outcomes {
        std::function<void(const Rating&, Done)> written;
        // The database no longer has the card: the rating is dropped without a word.
        std::function<void(const Rating&, Done)> cardGone;
        std::function<void(const Rating&, const std::exception_ptr&, Done)> failed;
    };

    FlashcardRatingQueue(Inputs inputs, Outcomes outcomes, QObject* parent = nullptr);
    ~FlashcardRatingQueue() override;

    const std::optional<PendingUndo>& pendingUndo() const { return pendingUndo_; }
    // A write runs; the queue takes no rating until it has ended.
    bool isCommittingRating() const { return isWriting_; }
    bool holdsRating() const { return held_.has_value(); }
    // The rating held for its undo window, if any.
    const std::optional<Rating>& heldRating() const { return held_; }

    // Holds `rating` for its undo window (a rating already held is replaced).
    void hold(Rating rating);
    // The rating's Undo is on screen: its window starts now, once for each rating.
    void undoShown();
    // The keyboard came to the rating's Undo or left it: its window ends only as it leaves.
    void holdUndoWindow(bool held);
    bool undoWindowOverdue() const { return windowHold_.overdue(); }
    // The held rating, taken back before it is written; none while a write runs.
    std::optional<Rating> takeForUndo();
    // Writes the held rating now; `done` hears false only when that write failed (a card gone
    // counts as written). Waits for a write already running, whatever it holds then.
    void commit(DoneFlag done = {});
    // The queue's owner is going: the held rating's write begins now without the queue, or the write
    // running goes on; gives that write and when its rating was given, none when nothing is left.
    struct LastWrite {
        TaskHandle write;
        QDateTime ratedAt;
    };
    std::optional<LastWrite> writeBeforeLeaving();

signals:
    void changed();

private:
    void cancelUndoWindow();
    void write(const Rating& rating);
    void finish(bool written);
    // Written off the GUI thread, outliving the queue.
    TaskHandle writeDetached(const Rating& rating) const;
    void flushForQuit();

    Inputs inputs_;
    Outcomes outcomes_;
    std::optional<Rating> held_;
    std::optional<PendingUndo> pendingUndo_;
    bool isWriting_ = false;
    QList<DoneFlag> waiters_;
    TaskHandle undoWindowTask_;
    // The held rating's window has begun.
    bool windowBegun_ = false;
    ExpiryHold windowHold_;
    TaskHandle writeTask_;
    // When the rating being written was given.
    QDateTime writingRatedAt_;
};

} // namespace sorvel
