#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <exception>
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

    // Builds the report of a failure the learner was told about and hands it to the installed
    // receiver on the caller's thread. Nothing happens while no receiver is installed or when the
    // work was cancelled. With a once-key, a feature reports that key once in the life of the
    // process. Never throws.
    static void report(const QString& feature, const QString& route, const std::exception_ptr& error,
                       const QString& userMessage, const std::optional<QString>& setId = {},
                       const std::optional<QString>& taskId = {}, const std::optional<QString>& quizId = {},
                       const std::optional<QMap<QString, QString>>& extra = {},
                       const std::optional<QString>& onceKey = {});
    // Every control or format character becomes one space; at most 300 user-perceived characters.
    static QString clean(const QString& text);
};

} // namespace sorvel
