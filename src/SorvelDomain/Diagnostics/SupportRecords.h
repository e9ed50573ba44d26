#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Records of the learner's conversation with support. Plain values: nothing is derived or checked,
// and none has a JSON form of its own (the support API reads the server's). Equal when every field
// is: texts by canonical equivalence, times as instants, absent only to absent; equal records hash
// alike.
namespace sorvel {

// Who wrote a message. Read from JSON strictly: any other text, or a value that is not a string,
// fails the read.
enum class SupportRole { user, admin, system };
SORVEL_ENUM_STRINGS(SupportRole, {SupportRole::user, "user"}, {SupportRole::admin, "admin"},
                    {SupportRole::system, "system"})

// Read from JSON as strictly as the role.
enum class SupportThreadStatus { open, closed };
SORVEL_ENUM_STRINGS(SupportThreadStatus, {SupportThreadStatus::open, "open"}, {SupportThreadStatus::closed, "closed"})

// Both hash their raw text.
size_t qHash(SupportRole role, size_t seed = 0);
size_t qHash(SupportThreadStatus status, size_t seed = 0);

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

    bool operator==(const SupportThread& other) const;
};

// Whether the support staff can be reached.
struct SupportPresence {
    bool isOnline = false;
    std::optional<QDateTime> lastSeenAt;

    bool operator==(const SupportPresence& other) const;
};

struct SupportMessage {
    QString id;
    SupportRole role = SupportRole::user;
    QString senderUid;
    QString text;
    QDateTime createdAt;

    bool operator==(const SupportMessage& other) const;
};

// One read of the support conversation: the thread (absent before the first message), its
// messages in the server's order and the staff presence.
struct SupportSnapshot {
    std::optional<SupportThread> thread;
    QList<SupportMessage> messages;
    SupportPresence adminPresence;

    bool operator==(const SupportSnapshot& other) const;
};

// The reply of a support message send: the stored message and the updated thread.
struct SupportSendResult {
    SupportMessage message;
    SupportThread thread;

    bool operator==(const SupportSendResult& other) const;
};

size_t qHash(const SupportThread& thread, size_t seed = 0);
size_t qHash(const SupportPresence& presence, size_t seed = 0);
size_t qHash(const SupportMessage& message, size_t seed = 0);
size_t qHash(const SupportSnapshot& snapshot, size_t seed = 0);
size_t qHash(const SupportSendResult& result, size_t seed = 0);

} // namespace sorvel
