#include "SorvelFeatureChat/ChatView/ChatMessageRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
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
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

bool isSet(const std::optional<bool>& flag) { return flag == true; }

QString payloadKind(const ChatMessage& message) { return message.ui ? message.ui->kind().value_or(QString()) : QString(); }

// Detaches a kept widget from the layout so clearing it spares the widget.
template <class T>
void spare(QVBoxLayout* layout, const QPointer<T>& widget)
{
    if (widget)
        layout->removeWidget(widget);
}

// A row of chips that scrolls sideways when it is wider than the bubble.
QHBoxLayout* chipRow(QVBoxLayout* items)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    items->addLayout(row);
    return row;
}

} // namespace

bool ChatMessageRow::isAwaitingReply(const ChatMessage& message)
{
    if (message.role != ChatRole::assistant || !isSet(message.pending))
        return false;
    return message.text.trimmed().isEmpty() || (!isSet(message.streaming) && message.text == QStringLiteral("\u2026"));
}

ChatMessageRow::ChatMessageRow(ChatMessageRowHost& host, Inputs inputs, QWidget* parent)
    : QWidget(parent), host_(host), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.message.") + inputs_.message.id);
    const bool mine = inputs_.message.role == ChatRole::user;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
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
    if (mine)
        row->addStretch(1);
    row->addWidget(bubble_, 4);
    if (!mine)
        row->addStretch(1);
    rebuild();
}

void ChatMessageRow::setInputs(const Inputs& inputs)
{
    if (inputs == inputs_)
        return;
    // A streaming answer only changes its text: the markdown view takes it as it is.
    Inputs textOnly = inputs_;
    textOnly.message.text = inputs.message.text;
    textOnly.message.streaming = inputs.message.streaming;
    const bool onlyText = textOnly == inputs && markdown_ && isAwaitingReply(inputs_.message) == isAwaitingReply(inputs.message);
    inputs_ = inputs;
    if (onlyText) {
        markdown_->setText(inputs_.message.text);
        return;
    }
    rebuild();
}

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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(IconProvider::icon(QStringLiteral("pencil")), chatTr("Edit"));
    edit->setObjectName(QStringLiteral("chat.message.edit"));
    connect(edit, &QAction::triggered, this, [this] { host_.beginEdit(inputs_.message); });
    menu->popup(at);
}

void ChatMessageRow::rebuild()
{
    fill();
    showChatLayout(items_);
}

void ChatMessageRow::fill()
{
    spare(items_, actionCard_);
    spare(items_, fileCard_);
    spare(items_, offerCard_);
    spare(items_, assessmentCard_);
    clearLayout(items_);
    markdown_ = nullptr;
    bubble_->update();
    const ChatMessage& m = inputs_.message;
    auto* role = chatText(m.role == ChatRole::user ? chatTr("You") : chatTr("Assistant"), TextStyle::caption,
                          Weight::regular, Colors::textSecondary());
    items_->addWidget(role);
    addBody();
    addAttachments();
    addCitations();
    addPayloadCard();
    addOfferCard();
    addHints();
    addSendState();
}

void ChatMessageRow::addBody()
{
    const ChatMessage& m = inputs_.message;
    ChatViewModel& model = host_.chatModel();
    if (isAwaitingReply(m)) {
        items_->addWidget(new AssistantTypingIndicator(model.services().clock));
        return;
    }
    if (payloadKind(m) == u"file_choice" || hasActionProposal(m))
        return;
    if (m.role == ChatRole::assistant) {
        MarkdownTheme theme = MarkdownTheme::fromTokens();
        theme.openLink = [this](const QUrl& url) { host_.openLink(url); };
        markdown_ = new MarkdownText(m.text, TextStyle::body, Weight::regular, Colors::textPrimary(), theme);
        markdown_->setObjectName(QStringLiteral("chat.message.text"));
        items_->addWidget(markdown_);
        return;
    }
    // A question asked from a PDF selection is sent with its markers; the learner reads it as a quote.
    if (const auto excerpt = ReaderAnswerMessageRow::parseExcerptPrompt(m.text)) {
        items_->addWidget(new ExcerptQuote(*excerpt, QStringLiteral("chat.message.quote")));
        return;
    }
    auto* text = chatText(m.text, TextStyle::body, Weight::regular, Colors::textPrimary());
    text->setObjectName(QStringLiteral("chat.message.text"));
    items_->addWidget(text);
}

void ChatMessageRow::addAttachments()
{
    const auto& attachments = inputs_.message.attachments;
    if (!attachments || attachments->isEmpty())
        return;
    ChatViewModel& model = host_.chatModel();
    QHBoxLayout* row = chipRow(items_);
    for (const ChatAttachment& attachment : *attachments)
        row->addWidget(new ChatAttachmentPreview({.attachment = attachment, .imageURL = model.photos().imageURL(attachment), .compact = false,
                                                  .loadImage = [model = QPointer<ChatViewModel>(&model)](const QString& hash) {
                                                      if (model)
                                                          model->photos().loadImageURL(hash);
                                                  },
                                                  .fetcher = model.services().imageFetcher}));
    row->addStretch(1);
}

void ChatMessageRow::addCitations()
{
    const auto& citations = inputs_.message.citations;
    if (!citations || citations->isEmpty())
        return;
    ChatViewModel& model = host_.chatModel();
    QHBoxLayout* row = chipRow(items_);
    for (const ChatCitation& citation : *citations) {
        auto* chip = new CitationChip(citation, model.cards().fileChoiceLabel(citation.fileHash));
        const std::optional<QString> subject = citation.subjectId ? citation.subjectId : model.scope().setId();
        if (!model.dependencies().citationSource || !subject) {
            row->addWidget(chip);
            continue;
        }
        auto* button = new SorvelButton(chip->accessibleName(), [](const SorvelButton&) {
            ButtonLook look;
            look.setsFont = false;
            return look;
        });
        button->setContent(chip);
        button->setAccessibleName(chip->accessibleName());
        button->setObjectName(QStringLiteral("chat.citation.") + *subject);
        connect(button, &QAbstractButton::clicked, this, [this, citation, setId = *subject] { host_.openCitation(citation, setId); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

void ChatMessageRow::addPayloadCard()
{
    const ChatMessage& m = inputs_.message;
    ChatViewModel& model = host_.chatModel();
    const std::optional<ChatUiPayload> payload = ChatUiPayload::fromMessage(m.ui);
    const QString kind = payloadKind(m);
    const bool drawn = payload && (!model.scope().isMultiSubject() || kind == u"file_choice" || kind == u"action_proposal");
    const auto* proposal = drawn ? std::get_if<ChatActionProposal>(&payload->value) : nullptr;
    const auto* fileChoice = drawn ? std::get_if<ChatUiFileChoice>(&payload->value) : nullptr;
    const auto* assessment = drawn ? std::get_if<ChatUiAssessmentProposal>(&payload->value) : nullptr;
    if (!proposal) {
        discardWidget(actionCard_);
        actionCard_ = nullptr;
    }
    if (!fileChoice) {
        discardWidget(fileCard_);
        fileCard_ = nullptr;
    }
    if (!assessment) {
        discardWidget(assessmentCard_);
        assessmentCard_ = nullptr;
    }
    if (!drawn)
        return;
    const QString messageId = m.id;
    const QPointer<ChatViewModel> safeModel(&model);

    if (proposal) {
        if (!actionCard_) {
            auto handler = [this, safeModel, messageId](const ChatActionTap& tap, std::function<void(ChatActionTapAnswer)> onAnswer,
                                                        std::function<void(std::exception_ptr)> onError) {
                if (safeModel && actionCard_)
                    safeModel->cards().decideAction(messageId, actionCard_->card(), tap, std::move(onAnswer), std::move(onError));
            };
            actionCard_ = new ChatActionCard(*proposal, handler, ChatActionCardClock{model.services().clock});
        } else {
            actionCard_->setCard(*proposal);
        }
        items_->addSpacing(6);
        items_->addWidget(actionCard_);
        actionCard_->show();
        return;
    }
    if (fileChoice) {
        const ChatUiFileChoice stored = *fileChoice;
        const ChatUiFileChoice shown = inputs_.fileChoiceDisplay.value_or(stored);
        if (!fileCard_) {
            fileCard_ = new FileSearchConfirmCard(
                {.choice = shown, .changing = false, .announcesArrival = inputs_.newestSettled,
                 .onConfirm = [safeModel, messageId, this](const ChatFileChoicePick& pick, bool dontAskAgain,
                                                           std::function<void(std::exception_ptr)> done) {
                     const std::optional<ChatUiPayload> current = ChatUiPayload::fromMessage(inputs_.message.ui);
                     const auto* card = current ? std::get_if<ChatUiFileChoice>(&current->value) : nullptr;
                     if (safeModel && card)
                         safeModel->cards().confirmFileChoice(messageId, *card, pick, dontAskAgain, std::move(done));
                 }});
        } else {
            fileCard_->setAnnouncesArrival(inputs_.newestSettled);
            fileCard_->setChoice(shown);
        }
        items_->addSpacing(6);
        items_->addWidget(fileCard_);
        fileCard_->show();
        return;
    }
    if (assessment) {
        if (!assessmentCard_) {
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
                .onOpenQuizzes = [this] { host_.openSurface(SubjectTab::quizzes); },
            });
        } else {
            assessmentCard_->setProposal(*assessment);
        }
        items_->addSpacing(6);
        items_->addWidget(assessmentCard_);
        assessmentCard_->show();
        return;
    }
    if (const auto* choices = std::get_if<ChatUiPayload::Choices>(&payload->value)) {
        items_->addSpacing(6);
        auto* card = new ChatPanel(Colors::highlight().opacity(0.1), Colors::highlight().opacity(0.3), 14);
        card->setObjectName(QStringLiteral("chat.choices"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        column->addWidget(chatText(chatTr("Choose an option"), TextStyle::caption, Weight::semibold, Colors::warningText()));
        const std::optional<QString> picked = inputs_.selectedChoice;
        for (const ChatUiChoiceOption& option : choices->options) {
            auto* content = new QWidget;
            auto* texts = new QVBoxLayout(content);
            texts->setContentsMargins(0, 0, 0, 0);
            texts->setSpacing(2);
            texts->addWidget(chatText(option.label, TextStyle::subheadline, Weight::semibold, Colors::textPrimary()));
            if (option.description && !option.description->isEmpty())
                texts->addWidget(chatText(*option.description, TextStyle::caption, Weight::regular, Colors::textSecondary()));
            const bool isPicked = picked == option.id;
            auto* button = new SorvelButton(option.label,
                                            chatRowLook([] { return Colors::surfaceMuted(); }, QMarginsF(10, 8, 10, 8), 12, 0,
                                                        [isPicked]() -> std::optional<ThemeColor> {
                                                            return isPicked ? std::optional(Colors::highlight()) : std::nullopt;
                                                        }));
            button->setContent(content);
            button->setObjectName(QStringLiteral("chat.choice.") + option.id);
            const bool disabled = option.disabled == true;
            button->setEnabled(!disabled && option.action && !picked);
            if (disabled || (picked && !isPicked)) {
                auto* dim = new QGraphicsOpacityEffect(button);
                dim->setOpacity(0.5);
                button->setGraphicsEffect(dim);
            }
            connect(button, &QAbstractButton::clicked, this, [this, safeModel, messageId, option] {
                if (!option.action || host_.selectedChoice(messageId))
                    return;
                host_.setSelectedChoice(messageId, option.id);
                if (!safeModel)
                    return;
                ChatMessageRowHost* host = &host_;
                const QPointer<ChatMessageRow> self(this);
                safeModel->planBuilding().runChoiceAction(*option.action, [self, host, messageId](bool taken) {
                    if (self && !taken)
                        host->setSelectedChoice(messageId, std::nullopt);
                });
            });
            column->addWidget(button);
        }
        items_->addWidget(card);
        return;
    }
    if (const auto* summary = std::get_if<ChatUiPlanSummary>(&payload->value)) {
        items_->addSpacing(6);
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
        connect(run, &QAbstractButton::clicked, this, [safeModel, messageId, summary = *summary] {
            if (safeModel)
                safeModel->planBuilding().runPlanSummary(messageId, summary);
        });
        column->addWidget(run);
        if (summary->ctaDescription && !summary->ctaDescription->isEmpty())
            column->addWidget(chatText(*summary->ctaDescription, TextStyle::caption, Weight::regular, Colors::textSecondary()));
        items_->addWidget(card);
    }
}

ChatUiAssessmentProposal ChatMessageRow::currentAssessment() const
{
    if (const auto payload = ChatUiPayload::fromMessage(inputs_.message.ui))
        if (const auto* proposal = std::get_if<ChatUiAssessmentProposal>(&payload->value))
            return *proposal;
    return {};
}

void ChatMessageRow::addOfferCard()
{
    const ChatMessage& m = inputs_.message;
    const std::optional<AnyCodable::Object> offer =
        m.role == ChatRole::assistant && inputs_.showsOfferCard ? ChatUiFileChoice::fromFileOffer(m.fileOffer) : std::nullopt;
    const std::optional<ChatUiFileChoice> card = offer ? std::optional(ChatUiFileChoice{*offer}) : std::nullopt;
    if (!card || card->offerKind() == QStringLiteral("change") || card->options().isEmpty()) {
        discardWidget(offerCard_);
        offerCard_ = nullptr;
        return;
    }
    if (!offerCard_) {
        const QPointer<ChatViewModel> safeModel(&host_.chatModel());
        offerCard_ = new FileSearchConfirmCard(
            {.choice = *card, .changing = false, .announcesArrival = inputs_.newestSettled,
             .onConfirm = [safeModel, messageId = m.id, card = *card](const ChatFileChoicePick& pick, bool dontAskAgain,
                                                                      std::function<void(std::exception_ptr)> done) {
                 if (safeModel)
                     safeModel->cards().confirmFileChoice(messageId, card, pick, dontAskAgain, std::move(done));
             }});
    } else {
        offerCard_->setAnnouncesArrival(inputs_.newestSettled);
        offerCard_->setChoice(*card);
    }
    items_->addSpacing(6);
    items_->addWidget(offerCard_);
    offerCard_->show();
}

void ChatMessageRow::addHints()
{
    const ChatMessage& m = inputs_.message;
    if (m.role != ChatRole::assistant || isSet(m.pending) || host_.chatModel().scope().isMultiSubject())
        return;
    if (const auto payload = ChatUiPayload::fromMessage(m.ui); payload && std::holds_alternative<ChatUiPlanSummary>(payload->value))
        return;
    if (ChatSurfaceHintChips::chips(m.surfaceHints).isEmpty())
        return;
    items_->addWidget(new ChatSurfaceHintChips(m.surfaceHints, [this](SubjectTab tab) { host_.openSurface(tab); }));
}

void ChatMessageRow::addSendState()
{
    const ChatMessage& m = inputs_.message;
    if (isSet(m.pending)) {
        auto* sending = chatText(chatTr("Sending..."), TextStyle::caption2, Weight::regular, Colors::textSecondary());
        sending->setObjectName(QStringLiteral("chat.message.sending"));
        items_->addWidget(sending);
    }
    if (!isSet(m.failed))
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.circle.fill"),
                                  [] { return Theme::Typography::font(TextStyle::caption2); }, Colors::destructive()));
    auto* failed = chatText(chatTr("Failed to send"), TextStyle::caption2, Weight::regular, Colors::dangerText());
    failed->setObjectName(QStringLiteral("chat.message.failed"));
    failed->setWrap(false);
    row->addWidget(failed);
    auto* retry = new SorvelButton(chatTr("Retry"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption2;
        look.weight = Weight::semibold;
        look.labelColor = Colors::accentText();
        return look;
    });
    retry->setObjectName(QStringLiteral("chat.message.retry"));
    connect(retry, &QAbstractButton::clicked, this, [model = QPointer<ChatViewModel>(&host_.chatModel()), id = m.id] {
        if (model)
            model->retryFailedMessage(id);
    });
    row->addWidget(retry);
    row->addStretch(1);
    items_->addLayout(row);
}

} // namespace sorvel

#include "moc_ChatMessageRow.cpp"
