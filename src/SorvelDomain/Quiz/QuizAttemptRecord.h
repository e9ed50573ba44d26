#pragma once

#include "SorvelDomain/Quiz/QuizAttemptCursor.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The server's seal of a completed attempt.
struct QuizCompletionSeal {
    std::optional<qint64> version;
    QString id;
    std::optional<QString> quizId;
    std::optional<QString> attemptSessionId;
    std::optional<qint64> attemptResetEpoch;
    std::optional<QString> sealedAt;

    static QuizCompletionSeal fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizCompletionSeal&) const = default;
};

size_t qHash(const QuizCompletionSeal& seal, size_t seed = 0);

// The server's record of one quiz attempt. Timestamps stay the server's text.
struct QuizAttemptRecord {
    std::optional<QString> flashcardSetId;
    std::optional<QString> quizId;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> revision;
    std::optional<QString> lastCommandId;
    std::optional<qint64> attemptResetEpoch;
    std::optional<qint64> plannerProgressResetGeneration;
    std::optional<QString> plannerTaskId;
    std::optional<QString> plannerArtifactSpecHash;
    std::optional<bool> masteryBaselineAvailable;
    std::optional<QString> masteryBaselineRevisionId;
    std::optional<qint64> masteryBaselineProjectionRevision;
    std::optional<qint64> masteryBaselineProgressResetGeneration;
    std::optional<QString> masteryBaselineTopologyPublicationId;
    std::optional<qint64> masteryTargetRevision;
    std::optional<qint64> masteryTargetProgressResetGeneration;
    std::optional<QString> masteryTargetUpdatedAt;
    std::optional<QString> masteryTargetTopologyPublicationId;
    std::optional<QuizCompletionSeal> completionSeal;
    QuizAttemptCursor cursor;

    // One flat object: the cursor's keys stand beside the record's own. Every key is optional;
    // a wrongly typed value fails the whole record, except "completionSeal" (an unreadable seal is
    // dropped) and "startTime" (any number is truncated toward zero; anything else is absent).
    // The cursor's baseRevision and commandId are never read or written here.
    static QuizAttemptRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptRecord&) const = default;
};

size_t qHash(const QuizAttemptRecord& record, size_t seed = 0);

} // namespace sorvel
