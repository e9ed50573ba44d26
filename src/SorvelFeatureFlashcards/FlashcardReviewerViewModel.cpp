/*
 * Drives one flashcard review from loading through preparation and reviewing to its end, which is
 * `completed` after cards were shown and `sessionEnded` when the queue was empty. A loaded
 * snapshot is sorted into a queue, the queue becomes the cards of the review, and a rating or a
 * card set aside moves the review on. A rating is first held by the rating queue so it can be
 * undone; its outcome comes back through three callbacks that confirm it, drop the card or restore
 * the earlier position. Changes of state are announced with `publish`, and asynchronous steps
 * report through a `done` callback. A session change has to commit the held rating first, and the
 * end of a review is logged only after its last rating is written.
 */
#include "SorvelFeatureFlashcards/FlashcardReviewerViewModel.h"

#include "SorvelFeatureFlashcards/Review/FlashcardRatingQueue.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// Cards whose media is warmed up while the first question is showing.
constexpr qsizetype prefetchFirstCards = 10;
// Counted from the current card, so 2 means the current card and the one after it.
constexpr qsizetype prefetchAhead = 2;
constexpr std::chrono::seconds idleWatchInterval{1};

} // namespace

// Builds the two helpers that outlive a single session: the plan task and the rating queue. Both
// are made once, and a later `loadSession` reuses them.
FlashcardReviewerViewModel::FlashcardReviewerViewModel(FlashcardReviewerInputs inputs, Environment environment,
                                                       QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), environment_(std::move(environment))
{
    // Without plan dependencies the plan repository is null, and the helper is created all the
    // same, so the other methods can call `planTask_` without a check.
    FlashcardReviewPlanTask::Inputs plan{.plans = inputs_.planDependencies ? inputs_.planDependencies->subjectPlanRepository : nullptr,
                                         .setId = inputs_.setId,
                                         .observedProgressResetGeneration = inputs_.observedProgressResetGeneration};
    // An id of blanks only counts as no plan task: "  " trims to an empty text and `taskId` stays
    // unset.
    if (inputs_.planTaskId) {
        const QString trimmed = inputs_.planTaskId->trimmed();
        if (!trimmed.isEmpty())
            plan.taskId = trimmed;
    }
    planTask_ = new FlashcardReviewPlanTask(std::move(plan), this);
    // Has to come before the rating queue is built, which takes its own copy of the source, and
    // before any session end is logged, which dereferences it.
    if (!environment_.random)
        environment_.random = RandomSource::system();
    // How the queue reports the fate of a rating. Each handler receives the queue's `done` and
    // passes it on until its own follow-up work has ended, so the commit that is waiting for it
    // sees the state already updated.
    FlashcardRatingQueue::Outcomes outcomes{
        .written = [this](const FlashcardRatingQueue::Rating& rating,
                          FlashcardRatingQueue::Done done) { ratingWritten(rating.ratedAt, std::move(done)); },
        .cardGone =
            [this](const FlashcardRatingQueue::Rating& rating, FlashcardRatingQueue::Done done) {
                // The whole earlier position is handed over, though only its stats are used when
                // the card is gone; the review stays where it is.
                ratedCardGone(rating.cardId, rating.before, rating.ratedAt, std::move(done));
            },
        .failed = [this](const FlashcardRatingQueue::Rating& rating, const std::exception_ptr& error,
                         FlashcardRatingQueue::Done done) { ratingFailed(rating.before, error, std::move(done)); }};
    ratings_ = new FlashcardRatingQueue({.flashcards = inputs_.dependencies.flashcardsRepository,
                                         .activity = inputs_.dependencies.studyActivityRepository,
                                         .setId = inputs_.setId,
                                         .clock = environment_.clock,
                                         .random = environment_.random,
                                         .waitForUndoWindow = environment_.waitForUndoWindow},
                                        std::move(outcomes), this);
}

// The review's last rating, still in its undo window or already being written (the screen hid
// first), is written without the queue; the review's end follows it to the server, as a written
// last rating makes it, once that write has ended.
FlashcardReviewerViewModel::~FlashcardReviewerViewModel()
{
    // The idle watch is not in `tasks_`, so it is cancelled separately.
    activeTimerTask_.cancel();
    tasks_.cancelAll();
    // Leaving in any other phase logs no session end.
    if (phase_ != FlashcardReviewPhase::completed)
        return;
    // Nothing comes back when no rating is left to write, and then no end is logged here. The end
    // is logged with `shown` false, as the model is going away and must not publish, and it
    // carries the handle of the write so the event can wait for it.
    if (const auto last = ratings_->writeBeforeLeaving())
        logSessionEnd(last->ratedAt, [] {}, false, last->write);
}

// Runs `work` and then one of the two callbacks, and keeps the task in `tasks_` so the destructor
// can cancel it. Work that has to survive the model must not go through here; `applyStateChange`
// is such a case.
template <class Work, class OnSuccess, class OnFailure>
void FlashcardReviewerViewModel::perform(Work work, OnSuccess onSuccess, OnFailure onFailure)
{
    tasks_.add(runTask(this, std::move(work), std::move(onSuccess), std::move(onFailure)));
}

QDateTime FlashcardReviewerViewModel::now() const
{
    return environment_.clock->now();
}

QTimeZone FlashcardReviewerViewModel::zone() const
{
    return environment_.timeZone.value_or(QTimeZone::systemTimeZone());
}

// Returns a copy, so it stays valid when `cards_` changes later. Empty when there are no cards or
// when the index stands just past the end, as it does after the last card is set aside.
std::optional<Flashcard> FlashcardReviewerViewModel::currentCard() const
{
    if (currentIndex_ >= 0 && currentIndex_ < cards_.size())
        return cards_[currentIndex_];
    return std::nullopt;
}

// Measured up to this moment, so two calls can differ without any change of state.
qint64 FlashcardReviewerViewModel::currentActiveMs() const
{
    return activeTime_.currentActiveMs(now());
}

// MARK: loading

void FlashcardReviewerViewModel::beginSessionChange(bool loading, DoneFlag done, Done proceed)
{
    // The gate for loading and ending. It marks the change, commits the held rating and calls
    // `proceed` only if that worked. On success the mark is left set, so `proceed` is responsible
    // for clearing it if the model is to be used again.
    if (!done)
        done = [](bool) {};
    // A second change is refused rather than queued; its caller hears false at once.
    if (isChangingSession_) {
        done(false);
        return;
    }
    // Set before the commit starts, because `rate`, `showAnswer`, `startReview` and the set-aside
    // methods check it and have to be refused while the commit runs.
    isChangingSession_ = true;
    isLoading_ = loading;
    publish();
    commitQueuedRating(true, [this, done, proceed](bool committed) {
        if (!committed) {
            isLoading_ = false;
            isChangingSession_ = false;
            publish();
            done(false);
            return;
        }
        proceed();
    });
}

void FlashcardReviewerViewModel::loadSession(DoneFlag done)
{
    if (!done)
        done = [](bool) {};
    // `done` goes in twice: the gate calls it with false when the change is refused or the commit
    // fails, and the load calls it otherwise. The two paths exclude each other.
    beginSessionChange(true, done, [this, done] {
        errorMessage_.reset();
        // An override wins over the stored target, which is then not asked for (`readsStored` is
        // false). A negative override is taken as 0.
        if (inputs_.newCardTargetOverride)
            targetNewCardsPerDay_ = std::max<qint64>(0, *inputs_.newCardTargetOverride);
        auto repository = inputs_.dependencies.flashcardsRepository;
        // The work captures copies and not `this`, so it does not read the model's fields while
        // they may be changing.
        perform(
            [repository, setId = inputs_.setId, target = targetNewCardsPerDay_,
             readsStored = !inputs_.newCardTargetOverride.has_value(), scope = inputs_.fileScope] {
                return repository->loadReviewSession(setId, target, readsStored, scope);
            },
            [this, done](FlashcardReviewSession session) {
                if (session.storedTargetNewCardsPerDay)
                    targetNewCardsPerDay_ = std::max<qint64>(0, *session.storedTargetNewCardsPerDay);
                snapshotCards_ = session.cards;
                snapshotCardCount_ = session.totalCardCount;
                sessionDailyNewRemaining_ = session.dailyNewCardsRemaining;
                // Needs the snapshot, the remaining allowance and the target set just above; moved
                // ahead of them it would count with the previous session's values.
                rebuildQueue(now());
                resetActiveTime();
                phase_ = FlashcardReviewPhase::preparation;
                currentIndex_ = 0;
                showingAnswer_ = false;
                stats_ = {};
                sessionDurationMs_.reset();
                avgMsPerCard_.reset();
                cards_.clear();
                // A new id makes a render still under way for an older card stale, so its HTML is
                // dropped when it arrives.
                renderRequestId_ = QUuid::createUuid();
                renderedHTML_.clear();
                isHydrating_ = false;
                intervalPreviews_.clear();
                reviewSaveError_.reset();
                planTask_->clearNextTask();
                isLoading_ = false;
                isChangingSession_ = false;
                publish();
                done(true);
            },
            [this, done](std::exception_ptr error) {
                // A failed load keeps the previous snapshot, queue and phase; only the message and
                // the two flags change.
                errorMessage_ = FeatureLog::userMessage(error);
                isLoading_ = false;
                isChangingSession_ = false;
                publish();
                done(false);
            });
    });
}

void FlashcardReviewerViewModel::reloadSession(Done done)
{
    // A review that is under way or finished is not reloaded, since a load would throw away its
    // cards and stats. `done` is still called, without telling whether anything was loaded.
    if (phase_ != FlashcardReviewPhase::idle && phase_ != FlashcardReviewPhase::preparation) {
        if (done)
            done();
        return;
    }
    loadSession([done](bool) {
        if (done)
            done();
    });
}

// Sorts the snapshot into due, new and unscheduled cards and queues them in that order. Due cards
// are not limited; the other two share the daily allowance. With an allowance of 5, 20 due, 3 new
// and 10 unscheduled cards, it takes 3 new and 2 unscheduled, so `newCardCount_` is 5 and the
// session has 25 cards.
void FlashcardReviewerViewModel::rebuildQueue(const QDateTime& now)
{
    // The remaining count delivered with the session is preferred; without it the allowance is
    // worked out from the snapshot, the target and the time zone's day.
    qint64 allowance = sessionDailyNewRemaining_
                           ? *sessionDailyNewRemaining_
                           : FlashcardReviewRules::remainingNewCardAllowance(snapshotCards_, now, targetNewCardsPerDay_, zone());
    allowance = std::max<qint64>(0, allowance);

    QList<Flashcard> due;
    QList<Flashcard> fresh;
    QList<Flashcard> unscheduled;
    for (const Flashcard& card : snapshotCards_) {
        // A card without meta has nothing that could bury or suspend it, so it goes straight to
        // the unscheduled ones.
        if (!card.meta) {
            unscheduled.append(card);
            continue;
        }
        // Checked before the review details, or a buried card without details would slip in as
        // unscheduled.
        if (card.meta->buried() || card.meta->isSuspended(now))
            continue;
        if (!card.meta->reviewDetails) {
            unscheduled.append(card);
            continue;
        }
        const FSRSCard& state = card.meta->reviewDetails->card;
        // A card with no repetitions is new whatever its due time. A reviewed card whose due time
        // is still ahead lands in none of the lists and stays out of the session.
        if (state.reps == 0)
            fresh.append(card);
        else if (state.effectiveDue() <= now)
            due.append(card);
    }
    const qint64 takenNew = std::min<qint64>(allowance, fresh.size());
    // New cards draw on the allowance first; unscheduled ones get what is left, possibly 0.
    const qint64 takenUnscheduled = std::min<qint64>(std::max<qint64>(allowance - takenNew, 0), unscheduled.size());

    reviewQueue_ = due;
    reviewQueue_.append(fresh.mid(0, takenNew));
    reviewQueue_.append(unscheduled.mid(0, takenUnscheduled));
    dueCardCount_ = due.size();
    newCardCount_ = takenNew + takenUnscheduled;
    sessionCardCount_ = reviewQueue_.size();
}

void FlashcardReviewerViewModel::startReview(Done done)
{
    if (!done)
        done = [] {};
    // A rating still held or being written belongs to an earlier position, and restoring that
    // after a new start would mix the two reviews.
    if (phase_ != FlashcardReviewPhase::preparation || isChangingSession_ || ratings_->isCommittingRating() ||
        ratings_->holdsRating()) {
        done();
        return;
    }
    const QDateTime start = now();
    // Sorted again at the moment of starting, so a card that came due while the preparation screen
    // was open is included. It uses the loaded snapshot and asks no repository.
    rebuildQueue(start);
    cards_ = reviewQueue_;
    currentIndex_ = 0;
    showingAnswer_ = false;
    stats_ = {};
    sessionStartedAt_ = start;
    cardStartedAt_ = start;
    sessionDurationMs_.reset();
    avgMsPerCard_.reset();
    planTask_->clearError();
    planTask_->clearNextTask();
    resetActiveTime();
    if (!cards_.isEmpty()) {
        phase_ = FlashcardReviewPhase::reviewing;
        startActiveTimer(start);
        publish();
        renderCurrentCard(done);
    } else {
        // With nothing to review the active timer is not started and no card is rendered; the plan
        // task may still be completed.
        phase_ = FlashcardReviewPhase::sessionEnded;
        publish();
        finishEmptySession(start, done);
    }
}

// MARK: the card shown

void FlashcardReviewerViewModel::renderCurrentCard(Done done)
{
    // Each render gets its own id. Media can arrive late, and only the result whose id is still
    // the latest may be shown; otherwise a slow first card could replace the second.
    const QUuid request = QUuid::createUuid();
    renderRequestId_ = request;
    const std::optional<Flashcard> card = currentCard();
    if (!card) {
        renderedHTML_.clear();
        isHydrating_ = false;
        publish();
        done();
        return;
    }
    // Published before the media is fetched, and `rate` refuses while it is set, so a card cannot
    // be rated before its content is in.
    isHydrating_ = true;
    publish();
    const QString html = FlashcardReviewRules::cardHTML(*card, showingAnswer_);
    // `done` is called for a stale render too, because callers wait on it to go on, for example
    // `rate` to clear `isRating_`.
    auto finish = [this, request, done](const QString& hydrated) {
        if (renderRequestId_ == request) {
            renderedHTML_ = hydrated;
            isHydrating_ = false;
            publish();
            prefetchUpcomingMedia();
        }
        done();
    };
    auto media = inputs_.dependencies.mediaRepository;
    // Without a media repository the plain HTML is shown as it is, and a failed fetch falls back
    // to it as well, so missing media does not block the review.
    perform(
        [media, setId = inputs_.setId, html] { return media ? media->hydrateHTML(setId, html) : html; }, finish,
        [finish, html](std::exception_ptr) { finish(html); });
}

void FlashcardReviewerViewModel::prefetchUpcomingMedia()
{
    auto media = inputs_.dependencies.mediaRepository;
    if (!media)
        return;
    // On the first question the first ten cards are warmed up. After that it is two from the
    // current position: at index 4, cards 4 and 5. `mid` stops at the end of the list.
    const QList<Flashcard> upcoming = (currentIndex_ == 0 && !showingAnswer_) ? cards_.mid(0, prefetchFirstCards)
                                                                              : cards_.mid(currentIndex_, prefetchAhead);
    QList<QString> htmls;
    for (const Flashcard& card : upcoming) {
        for (const auto* part : {&card.questionHTML, &card.answerHTML, &card.extrasHTML}) {
            if (*part)
                htmls.append(**part);
        }
    }
    if (htmls.isEmpty())
        return;
    // Runs outside `tasks_` and captures nothing of the model, so closing the review does not
    // cancel it.
    runDetached([media, setId = inputs_.setId, htmls] { media->prewarm(setId, htmls); });
}

void FlashcardReviewerViewModel::showAnswer(Done done)
{
    if (!done)
        done = [] {};
    if (phase_ != FlashcardReviewPhase::reviewing || isChangingSession_) {
        done();
        return;
    }
    noteActivity(now());
    showingAnswer_ = true;
    publish();
    // Previews and render run side by side and finish in either order. The count lives in a shared
    // pointer because both callbacks hold a copy of `joined`; `done` follows when the second one
    // brings it to 0.
    auto remaining = std::make_shared<int>(2);
    auto joined = [remaining, done] {
        if (--*remaining == 0)
            done();
    };
    refreshIntervalPreviews(joined);
    renderCurrentCard(joined);
}

void FlashcardReviewerViewModel::refreshIntervalPreviews(Done done)
{
    const std::optional<Flashcard> card = currentCard();
    if (!card) {
        intervalPreviews_.clear();
        publish();
        done();
        return;
    }
    auto repository = inputs_.dependencies.flashcardsRepository;
    const QDateTime at = now();
    // Compared by card id, because the review may have moved on while the intervals were computed;
    // previews for another card are dropped, but `done` is still called.
    auto finish = [this, cardId = card->id, done](const QMap<FlashcardReviewRating, double>& previews) {
        const std::optional<Flashcard> current = currentCard();
        if (current && current->id == cardId) {
            intervalPreviews_ = previews;
            publish();
        }
        done();
    };
    perform(
        [repository, setId = inputs_.setId, cardId = card->id, at] {
            QMap<FlashcardReviewRating, double> seconds;
            const auto previews = repository->previewIntervals(setId, cardId, at);
            // Turns due times into seconds from `at`: due ten minutes later gives 600, and a due
            // time already past gives 0.
            for (auto it = previews.begin(); it != previews.end(); ++it)
                seconds.insert(it.key(), std::max(0.0, double(at.msecsTo(it.value().first.due)) / 1000));
            // If the preview fails, the empty map clears the intervals and the card can still be
            // rated.
            return seconds;
        },
        finish, [finish](std::exception_ptr) { finish({}); });
}

// MARK: ratings

void FlashcardReviewerViewModel::rate(FlashcardReviewRating rating, Done done)
{
    if (!done)
        done = [] {};
    // Needs the answer showing and its content in. `isRating_` turns away a second press while the
    // first is being handled.
    if (phase_ != FlashcardReviewPhase::reviewing || !showingAnswer_ || isHydrating_ || isRating_ ||
        isChangingSession_) {
        done();
        return;
    }
    const std::optional<Flashcard> card = currentCard();
    if (!card) {
        done();
        return;
    }
    isRating_ = true;
    noteActivity(now());
    publish();
    // The rating held from the previous card is written before this one is taken, so at most one
    // is held for undo.
    commitQueuedRating(true, [this, rating, cardId = card->id, done](bool committed) {
        // The commit may have changed the position: a failed write goes back to the earlier card,
        // and a card that is gone is removed. The new rating counts only if the same card is still
        // current.
        const std::optional<Flashcard> current = currentCard();
        if (!committed || isChangingSession_ || phase_ != FlashcardReviewPhase::reviewing || !current ||
            current->id != cardId) {
            isRating_ = false;
            publish();
            done();
            return;
        }
        reviewSaveError_.reset();
        const QDateTime ratedAt = now();
        // `before` is filled before the stats, index and phase change below. It is what undo and a
        // failed write return to, with the answer still showing.
        FlashcardRatingQueue::Rating queued{.id = QUuid::createUuid(),
                                            .cardId = cardId,
                                            .rating = rating,
                                            .secondsSpent = std::nullopt,
                                            .ratedAt = ratedAt,
                                            .before = {currentIndex_, showingAnswer_, cardStartedAt_, stats_, phase_}};
        // Whole seconds, rounded down: 7900 ms gives 7. A clock set back gives 0 instead of a
        // negative time.
        if (cardStartedAt_)
            queued.secondsSpent = std::max<qint64>(0, cardStartedAt_->msecsTo(ratedAt)) / 1000;
        stats_.record(rating);
        intervalPreviews_.clear();
        // After the last card the index stays on it and the phase becomes `completed`. The times
        // are shown now, but the end is logged only once this rating is written.
        if (currentIndex_ + 1 < cards_.size()) {
            ++currentIndex_;
            cardStartedAt_ = ratedAt;
            showingAnswer_ = false;
        } else {
            showingAnswer_ = false;
            cardStartedAt_.reset();
            phase_ = FlashcardReviewPhase::completed;
            showSessionTimes(ratedAt);
        }
        ratings_->hold(std::move(queued));
        publish();
        // `isRating_` stays set until the next card is rendered, which also keeps
        // `removeCurrentCard` out in the meantime.
        renderCurrentCard([this, done] {
            isRating_ = false;
            publish();
            done();
        });
    });
}

void FlashcardReviewerViewModel::commitQueuedRating(bool commit, DoneFlag done)
{
    if (!done)
        done = [](bool) {};
    // With `commit` false, a rating that is only held is taken back, and that counts as success.
    // Once its write has begun it can no longer be taken back, so the call goes on to `commit`.
    if (!commit && ratings_->holdsRating() && !ratings_->isCommittingRating()) {
        undoLastRating([done] { done(true); });
        return;
    }
    ratings_->commit(std::move(done));
}

void FlashcardReviewerViewModel::ratingWritten(const QDateTime& ratedAt, Done done)
{
    // In `completed` the rating just written was the last one, so the end of the review can follow
    // it. Earlier in the review there is nothing more to do.
    if (phase_ == FlashcardReviewPhase::completed)
        logSessionEnd(ratedAt, std::move(done));
    else
        done();
}

void FlashcardReviewerViewModel::ratedCardGone(const QString& cardId, const FlashcardReviewPosition& before,
                                               const QDateTime& ratedAt, Done done)
{
    // The rating did not count, so its tally is removed by going back to the stats before it. This
    // works because no later rating is taken until this one is settled.
    stats_ = before.stats;
    // Looked up by id, as cards set aside or put back since then may have shifted its place.
    const auto position =
        std::find_if(cards_.begin(), cards_.end(), [&](const Flashcard& card) { return card.id == cardId; });
    if (position != cards_.end()) {
        const qsizetype index = position - cards_.begin();
        cards_.removeAt(index);
        // Keeps the same card current: with the rated card at 3 and the current one at 4, the
        // removal moves the current card to 3.
        if (index < currentIndex_)
            --currentIndex_;
    }
    publish();
    if (phase_ == FlashcardReviewPhase::completed)
        logSessionEnd(ratedAt, std::move(done));
    else
        done();
}

void FlashcardReviewerViewModel::ratingFailed(const FlashcardReviewPosition& before, const std::exception_ptr& error,
                                              Done done)
{
    // Set before the position is restored, which publishes; the message and the card to rate again
    // then appear together.
    reviewSaveError_ = flashcardsText("Rating was not saved. Rate this card again. %1").arg(FeatureLog::userMessage(error));
    restorePosition(before, std::move(done));
}

void FlashcardReviewerViewModel::undoLastRating(Done done)
{
    if (!done)
        done = [] {};
    // Empty when there is no rating left to take back; the review then stays as it is.
    const std::optional<FlashcardRatingQueue::Rating> rating = ratings_->takeForUndo();
    if (!rating) {
        done();
        return;
    }
    restorePosition(rating->before, done);
}

void FlashcardReviewerViewModel::restorePosition(const FlashcardReviewPosition& before, Done done)
{
    currentIndex_ = before.currentIndex;
    showingAnswer_ = before.showingAnswer;
    cardStartedAt_ = before.cardStartedAt;
    stats_ = before.stats;
    phase_ = before.phase;
    // Back from the summary, its times no longer apply. They were measured on a copy of the active
    // time, so the real measurement can go on.
    if (phase_ != FlashcardReviewPhase::completed) {
        sessionDurationMs_.reset();
        avgMsPerCard_.reset();
    }
    intervalPreviews_.clear();
    publish();
    // Intervals belong to the answer side only, and are asked for once the card is rendered.
    renderCurrentCard([this, done] {
        if (showingAnswer_)
            refreshIntervalPreviews(done);
        else
            done();
    });
}

// MARK: setting cards aside

void FlashcardReviewerViewModel::removeCurrentCard(const FlashcardStateChange& change,
                                                   std::function<void(std::optional<FlashcardReviewerSetAside>)> done)
{
    if (!done)
        done = [](std::optional<FlashcardReviewerSetAside>) {};
    const std::optional<Flashcard> card = currentCard();
    if (phase_ != FlashcardReviewPhase::reviewing || isChangingSession_ || isRating_ || !card) {
        done(std::nullopt);
        return;
    }
    // Taking the card out lets the next one slide into the same index, so the index is not
    // advanced.
    const Flashcard removed = cards_.takeAt(currentIndex_);
    showingAnswer_ = false;
    intervalPreviews_.clear();
    // Removing the last of 5 cards leaves index 4 with size 4: no card follows and the start time
    // is empty, which the code below reads as the end of the review.
    cardStartedAt_ = currentIndex_ < cards_.size() ? std::optional(now()) : std::nullopt;
    // The next card is shown first and the change is written afterwards, so the review does not
    // wait for the write. If that fails, the card is offered to `reinsertCard` and the caller gets
    // nothing to undo.
    auto apply = [this, change, removed, done] {
        renderCurrentCard([this, change, removed, done] {
            const QList<QString> ids{removed.id};
            applyStateChange(change, ids, [this, change, ids, removed, done](bool applied) {
                if (applied) {
                    done(FlashcardReviewerSetAside{{change, ids}, removed});
                    return;
                }
                reinsertCard(removed, [done] { done(std::nullopt); });
            });
        });
    };
    if (!cardStartedAt_) {
        phase_ = FlashcardReviewPhase::completed;
        // A held rating marks the end of the review, so the times shown match those logged when it
        // is written.
        showSessionTimes(ratings_->holdsRating() ? ratings_->heldRating()->ratedAt : now());
        publish();
        // With no rating outstanding nobody else would log the end, so it is done here and the
        // change follows. Otherwise `ratingWritten` or `ratedCardGone` logs it, and logging here
        // too would do it twice.
        if (!ratings_->holdsRating() && !ratings_->isCommittingRating()) {
            logSessionEnd(now(), apply);
            return;
        }
    } else {
        publish();
    }
    apply();
}

void FlashcardReviewerViewModel::applyStateChange(const FlashcardStateChange& change, const QList<QString>& cardIds,
                                                  DoneFlag done)
{
    auto repository = inputs_.dependencies.flashcardsRepository;
    // Not in the bag: a card set aside (or back) stays so even when the review closes first.
    runTask(
        this, [repository, setId = inputs_.setId, cardIds, change] { repository->changeCardState(setId, cardIds, change); },
        [done] { done(true); },
        [this, done](std::exception_ptr error) {
            reviewSaveError_ = FeatureLog::userMessage(error);
            publish();
            done(false);
        });
}

void FlashcardReviewerViewModel::undoSetAside(const FlashcardReviewerSetAside& record, Done done)
{
    if (!done)
        done = [] {};
    if (isChangingSession_) {
        done();
        return;
    }
    // The reverse of setting aside: the change is written first, and the card returns only if that
    // succeeded.
    applyStateChange(inverseStateChange(record.undo.change), record.undo.cardIds,
                     [this, card = record.card, done](bool applied) {
                         if (applied)
                             reinsertCard(card, done);
                         else
                             done();
                     });
}

void FlashcardReviewerViewModel::reinsertCard(const Flashcard& card, Done done)
{
    // Only a review in progress takes a card back, and a card already in the list is not added a
    // second time.
    const bool present =
        std::any_of(cards_.begin(), cards_.end(), [&](const Flashcard& other) { return other.id == card.id; });
    if (phase_ != FlashcardReviewPhase::reviewing || present) {
        done();
        return;
    }
    // Goes in at the current index, so it is the card shown next and the one there before follows
    // it. At the end of the list it is appended.
    cards_.insert(std::clamp<qsizetype>(currentIndex_, 0, cards_.size()), card);
    intervalPreviews_.clear();
    showingAnswer_ = false;
    cardStartedAt_ = now();
    publish();
    renderCurrentCard(done);
}

// MARK: the end of a review

void FlashcardReviewerViewModel::endSession(DoneFlag done)
{
    // On success the change stays marked: the screen closes and the model takes no more work.
    beginSessionChange(false, done, [done] {
        if (done)
            done(true);
    });
}

void FlashcardReviewerViewModel::showSessionTimes(const QDateTime& end)
{
    // The summary tells the times it will log from its first frame: the end is the last rating's
    // moment, known now, while the log waits for that rating's undo window.
    ActiveStudyTime measured = activeTime_;
    // Finishing the copy leaves `activeTime_` open, so undoing the last rating can carry on with
    // the same measurement.
    const qint64 activeMs = measured.finish(end, sessionStartedAt_).activeMs;
    const qint64 reviewed = stats_.total();
    sessionDurationMs_ = activeMs;
    // Cut down to whole milliseconds: 10000 ms over 3 ratings gives 3333. Without ratings it is 0,
    // which avoids dividing by zero.
    avgMsPerCard_ = reviewed >= 1 ? qint64(double(activeMs) / double(reviewed)) : 0;
}

void FlashcardReviewerViewModel::logSessionEnd(const QDateTime& end, Done done, bool shown, TaskHandle after)
{
    // Closes the real measurement, unlike `showSessionTimes`, so this belongs after the point
    // where the last rating could be undone.
    const ActiveStudyTime::Closed closed = activeTime_.finish(end, sessionStartedAt_);
    activeTimerTask_.cancel();
    activeTimerTask_ = {};
    const qint64 reviewed = stats_.total();
    const qint64 average = reviewed >= 1 ? qint64(double(closed.activeMs) / double(reviewed)) : 0;
    sessionDurationMs_ = closed.activeMs;
    avgMsPerCard_ = average;
    if (shown)
        publish();

    // Built in full here, with the figures copied in, because it is recorded later by a callback
    // that does not hold the model.
    const StudyActivityEvent event{
        .id = randomUuidText(*environment_.random),
        .at = end.toMSecsSinceEpoch(),
        .type = StudyActivityEventType::view,
        .item = StudyActivityItem::flashcards(inputs_.setId),
        .meta = QMap<QString, QString>{{QStringLiteral("kind"), QStringLiteral("flashcards_review_session_end")},
                                       {QStringLiteral("cardsReviewed"), QString::number(reviewed)},
                                       {QStringLiteral("durationMs"), QString::number(closed.activeMs)},
                                       {QStringLiteral("avgMsPerCard"), QString::number(average)},
                                       {QStringLiteral("again"), QString::number(stats_.againCount)},
                                       {QStringLiteral("hard"), QString::number(stats_.hardCount)},
                                       {QStringLiteral("good"), QString::number(stats_.goodCount)},
                                       {QStringLiteral("easy"), QString::number(stats_.easyCount)}}};
    // The counts are left open and filled in from the stats and the cards by
    // `submitPlanTaskCompletion`.
    const Completion completion{.end = end,
                                .durationMs = closed.activeMs,
                                .reviewedCount = std::nullopt,
                                .targetCount = std::nullopt,
                                .start = closed.startedAt,
                                .timerSource = QStringLiteral("active_timer"),
                                .timerReliability = QStringLiteral("reliable"),
                                .emptyReview = false};
    // The event goes to the server ahead of the completion, and both whether or not the review still
    // shows: the plan's task is done once its last rating is written.
    std::function<void()> recordEvent = [after, activity = inputs_.dependencies.studyActivityRepository, event] {
        // The last rating's write first, when it still runs.
        if (after.isValid())
            after.waitForFinished();
        if (activity)
            bestEffort("review.sessionEnd.record", [&] { activity->recordEvent(event); });
    };
    submitPlanTaskCompletion(completion, std::move(done), std::move(recordEvent));
}

void FlashcardReviewerViewModel::finishEmptySession(const QDateTime& start, Done done)
{
    // A set without a single card completes nothing. One that has cards but none to review now is
    // submitted as an empty review with zero counts.
    if (snapshotCardCount_ < 1) {
        done();
        return;
    }
    sessionDurationMs_ = 0;
    avgMsPerCard_ = 0;
    publish();
    submitPlanTaskCompletion({.end = start,
                              .durationMs = 0,
                              .reviewedCount = 0,
                              .targetCount = 0,
                              .start = std::nullopt,
                              .timerSource = std::nullopt,
                              .timerReliability = std::nullopt,
                              .emptyReview = true},
                             done);
}

void FlashcardReviewerViewModel::completePlanTask(Done done)
{
    if (!done)
        done = [] {};
    // A task already completed is not submitted again; `done` is called straight away.
    if (planTask_->completed()) {
        done();
        return;
    }
    planTask_->clearError();
    publish();
    const qint64 duration = sessionDurationMs_.value_or(0);
    // A timer is named as the source only when at least 1 ms was measured; a duration of 0 goes
    // out without one.
    const bool timed = duration >= 1;
    submitPlanTaskCompletion({.end = now(),
                              .durationMs = duration,
                              .reviewedCount = std::nullopt,
                              .targetCount = std::nullopt,
                              .start = sessionStartedAt_,
                              .timerSource = timed ? std::optional(QStringLiteral("active_timer")) : std::nullopt,
                              .timerReliability = timed ? std::optional(QStringLiteral("reliable")) : std::nullopt,
                              .emptyReview = stats_.total() == 0},
                             done);
}

void FlashcardReviewerViewModel::submitPlanTaskCompletion(const Completion& completion, Done done,
                                                          std::function<void()> first)
{
    // Only a missing count is replaced, so the explicit 0 of an empty review stays 0. The target
    // is the number of cards now in the review, which leaves out those set aside.
    FlashcardReviewPlanTask::Completion resolved{.end = completion.end,
                                                 .durationMs = completion.durationMs,
                                                 .reviewedCount = completion.reviewedCount.value_or(stats_.total()),
                                                 .targetCount = completion.targetCount.value_or(cards_.size()),
                                                 .start = completion.start,
                                                 .timerSource = completion.timerSource,
                                                 .timerReliability = completion.timerReliability,
                                                 .emptyReview = completion.emptyReview};
    planTask_->submit(resolved, std::move(done), std::move(first));
}

// MARK: active time

void FlashcardReviewerViewModel::resetActiveTime()
{
    // Stops the watch along with the measurement, so a check from the previous session does not
    // reach the new one.
    activeTimerTask_.cancel();
    activeTimerTask_ = {};
    activeTime_.reset();
}

void FlashcardReviewerViewModel::startActiveTimer(const QDateTime& at)
{
    activeTime_.start(at);
    startIdleWatch();
}

void FlashcardReviewerViewModel::noteActivity(const QDateTime& at)
{
    if (phase_ != FlashcardReviewPhase::reviewing)
        return;
    // Read before the call below, which may start the measurement. Only then is a new watch
    // needed; a running one renews itself.
    const bool started = activeTime_.hasStarted();
    activeTime_.noteActivity(at);
    if (!started)
        startIdleWatch();
}

void FlashcardReviewerViewModel::startIdleWatch()
{
    // Each watch is a single wait that starts the next one. Cancelling first keeps it to one chain
    // when it is started again from outside.
    activeTimerTask_.cancel();
    activeTimerTask_ = runTask(
        this, [clock = environment_.clock] { clock->sleep(idleWatchInterval); },
        [this] {
            // Ends the chain once the measurement has been reset or finished.
            if (!activeTime_.hasStarted())
                return;
            // While paused the idle check is skipped but the chain goes on, so it is still running
            // after a resume.
            if (!activeTime_.isPausedForLifecycle())
                activeTime_.checkIdle(now());
            startIdleWatch();
        },
        "review.idleWatch.wait");
}

void FlashcardReviewerViewModel::pauseForLifecycle()
{
    activeTime_.pauseForLifecycle(now());
}

void FlashcardReviewerViewModel::resumeAfterLifecyclePause()
{
    // A review that ended while paused is not resumed, so no active time is added after its end.
    if (phase_ != FlashcardReviewPhase::reviewing)
        return;
    activeTime_.resumeAfterLifecyclePause(now());
}

} // namespace sorvel
