#include "SorvelData/Repositories/LiveFlashcardsRepository.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Flashcards/FlashcardFileReviewSelection.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <cmath>

namespace sorvel {

namespace {

constexpr FlashcardReviewRating allRatings[] = {FlashcardReviewRating::again, FlashcardReviewRating::hard,
                                                FlashcardReviewRating::good, FlashcardReviewRating::easy};

// The database keeps moments from year 1 to year 9999; the scheduler's millisecond arithmetic
// stays far from overflow inside them, and what it produces must be storable again.
QDateTime storable(const QDateTime& moment)
{
    constexpr qint64 earliestMs = DocumentTimestamp::minimumSeconds * 1000;
    constexpr qint64 latestMs = DocumentTimestamp::maximumSeconds * 1000 + 999;
    static const QDateTime earliest = QDateTime::fromMSecsSinceEpoch(earliestMs, QTimeZone::utc());
    static const QDateTime latest = QDateTime::fromMSecsSinceEpoch(latestMs, QTimeZone::utc());
    if (!moment.isValid())
        return moment;
    // Compared as milliseconds: a comparison of two date-times works out both sides' instants and
    // zones each time, and a review checks twelve.
    const qint64 milliseconds = moment.toMSecsSinceEpoch();
    if (milliseconds < earliestMs)
        return earliest;
    if (milliseconds > latestMs)
        return latest;
    return moment;
}

std::optional<QDateTime> storable(const std::optional<QDateTime>& moment)
{
    return moment ? std::optional<QDateTime>(storable(*moment)) : std::nullopt;
}

FSRSCard storable(FSRSCard card)
{
    card.due = storable(card.due);
    card.lastReview = storable(card.lastReview);
    card.dueTs = storable(card.dueTs);
    card.firstReview = storable(card.firstReview);
    return card;
}

// The card's stored scheduling state, when its document has one.
std::optional<FSRSCard> previousState(const std::optional<DocumentFields>& document, const QString& cardId)
{
    if (!document)
        return std::nullopt;
    const CardMeta meta = CardMetaDecoder::decode(*document, cardId);
    if (!meta.reviewDetails)
        return std::nullopt;
    return meta.reviewDetails->card;
}

// Whole seconds, never negative; a count beyond any real review is held at 2^53.
qint64 wholeSecondsSpent(std::chrono::duration<double> spent)
{
    const double seconds = std::round(spent.count());
    if (!(seconds > 0))
        return 0;
    return qint64(std::min(seconds, 9007199254740992.0));
}

// ---- wire records of saving, sharing and exporting ----

struct SaveFlashcardRequest {
    QString id;
    QJsonObject doc;
    QList<QString> tags;

    QJsonValue toJson() const
    {
        const QJsonValue card = json::Writer().set("id", id).set("doc", doc).set("tags", tags).value();
        return json::Writer().set("flashcard", card).value();
    }
};

struct SaveFlashcardResponse {
    bool ok = false;
    std::optional<bool> created;
    std::optional<QList<QString>> warnings;

    static SaveFlashcardResponse fromJson(const QJsonValue& value);
};

constexpr auto saveFlashcardResponseFields = json::fields(
    json::required("ok", &SaveFlashcardResponse::ok),
    json::optional("created", &SaveFlashcardResponse::created),
    json::optional("warnings", &SaveFlashcardResponse::warnings));

SaveFlashcardResponse SaveFlashcardResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(saveFlashcardResponseFields, value);
}

struct ShareFlashcardDeckRequest {
    std::optional<bool> refresh;
    QJsonValue toJson() const { return json::Writer().setIfPresent("refresh", refresh).value(); }
};

struct ShareFlashcardDeckResponse {
    bool ok = false;
    FlashcardDeckShare share;

    static ShareFlashcardDeckResponse fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<bool>("ok"),
                {.slug = in.required<QString>("slug"),
                 .url = in.required<QString>("url"),
                 .cardCount = in.required<qint64>("cardCount"),
                 .createdAt = in.required<QDateTime>("createdAt"),
                 .updatedAt = in.required<QDateTime>("updatedAt"),
                 .existing = in.required<bool>("existing")}};
    }
};

struct ExportFlashcardsApkgRequest {
    std::optional<QList<QString>> cardIds;
    QJsonValue toJson() const { return json::Writer().setIfPresent("cardIds", cardIds).value(); }
};

struct ExportFlashcardsApkgResponse {
    bool ok = false;
    FlashcardApkgExport package;

    static ExportFlashcardsApkgResponse fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<bool>("ok"),
                {.url = in.required<QString>("url"),
                 .fileName = in.required<QString>("fileName"),
                 .cardCount = in.optional<qint64>("cardCount"),
                 .skippedMediaCount = in.optional<qint64>("skippedMediaCount")}};
    }
};

const QString flashcardSetId = QStringLiteral("flashcardSetId");

// A 403 whose body says why ("message", else "error") is the learner's refusal; every other
// failure passes unchanged.
template <class Call>
auto mappingForbidden(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const HTTPError& error) {
        if (error.statusCode == 403) {
            if (auto message = HTTPError::extractBodyMessage(error.body, {QStringLiteral("message"), QStringLiteral("error")}))
                throw ServerRejectionError(403, *message);
        }
        throw;
    }
}

} // namespace

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
scheduleReview(const std::optional<FSRSCard>& previous, const QVariantMap& reviewSettings, const QDateTime& reviewTime)
{
    const QDateTime at = storable(reviewTime);
    const FSRSInstant instant{std::chrono::milliseconds(at.toMSecsSinceEpoch())};
    const FSRSScheduler::Card input =
        previous ? storable(*previous).schedulerCard() : FSRSScheduler::Card::makeNew(instant);
    const bool isNew = !previous || previous->reps == 0;
    const FSRSScheduler::Result result = FSRSScheduler(FSRSParameters::fromDictionary(reviewSettings)).repeat(input, instant);

    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> outcomes;
    for (FlashcardReviewRating rating : allRatings) {
        const FSRSScheduler::Outcome& outcome = result[rating];
        FSRSCard next = storable(FSRSCard::fromSchedulerCard(outcome.card));
        FSRSReviewLog log = FSRSReviewLog::fromSchedulerLog(outcome.log, outcome.card, input.elapsedDays);
        log.due = storable(log.due);
        log.review = storable(log.review);
        if (previous && !next.firstReview)
            next.firstReview = storable(previous->firstReview);
        if (isNew && !next.firstReview)
            next.firstReview = at;
        next.dueTs = next.due;
        outcomes.insert(rating, {std::move(next), std::move(log)});
    }
    return outcomes;
}

LiveFlashcardsRepository::LiveFlashcardsRepository(CardsStore store, std::shared_ptr<QuickStatsCache> quickStatsCache,
                                                   RestService rest, std::shared_ptr<Clock> clock,
                                                   std::optional<QTimeZone> timeZone)
    : FlashcardsRepository(clock, timeZone), store_(std::move(store)), quickStatsCache_(std::move(quickStatsCache)),
      rest_(std::move(rest)), clock_(std::move(clock)), timeZone_(timeZone.value_or(QTimeZone::systemTimeZone()))
{
}

// ---- reads ----

QList<Flashcard> LiveFlashcardsRepository::fetchFlashcards(const QString& setId)
{
    return store_.loadFlashcards(setId);
}

QList<CardMeta> LiveFlashcardsRepository::listCardMetas(const QString& setId)
{
    if (auto cached = quickStatsCache_->cachedMetas(setId, clock_->now()))
        return *cached;
    // Stamped before the read, so that an invalidation while it runs keeps it out of the cache.
    const QDateTime loadedAt = clock_->now();
    const QList<CardMeta> metas = store_.listCardMeta(setId);
    quickStatsCache_->storeMetas(metas, setId, loadedAt);
    return metas;
}

void LiveFlashcardsRepository::dropCachedCardMetas(const QString& setId)
{
    quickStatsCache_->invalidate(setId);
}

QList<Flashcard> LiveFlashcardsRepository::scopedCards(const QString& setId, const FlashcardFileScope& scope)
{
    QList<Flashcard> cards;
    const auto add = [&](const QString& id, CardMeta meta) {
        Flashcard card;
        card.id = id;
        card.setId = setId;
        card.meta = std::move(meta);
        cards.append(std::move(card));
    };
    if (scope.kind() == FlashcardFileScope::Kind::file) {
        for (auto& [id, meta] : store_.gateway().listCardMetaForFile(setId, scope.hash()))
            add(id, std::move(meta));
        return cards;
    }
    for (const CardMeta& meta : listCardMetas(setId)) {
        if (meta.id && scope.contains(meta))
            add(*meta.id, meta);
    }
    return cards;
}

QList<Flashcard> LiveFlashcardsRepository::listFlashcards(const QString& setId,
                                                          const std::optional<FlashcardFileScope>& scope)
{
    if (!scope)
        return fetchFlashcards(setId);
    return store_.loadFlashcardsByIdsSorted(setId, scopedCards(setId, *scope));
}

QuickStats LiveFlashcardsRepository::fetchCachedQuickStats(const QString& setId)
{
    const QDateTime readBegan = clock_->now();
    if (auto cached = quickStatsCache_->cachedStats(setId, readBegan))
        return *cached;
    const QuickStats stats = store_.loadQuickStats(setId);
    quickStatsCache_->storeStats(stats, setId, clock_->now(), readBegan);
    return stats;
}

qint64 LiveFlashcardsRepository::loadLearnedToday(const QString& setId)
{
    const QDateTime now = clock_->now();
    try {
        const std::optional<QVariantMap> summary = store_.gateway().fetchReviewSummary(setId);
        if (!summary)
            return 0;
        const std::optional<QuickStats> stats = ReviewSummaryQuickStatsDeriver::derive(*summary, now);
        return stats ? stats->learnedToday.value_or(0) : 0;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Never fails: an unreadable summary counts as nothing learned (the gateway has logged it).
        return 0;
    }
}

std::optional<qint64> LiveFlashcardsRepository::fetchTargetNewCardsPerDay(const QString& setId)
{
    return store_.gateway().fetchTargetNewCardsPerDay(setId);
}

// ---- review sessions ----

FlashcardReviewSession LiveFlashcardsRepository::loadReviewSession(const QString& setId, qint64 dailyNewCardLimit)
{
    return loadReviewSession(setId, dailyNewCardLimit, false, std::nullopt);
}

FlashcardReviewSession LiveFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                                   const std::optional<FlashcardFileScope>& scope)
{
    return loadReviewSession(setId, targetNewCardsPerDay, false, scope);
}

FlashcardReviewSession LiveFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                                   bool readsStoredTarget,
                                                                   const std::optional<FlashcardFileScope>& scope)
{
    if (!scope)
        return store_.loadReviewSession(setId, targetNewCardsPerDay, readsStoredTarget, clock_->now(), dueCardLimit);

    const QList<Flashcard> cards = scopedCards(setId, *scope);
    const QDateTime now = clock_->now();
    const CardsStore::SummaryStatsAndTarget inputs = store_.loadSummaryStatsAndTarget(setId, now, readsStoredTarget);
    const qint64 learnedToday = inputs.stats ? inputs.stats->learnedToday.value_or(0) : 0;
    const qint64 allowance =
        FlashcardReviewSession::newCardAllowance(inputs.storedTarget.value_or(targetNewCardsPerDay), learnedToday);
    const FlashcardFileReviewSelection selection(cards, now, allowance, dueCardLimit, timeZone_);
    FlashcardReviewSession session =
        selection.reviewSession(store_.loadFlashcardsByIds(setId, selection.cards()), learnedToday, allowance);
    session.storedTargetNewCardsPerDay = inputs.storedTarget;
    return session;
}

// ---- grading ----

void LiveFlashcardsRepository::submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                                            std::optional<std::chrono::duration<double>> timeSpent)
{
    // The settings are the subject's, not the card's: a grade elsewhere never changes them, so
    // they are read once, before the transaction.
    const QVariantMap settings = store_.gateway().fetchReviewSettings(setId).value_or(QVariantMap());
    store_.gateway().saveReview(setId, cardId, [&](const std::optional<DocumentFields>& document) {
        const QDateTime reviewTime = clock_->now();
        const auto outcomes = scheduleReview(previousState(document, cardId), settings, reviewTime);
        const auto chosen = outcomes.constFind(rating);
        if (chosen == outcomes.cend())
            throw SorvelError::validation(
                QCoreApplication::translate("Flashcards", "FSRS scheduling result missing selected grade"));
        DocumentFields logEntry = firestoreFields(chosen->second);
        if (timeSpent)
            logEntry.insert(QStringLiteral("secondsSpent"), DocumentValue::integer(wholeSecondsSpent(*timeSpent)));
        return CardsFirestoreGateway::ReviewWrite{firestoreFields(chosen->first), std::move(logEntry)};
    });
    quickStatsCache_->invalidate(setId);
}

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
LiveFlashcardsRepository::previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now)
{
    try {
        const std::optional<DocumentFields> document = store_.gateway().fetchCardMeta(setId, cardId);
        const QVariantMap settings = store_.gateway().fetchReviewSettings(setId).value_or(QVariantMap());
        return scheduleReview(previousState(document, cardId), settings, now);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // Never fails: without the card or its settings the rating buttons show no intervals.
        return {};
    }
}

// ---- edits ----

void LiveFlashcardsRepository::changeCardState(const QString& setId, const QList<QString>& cardIds,
                                               const FlashcardStateChange& change)
{
    store_.gateway().applyStateChanges(setId, cardIds, change);
    quickStatsCache_->invalidate(setId);
}

void LiveFlashcardsRepository::deleteCard(const QString& setId, const QString& cardId)
{
    store_.gateway().deleteCard(setId, cardId);
    quickStatsCache_->invalidate(setId);
}

FlashcardSaveResult LiveFlashcardsRepository::saveCard(const QString& setId, const QString& cardId,
                                                       const QString& docJSON, const QList<QString>& tags)
{
    const std::optional<QJsonValue> document = json::parse(docJSON.toUtf8());
    if (!document || !document->isObject())
        throw SorvelError::validation(QCoreApplication::translate("Flashcards", "The flashcard document is invalid."));
    const auto reply = rest_.send<SaveFlashcardResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/flashcard"), HTTPMethod::post,
        json::toCompactJson(SaveFlashcardRequest{cardId, document->toObject(), tags}.toJson()), {{flashcardSetId, setId}});
    quickStatsCache_->invalidate(setId);
    return {reply.ok, reply.created.value_or(false), reply.warnings.value_or(QList<QString>())};
}

FlashcardDeckShare LiveFlashcardsRepository::createOrRefreshShare(const QString& setId, bool refresh)
{
    return mappingForbidden([&] {
        const ShareFlashcardDeckRequest body{refresh ? std::optional(true) : std::nullopt};
        return rest_
            .send<ShareFlashcardDeckResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/share"), HTTPMethod::post,
                                              json::toCompactJson(body.toJson()), {{flashcardSetId, setId}})
            .share;
    });
}

void LiveFlashcardsRepository::revokeShare(const QString& setId)
{
    // Whatever the reply holds is of no use, so it is not read.
    rest_.performWithRetry(QStringLiteral("flashcard-set/${flashcardSetId}/share"), HTTPMethod::delete_, std::nullopt,
                           {{flashcardSetId, setId}}, {});
}

FlashcardApkgExport LiveFlashcardsRepository::exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds)
{
    return mappingForbidden([&] {
        return rest_
            .send<ExportFlashcardsApkgResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/export/apkg"),
                                                HTTPMethod::post, json::toCompactJson(ExportFlashcardsApkgRequest{cardIds}.toJson()),
                                                {{flashcardSetId, setId}})
            .package;
    });
}

} // namespace sorvel
