#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace sorvel {

// The server's error metadata: keys read at the top level of a JSON error body (no envelope),
// each under its own name except `canonicalAttempt` ("attempt").
struct HTTPErrorMetadata {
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
    std::optional<qint64> restartsRemaining; // never negative
    std::optional<double> retryAfterMs;
    std::optional<double> retryAfterSeconds;
    std::optional<qint64> progressResetGeneration;
    std::optional<QString> vertical;
    std::optional<QuizAttemptRecord> canonicalAttempt;

    bool operator==(const HTTPErrorMetadata&) const = default;
};

// The error of every failed HTTP exchange and of every reply the REST client cannot use. The body
// is parsed once, when the error is made: the metadata is all or nothing (one wrongly typed key
// leaves every metadata field absent), and the whole body is also read as an attempt conflict.
// The metadata fields are members of the error itself (error.code, error.retryable, ...).
class HTTPError : public Error,
                  public HTTPErrorMetadata,
                  public HTTPExchangeFailure,
                  public QuizAttemptConflictProviding,
                  public QuizAttemptRestartLimitProviding,
                  public ServerWordingProviding {
public:
    using Metadata = HTTPErrorMetadata;

    QString message;
    std::optional<qint64> statusCode;
    std::optional<QByteArray> body;
    // The whole body read as an attempt conflict (named apart from the port's accessor).
    std::optional<QuizAttemptConflict> attemptConflict;

    static inline const QString completionPredatesProgressResetCode = QStringLiteral("completion_predates_progress_reset");
    static inline const QString plannerMutationInProgressCode = QStringLiteral("planner_mutation_in_progress");
    static inline const QString quizSpecSupersededCode = QStringLiteral("quiz_spec_superseded");
    static inline const QString plannerProtocolRetiredCode = QStringLiteral("planner_protocol_retired");
    static inline const QString uploadProcessingCode = QStringLiteral("upload_processing");

    // Never fails: an unreadable body only leaves the metadata and the conflict absent.
    explicit HTTPError(QString message, std::optional<qint64> statusCode = std::nullopt,
                       std::optional<QByteArray> body = std::nullopt);
    static HTTPError create(QString message, std::optional<qint64> statusCode = std::nullopt,
                            std::optional<QByteArray> body = std::nullopt)
    {
        return HTTPError(std::move(message), statusCode, std::move(body));
    }
    // The error for an unaccepted reply: "HTTP <status>", or the server's own sentence for a 429.
    static HTTPError fromResponse(qint64 status, std::optional<QByteArray> body);
    // The error whose message is the server's own sentence (the first of `keys` that has one,
    // cut to 200 characters), else `fallback`.
    static HTTPError withServerSentence(QString fallback, qint64 status, std::optional<QByteArray> body,
                                        const QStringList& keys);
    // The first key, in order, whose value is a string that is not blank, trimmed.
    static std::optional<QString> extractBodyMessage(const std::optional<QByteArray>& body, const QStringList& keys);

    // Status (400 or more) and the server's sentence ("message", then "error").
    std::optional<std::pair<qint64, QString>> serverMessage() const;
    std::optional<bool> plannerMutationInProgressRetryable() const;
    std::optional<QuizAttemptRestartLimit> restartLimitRemaining() const override;
    bool isQuizSpecSupersededRestart() const;

    std::optional<qint64> httpStatusCode() const override { return statusCode; }
    std::optional<QByteArray> httpResponseBody() const override { return body; }
    std::optional<QuizAttemptConflict> quizAttemptConflict() const override { return attemptConflict; }
    bool isDescribedInServerWords() const override { return messageIsServers_; }

private:
    // `object` is the body parsed once by the caller; nothing when there is no body or it is not
    // a JSON object.
    HTTPError(QString message, std::optional<qint64> statusCode, std::optional<QByteArray> body,
              const std::optional<QJsonObject>& object);

    // The body's sentence under "message", then "error".
    std::optional<QString> serverSentence_;
    // The message is a sentence of the body (withServerSentence).
    bool messageIsServers_ = false;
};

} // namespace sorvel
