// A plain journal record for the journal engine's tests, and a list of them.
#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QList>
#include <QString>

namespace sorvel::testing {

struct JournalTestEntry {
    qint64 generation = 0;
    qint64 index = 0;
    QString payload;
    static JournalTestEntry fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<qint64>("generation"), in.required<qint64>("index"), in.required<QString>("payload")};
    }
    QJsonValue toJson() const
    {
        return json::Writer().set("index", index).set("payload", payload).set("generation", generation).value();
    }
    bool operator==(const JournalTestEntry&) const = default;
};

// `count` records of one generation, each told apart by its index.
inline QList<JournalTestEntry> journalOf(qint64 generation, int count)
{
    QList<JournalTestEntry> out;
    for (int i = 0; i < count; ++i)
        out.append({generation, i, QStringLiteral("record %1 of generation %2").arg(i).arg(generation)});
    return out;
}

} // namespace sorvel::testing
