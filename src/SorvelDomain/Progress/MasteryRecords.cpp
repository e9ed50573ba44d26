#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonArray>

namespace sorvel {

namespace {

std::optional<qint64> page(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !json::isInteger(value))
        return std::nullopt;
    return value.toInteger();
}

} // namespace

bool QuizLoProgress::projectionPending() const
{
    return json.value(QLatin1StringView("projectionPending")).toBool(false);
}

QList<QuizLoProgress::Objective> QuizLoProgress::los() const
{
    QList<Objective> objectives;
    const QJsonValue list = json.value(QLatin1StringView("los"));
    if (!list.isArray())
        return objectives;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        objectives.append({object.value(QLatin1StringView("loId")).toString(),
                           object.value(QLatin1StringView("masteryMeasured")).toBool(false),
                           page(object, QLatin1StringView("pageStart")), page(object, QLatin1StringView("pageEnd"))});
    }
    return objectives;
}

} // namespace sorvel
