#include "SorvelData/Rest/HTTPError.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// The decodable view of a server error body: twenty optional top-level keys.
struct Metadata {
    std::optional<QString> code;
    std::optional<bool> retryable;
    std::optional<QString> state;
    std::optional<QString> planState;
    std::optional<bool> preserveAttempt;
    std::optional<QString> requestedRunId;
    std::optional<QString> authoritativeRunId;
    std::optional<QString> attemptId;
    std::optional<QString> quizId;
    std::optional<QString> reason;
    std::optional<qint64> currentRevision;
    std::optional<QString> currentCommandId;
    std::optional<qint64> attemptResetEpoch;
    std::optional<qint64> suppliedAttemptResetEpoch;
    std::optional<qint64> restartsRemaining;
    std::optional<double> retryAfterMs;
    std::optional<double> retryAfterSeconds;
    std::optional<qint64> progressResetGeneration;
    std::optional<QString> vertical;
    std::optional<QuizAttemptRecord> attempt;

    static Metadata fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {.code = in.optional<QString>(QStringLiteral("code")),
                .retryable = in.optional<bool>(QStringLiteral("retryable")),
                .state = in.optional<QString>(QStringLiteral("state")),
                .planState = in.optional<QString>(QStringLiteral("planState")),
                .preserveAttempt = in.optional<bool>(QStringLiteral("preserveAttempt")),
                .requestedRunId = in.optional<QString>(QStringLiteral("requestedRunId")),
                .authoritativeRunId = in.optional<QString>(QStringLiteral("authoritativeRunId")),
                .attemptId = in.optional<QString>(QStringLiteral("attemptId")),
                .quizId = in.optional<QString>(QStringLiteral("quizId")),
                .reason = in.optional<QString>(QStringLiteral("reason")),
                .currentRevision = in.optional<qint64>(QStringLiteral("currentRevision")),
                .currentCommandId = in.optional<QString>(QStringLiteral("currentCommandId")),
                .attemptResetEpoch = in.optional<qint64>(QStringLiteral("attemptResetEpoch")),
                .suppliedAttemptResetEpoch = in.optional<qint64>(QStringLiteral("suppliedAttemptResetEpoch")),
                .restartsRemaining = in.optional<qint64>(QStringLiteral("restartsRemaining")),
                .retryAfterMs = in.optional<double>(QStringLiteral("retryAfterMs")),
                .retryAfterSeconds = in.optional<double>(QStringLiteral("retryAfterSeconds")),
                .progressResetGeneration = in.optional<qint64>(QStringLiteral("progressResetGeneration")),
                .vertical = in.optional<QString>(QStringLiteral("vertical")),
                .attempt = in.optional<QuizAttemptRecord>(QStringLiteral("attempt"))};
    }
};

template <class T>
std::optional<T> decodeQuietly(const std::optional<QByteArray>& body)
{
    if (!body)
        return std::nullopt;
    try {
        return T::fromJson(json::parseOrThrow(*body));
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool isPresentAndNotBlank(const std::optional<QString>& value)
{
    return value && !text::isBlank(*value);
}

} // namespace

HTTPError::HTTPError(QString message_, std::optional<qint64> statusCode_, std::optional<QByteArray> body_)
    : message(std::move(message_)), statusCode(statusCode_), body(std::move(body_))
{
    const std::optional<Metadata> metadata = decodeQuietly<Metadata>(body);
    if (metadata)
        code = metadata->code;
    if (code == plannerProtocolRetiredCode)
        message = QCoreApplication::translate(
            "Rest", "Update Sorvel to continue studying. Your saved answers remain on this device.");
    if (statusCode == 503 && metadata && metadata->code == uploadProcessingCode)
        message = QCoreApplication::translate("Rest", "Chat and generation open when your file is ready.");
    if (metadata) {
        retryable = metadata->retryable;
        state = metadata->state;
        planState = metadata->planState;
        preserveAttempt = metadata->preserveAttempt;
        requestedRunId = metadata->requestedRunId;
        authoritativeRunId = metadata->authoritativeRunId;
        attemptId = metadata->attemptId;
        quizId = metadata->quizId;
        reason = metadata->reason;
        currentRevision = metadata->currentRevision;
        currentCommandId = metadata->currentCommandId;
        attemptResetEpoch = metadata->attemptResetEpoch;
        suppliedAttemptResetEpoch = metadata->suppliedAttemptResetEpoch;
        if (metadata->restartsRemaining)
            restartsRemaining = std::max<qint64>(0, *metadata->restartsRemaining);
        retryAfterMs = metadata->retryAfterMs;
        retryAfterSeconds = metadata->retryAfterSeconds;
        progressResetGeneration = metadata->progressResetGeneration;
        vertical = metadata->vertical;
        canonicalAttempt = metadata->attempt;
    }
    attemptConflict = decodeQuietly<QuizAttemptConflict>(body);
    setDescription(message);
}

HTTPError HTTPError::fromResponse(qint64 status, std::optional<QByteArray> body)
{
    QString message;
    if (status == 429) {
        if (auto text = extractBodyMessage(body, {QStringLiteral("message"), QStringLiteral("error")}))
            message = text::prefixGraphemes(*text, 200);
    }
    if (message.isEmpty())
        message = QStringLiteral("HTTP %1").arg(status);
    return HTTPError(std::move(message), status, std::move(body));
}

std::optional<QString> HTTPError::extractBodyMessage(const std::optional<QByteArray>& body, const QStringList& keys)
{
    if (!body)
        return std::nullopt;
    const auto parsed = json::parse(*body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const QJsonObject object = parsed->toObject();
    for (const QString& key : keys) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            continue;
        QString trimmedText = text::trimmed(value.toString());
        if (!trimmedText.isEmpty())
            return trimmedText;
    }
    return std::nullopt;
}

std::optional<std::pair<qint64, QString>> HTTPError::serverMessage() const
{
    if (!statusCode || *statusCode < 400)
        return std::nullopt;
    auto text = extractBodyMessage(body, {QStringLiteral("message"), QStringLiteral("error")});
    if (!text)
        return std::nullopt;
    return std::pair{*statusCode, *text};
}

std::optional<bool> HTTPError::plannerMutationInProgressRetryable() const
{
    if (statusCode == 503 && code == plannerMutationInProgressCode)
        return retryable;
    return false;
}

std::optional<qint64> HTTPError::restartLimitRemaining() const
{
    if (statusCode == 409 && state == QLatin1String("restart_limit"))
        return restartsRemaining && *restartsRemaining > 0 ? *restartsRemaining : 0;
    return std::nullopt;
}

bool HTTPError::isQuizSpecSupersededRestart() const
{
    return statusCode == 410 && state == QLatin1String("restart_required") && code == quizSpecSupersededCode
        && retryable == false && preserveAttempt == true && isPresentAndNotBlank(requestedRunId)
        && isPresentAndNotBlank(authoritativeRunId) && isPresentAndNotBlank(attemptId) && isPresentAndNotBlank(quizId);
}

} // namespace sorvel
