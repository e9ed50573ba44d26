/*
 * Builds the JSON of "client-log" bodies and holds two things the whole run shares, the session id
 * and the budget for slow reports. An event's toJson gives the inner object, and ClientLogPayload
 * wraps it in a one-element "events" array beside the session id and app version.
 */
#include "SorvelData/Telemetry/ClientLog.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QJsonArray>
#include <QUuid>

namespace sorvel {

const QString& clientLogSessionId()
{
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return id;
}

std::shared_ptr<SlowReportBudget> SlowReportBudget::shared()
{
    static const std::shared_ptr<SlowReportBudget> budget = std::make_shared<SlowReportBudget>();
    return budget;
}

// The check and the count share one lock, so two threads cannot both take the last place. With a
// limit of 10, the tenth call returns true and the eleventh false; a place is not given back.
bool SlowReportBudget::take()
{
    std::lock_guard lock(mutex_);
    if (reported_ >= limit)
        return false;
    ++reported_;
    return true;
}

int SlowReportBudget::reported() const
{
    std::lock_guard lock(mutex_);
    return reported_;
}

QJsonValue ClientLogPayload::toJson() const
{
    return json::Writer()
        .set("events", QJsonArray{event})
        .set("sessionId", sessionId)
        .set("appVersion", appVersion)
        .value();
}

namespace {
// Pairs each JSON name with its member; a member added to Extra is not sent until it is listed
// here.
constexpr auto extraFields = json::fields(
    json::optional("init", &LaunchMeasureBeacon::Extra::init),
    json::optional("auth", &LaunchMeasureBeacon::Extra::auth),
    json::optional("firstResponse", &LaunchMeasureBeacon::Extra::firstResponse),
    json::optional("homeCached", &LaunchMeasureBeacon::Extra::homeCached),
    json::optional("home", &LaunchMeasureBeacon::Extra::home),
    json::required("prewarmed", &LaunchMeasureBeacon::Extra::prewarmed));
} // namespace

QJsonValue LaunchMeasureBeacon::Extra::toJson() const
{
    return json::encodeFields(extraFields, *this);
}

QJsonValue LaunchMeasureBeacon::Event::toJson() const
{
    return json::Writer()
        .set("kind", QStringLiteral("measure"))
        .set("message", QStringLiteral("ios launch"))
        .setRaw("extra", extra.toJson())
        .value();
}

LaunchMeasureBeacon::Event LaunchMeasureBeacon::make(const QMap<QString, qint64>& ms, bool prewarmed)
{
    // Keeps a milestone recorded at 0 ms apart from a missing one: a map with only "init" at 0
    // gives init = 0 and leaves the other four empty.
    auto pick = [&](const char* key) -> std::optional<qint64> {
        const auto it = ms.find(QLatin1String(key));
        return it == ms.end() ? std::nullopt : std::optional<qint64>(*it);
    };
    // The values are matched by position with the members of Extra. The five milestones have the
    // same type, so the compiler would not notice two of them swapped.
    return {Extra{pick("init"), pick("auth"), pick("firstResponse"), pick("homeCached"), pick("home"), prewarmed}};
}

QJsonValue NarrationHighlightBeacon::Event::toJson() const
{
    return json::Writer()
        .set("kind", QStringLiteral("measure"))
        .set("message", QStringLiteral("narration.highlight.summary"))
        .setRaw("extra", extra.toJson())
        .value();
}

} // namespace sorvel
