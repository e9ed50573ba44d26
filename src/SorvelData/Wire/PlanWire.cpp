/*
 * Decodes the JSON replies of the planner endpoints into typed values. Most types pair a constant
 * field table with a fromJson that hands both table and value to json::decodeFields; types that
 * must look at a value first, or put up with bad parts, read through json::Reader by hand.
 * Failures travel as DecodingError, so a nested type can fail the reply that holds it unless a
 * lenient step on the way absorbs the error. Error bodies take another path through readBody,
 * which reports failure as an empty optional. No state is kept between calls.
 */
#include "SorvelData/Wire/PlanWire.h"

#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace sorvel {

namespace {

// A missing body, bytes that are not JSON and JSON of the wrong shape all give nullopt, so callers
// cannot tell them apart. Only DecodingError is caught; any other exception passes through.
template <class T>
std::optional<T> readBody(const std::optional<QByteArray>& body)
{
    if (!body)
        return std::nullopt;
    const auto value = json::parse(*body);
    if (!value)
        return std::nullopt;
    try {
        return T::fromJson(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

namespace {
// An empty object decodes to an envelope with no member set, so whoever reads it must check each
// member before use.
constexpr auto planSnapshotEnvelopeFields = json::fields(
    json::optional("snapshot", &PlanSnapshotEnvelope::snapshot),
    json::optional("progressResetGeneration", &PlanSnapshotEnvelope::progressResetGeneration),
    json::optional("progressResetAt", &PlanSnapshotEnvelope::progressResetAt),
    json::optional("state", &PlanSnapshotEnvelope::state),
    json::optional("planState", &PlanSnapshotEnvelope::planState),
    json::optional("status", &PlanSnapshotEnvelope::status),
    json::optional("code", &PlanSnapshotEnvelope::code),
    json::optional("retryable", &PlanSnapshotEnvelope::retryable),
    json::optional("retryAfterMs", &PlanSnapshotEnvelope::retryAfterMs),
    json::optional("retryAfterSeconds", &PlanSnapshotEnvelope::retryAfterSeconds),
    json::optional("action", &PlanSnapshotEnvelope::action),
    json::optional("nextPollAfterMs", &PlanSnapshotEnvelope::nextPollAfterMs),
    json::optional("resetProjectionPending", &PlanSnapshotEnvelope::resetProjectionPending),
    json::optional("resetProjectionRetryAfterMs", &PlanSnapshotEnvelope::resetProjectionRetryAfterMs),
    json::optional("served", &PlanSnapshotEnvelope::served));
} // namespace

PlanSnapshotEnvelope PlanSnapshotEnvelope::fromJson(const json::Value& value)
{
    return json::decodeFields(planSnapshotEnvelopeFields, json::Reader(value));
}

// The status only picks the type; the same whole value then goes to that type's own fromJson. The
// match is exact, so "Done" is rejected like any unknown word.
ActivitySettlementWire ActivitySettlementWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString status = in.required<QString>("terminalStatus");
    if (status == QLatin1String("done"))
        return {PlannerActivityCompletionWire::fromJson(value)};
    if (status == QLatin1String("skipped"))
        return {PlannerActivitySkipWire::fromJson(value)};
    // Returning a default value instead would be wrong: a default variant holds its first
    // alternative, a completion receipt, and an unknown outcome would pass for a finished
    // activity.
    throw DecodingError::dataCorrupted(
        QCoreApplication::translate("Plan", "The server returned an unknown settlement status."));
}

namespace {
// Half a launch is no launch: a quiz without an attempt throws. When the launch sits in an
// assessment admission, the lenient field there absorbs that error.
constexpr auto assessmentLaunchWireFields = json::fields(
    json::required("quiz", &AssessmentLaunchWire::quiz),
    json::required("attempt", &AssessmentLaunchWire::attempt));
} // namespace

AssessmentLaunchWire AssessmentLaunchWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(assessmentLaunchWireFields, value);
}

namespace {
// The last two fields treat bad data differently. A completionReceipt with an unknown
// terminalStatus fails the whole admission, while a launch with a broken quiz merely stays empty.
// An empty launch therefore does not tell whether one was sent.
constexpr auto assessmentAdmissionWireFields = json::fields(
    json::required("operationId", &AssessmentAdmissionWire::operationId),
    json::required("task", &AssessmentAdmissionWire::task),
    json::required("run", &AssessmentAdmissionWire::run),
    json::required("completionSpecHash", &AssessmentAdmissionWire::completionSpecHash),
    json::required("launchState", &AssessmentAdmissionWire::launchState),
    json::optional("attachment", &AssessmentAdmissionWire::attachment),
    json::optional("completionReceipt", &AssessmentAdmissionWire::completionReceipt),
    json::lenient("launch", &AssessmentAdmissionWire::launch));
} // namespace

AssessmentAdmissionWire AssessmentAdmissionWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(assessmentAdmissionWireFields, value);
}

namespace {
// The receipt is decoded directly as a completion, without the choice ActivitySettlementWire
// makes. Any text is accepted as status here, so comparing it is left to the caller.
constexpr auto assessmentFinalizeWireFields = json::fields(
    json::required("status", &AssessmentFinalizeWire::status),
    json::required("run", &AssessmentFinalizeWire::run),
    json::required("completionReceipt", &AssessmentFinalizeWire::completionReceipt));
} // namespace

AssessmentFinalizeWire AssessmentFinalizeWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(assessmentFinalizeWireFields, value);
}

// Two kinds of nothing stay apart: with no structure the outer optional is empty, while a
// structure with an unreadable source list gives a present Structure whose expectedSources is
// empty.
SectionStructureWire SectionStructureWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    if (!in.has("structure"))
        return {};
    const json::Reader structure = in.nested("structure");
    // The list is fetched raw because a typed read would fail as a whole on one bad element,
    // whereas readableElements can drop just that one.
    return {Structure{PlanDecoding::readableElements<SectionScheduleSource>(structure.raw("expectedSources"))}};
}

SectionScheduleReplyWire SectionScheduleReplyWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {PlanDecoding::readableElements<SectionScheduleSource>(in.raw("sources"))};
}

LenientPlannerSettings LenientPlannerSettings::fromJson(const QJsonValue& value)
{
    // Catching here lets a strict field table hold this type: the field itself decodes. As a
    // result SourceScheduleReplyWire::settings can be present while its inner value is empty, and
    // readers must check both levels.
    try {
        return {LearningPlanSettingsSnapshot::fromJson(value)};
    } catch (const DecodingError&) {
        return {};
    }
}

namespace {
constexpr auto sourceScheduleReplyWireFields = json::fields(
    json::optional("sources", &SourceScheduleReplyWire::sources),
    json::optional("settings", &SourceScheduleReplyWire::settings));
} // namespace

SourceScheduleReplyWire SourceScheduleReplyWire::fromJson(const json::Value& value)
{
    return json::decodeFields(sourceScheduleReplyWireFields, json::Reader(value));
}

SourceScheduleIssues SourceScheduleIssues::fromJson(const QJsonValue& value)
{
    // A local record gives the list decoder a fromJson to call per element. The list is decoded in
    // full before any code is copied, so a throw leaves no partial result.
    struct Issue {
        QString code;
        static Issue fromJson(const QJsonValue& issue) { return {json::Reader(issue).required<QString>("code")}; }
    };
    SourceScheduleIssues result;
    for (const Issue& issue : json::Reader(value).required<QList<Issue>>("issues"))
        result.codes.append(issue.code);
    return result;
}

// An empty list and nullopt differ: {"issues": []} gives a present list without codes, an
// unreadable body gives nullopt.
std::optional<QStringList> SourceScheduleIssues::codesOf(const std::optional<QByteArray>& body)
{
    const auto issues = readBody<SourceScheduleIssues>(body);
    return issues ? std::optional(issues->codes) : std::nullopt;
}

namespace {
constexpr auto notFoundWireFields = json::fields(json::optional("error", &NotFoundWire::error));
} // namespace

NotFoundWire NotFoundWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(notFoundWireFields, value);
}

// {"error": ""} gives true and {} gives false. {"error": 7} also gives false, because the wrong
// type fails the decoding inside readBody.
bool NotFoundWire::reportsAbsence(const std::optional<QByteArray>& body)
{
    const auto notFound = readBody<NotFoundWire>(body);
    return notFound && notFound->error.has_value();
}

} // namespace sorvel
