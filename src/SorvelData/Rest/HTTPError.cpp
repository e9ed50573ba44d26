/*
 * Turns a failed exchange's status and body into an error that callers can query by field or by
 * predicate. Both the factories and the public constructor end in one private constructor, which
 * takes the body already parsed and fills in the metadata, the attempt conflict and the server's
 * sentence. The predicates read what it stored, so a body that is not a JSON object makes them
 * give their negative answer.
 */
#include "SorvelData/Rest/HTTPError.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// A missing body, malformed JSON and a well-formed value such as [] all give nothing, so callers
// handle one case.
std::optional<QJsonObject> parseObject(const std::optional<QByteArray>& body)
{
    if (!body)
        return std::nullopt;
    const std::optional<QJsonValue> parsed = json::parse(*body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed->toObject();
}

std::optional<QString> firstSentence(const std::optional<QJsonObject>& object, const QStringList& keys)
{
    if (!object)
        return std::nullopt;
    for (const QString& key : keys) {
        const QJsonValue value = object->value(key);
        // An unusable value does not end the search: a blank "message" beside an "error" of "Busy"
        // gives "Busy".
        if (!value.isString())
            continue;
        QString sentence = text::trimmed(value.toString());
        if (!sentence.isEmpty())
            return sentence;
    }
    return std::nullopt;
}

HTTPErrorMetadata readMetadata(const QJsonValue& value)
{
    const json::Reader in(value);
    HTTPErrorMetadata metadata{
        .code = in.optional<QString>("code"),
        .retryable = in.optional<bool>("retryable"),
        .state = in.optional<QString>("state"),
        .planState = in.optional<QString>("planState"),
        .preserveAttempt = in.optional<bool>("preserveAttempt"),
        .requestedRunId = in.optional<QString>("requestedRunId"),
        .authoritativeRunId = in.optional<QString>("authoritativeRunId"),
        .attemptId = in.optional<QString>("attemptId"),
        .quizId = in.optional<QString>("quizId"),
        .reason = in.optional<QString>("reason"),
        .currentRevision = in.optional<qint64>("currentRevision"),
        .currentCommandId = in.optional<QString>("currentCommandId"),
        .attemptResetEpoch = in.optional<qint64>("attemptResetEpoch"),
        .suppliedAttemptResetEpoch = in.optional<qint64>("suppliedAttemptResetEpoch"),
        .restartsRemaining = in.optional<qint64>("restartsRemaining"),
        .retryAfterMs = in.optional<double>("retryAfterMs"),
        .retryAfterSeconds = in.optional<double>("retryAfterSeconds"),
        .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
        .vertical = in.optional<QString>("vertical"),
        .canonicalAttempt = in.optional<QuizAttemptRecord>("attempt"),
    };
    // A count of -2 becomes 0, while an absent count stays absent.
    if (metadata.restartsRemaining)
        metadata.restartsRemaining = std::max<qint64>(0, *metadata.restartsRemaining);
    return metadata;
}

// Maps an Error thrown by the reader to nothing, so an oddly shaped body cannot replace the HTTP
// failure being reported with a decoding failure. The reader returns its record whole, so a throw
// half-way leaves no partly filled one.
template <class Read>
auto readQuietly(const std::optional<QJsonObject>& object, Read read) -> std::optional<decltype(read(QJsonValue()))>
{
    if (!object)
        return std::nullopt;
    try {
        return read(QJsonValue(*object));
    } catch (const Error&) {
        return std::nullopt;
    }
}

const QStringList& serverSentenceKeys()
{
    static const QStringList keys{QStringLiteral("message"), QStringLiteral("error")};
    return keys;
}

} // namespace

// The body is copied into the first use, not moved: the order in which arguments are evaluated is
// not fixed, and a move could empty it before parseObject reads it.
HTTPError::HTTPError(QString message_, std::optional<qint64> statusCode_, std::optional<QByteArray> body_)
    : HTTPError(std::move(message_), statusCode_, body_, parseObject(body_))
{
}

HTTPError::HTTPError(QString message_, std::optional<qint64> statusCode_, std::optional<QByteArray> body_,
                     const std::optional<QJsonObject>& object)
    : message(std::move(message_)), statusCode(statusCode_), body(std::move(body_))
{
    if (const auto metadata = readQuietly(object, readMetadata))
        static_cast<HTTPErrorMetadata&>(*this) = *metadata;
    // These checks need `code`, so they follow the metadata. Their texts replace whatever message
    // was passed in, and setDescription must come after them to get the final wording.
    if (code == plannerProtocolRetiredCode)
        message = QCoreApplication::translate(
            "Rest", "Update Sorvel to continue studying. Your saved answers remain on this device.");
    if (statusCode == 503 && code == uploadProcessingCode)
        message = QCoreApplication::translate("Rest", "Chat and generation open when your file is ready.");
    // Read apart from the metadata, so one can be present while the other is absent.
    attemptConflict = readQuietly(object, [](const QJsonValue& value) { return QuizAttemptConflict::fromJson(value); });
    serverSentence_ = firstSentence(object, serverSentenceKeys());
    setDescription(message);
}

HTTPError HTTPError::fromResponse(qint64 status, std::optional<QByteArray> body)
{
    QString fallback = QStringLiteral("HTTP %1").arg(status);
    // Only a 429 takes its message from the body. A 500 with "message": "Oops" still reads "HTTP
    // 500", and serverMessage gives the sentence.
    if (status == 429)
        return withServerSentence(std::move(fallback), status, std::move(body), serverSentenceKeys());
    return HTTPError(std::move(fallback), status, std::move(body));
}

HTTPError HTTPError::withServerSentence(QString fallback, qint64 status, std::optional<QByteArray> body,
                                        const QStringList& keys)
{
    const std::optional<QJsonObject> object = parseObject(body);
    const std::optional<QString> sentence = firstSentence(object, keys);
    // The message uses the caller's keys and is cut; the sentence the constructor stores for
    // serverMessage uses the fixed keys and is not, so the two can differ.
    HTTPError error(sentence ? text::prefixGraphemes(*sentence, 200) : std::move(fallback), status, std::move(body), object);
    error.messageIsServers_ = sentence.has_value();
    return error;
}

std::optional<QString> HTTPError::extractBodyMessage(const std::optional<QByteArray>& body, const QStringList& keys)
{
    return firstSentence(parseObject(body), keys);
}

std::optional<std::pair<qint64, QString>> HTTPError::serverMessage() const
{
    // Needs both a status and a sentence; a refused 304 gives nothing even when its body has a
    // message.
    if (!statusCode || *statusCode < 400 || !serverSentence_)
        return std::nullopt;
    return std::pair{*statusCode, *serverSentence_};
}

// Three answers: false when this is not that 503, otherwise the server's flag, which is nothing
// when the metadata has none.
std::optional<bool> HTTPError::plannerMutationInProgressRetryable() const
{
    if (statusCode == 503 && code == plannerMutationInProgressCode)
        return retryable;
    return false;
}

std::optional<QuizAttemptRestartLimit> HTTPError::restartLimitRemaining() const
{
    // A restart limit without a count is reported as 0 restarts left, not as no limit.
    if (statusCode == 409 && state == QLatin1String("restart_limit"))
        return QuizAttemptRestartLimit(restartsRemaining.value_or(0));
    return std::nullopt;
}

bool HTTPError::isQuizSpecSupersededRestart() const
{
    const auto present = [](const std::optional<QString>& value) { return value && !text::isBlank(*value); };
    // Comparing an optional with false holds only for a flag that is present and false, so an
    // absent `retryable` does not match. Every listed id must also be there and not blank.
    return statusCode == 410 && state == QLatin1String("restart_required") && code == quizSpecSupersededCode
        && retryable == false && preserveAttempt == true && present(requestedRunId) && present(authoritativeRunId)
        && present(attemptId) && present(quizId);
}

} // namespace sorvel
