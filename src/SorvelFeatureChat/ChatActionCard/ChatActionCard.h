#pragma once

#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardTime.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionTap.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

namespace sorvel {

class ChatActionCardBody;
class ChatCardShell;
class SorvelKeyedBox;

// The owner's handler of a decision: called on the GUI thread with the tap; it calls exactly one of
// the two callbacks, on the GUI thread, when the decision has been answered or has failed.
using ChatActionDecisionHandler = std::function<void(const ChatActionTap& tap,
                                                     std::function<void(ChatActionTapAnswer)> onAnswer,
                                                     std::function<void(std::exception_ptr)> onError)>;

// A suggested change in the chat: the presentation of the proposal inside a card shell, with the
// learner's pick (kept for the revision it was made for), one decision in flight at a time, and a
// local line for a decision that did not go through. The owner hands in every new proposal.
class ChatActionCard final : public QWidget {
    Q_OBJECT
public:
    ChatActionCard(ChatActionProposal card, ChatActionDecisionHandler onDecision, ChatActionCardClock clock,
                   QWidget* parent = nullptr);

    void setCard(const ChatActionProposal& card);
    const ChatActionProposal& card() const { return card_; }
    // The window became active again: the card's time jumps to the present.
    void sceneBecameActive();

    const QDateTime& now() const { return now_; }
    bool isBusy() const { return busy_; }
    const std::optional<QString>& localError() const { return localError_; }
    ChatActionCardPresentation presentation() const;
    // The option shown and sent as picked: the learner's pick for the current revision, else the
    // proposal's own choice.
    std::optional<QString> selectedOptionId() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct PickedChoice {
        qint64 revision = 0;
        QString id;
    };

    void render();
    void setNow(const QDateTime& now);
    void confirm();
    void send(const ChatActionTap& tap);
    void finish(const std::optional<QString>& error);
    // A footer row's view, made once for its key; the footer's update sets the row's values on it.
    QWidget* rowView(const ChatActionCardPresentation::Row& row);

    ChatActionProposal card_;
    ChatActionDecisionHandler onDecision_;
    QDateTime now_;
    std::optional<PickedChoice> picked_;
    bool busy_ = false;
    std::optional<QString> localError_;
    std::optional<ChatActionCardPresentation> rendered_;
    bool renderedBusy_ = false;
    ChatCardShell* shell_;
    ChatActionCardBody* body_;
    SorvelKeyedBox* footer_;
    ChatActionCardTime* time_;
};

} // namespace sorvel
