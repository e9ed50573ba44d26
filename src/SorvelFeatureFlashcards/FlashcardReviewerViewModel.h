#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"
#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"
#include "SorvelFeatureFlashcards/Review/ActiveStudyTime.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewProgress.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTimeZone>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class FlashcardRatingQueue;
class FlashcardReviewPlanTask;

// What the reviewer is opened with.
struct FlashcardReviewerInputs {
    FlashcardsFeatureDependencies dependencies;
    QString setId;
    // Present when a plan is attached; only its plan repository is used.
    std::optional<PlanFeatureDependencies> planDependencies;
    std::optional<QString> planTaskId;
    std::optional<qint64> observedProgressResetGeneration;
    std::optional<FlashcardFileScope> fileScope;
    // Replaces the subject's stored daily new-card target when present.
    std::optional<qint64> newCardTargetOverride;
};

// What the reviewer takes from its surroundings: time, randomness and the undo window.
struct FlashcardReviewerEnvironment {
    RequiredClock clock;
    std::shared_ptr<RandomSource> random = RandomSource::system();
    // The study day's zone; the device's when absent.
    std::optional<QTimeZone> timeZone{};
    // How long a rating stays undoable; runs on the worker pool and ends early when cancelled.
    // Sleeps 2.2 s on the clock when empty.
    std::function<void()> waitForUndoWindow{};
};

// The state of one flashcard review on the GUI thread: loading, the queue (due cards, then the
// day's new cards), the card shown, ratings held back for a short undo window before they are
// written, setting cards aside, the end of the review with its study record and plan task, and
// the learner's active time. Repository calls run on the worker pool; their results arrive only
// while the model lives. Operations take a continuation that runs when they are done (never when
// the model is destroyed first). Emits changed() after every change of what it publishes.
class FlashcardReviewerViewModel : public QObject {
    Q_OBJECT
public:
    using Environment = FlashcardReviewerEnvironment;

    using Done = std::function<void()>;
    using DoneFlag = std::function<void(bool)>;

    FlashcardReviewerViewModel(FlashcardReviewerInputs inputs, Environment environment, QObject* parent = nullptr);
    // A rating still waiting in its undo window is written on the way out rather than lost.
    ~FlashcardReviewerViewModel() override;

    // Published state.
    FlashcardReviewPhase phase() const { return phase_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<Flashcard>& cards() const { return cards_; }
    qsizetype currentIndex() const { return currentIndex_; }
    bool showingAnswer() const { return showingAnswer_; }
    const FlashcardReviewStats& stats() const { return stats_; }
    const std::optional<qint64>& sessionDurationMs() const { return sessionDurationMs_; }
    const std::optional<qint64>& avgMsPerCard() const { return avgMsPerCard_; }
    const QString& renderedHTML() const { return renderedHTML_; }
    bool isHydrating() const { return isHydrating_; }
    bool isRating() const { return isRating_; }
    bool isChangingSession() const { return isChangingSession_; }
    const std::optional<QString>& reviewSaveError() const { return reviewSaveError_; }
    const QMap<FlashcardReviewRating, double>& intervalPreviews() const { return intervalPreviews_; }
    qint64 snapshotCardCount() const { return snapshotCardCount_; }
    qint64 sessionCardCount() const { return sessionCardCount_; }
    qint64 dueCardCount() const { return dueCardCount_; }
    qint64 newCardCount() const { return newCardCount_; }
    const QString& setId() const { return inputs_.setId; }
    std::optional<Flashcard> currentCard() const;
    qint64 currentActiveMs() const;

    // The plan task the review was opened for (a child of the model with its own changed()).
    FlashcardReviewPlanTask& planTask() { return *planTask_; }
    const FlashcardReviewPlanTask& planTask() const { return *planTask_; }
    // The ratings held for their undo window and their writes (a child with its own changed()).
    FlashcardRatingQueue& ratings() { return *ratings_; }
    const FlashcardRatingQueue& ratings() const { return *ratings_; }

    // Loading and the review.
    void loadSession(DoneFlag done = {});
    void reloadSession(Done done = {});
    void startReview(Done done = {});
    void showAnswer(Done done = {});
    void pauseForLifecycle();
    void resumeAfterLifecyclePause();

    // Ratings and setting cards aside.
    void rate(FlashcardReviewRating rating, Done done = {});
    // false only when a write failed and the review went back to the rated card.
    void commitQueuedRating(bool commit, DoneFlag done = {});
    void undoLastRating(Done done = {});
    void removeCurrentCard(const FlashcardStateChange& change,
                           std::function<void(std::optional<FlashcardReviewerSetAside>)> done = {});
    void undoSetAside(const FlashcardReviewerSetAside& record, Done done = {});

    // The end of a review. endSession: true when the screen may close.
    void endSession(DoneFlag done = {});
    void completePlanTask(Done done = {});

signals:
    void changed();

private:
    struct QueueCounts {
        QList<Flashcard> queue;
        qint64 dueCount = 0;
        qint64 newCount = 0;
    };

    template <class Work, class OnSuccess, class OnFailure>
    void perform(Work work, OnSuccess onSuccess, OnFailure onFailure);

    QDateTime now() const;
    QTimeZone zone() const;
    // Marks a load or an exit and writes the waiting rating first; `proceed` runs only when that
    // worked, otherwise the mark is cleared and `done` hears false.
    void beginSessionChange(bool loading, DoneFlag done, Done proceed);
    void publish() { emit changed(); }
    void rebuildQueue(const QDateTime& now);
    void renderCurrentCard(Done done);
    void refreshIntervalPreviews(Done done);
    void prefetchUpcomingMedia();
    // What a rating's write did to the review.
    void ratingWritten(const QDateTime& ratedAt, Done done);
    void ratedCardGone(const QString& cardId, const FlashcardReviewPosition& before, const QDateTime& ratedAt,
                       Done done);
    void ratingFailed(const FlashcardReviewPosition& before, const std::exception_ptr& error, Done done);
    void restorePosition(const FlashcardReviewPosition& before, Done done);
    void applyStateChange(const FlashcardStateChange& change, const QList<QString>& cardIds, DoneFlag done);
    void reinsertCard(const Flashcard& card, Done done);
    // The times the session's end at `end` will log, without closing the measurement.
    void showSessionTimes(const QDateTime& end);
    // `shown` false: the model is going, and the end is only sent.
    // `after`: a write the event and the completion wait for on the worker.
    void logSessionEnd(const QDateTime& end, Done done, bool shown = true, TaskHandle after = {});
    void finishEmptySession(const QDateTime& start, Done done);
    struct Completion {
        QDateTime end;
        qint64 durationMs = 0;
        std::optional<qint64> reviewedCount;
        std::optional<qint64> targetCount;
        std::optional<QDateTime> start;
        std::optional<QString> timerSource;
        std::optional<QString> timerReliability;
        bool emptyReview = false;
    };
    // `first` runs on the worker pool ahead of the completion (see FlashcardReviewPlanTask::submit).
    void submitPlanTaskCompletion(const Completion& completion, Done done, std::function<void()> first = {});
    void startIdleWatch();
    void resetActiveTime();
    void startActiveTimer(const QDateTime& at);
    void noteActivity(const QDateTime& at);

    FlashcardReviewerInputs inputs_;
    Environment environment_;
    FlashcardReviewPlanTask* planTask_ = nullptr;
    FlashcardRatingQueue* ratings_ = nullptr;

    FlashcardReviewPhase phase_ = FlashcardReviewPhase::idle;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QList<Flashcard> cards_;
    qsizetype currentIndex_ = 0;
    bool showingAnswer_ = false;
    FlashcardReviewStats stats_;
    std::optional<qint64> sessionDurationMs_;
    std::optional<qint64> avgMsPerCard_;
    QString renderedHTML_;
    bool isHydrating_ = false;
    bool isRating_ = false;
    bool isChangingSession_ = false;
    std::optional<QString> reviewSaveError_;
    QMap<FlashcardReviewRating, double> intervalPreviews_;
    qint64 snapshotCardCount_ = 0;
    qint64 sessionCardCount_ = 0;
    qint64 dueCardCount_ = 0;
    qint64 newCardCount_ = 0;

    QUuid renderRequestId_ = QUuid::createUuid();
    std::optional<QDateTime> sessionStartedAt_;
    std::optional<QDateTime> cardStartedAt_;
    QList<Flashcard> snapshotCards_;
    QList<Flashcard> reviewQueue_;
    qint64 targetNewCardsPerDay_ = 25;
    std::optional<qint64> sessionDailyNewRemaining_;

    ActiveStudyTime activeTime_;
    TaskHandle activeTimerTask_;
    TaskBag tasks_;
};

} // namespace sorvel
