#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// Where the mastery publication of an attempt stands against what the caller has observed.
enum class QuizMasteryPublicationSettlement { updating, settled, invalidated, unavailable };
SORVEL_ENUM_STRINGS(QuizMasteryPublicationSettlement, {QuizMasteryPublicationSettlement::updating, "updating"},
                    {QuizMasteryPublicationSettlement::settled, "settled"},
                    {QuizMasteryPublicationSettlement::invalidated, "invalidated"},
                    {QuizMasteryPublicationSettlement::unavailable, "unavailable"})

// One attempt's mastery baseline and target, with its reset epoch and session: whether the baseline
// can be used, and whether observed mastery data has reached the target. Timestamps stay the
// server's text.
struct QuizAttemptMasteryAuthority {
    qint64 attemptResetEpoch = 0;
    // The cursor's session.
    std::optional<QString> attemptSessionId;
    std::optional<QString> attemptUpdatedAt;
    std::optional<bool> baselineAvailable;
    std::optional<QString> baselineRevisionId;
    std::optional<qint64> baselineProjectionRevision;
    std::optional<qint64> baselineProgressResetGeneration;
    std::optional<QString> baselineTopologyPublicationId;
    std::optional<qint64> targetRevision;
    std::optional<qint64> targetProgressResetGeneration;
    std::optional<QString> targetUpdatedAt;
    std::optional<QString> targetTopologyPublicationId;

    QuizAttemptMasteryAuthority() = default;
    // A negative epoch becomes 0.
    QuizAttemptMasteryAuthority(qint64 attemptResetEpoch, std::optional<QString> attemptSessionId,
                                std::optional<QString> attemptUpdatedAt, std::optional<bool> baselineAvailable,
                                std::optional<QString> baselineRevisionId, std::optional<qint64> baselineProjectionRevision,
                                std::optional<qint64> baselineProgressResetGeneration,
                                std::optional<QString> baselineTopologyPublicationId, std::optional<qint64> targetRevision,
                                std::optional<qint64> targetProgressResetGeneration, std::optional<QString> targetUpdatedAt,
                                std::optional<QString> targetTopologyPublicationId);

    // "<epoch>:<trimmed session id>", or nothing without a session id that is not blank.
    std::optional<QString> attemptSessionKey() const;
    // Available, with a projection revision and generation that are not negative, and a revision id
    // unless the projection revision is 0.
    bool hasUsableBaseline() const;
    // Unavailable without a usable target; updating while the observation lacks a revision or
    // generation; invalidated for another generation or topology publication; else settled once
    // the observed revision reaches the target.
    QuizMasteryPublicationSettlement publicationSettlement(std::optional<qint64> observedRevision,
                                                           std::optional<qint64> observedProgressResetGeneration,
                                                           const std::optional<QString>& observedTopologyPublicationId) const;

    // "attemptResetEpoch" is required and kept as sent.
    static QuizAttemptMasteryAuthority fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptMasteryAuthority&) const = default;
};

size_t qHash(const QuizAttemptMasteryAuthority& authority, size_t seed = 0);

} // namespace sorvel
