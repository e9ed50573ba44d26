#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace sorvel {

// The error of every failed HTTP exchange and of every reply the REST client cannot use. The
// server's error metadata is read from a JSON error body when the error is made: one flat object,
// all or nothing (one wrongly typed key drops every metadata field).
class HTTPError : public Error,
                  public HTTPExchangeFailure,
                  public QuizAttemptConflictProviding,
                  public QuizAttemptRestartLimitProviding {
public:
    QString message;
    std::optional<qint64> statusCode;
    std::optional<QByteArray> body;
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
    // The first key, in order, whose value is a string that is not blank, trimmed.
    static std::optional<QString> extractBodyMessage(const std::optional<QByteArray>& body, const QStringList& keys);

    // Status (400 or more) and the server's sentence ("message", then "error").
    std::optional<std::pair<qint64, QString>> serverMessage() const;
    std::optional<bool> plannerMutationInProgressRetryable() const;
    std::optional<qint64> restartLimitRemaining() const override;
    bool isQuizSpecSupersededRestart() const;

    std::optional<qint64> httpStatusCode() const override { return statusCode; }
    std::optional<QByteArray> httpResponseBody() const override { return body; }
    std::optional<QuizAttemptConflict> quizAttemptConflict() const override { return attemptConflict; }
};

} // namespace sorvel
