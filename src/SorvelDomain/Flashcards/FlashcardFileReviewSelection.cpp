/*
 * Splits a card list into due and new cards, orders and cuts each group, and computes counters
 * over the whole list. All the work happens in the constructor, which takes one snapshot per card
 * for the counters and then sorts the card into a group or leaves it out. reviewSession later
 * combines those stored results with cards and daily figures supplied by its caller.
 */
#include "SorvelDomain/Flashcards/FlashcardFileReviewSelection.h"

#include <algorithm>

namespace sorvel {

// UTF-16 would place U+1F600 before U+FF5E, because its first surrogate is D83D; comparing UCS-4
// values puts U+FF5E first.
bool codePointLess(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Equal instants and two missing ones both fall through to the id, which keeps this a consistent
// ordering for the sort.
bool FlashcardFileReviewSelection::newCardOrder(const Flashcard& a, const Flashcard& b)
{
    const std::optional<QDateTime> createdA = a.meta ? a.meta->createdAt : std::nullopt;
    const std::optional<QDateTime> createdB = b.meta ? b.meta->createdAt : std::nullopt;
    if (createdA && createdB && *createdA != *createdB)
        return *createdA < *createdB;
    if (createdA && !createdB)
        return true;
    if (!createdA && createdB)
        return false;
    return codePointLess(a.id, b.id);
}

FlashcardFileReviewSelection::FlashcardFileReviewSelection(const QList<Flashcard>& cards, const QDateTime& now,
                                                           qint64 newCardLimit, qint64 dueCardLimit,
                                                           const QTimeZone& timeZone)
{
    struct DueCard {
        Flashcard card;
        QDateTime due;
    };
    QList<DueCard> dueList;
    QList<Flashcard> newList;
    QList<QuickStatsCardSnapshot> snapshots;
    snapshots.reserve(cards.size());

    for (const Flashcard& card : cards) {
        // Taken before any card is skipped, so suspended, buried and not yet due cards still reach
        // the counters.
        snapshots.append(QuickStatsCardSnapshot::fromMeta(card.meta, now));
        if (!card.meta) {
            newList.append(card);
            continue;
        }
        const CardMeta& meta = *card.meta;
        // A suspension that ends exactly now is over.
        if (meta.isSuspended(now) || meta.buried())
            continue;
        if (!meta.reviewDetails) {
            newList.append(card);
            continue;
        }
        const FSRSCard& fsrs = meta.reviewDetails->card;
        // Review details with zero repetitions do not make a card reviewed: it joins the new cards
        // below. A reviewed card due exactly now is included, and a later one enters neither
        // group.
        if (fsrs.reps > 0) {
            const QDateTime due = fsrs.effectiveDue();
            if (due <= now)
                dueList.append({card, due});
            continue;
        }
        newList.append(card);
    }

    std::stable_sort(dueList.begin(), dueList.end(), [](const DueCard& a, const DueCard& b) {
        if (a.due != b.due)
            return a.due < b.due;
        return codePointLess(a.card.id, b.card.id);
    });
    // The clamp makes the limit a valid length: with 12 due cards, a limit of -3 takes 0 and a
    // limit of 50 takes 12.
    const qsizetype dueTake = qsizetype(std::clamp<qint64>(dueCardLimit, 0, dueList.size()));
    for (qsizetype i = 0; i < dueTake; ++i)
        due_.append(dueList[i].card);

    std::stable_sort(newList.begin(), newList.end(), &FlashcardFileReviewSelection::newCardOrder);
    const qsizetype newTake = qsizetype(std::clamp<qint64>(newCardLimit, 0, newList.size()));
    newCards_ = newList.first(newTake);

    stats_ = QuickStatsCalculator::calculate(snapshots, now, timeZone);
}

// The counts come from this selection and not from the cards argument. With 30 cards in the queue,
// 10 of them selected, and 5 counted as good, futureCardCount is 20 + 5 = 25.
FlashcardReviewSession FlashcardFileReviewSelection::reviewSession(const QList<Flashcard>& cards, qint64 learnedToday,
                                                                   qint64 dailyNewCardsRemaining) const
{
    return {.cards = cards,
            .totalCardCount = stats_.total,
            .dueCardCount = due_.size(),
            .newCardCount = newCards_.size(),
            .futureCardCount = std::max<qint64>(0, stats_.inQueue - newCards_.size()) + stats_.good,
            .buriedCount = stats_.buried,
            .suspendedCount = stats_.suspended,
            .learnedTodayCount = learnedToday,
            .dailyNewCardsRemaining = dailyNewCardsRemaining,
            .storedTargetNewCardsPerDay = std::nullopt};
}

} // namespace sorvel
