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

    // Builds the report of `error` and hands it to the installed sink on the caller's thread; never
    // throws. Nothing happens without a sink (no once-key is used up then) or for a cancellation.
    // With a once-key, a (feature, key) pair is reported at most once in the life of the process.
    // The error's description and the user message have each control character replaced by a
    // space and are cut to 300 characters.
    static void report(const QString& feature, const QString& route, const std::exception_ptr& error,
                       const QString& userMessage, const std::optional<QString>& setId = std::nullopt,
                       const std::optional<QString>& taskId = std::nullopt,
                       const std::optional<QString>& quizId = std::nullopt,
                       const std::optional<QMap<QString, QString>>& extra = std::nullopt,
                       const std::optional<QString>& onceKey = std::nullopt);
};

} // namespace sorvel
