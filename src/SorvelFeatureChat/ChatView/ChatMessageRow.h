#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class AssessmentProposalCard;
class ChatActionCard;
class ChatPanel;
class ChatViewModel;
class FileSearchConfirmCard;
class MarkdownText;

// What a message row asks of its screen.
class ChatMessageRowHost {
public:
    virtual ~ChatMessageRowHost() = default;
    virtual ChatViewModel& chatModel() = 0;
    virtual void openSurface(SubjectTab tab) = 0;
    virtual void beginEdit(const ChatMessage& message) = 0;
    virtual void openCitation(const ChatCitation& citation, const QString& setId) = 0;
    virtual void openLink(const QUrl& url) = 0;
    // The option picked on a message's choices card.
    virtual std::optional<QString> selectedChoice(const QString& messageId) const = 0;
    virtual void setSelectedChoice(const QString& messageId, const std::optional<QString>& optionId) = 0;
};

// One message of the conversation as a bubble: the role, the text (markdown with math for the
// tutor, a typing indicator while its answer has not started), attachments, citations, the card of
// its payload, a file offer, chips to other places, and its send state. Made once per message id;
// a new value updates it in place (a streaming text only sets the text) and the cards keep their
// own state.
class ChatMessageRow final : public QWidget {
    Q_OBJECT
public:
    // Everything the row draws from; it redraws only when this changes.
    struct Inputs {
        ChatMessage message;
        // The newest message that is not pending: its file cards announce their arrival.
        bool newestSettled = false;
        // How a "file_choice" card is drawn (superseded once the learner wrote after it).
        std::optional<ChatUiFileChoice> fileChoiceDisplay{};
        // This message carries the newest file offer, drawn under it.
        bool showsOfferCard = false;
        std::optional<QString> selectedChoice{};
        bool operator==(const Inputs&) const = default;
    };

    ChatMessageRow(ChatMessageRowHost& host, Inputs inputs, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const ChatMessage& message() const { return inputs_.message; }
    // The bubble's menu: "Edit" for the learner's own settled messages.
    bool offersEdit() const;
    void showContextMenu(const QPoint& at);

    // The tutor's reply has not started: it shows the typing indicator.
    static bool isAwaitingReply(const ChatMessage& message);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();
    void fill();
    void addBody();
    void addAttachments();
    void addCitations();
    void addPayloadCard();
    void addOfferCard();
    void addHints();
    void addSendState();
    // The assessment card of the message as it is now.
    ChatUiAssessmentProposal currentAssessment() const;

    ChatMessageRowHost& host_;
    Inputs inputs_;
    ChatPanel* bubble_;
    QVBoxLayout* items_;
    QPointer<MarkdownText> markdown_;
    QPointer<ChatActionCard> actionCard_;
    QPointer<FileSearchConfirmCard> fileCard_;
    QPointer<FileSearchConfirmCard> offerCard_;
    QPointer<AssessmentProposalCard> assessmentCard_;
};

} // namespace sorvel
