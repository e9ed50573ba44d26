/*
 * Derives card lists, the count of cards learned today and scoped review sessions from the
 * required fetchFlashcards, with the clock and time zone as the only state. The fullest
 * loadReviewSession settles the daily limit and calls the scoped one, which either hands over to
 * the implementation's whole-subject session or filters the cards and selects from them. These
 * calls are virtual, so overriding one step also changes the defaults built on it. Saving, sharing
 * and export throw notConfigured.
 */
#include "SorvelDomain/Repositories/FlashcardsRepository.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Flashcards/FlashcardFileReviewSelection.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// A scoped session takes at most this many due cards.
constexpr qint64 scopedDueCardLimit = 500;

QList<Flashcard> cardsIn(const QList<Flashcard>& cards, const std::optional<FlashcardFileScope>& scope)
{
    if (!scope)
        return cards;
    QList<Flashcard> kept;
    for (const Flashcard& card : cards) {
        // The scope reads the card's id and file hash; the id is the card's own, whatever its metadata says.
        CardMeta meta = card.meta.value_or(CardMeta{});
        meta.id = card.id;
        if (scope->contains(meta))
            kept.append(card);
    }
    return kept;
}

SorvelError sharingNotConfigured()
{
    return SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Flashcard sharing"));
}

} // namespace

// `clock` must not be null: loadLearnedToday and the scoped session dereference it without a
// check.
FlashcardsRepository::FlashcardsRepository(std::shared_ptr<Clock> clock, std::optional<QTimeZone> timeZone)
    : clock_(std::move(clock)), timeZone_(std::move(timeZone))
{
}

// Resolved at each call, so when no zone was given the study day follows the device's current
// zone.
QTimeZone FlashcardsRepository::studyTimeZone() const
{
    return timeZone_.value_or(QTimeZone::systemTimeZone());
}

// Gives one entry per card in the fetched order. Existing metadata is copied as it stands, its id
// included, whereas cardsIn puts the card's own id over it.
QList<CardMeta> FlashcardsRepository::listCardMetas(const QString& setId)
{
    QList<CardMeta> metas;
    for (const Flashcard& card : fetchFlashcards(setId)) {
        if (card.meta) {
            metas.append(*card.meta);
        } else {
            CardMeta bare;
            bare.id = card.id;
            metas.append(bare);
        }
    }
    return metas;
}

void FlashcardsRepository::dropCachedCardMetas(const QString&) {}

QList<Flashcard> FlashcardsRepository::listFlashcards(const QString& setId,
                                                      const std::optional<FlashcardFileScope>& scope)
{
    return cardsIn(fetchFlashcards(setId), scope);
}

FlashcardReviewSession FlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                               const std::optional<FlashcardFileScope>& scope)
{
    if (!scope)
        return loadReviewSession(setId, targetNewCardsPerDay);
    const QDateTime now = clock_->now();
    const QList<Flashcard> cards = fetchFlashcards(setId);
    // Counted over the whole subject, not the scope, so cards learned from other files also use up
    // the day's allowance. By default this reads the cards a second time; a failure there counts
    // as 0, while a failure of the fetch above ends the load.
    const qint64 learnedToday = loadLearnedToday(setId);
    const qint64 allowance = FlashcardReviewSession::newCardAllowance(targetNewCardsPerDay, learnedToday);
    const FlashcardFileReviewSelection selection(cardsIn(cards, scope), now, allowance, scopedDueCardLimit,
                                                 studyTimeZone());
    return selection.reviewSession(selection.cards(), learnedToday, allowance);
}

FlashcardReviewSession FlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                               bool readsStoredTarget,
                                                               const std::optional<FlashcardFileScope>& scope)
{
    std::optional<qint64> storedTarget;
    if (readsStoredTarget) {
        try {
            storedTarget = fetchTargetNewCardsPerDay(setId);
        } catch (const std::exception&) {
            // Without the stored target the caller's limit stands.
        }
    }
    // A stored 15 replaces a caller's 20, and a stored -3 becomes 0. With nothing stored the
    // caller's 20 passes through, and a negative caller value is not raised to 0 here.
    const qint64 limit = storedTarget ? std::max<qint64>(*storedTarget, 0) : targetNewCardsPerDay;
    FlashcardReviewSession session = loadReviewSession(setId, limit, scope);
    // Reports the target as stored, before the clamp: -3 stays -3 although the limit was 0. It is
    // empty alike when not asked for, not stored or unreadable.
    session.storedTargetNewCardsPerDay = storedTarget;
    return session;
}

qint64 FlashcardsRepository::loadLearnedToday(const QString& setId)
{
    const QDateTime now = clock_->now();
    QList<Flashcard> cards;
    try {
        cards = fetchFlashcards(setId);
    } catch (const std::exception&) {
        // Never fails: no cards read counts as none learned.
    }
    QList<QuickStatsCardSnapshot> snapshots;
    snapshots.reserve(cards.size());
    // One `now` serves every snapshot and the calculation, so all cards are measured against the
    // same moment however long the loop takes.
    for (const Flashcard& card : cards)
        snapshots.append(QuickStatsCardSnapshot::fromMeta(card.meta, now));
    return QuickStatsCalculator::calculate(snapshots, now, studyTimeZone()).learnedToday.value_or(0);
}

FlashcardSaveResult FlashcardsRepository::saveCard(const QString&, const QString&, const QString&,
                                                   const QList<QString>&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Flashcard editing"));
}

FlashcardDeckShare FlashcardsRepository::createOrRefreshShare(const QString&, bool)
{
    throw sharingNotConfigured();
}

void FlashcardsRepository::revokeShare(const QString&)
{
    throw sharingNotConfigured();
}

FlashcardApkgExport FlashcardsRepository::exportApkg(const QString&, const std::optional<QList<QString>>&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Anki export"));
}

} // namespace sorvel
