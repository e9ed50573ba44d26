#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class AssessmentProposalCard;
class AssistantTypingIndicator;
class ChatActionCard;
class ChatPanel;
class ChatSurfaceHintChips;
class ChatViewModel;
class FileSearchConfirmCard;
class MarkdownText;
class SorvelButton;
class SorvelKeyedBox;
class SorvelKeyedSlot;
class ThemedText;

// What a message row asks of its screen.
class ChatMessageRowHost {
public:
    virtual ~ChatMessageRowHost() = default;
    virtual ChatViewModel& chatModel() = 0;
    // Whether the screen's host opens the other places of the subject: without it no control
    // offers one (a chip or an open button would do nothing).
    virtual bool opensSurfaces() const = 0;
    virtual void openSurface(SubjectTab tab) = 0;
    // The field where the learner writes the next question.
    virtual QWidget* composerField() const = 0;
    virtual void beginEdit(const ChatMessage& message) = 0;
    virtual void openCitation(const ChatCitation& citation, const QString& setId) = 0;
    virtual void openLink(const QUrl& url) = 0;
    // The option picked on a message's choices card.
    virtual std::optional<QString> selectedChoice(const QString& messageId) const = 0;
    virtual void setSelectedChoice(const QString& messageId, const std::optional<QString>& optionId) = 0;
    // A row made the card of a suggested change: the host tells it when the app comes back to the
    // front.
    virtual void actionCardMade(ChatActionCard* card) = 0;
};

// One message of the conversation as a bubble: the role, the text (markdown with math for the
// tutor, a typing indicator while its answer has not started), attachments, citations, the card of
// its payload, a file offer, chips to other places, and its send state. Made once per message id;
// a new value updates it in place: each part is made once and takes the values it shows (a
// streaming text only sets the text, a choice picked sets the choices' states), a part is made
// again only when what it lists changes, and the cards keep their own state.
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
    void render();
    void renderBody();
    void renderAttachments();
    void renderCitations();
    void renderPayloadCard();
    void renderChoices(const ChatUiPayload::Choices& choices);
    void choose(const QString& optionId);
    void renderOfferCard();
    void renderHints();
    void renderSendState();
    // The part of the bubble that holds one kind of content, in the bubble's order.
    QVBoxLayout* slot(QWidget*& holder, int top = 0);
    // Puts `part` alone in `holder` (none: empties it); the parts it held stay, hidden.
    void place(QWidget* holder, QWidget* part);
    // The assessment card of the message as it is now.
    ChatUiAssessmentProposal currentAssessment() const;

    ChatMessageRowHost& host_;
    Inputs inputs_;
    ChatPanel* bubble_;
    QVBoxLayout* items_;
    ThemedText* role_;
    QWidget* body_ = nullptr;
    QPointer<AssistantTypingIndicator> typing_;
    QPointer<MarkdownText> markdown_;
    QPointer<SorvelKeyedSlot> quote_;
    QPointer<ThemedText> text_;
    QWidget* attachments_ = nullptr;
    SorvelKeyedBox* attachmentChips_ = nullptr;
    std::optional<std::optional<QList<ChatAttachment>>> shownAttachments_;
    QWidget* citations_ = nullptr;
    SorvelKeyedBox* citationChips_ = nullptr;
    std::optional<std::optional<QList<ChatCitation>>> shownCitations_;
    QWidget* payload_ = nullptr;
    QPointer<ChatActionCard> actionCard_;
    QPointer<FileSearchConfirmCard> fileCard_;
    QPointer<AssessmentProposalCard> assessmentCard_;
    // The choices card, made once, with its options set in place.
    QPointer<QWidget> choicesCard_;
    SorvelKeyedBox* choiceRows_ = nullptr;
    QPointer<QWidget> summaryCard_;
    std::optional<ChatMessagePayload> shownPayload_;
    QWidget* offer_ = nullptr;
    SorvelKeyedSlot* offerCard_ = nullptr;
    QWidget* hints_ = nullptr;
    QPointer<ChatSurfaceHintChips> hintChips_;
    std::optional<std::optional<QList<ChatSurfaceHint>>> shownHints_;
    QWidget* sendState_ = nullptr;
    ThemedText* sending_ = nullptr;
    QWidget* failed_ = nullptr;
};

} // namespace sorvel
