#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

// What the learner did with a study tool, as the features record it and the stores keep it. Read
// strictly: a missing required key, a wrong JSON type, an unknown type or tool, or an "at" that is no
// whole 64-bit number fails the whole event.
namespace sorvel {

enum class StudyActivityEventType { open, attempt, sendMessage, view };
SORVEL_ENUM_STRINGS(StudyActivityEventType, {StudyActivityEventType::open, "open"},
                    {StudyActivityEventType::attempt, "attempt"}, {StudyActivityEventType::sendMessage, "send_message"},
                    {StudyActivityEventType::view, "view"})

// What a study event was about: one case per tool, each with the subject's set id. In JSON one flat
// object told apart by "tool"; keys the tool does not use are ignored when read and so lost.
struct StudyActivityItem {
    struct Flashcards {
        QString setId;
        bool operator==(const Flashcards&) const = default;
    };
    struct Quizzes {
        QString setId;
        QString quizId;
        std::optional<QString> quizName;
        bool operator==(const Quizzes&) const = default;
    };
    struct Chat {
        QString setId;
        QString conversationId;
        std::optional<QString> title;
        bool operator==(const Chat&) const = default;
    };
    struct Pdfs {
        QString setId;
        QString fileHash;
        std::optional<QString> fileName;
        bool operator==(const Pdfs&) const = default;
    };
    struct StudyGuides {
        QString setId;
        QString fileHash;
        QString documentId;
        std::optional<QString> title;
        bool operator==(const StudyGuides&) const = default;
    };

    std::variant<Flashcards, Quizzes, Chat, Pdfs, StudyGuides> value;

    static StudyActivityItem flashcards(QString setId) { return {Flashcards{std::move(setId)}}; }
    static StudyActivityItem quizzes(QString setId, QString quizId, std::optional<QString> quizName)
    {
        return {Quizzes{std::move(setId), std::move(quizId), std::move(quizName)}};
    }
    static StudyActivityItem chat(QString setId, QString conversationId, std::optional<QString> title)
    {
        return {Chat{std::move(setId), std::move(conversationId), std::move(title)}};
    }
    static StudyActivityItem pdfs(QString setId, QString fileHash, std::optional<QString> fileName)
    {
        return {Pdfs{std::move(setId), std::move(fileHash), std::move(fileName)}};
    }
    static StudyActivityItem studyGuides(QString setId, QString fileHash, QString documentId, std::optional<QString> title)
    {
        return {StudyGuides{std::move(setId), std::move(fileHash), std::move(documentId), std::move(title)}};
    }

    const QString& setId() const;

    static StudyActivityItem fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyActivityItem&) const = default;
};

size_t qHash(const StudyActivityItem& item, size_t seed = 0);

// One thing the learner did with a study tool. Ids are upper-case UUID text, except a quiz
// completion's, which is made from the attempt so that recording it again names the same event.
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

size_t qHash(const StudyActivityEvent& event, size_t seed = 0);

} // namespace sorvel
