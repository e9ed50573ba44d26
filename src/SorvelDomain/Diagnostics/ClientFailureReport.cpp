#include "SorvelDomain/Diagnostics/ClientFailureReport.h"

#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QSet>
#include <mutex>

namespace sorvel {

QJsonValue ClientFailureReport::toJson() const
{
    return json::Writer()
        .set("feature", feature)
        .set("route", route)
        .set("message", message)
        .set("userMessage", userMessage)
        .set("name", name)
        .set("code", code)
        .setIfPresent("status", status)
        .setIfPresent("setId", setId)
        .setIfPresent("taskId", taskId)
        .setIfPresent("quizId", quizId)
        .setIfPresent("extra", extra)
        .set("severity", severity)
        .value();
}

QString ClientFailureReport::clean(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto category = c.category();
        out.append(category == QChar::Other_Control || category == QChar::Other_Format ? QChar(u' ') : c);
    }
    return text::prefixGraphemes(out, 300);
}

void ClientFailureReport::report(const QString& feature, const QString& route, const std::exception_ptr& error,
                                 const QString& userMessage, const std::optional<QString>& setId,
                                 const std::optional<QString>& taskId, const std::optional<QString>& quizId,
                                 const std::optional<QMap<QString, QString>>& extra,
                                 const std::optional<QString>& onceKey)
{
    if (!clientFailureReportSink().isInstalled() || !error)
        return;
    ClientFailureReport built{.feature = feature, .route = route};
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return;
    } catch (const std::exception& failure) {
        built.message = clean(QString::fromUtf8(failure.what()));
        if (const auto* described = dynamic_cast<const Error*>(&failure))
            built.message = clean(described->description());
        if (const auto* coded = dynamic_cast<const CodedError*>(&failure)) {
            built.name = coded->domain();
            built.code = QString::number(coded->code());
        } else {
            built.name = QStringLiteral("sorvel.Error");
            built.code = QStringLiteral("0");
        }
        if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure); status && status->httpStatusCode())
            built.status = int(*status->httpStatusCode());
    } catch (...) {
        built.name = QStringLiteral("sorvel.Error");
        built.code = QStringLiteral("0");
    }
    if (onceKey) {
        static std::mutex mutex;
        static QSet<QPair<QString, QString>> reported;
        std::lock_guard lock(mutex);
        if (reported.contains({feature, *onceKey}))
            return;
        reported.insert({feature, *onceKey});
    }
    built.userMessage = clean(userMessage);
    built.setId = setId;
    built.taskId = taskId;
    built.quizId = quizId;
    built.extra = extra;
    clientFailureReportSink().deliver(built);
}

} // namespace sorvel
