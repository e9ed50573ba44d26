#include "SorvelFeatureSettings/Support/SupportView.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"
#include "SorvelFeatureSettings/Support/SupportMessageRow.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelFeatureSettings/Views/FilledPanel.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Support", text); }

QWidget* divider()
{
    auto* line = new FilledPanel({.fill = C::border(), .radius = 0, .padding = 0});
    line->setFixedHeight(1);
    return line;
}

constexpr int maximumFieldLines = 5;

} // namespace

SupportView::SupportView(SupportViewModel& viewModel, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel)
{
    setObjectName(QStringLiteral("support"));
    setWindowTitle(localized("Talk to the team"));
    // A message typed and not sent: the session's conversation keeps it for the next opening, so
    // only a way that ends the session asks first.
    (new UnsavedWork(this, [model = QPointer(viewModel_)] { return model && !model->draft().trimmed().isEmpty(); }))
        ->keptForTheSession();
    // Opened, the conversation puts the keyboard on no control of its own (not into the field, and
    // not on Close, so that Return does not close it): its sheet gives it to the conversation
    // itself, and Tab starts at its first control.
    KeyboardConventions::markHoldsKeyboard(this);
    sorvelScreenStyle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new SorvelSheetBar({.title = localized("Talk to the team"),
                                    .doneText = localized("Close"),
                                    .doneName = QStringLiteral("support.close"),
                                    .onDone =
                                        [onDismiss = std::move(onDismiss)] {
                                            if (onDismiss)
                                                onDismiss();
                                        },
                                    .centresTitle = true,
                                    .doneLeads = true},
                                   this);
    bar->row()->setContentsMargins(24, 12, 16, 4);
    bar->done()->setRole(SorvelButton::Role::cancel);
    bar->title()->setObjectName(QStringLiteral("support.title"));
    layout->addWidget(bar);

    // Header: who answers.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("support.header"));
    auto* header = new QHBoxLayout(header_);
    header->setContentsMargins(24, 10, 24, 10);
    header->setSpacing(10);
    dot_ = new FilledPanel({.fill = C::textTertiary(), .radius = 4, .padding = 0});
    dot_->setObjectName(QStringLiteral("support.presence.dot"));
    dot_->setFixedSize(8, 8);
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(new ThemedText(localized("Support"),
                                  [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
                                  C::textPrimary()));
    presence_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary());
    presence_->setObjectName(QStringLiteral("support.presence"));
    who->addWidget(presence_);
    header->addLayout(who, 1);
    refreshing_ = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary());
    refreshing_->setObjectName(QStringLiteral("support.refreshing"));
    refreshing_->setAccessibleName(localized("Refreshing support messages"));
    header->addWidget(refreshing_, 0, Qt::AlignVCenter);
    layout->addWidget(header_);
    layout->addWidget(divider());

    // The messages.
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("support.list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll_);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(24, 24, 24, 24);
    list_->setSpacing(10);
    // What stands for the messages (loading, unavailable, none), keyed by it, and a failed read's
    // callout above the messages it keeps: a part that stays keeps the keyboard on its Try again,
    // one that goes hands it on as a message that goes does.
    listState_ = new SorvelKeyedSlot;
    list_->addWidget(listState_);
    readErrorCallout_ = new SorvelKeyedSlot;
    list_->addWidget(readErrorCallout_);
    messages_ = new SorvelKeyedBox;
    messages_->setSpacing(10);
    list_->addWidget(messages_);
    list_->addStretch(1);
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);
    layout->addWidget(divider());

    // The composer.
    auto* composer = new FilledPanel({.fill = C::surface(), .radius = 0, .padding = 16});
    composer->setObjectName(QStringLiteral("support.composer"));
    composer->column()->setSpacing(10);
    notice_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::destructive());
    notice_->setObjectName(QStringLiteral("support.composer.error"));
    composer->column()->addWidget(notice_);
    // The composer ends the sheet: a line that came would raise the field and Send.
    keepRoomWhileHidden(notice_);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    fieldFrame_ = new FilledPanel({.fill = ThemeColor(), .radius = 12, .padding = 0});
    fieldFrame_->column()->setContentsMargins(16, 10, 16, 10);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("support.draft"));
    field_->setPlaceholderText(localized("Write a message"));
    field_->setAccessibleDescription(localized("Maximum 4000 characters"));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setTabChangesFocus(true);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field_->viewport()->setAutoFillBackground(false);
    field_->setAutoFillBackground(false);
    fieldFrame_->column()->addWidget(field_);
    // The messages gone (a read that finds none), the keyboard on one goes to the draft.
    messages_->setEmptyStop(field_);
    listState_->setEmptyStop(field_);
    readErrorCallout_->setEmptyStop(field_);
    row->addWidget(fieldFrame_, 1, Qt::AlignBottom);
    send_ = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
    send_->setObjectName(QStringLiteral("support.send"));
    send_->setSymbol(QStringLiteral("arrow.up"));
    // Off once its message has gone: the message field, for the next one, takes its keyboard.
    KeyboardConventions::setSuccessor(send_, [this] { return field_; });
    sending_ = new ActivityIndicator(ActivityIndicator::Size::small, C::onAccent(), send_);
    sending_->resize(sending_->sizeHint());
    sending_->hide();
    row->addWidget(send_, 0, Qt::AlignBottom);
    composer->column()->addLayout(row);
    counter_ = new ThemedText(QString(), [] { return T::caption2().font(); }, C::textSecondary());
    counter_->setObjectName(QStringLiteral("support.counter"));
    counter_->setAlignment(Qt::AlignRight);
    composer->column()->addWidget(counter_);
    keepRoomWhileHidden(counter_);
    layout->addWidget(composer);

    // One to five lines, as many as the text takes once laid out, each as tall as the document lays
    // it out: the field scrolls as soon as its viewport is shorter than the lines, the margin above
    // the first and a pixel (a height counted in the font's line spacing was a few pixels short, so
    // a second line scrolled the first out of view).
    const auto fitField = [this] {
        QMetaObject::invokeMethod(
            field_,
            [field = field_] {
                QTextDocument* document = field->document();
                QAbstractTextDocumentLayout* layout = document->documentLayout();
                int lines = 0;
                qreal lineHeight = field->fontMetrics().lineSpacing();
                for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
                    layout->blockBoundingRect(block); // lays the block out
                    const QTextLayout* text = block.layout();
                    lines += text ? std::max(1, text->lineCount()) : 1;
                    if (text && text->lineCount() > 0)
                        lineHeight = std::max(lineHeight, text->lineAt(0).height());
                }
                const QMargins margins = field->contentsMargins();
                field->setFixedHeight(
                    int(std::ceil(std::clamp(lines, 1, maximumFieldLines) * lineHeight + 2 * document->documentMargin() + 1))
                    + margins.top() + margins.bottom() + 2 * field->frameWidth());
            },
            Qt::QueuedConnection);
    };
    fitField_ = fitField;
    connect(field_, &QPlainTextEdit::textChanged, this, [this, fitField] {
        fitField();
        if (!viewModel_)
            return;
        viewModel_->setDraft(field_->toPlainText());
        viewModel_->clearSendError();
    });
    connect(send_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_)
            viewModel_->send();
    });
    onThemeChange(this, [this, fitField] {
        field_->setFont(T::body().font());
        QPalette palette = field_->palette();
        palette.setColor(QPalette::Text, C::textPrimary().current());
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, C::placeholder().current());
        field_->setPalette(palette);
        fitField();
    });

    new SupportHostRegistration(viewModel, this, SupportHostRegistration::Kind::conversation);
    connect(&viewModel, &SupportViewModel::changed, this, &SupportView::render);
    render();
}

// The registration among the children unregisters when they go, and the model then tells its
// observers: this screen must not hear it half destroyed.
SupportView::~SupportView()
{
    if (viewModel_)
        disconnect(viewModel_, nullptr, this, nullptr);
}

void SupportView::render()
{
    if (!viewModel_)
        return;
    renderHeader();
    renderList();
    renderComposer();
}

void SupportView::renderHeader()
{
    const SupportPresence& presence = viewModel_->adminPresence();
    dot_->setFill(presence.isOnline ? C::success() : C::textTertiary());
    const QString line = SupportViewModel::presenceText(presence, viewModel_->clock()->now());
    presence_->setText(line);
    header_->setAccessibleName(localized("Support status: %1").arg(line));
    refreshing_->setVisible(viewModel_->isRefreshing() && !viewModel_->isInitialLoading());
}

void SupportView::showListState(const QString& key, const std::function<QWidget*()>& make)
{
    messages_->clearRows();
    messages_->hide();
    readErrorCallout_->clear();
    readErrorCallout_->hide();
    listState_->show();
    listState_->setPart(std::optional(key), [](const QString& shown) { return shown; }, [make](const QString&) { return make(); });
}

void SupportView::renderList()
{
    const QList<SupportMessage>& messages = viewModel_->messages();
    const std::optional<QString>& readError = viewModel_->readErrorMessage();
    const auto retryButton = [this](bool withHint) {
        auto* retry = new SorvelButton(localized("Try again"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(QStringLiteral("support.retry"));
        if (withHint)
            retry->setAccessibleDescription(localized("Retries the support thread read"));
        retry->setEnabled(!viewModel_->isRefreshing());
        // Off while the thread is read again: the list holds the keyboard for it meanwhile.
        KeyboardConventions::keepKeyboardWhileOff(retry);
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (viewModel_)
                viewModel_->retryRead();
        });
        return retry;
    };
    if (viewModel_->showsLoadingPlaceholder()) {
        showListState(QStringLiteral("loading"), [] {
            auto* box = new QWidget;
            box->setObjectName(QStringLiteral("support.loading"));
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 32, 0, 32);
            column->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()), 0, Qt::AlignHCenter);
            auto* text = new ThemedText(localized("Loading messages..."), [] { return T::footnote().font(); }, C::textSecondary());
            text->setAlignment(Qt::AlignHCenter);
            column->addWidget(text);
            return box;
        });
    } else if (messages.isEmpty() && readError) {
        showListState(QStringLiteral("error:") + *readError, [retryButton, message = *readError] {
            auto* state = new SorvelEmptyState(localized("Messages are unavailable"), message,
                                               QStringLiteral("wifi.exclamationmark"), {retryButton(true)});
            state->setObjectName(QStringLiteral("support.unavailable"));
            return state;
        });
    } else if (messages.isEmpty()) {
        showListState(QStringLiteral("empty"), [] {
            auto* state = new SorvelEmptyState(localized("How can we help?"), localized("Send a message to the Sorvel team."),
                                               QStringLiteral("bubble.left.and.bubble.right"));
            state->setObjectName(QStringLiteral("support.empty"));
            return state;
        });
    } else {
        listState_->clear();
        listState_->hide();
        if (readError)
            readErrorCallout_->show();
        // One callout while a read fails, its message set in place.
        readErrorCallout_->setPart(
            readError, [](const QString&) { return QStringLiteral("readError"); },
            [retryButton](const QString& shown) {
                auto* callout = new SorvelCallout(shown, std::nullopt, std::nullopt, SorvelCalloutTone::caution, {retryButton(false)});
                callout->setObjectName(QStringLiteral("support.readError"));
                return callout;
            },
            [this](SorvelCallout& callout, const QString& shown) {
                callout.setMessage(shown);
                if (auto* retry = callout.findChild<SorvelButton*>(QStringLiteral("support.retry")))
                    retry->setEnabled(!viewModel_->isRefreshing());
            });
        readErrorCallout_->setVisible(readError.has_value());
        messages_->setRows(
            messages, [](const SupportMessage& message) { return message.id; },
            [this](const SupportMessage& message) { return new SupportMessageRow(message, viewModel_->receipt(message)); },
            [this](SupportMessageRow& row, const SupportMessage& message) { row.update(message, viewModel_->receipt(message)); });
        messages_->show();
    }
    if (auto* retry = listState_->part() ? listState_->part()->findChild<SorvelButton*>(QStringLiteral("support.retry")) : nullptr)
        retry->setEnabled(!viewModel_->isRefreshing());
    followNewMessages();
}

// A change in the number of messages brings the newest into view; the first display and a read that
// only replaces messages do not scroll.
void SupportView::followNewMessages()
{
    const qsizetype count = viewModel_->messages().size();
    const bool first = shownCount_ < 0;
    const bool grew = !first && count != shownCount_ && count > 0;
    shownCount_ = count;
    if (!grew)
        return;
    QTimer::singleShot(0, this, [this] {
        if (QScrollBar* bar = scroll_->verticalScrollBar())
            bar->setValue(bar->maximum());
    });
}

void SupportView::renderComposer()
{
    const SupportDraftState draft = viewModel_->draftState();
    const bool sending = viewModel_->isSending();
    const std::optional<QString> notice = viewModel_->composerNotice();
    notice_->setVisible(notice.has_value());
    notice_->setText(notice.value_or(QString()));
    notice_->setAccessibleName(notice ? localized("Message error: %1").arg(*notice) : QString());
    if (field_->toPlainText() != viewModel_->draft()) {
        const QSignalBlocker quiet(field_);
        field_->setPlainText(viewModel_->draft());
        fitField_();
    }
    // Send pressed by the keyboard goes off as the message leaves: the keyboard waits for its
    // successor, the message field, off while it sends, and goes there once it is on.
    if (send_->hasFocus() && !draft.canSend)
        KeyboardConventions::waitForControl(field_, KeyboardConventions::hasRing(send_));
    field_->setEnabled(!sending);
    fieldFrame_->setOutline(draft.isOverLimit ? std::optional(C::destructive()) : std::nullopt);
    send_->setEnabled(draft.canSend);
    send_->setSymbol(sending ? QString() : QStringLiteral("arrow.up"));
    send_->setAccessibleName(sending ? localized("Sending message") : localized("Send message"));
    sending_->setVisible(sending);
    if (sending)
        sending_->move((send_->width() - sending_->sizeHint().width()) / 2, (send_->height() - sending_->sizeHint().height()) / 2);
    if (draft.isOverLimit) {
        counter_->setText(draft.characterCountText);
        counter_->setColor(C::destructive());
        counter_->show();
    } else if (draft.length >= counterThreshold) {
        counter_->setText(localized("%1 of %2 characters").arg(draft.length).arg(SupportViewModel::messageLimit));
        counter_->setColor(C::textSecondary());
        counter_->show();
    } else {
        counter_->hide();
    }
}

} // namespace sorvel
