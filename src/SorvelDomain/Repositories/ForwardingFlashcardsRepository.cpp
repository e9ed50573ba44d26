/*
 * Passes each card, review, sharing and export operation to the same operation of `base` and
 * returns its result, with no cache, check or error handling of its own. The loadReviewSession
 * overloads are forwarded one to one, so overriding one of them in a decorator does not affect the
 * other two.
 */
#include "SorvelDomain/Repositories/ForwardingFlashcardsRepository.h"

namespace sorvel {

QList<Flashcard> ForwardingFlashcardsRepository::fetchFlashcards(const QString& setId)
{
    return base->fetchFlashcards(setId);
}

QList<CardMeta> ForwardingFlashcardsRepository::listCardMetas(const QString& setId)
{
    return base->listCardMetas(setId);
}

void ForwardingFlashcardsRepository::dropCachedCardMetas(const QString& setId)
{
    base->dropCachedCardMetas(setId);
}

QList<Flashcard> ForwardingFlashcardsRepository::listFlashcards(const QString& setId,
                                                                const std::optional<FlashcardFileScope>& scope)
{
    return base->listFlashcards(setId, scope);
}

// The count goes to the two-argument overload of `base` unchanged. It is not redirected to a
// longer overload here, so `base` keeps its own handling of this form.
FlashcardReviewSession ForwardingFlashcardsRepository::loadReviewSession(const QString& setId, qint64 dailyNewCardLimit)
{
    return base->loadReviewSession(setId, dailyNewCardLimit);
}

FlashcardReviewSession
ForwardingFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                  const std::optional<FlashcardFileScope>& scope)
{
    return base->loadReviewSession(setId, targetNewCardsPerDay, scope);
}

// `readsStoredTarget` has to be passed on explicitly: without it the call would still compile,
// matching the three-argument overload, and the flag would be lost.
FlashcardReviewSession
ForwardingFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                  bool readsStoredTarget,
                                                  const std::optional<FlashcardFileScope>& scope)
{
    return base->loadReviewSession(setId, targetNewCardsPerDay, readsStoredTarget, scope);
}

QuickStats ForwardingFlashcardsRepository::fetchCachedQuickStats(const QString& setId)
{
    return base->fetchCachedQuickStats(setId);
}

qint64 ForwardingFlashcardsRepository::loadLearnedToday(const QString& setId)
{
    return base->loadLearnedToday(setId);
}

std::optional<qint64> ForwardingFlashcardsRepository::fetchTargetNewCardsPerDay(const QString& setId)
{
    return base->fetchTargetNewCardsPerDay(setId);
}

// `timeSpent` counts in seconds, so a value of 2.5 is two and a half seconds. An empty optional
// means no time was given and stays distinct from a duration of 0.
void ForwardingFlashcardsRepository::submitReview(const QString& setId, const QString& cardId,
                                                  FlashcardReviewRating rating,
                                                  std::optional<std::chrono::duration<double>> timeSpent)
{
    base->submitReview(setId, cardId, rating, timeSpent);
}

void ForwardingFlashcardsRepository::changeCardState(const QString& setId, const QList<QString>& cardIds,
                                                     const FlashcardStateChange& change)
{
    base->changeCardState(setId, cardIds, change);
}

void ForwardingFlashcardsRepository::deleteCard(const QString& setId, const QString& cardId)
{
    base->deleteCard(setId, cardId);
}

FlashcardSaveResult ForwardingFlashcardsRepository::saveCard(const QString& setId, const QString& cardId,
                                                             const QString& docJSON, const QList<QString>& tags)
{
    return base->saveCard(setId, cardId, docJSON, tags);
}

FlashcardDeckShare ForwardingFlashcardsRepository::createOrRefreshShare(const QString& setId, bool refresh)
{
    return base->createOrRefreshShare(setId, refresh);
}

void ForwardingFlashcardsRepository::revokeShare(const QString& setId)
{
    base->revokeShare(setId);
}

// An empty optional and an optional holding an empty list are kept apart, so `base` can tell "no
// selection given" from "nothing selected".
FlashcardApkgExport ForwardingFlashcardsRepository::exportApkg(const QString& setId,
                                                               const std::optional<QList<QString>>& cardIds)
{
    return base->exportApkg(setId, cardIds);
}

// The time comes from the caller and the clock is not read here, so the previews can be asked for
// at a chosen moment. The map is returned as built by `base`, with no check that each rating has
// an entry.
QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
ForwardingFlashcardsRepository::previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now)
{
    return base->previewIntervals(setId, cardId, now);
}

} // namespace sorvel
