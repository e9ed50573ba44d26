#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace sorvel {

class PreferencesStore;
class RandomSource;

// What the learner tapped on a suggested change's card.
struct ChatActionTap {
    // "confirm", "cancel" or "undo"; a Retry sends "confirm" with the offer's `retryAt`.
    QString decision;
    // The picked option's id.
    std::optional<QString> choice{};
    std::optional<QDateTime> retryAt{};
    bool operator==(const ChatActionTap&) const = default;
};

// Decision, choice and retry time in that order, each optional one with its presence first.
size_t qHash(const ChatActionTap& tap, size_t seed = 0);

// How the card goes on after a tap.
enum class ChatActionTapAnswer { done, pickOne, unavailable };

// The client operation id of a decision: the same for the same decision on the same proposal
// revision (and retry time) for 30 days from its first issue, across launches; "caop_" and a new
// lower-case UUID otherwise. The ledger lives in `preferences` under "sorvel.action.ops"; every call
// drops its expired and unreadable entries and writes it back. Not safe against concurrent callers.
QString chatActionOperationId(const QString& proposalId, const QString& decision, qint64 revision,
                              const std::optional<QDateTime>& retryAt, const PreferencesStore& preferences,
                              const QDateTime& now, RandomSource& random);

} // namespace sorvel
