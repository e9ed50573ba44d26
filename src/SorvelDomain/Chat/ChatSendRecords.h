#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// How the tutor is asked to teach.
enum class ChatTeachingStyle { socratic, direct };
SORVEL_ENUM_STRINGS(ChatTeachingStyle, {ChatTeachingStyle::socratic, "socratic"}, {ChatTeachingStyle::direct, "direct"})

// Something sent with a chat message. Kept in its JSON form (an object with "kind" and the keys
// of its case) until the attachment cases are modelled; it is passed through unchanged.
struct ChatAttachment {
    QJsonObject json;

    static ChatAttachment fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const ChatAttachment&) const = default;
};

// What sending or editing a message returns ("user", "assistant", "quota"). Kept in its JSON
// form until the chat messages are modelled; it is passed through unchanged.
struct ChatSendResult {
    QJsonObject json;

    static ChatSendResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const ChatSendResult&) const = default;
};

// What a conversation or a message is about. `kind` is open text ("all" and "folder" are the two
// the client writes); texts compare by canonical equivalence and hash alike.
struct ChatScopeRecord {
    QString kind{};
    std::optional<QString> subjectId{};
    std::optional<QString> folderId{};
    std::optional<QString> fileHash{};
    std::optional<QList<QString>> subjectIds{};
    std::optional<QString> label{};

    static ChatScopeRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatScopeRecord& other) const;
};

size_t qHash(const ChatScopeRecord& scope, size_t seed = 0);

// The summary of one conversation thread as lists show it. Kept in its JSON form until the thread
// fields are modelled.
struct ChatThread {
    QJsonObject json;

    bool operator==(const ChatThread&) const = default;
};

// Which chat features the back end supports for this learner; all false means none.
struct ChatScopeCapabilities {
    bool subjectsScope = false;
    bool threadScope = false;
    bool fileChoice = false;
    bool chatActions = false;

    bool operator==(const ChatScopeCapabilities&) const = default;
};

// One file of one subject.
struct ChatFileRef {
    QString subjectId;
    QString fileHash;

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

// What answering a file-choice card returns ("card", "assistant", "quota"). Kept in its JSON form
// until the chat messages are modelled.
struct ChatFileChoiceResult {
    QJsonObject json;

    bool operator==(const ChatFileChoiceResult&) const = default;
};

// The interface payload of one message after an update; no payload when the message has none.
struct ChatMessageUiUpdate {
    QString id;
    std::optional<ChatMessagePayload> ui;

    bool operator==(const ChatMessageUiUpdate&) const = default;
};

} // namespace sorvel
