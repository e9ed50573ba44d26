/*
 * Builds flashcards, quick statistics and review sessions from the documents its gateway reads,
 * and writes nothing. Card metadata and card HTML come from two collections and are joined here by
 * document id. A full load reads both side by side, while a review session first selects cards by
 * their metadata and then fetches HTML for the selected ones. Statistics come from the subject's
 * stored summary where possible; loadQuickStats counts the cards when that fails, whereas a
 * session goes on without statistics.
 */
#include "SorvelData/DocumentStores/CardsStore.h"

#include "SorvelData/DocumentDatabase/DocumentPath.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelDomain/Foundation/ChildTask.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using ContentTable = QHash<QString, CardContentSections>;

// A later document of the same id replaces an earlier one; documents without sections are left out.
ContentTable contentTable(const QList<RawDocument>& documents)
{
    ContentTable table;
    table.reserve(documents.size());
    for (const RawDocument& document : documents) {
        if (auto sections = CardContentDecoder::decode(document.fields))
            table.insert(document.id, std::move(*sections));
    }
    return table;
}

// Null `content` leaves the HTML fields at their defaults. loadReviewSession uses that for cards
// it has selected but not yet loaded.
Flashcard makeFlashcard(const QString& id, const QString& setId, const CardContentSections* content,
                        std::optional<CardMeta> meta)
{
    Flashcard card;
    card.id = id;
    card.setId = setId;
    if (content) {
        card.questionHTML = content->front;
        card.answerHTML = content->back;
        card.extrasHTML = content->extras;
    }
    card.meta = std::move(meta);
    return card;
}

// Signed overflow is undefined in C++, so the builtin does the check. A sum overflows only when
// both operands have the same sign, so the sign of `a` tells the direction: the maximum plus 1
// stays the maximum.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// A difference overflows only towards the sign of `a`. Zero belongs to the upper side: 0 minus the
// minimum would be one more than the maximum, so it gives the maximum.
qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return a >= 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return difference;
}

// Runs a read whose failure only leaves its value unknown; a cancellation still ends the task.
template <class Read>
auto unlessFailing(Read&& read) -> std::optional<decltype(read())>
{
    // When the read itself returns an optional, the result has two layers: an empty outer one
    // means the read failed, an empty inner one that it worked and found nothing. The cancellation
    // handler has to stay ahead of the general one.
    try {
        return read();
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// `uid` and `clock` are each copied first and moved last, which requires the class to declare uid_
// before gateway_ and gateway_ before clock_. Without a given time zone, the system's is taken
// once, at construction.
CardsStore::CardsStore(QString uid, const HostedServices& app, std::shared_ptr<Clock> clock,
                       std::optional<QTimeZone> timeZone)
    : uid_(uid), gateway_(std::move(uid), app, clock), clock_(std::move(clock)),
      timeZone_(timeZone.value_or(QTimeZone::systemTimeZone()))
{
}

void CardsStore::sortInDueOrder(QList<Flashcard>& cards)
{
    // Each due time is worked out once, then the positions are sorted.
    std::vector<std::pair<std::optional<QDateTime>, qsizetype>> keys;
    keys.reserve(std::size_t(cards.size()));
    for (qsizetype i = 0; i < cards.size(); ++i)
        keys.emplace_back(CardMetaDecoder::effectiveDueDate(cards[i]), i);
    // Order is by due time, then by id, with undated cards last and sorted by id among themselves.
    // With "c" and "b" due at 9:00 and "a" undated, the result is "b", "c", "a".
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value(); // an undated card counts as due in the distant future
        if (a.first && *a.first != *b.first)
            return *a.first < *b.first;
        return compareCodePoints(cards[a.second].id, cards[b.second].id) < 0;
    });
    // The cards are moved only now, because the comparison above still reads their ids through the
    // positions.
    QList<Flashcard> sorted;
    sorted.reserve(cards.size());
    for (const auto& key : keys)
        sorted.append(std::move(cards[key.second]));
    cards = std::move(sorted);
}

QuickStats CardsStore::loadQuickStats(const QString& setId) const
{
    // Read once, so the summary and every card are judged at the same instant.
    const QDateTime now = clock_->now();
    // The gateway has logged a failing summary read; the cards are counted instead.
    if (const auto summary = unlessFailing([&] { return gateway_.fetchReviewSummary(setId); }); summary && *summary) {
        // A summary that yields no statistics is treated like a missing one: the cards are
        // counted.
        if (auto stats = ReviewSummaryQuickStatsDeriver::derive(**summary, now))
            return *stats;
    }
    const QList<RawDocument> documents = gateway_.listAllCardMeta(setId);
    QList<QuickStatsCardSnapshot> snapshots;
    snapshots.reserve(documents.size());
    for (const RawDocument& document : documents) {
        const auto suspendedUntil = firestoreDateValue(documentField(document.fields, QStringLiteral("suspendedUntil")));
        // A suspension ending exactly now is over, and an unreadable "isBuried" counts as not
        // buried.
        snapshots.append({.isSuspended = suspendedUntil && *suspendedUntil > now,
                          .isBuried = booleanOrNumber(documentField(document.fields, QStringLiteral("isBuried"))).value_or(false),
                          .reps = CardMetaDecoder::reps(document.fields),
                          .due = CardMetaDecoder::dueDate(document.fields),
                          .firstReviewDate = CardMetaDecoder::firstReviewDate(document.fields)});
    }
    return QuickStatsCalculator::calculate(snapshots, now, timeZone_);
}

QList<Flashcard> CardsStore::loadFlashcards(const QString& setId) const
{
    // Both reads run at once. The tasks use `this`, which is sound because they are finished or
    // cancelled and awaited before the method is left.
    ChildTask<QList<RawDocument>> metaRead([this, setId] { return gateway_.listAllCardMeta(setId); });
    ChildTask<QList<RawDocument>> contentRead([this, setId] { return gateway_.listCardContent(setId); });
    // A failing card read leaves the scope, which cancels and awaits the content read.
    const QList<RawDocument> metaDocuments = metaRead.get();
    const QList<RawDocument> contentDocuments = contentRead.get();

    QHash<QString, CardMeta> metas;
    metas.reserve(metaDocuments.size());
    QStringList ids;
    ids.reserve(metaDocuments.size() + contentDocuments.size());
    for (const RawDocument& document : metaDocuments) {
        // Checked before the insert, so an id enters the list once even if its document came
        // twice; the later metadata then wins.
        if (!metas.contains(document.id))
            ids.append(document.id);
        metas.insert(document.id, CardMetaDecoder::decode(document.fields, document.id));
    }
    const ContentTable contents = contentTable(contentDocuments);
    // Content without a card document still becomes a flashcard, one without metadata. The hash
    // yields these ids in no fixed order, which the final sort evens out.
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (!metas.contains(it.key()))
            ids.append(it.key());
    }

    QList<Flashcard> cards;
    cards.reserve(ids.size());
    for (const QString& id : std::as_const(ids)) {
        const auto content = contents.constFind(id);
        const auto meta = metas.constFind(id);
        cards.append(makeFlashcard(id, setId, content == contents.cend() ? nullptr : &content.value(),
                                   meta == metas.cend() ? std::nullopt : std::optional<CardMeta>(meta.value())));
    }
    sortInDueOrder(cards);
    return cards;
}

QList<Flashcard> CardsStore::loadFlashcardsByIds(const QString& setId, const QList<Flashcard>& cards) const
{
    if (cards.isEmpty())
        return {};
    QStringList ids;
    ids.reserve(cards.size());
    for (const Flashcard& card : cards)
        ids.append(card.id);
    // The gateway reads a repeated id once, but the loop below gives one flashcard per entry of
    // `cards`, in the same order. A card whose content is not found stays in the list without HTML
    // and keeps its metadata. HTML already in `cards` is not carried over.
    const ContentTable contents = contentTable(gateway_.fetchCardContent(setId, ids));
    QList<Flashcard> loaded;
    loaded.reserve(cards.size());
    for (const Flashcard& card : cards) {
        const auto content = contents.constFind(card.id);
        loaded.append(makeFlashcard(card.id, setId, content == contents.cend() ? nullptr : &content.value(), card.meta));
    }
    return loaded;
}

QList<Flashcard> CardsStore::loadFlashcardsByIdsSorted(const QString& setId, const QList<Flashcard>& cards) const
{
    QList<Flashcard> loaded = loadFlashcardsByIds(setId, cards);
    sortInDueOrder(loaded);
    return loaded;
}

QList<CardMeta> CardsStore::listCardMeta(const QString& setId) const
{
    const QList<RawDocument> documents = gateway_.listAllCardMeta(setId);
    QList<CardMeta> metas;
    metas.reserve(documents.size());
    for (const RawDocument& document : documents) {
        CardMeta meta = CardMetaDecoder::decode(document.fields, document.id);
        // Decoding prefers the document's own "id" text; here the document id replaces it, so the
        // result can be used to address the card.
        meta.id = document.id;
        metas.append(std::move(meta));
    }
    return metas;
}

CardsStore::SummaryStatsAndTarget CardsStore::loadSummaryStatsAndTarget(const QString& setId, const QDateTime& now,
                                                                        bool includeStoredTarget) const
{
    SummaryStatsAndTarget result;
    const auto summary = unlessFailing([&] { return gateway_.fetchReviewSummary(setId); });
    // The statistics stay empty when the read failed, when no summary is stored, or when none can
    // be derived from it.
    if (summary && *summary)
        result.stats = ReviewSummaryQuickStatsDeriver::derive(**summary, now);
    if (!includeStoredTarget)
        return result;
    // After a summary read that worked, the local copy answers first; after one that failed the
    // local copy is not worth a try.
    std::optional<std::optional<qint64>> target;
    if (summary)
        target = unlessFailing([&] { return gateway_.fetchCachedTargetNewCardsPerDay(setId); });
    // Reached when the local copy was not tried or failed. A local answer saying that no target is
    // stored is still an answer, and the server is not asked.
    if (!target)
        target = unlessFailing([&] { return gateway_.fetchTargetNewCardsPerDay(setId); });
    // Drops the difference between an unknown target and one that is not stored; the caller uses
    // its own default for both.
    result.storedTarget = target.value_or(std::nullopt);
    return result;
}

FlashcardReviewSession CardsStore::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                     bool includeStoredTarget, const QDateTime& now, qint64 dueLimit) const
{
    // Started first so that it runs beside the summary read. The new-card read has to wait, since
    // its limit depends on the summary.
    ChildTask<QList<RawDocument>> dueRead([this, setId, now, dueLimit] { return gateway_.listDueCardMeta(setId, now, dueLimit); });
    const SummaryStatsAndTarget summary = loadSummaryStatsAndTarget(setId, now, includeStoredTarget);
    const std::optional<QuickStats>& stats = summary.stats;
    // Without statistics nothing counts as learned today, so the allowance is worked out from the
    // full target.
    const qint64 learned = stats ? stats->learnedToday.value_or(0) : 0;
    // A target stored with the subject outranks the one passed in.
    const qint64 allowance =
        FlashcardReviewSession::newCardAllowance(summary.storedTarget.value_or(targetNewCardsPerDay), learned);
    ChildTask<QList<RawDocument>> newRead([this, setId, allowance] {
        // An allowance of 0 must not reach the gateway, which raises a limit of 0 to 1 and would
        // return a card.
        return allowance == 0 ? QList<RawDocument>() : gateway_.listNewCardMeta(setId, allowance);
    });
    // A failing due read leaves the scope, which cancels and awaits the new-card read.
    const QList<RawDocument> dueDocuments = dueRead.get();
    const QList<RawDocument> newDocuments = newRead.get();

    QSet<QString> seen;
    seen.reserve(dueDocuments.size() + newDocuments.size());
    QList<Flashcard> selected;
    selected.reserve(dueDocuments.size() + newDocuments.size());
    // Each query counts the cards it returned that may be reviewed now; a card both due and new
    // counts in both and is listed once, among the due cards.
    qint64 counts[2] = {0, 0};
    // Index into counts: 0 for the due query, 1 for the new one. The due list has to come first
    // for a shared card to take its place there.
    int query = 0;
    for (const QList<RawDocument>* documents : {&dueDocuments, &newDocuments}) {
        for (const RawDocument& document : *documents) {
            CardMeta meta = CardMetaDecoder::decode(document.fields, document.id);
            // Set-aside cards stay out of review, as in a scoped session; a suspension ending
            // exactly now is over.
            if (meta.buried() || meta.isSuspended(now))
                continue;
            // Counted before the duplicate check: due "a", "b" and new "b", "c" give counts of 2
            // and 2 but three selected cards.
            ++counts[query];
            if (seen.contains(document.id))
                continue;
            seen.insert(document.id);
            selected.append(makeFlashcard(document.id, setId, nullptr, std::move(meta)));
        }
        ++query;
    }

    FlashcardReviewSession session;
    // HTML is fetched for the selected cards only, and their order is kept.
    session.cards = loadFlashcardsByIds(setId, selected);
    session.dueCardCount = counts[0];
    session.newCardCount = counts[1];
    session.dailyNewCardsRemaining = allowance;
    session.storedTargetNewCardsPerDay = summary.storedTarget;
    if (stats) {
        session.totalCardCount = stats->total;
        // Queued and unseen cards beyond this session's new ones still lie ahead. With 5 queued,
        // 20 unseen, 10 new and 40 good, 15 are waiting and the future count is 55. Should the new
        // cards outnumber the queued and unseen ones, as an outdated summary allows, the
        // difference is held at 0 and the count is 40.
        const qint64 waiting = saturatingSubtract(saturatingAdd(stats->queued, stats->unseen), session.newCardCount);
        session.futureCardCount = saturatingAdd(stats->good, std::max<qint64>(0, waiting));
        session.buriedCount = stats->buried;
        session.suspendedCount = stats->suspended;
        session.learnedTodayCount = learned;
    } else {
        // Without statistics the session's own cards are the only known total; the other counts
        // keep their defaults.
        session.totalCardCount = session.cards.size();
    }
    return session;
}

} // namespace sorvel
