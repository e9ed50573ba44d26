#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QJsonObject>

// Progress, focus and mastery records that the repository ports hand on. Each is kept in its JSON
// form until its fields are modelled; it is passed through unchanged.
namespace sorvel {

// The server's study-activity summary: today, time zone, weekly target, streak and days.
struct StudyActivityResponse {
    QJsonObject json;

    static StudyActivityResponse fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const StudyActivityResponse&) const = default;
};

// The study focuses of a subject, with the digest of the stored set.
struct StudyFocuses {
    QJsonObject json;

    bool operator==(const StudyFocuses&) const = default;
};

// A write of a subject's study focuses, guarded by the digest read before.
struct StudyFocusesWrite {
    QJsonObject json;

    bool operator==(const StudyFocusesWrite&) const = default;
};

} // namespace sorvel
