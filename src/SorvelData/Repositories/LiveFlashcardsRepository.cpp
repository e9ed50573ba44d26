/*
 * Serves a subject's cards from the document database, schedules and stores grades, and sends card
 * saves, deck shares and package exports over REST. Card metadata and quick statistics are looked
 * up in the session's cache first, and each write of cards invalidates the subject's entry once it
 * has succeeded. Previews and grades both go through scheduleReview, so they agree for the same
 * card state, settings and moment. Scoped lists and sessions work in two steps: scopedCards picks
 * by metadata, and only then does the store load content. The helpers at the top hold dates within
 * storable bounds, keep a scheduler per thread and describe the REST bodies.
 */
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
#include <algorithm>
#include <bit>
#include <cmath>

namespace sorvel {

namespace {

// scheduleReview makes one outcome for each rating in this list. A rating missing here would leave
// the preview without its interval and make submitReview throw when it is chosen.
constexpr FlashcardReviewRating allRatings[] = {FlashcardReviewRating::again, FlashcardReviewRating::hard,
                                                FlashcardReviewRating::good, FlashcardReviewRating::easy};

// The database keeps moments from year 1 to year 9999; the scheduler's millisecond arithmetic
// stays far from overflow inside them, and what it produces must be storable again.
FSRSInstant storable(FSRSInstant moment)
{
    return FSRSInstant(std::chrono::milliseconds(std::clamp<qint64>(
        moment.time_since_epoch().count(), DocumentTimestamp::earliestMilliseconds, DocumentTimestamp::latestMilliseconds)));
}

QDateTime storable(const QDateTime& moment) { return DocumentTimestamp::storable(moment); }

// No moment stays no moment: a card never reviewed must not gain a date by being held to the
// bounds.
std::optional<QDateTime> storable(const std::optional<QDateTime>& moment)
{
    return moment ? std::optional<QDateTime>(storable(*moment)) : std::nullopt;
}

// Equal only when every value has the same type and the same content (numbers to the bit): the
// variants' own comparison takes 1 for true and "30" for 30, which the settings do not read alike.
bool sameSetting(const QVariant& a, const QVariant& b);

bool sameSettings(const QVariantMap& a, const QVariantMap& b)
{
    // Checked first because the loop below tests only the end of a; with equal sizes j cannot run
    // past the end of b.
    if (a.size() != b.size())
        return false;
    // Both maps iterate in key order, so equal maps meet key by key. {a: 1, b: 2} against {a: 1,
    // c: 2} passes the first step and fails at the second, on the key.
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameSetting(i.value(), j.value()))
            return false;
    }
    return true;
}

// Reads the variant's stored value in place, without conversion or copy. T must be exactly the
// type held, so call it only after the type has been checked; the reference lasts no longer than
// the variant does unchanged.
template <class T>
const T& held(const QVariant& value)
{
    return *static_cast<const T*>(value.constData());
}

bool sameSetting(const QVariant& a, const QVariant& b)
{
    const QMetaType type = a.metaType();
    // Different types end the comparison here, so an integer 1 and a double 1.0 count as different
    // settings. The cost of such a mismatch is only that the scheduler is built again.
    if (type != b.metaType())
        return false;
    switch (type.id()) {
    case QMetaType::Double:
        // Comparing bits makes a NaN equal to itself, so settings that hold one do not rebuild the
        // scheduler on every call. In turn 0.0 and -0.0 count as different.
        return std::bit_cast<quint64>(held<double>(a)) == std::bit_cast<quint64>(held<double>(b));
    case QMetaType::Float:
        return std::bit_cast<quint32>(held<float>(a)) == std::bit_cast<quint32>(held<float>(b));
    case QMetaType::QVariantList: {
        const QVariantList& x = held<QVariantList>(a);
        const QVariantList& y = held<QVariantList>(b);
        // Elements are compared in order and through sameSetting again, so values nested in lists
        // and maps are held to the same strict rule as those at the top.
        return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), sameSetting);
    }
    case QMetaType::QVariantMap:
        return sameSettings(held<QVariantMap>(a), held<QVariantMap>(b));
    default:
        // Both sides have the same type by now, so this comparison has no conversion to make
        // between them.
        return a == b;
    }
}

// Every preview and grade passes the subject's settings, which rarely change: the scheduler made
// from the last settings seen on this thread is kept with them and made again when they differ.
const FSRSScheduler& schedulerFor(const QVariantMap& settings)
{
    struct Kept {
        QVariantMap settings;
        FSRSScheduler scheduler;
    };
    // One entry per thread needs no lock, but it also means that alternating between subjects with
    // different settings rebuilds the scheduler each time. The reference returned is good only
    // until the next call on the same thread with other settings, so use it at once and do not
    // keep it.
    thread_local std::optional<Kept> kept;
    // The new entry is built in full before emplace drops the old one, so if reading the settings
    // throws, the previous scheduler and its settings stay together.
    if (!kept || !sameSettings(kept->settings, settings))
        kept.emplace(Kept{settings, FSRSScheduler(FSRSParameters::fromDictionary(settings))});
    return kept->scheduler;
}

// The card's stored scheduling state, when its document has one.
std::optional<FSRSCard> previousState(const std::optional<DocumentFields>& document, const QString& cardId)
{
    if (!document)
        return std::nullopt;
    const CardMeta meta = CardMetaDecoder::decode(*document, cardId);
    // A document without review details gives the same answer as no document at all:
    // scheduleReview then treats the card as new.
    if (!meta.reviewDetails)
        return std::nullopt;
    return meta.reviewDetails->card;
}

// Whole seconds, never negative; a count beyond any real review is held at 2^53.
qint64 wholeSecondsSpent(std::chrono::duration<double> spent)
{
    const double seconds = std::round(spent.count());
    // Written as a negation so that NaN, which fails every comparison, also gives 0. Rounding
    // comes first: 0.4 seconds becomes 0, and 2.5 becomes 3.
    if (!(seconds > 0))
        return 0;
    // The bound is applied while the value is still a double, since converting a double too large
    // for qint64 is undefined. An infinite duration therefore ends at the bound as well.
    return qint64(std::min(seconds, 9007199254740992.0));
}

// ---- wire records of saving, sharing and exporting ----

struct SaveFlashcardRequest {
    QString id;
    QJsonObject doc;
    QList<QString> tags;

    QJsonValue toJson() const
    {
        // The card is nested one level down, giving {"flashcard": {"id": ..., "doc": ..., "tags":
        // ...}}.
        const QJsonValue card = json::Writer().set("id", id).set("doc", doc).set("tags", tags).value();
        return json::Writer().set("flashcard", card).value();
    }
};

struct SaveFlashcardResponse {
    // Only this field is required of the reply. saveCard reads a missing created as false and
    // missing warnings as an empty list.
    bool ok = false;
    std::optional<bool> created;
    std::optional<QList<QString>> warnings;

    static SaveFlashcardResponse fromJson(const QJsonValue& value);
};

// The table names the struct's members and so must follow the struct; fromJson uses the table,
// which is why it is defined below and only declared inside.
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
    // No list and an empty list are different requests: an empty list is still a value and is
    // handed to the writer as one.
    std::optional<QList<QString>> cardIds;
    QJsonValue toJson() const { return json::Writer().setIfPresent("cardIds", cardIds).value(); }
};

struct ExportFlashcardsApkgResponse {
    bool ok = false;
    FlashcardApkgExport package;

    static ExportFlashcardsApkgResponse fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        // The two counts are optional here, so an export without them still decodes, whereas a
        // share reply must carry its cardCount.
        return {in.required<bool>("ok"),
                {.url = in.required<QString>("url"),
                 .fileName = in.required<QString>("fileName"),
                 .cardCount = in.optional<qint64>("cardCount"),
                 .skippedMediaCount = in.optional<qint64>("skippedMediaCount")}};
    }
};

// Must be spelled exactly as the placeholder in the REST paths below, where it is the key under
// which the subject's id is supplied.
const QString flashcardSetId = QStringLiteral("flashcardSetId");

// A 403 whose body says why ("message", else "error") is the learner's refusal; every other
// failure passes unchanged.
template <class Call>
auto mappingForbidden(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const HTTPError& error) {
        // A 403 without a readable message falls through to the rethrow below and reaches the
        // caller as the original HTTPError.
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
    // Held to the bounds before anything is derived from it, so the scheduler's instant and a
    // first review set below are the same moment.
    const QDateTime at = storable(reviewTime);
    const FSRSInstant instant{std::chrono::milliseconds(at.toMSecsSinceEpoch())};
    // Start as a new card due now; a previous state replaces this entirely in the next block.
    FSRSScheduler::Card input = FSRSScheduler::Card::makeNew(instant);
    std::optional<QDateTime> firstReview;
    if (previous) {
        input = previous->schedulerCard();
        input.due = storable(input.due);
        input.lastReview = storable(input.lastReview);
        firstReview = storable(previous->firstReview);
    }
    // Only a card with no repetitions gets its first review set now. One that has repetitions but
    // no recorded first review keeps it empty, because the true date is not known here.
    if ((!previous || previous->reps == 0) && !firstReview)
        firstReview = at;
    const FSRSScheduler::Result result = schedulerFor(reviewSettings).repeat(input, instant);

    // The instants are held to the storable years before they become date-times, so each is made
    // once; the log's due is the card's.
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> outcomes;
    // The scheduler has already worked out all ratings in one call; this loop only converts them
    // to the stored form.
    for (FlashcardReviewRating rating : allRatings) {
        FSRSScheduler::Outcome outcome = result[rating];
        // The bounds are applied again because a long interval can carry a date near the end of
        // year 9999 past it, even though the input was within them.
        outcome.card.due = storable(outcome.card.due);
        outcome.card.lastReview = storable(outcome.card.lastReview);
        outcome.log.review = storable(outcome.log.review);
        // Moved into an entry made in place: the map copies what it is given.
        auto& [next, log] = *outcomes.insert(outcomes.cend(), rating, {});
        next = FSRSCard::fromSchedulerCard(outcome.card);
        next.firstReview = firstReview;
        next.dueTs = next.due;
        // Takes the elapsed days from the input, so the log records the value the card had before
        // this review, not the one the scheduler has just given it.
        log = FSRSReviewLog::fromSchedulerLog(outcome.log, outcome.card, input.elapsedDays);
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
    // Each call reads the clock afresh, so the age of an entry is judged at the moment of asking.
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
        // Only the id, subject and metadata are filled in. These cards serve for selecting and
        // ordering; their content has to be loaded before they are shown.
        card.setId = setId;
        card.meta = std::move(meta);
        cards.append(std::move(card));
    };
    // A file scope queries the database on each call and neither reads nor fills the metadata
    // cache. Other scopes filter the subject's full list, which may come from the cache.
    if (scope.kind() == FlashcardFileScope::Kind::file) {
        for (auto& [id, meta] : store_.gateway().listCardMetaForFile(setId, scope.hash()))
            add(id, std::move(meta));
        return cards;
    }
    for (const CardMeta& meta : listCardMetas(setId)) {
        // Metadata without an id is skipped, since the content is later loaded by id.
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
    // Taken before the lookup and the read, and handed to the cache with the finishing time, so
    // that the span of the read is known when the result is stored.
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
        // This handler stands before the general one so that a cancelled call ends as cancelled
        // and is not reported as zero cards learned.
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

    // The cards are read before the clock, so a card that falls due while they load is judged by
    // the later moment. The same moment then serves the statistics and the selection.
    const QList<Flashcard> cards = scopedCards(setId, *scope);
    const QDateTime now = clock_->now();
    const CardsStore::SummaryStatsAndTarget inputs = store_.loadSummaryStatsAndTarget(setId, now, readsStoredTarget);
    // Without usable statistics nothing counts as learned today, so the allowance is worked out
    // from the whole target.
    const qint64 learnedToday = inputs.stats ? inputs.stats->learnedToday.value_or(0) : 0;
    // A stored target wins over the caller's: with 20 stored and 10 passed in, the allowance is
    // worked out from 20 and the count learned today.
    const qint64 allowance =
        FlashcardReviewSession::newCardAllowance(inputs.storedTarget.value_or(targetNewCardsPerDay), learnedToday);
    const FlashcardFileReviewSelection selection(cards, now, allowance, dueCardLimit, timeZone_);
    // Content is loaded only for the cards the selection kept, not for the whole scope.
    FlashcardReviewSession session =
        selection.reviewSession(store_.loadFlashcardsByIds(setId, selection.cards()), learnedToday, allowance);
    // Tells the caller which target applied: when this is empty, the one passed in was used.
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
    // The callback works from the document it is handed, not from an earlier read. It captures
    // locals by reference, so it must have finished by the time saveReview returns.
    store_.gateway().saveReview(setId, cardId, [&](const std::optional<DocumentFields>& document) {
        const QDateTime reviewTime = clock_->now();
        const auto outcomes = scheduleReview(previousState(document, cardId), settings, reviewTime);
        // Every rating is scheduled and one is taken, which keeps grading on the same path as the
        // preview.
        const auto chosen = outcomes.constFind(rating);
        if (chosen == outcomes.cend())
            throw SorvelError::validation(
                QCoreApplication::translate("Flashcards", "FSRS scheduling result missing selected grade"));
        DocumentFields logEntry = firestoreFields(chosen->second);
        if (timeSpent)
            logEntry.insert(QStringLiteral("secondsSpent"), DocumentValue::integer(wholeSecondsSpent(*timeSpent)));
        return CardsFirestoreGateway::ReviewWrite{firestoreFields(chosen->first), std::move(logEntry)};
    });
    // Reached only when the write succeeded; if saveReview throws, the cached statistics stay, as
    // no grade was reported stored.
    quickStatsCache_->invalidate(setId);
}

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
LiveFlashcardsRepository::previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now)
{
    try {
        const std::optional<DocumentFields> document = store_.gateway().fetchCardMeta(setId, cardId);
        const QVariantMap settings = store_.gateway().fetchReviewSettings(setId).value_or(QVariantMap());
        // A missing card document does not give an empty map: the card is previewed as new. The
        // time is the caller's, while submitReview reads the clock itself, so the two can differ
        // slightly.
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
    // Valid JSON that is not an object, such as [1], is refused like unreadable text, and before
    // any request is sent.
    if (!document || !document->isObject())
        throw SorvelError::validation(QCoreApplication::translate("Flashcards", "The flashcard document is invalid."));
    const auto reply = rest_.send<SaveFlashcardResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/flashcard"), HTTPMethod::post,
        json::toCompactJson(SaveFlashcardRequest{cardId, document->toObject(), tags}.toJson()), {{flashcardSetId, setId}});
    // Runs for every decoded reply, also one whose ok is false; that flag goes back to the caller
    // in the result and is not turned into an error.
    quickStatsCache_->invalidate(setId);
    return {reply.ok, reply.created.value_or(false), reply.warnings.value_or(QList<QString>())};
}

FlashcardDeckShare LiveFlashcardsRepository::createOrRefreshShare(const QString& setId, bool refresh)
{
    return mappingForbidden([&] {
        // False is sent as an absent field, not as false, so an ordinary request for a link has no
        // refresh in its body.
        const ShareFlashcardDeckRequest body{refresh ? std::optional(true) : std::nullopt};
        return rest_
            .send<ShareFlashcardDeckResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/share"), HTTPMethod::post,
                                              json::toCompactJson(body.toJson()), {{flashcardSetId, setId}})
            .share;
    });
}

// Not wrapped in mappingForbidden, so a 403 on revoking stays an HTTPError even when its body
// holds a message.
void LiveFlashcardsRepository::revokeShare(const QString& setId)
{
    // Whatever the reply holds is of no use, so it is not read.
    rest_.performWithRetry(QStringLiteral("flashcard-set/${flashcardSetId}/share"), HTTPMethod::delete_, std::nullopt,
                           {{flashcardSetId, setId}}, {});
}

FlashcardApkgExport LiveFlashcardsRepository::exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds)
{
    // The whole call runs inside the wrapper, so a refusal with a message arrives as
    // ServerRejectionError and other failures keep their type.
    return mappingForbidden([&] {
        return rest_
            .send<ExportFlashcardsApkgResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/export/apkg"),
                                                HTTPMethod::post, json::toCompactJson(ExportFlashcardsApkgRequest{cardIds}.toJson()),
                                                {{flashcardSetId, setId}})
            .package;
    });
}

} // namespace sorvel
