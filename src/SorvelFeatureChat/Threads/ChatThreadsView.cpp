#include "SorvelFeatureChat/Threads/ChatThreadsView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Threads/ChatPopsBeforeUpload.h"
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

ChatThreadsView::ChatThreadsView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.threads"));
    sorvelScreenStyle(this);
    model_ = new ChatThreadsViewModel(inputs_.dependencies, inputs_.setId, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(24);
    // The title and "New" side by side, or "New" under the title when they do not fit.
    auto* header = new QWidget(content);
    auto* fit = new FitLayout(FitLayout::Kind::spread, header);
    fit->setSpacing(8);
    auto* title = new ThemedText(chatTr("Conversations"), [] {
        return Theme::Typography::font(TextStyle::title3, Theme::Typography::Design::default_, Weight::semibold);
    }, Colors::textPrimary(), header);
    title->setWrap(false);
    title->setMinimumScale(0.5);
    fit->addWidget(title);
    auto* newChat = new SorvelButton(chatTr("New"), SorvelSecondaryButtonStyle{}, header);
    newChat->setSymbol(QStringLiteral("plus"));
    newChat->setObjectName(QStringLiteral("chat.threads.new"));
    connect(newChat, &QAbstractButton::clicked, this, [this] { openConversation(std::nullopt, std::nullopt); });
    fit->addWidget(newChat);
    stack->addWidget(header);
    // The conversations are one Tab stop, walked through with the arrows.
    auto* rows = new QWidget(content);
    rows->setObjectName(QStringLiteral("chat.threads.rows"));
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(24);
    stack->addWidget(rows);
    KeyboardConventions::makeRowsOneTabStop(rows);
    stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(model_, &ChatThreadsViewModel::changed, this, &ChatThreadsView::render);
    render();
}

ChatNavigationStack* ChatThreadsView::inNavigationStack(Inputs inputs, QWidget* parent)
{
    return new ChatNavigationStack(new ChatThreadsView(std::move(inputs)), parent);
}

void ChatThreadsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_->load();
}

void ChatThreadsView::openConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title)
{
    ChatNavigationStack* stack = ChatNavigationStack::containing(this);
    if (!stack)
        return;
    const Inputs& in = inputs_;
    auto* screen = new ChatPopsBeforeUpload(in.dependencies, [&in, conversationId, title](const ChatFeatureDependencies& dependencies) {
        return new ChatView({
            .dependencies = dependencies,
            .scope = ChatScope::subject(in.setId, QString()),
            .options = {.conversationId = conversationId, .conversationTitle = title},
            .services = in.services,
            .showsNewChat = true,
            .focusesComposer = false,
            .dismissesOnSurface = true,
            .onOpenSurface = in.onOpenSurface,
        });
    });
    screen->setObjectName(QStringLiteral("chat.threads.chat"));
    stack->push(screen);
    // Opened by the learner (New, or a conversation of the list): the keys typed next go to its
    // composer, with no click first.
    screen->setFocus(Qt::OtherFocusReason);
}

void ChatThreadsView::askToDelete(const ChatThread& thread)
{
    if (confirmation_)
        confirmation_->dismiss();
    confirmation_ = askToConfirm(this,
                                 SorvelConfirmation{.objectName = QStringLiteral("chat.threads.confirmDelete"),
                                                    .title = chatTr("Delete conversation?"),
                                                    .action = chatTr("Delete"),
                                                    .cancel = chatTr("Cancel"),
                                                    .confirmName = QStringLiteral("chat.threads.delete.confirm"),
                                                    .cancelName = QStringLiteral("chat.threads.delete.cancel")},
                                 [this, id = thread.id] { model_->deleteThread(id); });
    connect(confirmation_, &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

void ChatThreadsView::render()
{
    fill();
    showChatLayout(rows_);
}

void ChatThreadsView::fill()
{
    clearChatLayout(rows_);
    if (model_->isLoading()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        auto* text = chatText(chatTr("Loading..."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
        text->setObjectName(QStringLiteral("chat.threads.loading"));
        row->addWidget(text, 1);
        rows_->addLayout(row);
    }
    if (const auto& error = model_->errorMessage()) {
        auto* line = chatText(*error, TextStyle::footnote, Weight::regular, Colors::dangerText());
        line->setObjectName(QStringLiteral("chat.threads.error"));
        rows_->addWidget(line);
    }
    if (model_->threads().isEmpty() && !model_->isLoading()) {
        auto* none = chatText(chatTr("No conversations yet."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
        none->setObjectName(QStringLiteral("chat.threads.empty"));
        rows_->addWidget(none);
        return;
    }
    for (const ChatThread& thread : model_->threads()) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* title = new ThemedText(thread.displayTitle(), [] {
            return Theme::Typography::font(TextStyle::subheadline, Theme::Typography::Design::default_, Weight::semibold);
        }, Colors::textPrimary());
        title->setObjectName(QStringLiteral("chat.threads.title"));
        column->addWidget(title);
        if (thread.lastMessagePreview && !thread.lastMessagePreview->isEmpty()) {
            auto* preview = chatText(*thread.lastMessagePreview, TextStyle::caption, Weight::regular, Colors::textSecondary());
            preview->setMaximumLines(1);
            preview->setObjectName(QStringLiteral("chat.threads.preview"));
            column->addWidget(preview);
        }
        if (thread.updatedAt) {
            auto* time = chatText(chatConversationTime(*thread.updatedAt), TextStyle::caption, Weight::regular, Colors::textSecondary());
            time->setObjectName(QStringLiteral("chat.threads.time"));
            column->addWidget(time);
        }
        auto* open = new SorvelButton(thread.displayTitle(),
                                      chatRowLook([] { return Colors::surface(); }, QMarginsF(16, 16, 16, 16), 14, 0,
                                                  [] { return std::optional(Colors::border()); }));
        open->setContent(content);
        open->setObjectName(QStringLiteral("chat.threads.row.") + thread.id);
        connect(open, &QAbstractButton::clicked, this, [this, thread] { openConversation(thread.id, thread.title); });
        auto* remove = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.labelColor = Colors::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        });
        remove->setSymbol(QStringLiteral("trash"));
        remove->setAccessibleName(chatTr("Delete conversation"));
        remove->setObjectName(QStringLiteral("chat.threads.delete.") + thread.id);
        connect(remove, &QAbstractButton::clicked, this, [this, thread] { askToDelete(thread); });
        auto* line = new QHBoxLayout;
        line->setSpacing(16);
        line->addWidget(open, 1);
        line->addWidget(remove, 0, Qt::AlignTop);
        rows_->addLayout(line);
    }
}

} // namespace sorvel

#include "moc_ChatThreadsView.cpp"
