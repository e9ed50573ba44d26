/*
 * Reads, recomputes and resets the study plan of a flashcard set, and reads the planner views
 * across subjects. A plan read runs from fetchPlan, which owns the retries, through readPlanOnce,
 * which makes one conditional request, to readResult, which tells a usable envelope from a refusal
 * sent with a success status. Envelopes with an entity tag are kept in the process-wide
 * PlanReadCache, so a 304 can be answered from there. The recompute, reset and more-tasks calls
 * take their values straight from the envelope and skip those checks and the cache.
 */
#include "SorvelData/APIs/PlanAPI.h"

#include "SorvelData/APIs/PlanArtifactsAPI.h"
#include "SorvelData/APIs/PlanReadCache.h"
#include "SorvelData/APIs/PlanSchedulesAPI.h"
#include "SorvelData/APIs/PlanTasksAPI.h"
#include "SorvelData/Rest/PlanReadRetryPolicy.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>

namespace sorvel {

namespace {

const QString setIdKey = QStringLiteral("flashcardSetId");
const QString timeZoneKey = QStringLiteral("timeZone");

// A plan read answers within this time or counts as failed; the read's own retries take over.
constexpr std::chrono::seconds planReadTimeout{25};

// What an envelope must say elsewhere when its status names one of the availability states;
// decodePlanAvailability holds the reply to it.
struct AvailabilityContract {
    PlanReadAvailability availability;
    QLatin1StringView planState;
    QLatin1StringView action;
};

const QHash<QString, AvailabilityContract>& availabilityContracts()
{
    // Keyed by the envelope's status. The views point at string literals, so they stay valid for
    // the life of the program.
    static const QHash<QString, AvailabilityContract> contracts{
        {QStringLiteral("unplanned"),
         {PlanReadAvailability::unplanned, QLatin1StringView("unplanned"), QLatin1StringView("open_study")}},
        {QStringLiteral("setup_required"),
         {PlanReadAvailability::setupRequired, QLatin1StringView("not_configured"), QLatin1StringView("configure_plan")}},
        {QStringLiteral("building"),
         {PlanReadAvailability::building, QLatin1StringView("building"), QLatin1StringView("wait")}},
        {QStringLiteral("material_required"),
         {PlanReadAvailability::materialRequired, QLatin1StringView("no_source"), QLatin1StringView("add_material")}},
    };
    return contracts;
}

// The envelope's answer once it is known not to be a refusal in disguise.
PlanSnapshotReadResult readResult(const PlanSnapshotEnvelope& envelope)
{
    // Goes first because "setup_required" legitimately comes with the plan state "not_configured";
    // only when no availability was recognised does that state mean an error.
    const auto availability = PlanAPI::decodePlanAvailability(envelope);
    if (!availability && envelope.planState == QLatin1String("not_configured"))
        throw SubjectPlanReadError::notConfigured();
    // Cannot hold for a recognised availability, whose contract demands `retryable` to be false.
    if (PlanAPI::isRefreshing(envelope))
        throw SubjectPlanReadError::refreshing(PlanAPI::retryAfter(envelope.retryAfterMs, envelope.retryAfterSeconds),
                                               envelope.progressResetGeneration);
    return {.snapshot = envelope.snapshot,
            .progressResetGeneration = envelope.progressResetGeneration,
            .progressResetAt = envelope.progressResetAt,
            .availability = availability,
            .nextPollAfterMilliseconds = envelope.nextPollAfterMs};
}

// The plan read error a refused read stands for, if any.
std::optional<SubjectPlanReadError> planReadError(const HTTPError& error)
{
    // Wins over the refreshing codes: an error carrying both is reported as not configured,
    // without a retry hint.
    if (error.planState == QLatin1String("not_configured"))
        return SubjectPlanReadError::notConfigured();
    // Either member may hold the code. Unlike isRefreshing, this does not consult a retryable
    // flag.
    for (const auto& code : {error.code, error.state})
        if (code && PlanAPI::planRefreshingCodes().contains(*code))
            return SubjectPlanReadError::refreshing(PlanAPI::retryAfter(error.retryAfterMs, error.retryAfterSeconds),
                                                    error.progressResetGeneration);
    return std::nullopt;
}

// The tag to send back, exactly as it came: one that would not survive the header's UTF-8 round
// trip is not kept at all.
std::optional<QString> reusableEntityTag(const HttpReply& reply)
{
    const auto etag = reply.headers.combinedValue("ETag");
    if (!etag || etag->isEmpty())
        return std::nullopt;
    // Bytes that are not valid UTF-8 decode to replacement characters and encode to other bytes,
    // so the comparison below catches them; a changed tag would no longer be the one the server
    // issued.
    QString text = QString::fromUtf8(*etag);
    if (text.toUtf8() != *etag)
        return std::nullopt;
    return text;
}

} // namespace

RestService::Params PlanAPI::subjectParams(const QString& flashcardSetId)
{
    return {{setIdKey, flashcardSetId}};
}

RestService::Params PlanAPI::taskParams(const QString& flashcardSetId, const QString& taskId)
{
    // Builds on subjectParams, so the name of the set id's placeholder is decided in one place.
    RestService::Params params = subjectParams(flashcardSetId);
    params.insert(QStringLiteral("taskId"), taskId);
    return params;
}

PlanSchedulesAPI PlanAPI::schedules() const
{
    return {rest};
}

PlanTasksAPI PlanAPI::tasks() const
{
    return {rest};
}

PlanArtifactsAPI PlanAPI::artifacts() const
{
    return {rest};
}

// ---- bodies ----

namespace {
constexpr auto recomputePlanInputFields = json::fields(
    json::required("force", &PlanAPI::RecomputePlanInput::force),
    json::required("preserveTodayTasks", &PlanAPI::RecomputePlanInput::preserveTodayTasks));
} // namespace

PlanAPI::RecomputePlanInput PlanAPI::RecomputePlanInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(recomputePlanInputFields, value);
}

QJsonValue PlanAPI::RecomputePlanInput::toJson() const
{
    return json::encodeFields(recomputePlanInputFields, *this);
}

PlanAPI::DoneTodayWire PlanAPI::DoneTodayWire::fromJson(const QJsonValue& value)
{
    // Only "items" is read, and it is required: a reply without it fails to decode, while an empty
    // list is a valid answer.
    return {json::Reader(value).required<QList<DoneTodayItem>>("items")};
}

QString PlanAPI::systemTimeZoneId()
{
    // Qt returns the IANA id as bytes, for example "Europe/Berlin".
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// ---- plan read ----

const QSet<QString>& PlanAPI::planRefreshingCodes()
{
    static const QSet<QString> codes{QStringLiteral("plan_refreshing"), QStringLiteral("planner_rebuilding"),
                                     QStringLiteral("progress_reset_incomplete")};
    return codes;
}

// Gives the wait in whole milliseconds, or nothing when the hint is unusable. Seconds count only
// when milliseconds are absent: 1.5 seconds alone gives 1500, but a negative millisecond value
// gives nothing even beside valid seconds.
std::optional<qint64> PlanAPI::retryAfter(std::optional<double> milliseconds, std::optional<double> seconds)
{
    const std::optional<double> value = milliseconds ? milliseconds : seconds ? std::optional(*seconds * 1000) : std::nullopt;
    // NaN and infinity must go before the conversion below, which is undefined for them. Zero
    // passes and means no wait.
    if (!value || !std::isfinite(*value) || *value < 0)
        return std::nullopt;
    // std::round takes halves away from zero. A wait no 64-bit count holds is no usable hint.
    const double rounded = std::round(*value);
    // The bound is 2 to the power of 63, one above the largest qint64; a double of that size or
    // more cannot be converted.
    if (rounded >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(rounded);
}

bool PlanAPI::isRefreshing(const PlanSnapshotEnvelope& envelope)
{
    // The first match among state, status and code decides, and then `retryable` has the last
    // word: absent counts as true, while an explicit false means the envelope is not treated as
    // refreshing.
    for (const auto& code : {envelope.state, envelope.status, envelope.code})
        if (code && planRefreshingCodes().contains(*code))
            return envelope.retryable.value_or(true);
    return false;
}

// No status, or one outside the contract table, gives nothing, and the envelope is read as an
// ordinary plan. A known status must match its contract in full; a partial match throws and is not
// passed off as a plan.
std::optional<PlanReadAvailability> PlanAPI::decodePlanAvailability(const PlanSnapshotEnvelope& e)
{
    if (!e.status)
        return std::nullopt;
    const auto contract = availabilityContracts().constFind(*e.status);
    if (contract == availabilityContracts().cend())
        return std::nullopt;
    // Building is the one state that passes by itself, so it alone must say when to ask again: a
    // nextPollAfterMs of 2000 is accepted and 0 is not, while for the other three states the
    // member must be absent.
    const bool building = contract->availability == PlanReadAvailability::building;
    // An absent `retryable` is not equal to false, so leaving the member out fails the contract
    // just as true does.
    const bool accepted = !e.snapshot && e.action == contract->action && e.planState == contract->planState
        && e.retryable == false && e.progressResetGeneration && *e.progressResetGeneration >= 0
        && e.resetProjectionPending == false && !e.resetProjectionRetryAfterMs && e.served == QLatin1String("v3")
        && (building ? e.nextPollAfterMs && *e.nextPollAfterMs > 0 : !e.nextPollAfterMs);
    if (!accepted)
        throw DecodingError::dataCorrupted(QStringLiteral("Invalid plan availability response"));
    return contract->availability;
}

// Makes one attempt and returns or throws; fetchPlan decides whether another follows.
PlanSnapshotReadResult PlanAPI::readPlanOnce(const QString& flashcardSetId, bool projectionOnly) const
{
    const QString formKey = projectionOnly ? QStringLiteral("projectionOnly") : QStringLiteral("hydrate");
    // The form's name is both the query key and the placeholder: %1 occurs twice and arg replaces
    // both, giving "projectionOnly=${projectionOnly}" or "hydrate=${hydrate}".
    const QString endpoint = QStringLiteral("flashcard-set/${flashcardSetId}/plan?timeZone=${timeZone}&%1=${%1}").arg(formKey);
    const RestService::Params params{{setIdKey, flashcardSetId},
                                     {timeZoneKey, currentTimeZoneId()},
                                     {formKey, QStringLiteral("true")}};

    PlanReadCache& cache = PlanReadCache::shared();
    // The empty backoff list leaves transient failures to fetchPlan's loop, so that the two sets
    // of retries do not multiply. Going to the network each time lets the server compare the
    // entity tag itself.
    RestOverride override = RestOverride{}
                                .withTimeout(planReadTimeout)
                                .withTransientRetryBackoff({})
                                .withCachePolicy(CacheLoadControl::alwaysNetwork);
    // Only an envelope of the form asked for may answer a 304.
    if (const auto cached = cache.lookup(rest.tokenProvider, flashcardSetId); cached && cached->projectionOnly == projectionOnly)
        override = override.withHeader(QStringLiteral("If-None-Match"), cached->etag);

    const HttpReply reply = rest.performRequest(endpoint, HTTPMethod::get, std::nullopt, params, override);
    if (reply.statusCode == 304) {
        // Looked up again because the cache is shared and another read may have replaced or
        // removed the entry while this request was under way.
        const auto cached = cache.lookup(rest.tokenProvider, flashcardSetId);
        // With nothing to answer from, the 304 becomes a failure; it has no plan of its own to
        // fall back on.
        if (!cached || cached->projectionOnly != projectionOnly)
            throw HTTPError(QStringLiteral("HTTP 304"), 304, reply.body);
        // A cached envelope passes the same checks as a fresh one, so one that said the plan was
        // refreshing throws again on a 304.
        return readResult(cached->envelope);
    }
    if (reply.body.isEmpty())
        throw HTTPError(QStringLiteral("Empty response body for GET ") + endpoint, reply.statusCode, reply.body);
    PlanSnapshotEnvelope envelope;
    try {
        envelope = json::decodeBytes<PlanSnapshotEnvelope>(reply.body);
    } catch (const DecodingError& error) {
        // Rewrapped as an HTTPError so that the status and body stay with the failure.
        throw HTTPError(QStringLiteral("Decode failed: ") + error.description(), reply.statusCode, reply.body);
    }
    // The cache follows every reply that decodes, even one the checks below then refuse.
    if (const auto etag = reusableEntityTag(reply))
        cache.store(rest.tokenProvider, flashcardSetId, {*etag, envelope, projectionOnly}, reply.body.size());
    else
        cache.remove(rest.tokenProvider, flashcardSetId);
    // Must follow the cache update above: when this throws, the tag is already stored and the next
    // read can send it. A broken availability contract leaves here as a DecodingError, outside the
    // rewrapping try.
    return readResult(envelope);
}

PlanSnapshotReadResult PlanAPI::fetchPlan(const QString& flashcardSetId, bool projectionOnly) const
{
    // An id the REST road refuses ("." or "..") fails at once: its error has no status, which the
    // retry rule would take for a lost reply.
    RestService::makeURL(rest.baseUrl(APIHost::api), QStringLiteral("flashcard-set/${flashcardSetId}/plan"),
                         subjectParams(flashcardSetId));
    // Counts from 0, and has no bound of its own: planReadShouldRetry ends the loop by refusing
    // another attempt.
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            return readPlanOnce(flashcardSetId, projectionOnly);
        } catch (const HTTPError& error) {
            // Comes before the mapping, so a 404 gives an empty result whatever plan state or code
            // its body names.
            if (error.statusCode == 404)
                return {};
            // Mapped before the retry rule sees it, so the rule and the delay work on the plan
            // error, with its wait hint, and not on the raw HTTPError.
            const auto mapped = planReadError(error);
            failure = mapped ? std::make_exception_ptr(*mapped) : std::current_exception();
        } catch (const std::exception&) {
            // Already in final form, such as the plan read errors thrown by readResult.
            failure = std::current_exception();
        }
        std::chrono::nanoseconds delay{0};
        // Rethrown to get a typed reference for the retry rule; the bare `throw` below then hands
        // the caller this same error with its full type.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            if (!planReadShouldRetry(error, attempt))
                throw;
            // An override replaces the computed delay altogether, jitter included. Otherwise a
            // random factor between -1 and 1 spreads out clients that failed at the same moment.
            delay = planReadRetryDelayOverrideNanoseconds
                ? *planReadRetryDelayOverrideNanoseconds
                : planReadRetryDelay(attempt, error, rest.random->uniform(-1.0, 1.0));
        }
        // Outside the handlers, so a cancelled wait leaves fetchPlan as a cancellation and is not
        // weighed for another attempt.
        rest.clock->sleep(delay);
    }
}

// ---- cross-subject and done-today reads ----

PlannerHomeResponse PlanAPI::fetchPlannerHome(const std::optional<QString>& date,
                                              const std::optional<QString>& timeZone) const
{
    // Both placeholders get an entry even when the caller gives no value; an absent one is passed
    // as a null string.
    return rest.get<PlannerHomeResponse>(QStringLiteral("planner/home?date=${date}&timeZone=${timeZone}"),
                                         {{QStringLiteral("date"), date.value_or(QString())},
                                          {timeZoneKey, timeZone.value_or(QString())}});
}

std::optional<PlannerTodayResponse> PlanAPI::fetchPlannerToday(const std::optional<QString>& timeZone) const
{
    // A 404 means there is nothing for today and gives an empty optional; other errors keep their
    // type.
    try {
        return rest.get<PlannerTodayResponse>(QStringLiteral("planner/today?timeZone=${timeZone}"),
                                              {{timeZoneKey, timeZone.value_or(QString())}});
    } catch (const HTTPError& error) {
        if (error.statusCode == 404)
            return std::nullopt;
        throw;
    }
}

QList<DoneTodayItem> PlanAPI::fetchDoneToday(const QString& flashcardSetId) const
{
    // Time zone ids such as "Europe/Berlin" hold a slash, which this request asks to have encoded
    // in the query.
    return rest.get<DoneTodayWire>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/done-today?timeZone=${timeZone}"),
                                   {{setIdKey, flashcardSetId}, {timeZoneKey, currentTimeZoneId()}},
                                   RestOverride().withSlashEncodedInQuery())
        .items;
}

// ---- recompute, reset and more ----

std::optional<SubjectPlanSnapshot> PlanAPI::recomputePlan(const QString& flashcardSetId, bool force,
                                                          bool preserveTodayTasks) const
{
    // An empty result means the reply had no snapshot. The envelope's state is not examined, so a
    // refreshing answer sent with a success status is no error here.
    return rest.post<PlanSnapshotEnvelope, RecomputePlanInput>(
                   QStringLiteral("flashcard-set/${flashcardSetId}/plan/recompute"),
                   RecomputePlanInput{force, preserveTodayTasks}, subjectParams(flashcardSetId))
        .snapshot;
}

PlanProgressResetResult PlanAPI::resetProgress(const QString& flashcardSetId, const QString& clientOperationId) const
{
    // The operation id comes from the caller, who can therefore repeat a reset under the same id.
    const QMap<QString, QString> body{{QStringLiteral("clientOperationId"), clientOperationId}};
    const auto envelope = rest.post<PlanSnapshotEnvelope, QMap<QString, QString>>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/reset-progress"), body, subjectParams(flashcardSetId));
    const auto& snapshot = envelope.snapshot;
    // Generation and time fall back separately, each from the envelope to the snapshot: an
    // envelope with generation 4 and no time, beside a snapshot with generation 3 and a time,
    // gives 4 and the snapshot's time. With neither source the member stays absent.
    return {.snapshot = snapshot,
            .progressResetGeneration = envelope.progressResetGeneration
                ? envelope.progressResetGeneration
                : snapshot ? snapshot->progressResetGeneration : std::nullopt,
            .progressResetAt = envelope.progressResetAt ? envelope.progressResetAt
                : snapshot                               ? snapshot->progressResetAt
                                                         : std::nullopt};
}

std::optional<SubjectPlanSnapshot> PlanAPI::requestMoreTasks(const QString& flashcardSetId) const
{
    // A POST without a body: the set id in the path is all that is sent. As with recomputePlan,
    // only the snapshot is taken from the reply.
    return rest.send<PlanSnapshotEnvelope>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/more"),
                                           HTTPMethod::post, std::nullopt, subjectParams(flashcardSetId))
        .snapshot;
}

} // namespace sorvel
