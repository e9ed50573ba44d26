#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Everything one chat screen draws.
struct ChatScreenState {
    // The thread's stored messages are being fetched.
    bool isLoading = false;
    // The last sentence to show about a failure; cleared when a load or a send starts.
    std::optional<QString> errorMessage{};
    // Oldest first, optimistic copies and reply placeholders included.
    QList<ChatMessage> messages{};
    QString composerText{};
    QList<ChatAttachment> attachments{};
    // What the server reported with the last successful send; the host shows it.
    std::optional<ChatQuota> quota{};
    // Until the realtime channel reports a loss.
    bool isRealtimeConnected = true;
    // A send or an edited message's re-send runs; a second one is refused meanwhile.
    bool isSending = false;
    // Sends ask for step-by-step teaching.
    bool isTeaching = false;
    // The spoken "Teaching on" is still owed.
    bool teachingAnnouncementPending = false;

    bool operator==(const ChatScreenState&) const = default;
};

} // namespace sorvel
