#include "SorvelFeatureChat/ChatView/ChatView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionCard.h"
#include "SorvelFeatureChat/ChatView/ChatFileChoiceStrip.h"
#include "SorvelFeatureChat/ChatView/CitationChip.h"
#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

// Tells the first of each id from its repeats as `order` grows by the firsts: the places in
// `order` in an open-addressed table at most half full, a few kilobytes for a long conversation,
// where a QHash of its ids cost a twentieth of its first show.
class FirstIds {
public:
    FirstIds(const QList<QString>& order, qsizetype count)
        : order_(order), places_(std::bit_ceil(size_t(std::max<qsizetype>(count, 1)) * 2), -1), mask_(places_.size() - 1)
    {
    }
    // True for an id not in `order` yet, which the caller appends next.
    bool isFirst(const QString& id)
    {
        for (size_t slot = qHash(id, QHashSeed::globalSeed()) & mask_;; slot = (slot + 1) & mask_) {
            const qsizetype place = places_[slot];
            if (place < 0) {
                places_[slot] = order_.size();
                return true;
            }
            if (order_.at(place) == id)
                return false;
        }
    }

private:
    const QList<QString>& order_;
    std::vector<qsizetype> places_;
    size_t mask_;
};

} // namespace

bool ChatView::isHiddenMessage(const ChatMessage& message)
{
    if (!message.ui)
        return false;
    const QString kind = message.ui->kind().value_or(QString());
    if (kind == u"action_outcome")
        return true;
    if (kind != u"file_choice")
        return false;
    const ChatUiFileChoice choice{message.ui->raw};
    return choice.state() == u"confirmed" && choice.searchedFiles().isEmpty();
}

ChatView::ChatView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.screen"));
    sorvelScreenStyle(this);
    model_ = std::make_unique<ChatViewModel>(inputs_.dependencies, inputs_.scope, inputs_.options, inputs_.services);
    // A message typed and not sent: a way out asks before it drops it. The request the chat opened
    // with, left as it was, is nobody's typing.
    const QString untyped = inputs_.untypedText.value_or(inputs_.options.initialComposerText.value_or(QString())).trimmed();
    auto* unsent = new UnsavedWork(this, [this, untyped] {
        const QString text = model_->screenState().composerText.trimmed();
        return !text.isEmpty() && text != untyped;
    });
    if (inputs_.keepsUnsentForTheSession)
        unsent->keptForTheSession();

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(24, 24, 24, 24);
    body->setSpacing(16);

    if (inputs_.showsNewChat) {
        auto* toolbar = new QHBoxLayout;
        toolbar->addStretch(1);
        newChat_ = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{}, this);
        newChat_->setSymbol(QStringLiteral("plus"));
        newChat_->setAccessibleName(chatTr("New chat"));
        newChat_->setObjectName(QStringLiteral("chat.newChat"));
        connect(newChat_, &QAbstractButton::clicked, this, [this] { model_->setOpensNewChat(true); });
        toolbar->addWidget(newChat_);
        body->addLayout(toolbar);
    }

    loading_ = new QWidget(this);
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary(), loading_));
    loadingRow->addWidget(chatText(chatTr("Loading..."), TextStyle::footnote, Weight::regular, Colors::textSecondary(), loading_));
    loadingRow->addStretch(1);
    loading_->setObjectName(QStringLiteral("chat.loading"));
    body->addWidget(loading_);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText(), this);
    error_->setObjectName(QStringLiteral("chat.error"));
    body->addWidget(error_);
    bannerRow_ = new QVBoxLayout;
    bannerRow_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(bannerRow_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("chat.messages"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll_);
    // A long conversation's bar runs the list's height: drawn in one go, it waits for Qt's
    // thread pool at every paint.
    drawScrollBarInBands(scroll_->verticalScrollBar());
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    empty_ = new SorvelEmptyState(chatTr("Ask anything about your uploads"),
                                  chatTr("Tap + to add a PDF, note or photo, then ask a question."),
                                  QStringLiteral("bubble.left.and.bubble.right"), {}, content);
    empty_->setObjectName(QStringLiteral("chat.empty"));
    list->addWidget(empty_);
    // Rows are made as they come into view, the newest first: a long conversation opens as fast as
    // a short one.
    rows_ = new SorvelLazyColumn(content);
    rows_->setSpacing(10);
    rows_->setKeepsEnd(true);
    list->addWidget(rows_);
    // Keeps the rows at the top of a conversation shorter than the view.
    list->addStretch(1);
    scroll_->setWidget(content);
    body->addWidget(scroll_, 1);
    QScrollBar* bar = scroll_->verticalScrollBar();
    scrollMotion_ = new MotionTimeline(0, this);
    connect(scrollMotion_, &MotionTimeline::valueChanged, bar, [bar](double value) { bar->setValue(int(std::lround(value))); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (!followsBottom_)
            return;
        if (scrollMotion_->isRunning())
            scrollMotion_->animateTo(maximum, scrollCurve());
        else
            bar->setValue(maximum);
    });
    // The learner's scroll stops the glide where the scroll goes: the action has moved the slider
    // but not yet the value, and the glide's old place would undo it.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        followsBottom_ = false;
        scrollMotion_->jumpTo(bar->sliderPosition());
    });

    strip_ = new ChatFileChoiceStrip([this] {
        if (stripChoice_)
            changeFileChoice(FileChoiceChange{stripChoice_->first, stripChoice_->second});
    }, this);
    // Its Change is a control at the bottom too: floating controls keep clear of it.
    sorvelFloatingOverlayAnchor(strip_);
    body->addWidget(strip_);

    // A photo's refusal, on a line kept for it over the composer: coming and going it moves
    // neither the messages nor the composer.
    imageError_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText(), this);
    imageError_->setObjectName(QStringLiteral("chat.imageError"));
    QSizePolicy kept = imageError_->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    imageError_->setSizePolicy(kept);
    onThemeChange(imageError_, [this] { imageError_->setMinimumHeight(QFontMetrics(Theme::Typography::footnote().font()).lineSpacing()); });
    body->addWidget(imageError_);

    composer_ = new ChatComposerBar({.viewModel = model_.get(), .attachmentRowInset = 0,
                                     .focusesOnAppear = inputs_.focusesComposer, .photoChooser = inputs_.photoChooser},
                                    this);
    body->addWidget(composer_);
    // Replies that are not answers (the demo's) say so under the question, before it is sent.
    if (const auto& repository = model_->dependencies().chatRepository)
        if (const std::optional<QString> note = repository->replyNote()) {
            replyNote_ = chatText(*note, TextStyle::footnote, Weight::regular, Colors::textSecondary(), this);
            replyNote_->setObjectName(QStringLiteral("chat.replyNote"));
            replyNote_->setWrap(true);
            replyNote_->setContentsMargins(16, 0, 16, 6);
            body->addWidget(replyNote_);
        }
    // Focus given to the chat goes to what the learner types into.
    setFocusProxy(composer_->composer()->field());

    const ChatScreenState& state = model_->screenState();
    lastComposerText_ = state.composerText;
    lastAttachments_ = state.attachments;
    lastQuota_ = state.quota;
    lastConnected_ = state.isRealtimeConnected;
    connect(model_.get(), &ChatViewModel::changed, this, &ChatView::refresh);
    refresh();
}

ChatView::~ChatView()
{
    bannerTask_.cancel();
    // The rows and the composer reach the model while they go, so they go first.
    delete rows_;
    delete composer_;
}

void ChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    applyContextRequest();
    model_->load();
    QMetaObject::invokeMethod(this, [this] { scrollToBottom(false); }, Qt::QueuedConnection);
}

void ChatView::setContextRequest(const std::optional<ChatContextRequest>& request)
{
    inputs_.contextRequest = request;
    if (loaded_)
        applyContextRequest();
}

void ChatView::applyContextRequest()
{
    if (inputs_.contextRequest == appliedRequest_)
        return;
    appliedRequest_ = inputs_.contextRequest;
    if (!appliedRequest_)
        return;
    model_->applyContextAttachments(appliedRequest_->attachments);
    if (appliedRequest_->draft)
        model_->setComposerText(*appliedRequest_->draft);
}

void ChatView::sceneBecameActive()
{
    for (const QPointer<ChatActionCard>& card : std::as_const(actionCards_))
        if (card)
            card->sceneBecameActive();
}

void ChatView::actionCardMade(ChatActionCard* card)
{
    actionCards_.removeAll(nullptr);
    actionCards_ << card;
}

void ChatView::refresh()
{
    const ChatScreenState& state = model_->screenState();
    const bool loadingWasShown = !loading_->isHidden();
    loading_->setVisible(state.isLoading);
    // The list takes the line's place now, not at the next paint: a paint that comes first shows a
    // gap above the list, and the list moves and is painted again a moment later.
    if (loadingWasShown != state.isLoading && isVisible() && layout())
        layout()->activate();
    error_->setText(state.errorMessage.value_or(QString()));
    error_->setVisible(state.errorMessage.has_value());
    const std::optional<QString> imageError = model_->photos().imageUploadError() ? model_->photos().imageUploadError() : model_->photos().imageSelectionError();
    imageError_->setText(imageError.value_or(QString()));
    imageError_->setVisible(imageError.has_value());

    if (state.isRealtimeConnected != lastConnected_) {
        lastConnected_ = state.isRealtimeConnected;
        handleConnectionChange(state.isRealtimeConnected);
    }
    renderMessages();

    stripChoice_ = model_->cards().latestFileChoiceMessage();
    const QStringList searched = stripChoice_ ? stripChoice_->second.searchedFiles() : QStringList();
    strip_->setVisible(!searched.isEmpty());
    if (!searched.isEmpty())
        strip_->setFiles(searched, !state.isSending);

    if (state.attachments != lastAttachments_) {
        lastAttachments_ = state.attachments;
        if (inputs_.onContextChange)
            inputs_.onContextChange(state.attachments);
    }
    if (state.composerText != lastComposerText_) {
        lastComposerText_ = state.composerText;
        if (inputs_.onComposerChange)
            inputs_.onComposerChange(state.composerText);
    }
    if (state.quota != lastQuota_) {
        lastQuota_ = state.quota;
        if (state.quota && inputs_.onQuota)
            inputs_.onQuota(*state.quota);
    }
    if (model_->opensNewChat() && !pushedNewChat_)
        openNewChat();
}

ChatMessageRow* ChatView::row(const QString& messageId) const
{
    return qobject_cast<ChatMessageRow*>(rows_->rowWidget(messageId));
}

ChatMessageRow::Inputs ChatView::rowInputs(const ChatMessage& message) const
{
    ChatMessageRow::Inputs inputs{.message = message, .newestSettled = message.id == newestSettled_,
                                  .showsOfferCard = offerMessageId_ == message.id,
                                  .selectedChoice = selectedChoice(message.id)};
    if (message.ui && message.ui->kind() == u"file_choice")
        inputs.fileChoiceDisplay = model_->cards().fileChoiceDisplayState(ChatUiFileChoice{message.ui->raw}, message.id);
    return inputs;
}

ChatMessageRow* ChatView::makeRow(qsizetype index)
{
    const QList<ChatMessage>& messages = model_->screenState().messages;
    const QString& id = rows_->keys().at(index);
    qsizetype at = index < rowMessages_.size() ? rowMessages_.at(index) : -1;
    if (at < 0 || at >= messages.size() || messages.at(at).id != id)
        at = std::find_if(messages.cbegin(), messages.cend(), [&](const ChatMessage& m) { return m.id == id; }) - messages.cbegin();
    if (at == messages.size()) {
        // Every change of the messages renders them again before a row is made; should one not,
        // the row starts empty and the next render fills or removes it.
        ChatMessage unknown;
        unknown.id = id;
        return new ChatMessageRow(*this, rowInputs(unknown));
    }
    return new ChatMessageRow(*this, rowInputs(messages.at(at)));
}

void ChatView::renderMessages()
{
    const QList<ChatMessage>& messages = model_->screenState().messages;
    newestSettled_.clear();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->pending != true) {
            newestSettled_ = it->id;
            break;
        }
    const auto latest = model_->cards().latestFileChoiceMessage();
    offerMessageId_ = latest ? std::optional(latest->first) : std::nullopt;

    // The rows made so far follow their messages; the others are made from the messages as they
    // are when they come into view.
    if (listedMessages_ && messages.isSharedWith(*listedMessages_) && messages.size() == listedMessages_->size()) {
        // The same list as at the last render (any change to it would have detached it from the
        // copy kept here): the rows' order stands, and only the rows made take what else changed.
        for (const qsizetype index : rows_->madeIndexes())
            if (ChatMessageRow* made = row(rows_->keys().at(index)))
                made->setInputs(rowInputs(messages.at(rowMessages_.at(index))));
    } else {
        QList<QString> order;
        QList<qsizetype> positions;
        order.reserve(messages.size());
        positions.reserve(messages.size());
        FirstIds listed(order, messages.size());
        const bool anyMade = rows_->madeCount() > 0;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const ChatMessage& message = messages.at(i);
            if (isHiddenMessage(message) || !listed.isFirst(message.id))
                continue;
            order.append(message.id);
            positions.append(i);
            if (ChatMessageRow* made = anyMade ? row(message.id) : nullptr)
                made->setInputs(rowInputs(message));
        }
        rowMessages_ = std::move(positions);
        listedMessages_ = messages;
        if (order != rows_->keys())
            rows_->setRows(std::move(order), [this](qsizetype index) { return makeRow(index); });
    }
    // Kept while the conversation loads, since the end of the load renders the same messages
    // again; let go after, so a streaming answer changes the model's list in place, not a copy.
    if (!model_->screenState().isLoading)
        listedMessages_.reset();
    empty_->setVisible(messages.isEmpty() && !model_->screenState().isLoading);

    const bool awaiting = !messages.isEmpty() && ChatMessageRow::isAwaitingReply(messages.last());
    const std::optional<QString> newestText = messages.isEmpty() ? std::nullopt : std::optional(messages.last().text);
    // A new message or a reply that starts or stops waiting scrolls with a short ease-out; a
    // streaming text follows at once.
    const bool animated = messages.size() != lastCount_ || awaiting != lastAwaiting_;
    if (animated || newestText != lastNewestText_) {
        // The conversation arriving in an empty list is the list first shown: at once.
        const bool first = lastCount_ <= 0;
        lastCount_ = messages.size();
        lastAwaiting_ = awaiting;
        lastNewestText_ = newestText;
        QMetaObject::invokeMethod(this, [this, smooth = animated && !first] { scrollToBottom(smooth); }, Qt::QueuedConnection);
    }
}

MotionCurve ChatView::scrollCurve() { return MotionCurve::easeOut(std::chrono::milliseconds(250)); }

void ChatView::scrollToBottom(bool animated)
{
    if (model_->screenState().messages.isEmpty())
        return;
    // The rows are laid out later: the bottom is followed until the learner scrolls.
    followsBottom_ = true;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (animated) {
        scrollMotion_->jumpTo(bar->value());
        scrollMotion_->animateTo(bar->maximum(), scrollCurve());
        return;
    }
    if (scrollMotion_->isRunning())
        scrollMotion_->animateTo(bar->maximum(), scrollCurve());
    else
        bar->setValue(bar->maximum());
}

void ChatView::handleConnectionChange(bool connected)
{
    if (!connected) {
        wasDisconnected_ = true;
        showReconnectedToast_ = false;
    } else if (wasDisconnected_) {
        wasDisconnected_ = false;
        showReconnectedToast_ = true;
        // The hide is not tied to this banner: a newer one may go early, as it goes on the clock.
        bannerTask_ = runTask(
            this, [clock = inputs_.services.clock] { clock->sleep(reconnectedBannerTime); },
            [this] {
                showReconnectedToast_ = false;
                renderBanner();
            },
            "chat.reconnectedBanner.wait");
    }
    renderBanner();
}

void ChatView::renderBanner()
{
    const Banner wanted = !model_->screenState().isRealtimeConnected ? Banner::reconnecting
                          : showReconnectedToast_                   ? Banner::reconnected
                                                                    : Banner::none;
    if (wanted == bannerShown_)
        return;
    const MotionTransition fade{.curve = MotionCurve::easeInOut(std::chrono::milliseconds(200))};
    if (banner_) {
        // "Reconnected" fades out; a lost connection replaces it at once.
        if (bannerShown_ == Banner::reconnected && wanted == Banner::none) {
            leaveWithMotion(banner_, fade);
        } else {
            banner_->hide();
            banner_->setParent(nullptr);
            banner_->deleteLater();
        }
        banner_ = nullptr;
    }
    bannerShown_ = wanted;
    if (wanted == Banner::none)
        return;
    const bool lost = wanted == Banner::reconnecting;
    auto* callout = lost ? new SorvelCallout(chatTr("Reconnecting…"), std::nullopt, QStringLiteral("wifi.exclamationmark"),
                                             SorvelCalloutTone::caution)
                         : new SorvelCallout(chatTr("Reconnected"), std::nullopt, std::nullopt, SorvelCalloutTone::success);
    callout->setObjectName(lost ? QStringLiteral("chat.banner.reconnecting") : QStringLiteral("chat.banner.reconnected"));
    bannerRow_->addWidget(callout);
    banner_ = callout;
    callout->show();
    if (!lost)
        enterWithMotion(callout, fade);
}

void ChatView::openLink(const QUrl& url)
{
    if (const auto& pageLink = model_->dependencies().pdfPageLink) {
        for (const QString& setId : model_->linkSubjectIds())
            if (QWidget* viewer = pageLink(url, setId)) {
                presentPage(viewer);
                return;
            }
    }
    followOutsideLink(url, model_->dependencies(), inputs_.openInBrowser);
}

void ChatView::followOutsideLink(const QUrl& url, const ChatFeatureDependencies& dependencies,
                                 const std::function<void(const QUrl&)>& openInBrowser)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"sorvel" && dependencies.openAppLink) {
        dependencies.openAppLink(url);
        return;
    }
    if (scheme == u"https" && !url.host().isEmpty()) {
        if (openInBrowser)
            openInBrowser(url);
        else
            QDesktopServices::openUrl(url);
        return;
    }
    // Tutor text may link anywhere; only the schemes above are followed.
    FeatureLog::warn(QStringLiteral("chat.link.refused"), {{QStringLiteral("scheme"), scheme.left(32)}});
}

QWidget* ChatView::composerField() const { return composer_->composer()->field(); }

void ChatView::openSurface(SubjectTab tab)
{
    if (inputs_.onOpenSurface)
        inputs_.onOpenSurface(tab);
    if (inputs_.dismissesOnSurface)
        dismiss();
}

void ChatView::dismiss()
{
    if (stack_)
        stack_->popTo(this);
}

void ChatView::openCitation(const ChatCitation& citation, const QString& setId)
{
    if (const auto& source = model_->dependencies().citationSource)
        if (QWidget* viewer = source(citation, setId)) {
            // The sheet says what it shows: the cited file, when the chat knows it, and its pages.
            const QString pages = CitationChip::pageLabel(citation);
            const std::optional<QString> file = model_->cards().fileChoiceLabel(citation.fileHash);
            presentPage(viewer, file ? QCoreApplication::translate("Chat", "%1 · %2", "a cited file's name and pages").arg(*file, pages) : pages);
        }
}

std::optional<QString> ChatView::selectedChoice(const QString& messageId) const
{
    const auto it = selectedChoices_.find(messageId);
    return it == selectedChoices_.end() ? std::nullopt : std::optional(*it);
}

void ChatView::setSelectedChoice(const QString& messageId, const std::optional<QString>& optionId)
{
    if (optionId)
        selectedChoices_.insert(messageId, *optionId);
    else
        selectedChoices_.remove(messageId);
    renderMessages();
}

void ChatView::presentPage(QWidget* viewer, const QString& title)
{
    sheet_.dismiss();
    // A page preview fills the room the window gives it.
    viewer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sheet_ = presentTitledSheet(this, QStringLiteral("chat.pdfPage"), title, viewer);
}

void ChatView::beginEdit(const ChatMessage& message)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(chatText(chatTr("Edit message"), TextStyle::headline, Weight::semibold, Colors::textPrimary()));
    auto* field = new QLineEdit(message.text);
    field->setObjectName(QStringLiteral("chat.edit.field"));
    field->setPlaceholderText(chatTr("Message"));
    column->addWidget(sorvelFieldStyle(field));
    column->addWidget(chatText(chatTr("Your message will be re-sent to the assistant."), TextStyle::footnote,
                               Weight::regular, Colors::textSecondary()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new SorvelButton(chatTr("Cancel"), SorvelSecondaryButtonStyle{});
    cancel->setObjectName(QStringLiteral("chat.edit.cancel"));
    cancel->setRole(SorvelButton::Role::cancel);
    auto* save = new SorvelButton(chatTr("Save"), SorvelPrimaryButtonStyle{});
    save->setObjectName(QStringLiteral("chat.edit.save"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    sheet_.dismiss();
    // Its own heading names it.
    sheet_ = presentTitledSheet(this, QStringLiteral("chat.editMessage"), QString(), content, {}, SorvelSheetClose::inContent);
    connect(cancel, &QAbstractButton::clicked, this, [this] { sheet_.dismiss(); });
    // The draft is sent as it is; the model decides what an empty one does.
    connect(save, &QAbstractButton::clicked, this, [this, field, id = message.id] {
        const QString draft = field->text();
        sheet_.dismiss();
        model_->resendEditedMessage(id, draft);
    });
    field->setFocus();
}

void ChatView::changeFileChoice(const FileChoiceChange& change)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new FileSearchConfirmCard(
        {.choice = change.choice, .changing = true, .announcesArrival = false,
         .onConfirm = [this, change](const ChatFileChoicePick& pick, bool,
                                     std::function<void(std::exception_ptr)> done) {
             // The sheet closes first; a failure is the screen's to show.
             sheet_.dismiss();
             done(nullptr);
             model_->cards().confirmFileChoice(change.messageId, change.choice, pick, false,
                                       [model = QPointer<ChatViewModel>(model_.get())](std::exception_ptr error) {
                                           if (model && error)
                                               model->setErrorMessage(FeatureLog::userMessage(error));
                                       });
         }}));
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    sorvelListBackground(scroll);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    sheet_.dismiss();
    sheet_ = presentTitledSheet(this, QStringLiteral("chat.fileChoice.changeSheet"), QString(), scroll);
}

void ChatView::openNewChat()
{
    ChatNavigationStack* stack = stack_;
    if (!stack) {
        model_->setOpensNewChat(false);
        return;
    }
    if (inputs_.pushNewChat) {
        // The host's chat keeps what is typed in it as the host keeps its others.
        QWidget* screen = inputs_.pushNewChat();
        if (!screen) {
            model_->setOpensNewChat(false);
            return;
        }
        pushedNewChat_ = screen;
        connect(stack, &ChatNavigationStack::popped, this, [this, screen](QWidget* popped) {
            if (popped == screen)
                model_->setOpensNewChat(false);
        });
        screen->setFocus(Qt::OtherFocusReason);
        return;
    }
    Inputs fresh{
        .dependencies = inputs_.dependencies,
        .scope = inputs_.scope,
        .services = inputs_.services,
        .showsNewChat = true,
        .focusesComposer = false,
        .dismissesOnSurface = true,
        .onOpenSurface = inputs_.onOpenSurface,
        .onQuota = inputs_.onQuota,
        .photoChooser = inputs_.photoChooser,
        .openInBrowser = inputs_.openInBrowser,
    };
    auto* screen = new ChatView(std::move(fresh));
    pushedNewChat_ = screen;
    connect(stack, &ChatNavigationStack::popped, this, [this, screen](QWidget* popped) {
        if (popped == screen)
            model_->setOpensNewChat(false);
    });
    stack->push(screen);
    // Opened by the learner to ask something: the keys typed next are the question.
    screen->setFocus(Qt::OtherFocusReason);
}

} // namespace sorvel

#include "moc_ChatView.cpp"
