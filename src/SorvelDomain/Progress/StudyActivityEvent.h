#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

enum class StudyActivityEventType { open, attempt, sendMessage, view };
SORVEL_ENUM_STRINGS(StudyActivityEventType, {StudyActivityEventType::open, "open"},
                    {StudyActivityEventType::attempt, "attempt"}, {StudyActivityEventType::sendMessage, "send_message"},
                    {StudyActivityEventType::view, "view"})

// What a study event was about. Kept in its flat JSON form ("tool", "setId", ...) until the item
// cases are modelled.
struct StudyActivityItem {
    QJsonObject json;

    // Strict: "tool" must be "flashcards", "quizzes", "chat", "pdfs" or "study_guides" and the
    // tool's required keys strings; its optional keys are strings or absent (null reads as
    // absent). Keys the tool does not use are dropped.
    static StudyActivityItem fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const StudyActivityItem&) const = default;
};

// One thing the learner did with a study tool.
struct StudyActivityEvent {
    QString id;
    // Milliseconds since 1970-01-01T00:00:00Z.
    qint64 at = 0;
    StudyActivityEventType type = StudyActivityEventType::open;
    StudyActivityItem item;
    std::optional<QMap<QString, QString>> meta;

    static StudyActivityEvent fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyActivityEvent&) const = default;
};

} // namespace sorvel
