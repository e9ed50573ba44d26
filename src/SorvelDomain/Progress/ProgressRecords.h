#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonObject>

// Progress and mastery records that the repository ports hand on. Each is kept in its JSON form
// until its fields are modelled; it is passed through unchanged. The study focuses are modelled
// (StudyFocuses.h).
namespace sorvel {

// The server's study-activity summary: today, time zone, weekly target, streak and days.
struct StudyActivityResponse {
    QJsonObject json;

    static StudyActivityResponse fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const StudyActivityResponse&) const = default;
};

} // namespace sorvel
