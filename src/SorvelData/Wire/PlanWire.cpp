#include "SorvelData/Wire/PlanWire.h"

#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace sorvel {

namespace {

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

PlanSnapshotEnvelope PlanSnapshotEnvelope::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt"),
            .state = in.optional<QString>("state"),
            .planState = in.optional<QString>("planState"),
            .status = in.optional<QString>("status"),
            .code = in.optional<QString>("code"),
            .retryable = in.optional<bool>("retryable"),
            .retryAfterMs = in.optional<double>("retryAfterMs"),
            .retryAfterSeconds = in.optional<double>("retryAfterSeconds"),
            .action = in.optional<QString>("action"),
            .nextPollAfterMs = in.optional<qint64>("nextPollAfterMs"),
            .resetProjectionPending = in.optional<bool>("resetProjectionPending"),
            .resetProjectionRetryAfterMs = in.optional<qint64>("resetProjectionRetryAfterMs"),
            .served = in.optional<QString>("served")};
}

ActivitySettlementWire ActivitySettlementWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const QString status = in.required<QString>("terminalStatus");
    if (status == QLatin1String("done"))
        return {PlannerActivityCompletionWire::fromJson(value)};
    if (status == QLatin1String("skipped"))
        return {PlannerActivitySkipWire::fromJson(value)};
    throw DecodingError::dataCorrupted(
        QCoreApplication::translate("Plan", "The server returned an unknown settlement status."));
}

AssessmentLaunchWire AssessmentLaunchWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.quiz = in.required<QuizDTO>("quiz"), .attempt = in.required<QuizAttemptReadResult>("attempt")};
}

AssessmentAdmissionWire AssessmentAdmissionWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.operationId = in.required<QString>("operationId"),
            .task = in.required<SubjectPlanTask>("task"),
            .run = in.required<PlanTaskRunSummary>("run"),
            .completionSpecHash = in.required<QString>("completionSpecHash"),
            .launchState = in.required<QString>("launchState"),
            .attachment = in.optional<PlanTaskAttemptAttachment>("attachment"),
            .completionReceipt = in.optional<ActivitySettlementWire>("completionReceipt"),
            .launch = in.lenient<AssessmentLaunchWire>("launch")};
}

AssessmentFinalizeWire AssessmentFinalizeWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.status = in.required<QString>("status"),
            .run = in.required<PlanTaskRunSummary>("run"),
            .completionReceipt = in.required<PlannerActivityCompletionWire>("completionReceipt")};
}

SectionStructureWire SectionStructureWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    if (!in.has("structure"))
        return {};
    const json::Reader structure = in.nested("structure");
    return {Structure{PlanDecoding::readableElements<SectionScheduleSource>(structure.raw("expectedSources"))}};
}

SectionScheduleReplyWire SectionScheduleReplyWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {PlanDecoding::readableElements<SectionScheduleSource>(in.raw("sources"))};
}

LenientPlannerSettings LenientPlannerSettings::fromJson(const QJsonValue& value)
{
    try {
        return {LearningPlanSettingsSnapshot::fromJson(value)};
    } catch (const DecodingError&) {
        return {};
    }
}

SourceScheduleReplyWire SourceScheduleReplyWire::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.sources = in.optional<QList<AnyCodable>>("sources"),
            .settings = in.optional<LenientPlannerSettings>("settings")};
}

SourceScheduleIssues SourceScheduleIssues::fromJson(const QJsonValue& value)
{
    struct Issue {
        QString code;
        static Issue fromJson(const QJsonValue& issue) { return {json::Reader(issue).required<QString>("code")}; }
    };
    SourceScheduleIssues result;
    for (const Issue& issue : json::Reader(value).required<QList<Issue>>("issues"))
        result.codes.append(issue.code);
    return result;
}

std::optional<QStringList> SourceScheduleIssues::codesOf(const std::optional<QByteArray>& body)
{
    const auto issues = readBody<SourceScheduleIssues>(body);
    return issues ? std::optional(issues->codes) : std::nullopt;
}

NotFoundWire NotFoundWire::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).optional<QString>("error")};
}

bool NotFoundWire::reportsAbsence(const std::optional<QByteArray>& body)
{
    const auto notFound = readBody<NotFoundWire>(body);
    return notFound && notFound->error.has_value();
}

} // namespace sorvel
