/*
 * Draws one chat message as a bubble and passes what the learner does in it to the host and the
 * view model. The constructor lays out a fixed column of slots, and render() fills or hides each
 * from inputs_. New state enters through setInputs(), which renders again; most widgets are made
 * on first need and then updated in place, so a streaming answer does not rebuild the row.
 * Callbacks that outlive a render read inputs_ or the card when they run, or hold copies, and
 * guard the view model with a QPointer.
 */
#include "SorvelFeatureChat/ChatView/ChatMessageRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCard.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"
#include "SorvelFeatureChat/ChatView/AssessmentProposalCard.h"
#include "SorvelFeatureChat/ChatView/AssistantTypingIndicator.h"
#include "SorvelFeatureChat/ChatView/ChatSurfaceHintChips.h"
#include "SorvelFeatureChat/ChatView/CitationChip.h"
#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"
#include "SorvelFeatureChat/ChatView/FlowTokensView.h"
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"
#include "SorvelFeatureChat/ReaderAnswer/ExcerptQuote.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

// An unset flag counts as false, because an empty optional does not equal true.
bool isSet(const std::optional<bool>& flag) { return flag == true; }

// Gives an empty string without a payload or a kind, so comparing the result with a kind name
// simply fails.
QString payloadKind(const ChatMessage& message) { return message.ui ? message.ui->kind().value_or(QString()) : QString(); }

// A row of chips that scrolls sideways when it is wider than the bubble.
QHBoxLayout* chipRow(QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

} // namespace

// True for a pending assistant message with nothing to read yet: blank text, or a lone ellipsis
// while it is not streaming. Once streaming, "…" counts as the start of the answer and is shown as
// text.
bool ChatMessageRow::isAwaitingReply(const ChatMessage& message)
{
    if (message.role != ChatRole::assistant || !isSet(message.pending))
        return false;
    return message.text.trimmed().isEmpty() || (!isSet(message.streaming) && message.text == QStringLiteral("\u2026"));
}

// The side of the bubble is settled here from the role and not looked at again, while colours and
// contents follow inputs_. The order of the slot() calls below is the order of the parts in the
// bubble.
ChatMessageRow::ChatMessageRow(ChatMessageRowHost& host, Inputs inputs, QWidget* parent)
    : QWidget(parent), host_(host), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.message.") + inputs_.message.id);
    const bool mine = inputs_.message.role == ChatRole::user;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The colours are given as functions that read inputs_, so a message that fails later can
    // change its border; render() asks the bubble to repaint for that.
    bubble_ = new ChatPanel(
        [this] { return inputs_.message.role == ChatRole::user ? Colors::accentTint() : Colors::surface(); },
        [this]() -> std::optional<ThemeColor> {
            if (inputs_.message.role == ChatRole::user)
                return Colors::accentSoft();
            return isSet(inputs_.message.failed) ? Colors::destructive().opacity(0.5) : Colors::border();
        },
        14, this);
    bubble_->setObjectName(QStringLiteral("chat.bubble"));
    items_ = new QVBoxLayout(bubble_);
    items_->setContentsMargins(16, 16, 16, 16);
    items_->setSpacing(6);
    // The stretch stands on the side away from the speaker, pushing the user's bubble to the
    // trailing edge and the others to the leading one. At 1 to 4 the bubble gets about four fifths
    // of the width.
    if (mine)
        row->addStretch(1);
    row->addWidget(bubble_, 4);
    if (!mine)
        row->addStretch(1);

    role_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
    items_->addWidget(role_);
    slot(body_);
    // The attachments by their place in the message, each kept while it shows the same.
    auto* attached = new QWidget;
    QHBoxLayout* attachedRow = chipRow(attached);
    attachmentChips_ = new SorvelKeyedBox(Qt::Horizontal);
    attachmentChips_->setSpacing(attachedRow->spacing());
    attachedRow->addWidget(attachmentChips_);
    attachedRow->addStretch(1);
    // The holder given to the slot stays for good; render steps change the chips inside it and the
    // visibility of the slot.
    slot(attachments_)->addWidget(attached);
    // The citations by what they cite: one that comes or goes leaves the other chips as they are.
    auto* chips = new QWidget;
    QHBoxLayout* chipsRow = chipRow(chips);
    citationChips_ = new SorvelKeyedBox(Qt::Horizontal);
    citationChips_->setSpacing(chipsRow->spacing());
    chipsRow->addWidget(citationChips_);
    chipsRow->addStretch(1);
    slot(citations_)->addWidget(chips);
    // The cards stand a little apart from what is above them.
    slot(payload_, 6);
    // The file offer: the keyboard on it, as it goes, goes on to the question being written.
    slot(offer_, 6)->addWidget(offerCard_ = new SorvelKeyedSlot);
    offerCard_->setEmptyStop(host_.composerField());
    slot(hints_);
    slot(sendState_);
    render();
}

// Makes one section of the bubble, stores it in the member passed by reference and returns its
// column. The section starts hidden, so a part that has nothing to show takes no room until a
// render step shows it.
QVBoxLayout* ChatMessageRow::slot(QWidget*& holder, int top)
{
    holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, top, 0, 0);
    column->setSpacing(6);
    holder->hide();
    items_->addWidget(holder);
    return column;
}

// Makes `part` the one visible widget of a slot, or hides the slot when it is null. The cast
// relies on the holder having been made by slot(), which gives it a QVBoxLayout.
void ChatMessageRow::place(QWidget* holder, QWidget* part)
{
    auto* column = static_cast<QVBoxLayout*>(holder->layout());
    // Goes backwards because removing an item shifts those after it.
    for (int i = column->count() - 1; i >= 0; --i)
        if (QWidget* shown = column->itemAt(i)->widget(); shown && shown != part) {
            // Taken out of the layout and hidden but not deleted: the member still points to it,
            // and a later render may place it again.
            column->removeWidget(shown);
            shown->hide();
        }
    // A part already in the column is not added twice, so placing the same one on every render
    // costs little.
    if (part && column->indexOf(part) < 0)
        column->addWidget(part);
    if (part)
        part->show();
    holder->setVisible(part != nullptr);
}

void ChatMessageRow::setInputs(const Inputs& inputs)
{
    // Equal inputs stop here, which spares all the render steps when the owner sets the same state
    // again.
    if (inputs == inputs_)
        return;
    inputs_ = inputs;
    render();
}

// Editing is offered on the user's own messages once they have been sent: neither pending nor
// failed.
bool ChatMessageRow::offersEdit() const
{
    const ChatMessage& m = inputs_.message;
    return m.role == ChatRole::user && !isSet(m.pending) && !isSet(m.failed);
}

void ChatMessageRow::contextMenuEvent(QContextMenuEvent* event)
{
    showContextMenu(event->globalPos());
    event->accept();
}

void ChatMessageRow::showContextMenu(const QPoint& at)
{
    if (!offersEdit())
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chat.message.menu"));
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(IconProvider::icon(QStringLiteral("pencil")), chatTr("Edit"));
    edit->setObjectName(QStringLiteral("chat.message.edit"));
    // The message is read when the action is chosen, so an update that came while the menu was
    // open is the one edited.
    connect(edit, &QAction::triggered, this, [this] { host_.beginEdit(inputs_.message); });
    menu->popup(at);
}

// Each step fills its own slot from inputs_. The steps for attachments, citations and hints
// remember what they last showed and return early when it is unchanged.
void ChatMessageRow::render()
{
    const ChatMessage& m = inputs_.message;
    // The bubble's colours depend on the role and the failed flag, and nothing else tells it that
    // inputs_ changed.
    bubble_->update();
    role_->setText(m.role == ChatRole::user ? chatTr("You") : chatTr("Assistant"));
    renderBody();
    renderAttachments();
    renderCitations();
    renderPayloadCard();
    renderOfferCard();
    renderHints();
    renderSendState();
}

// Picks one widget for the message's text: the typing indicator, nothing, markdown, a quote or
// plain text. The order matters: waiting comes before everything else, and the excerpt markers are
// looked for outside assistant messages. Each widget is kept once made, so switching between them
// goes through place() alone.
void ChatMessageRow::renderBody()
{
    const ChatMessage& m = inputs_.message;
    ChatViewModel& model = host_.chatModel();
    QWidget* shown = nullptr;
    if (isAwaitingReply(m)) {
        if (!typing_)
            typing_ = new AssistantTypingIndicator(model.services().clock);
        // When the answer begins, place() hides the indicator, and its hide event stops its
        // timers.
        shown = typing_;
    } else if (payloadKind(m) == u"file_choice" || hasActionProposal(m)) {
        // For these messages the card in the payload slot stands for the text, so the body slot is
        // hidden.
        shown = nullptr;
    } else if (m.role == ChatRole::assistant) {
        // A streaming answer only changes its text: the markdown view takes it as it is.
        if (!markdown_) {
            MarkdownTheme theme = MarkdownTheme::fromTokens();
            // Links go to the host, which decides where they open.
            theme.openLink = [this](const QUrl& url) { host_.openLink(url); };
            markdown_ = new MarkdownText(m.text, TextStyle::body, Weight::regular, Colors::textPrimary(), theme);
            markdown_->setObjectName(QStringLiteral("chat.message.text"));
        } else {
            markdown_->setText(m.text);
        }
        shown = markdown_;
    } else if (const auto excerpt = ReaderAnswerMessageRow::parseExcerptPrompt(m.text)) {
        // A question asked from a PDF selection is sent with its markers; the learner reads it as a
        // quote, keyed by the excerpt it quotes.
        if (!quote_)
            quote_ = new SorvelKeyedSlot;
        ExcerptQuote::showIn(quote_, excerpt, QStringLiteral("chat.message.quote"));
        shown = quote_;
    } else {
        if (!text_) {
            text_ = chatText(QString(), TextStyle::body, Weight::regular, Colors::textPrimary());
            text_->setObjectName(QStringLiteral("chat.message.text"));
        }
        text_->setText(m.text);
        shown = text_;
    }
    place(body_, shown);
}

void ChatMessageRow::renderAttachments()
{
    const auto& attachments = inputs_.message.attachments;
    // A streaming message renders again with each piece of text; without this test its previews
    // would be gone through each time. The slot starts hidden, so an early return on the first
    // render leaves it so.
    if (shownAttachments_ == attachments)
        return;
    shownAttachments_ = attachments;
    // No list and an empty list look the same: no chips and a hidden slot.
    const QList<ChatAttachment> shown = attachments.value_or(QList<ChatAttachment>());
    ChatViewModel& model = host_.chatModel();
    // Keyed by place: each preview shows the attachment at its place, made again when it changes.
    attachmentChips_->setRows(
        shown, SorvelKeyedPiece::byPlace(),
        [model = QPointer<ChatViewModel>(&model)](const ChatAttachment& attachment) {
            // The model is tested at each use, since the preview may ask for its image after the
            // model has gone. The address known now is passed along at once; loadImage asks for it
            // later by the attachment's hash.
            return new ChatAttachmentPreview({.attachment = attachment, .imageURL = model ? model->photos().imageURL(attachment) : std::nullopt,
                                              .compact = false,
                                              .loadImage = [model](const QString& hash) {
                                                  if (model)
                                                      model->photos().loadImageURL(hash);
                                              },
                                              .fetcher = model ? model->services().imageFetcher : nullptr});
        },
        [](ChatAttachmentPreview& preview, const ChatAttachment& attachment) { return preview.attachment() == attachment; });
    attachments_->setVisible(!shown.isEmpty());
}

namespace {

// One citation of a message: a button that opens it where the chat can show it, else its chip
// alone; made again when what it shows changes.
class CitationRow final : public QWidget {
public:
    CitationRow(const ChatCitation& citation, const std::optional<QString>& label, const std::optional<QString>& subject,
                std::function<void(const ChatCitation&, const QString&)> open)
        : citation_(citation), label_(label), subject_(subject)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        // Without a subject there is nowhere to open the citation, so the chip stands alone and
        // cannot be pressed.
        if (!subject) {
            row->addWidget(new CitationChip(citation, label));
            return;
        }
        // The closure keeps its own copies, because the constructor's arguments are references
        // that end with the call.
        auto* button = new CitationButton(citation, label, [open = std::move(open), citation, setId = *subject] { open(citation, setId); });
        button->setObjectName(QStringLiteral("chat.citation.") + *subject);
        row->addWidget(button);
    }
    // Tells the box whether the row may stay. Label and subject are compared as well as the
    // citation, since both come from the model and can differ for the same citation.
    bool shows(const ChatCitation& citation, const std::optional<QString>& label, const std::optional<QString>& subject) const
    {
        return citation_ == citation && label_ == label && subject_ == subject;
    }

private:
    ChatCitation citation_;
    std::optional<QString> label_;
    std::optional<QString> subject_;
};

} // namespace

// Like the attachments, an unchanged list returns early. Otherwise the chips are matched by key,
// and a row is kept when shows() finds citation, label and subject unchanged.
void ChatMessageRow::renderCitations()
{
    const auto& citations = inputs_.message.citations;
    if (shownCitations_ == citations)
        return;
    shownCitations_ = citations;
    const QList<ChatCitation> shown = citations.value_or(QList<ChatCitation>());
    ChatViewModel& model = host_.chatModel();
    // Where a citation opens: its subject's viewer, when the chat has one.
    const auto subjectOf = [&model](const ChatCitation& citation) -> std::optional<QString> {
        // The citation's own subject comes first and the chat's is the fallback. Without a
        // citation source the result is empty, which turns the citation into a plain chip.
        const std::optional<QString> subject = citation.subjectId ? citation.subjectId : model.scope().setId();
        return model.dependencies().citationSource ? subject : std::nullopt;
    };
    const auto labelOf = [&model](const ChatCitation& citation) { return model.cards().fileChoiceLabel(citation.fileHash); };
    // Shown before its chips change, so the keyboard of a chip that goes can pass to a new one.
    if (!shown.isEmpty())
        citations_->show();
    // One source can be cited more than once, so repeated keys are numbered to keep the rows
    // apart.
    citationChips_->setRows(
        shown, SorvelKeyedPiece::numberingRepeats(citationKey),
        [this, subjectOf, labelOf](const ChatCitation& citation) {
            return new CitationRow(citation, labelOf(citation), subjectOf(citation),
                                   [this](const ChatCitation& cited, const QString& setId) { host_.openCitation(cited, setId); });
        },
        [subjectOf, labelOf](CitationRow& row, const ChatCitation& citation) {
            return row.shows(citation, labelOf(citation), subjectOf(citation));
        });
    citations_->setVisible(!shown.isEmpty());
}

// Shows the card that belongs to the message's payload. It parses the payload, drops the cards of
// other kinds, then creates or updates the one that fits and places it in the payload slot; each
// branch returns once its card is placed.
void ChatMessageRow::renderPayloadCard()
{
    const ChatMessage& m = inputs_.message;
    ChatViewModel& model = host_.chatModel();
    const std::optional<ChatUiPayload> payload = ChatUiPayload::fromMessage(m.ui);
    const QString kind = payloadKind(m);
    // A chat over several subjects draws file choices and action proposals alone. For another kind
    // all pointers below stay null, so any old card is dropped and the slot is hidden at the end.
    const bool drawn = payload && (!model.scope().isMultiSubject() || kind == u"file_choice" || kind == u"action_proposal");
    // The payload holds one alternative at a time, so at most one of these pointers is set. They
    // point into the local `payload`, so callbacks must copy what they need.
    const auto* proposal = drawn ? std::get_if<ChatActionProposal>(&payload->value) : nullptr;
    const auto* fileChoice = drawn ? std::get_if<ChatUiFileChoice>(&payload->value) : nullptr;
    const auto* assessment = drawn ? std::get_if<ChatUiAssessmentProposal>(&payload->value) : nullptr;
    const auto* choices = drawn ? std::get_if<ChatUiPayload::Choices>(&payload->value) : nullptr;
    const auto* summary = drawn ? std::get_if<ChatUiPlanSummary>(&payload->value) : nullptr;
    // A card of another kind than the payload's goes; one of the same kind takes the new payload.
    const auto drop = [](auto& card, bool keep) {
        // `card` is a reference to the member, which is cleared with the widget: the branches
        // below make a new card where the member is null.
        if (!keep) {
            discardWidget(card);
            card = nullptr;
        }
    };
    drop(actionCard_, proposal);
    drop(fileCard_, fileChoice);
    drop(assessmentCard_, assessment);
    // The plan summary is made for the payload it shows; the choices take a new payload in place.
    if (shownPayload_ != m.ui) {
        // Its labels and chips are fixed when it is made, so any change of the payload, a new
        // button label for instance, needs a new card.
        drop(summaryCard_, false);
        shownPayload_ = m.ui;
    }
    if (!choices) {
        drop(choicesCard_, false);
        // The rows box lives inside the choices card, so its pointer must go with it.
        choiceRows_ = nullptr;
    }
    // The callbacks below run long after this call, so they take a copy of the id and a guarded
    // pointer to the model instead of the local references.
    const QString messageId = m.id;
    const QPointer<ChatViewModel> safeModel(&model);

    if (proposal) {
        if (!actionCard_) {
            auto handler = [this, safeModel, messageId](const ChatActionTap& tap, std::function<void(ChatActionTapAnswer)> onAnswer,
                                                        std::function<void(std::exception_ptr)> onError) {
                // Sends the proposal the card holds at the tap, which setCard() may have replaced
                // since the handler was made.
                if (safeModel && actionCard_)
                    safeModel->cards().decideAction(messageId, actionCard_->card(), tap, std::move(onAnswer), std::move(onError));
            };
            actionCard_ = new ChatActionCard(*proposal, handler, ChatActionCardClock{model.services().clock});
            // Told once for each card made, not on updates.
            host_.actionCardMade(actionCard_);
        } else {
            actionCard_->setCard(*proposal);
        }
        place(payload_, actionCard_);
        return;
    }
    if (fileChoice) {
        const ChatUiFileChoice stored = *fileChoice;
        // What is shown may differ from what the message stores: the display version, when the
        // inputs carry one, takes its place on the card.
        const ChatUiFileChoice shown = inputs_.fileChoiceDisplay.value_or(stored);
        if (!fileCard_) {
            fileCard_ = new FileSearchConfirmCard(
                {.choice = shown, .changing = false, .announcesArrival = inputs_.newestSettled,
                 .onConfirm = [safeModel, messageId, this](const ChatFileChoicePick& pick, bool dontAskAgain,
                                                           std::function<void(std::exception_ptr)> done) {
                     // The answer is given against the choice stored in the message at that
                     // moment, read again here, and not against the display version or the one the
                     // card was made with.
                     const std::optional<ChatUiPayload> current = ChatUiPayload::fromMessage(inputs_.message.ui);
                     const auto* card = current ? std::get_if<ChatUiFileChoice>(&current->value) : nullptr;
                     if (safeModel && card)
                         safeModel->cards().confirmFileChoice(messageId, *card, pick, dontAskAgain, std::move(done));
                 },
                 .afterAnswer = [this] { return host_.composerField(); }});
        } else {
            fileCard_->setAnnouncesArrival(inputs_.newestSettled);
            fileCard_->setChoice(shown);
        }
        place(payload_, fileCard_);
        return;
    }
    if (assessment) {
        if (!assessmentCard_) {
            // The card outlives many payloads, so both decisions read the proposal through
            // currentAssessment() when pressed. If the host opens no surfaces, onOpenQuizzes is
            // left empty and the card hides that button.
            assessmentCard_ = new AssessmentProposalCard({
                .proposal = *assessment,
                .onConfirm = [this, safeModel, messageId](AssessmentProposalCard::Done done) {
                    if (safeModel && assessmentCard_)
                        safeModel->cards().confirmAssessmentProposal(messageId, currentAssessment(), std::move(done));
                },
                .onPickPathway = [this, safeModel, messageId](const QString& id, AssessmentProposalCard::Done done) {
                    if (safeModel && assessmentCard_)
                        safeModel->cards().pickAssessmentPathway(messageId, currentAssessment(), id, std::move(done));
                },
                .onOpenQuizzes = host_.opensSurfaces() ? std::function<void()>([this] { host_.openSurface(SubjectTab::quizzes); })
                                                       : std::function<void()>(),
            });
        } else {
            assessmentCard_->setProposal(*assessment);
        }
        place(payload_, assessmentCard_);
        return;
    }
    if (choices) {
        // Must come before place(), as it makes choicesCard_ on first use.
        renderChoices(*choices);
        place(payload_, choicesCard_);
        return;
    }
    if (summary) {
        if (!summaryCard_) {
            auto* card = new QWidget;
            card->setObjectName(QStringLiteral("chat.planSummary"));
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(8);
            column->addWidget(chatText(chatTr("Ready to generate"), TextStyle::caption, Weight::semibold, Colors::warningText()));
            column->addWidget(new FlowTokensView(summary->tokens));
            auto* run = new SorvelButton(summary->ctaLabel, SorvelPrimaryButtonStyle{});
            run->setObjectName(QStringLiteral("chat.planSummary.run"));
            run->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The copied summary cannot go stale, because a changed payload replaces the whole
            // card and this connection with it.
            connect(run, &QAbstractButton::clicked, this, [safeModel, messageId, summary = *summary] {
                if (safeModel)
                    safeModel->planBuilding().runPlanSummary(messageId, summary);
            });
            column->addWidget(run);
            if (summary->ctaDescription && !summary->ctaDescription->isEmpty())
                column->addWidget(chatText(*summary->ctaDescription, TextStyle::caption, Weight::regular, Colors::textSecondary()));
            summaryCard_ = card;
        }
        place(payload_, summaryCard_);
        return;
    }
    // Reached when no card is drawn, which hides the slot.
    place(payload_, nullptr);
}

namespace {

// One option of a choices card: its label and description, the whole row a button, outlined while
// it is the one picked.
class ChoiceRow final : public SorvelButton {
public:
    // The id sits in a shared string because the base class is built first: its outline function
    // needs the id before id_ exists. Both hold the same string, so when set() writes a new id the
    // outline follows.
    ChoiceRow(std::function<bool(const QString& id)> picked, std::function<void(const QString& id)> onChoose,
              std::shared_ptr<QString> id = std::make_shared<QString>())
        : SorvelButton(QString(), chatRowLook([] { return Colors::surfaceMuted(); }, QMarginsF(10, 8, 10, 8), 12, 0,
                                              [id, picked]() -> std::optional<ThemeColor> {
                                                  return picked(*id) ? std::optional(Colors::highlight()) : std::nullopt;
                                              })),
          id_(std::move(id))
    {
        auto* content = new QWidget;
        auto* texts = new QVBoxLayout(content);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        label_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
        texts->addWidget(label_);
        description_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        texts->addWidget(description_);
        setContent(content);
        // Reads the id at the press, so a row reused for another option reports the option it
        // shows now.
        connect(this, &QAbstractButton::clicked, this, [this, onChoose = std::move(onChoose)] { onChoose(*id_); });
    }

    // The option, and what is left: a choice made turns the others off and dims them.
    void set(const ChatUiChoiceOption& option, const std::optional<QString>& picked)
    {
        *id_ = option.id;
        setObjectName(QStringLiteral("chat.choice.") + option.id);
        setText(option.label);
        label_->setText(option.label);
        // A missing description and an empty one are treated alike, and the line takes no room.
        const bool described = option.description && !option.description->isEmpty();
        description_->setText(described ? *option.description : QString());
        description_->setVisible(described);
        const bool disabled = option.disabled == true;
        // Needs an action to run and no pick made yet, so the picked row itself is turned off too.
        setEnabled(!disabled && option.action && !picked);
        // With options a, b and c, where c is disabled, c is dimmed from the start. Picking a dims
        // b as well, while a is off but keeps its full strength.
        const bool dim = disabled || (picked && picked != option.id);
        // The effect is added once and belongs to the row. Passing null below deletes it, which
        // brings the row back to full strength when a pick is withdrawn.
        if (dim && !graphicsEffect()) {
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.5);
            setGraphicsEffect(effect);
        } else if (!dim && graphicsEffect()) {
            setGraphicsEffect(nullptr);
        }
        // The outline depends on the pick, which is kept outside the row, so the row has to be
        // told to repaint.
        update();
    }

private:
    std::shared_ptr<QString> id_;
    ThemedText* label_;
    ThemedText* description_;
};

} // namespace

// Makes the card on first use, then sets its rows from the payload and the current pick. Both new
// and kept rows go through the same `set`, so they cannot differ in how they show a pick.
void ChatMessageRow::renderChoices(const ChatUiPayload::Choices& choices)
{
    if (!choicesCard_) {
        auto* card = new ChatPanel(Colors::highlight().opacity(0.1), Colors::highlight().opacity(0.3), 14);
        card->setObjectName(QStringLiteral("chat.choices"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        column->addWidget(chatText(chatTr("Choose an option"), TextStyle::caption, Weight::semibold, Colors::warningText()));
        // The options by their ids: a pick or a new payload sets them in place.
        choiceRows_ = new SorvelKeyedBox;
        choiceRows_->setSpacing(column->spacing());
        column->addWidget(choiceRows_);
        choicesCard_ = card;
    }
    // This copy of the pick serves the one pass below. The function handed to each new row reads
    // inputs_ instead, since it is asked again at later paints.
    const auto set = [picked = inputs_.selectedChoice](ChoiceRow& row, const ChatUiChoiceOption& option) { row.set(option, picked); };
    choiceRows_->setRows(
        choices.options, SorvelKeyedPiece::numberingRepeats([](const ChatUiChoiceOption& option) { return option.id; }),
        [this, set](const ChatUiChoiceOption& option) {
            auto* row = new ChoiceRow([this](const QString& id) { return inputs_.selectedChoice == id; },
                                      [this](const QString& id) { choose(id); });
            set(*row, option);
            return row;
        },
        set);
}

// Records the pick with the host, then runs the option's action and takes the pick back if the
// action was not taken up. The option is looked up in the current payload, so a press on one that
// has gone does nothing.
void ChatMessageRow::choose(const QString& optionId)
{
    const QString messageId = inputs_.message.id;
    const std::optional<ChatUiPayload> payload = ChatUiPayload::fromMessage(inputs_.message.ui);
    const auto* choices = payload ? std::get_if<ChatUiPayload::Choices>(&payload->value) : nullptr;
    if (!choices)
        return;
    const auto option = std::find_if(choices->options.cbegin(), choices->options.cend(),
                                     [&optionId](const ChatUiChoiceOption& one) { return one.id == optionId; });
    // The host is asked and not inputs_, which changes only with setInputs(): a second press
    // before that would still see no pick there.
    if (option == choices->options.cend() || !option->action || host_.selectedChoice(messageId))
        return;
    // Set before the action starts, so the other options can turn off while it runs. `option`
    // points into the local payload and stays valid even if the host updates this row during the
    // call.
    host_.setSelectedChoice(messageId, option->id);
    ChatMessageRowHost* host = &host_;
    const QPointer<ChatMessageRow> self(this);
    host_.chatModel().planBuilding().runChoiceAction(*option->action, [self, host, messageId](bool taken) {
        // The host is touched only while the row still exists, as the row is what holds the
        // reference to it. Clearing the pick makes the options available for another try.
        if (self && !taken)
            host->setSelectedChoice(messageId, std::nullopt);
    });
}

// Reads the proposal from the message as it is now. If the payload is no longer an assessment, the
// result is an empty proposal.
ChatUiAssessmentProposal ChatMessageRow::currentAssessment() const
{
    if (const auto payload = ChatUiPayload::fromMessage(inputs_.message.ui))
        if (const auto* proposal = std::get_if<ChatUiAssessmentProposal>(&payload->value))
            return *proposal;
    return {};
}

// Shows the file offer an assistant message can carry beside its payload, when the inputs allow
// it. The offer is wrapped as a file choice, so it uses the same card as a file choice payload.
void ChatMessageRow::renderOfferCard()
{
    const ChatMessage& m = inputs_.message;
    const std::optional<AnyCodable::Object> offer =
        m.role == ChatRole::assistant && inputs_.showsOfferCard ? ChatUiFileChoice::fromFileOffer(m.fileOffer) : std::nullopt;
    std::optional<ChatUiFileChoice> card = offer ? std::optional(ChatUiFileChoice{*offer}) : std::nullopt;
    // An offer of the kind "change", or one without options, gets no card here, and the slot is
    // hidden.
    if (card && (card->offerKind() == QStringLiteral("change") || card->options().isEmpty()))
        card.reset();
    // One card while the message carries the offer, taking each new value of it in place.
    offerCard_->setPart(
        card, [](const ChatUiFileChoice&) { return QStringLiteral("offer"); },
        [this, messageId = m.id](const ChatUiFileChoice& choice) {
            const QPointer<ChatViewModel> safeModel(&host_.chatModel());
            return new FileSearchConfirmCard(
                {.choice = choice, .changing = false, .announcesArrival = inputs_.newestSettled,
                 .onConfirm = [safeModel, messageId, choice](const ChatFileChoicePick& pick, bool dontAskAgain,
                                                             std::function<void(std::exception_ptr)> done) {
                     if (safeModel)
                         safeModel->cards().confirmFileChoice(messageId, choice, pick, dontAskAgain, std::move(done));
                 },
                 .afterAnswer = [this] { return host_.composerField(); }});
        },
        [this](FileSearchConfirmCard& shown, const ChatUiFileChoice& choice) {
            shown.setAnnouncesArrival(inputs_.newestSettled);
            shown.setChoice(choice);
        });
    // The slot's visibility is set here because the keyed slot inside it stays in place even when
    // it is empty.
    offer_->setVisible(card.has_value());
}

// Shows chips that lead to other surfaces under a settled assistant message. The host must be able
// to open them, the chat must cover one subject, the payload must not be a plan summary, and the
// hints must give at least one chip.
void ChatMessageRow::renderHints()
{
    const ChatMessage& m = inputs_.message;
    const auto payload = ChatUiPayload::fromMessage(m.ui);
    const bool shows = host_.opensSurfaces() && m.role == ChatRole::assistant && !isSet(m.pending)
        && !host_.chatModel().scope().isMultiSubject()
        && !(payload && std::holds_alternative<ChatUiPlanSummary>(payload->value))
        && !ChatSurfaceHintChips::chips(m.surfaceHints).isEmpty();
    // The outer optional says whether chips show, the inner one is the message's own value. Hidden
    // chips and a message without hints therefore stay distinct in the comparison below.
    const std::optional<std::optional<QList<ChatSurfaceHint>>> wanted =
        shows ? std::optional(m.surfaceHints) : std::nullopt;
    if (wanted == shownHints_)
        return;
    shownHints_ = wanted;
    // The chips are made once and take new hints in place.
    if (shows && !hintChips_)
        hintChips_ = new ChatSurfaceHintChips(m.surfaceHints, [this](SubjectTab tab) { host_.openSurface(tab); });
    else if (shows)
        hintChips_->setHints(m.surfaceHints);
    // Hidden chips are kept for later, when they only need new hints.
    place(hints_, shows ? hintChips_.data() : nullptr);
}

// Shows the sending line and the failure line by their flags. place() is not used, since it leaves
// one part visible in a slot and the two flags are read independently here. Each line is made the
// first time it is needed and then shown or hidden.
void ChatMessageRow::renderSendState()
{
    const ChatMessage& m = inputs_.message;
    const bool sending = isSet(m.pending);
    const bool failed = isSet(m.failed);
    if (sending && !sending_) {
        sending_ = chatText(chatTr("Sending..."), TextStyle::caption2, Weight::regular, Colors::textSecondary());
        sending_->setObjectName(QStringLiteral("chat.message.sending"));
        // Above the failure line, whichever came first.
        static_cast<QVBoxLayout*>(sendState_->layout())->insertWidget(0, sending_);
    }
    if (failed && !failed_) {
        failed_ = new QWidget;
        auto* row = new QHBoxLayout(failed_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("exclamationmark.circle.fill"),
                                      [] { return Theme::Typography::font(TextStyle::caption2); }, Colors::destructive()));
        auto* text = chatText(chatTr("Failed to send"), TextStyle::caption2, Weight::regular, Colors::dangerText());
        text->setObjectName(QStringLiteral("chat.message.failed"));
        text->setWrap(false);
        row->addWidget(text);
        auto* retry = new SorvelButton(chatTr("Retry"), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::caption2;
            look.weight = Weight::semibold;
            look.labelColor = Colors::accentText();
            return look;
        });
        retry->setObjectName(QStringLiteral("chat.message.retry"));
        // The id is read at the press and the model is tested first, as the button may outlast it.
        connect(retry, &QAbstractButton::clicked, this, [this, model = QPointer<ChatViewModel>(&host_.chatModel())] {
            if (model)
                model->retryFailedMessage(inputs_.message.id);
        });
        row->addWidget(retry);
        row->addStretch(1);
        sendState_->layout()->addWidget(failed_);
    }
    if (sending_)
        sending_->setVisible(sending);
    if (failed_)
        failed_->setVisible(failed);
    // With neither line showing, the whole slot goes, so it adds no spacing at the foot of the
    // bubble.
    sendState_->setVisible(sending || failed);
}

} // namespace sorvel

#include "moc_ChatMessageRow.cpp"
