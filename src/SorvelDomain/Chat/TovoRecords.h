#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Chat/ChatScopeRecord.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The tutor back end's own records of threads, messages and the message allowance, and how they
// become the chat's records. Strict: a missing required key fails even where the app only carries
// the value. Timestamps stay the server's text until converted.
namespace sorvel {

namespace json {
class Value;
}

struct ChatThread;
struct ChatQuota;

// A conversation thread as the tutor back end keeps it; identified by `id`.
struct TovoThread {
    QString id;
    QString userId;
    QString agentId;
    QString title;
    QString kind;
    std::optional<QString> channelAffinity{};
    QString status;
    QString runtime;
    QString runtimeSessionId;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> lastMessagePreview{};
    std::optional<bool> titleManuallySet{};
    std::optional<QString> activeRunId{};
    std::optional<ChatScopeRecord> lastScope{};

    static TovoThread fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoThread&) const = default;

    // The thread as a list shows it, under the subject the list was asked for.
    ChatThread makeChatThread(const QString& setId) const;
    // The thread a rename returns: named by the learner, without a last scope.
    ChatThread makeRenamedChatThread(const QString& setId) const;
};

// One message of a tutor thread; identified by `id`.
struct TovoMessageRecord {
    QString id;
    QString threadId;
    std::optional<QString> runId{};
    std::optional<QString> clientMessageId{};
    QString direction;
    // Free text; mapped to a role without ever failing.
    QString role;
    QString text;
    std::optional<QString> channel{};
    std::optional<QString> subjectId{};
    std::optional<QList<ChatAttachment>> attachments{};
    std::optional<QList<ChatCitation>> citations{};
    std::optional<QList<ChatSurfaceHint>> surfaceHints{};
    std::optional<ChatMessagePayload> ui{};
    std::optional<QString> createdAt{};
    std::optional<ChatScopeRecord> scope{};
    std::optional<ChatMessagePayload> fileOffer{};

    static TovoMessageRecord fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoMessageRecord&) const = default;

    // "user" is the user, "tool" and "system" the system, anything else the assistant.
    static ChatRole chatRole(const QString& role);
    // Never fails; the client's own flags stay absent.
    ChatMessage makeChatMessage() const;
};

// The learner's message allowance reported with a reply.
struct TovoQuota {
    QString plan;
    qint64 limit = 0;
    qint64 used = 0;
    qint64 remaining = 0;

    static TovoQuota fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const TovoQuota&) const = default;

    ChatQuota makeChatQuota() const;
};

} // namespace sorvel
