#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonArray>

namespace sorvel {

namespace {

std::optional<qint64> wholeNumber(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !json::isInteger(value))
        return std::nullopt;
    return value.toInteger();
}

std::optional<QString> text(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

bool QuizLoProgress::projectionPending() const
{
    return json.value(QLatin1StringView("projectionPending")).toBool(false);
}

QList<QuizLoProgress::Objective> QuizLoProgress::los() const
{
    QList<Objective> objectives;
    for (const QJsonValue& element : json.value(QLatin1StringView("los")).toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonValue loId = object.value(QLatin1StringView("loId"));
        if (!loId.isString())
            continue;
        objectives.append({.loId = loId.toString(),
                           .masteryMeasured = object.value(QLatin1StringView("masteryMeasured")).toBool(false),
                           .pageStart = wholeNumber(object, QLatin1StringView("pageStart")),
                           .pageEnd = wholeNumber(object, QLatin1StringView("pageEnd"))});
    }
    return objectives;
}

QMap<QString, SpanObjectives::Entry> SpanObjectives::spans() const
{
    static const QMap<QString, Status> statuses{{QStringLiteral("ready"), Status::ready},
                                                {QStringLiteral("pending"), Status::pending},
                                                {QStringLiteral("none"), Status::none}};
    QMap<QString, Entry> entries;
    const QJsonObject spans = json.value(QLatin1StringView("spans")).toObject();
    for (auto it = spans.constBegin(); it != spans.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto status = statuses.constFind(entry.value(QLatin1StringView("status")).toString());
        if (status == statuses.cend())
            continue;
        Entry decoded{.status = *status,
                      .sourceTitle = text(entry, QLatin1StringView("sourceTitle")),
                      .moduleCount = wholeNumber(entry, QLatin1StringView("moduleCount")),
                      .doneModuleCount = wholeNumber(entry, QLatin1StringView("doneModuleCount")),
                      .json = entry};
        const QJsonValue module = entry.value(QLatin1StringView("module"));
        if (module.isObject()) {
            const QJsonObject object = module.toObject();
            decoded.module = Module{.ordinal = wholeNumber(object, QLatin1StringView("ordinal")),
                                    .label = text(object, QLatin1StringView("label")),
                                    .pageStart = wholeNumber(object, QLatin1StringView("pageStart")),
                                    .pageEnd = wholeNumber(object, QLatin1StringView("pageEnd"))};
        }
        for (const QJsonValue& objective : entry.value(QLatin1StringView("objectives")).toArray()) {
            try {
                decoded.objectives.append(SubjectLoOverview::Objective::fromJson(objective));
            } catch (const std::exception&) {
                // One malformed objective does not hide the others.
            }
        }
        entries.insert(it.key(), decoded);
    }
    return entries;
}

QString SpanObjectives::spanKey(const QString& fileHash, qint64 firstPage, qint64 lastPage)
{
    return fileHash + u':' + QString::number(firstPage) + u'-' + QString::number(lastPage);
}

} // namespace sorvel
