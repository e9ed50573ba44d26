/*
 * Lets a reader ask about the open PDF, showing either an empty page with a composer or a chat,
 * chosen by the conversation id the request binds and by a prepared first turn. A question or
 * photo pick on the empty page goes through startConversation, which stores its result in
 * firstTurn_ and has rebuildContent put a chat in its place. Text gets a conversation up front and
 * is bound at once; photos open an unbound chat, whose id reaches the binding when the view hides.
 * Both pages write unsent text through keepDraft, so draft_ and the request's draft stay in step.
 */
#include "SorvelFeatureChat/ReaderAsk/ReaderAskChatView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Handed to presentLibrary as the limit for one pick; handlePickedImages does not count the images
// again.
constexpr int photoLimit = 6;

// The bundle the sheet's chats use: the reader's upload action, and citations of the open file
// moving the reader instead of opening a viewer.
ChatFeatureDependencies sheetDependencies(ChatFeatureDependencies dependencies, const ReaderAskRequest& request)
{
    // Replaces the bundle's own upload action even when the request has none, so the plus menu and
    // the chats follow the request alone.
    dependencies.uploadFile = request.onUploadFile;
    if (request.onJumpToPage) {
        // The capture copies the old citationSource before the assignment replaces it, so
        // citations of other files still reach it.
        dependencies.citationSource = [previous = dependencies.citationSource, fileHash = request.fileHash,
                                       jump = request.onJumpToPage](const ChatCitation& citation,
                                                                    const QString& setId) -> QWidget* {
            // A citation of the open file with pageStart 12 calls jump(12) and returns null, as
            // there is no viewer to show; another file's citation takes the earlier source, or
            // gets null when there was none.
            if (citation.fileHash == fileHash) {
                jump(citation.pageStart);
                return nullptr;
            }
            return previous ? previous(citation, setId) : nullptr;
        };
    }
    return dependencies;
}

} // namespace

QString ReaderAskChatView::threadTitle(const ChatThread& thread) { return thread.displayTitle(); }

QString ReaderAskChatView::pastChatLabel(const ChatThread& thread)
{
    if (!thread.updatedAt)
        return threadTitle(thread);
    // The title, then when the chat was last written in.
    return chatTr("%1 · %2").arg(threadTitle(thread), chatConversationTime(*thread.updatedAt));
}

// Prepares what the first chat starts with, using its arguments alone so that it can finish after
// the view is gone. Photos are uploaded and the turn has no id and does not send itself; text
// alone creates the conversation and is marked to send; neither gives just the file's attachments.
ReaderAskFirstTurn ReaderAskChatView::makeFirstTurn(const std::optional<QString>& text,
                                                    const QList<ChatImageSelection>& images, const ChatScope& scope,
                                                    ChatRepository& repository)
{
    const QString setId = scope.repositorySetId();
    // Empty text counts as none. A photo picked with a draft of two spaces arrives here as "", so
    // the turn carries the file and the photo but no text.
    const std::optional<QString> present = text && !text->isEmpty() ? text : std::nullopt;
    if (!images.isEmpty()) {
        QList<ChatAttachment> attachments = scope.scopeAttachments();
        // The file's own attachments come first and the photos follow them.
        attachments.append(ChatPhotos::uploadImageAttachments(images, setId, repository));
        return {.id = std::nullopt, .text = present, .attachments = attachments, .sends = false};
    }
    if (present)
        return {.id = repository.createConversation(setId, std::nullopt),
                .text = present,
                .attachments = scope.scopeAttachments(),
                .sends = true};
    return {.attachments = scope.scopeAttachments()};
}

// The later initialisers read inputs_, because the inputs parameter has been moved from by then.
// Members are initialised in declaration order, so inputs_ has to stay declared before
// dependencies_ and scope_.
ReaderAskChatView::ReaderAskChatView(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), dependencies_(sheetDependencies(inputs_.dependencies, inputs_.request)),
      scope_(ChatScope::file(inputs_.request.setId, QString(), inputs_.request.fileHash, inputs_.request.fileName))
{
    setObjectName(QStringLiteral("reader.ask"));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new SorvelSheetBar({.title = chatTr("Ask about this PDF", "reader.ask.title"),
                                        .doneText = chatTr("Close"),
                                        .doneName = QStringLiteral("reader.ask.close"),
                                        .onDone =
                                            [this] {
                                                // Closing tries the caller's own handler first, then
                                                // the sheet host around this view, then a plain
                                                // dialog window; the first one found does it.
                                                if (inputs_.onDismiss)
                                                    inputs_.onDismiss();
                                                else if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
                                                    host->dismiss();
                                                else if (auto* dialog = qobject_cast<QDialog*>(window()))
                                                    dialog->close();
                                            },
                                        .titleFont =
                                            [] {
                                                return Theme::Typography::font(TextStyle::headline, Theme::Typography::Design::default_,
                                                                               Weight::semibold);
                                            },
                                        .centresTitle = true,
                                        .doneLeads = true},
                                       this);
    toolbar->row()->setContentsMargins(16, 10, 16, 6);
    toolbar->row()->setSpacing(8);
    toolbar->done()->setRole(SorvelButton::Role::cancel);
    toolbar->title()->setObjectName(QStringLiteral("reader.ask.title"));
    pastChats_ = new SorvelButton(chatTr("Past chats", "chatHome.recent.pastChats"), SorvelTextButtonStyle{}, this);
    pastChats_->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    pastChats_->setObjectName(QStringLiteral("reader.ask.pastChats"));
    // Stays hidden until loadThreads brings a list that is not empty.
    pastChats_->hide();
    connect(pastChats_, &QAbstractButton::clicked, this, [this] {
        // Built anew on each click from the current threads_, and deleted when it closes, so menus
        // do not pile up under this view.
        QMenu* menu = makePastChatsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pastChats_->mapToGlobal(QPoint(0, pastChats_->height())));
    });
    toolbar->addLeadingAction(pastChats_);
    column->addWidget(toolbar);
    content_ = new SorvelKeyedSlot;
    column->addWidget(content_, 1);
    photos_ = new ChatPhotoSources(
        {.chooser = inputs_.photoChooser ? inputs_.photoChooser : ChatPhotoSources::fileDialogChooser(),
         .onPick = [self = QPointer(this)](const QList<ChatImageSelection>& images) {
             if (self)
                 self->handlePickedImages(images);
         },
         .onError = [self = QPointer(this)](const std::optional<QString>& message) {
             if (!self)
                 return;
             self->errorMessage_ = message;
             self->refreshEmptyState();
         },
         .refusal = [repository = dependencies_.chatRepository] {
             return repository ? repository->photoRefusal() : std::nullopt;
         }},
        this);
    // Read before rebuildContent, which puts draft_ into the first page's composer. Assigned
    // directly rather than through keepDraft, so opening the view does not write the value back to
    // the request.
    if (inputs_.request.draft.get)
        draft_ = inputs_.request.draft.get();
    rebuildContent();
}

// The listing's callbacks hold a bare this, so they must be cancelled before the members go.
ReaderAskChatView::~ReaderAskChatView() { listing_.cancelAll(); }

// Asks the request's binding each time and keeps no copy, so a change made outside is seen at the
// next rebuild. Without a getter the view counts as unbound.
std::optional<QString> ReaderAskChatView::boundId() const
{
    return inputs_.request.conversationId.get ? inputs_.request.conversationId.get() : std::nullopt;
}

void ReaderAskChatView::setBoundId(const std::optional<QString>& id)
{
    // The binding is written first because rebuildContent reads it back through boundId to choose
    // the page.
    if (inputs_.request.conversationId.set)
        inputs_.request.conversationId.set(id);
    rebuildContent();
    loadThreads();
}

void ReaderAskChatView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restored window; the list is
    // loaded when the program itself shows the view.
    if (!event->spontaneous())
        loadThreads();
}

void ReaderAskChatView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window that is merely minimised sends a spontaneous hide and must not bind the
    // conversation yet.
    if (!event->spontaneous())
        adoptMadeThread();
}

void ReaderAskChatView::loadThreads()
{
    // Drops a listing still under way, so an older answer cannot replace the list asked for now.
    // setBoundId and showEvent may both call this in quick succession.
    listing_.cancelAll();
    listing_.add(runTask(
        this, [repository = inputs_.dependencies.chatRepository, setId = scope_.repositorySetId()] {
            return repository->listConversations(setId);
        },
        [this](const QList<ChatThread>& threads) {
            threads_ = threads;
            pastChats_->setVisible(!threads_.isEmpty());
        },
        [this](const std::exception_ptr&) {
            // No list, no menu: nothing to say.
            threads_.clear();
            pastChats_->hide();
        }));
}

QMenu* ReaderAskChatView::makePastChatsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("reader.ask.pastChats.menu"));
    for (const ChatThread& thread : std::as_const(threads_)) {
        QAction* row = menu->addAction(pastChatLabel(thread));
        row->setObjectName(QStringLiteral("reader.ask.pastChats.") + thread.id);
        // The row keeps its own copy of the thread, so it stays valid if a new listing replaces
        // threads_ while the menu is open.
        connect(row, &QAction::triggered, this, [this, thread] { openThread(thread); });
    }
    return menu;
}

void ReaderAskChatView::openThread(const ChatThread& thread)
{
    // Reopening the first message's conversation must not send it again.
    firstTurn_.reset();
    setBoundId(thread.id);
}

void ReaderAskChatView::adoptMadeThread()
{
    // A conversation already bound wins: after a past chat is opened, the id noted from the photo
    // chat does not overwrite it. The binding is set without a rebuild, since the view is on its
    // way out.
    if (!boundId() && madeThread_ && inputs_.request.conversationId.set)
        inputs_.request.conversationId.set(madeThread_);
}

void ReaderAskChatView::setDraft(const QString& draft)
{
    keepDraft(draft);
    // Text set from outside needs a refresh to appear in the empty page's composer. While a chat
    // shows, composer_ is null and just the stored draft changes.
    if (composer_)
        composer_->refresh();
}

void ReaderAskChatView::keepDraft(const QString& draft)
{
    draft_ = draft;
    if (inputs_.request.draft.set)
        inputs_.request.draft.set(draft);
}

void ReaderAskChatView::sendDraft()
{
    // The draft itself is left untouched here and emptied once the first turn is ready, so a
    // failed start leaves the question in the composer for another try.
    const QString text = text::trimmed(draft_);
    if (text.isEmpty() || starting_)
        return;
    errorMessage_.reset();
    startConversation(text, {});
}

void ReaderAskChatView::handlePickedImages(const QList<ChatImageSelection>& images)
{
    // A pick with an image that could not be read was reported and is dropped whole.
    if (images.isEmpty() || starting_ || errorMessage_)
        return;
    startConversation(text::trimmed(draft_), images);
}

void ReaderAskChatView::startConversation(const QString& text, const QList<ChatImageSelection>& images)
{
    // Blocks a second send or pick until the task ends; both outcomes on a living view clear it
    // again. The refresh passes the new state to the composer and the plus menu.
    starting_ = true;
    refreshEmptyState();
    // Not cancelled with the sheet: a conversation made just before it closed still reaches the reader.
    const QPointer<ReaderAskChatView> self(this);
    runTask(
        QCoreApplication::instance(),
        [text, images, scope = scope_, repository = inputs_.dependencies.chatRepository] {
            return makeFirstTurn(text, images, scope, *repository);
        },
        [self, binding = inputs_.request.conversationId](const ReaderAskFirstTurn& turn) {
            if (!self) {
                // Without the view there is no page to rebuild, so the id goes straight to the
                // binding copied into this callback. A photo turn has no id and binds nothing.
                if (turn.id && binding.set)
                    binding.set(turn.id);
                return;
            }
            self->keepDraft(QString());
            // Must be set before the rebuild. For a turn with id "c1", setBoundId("c1") leads to
            // makeChat, which finds the matching firstTurn_ and hands over its text to be sent.
            self->firstTurn_ = turn;
            self->starting_ = false;
            if (turn.id)
                self->setBoundId(turn.id);
            else
                self->rebuildContent();
        },
        [self](const std::exception_ptr& error) {
            if (!self)
                return;
            self->errorMessage_ = FeatureLog::userMessage(error);
            self->starting_ = false;
            self->refreshEmptyState();
        });
}

// ---- content ----

void ReaderAskChatView::rebuildContent()
{
    // The content keyed by the conversation it shows: the same one keeps its chat and view model,
    // and the keyboard in content that goes goes on to the content in its place.
    const std::optional<QString> bound = boundId();
    // A bound "c7" gives "conversation.c7", an unbound photo turn "firstTurn", and neither
    // "empty". The bound id takes precedence over firstTurn_, and the prefix keeps a conversation
    // id from being taken for one of the two fixed keys.
    const QString key = bound ? QStringLiteral("conversation.") + *bound
                              : (firstTurn_ ? QStringLiteral("firstTurn") : QStringLiteral("empty"));
    content_->setPart(std::optional(key), [](const QString& shown) { return shown; },
                      [this](const QString& shown) { return shown == u"empty" ? makeEmptyState() : makeChat(); });
}

QWidget* ReaderAskChatView::makeChat()
{
    // The empty page's widgets are leaving; with composer_ null, refreshEmptyState returns before
    // it touches them.
    chat_ = nullptr;
    composer_ = nullptr;
    error_ = nullptr;
    const std::optional<QString> bound = boundId();
    ChatViewModelOptions options;
    if (bound) {
        options.conversationId = bound;
        // The prepared turn belongs to the conversation it was made for. Another bound
        // conversation gets the file's attachments and no opening text.
        if (firstTurn_ && firstTurn_->id && firstTurn_->id == bound) {
            options.initialComposerText = firstTurn_->text;
            options.initialAttachments = firstTurn_->attachments;
            options.sendsInitialDraft = firstTurn_->sends;
        } else {
            options.initialAttachments = scope_.scopeAttachments();
        }
    } else {
        // Reached under the key "firstTurn", so firstTurn_ holds a value here.
        options.initialComposerText = firstTurn_->text;
        options.initialAttachments = firstTurn_->attachments;
        options.onConversationCreated = [self = QPointer(this)](const QString& id) {
            // Noted but not bound yet: a bound id would change the key, and the next
            // rebuildContent would replace this running chat. adoptMadeThread hands it on at hide.
            if (self)
                self->madeThread_ = id;
        };
    }
    chat_ = new ChatView({
        .dependencies = dependencies_,
        .scope = scope_,
        .options = options,
        .services = inputs_.services,
        .showsNewChat = true,
        .focusesComposer = false,
        .dismissesOnSurface = true,
        // The reader's sheet opens no other place: the tutor's chips to them are not offered.
        .photoChooser = inputs_.photoChooser,
        // What is typed is the reader's draft too (below), kept for the session where it is bound.
        .keepsUnsentForTheSession = bool(inputs_.request.draft.set),
    });
    // The question the learner left unsent in this file's conversation is in its composer again,
    // whether or not the conversation has messages yet (an opening text would start only an empty one).
    const bool resumesTheDraft = bound && !draft_.isEmpty() && !(firstTurn_ && firstTurn_->id && firstTurn_->id == bound);
    // Done before the connection below, so restoring the draft does not come back as an edit.
    if (resumesTheDraft)
        chat_->viewModel()->setComposerText(draft_);
    // What is typed into the conversation is the reader's draft too.
    connect(chat_->viewModel(), &ChatViewModel::changed, this, [this, model = QPointer(chat_->viewModel())] {
        // Ignores a model whose chat has been replaced, and changes that leave the composer text
        // as it was, since the signal is not limited to typing.
        if (model && chat_ && chat_->viewModel() == model && model->screenState().composerText != draft_)
            keepDraft(model->screenState().composerText);
    });
    askAt(chat_->composerBar()->composer()->field());
    // "New chat" pushes a fresh chat over this one.
    return new ChatNavigationStack(chat_);
}

void ReaderAskChatView::askAt(QWidget* field)
{
    // The sheet was opened to ask: its host starts at the focus proxy, and the keyboard handed to
    // content made anew while the learner types (a conversation found for the file) lands there.
    setFocusProxy(field);
    KeyboardConventions::markLanding(field);
}

QWidget* ReaderAskChatView::makeEmptyState()
{
    chat_ = nullptr;
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("reader.ask.empty"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    sorvelListBackground(scroll);
    scroll->setWidget(new SorvelEmptyState(chatTr("Ask anything about your uploads"),
                                           chatTr("Tap + to add a PDF, note or photo, then ask a question."),
                                           QStringLiteral("bubble.left.and.bubble.right")));
    column->addWidget(scroll, 1);
    error_ = chatText(QString(), TextStyle::footnote, Weight::regular, Colors::dangerText());
    error_->setObjectName(QStringLiteral("reader.ask.error"));
    column->addWidget(error_);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Shows the same scope attachments that makeFirstTurn puts on the first question.
    for (const ChatAttachment& attachment : scope_.scopeAttachments()) {
        auto* chip = new ChatPanel(std::optional(Colors::surfaceMuted()), std::nullopt, -1);
        auto* inside = new QHBoxLayout(chip);
        inside->setContentsMargins(10, 4, 10, 4);
        inside->addWidget(new ChatAttachmentPreview({.attachment = attachment, .compact = true}));
        chip->setObjectName(QStringLiteral("reader.ask.fileChip"));
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    composer_ = new ChatComposerView({
        .text = Binding<QString>{[this] { return draft_; }, [this](const QString& text) { keepDraft(text); }},
        .isSending = [this] { return starting_; },
        .plusMenu = std::nullopt,
        .onSend = [this] { sendDraft(); },
    });
    composer_->setObjectName(QStringLiteral("reader.ask.composer"));
    // The question typed and not sent, kept for the session's next reader of the file where the
    // request binds it: a way out asks first.
    auto* unsent = new UnsavedWork(composer_, [this] { return !draft_.trimmed().isEmpty(); });
    if (inputs_.request.draft.set)
        unsent->keptForTheSession();
    column->addWidget(composer_);
    askAt(composer_->field());
    // Needs both error_ and composer_ in place; it sets the label's visibility and gives the
    // composer its plus menu, left out above.
    refreshEmptyState();
    return state;
}

void ReaderAskChatView::refreshEmptyState()
{
    if (!composer_)
        return;
    error_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));
    // isEnabled is a plain value, unlike the composer's isSending callback, so the menu has to be
    // set again whenever starting_ changes.
    composer_->setPlusMenu(ChatComposerPlusMenu::Inputs{
        .isEnabled = !starting_,
        .canAddImage = true,
        .onAddImage = [self = QPointer(this)] {
            // After the menu's own turn: what the pick starts rebuilds the menu.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (!self)
                        return;
                    // handlePickedImages drops a pick while an error stands, so a message left
                    // from an earlier try would swallow the new photos.
                    self->errorMessage_.reset();
                    self->refreshEmptyState();
                    self->photos_->presentLibrary(self, photoLimit);
                },
                Qt::QueuedConnection);
        },
        .onUploadFile = dependencies_.uploadFile,
    });
    composer_->refresh();
}

} // namespace sorvel

#include "moc_ReaderAskChatView.cpp"
