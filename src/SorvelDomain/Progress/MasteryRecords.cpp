#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonArray>

namespace sorvel {

namespace {

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toInteger();
}

} // namespace

QList<QuizLoProgress::Objective> QuizLoProgress::los() const
{
    QList<Objective> objectives;
    for (const QJsonValue& element : json.value(QStringLiteral("los")).toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonValue loId = object.value(QStringLiteral("loId"));
        if (!loId.isString())
            continue;
        objectives.append({.loId = loId.toString(),
                           .masteryMeasured = object.value(QStringLiteral("masteryMeasured")).toBool(false),
                           .pageStart = wholeNumber(object.value(QStringLiteral("pageStart"))),
                           .pageEnd = wholeNumber(object.value(QStringLiteral("pageEnd")))});
    }
    return objectives;
}

QMap<QString, SpanObjectives::Entry> SpanObjectives::spans() const
{
    static const QMap<QString, Status> statuses{{QStringLiteral("ready"), Status::ready},
                                                {QStringLiteral("pending"), Status::pending},
                                                {QStringLiteral("none"), Status::none}};
    QMap<QString, Entry> entries;
    const QJsonObject spans = json.value(QStringLiteral("spans")).toObject();
    for (auto it = spans.constBegin(); it != spans.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto status = statuses.constFind(entry.value(QStringLiteral("status")).toString());
        if (status != statuses.cend())
            entries.insert(it.key(), Entry{.status = *status, .json = entry});
    }
    return entries;
}

QString SpanObjectives::spanKey(const QString& fileHash, qint64 firstPage, qint64 lastPage)
{
    return fileHash + u':' + QString::number(firstPage) + u'-' + QString::number(lastPage);
}

} // namespace sorvel
