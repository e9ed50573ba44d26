#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Core/AnyCodable.h"

#include <QString>
#include <optional>

namespace sorvel {

// An action card through which the tutor or the library proposes a change for the learner to
// confirm, cancel or undo. Only the payload as received, its identity and its revisions are
// carried so far; the typed reading of the card's texts, choices and undo window joins with the
// chat models.
struct ChatActionProposal {
    // The whole payload dictionary, kept as received.
    AnyCodable::Object raw{};
    QString proposalId{};
    // One of "open", "applying", "applied", "failed", "cancelled", "expired", "superseded",
    // "undoing", "undone".
    QString state{};
    // Revision of this rendering of the card.
    qint64 rev = 0;
    // Revision that a decision quotes back.
    qint64 revision = 0;
    // Kind of change; the server's vocabulary.
    QString family{};

    // The card a payload carries: nothing without a payload or when it is not an action proposal.
    static std::optional<ChatActionProposal> parse(const std::optional<ChatMessagePayload>& payload);
    // The same over a bare dictionary. All or nothing: "kind" "action_proposal", "v" 1, a non-empty
    // "proposalId", a known "state", integer "rev" and "revision" and a text "family" are required.
    static std::optional<ChatActionProposal> decodeFields(const AnyCodable::Object& raw);

    bool operator==(const ChatActionProposal&) const = default;
};

// The learner's decision on an action proposal.
struct ChatActionDecision {
    QString proposalId;
    // "confirm", "cancel" or "undo".
    QString decision;
    // The id of the picked option.
    std::optional<QString> choice;
    // The proposal's revision when the learner decided.
    qint64 revision = 0;
    // Idempotency key: sending the same decision again reuses it.
    QString clientOperationId;

    bool operator==(const ChatActionDecision&) const = default;
};

// The reply to an action decision.
struct ChatActionDecisionResult {
    // HTTP status of the decision reply.
    qint64 status = 0;
    std::optional<QString> outcome;
    // The server's error code.
    std::optional<QString> error;
    // The proposal's payload after the decision.
    std::optional<ChatMessagePayload> card;
    // The message that carries the proposal after the decision.
    std::optional<ChatMessage> message;

    bool operator==(const ChatActionDecisionResult&) const = default;
};

size_t qHash(const ChatActionProposal& proposal, size_t seed = 0);

} // namespace sorvel
