/*
 * Shows the past conversations of a chat scope in a sheet, where one can be opened or deleted or a
 * new chat begun. The list lives in the view model: the change follower asks it to load, its
 * changed signal leads to render, and render sets the whole screen from the model and inputs_, so
 * rows are not added or removed by hand elsewhere. Choices leave through the callbacks in inputs_,
 * with the sheet dismissed before the open and new-chat callbacks run. A deletion is confirmed
 * first, and its result is reported without going through this widget.
 */
#include "SorvelFeatureChat/SubjectChat/SubjectChatHistory.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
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
    // A folder scope and an all-subjects scope give the same repository id, so the model is asked
    // for the same list in both cases and visibleThreads narrows it for the folder. The model is a
    // child of this widget and is deleted with it.
    model_ = new ChatThreadsViewModel(inputs_.dependencies, inputs_.scope.repositorySetId(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new SorvelSheetBar({.title = chatTr("Conversations"),
                                        .doneText = chatTr("Close"),
                                        .doneName = QStringLiteral("chat.history.close"),
                                        .onDone = [this] { dismiss(); },
                                        .doneLeads = true},
                                       this);
    toolbar->row()->setContentsMargins(16, 10, 16, 0);
    toolbar->done()->setRole(SorvelButton::Role::cancel);
    auto* newChat = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{}, this);
    newChat->setSymbol(QStringLiteral("square.and.pencil"));
    newChat->setAccessibleName(chatTr("New chat"));
    newChat->setObjectName(QStringLiteral("chat.history.newChat"));
    connect(newChat, &QAbstractButton::clicked, this, [this] {
        dismiss();
        if (inputs_.onNewChat)
            inputs_.onNewChat();
    });
    toolbar->addTrailingAction(newChat);
    column->addWidget(toolbar);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the viewport's width, which matters because the horizontal bar is
    // off and wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sorvelListBackground(scroll);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(10);
    // Keeps a short list at the top instead of spreading its parts over the height of the
    // viewport.
    stack->setAlignment(Qt::AlignTop);
    loading_ = new QWidget;
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* loadingText = chatText(chatTr("Loading..."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
    loadingText->setObjectName(QStringLiteral("chat.history.loading"));
    loadingRow->addWidget(loadingText, 1);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText());
    error_->setObjectName(QStringLiteral("chat.history.error"));
    empty_ = chatText(chatTr("No conversations yet."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
    empty_->setObjectName(QStringLiteral("chat.history.empty"));
    // The conversations by their ids: a row deleted hands the keyboard to the one in its place,
    // the last one to New chat.
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(10);
    rows_->setEmptyStop(newChat);
    // The casts give the braced list one element type, without which the loop would not compile.
    // All four parts stay in the layout, and render decides which of the first three show.
    for (QWidget* part : {loading_, static_cast<QWidget*>(error_), static_cast<QWidget*>(empty_), static_cast<QWidget*>(rows_)})
        stack->addWidget(part);
    // The scroll area takes ownership of the content here, and with it of the parts laid out
    // inside.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Connected before the follower is made, so that a load the follower starts is already
    // followed by render.
    connect(model_, &ChatThreadsViewModel::changed, this, &SubjectChatHistory::render);
    // The callback just reloads the model; the widgets follow through its changed signal.
    new ChangeFollower(this, inputs_.dependencies.events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Area::chats, inputs_.scope.repositorySetId()),
                       [this] { model_->load(); }, ChangeFollower::Start::unread);
    // Sets the first state. Until render has run, the loading row, the error line and the empty
    // line are not hidden and would appear together.
    render();
}

// The new-chat and row handlers still read inputs_ after this returns, so onDismiss has to leave
// the widget alive until then, for example by using deleteLater.
void SubjectChatHistory::dismiss()
{
    if (inputs_.onDismiss)
        inputs_.onDismiss();
}

// A folder keeps the threads whose last scope is that same folder: a thread last used in folder A
// shows under A and not under B, and one without a last scope shows under neither. Other scopes
// get the list unfiltered, so folder conversations also appear among those of an all-subjects
// chat.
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

// One confirmation is open at a time: asking about a second thread dismisses the question about
// the first.
void SubjectChatHistory::askToDelete(const ChatThread& thread)
{
    if (confirmation_)
        confirmation_->dismiss();
    // The deletion outlives the sheet: a success reaches the screen even after the sheet closed.
    confirmation_ = askToConfirm(this, QStringLiteral("chat.history.confirmDelete"), chatTr("Delete conversation?"),
                                 chatTr("Delete"), [model = QPointer(model_), onDeleted = inputs_.onDeleted, id = thread.id] {
                                     // The lambda holds copies and no `this`. The QPointer turns
                                     // null when the model is destroyed, and a confirmation
                                     // arriving after that starts no deletion.
                                     if (model)
                                         model->deleteThread(id, [onDeleted, id](bool deleted) {
                                             // A failed deletion does not reach onDeleted, so its
                                             // receiver can take the id as gone.
                                             if (deleted && onDeleted)
                                                 onDeleted(id);
                                         });
                                 });
    connect(confirmation_.get(), &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

namespace {

// One past conversation: its title, last message and time, opened by the row, deleted by the
// trash; set in place as the list is read again.
class ConversationRow final : public ChatPanel {
public:
    // The two handlers are connected once and stay for the row's life; set() later changes what
    // the row shows, not what its buttons do.
    ConversationRow(std::function<void()> onOpen, std::function<void()> onDelete)
        : ChatPanel(std::optional(Colors::surface()), std::nullopt, 14)
    {
        auto* label = new QWidget;
        auto* lines = new QVBoxLayout(label);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        title_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
        preview_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        preview_->setMaximumLines(1);
        time_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        time_->setObjectName(QStringLiteral("chat.history.time"));
        lines->addWidget(title_);
        lines->addWidget(preview_);
        lines->addWidget(time_);
        open_ = new SorvelButton(QString(), chatRowLook([] { return Colors::surface(); }, QMarginsF(0, 0, 0, 0), 0, 0));
        open_->setContent(label);
        // Needed for setChecked in set(), which Qt ignores on a button that is not checkable.
        open_->setCheckable(true);
        // The sheet opens on its first conversation, the one the learner most likely came for.
        KeyboardConventions::markLanding(open_);
        connect(open_, &QAbstractButton::clicked, this, std::move(onOpen));
        trash_ = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.labelColor = Colors::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        });
        trash_->setSymbol(QStringLiteral("trash"));
        trash_->setAccessibleName(chatTr("Delete conversation"));
        connect(trash_, &QAbstractButton::clicked, this, std::move(onDelete));
        // The trash sits beside the open button, not inside it, so a click on it does not also
        // open the conversation.
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 16, 16, 16);
        line->setSpacing(16);
        line->addWidget(open_, 1);
        line->addWidget(trash_, 0, Qt::AlignTop);
    }

    void set(const ChatThread& thread, bool open)
    {
        // The names follow the thread id: a thread with id 42 gives chat.history.42 and
        // chat.history.delete.42.
        open_->setObjectName(QStringLiteral("chat.history.") + thread.id);
        trash_->setObjectName(QStringLiteral("chat.history.delete.") + thread.id);
        title_->setText(thread.displayTitle());
        title_->setColor(open ? Colors::accentText() : Colors::textPrimary());
        open_->setText(thread.displayTitle());
        open_->setChecked(open);
        // A missing preview and an empty one end the same way: the line is hidden, and the layout
        // then leaves no gap for it. The time line below does likewise without a date.
        const QString preview = thread.lastMessagePreview.value_or(QString());
        preview_->setText(preview);
        preview_->setVisible(!preview.isEmpty());
        time_->setText(thread.updatedAt ? chatConversationTime(*thread.updatedAt) : QString());
        time_->setVisible(thread.updatedAt.has_value());
    }

private:
    ThemedText* title_;
    ThemedText* preview_;
    ThemedText* time_;
    SorvelButton* open_;
    SorvelButton* trash_;
};

} // namespace

void SubjectChatHistory::render()
{
    const QList<ChatThread> visible = visibleThreads();
    // Loading shows just while there is nothing to list, so a reload leaves the rows in place.
    // With three visible threads and a load running, neither this nor the empty line shows. The
    // test uses the filtered list, so a folder without matches shows it even when the model holds
    // other threads.
    loading_->setVisible(model_->isLoading() && visible.isEmpty());
    const std::optional<QString>& error = model_->errorMessage();
    error_->setText(error.value_or(QString()));
    // The error is independent of the list: it can stand above rows that are still shown.
    error_->setVisible(error.has_value());
    empty_->setVisible(visible.isEmpty() && !model_->isLoading());
    // Marks the conversation the sheet was opened from; without an openId no row is marked.
    const auto set = [this](ConversationRow& row, const ChatThread& thread) {
        row.set(thread, inputs_.openId && *inputs_.openId == thread.id);
    };
    // The id is the row's key, so a thread whose title or preview changed is still matched to its
    // row. The second function makes a row, and the last one brings an existing row up to date.
    rows_->setRows(
        visible, [](const ChatThread& thread) { return thread.id; },
        [this, set](const ChatThread& thread) {
            // The handlers take the thread by value, because the list it comes from is local to
            // render and gone by the time of a click.
            auto* row = new ConversationRow(
                [this, thread] {
                    dismiss();
                    if (inputs_.onOpen)
                        inputs_.onOpen(thread);
                },
                [this, thread] { askToDelete(thread); });
            set(*row, thread);
            return row;
        },
        set);
}

} // namespace sorvel

#include "moc_SubjectChatHistory.cpp"
