#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Core/AnyCodable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A change the tutor (or a library move) proposes for the learner to confirm, cancel, retry or
// undo, read from a message's payload. Reading is all or nothing: a payload that breaks a rule
// gives no proposal, never a partly filled one; only "items", "progress" and "locale" fall back
// to defaults. Instants are the server's and compared with the reader's own clock.
struct ChatActionProposal {
    // A text with the key that names it.
    struct Copy {
        QString id;
        QString text;
        bool operator==(const Copy&) const = default;
    };
    struct Line {
        Copy copy;
        // "muted" or "warning".
        std::optional<QString> tone{};
        bool operator==(const Line&) const = default;
    };
    struct Item {
        QString label;
        std::optional<QString> sub{};
        bool operator==(const Item&) const = default;
    };
    struct Option {
        QString id;
        Copy label;
        std::optional<Copy> detail{};
        bool available = false;
        std::optional<Copy> reason{};
        bool operator==(const Option&) const = default;
    };
    struct Choices {
        // An option must be picked before confirming.
        bool required = false;
        Copy prompt;
        QList<Option> options;
        bool operator==(const Choices&) const = default;
    };
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        std::optional<Copy> step{};
        bool operator==(const Progress&) const = default;
    };
    struct Undo {
        bool available = false;
        std::optional<QDateTime> until{};
        std::optional<Copy> refusal{};
        std::optional<QString> refusalCode{};
        std::optional<Copy> warning{};
        std::optional<Copy> note{};
        bool operator==(const Undo&) const = default;
    };
    struct Failure {
        QString code;
        QString text;
        bool operator==(const Failure&) const = default;
    };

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
    // Kind of change and operation within it; the server's vocabulary.
    QString family{};
    QString op{};
    Copy title{};
    QList<Line> lines{};
    // A sample of the things affected; `itemsTotal` counts them all.
    QList<Item> items{};
    qint64 itemsTotal = 0;
    std::optional<Choices> choices{};
    // The option the server recorded as chosen.
    std::optional<QString> choice{};
    bool irreversible = false;
    // The details changed since the proposal was first made.
    bool changed = false;
    std::optional<QDateTime> expiresAt{};
    std::optional<Progress> progress{};
    // The moment of the current retry offer.
    std::optional<QDateTime> retryAt{};
    QString locale = QStringLiteral("en");
    std::optional<Undo> undo{};
    std::optional<Copy> receipt{};
    std::optional<Failure> error{};
    // Of "library", "subjects", "cards", "plan", "structure", "settings": each once, in that order.
    QList<QString> areas{};
    QList<QString> setIds{};

    // The card a payload carries: nothing without a payload or when it is not an action proposal.
    static std::optional<ChatActionProposal> parse(const std::optional<ChatMessagePayload>& payload);
    // The same over a bare dictionary ("kind" is checked here too).
    static std::optional<ChatActionProposal> decodeFields(const AnyCodable::Object& raw);
    // Whether the incoming card is an older revision ("rev") of a proposal card than the existing
    // one; only "kind" and "rev" are read. Equal revisions are not older.
    static bool isOlderRevision(const std::optional<ChatMessagePayload>& incoming,
                                const std::optional<ChatMessagePayload>& existing);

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
