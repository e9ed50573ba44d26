#pragma once

#include <QJsonValue>
#include <QString>

namespace sorvel {

// The server's statement that a quiz attempt belongs to a run of a plan task. Every field is
// required.
struct PlanTaskAttemptAttachment {
    QString taskId{};
    QString runId{};
    QString attemptId{};
    QString quizId{};
    QString completionSpecHash{};
    QString quizSpecDigest{};
    QString attemptSessionId{};
    qint64 attemptResetEpoch = 0;
    qint64 progressResetGeneration = 0;

    static PlanTaskAttemptAttachment fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskAttemptAttachment&) const = default;
};

size_t qHash(const PlanTaskAttemptAttachment& attachment, size_t seed = 0);

} // namespace sorvel
