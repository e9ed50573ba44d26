#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <variant>

namespace sorvel {

// What one suggested-change card shows, computed afresh from the proposal, the learner's pick, the
// card's time and whether it can send decisions. The card draws nothing that is not here.
struct ChatActionCardPresentation {
    enum class Tone { caution, critical, muted };
    enum class Action { confirm, cancel, retry, undo };

    struct Note {
        QString text;
        Tone tone = Tone::muted;
        bool operator==(const Note&) const = default;
    };

    struct Details {
        struct Option {
            QString id;
            QString label;
            std::optional<QString> detail{};
            // Only on an option that cannot be taken.
            std::optional<QString> reason{};
            bool available = false;
            bool selected = false;
            bool operator==(const Option&) const = default;
        };

        QString title;
        QList<ChatActionProposal::Line> lines;
        QList<ChatActionProposal::Item> items;
        std::optional<QString> prompt{};
        QList<Option> options;

        static Details make(const ChatActionProposal& card, const std::optional<QString>& picked);
        bool operator==(const Details&) const = default;
    };

    // One line of the card's footer.
    struct Row {
        struct Status {
            QString text;
            bool operator==(const Status&) const = default;
        };
        struct Progress {
            qint64 done = 0;
            qint64 total = 0;
            bool operator==(const Progress&) const = default;
        };
        std::variant<Note, Status, Progress, Action> value;
        bool operator==(const Row&) const = default;
    };

    // The proposal's state, or "expired" once an open proposal has reached its expiry.
    QString state;
    Details details;
    std::optional<QString> changed{};
    std::optional<QString> status{};
    std::optional<ChatActionProposal::Progress> progress{};
    std::optional<QString> error{};
    std::optional<QString> receipt{};
    std::optional<QString> refusal{};
    std::optional<QString> undoWarning{};
    std::optional<QString> undoNote{};
    std::optional<QString> cannotUndo{};
    std::optional<QString> pickNote{};
    // A choice is required and no available option is picked.
    bool needsPick = false;
    // At most one kind: [confirm, cancel], [retry], [undo] or none.
    QList<Action> actions;

    static ChatActionCardPresentation make(const ChatActionProposal& card, const std::optional<QString>& picked,
                                           const QDateTime& now, bool canDecide);
    // The footer: notes, status, progress and the buttons, in drawing order.
    QList<Row> rows() const;
    // The card's line for a decision that failed to send: a connectivity sentence for a transport
    // failure, else that the change cannot be made now.
    static QString errorText(const std::exception_ptr& error);

    bool operator==(const ChatActionCardPresentation&) const = default;
};

// A message whose payload reads as a suggested change: its card stands for its text.
bool hasActionProposal(const ChatMessage& message);

} // namespace sorvel
