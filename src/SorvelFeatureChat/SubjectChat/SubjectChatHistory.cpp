#include "SorvelFeatureChat/SubjectChat/SubjectChatHistory.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

SubjectChatHistory::SubjectChatHistory(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.history.list"));
    sorvelScreenStyle(this);
    model_ = new ChatThreadsViewModel(inputs_.dependencies, inputs_.scope.repositorySetId(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 10, 16, 0);
    auto* close = new SorvelButton(chatTr("Close"), SorvelTextButtonStyle{}, this);
    close->setObjectName(QStringLiteral("chat.history.close"));
    close->setRole(SorvelButton::Role::cancel);
    connect(close, &QAbstractButton::clicked, this, &SubjectChatHistory::dismiss);
    auto* newChat = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{}, this);
    newChat->setSymbol(QStringLiteral("square.and.pencil"));
    newChat->setAccessibleName(chatTr("New chat"));
    newChat->setObjectName(QStringLiteral("chat.history.newChat"));
    connect(newChat, &QAbstractButton::clicked, this, [this] {
        dismiss();
        if (inputs_.onNewChat)
            inputs_.onNewChat();
    });
    toolbar->addWidget(close);
    toolbar->addStretch(1);
    toolbar->addWidget(newChat);
    column->addLayout(toolbar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll);
    auto* content = new QWidget;
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(24, 24, 24, 24);
    rows_->setSpacing(10);
    rows_->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    connect(model_, &ChatThreadsViewModel::changed, this, &SubjectChatHistory::render);
    new ChangeFollower(this, inputs_.dependencies.events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Area::chats, inputs_.scope.repositorySetId()),
                       [this] { model_->load(); }, ChangeFollower::Start::unread);
    render();
}

void SubjectChatHistory::dismiss()
{
    if (inputs_.onDismiss)
        inputs_.onDismiss();
}

QList<ChatThread> SubjectChatHistory::visibleThreads(const QList<ChatThread>& threads, const ChatScope& scope)
{
    const auto* folder = std::get_if<ChatScope::Folder>(&scope.value);
    if (!folder)
        return threads;
    QList<ChatThread> kept;
    for (const ChatThread& thread : threads)
        if (thread.lastScope && thread.lastScope->kind == u"folder" && thread.lastScope->folderId &&
            *thread.lastScope->folderId == folder->folderId)
            kept.append(thread);
    return kept;
}

QList<ChatThread> SubjectChatHistory::visibleThreads() const { return visibleThreads(model_->threads(), inputs_.scope); }

void SubjectChatHistory::askToDelete(const ChatThread& thread)
{
    if (confirmation_)
        confirmation_->dismiss();
    // The deletion outlives the sheet: a success reaches the screen even after the sheet closed.
    confirmation_ = askToConfirm(this, QStringLiteral("chat.history.confirmDelete"), chatTr("Delete conversation?"),
                                 chatTr("Delete"), [model = QPointer(model_), onDeleted = inputs_.onDeleted, id = thread.id] {
                                     if (model)
                                         model->deleteThread(id, [onDeleted, id](bool deleted) {
                                             if (deleted && onDeleted)
                                                 onDeleted(id);
                                         });
                                 });
    connect(confirmation_.get(), &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

void SubjectChatHistory::render()
{
    clearLayout(rows_);
    const QList<ChatThread> visible = visibleThreads();
    if (model_->isLoading() && visible.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        auto* loading = chatText(chatTr("Loading..."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
        loading->setObjectName(QStringLiteral("chat.history.loading"));
        row->addWidget(loading, 1);
        rows_->addLayout(row);
    }
    if (const auto& error = model_->errorMessage()) {
        auto* line = chatText(*error, TextStyle::footnote, Weight::regular, Colors::dangerText());
        line->setObjectName(QStringLiteral("chat.history.error"));
        rows_->addWidget(line);
    }
    if (visible.isEmpty() && !model_->isLoading()) {
        auto* none = chatText(chatTr("No conversations yet."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
        none->setObjectName(QStringLiteral("chat.history.empty"));
        rows_->addWidget(none);
    }
    for (const ChatThread& thread : visible) {
        const bool open = inputs_.openId && *inputs_.openId == thread.id;
        auto* label = new QWidget;
        auto* lines = new QVBoxLayout(label);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        lines->addWidget(chatText(thread.displayTitle(), TextStyle::subheadline, Weight::semibold,
                                  open ? Colors::accentText() : Colors::textPrimary()));
        if (thread.lastMessagePreview && !thread.lastMessagePreview->isEmpty()) {
            auto* preview = chatText(*thread.lastMessagePreview, TextStyle::caption, Weight::regular, Colors::textSecondary());
            preview->setMaximumLines(1);
            lines->addWidget(preview);
        }
        if (thread.updatedAt) {
            auto* time = chatText(chatConversationTime(*thread.updatedAt), TextStyle::caption, Weight::regular, Colors::textSecondary());
            time->setObjectName(QStringLiteral("chat.history.time"));
            lines->addWidget(time);
        }
        auto* openButton = new SorvelButton(thread.displayTitle(),
                                            chatRowLook([] { return Colors::surface(); }, QMarginsF(0, 0, 0, 0), 0, 0));
        openButton->setContent(label);
        openButton->setObjectName(QStringLiteral("chat.history.") + thread.id);
        openButton->setCheckable(true);
        openButton->setChecked(open);
        connect(openButton, &QAbstractButton::clicked, this, [this, thread] {
            dismiss();
            if (inputs_.onOpen)
                inputs_.onOpen(thread);
        });
        auto* trash = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.labelColor = Colors::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        });
        trash->setSymbol(QStringLiteral("trash"));
        trash->setAccessibleName(chatTr("Delete conversation"));
        trash->setObjectName(QStringLiteral("chat.history.delete.") + thread.id);
        connect(trash, &QAbstractButton::clicked, this, [this, thread] { askToDelete(thread); });
        auto* surface = new ChatPanel(std::optional(Colors::surface()), std::nullopt, 14);
        auto* line = new QHBoxLayout(surface);
        line->setContentsMargins(16, 16, 16, 16);
        line->setSpacing(16);
        line->addWidget(openButton, 1);
        line->addWidget(trash, 0, Qt::AlignTop);
        rows_->addWidget(surface);
    }
    showChatLayout(rows_);
}

} // namespace sorvel

#include "moc_SubjectChatHistory.cpp"
