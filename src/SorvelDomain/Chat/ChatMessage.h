#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Chat/ChatScopeRecord.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// Who wrote a chat message. Decoding takes exactly these three texts.
enum class ChatRole { user, assistant, system };
SORVEL_ENUM_STRINGS(ChatRole, {ChatRole::user, "user"}, {ChatRole::assistant, "assistant"},
                    {ChatRole::system, "system"})

// A screen the tutor suggests opening after an answer. A hint this build does not know keeps its
// text, so every hint is written back as it came; an unknown hint is never equal to a known one.
struct ChatSurfaceHint {
    enum class Case { documents, plan, mastery, review, unknown };
    Case value = Case::unknown;
    // Only for `unknown`.
    QString text{};

    static ChatSurfaceHint of(Case known) { return {known, {}}; }
    static ChatSurfaceHint unknown(QString text) { return {Case::unknown, std::move(text)}; }
    static ChatSurfaceHint fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatSurfaceHint&) const = default;
};

// One source of an answer: a file and its page span.
struct ChatCitation {
    QString fileHash;
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    std::optional<QString> chunkId{};
    std::optional<QList<QString>> headingPath{};
    std::optional<QString> quote{};
    std::optional<QString> subjectId{};

    static ChatCitation fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatCitation&) const = default;
};

// One message as the chat shows it. Optional flags have three states; readers test for true, but
// false and absent differ for equality. `pending`, `transient` and `failed` are the client's own
// state (a local copy not yet replaced by the server's, a message of the plan-building talk, a
// failed send); `streaming` says the text is still growing.
struct ChatMessage {
    QString id;
    ChatRole role = ChatRole::assistant;
    QString text;
    std::optional<QDateTime> createdAt{};
    std::optional<QList<ChatAttachment>> attachments{};
    std::optional<QList<ChatCitation>> citations{};
    std::optional<QList<ChatSurfaceHint>> surfaceHints{};
    std::optional<bool> pending{};
    std::optional<bool> transient{};
    std::optional<bool> failed{};
    std::optional<ChatMessagePayload> ui{};
    std::optional<bool> streaming{};
    std::optional<QString> runId{};
    std::optional<QString> clientMessageId{};
    std::optional<ChatScopeRecord> scope{};
    // Payload of a file offer made with the message.
    std::optional<ChatMessagePayload> fileOffer{};

    // The message a streamed reply may write into: an assistant message that is pending, or a
    // local one ("tmp_" id) still showing the ellipsis.
    bool isAssistantPlaceholder() const;

    // Strict; lists are not lossy. An absent field is left out when writing.
    static ChatMessage fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatMessage&) const = default;
};

// A photo stored for the chat of a subject.
struct ChatImageUpload {
    QString hash;
    QString storagePath;
    QString downloadURL;

    static ChatImageUpload fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatImageUpload&) const = default;
};

// The back end's timestamp text (internet date-time, with or without fractional seconds, the zone
// as "Z" or an offset with or without a colon) as an instant; nothing for no text or text that does
// not read. Never fails.
std::optional<QDateTime> parseServerTimestamp(const std::optional<QString>& text);

} // namespace sorvel
