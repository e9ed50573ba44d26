#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The saved state of one quiz in progress on this device. The scope fields are modelled; the rest
// of the session state is kept in `state` exactly as it was encoded, so it survives a save and load
// unchanged. Reading is lenient: only a value that is not a JSON object fails.
struct QuizProgressSnapshot {
    QString setId;
    QString quizId;
    std::optional<QString> planTaskId;
    std::optional<QString> artifactSpecHash;
    QJsonObject state;

    static QuizProgressSnapshot fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizProgressSnapshot&) const = default;
};

} // namespace sorvel
