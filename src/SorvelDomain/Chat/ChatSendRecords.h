#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Chat/ChatScopeRecord.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

namespace json {
class Value;
}

// How the tutor is asked to teach.
enum class ChatTeachingStyle { socratic, direct };
SORVEL_ENUM_STRINGS(ChatTeachingStyle, {ChatTeachingStyle::socratic, "socratic"}, {ChatTeachingStyle::direct, "direct"})

// The summary of one conversation thread as lists show it; identified by `id`.
struct ChatThread {
    QString id;
    // The subject the thread is listed under.
    QString setId;
    std::optional<QString> title{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> updatedAt{};
    std::optional<QString> lastMessagePreview{};
    // The learner named the thread.
    std::optional<bool> titleManuallySet{};
    std::optional<ChatScopeRecord> lastScope{};

    // The thread's name wherever a chat is listed or headed: its title trimmed, or "Conversation"
    // while it has none (a blank title included), so one chat reads the same in every list.
    QString displayTitle() const;

    static ChatThread fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatThread&) const = default;
};

// Which chat features the back end supports for this learner; all false means none (or not known
// yet). An absent or null flag reads false; all four are always written.
struct ChatScopeCapabilities {
    bool subjectsScope = false;
    bool threadScope = false;
    bool fileChoice = false;
    bool chatActions = false;

    static ChatScopeCapabilities fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatScopeCapabilities&) const = default;
};

// One file of one subject.
struct ChatFileRef {
    QString subjectId;
    QString fileHash;

    static ChatFileRef fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatFileRef&) const = default;
};

// The learner's answer to a file-choice card: these files, no files, or all files.
struct ChatFileChoicePick {
    struct Files {
        QList<ChatFileRef> files;
        bool operator==(const Files&) const = default;
    };
    struct WithoutFiles {
        bool operator==(const WithoutFiles&) const = default;
    };
    struct AllFiles {
        bool operator==(const AllFiles&) const = default;
    };
    std::variant<Files, WithoutFiles, AllFiles> value;

    static ChatFileChoicePick files(QList<ChatFileRef> files) { return {Files{std::move(files)}}; }
    static ChatFileChoicePick withoutFiles() { return {WithoutFiles{}}; }
    static ChatFileChoicePick allFiles() { return {AllFiles{}}; }
    bool operator==(const ChatFileChoicePick&) const = default;
};

// The learner's message allowance as the back end reports it; nothing is derived or checked.
struct ChatQuota {
    QString plan;
    qint64 limit = 0;
    qint64 used = 0;
    qint64 remaining = 0;

    static ChatQuota fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatQuota&) const = default;
};

// What answering a file-choice card returns.
struct ChatFileChoiceResult {
    // The card as the back end now holds it.
    std::optional<ChatMessage> card{};
    ChatMessage assistant{};
    std::optional<ChatQuota> quota{};

    bool operator==(const ChatFileChoiceResult&) const = default;
};

// What sending or editing a message returns.
struct ChatSendResult {
    ChatMessage user{};
    ChatMessage assistant{};
    ChatQuota quota{};

    static ChatSendResult fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatSendResult&) const = default;
};

// The interface payload of one message after an update; no payload when the message has none.
struct ChatMessageUiUpdate {
    QString id;
    std::optional<ChatMessagePayload> ui;

    static ChatMessageUiUpdate fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatMessageUiUpdate&) const = default;
};

} // namespace sorvel
