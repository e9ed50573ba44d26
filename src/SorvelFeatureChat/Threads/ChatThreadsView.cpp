/*
 * Shows a subject's conversations in a keyed column and pushes chats onto the navigation stack
 * that hosts the list. Data comes in through the model: load() and deleteThread() change it, its
 * changed signal runs render(), and render() hands the threads to the rows. Control goes out
 * through openConversation() and pushConversation(), which need placedOn() to have delivered a
 * stack first. The shared drafts object ties this together, since open chats write their unsent
 * text and attachments there and the next push reads them back.
 */
#include "SorvelFeatureChat/Threads/ChatThreadsView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Threads/ChatPopsBeforeUpload.h"
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

// One conversation's row: its open button (title, preview, time) and its trash button, made once
// for the conversation and updated in place when it changes.
class ChatThreadsView::Row final : public QWidget {
public:
    // The labels start empty and set() fills them at the end, so the first fill and later updates
    // take the same path. Object names use the id given here and are not refreshed, which holds
    // because the column keys its rows by that id.
    Row(ChatThreadsView* list, const ChatThread& thread)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        title_ = new ThemedText(QString(), [] {
            return Theme::Typography::font(TextStyle::subheadline, Theme::Typography::Design::default_, Weight::semibold);
        }, Colors::textPrimary());
        title_->setObjectName(QStringLiteral("chat.threads.title"));
        column->addWidget(title_);
        preview_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        preview_->setMaximumLines(1);
        preview_->setObjectName(QStringLiteral("chat.threads.preview"));
        column->addWidget(preview_);
        time_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        time_->setObjectName(QStringLiteral("chat.threads.time"));
        column->addWidget(time_);
        open_ = new SorvelButton(QString(), chatRowLook([] { return Colors::surface(); }, QMarginsF(16, 16, 16, 16), 14, 0,
                                                        [] { return std::optional(Colors::border()); }));
        open_->setContent(content);
        open_->setObjectName(QStringLiteral("chat.threads.row.") + thread.id);
        // Reads thread_ at the moment of the click, so a conversation renamed since the row was
        // made opens under its current title.
        connect(open_, &QAbstractButton::clicked, list, [list, this] { list->openConversation(thread_.id, thread_.title); });
        remove_ = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.labelColor = Colors::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        });
        remove_->setSymbol(QStringLiteral("trash"));
        remove_->setAccessibleName(chatTr("Delete conversation"));
        remove_->setObjectName(QStringLiteral("chat.threads.delete.") + thread.id);
        connect(remove_, &QAbstractButton::clicked, list, [list, this] { list->askToDelete(thread_); });
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(16);
        line->addWidget(open_, 1);
        line->addWidget(remove_, 0, Qt::AlignTop);
        set(thread);
    }

    SorvelButton* openButton() const { return open_; }

    // Returns early when the thread equals the one shown. hasThread_ covers the first call: a
    // thread equal to a default-made ChatThread would otherwise match the untouched thread_ and
    // leave the labels unfilled.
    void set(const ChatThread& thread)
    {
        if (hasThread_ && thread == thread_)
            return;
        hasThread_ = true;
        thread_ = thread;
        const QString title = thread.displayTitle();
        title_->setText(title);
        open_->setText(title);
        open_->setAccessibleName(title);
        const bool previews = thread.lastMessagePreview && !thread.lastMessagePreview->isEmpty();
        preview_->setText(previews ? *thread.lastMessagePreview : QString());
        preview_->setVisible(previews);
        time_->setText(thread.updatedAt ? chatConversationTime(*thread.updatedAt) : QString());
        time_->setVisible(thread.updatedAt.has_value());
    }

private:
    ChatThread thread_;
    bool hasThread_ = false;
    ThemedText* title_ = nullptr;
    ThemedText* preview_ = nullptr;
    ThemedText* time_ = nullptr;
    SorvelButton* open_ = nullptr;
    SorvelButton* remove_ = nullptr;
};

// Builds the widgets once and ends with render(), which touches loading_, error_, empty_ and rows_
// and so must come after they exist. Nothing is fetched here; the first load waits for showEvent()
// or a change event.
ChatThreadsView::ChatThreadsView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.threads"));
    sorvelScreenStyle(this);
    // pushConversation() uses drafts without a null check, so a host that passes none gets an
    // object private to this list; its texts then last only as long as the list and the chats it
    // opened.
    if (!inputs_.drafts)
        inputs_.drafts = std::make_shared<SubjectChatDrafts>();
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
    newChat_ = newChat;
    // The loading line, the error and the empty note are made once and shown as the model says.
    loading_ = new QWidget(content);
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    auto* loadingText = chatText(chatTr("Loading..."), TextStyle::footnote, Weight::regular, Colors::textSecondary());
    loadingText->setObjectName(QStringLiteral("chat.threads.loading"));
    loadingRow->addWidget(loadingText, 1);
    stack->addWidget(loading_);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText(), content);
    error_->setObjectName(QStringLiteral("chat.threads.error"));
    stack->addWidget(error_);
    empty_ = chatText(chatTr("No conversations yet."), TextStyle::footnote, Weight::regular, Colors::textSecondary(), content);
    empty_->setObjectName(QStringLiteral("chat.threads.empty"));
    stack->addWidget(empty_);
    // The conversations are one Tab stop, walked through with the arrows; with none left, the
    // keyboard goes to "New".
    rows_ = new SorvelLazyColumn(content);
    rows_->setObjectName(QStringLiteral("chat.threads.rows"));
    rows_->setSpacing(24);
    rows_->setEmptyStop(newChat_);
    stack->addWidget(rows_);
    KeyboardConventions::makeRowsOneTabStop(rows_);
    stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(model_, &ChatThreadsViewModel::changed, this, &ChatThreadsView::render);
    // A conversation made, renamed or deleted anywhere (the chat pushed from here included).
    new ChangeFollower(this, inputs_.dependencies.events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Area::chats, inputs_.setId), [this] { model_->load(); });
    render();
}

// Without a stack the list can show and delete conversations but not open them, as
// pushConversation() returns null; this puts it at the root of one.
ChatNavigationStack* ChatThreadsView::inNavigationStack(Inputs inputs, QWidget* parent)
{
    return new ChatNavigationStack(new ChatThreadsView(std::move(inputs)), parent);
}

// The first show loads, and later ones do not: std::exchange returns the old flag and sets it in
// one step. A change event may already have loaded the list before this, and the first show still
// loads once more.
void ChatThreadsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(loadedOnce_, true))
        return;
    model_->load();
    // A place built again goes on with the conversation the learner left on show.
    if (const auto shown = inputs_.drafts->shown)
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                // Runs from the event loop, after the show event is done. By then something else
                // may have been pushed or the stack may be gone, so the saved conversation opens
                // only while the list is still on top.
                if (stack_ && stack_->top() == this)
                    pushConversation(shown->conversationId, shown->title);
            },
            Qt::QueuedConnection);
}

void ChatThreadsView::openConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title)
{
    // Opened by the learner (New, or a conversation of the list): the keys typed next go to its
    // composer, with no click first.
    if (QWidget* screen = pushConversation(conversationId, title))
        screen->setFocus(Qt::OtherFocusReason);
}

// Shared by openConversation(), the restore after the first show and the chat's pushNewChat
// callback; of these, only openConversation() moves the keyboard here. Returns the pushed wrapper,
// or null when there is no stack.
QWidget* ChatThreadsView::pushConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title)
{
    ChatNavigationStack* stack = stack_;
    if (!stack)
        return nullptr;
    const Inputs& in = inputs_;
    const std::shared_ptr<SubjectChatDrafts> drafts = in.drafts;
    // The conversation's key: a new chat's draft moves to the conversation it made.
    const auto key = std::make_shared<std::optional<QString>>(conversationId);
    // Back from a chat pushed over another goes on with the one under it.
    const std::optional<SubjectChatDrafts::Shown> under = drafts->shown;
    drafts->shown = SubjectChatDrafts::Shown{.conversationId = conversationId, .title = title};
    const QString draft = drafts->draft(conversationId);
    const QList<ChatAttachment> chips = drafts->attachments(conversationId);
    const QPointer<ChatThreadsView> self(this);
    // The wrapper's constructor runs this builder at once and does not keep it, so inputs_ can be
    // captured by reference. The callbacks handed to the chat hold drafts and key by shared
    // pointer and the list by a guarded pointer, so they do not depend on the list being alive.
    auto* screen = new ChatPopsBeforeUpload(in.dependencies, [&in, self, drafts, key, title, draft, chips](const ChatFeatureDependencies& dependencies) {
        // Takes the bundle handed in by the wrapper, not in.dependencies: only that one has the
        // upload that pops the chat first.
        auto* view = new ChatView({
            .dependencies = dependencies,
            .scope = ChatScope::subject(in.setId, QString()),
            .options = {.conversationId = *key,
                        .conversationTitle = title,
                        .onConversationCreated =
                            [drafts, key](const QString& id) {
                                // Example: a new chat starts with an empty key and the text "Hi"
                                // saved under it. When the conversation is made as c7, the draft
                                // moves to c7, the key becomes c7 and later edits are saved there.
                                // The move must come first, as it needs the old key.
                                drafts->move(*key, id);
                                *key = id;
                                // Fills in the id of the entry on show, so a list built again
                                // reopens this conversation instead of a blank new chat.
                                if (drafts->shown && !drafts->shown->conversationId)
                                    drafts->shown->conversationId = id;
                            }},
            .services = in.services,
            .showsNewChat = true,
            .focusesComposer = false,
            .dismissesOnSurface = true,
            .onContextChange = [drafts, key](const QList<ChatAttachment>& attachments) { drafts->setAttachments(*key, attachments); },
            .onComposerChange = [drafts, key](const QString& text) { drafts->setDraft(*key, text); },
            .pushNewChat = [self]() -> QWidget* { return self ? self->pushConversation(std::nullopt, std::nullopt) : nullptr; },
            .onOpenSurface = in.onOpenSurface,
            .keepsUnsentForTheSession = true,
        });
        // Into the composer itself: an opening draft goes only to a conversation without messages.
        if (!draft.isEmpty())
            view->viewModel()->setComposerText(draft);
        // The chips left with the draft go with the next question, as they would have.
        if (!chips.isEmpty())
            view->viewModel()->setAttachments(chips);
        return view;
    });
    screen->setObjectName(QStringLiteral("chat.threads.chat"));
    // Left by Back (or for an upload): the list is what shows next time, and the conversation left
    // (a new one under the id it was made with) is where Tab comes into the list.
    connect(stack, &ChatNavigationStack::popped, screen, [self, drafts, screen, under, key](QWidget* popped) {
        if (popped != screen)
            return;
        drafts->shown = under;
        // A new chat closed before its conversation was made still has an empty key; there is no
        // row to come back to, so left_ stays as it was.
        if (self && *key) {
            self->left_ = *key;
            self->comeInOnTheConversationLeft();
        }
    });
    stack->push(screen);
    return screen;
}

// Dismisses a confirmation that is still open before asking about another conversation. The id is
// copied into the action because the reference can point into a row, whose thread may be replaced
// while the sheet is up.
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
    connect(confirmation_.get(), &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

// Runs on each changed signal and writes the view from the model. During a reload the old rows
// stay below the loading line; the empty note needs both no threads and no load under way.
void ChatThreadsView::render()
{
    const QList<ChatThread>& threads = model_->threads();
    loading_->setVisible(model_->isLoading());
    const auto& error = model_->errorMessage();
    static_cast<ThemedText*>(error_)->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
    empty_->setVisible(threads.isEmpty() && !model_->isLoading());
    // A row that stays is updated in place and moved, never made again.
    rows_->setRows(
        threads, [](const ChatThread& thread) { return thread.id; }, [this](const ChatThread& thread) { return new Row(this, thread); },
        [](Row& row, const ChatThread& thread) { row.set(thread); });
    comeInOnTheConversationLeft();
}

// Example: the learner leaves a new chat made as c7. Its row is not listed yet, so left_ keeps c7;
// once a load brings c7 in, render() sets the rows and calls this again, and c7 becomes the Tab
// stop.
void ChatThreadsView::comeInOnTheConversationLeft()
{
    // A new chat is listed once the list reads again; its row may not be made yet in the column.
    if (!left_ || !rows_->keys().contains(*left_))
        return;
    rows_->ensureRow(*left_);
    if (auto* row = rows_->row<Row>(*left_)) {
        KeyboardConventions::setRunStop(row->openButton());
        // Cleared once used, so later renders do not pull the Tab stop back from where the
        // keyboard has since moved it.
        left_.reset();
    }
}

} // namespace sorvel

#include "moc_ChatThreadsView.cpp"
