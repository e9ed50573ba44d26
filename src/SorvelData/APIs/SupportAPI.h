#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Diagnostics/SupportRecords.h"

namespace sorvel {

// The learner's support conversation on the server: read the thread, send a message, mark it
// read. The wire records are strict (a role or status outside its words fails the reply); dates
// travel as internet date-time text, with or without fractional seconds.
struct SupportAPI {
    struct ThreadDTO {
        QString uid;
        std::optional<QString> userEmail;
        std::optional<QString> userDisplayName;
        QString createdAt;
        QString updatedAt;
        std::optional<QString> lastMessageAt;
        QString lastMessagePreview;
        std::optional<SupportRole> lastMessageSender;
        qint64 messageCount = 0;
        qint64 unreadForAdmin = 0;
        qint64 unreadForUser = 0;
        std::optional<QString> adminLastReadAt;
        std::optional<QString> userLastReadAt;
        SupportThreadStatus status = SupportThreadStatus::open;
        static ThreadDTO fromJson(const QJsonValue& value);
        // Created and updated times must read (validation "The support thread contains an invalid
        // date."); the other dates are absent when they do not.
        SupportThread toDomain() const;
    };
    struct MessageDTO {
        QString id;
        SupportRole role = SupportRole::user;
        QString senderUid;
        QString text;
        QString createdAt;
        static MessageDTO fromJson(const QJsonValue& value);
        // Validation "A support message contains an invalid date." when the time does not read.
        SupportMessage toDomain() const;
    };
    struct PresenceDTO {
        bool isOnline = false;
        std::optional<QString> lastSeenAt;
        static PresenceDTO fromJson(const QJsonValue& value);
    };
    struct ThreadResponse {
        bool ok = false;
        std::optional<ThreadDTO> thread;
        QList<MessageDTO> messages;
        PresenceDTO adminPresence;
        static ThreadResponse fromJson(const QJsonValue& value);
    };
    struct SendInput {
        QString text;
        QJsonValue toJson() const;
    };
    struct SendResponse {
        bool ok = false;
        MessageDTO message;
        ThreadDTO thread;
        static SendResponse fromJson(const QJsonValue& value);
    };
    struct Acknowledgement {
        bool ok = false;
        static Acknowledgement fromJson(const QJsonValue& value);
    };

    static constexpr std::chrono::seconds threadReadTimeout{10};

    RestService rest;

    // One attempt, 10 s without a byte; "ok" false: SorvelError network "Support thread read failed.".
    SupportSnapshot fetchThread() const;
    // "ok" false: SorvelError network "Support message send failed.".
    SupportSendResult sendMessage(const QString& text) const;
    // "ok" false: SorvelError network "Support read update failed.".
    void markRead() const;
};

} // namespace sorvel
