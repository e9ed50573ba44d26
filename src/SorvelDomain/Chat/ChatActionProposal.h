#pragma once

#include "SorvelDomain/Core/AnyCodable.h"

#include <QString>

namespace sorvel {

// An action card through which the tutor or the library proposes a change for the learner to
// confirm, cancel or undo. Only the payload as received and its identity are carried so far; the
// typed reading of the card's texts, choices and undo window joins with the chat models.
struct ChatActionProposal {
    // The whole payload dictionary, kept as received.
    AnyCodable::Object raw;
    QString proposalId;
    QString state;

    bool operator==(const ChatActionProposal&) const = default;
};

size_t qHash(const ChatActionProposal& proposal, size_t seed = 0);

} // namespace sorvel
