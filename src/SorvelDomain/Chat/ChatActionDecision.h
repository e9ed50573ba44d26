#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"

#include <QString>
#include <optional>

namespace sorvel {

// The learner's answer to an action card.
struct ChatActionDecision {
    QString proposalId;
    // "confirm", "cancel" or "undo".
    QString decision;
    // The picked option, for cards that offer choices.
    std::optional<QString> choice;
    // The card's revision when the learner decided.
    qint64 revision = 0;
    // Sending the same decision again reuses it, so the server applies it once.
    QString clientOperationId;

    bool operator==(const ChatActionDecision&) const = default;
};

// The server's answer to a decision.
struct ChatActionDecisionResult {
    // HTTP status of the reply.
    qint64 status = 0;
    std::optional<QString> outcome;
    // The server's error code.
    std::optional<QString> error;
    // The card after the decision.
    std::optional<ChatMessagePayload> card;
    std::optional<ChatMessage> message;

    bool operator==(const ChatActionDecisionResult&) const = default;
};

} // namespace sorvel
