/*
 * Runs one opened conversation in the reader: it owns the view model, sends the questions queued
 * in the session one after another, and shows either the answer card or the small capsule. Changes
 * in the model and in the session both lead to refresh, which reads their state afresh, updates
 * the parts and places them; occupiedChanged then tells the panel. A session change also tries the
 * queue, but nothing is sent from it until the load has called back. Cited pages and page links
 * share one sheet, where a new page replaces the last.
 */
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerThread.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardFrame.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Presentation = ReaderAnswerSession::Presentation;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// The pause before sendAsk looks again whether another send has ended.
constexpr auto busyLookInterval = std::chrono::milliseconds(200);
// Used twice: as the button's own limit, and in placeParts, where the width is worked out by hand.
constexpr int capsuleMaximumWidth = 340;

bool isImage(const ChatAttachment& attachment) { return std::holds_alternative<ChatAttachment::Image>(attachment.value); }

// The answers' scroll area measures as tall as what it holds, so the compact card is as tall as the
// latest question and its answers; the card's cap (half the reader) decides where scrolling starts.
class FittedScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // Measured through its size hint rather than as a height for its width: a column takes such a
    // height as the least it may give, so under the card's cap the composer below was squeezed and
    // its field and the teaching chip's button cut, where the list should scroll instead.
    bool hasHeightForWidth() const override { return false; }
    // Called from sizeHint, although hasHeightForWidth says no to layouts. With a frame 1 wide and
    // a width of 400, the content is measured at 398, and a content height of 250 gives 252.
    // Before a widget is set, the base class answers.
    int heightForWidth(int width) const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::heightForWidth(width);
        const int inner = std::max(0, width - 2 * frameWidth());
        const int height = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        return height + 2 * frameWidth();
    }
    QSize sizeHint() const override
    {
        const QSize hint = QScrollArea::sizeHint();
        // The real width is used once there is one, because wrapped text is higher in a narrower
        // area.
        return {hint.width(), heightForWidth(width() > 0 ? width() : hint.width())};
    }

protected:
    // What it holds grew or shrank (a row came, an answer streamed in): so does its own measure.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QScrollArea already filters the events of the widget given to setWidget, so none is
        // installed here. The new measure leads to a layout request on the card's frame, where the
        // thread's eventFilter places the card again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

// Counts by role alone, so excerpt questions and questions that failed to send are included.
qsizetype ReaderAnswerThread::askedCount(const QList<ChatMessage>& messages)
{
    return std::count_if(messages.begin(), messages.end(), [](const ChatMessage& m) { return m.role == ChatRole::user; });
}

// Compact shows the latest question and what follows it: from user, assistant, user, assistant it
// keeps the last two. With no question in the list, all messages are shown in either form.
QList<ChatMessage> ReaderAnswerThread::visibleMessages(const QList<ChatMessage>& messages, Presentation presentation)
{
    if (presentation != Presentation::compact)
        return messages;
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        if (messages[i].role == ChatRole::user)
            return messages.mid(i);
    return messages;
}

QString ReaderAnswerThread::capsuleTitle(const ChatScreenState& state)
{
    if (state.isSending)
        return chatTr("Answering\u2026");
    QString text;
    for (qsizetype i = state.messages.size() - 1; i >= 0; --i) {
        const ChatMessage& message = state.messages[i];
        // A pending answer is passed over, so the title comes from the last finished one. The
        // search ends there even if its text is empty, and the title is then "Answers".
        if (message.role == ChatRole::assistant && message.pending != true) {
            text = message.text;
            break;
        }
    }
    // Every kind of line break; a carriage return before a line feed is one.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    // Returns in its first pass; the loop only serves to take the first line that is not empty.
    // "**Slope** is rise over run" becomes "Slope is rise over run".
    for (const QString& line : text.split(breaks, Qt::SkipEmptyParts)) {
        QString shown = line;
        shown.remove(u'*');
        shown.remove(u'#');
        return shown;
    }
    return chatTr("Answers");
}

ReaderAnswerThread::ReaderAnswerThread(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("reader.answer.thread"));
    // The conversation id is read once, here, so the session must have it before the thread is
    // built.
    model_ = std::make_unique<ChatViewModel>(inputs_.dependencies, ChatScope::subject(inputs_.setId, QString()),
                                             ChatViewModelOptions{.conversationId = inputs_.session->conversationId()},
                                             inputs_.services);
    // A follow-up typed and not sent goes with the answer: a way out asks first.
    new UnsavedWork(this, [this] { return !model_->screenState().composerText.trimmed().isEmpty(); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    scroll_ = new FittedScrollArea(content);
    scroll_->setObjectName(QStringLiteral("reader.answer.scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll_);
    auto* listContent = new QWidget;
    auto* listColumn = new QVBoxLayout(listContent);
    listColumn->setContentsMargins(16, 0, 16, 0);
    listColumn->setSpacing(16);
    earlier_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::footnote;
        look.weight = Weight::semibold;
        look.labelColor = Colors::accentText();
        return look;
    });
    earlier_->setSymbol(QStringLiteral("chevron.up"));
    earlier_->setObjectName(QStringLiteral("reader.answer.earlier"));
    connect(earlier_, &QAbstractButton::clicked, this, [this] { inputs_.session->setPresentation(Presentation::expanded); });
    listColumn->addWidget(earlier_, 0, Qt::AlignLeft);
    empty_ = chatText(chatTr("Ask anything about this PDF, or select text and tap Explain."), TextStyle::footnote,
                      Weight::regular, Colors::textSecondary());
    empty_->setObjectName(QStringLiteral("reader.answer.empty"));
    listColumn->addWidget(empty_);
    list_ = new SorvelKeyedBox;
    list_->setSpacing(16);
    listColumn->addWidget(list_);
    // Takes the spare height when the card is higher than its messages, so they stay at the top.
    listColumn->addStretch(1);
    scroll_->setWidget(listContent);
    // Only the list stretches: it takes the room an expanded card has left, while the error and
    // the composer keep their own height.
    column->addWidget(scroll_, 1);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText());
    error_->setObjectName(QStringLiteral("reader.answer.error"));
    error_->setContentsMargins(16, 0, 16, 0);
    column->addWidget(error_);
    composer_ = new ChatComposerBar({.viewModel = model_.get(),
                                     .attachmentRowInset = 6,
                                     .focusesOnAppear = false,
                                     .photoChooser = inputs_.photoChooser});
    auto* composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(10, 0, 10, 10);
    composerRow->addWidget(composer_);
    column->addLayout(composerRow);
    // The messages gone, the keyboard on one goes to the question field.
    list_->setEmptyStop(composer_);
    // Starts compact; the refresh at the end of the constructor sets the session's actual
    // presentation.
    frame_ = new ReaderAnswerCardFrame(*inputs_.session, false, content, this);
    // The compact card is as tall as its content: placed again whenever that changes.
    frame_->installEventFilter(this);

    // The answers capsule.
    capsule_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fill = Colors::surface();
        look.shape = SorvelShape::capsuleShape();
        look.padding = QMarginsF(6, 6, 10, 6);
        look.shadow = Theme::Elevation::medium();
        return look;
    }, this);
    capsule_->setObjectName(QStringLiteral("reader.answer.capsule"));
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* sparkle = new ChatPanel(std::optional(Colors::accentTint()), std::nullopt, -1);
    sparkle->setFixedSize(28, 28);
    auto* sparkleRow = new QHBoxLayout(sparkle);
    sparkleRow->setContentsMargins(0, 0, 0, 0);
    sparkleRow->addWidget(new SymbolView(QStringLiteral("sparkles"), [] {
        return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::semibold);
    }, Colors::accentText()), 0, Qt::AlignCenter);
    row->addWidget(sparkle);
    capsuleTitle_ = new ThemedText(QString(), [] {
        return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::medium);
    }, Colors::textPrimary());
    capsuleTitle_->setWrap(false);
    capsuleTitle_->setMaximumLines(1);
    capsuleTitle_->setObjectName(QStringLiteral("reader.answer.capsule.title"));
    row->addWidget(capsuleTitle_, 1);
    auto* badge = new ChatPanel(std::optional(Colors::surfaceMuted()), std::nullopt, -1);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(8, 2, 8, 2);
    capsuleBadge_ = new ThemedText(QString(), [] {
        return Theme::Typography::font(TextStyle::caption, Design::default_, Weight::bold);
    }, Colors::textSecondary());
    capsuleBadge_->setObjectName(QStringLiteral("reader.answer.capsule.count"));
    badgeRow->addWidget(capsuleBadge_);
    row->addWidget(badge);
    capsule_->setContent(label);
    capsule_->setMaximumWidth(capsuleMaximumWidth);
    connect(capsule_, &QAbstractButton::clicked, this, [this] { inputs_.session->setPresentation(Presentation::compact); });

    connect(model_.get(), &ChatViewModel::changed, this, &ReaderAnswerThread::refresh);
    // Redraws first, then tries the queue. While a drain is running, the second call returns at
    // once.
    connect(inputs_.session.get(), &ReaderAnswerSession::changed, this, [this] {
        refresh();
        drainIfNeeded();
    });
    refresh();
    // Comes last, when each part that the callback and refresh touch exists.
    load();
}

ReaderAnswerThread::~ReaderAnswerThread()
{
    // model_ is destroyed before the QWidget base drops its connections, so without this a signal
    // from the dying model could run refresh on a half-destroyed thread.
    disconnect(model_.get(), nullptr, this, nullptr);
}

void ReaderAnswerThread::load()
{
    // The callback may come after the panel is closed, hence the guarded pointer. loaded_ is set
    // before the drain, which would otherwise refuse to start.
    model_->load([self = QPointer(this)] {
        if (!self)
            return;
        self->loaded_ = true;
        self->inputs_.session->setHasAnswers(!self->model_->screenState().messages.isEmpty());
        self->drainIfNeeded();
    });
}

// ---- sending the queued questions ----

void ReaderAnswerThread::drainIfNeeded()
{
    // The queue waits for the load, and draining_ allows one chain of sends at a time. A question
    // added meanwhile needs no new start: the running chain takes it in its turn.
    if (!loaded_ || draining_ || inputs_.session->asks().isEmpty())
        return;
    draining_ = true;
    drainNext();
}

// Takes one question, and the end of its send calls this again, so questions leave in queue order
// and never overlap. The flag is cleared only when the queue is found empty. If the thread is gone
// when a send ends, the chain stops and the rest stays in the session.
void ReaderAnswerThread::drainNext()
{
    const std::optional<ReaderAnswerSession::Ask> ask = inputs_.session->takeNextAsk();
    if (!ask) {
        draining_ = false;
        return;
    }
    sendAsk(*ask, [self = QPointer(this)] {
        if (self)
            self->drainNext();
    });
}

void ReaderAnswerThread::sendAsk(const ReaderAnswerSession::Ask& ask, std::function<void()> done)
{
    if (model_->screenState().isSending) {
        // Another send (the composer's) goes first; look again shortly.
        const auto again = [self = QPointer(this), ask, done] {
            if (self)
                self->sendAsk(ask, done);
        };
        // A pause that ends in an error looks again too. The question has already left the queue,
        // so giving up here would lose it and leave draining_ set for good.
        runTask(this, [clock = inputs_.services.clock] { clock->sleep(busyLookInterval); }, again,
                [again](const std::exception_ptr&) { again(); });
        return;
    }
    if (ask.teach)
        model_->startTeaching();
    // Done before the attachments are read below, so the question's own file can be among them.
    if (ask.attachment)
        model_->attachFile(*ask.attachment);
    QList<ChatAttachment> attachments = model_->screenState().attachments;
    // Works on a local copy, so images are left out of this question while the screen state's own
    // list is untouched.
    attachments.removeIf(isImage);
    // Each question gets a fresh id of its own, in lower case.
    const QString clientId = randomUuidText(*inputs_.services.random).toLower();
    model_->send(ask.prompt, attachments, clientId, false, false, std::move(done));
}

// ---- drawing ----

QRect ReaderAnswerThread::occupiedRect() const
{
    // refresh shows at most one of the two. With neither shown the rectangle is empty, and the
    // panel lets pointer events through.
    if (!frame_->isHidden())
        return frame_->geometry();
    if (!capsule_->isHidden())
        return capsule_->geometry();
    return {};
}

QString ReaderAnswerThread::shownCapsuleTitle() const { return capsuleTitle_->text(); }

void ReaderAnswerThread::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

bool ReaderAnswerThread::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden frame is skipped, since refresh places it when it is next shown. The event is only
    // watched and still reaches the frame.
    if (watched == frame_ && event->type() == QEvent::LayoutRequest && !frame_->isHidden())
        placeParts();
    return QWidget::eventFilter(watched, event);
}

void ReaderAnswerThread::refresh()
{
    const ChatScreenState& state = model_->screenState();
    const Presentation presentation = inputs_.session->presentation();
    const qsizetype count = state.messages.size();
    const bool countChanged = count != lastCount_;
    if (countChanged) {
        // Stored before the session is told: if that signals a change and refresh runs inside
        // itself, the inner run finds the count unchanged and does not tell the session again.
        lastCount_ = count;
        // Until the load has called back, an empty list does not mean there are no answers, so the
        // session keeps what it knows.
        if (loaded_)
            inputs_.session->setHasAnswers(count > 0);
    }
    const bool card = presentation == Presentation::compact || presentation == Presentation::expanded;
    frame_->setVisible(card);
    // Read after setHasAnswers above, so the first message can bring up the capsule in the same
    // pass.
    capsule_->setVisible(presentation == Presentation::capsule && inputs_.session->hasAnswers());
    if (card) {
        frame_->setExpanded(presentation == Presentation::expanded);
        // All questions but the latest: five give 4, one gives 0, and the lower bound keeps an
        // empty list from giving -1.
        const qsizetype earlier = std::max<qsizetype>(askedCount(state.messages) - 1, 0);
        earlier_->setVisible(presentation == Presentation::compact && earlier > 0);
        earlier_->setText(QCoreApplication::translate("Chat", "%Ln earlier answers", nullptr, pluralCount(earlier)));
        empty_->setVisible(state.messages.isEmpty() && !state.isLoading);
        // One line serves three sources, and the first that is set wins: the conversation's error,
        // then the image upload, then the image selection.
        std::optional<QString> error = state.errorMessage;
        if (!error)
            error = model_->photos().imageUploadError();
        if (!error)
            error = model_->photos().imageSelectionError();
        error_->setVisible(error.has_value());
        error_->setText(error.value_or(QString()));
        // Rows are updated only while the card shows; behind the capsule they keep their last
        // state until it opens.
        renderRows();
    }
    const qsizetype asked = askedCount(state.messages);
    // Set even while the capsule is hidden, so its texts are current when it appears. The badge
    // counts questions, not answers.
    capsuleTitle_->setText(capsuleTitle(state));
    capsuleBadge_->setText(LocaleText::count(asked));
    capsule_->setAccessibleName(QCoreApplication::translate("Chat", "Show answers, %Ln so far", nullptr, pluralCount(asked)));
    placeParts();
    // Queued, so that new rows get their positions before they are measured. A streaming answer
    // changes neither the presentation nor the count, so it does not pull the list away from where
    // the reader has scrolled.
    if (card && (presentation != lastPresentation_ || countChanged))
        QMetaObject::invokeMethod(this, &ReaderAnswerThread::scrollToLatestQuestion, Qt::QueuedConnection);
    // Stored for the hidden and capsule forms too, so opening the card again counts as a change
    // and scrolls to the latest question.
    lastPresentation_ = presentation;
}

void ReaderAnswerThread::renderRows()
{
    const QList<ChatMessage> visible = visibleMessages(model_->screenState().messages, inputs_.session->presentation());
    // Rows are keyed by message id, so a new value of a known message goes to its existing row
    // through setMessage. Switching between compact and expanded only adds or removes the earlier
    // rows.
    list_->setRows(
        visible, [](const ChatMessage& message) { return message.id; },
        [this](const ChatMessage& message) {
            return new ReaderAnswerMessageRow({
                .message = message,
                .viewModel = model_.get(),
                .onCitation = [self = QPointer(this)](const ChatCitation& citation) {
                    if (self)
                        self->openCitation(citation);
                },
                .onLink = [self = QPointer(this)](const QUrl& url) {
                    if (self)
                        self->openLink(url);
                },
            });
        },
        [](ReaderAnswerMessageRow& row, const ChatMessage& message) { row.setMessage(message); });
    // No room and no spacing without a message: the compact card is as tall as what it shows.
    list_->setVisible(!visible.isEmpty());
}

ReaderAnswerMessageRow* ReaderAnswerThread::row(const QString& messageId) const
{
    return list_->row<ReaderAnswerMessageRow>(messageId);
}

void ReaderAnswerThread::placeParts()
{
    const QSize area = size();
    if (!frame_->isHidden())
        frame_->setGeometry(frame_->cardRect(area));
    if (!capsule_->isHidden()) {
        const QSize hint = capsule_->sizeHint();
        // In an area 400 by 800, a capsule that wants 500 by 40 gets the least of 500, 340 and
        // 380, so 340, and sits at x 30, y 750. In an area 300 wide it gets 280, leaving 10 on
        // each side. The inner bound keeps an area narrower than 20 from giving a negative width.
        const int width = std::min({hint.width(), capsuleMaximumWidth, std::max(0, area.width() - 20)});
        capsule_->setGeometry((area.width() - width) / 2, area.height() - 10 - hint.height(), width, hint.height());
    }
    // Sent on each placement, changed or not; the panel works out its mask from occupiedRect
    // again.
    emit occupiedChanged();
}

void ReaderAnswerThread::scrollToLatestQuestion()
{
    // Read afresh, because this runs a turn after refresh asked for it and the messages may have
    // changed.
    const QList<ChatMessage> visible = visibleMessages(model_->screenState().messages, inputs_.session->presentation());
    for (qsizetype i = visible.size() - 1; i >= 0; --i) {
        if (visible[i].role != ChatRole::user)
            continue;
        // The row's top within the scrolled content is the scroll value that brings it to the top
        // edge. The scroll bar limits the value to its range, so a list that fits does not move.
        if (ReaderAnswerMessageRow* row = this->row(visible[i].id))
            scroll_->verticalScrollBar()->setValue(row->mapTo(scroll_->widget(), QPoint(0, 0)).y());
        return;
    }
}

// ---- cited pages and links ----

void ReaderAnswerThread::presentPage(QWidget* viewer)
{
    // The open sheet goes first, so pages followed one after another do not pile up.
    pageSheet_.dismiss();
    // A page preview fills the room the window gives it.
    viewer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageSheet_ = presentTitledSheet(this, QStringLiteral("reader.answer.page"), QString(), viewer);
}

void ReaderAnswerThread::openCitation(const ChatCitation& citation)
{
    const auto& source = model_->dependencies().citationSource;
    // Both the function and the viewer it returns may be missing. Without a viewer, any sheet
    // still open is closed, so it cannot pass for the page just asked for.
    QWidget* viewer = source ? source(citation, model_->scope().repositorySetId()) : nullptr;
    if (viewer) {
        presentPage(viewer);
        return;
    }
    pageSheet_.dismiss();
}

void ReaderAnswerThread::openLink(const QUrl& url)
{
    const auto& pageLink = model_->dependencies().pdfPageLink;
    // A link is first offered as a page of this set's PDFs, which needs both the function and a
    // set id. Without a viewer from it, the link is followed as an outside one, and an open page
    // sheet is left as it is.
    if (pageLink && model_->scope().setId())
        if (QWidget* viewer = pageLink(url, *model_->scope().setId())) {
            presentPage(viewer);
            return;
        }
    ChatView::followOutsideLink(url, model_->dependencies(), {});
}

} // namespace sorvel

#include "moc_ReaderAnswerThread.cpp"
