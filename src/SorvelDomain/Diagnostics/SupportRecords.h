#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Records of the learner's conversation with support. Plain values: nothing is derived or checked.
namespace sorvel {

// Who wrote a message.
enum class SupportRole { user, admin, system };
SORVEL_ENUM_STRINGS(SupportRole, {SupportRole::user, "user"}, {SupportRole::admin, "admin"},
                    {SupportRole::system, "system"})

enum class SupportThreadStatus { open, closed };
SORVEL_ENUM_STRINGS(SupportThreadStatus, {SupportThreadStatus::open, "open"}, {SupportThreadStatus::closed, "closed"})

// The summary of one learner's conversation.
struct SupportThread {
    QString uid;
    std::optional<QString> userEmail;
    std::optional<QString> userDisplayName;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastMessageAt;
    QString lastMessagePreview;
    std::optional<SupportRole> lastMessageSender;
    qint64 messageCount = 0;
    qint64 unreadForAdmin = 0;
    // The count behind the learner's unread badge.
    qint64 unreadForUser = 0;
    std::optional<QDateTime> adminLastReadAt;
    std::optional<QDateTime> userLastReadAt;
    SupportThreadStatus status = SupportThreadStatus::open;

    bool operator==(const SupportThread&) const = default;
};

// Whether the support staff can be reached.
struct SupportPresence {
    bool isOnline = false;
    std::optional<QDateTime> lastSeenAt;

    bool operator==(const SupportPresence&) const = default;
};

struct SupportMessage {
    QString id;
    SupportRole role = SupportRole::user;
    QString senderUid;
    QString text;
    QDateTime createdAt;

    bool operator==(const SupportMessage&) const = default;
};

// One read of the support conversation: the thread (absent before the first message), its
// messages in the server's order and the staff presence.
struct SupportSnapshot {
    std::optional<SupportThread> thread;
    QList<SupportMessage> messages;
    SupportPresence adminPresence;

    bool operator==(const SupportSnapshot&) const = default;
};

// The reply of a support message send: the stored message and the updated thread.
struct SupportSendResult {
    SupportMessage message;
    SupportThread thread;

    bool operator==(const SupportSendResult&) const = default;
};

} // namespace sorvel
