#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// A client-side failure the learner was told about, reported so the service's operators can find
// it. Only ever encoded; absent optional fields are left out of the JSON.
struct ClientFailureReport {
    QString feature;
    QString route;
    QString message;
    QString userMessage;
    QString name;
    QString code;
    std::optional<int> status;
    std::optional<QString> setId;
    std::optional<QString> taskId;
    std::optional<QString> quizId;
    std::optional<QMap<QString, QString>> extra;
    QString severity = QStringLiteral("warn");

    QJsonValue toJson() const;
    bool operator==(const ClientFailureReport&) const = default;
};

} // namespace sorvel
