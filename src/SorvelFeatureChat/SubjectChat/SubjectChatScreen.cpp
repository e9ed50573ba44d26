/*
 * Hosts the chat of one subject and swaps whole conversations in and out of it. Each conversation
 * shown goes through openThread, which replaces the scope, pin, session record and thread_ and
 * then lets rebuildChat put a new ChatView in the slot. Start-up runs once, from the first show
 * event: resume or open a conversation, then load capabilities, files and folders in turn, and
 * emit started. The session holds the thread record, attachments and draft, from which a screen
 * built later resumes. Screen state belongs to the GUI thread; work on other threads gets copies
 * or posts back.
 */
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatHistory.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScopeChip.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>

namespace sorvel {

namespace {

// These are the same kinds that documentHashAndLabel accepts for the chip, and the two lists must
// agree. A kind known only here would be pinned and give the chip a document symbol, but the
// subject's name as its title.
bool isDocument(const ChatAttachment& attachment)
{
    return std::holds_alternative<ChatAttachment::Pdf>(attachment.value) ||
           std::holds_alternative<ChatAttachment::StudyDoc>(attachment.value) ||
           std::holds_alternative<ChatAttachment::SetDocument>(attachment.value) ||
           std::holds_alternative<ChatAttachment::PdfChapter>(attachment.value) ||
           std::holds_alternative<ChatAttachment::PdfPages>(attachment.value);
}

// List order decides: the first document becomes the pin, and later ones stay attached without
// showing on the chip.
std::optional<ChatAttachment> firstDocumentAttachment(const QList<ChatAttachment>& attachments)
{
    for (const ChatAttachment& attachment : attachments)
        if (isDocument(attachment))
            return attachment;
    return std::nullopt;
}

// Blank text counts as missing, so a draft or conversation id made of spaces doesn't pick a branch
// in openFromOpening.
std::optional<QString> trimmedPresent(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text::trimmed(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

ChatAttachment fileAttachment(const SubjectChatFile& file) { return {ChatAttachment::Pdf{file.hash, file.name}}; }

QUuid newUuid(RandomSource& random) { return QUuid::fromString(randomUuidText(random)); }

} // namespace

// Members are initialised in the order of their declaration, so inputs_ has to be declared ahead
// of session_, scope_ and shown_, which read it. The random source is dereferenced here and must
// not be null. No conversation is opened yet; that waits for the first show event.
SubjectChatScreen::SubjectChatScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), session_(inputs_.context.opening.session()), scope_(subjectScope()),
      shown_(newUuid(*inputs_.services.random))
{
    setObjectName(QStringLiteral("chat.subject"));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeControls(this));
    if (isPanel()) {
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setObjectName(QStringLiteral("chat.panel.divider"));
        fillWithThemeColor(divider, Theme::Colors::border());
        column->addWidget(divider);
    }
    auto* area = new QWidget(this);
    chatArea_ = new QVBoxLayout(area);
    chatArea_->setContentsMargins(0, 0, 0, 0);
    chatArea_->setSpacing(0);
    spinner_ = new ActivityIndicator(ActivityIndicator::Size::regular, Theme::Colors::textSecondary(), area);
    spinner_->setObjectName(QStringLiteral("chat.subject.loading"));
    chatArea_->addWidget(spinner_, 1, Qt::AlignCenter);
    // Hidden until the first conversation comes in the spinner's place.
    chats_ = new SorvelKeyedSlot(area);
    chats_->hide();
    // Slot and spinner have the same stretch, but a hidden widget takes no room in a layout, so
    // the visible one gets the whole area.
    chatArea_->addWidget(chats_, 1);
    column->addWidget(area, 1);
    refreshControls();
}

SubjectChatScreen::~SubjectChatScreen()
{
    // The callbacks of these tasks use a plain this, so the tasks are cancelled before the members
    // they touch are destroyed.
    tasks_.cancelAll();
}

QWidget* SubjectChatScreen::makeControls(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(isPanel() ? QStringLiteral("chat.panel.bar") : QStringLiteral("chat.subject.toolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    const auto circle = [bar](const QString& symbol, const QString& label, const QString& name) {
        auto* button = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{}, bar);
        button->setSymbol(symbol);
        button->setAccessibleName(label);
        button->setObjectName(name);
        return button;
    };
    // The chip pulls this State when it refreshes or builds its menu, so a change to one of these
    // members shows on the capsule only after refreshControls.
    chip_ = new SubjectChatScopeChip(
        [this] {
            return SubjectChatScopeChip::State{.scope = scope_,
                                               .pinned = pinned_,
                                               .subjectName = inputs_.context.subjectName,
                                               .files = files_,
                                               .folders = folders_};
        },
        SubjectChatScopeChip::Actions{
            .selectSubjectOrFile = [this](const std::optional<SubjectChatFile>& file) { selectSubjectOrFile(file); },
            .selectFolder = [this](const ChatScope& folder) { selectFolder(folder); },
            .selectAllSubjects = [this] { selectAllSubjects(); },
        },
        bar);
    auto* history = circle(QStringLiteral("clock.arrow.circlepath"), chatTr("Conversations"), QStringLiteral("chat.history"));
    connect(history, &QAbstractButton::clicked, this, &SubjectChatScreen::showHistory);
    auto* newChat = circle(QStringLiteral("square.and.pencil"), chatTr("New chat"), QStringLiteral("chat.newChat"));
    connect(newChat, &QAbstractButton::clicked, this, &SubjectChatScreen::startNewChat);
    if (isPanel()) {
        auto* hide = circle(QStringLiteral("sidebar.trailing"), chatTr("Hide chat", "chat.panel.hide"),
                            QStringLiteral("chat.panel.hide"));
        connect(hide, &QAbstractButton::clicked, this, [this] {
            if (inputs_.context.onClose)
                inputs_.context.onClose();
        });
        row->addWidget(hide);
        row->addStretch(1);
        row->addWidget(chip_);
        row->addStretch(1);
    } else {
        // A place of its own: the chip leads, the conversation buttons sit at the trailing end.
        row->addWidget(chip_);
        row->addStretch(1);
    }
    row->addWidget(history);
    row->addWidget(newChat);
    return bar;
}

void SubjectChatScreen::refreshControls()
{
    if (chip_)
        chip_->refresh();
}

// Renames in place, so the running conversation isn't rebuilt. Scopes of another set id are left
// alone, and so are folder and all-subjects scopes. For a file scope the subject's name changes,
// not the file's.
void SubjectChatScreen::setSubjectName(const QString& name)
{
    if (inputs_.context.subjectName == name)
        return;
    inputs_.context.subjectName = name;
    const auto renamed = [this, &name](ChatScope& scope) {
        if (auto* subject = std::get_if<ChatScope::Subject>(&scope.value); subject && subject->setId == inputs_.context.setId)
            subject->name = name;
        else if (auto* file = std::get_if<ChatScope::File>(&scope.value); file && file->setId == inputs_.context.setId)
            file->subjectName = name;
    };
    renamed(scope_);
    // thread_ has its own copy of the scope, which makeChat and makeConversation read, so renaming
    // scope_ alone wouldn't reach them.
    if (thread_)
        renamed(thread_->scope);
    refreshControls();
}

SubjectChatHistory* SubjectChatScreen::history() const
{
    // The sheet decides, because historySheet_ is cleared on dismissal even if the history widget
    // still exists at that moment.
    return historySheet_ ? history_.data() : nullptr;
}

std::optional<QString> SubjectChatScreen::openConversationId() const
{
    // A thread opened without an id keeps none in thread_; the id it gets later arrives through
    // conversationCreated in madeConversationId_. The result is empty as long as nothing has been
    // created.
    if (thread_ && thread_->id)
        return thread_->id;
    return madeConversationId_;
}

ChatScope SubjectChatScreen::subjectScope() const
{
    // Built from the current name at each call, so a scope made after setSubjectName carries the
    // new one.
    return ChatScope::subject(inputs_.context.setId, inputs_.context.subjectName);
}

bool SubjectChatScreen::isSubjectOrFile(const ChatScope& scope)
{
    return std::holds_alternative<ChatScope::Subject>(scope.value) || std::holds_alternative<ChatScope::File>(scope.value);
}

PreferenceKey SubjectChatScreen::conversationKey(const QString& setId)
{
    // The set id is part of the key, so each subject remembers its own conversation: "abc" gives
    // "subjectChat.conversation.abc.v1". With another spelling, ids stored earlier would no longer
    // be found.
    return PreferenceKey{QStringLiteral("subjectChat.conversation.") + setId + QStringLiteral(".v1")};
}

std::optional<QString> SubjectChatScreen::storedConversationId() const
{
    const auto& preferences = inputs_.services.preferences;
    // Without a preferences service nothing is remembered, and each lookup answers as if no
    // conversation had been stored.
    return preferences ? preferences->string(conversationKey(inputs_.context.setId)) : std::nullopt;
}

void SubjectChatScreen::storeConversationId(const std::optional<QString>& id) const
{
    if (const auto& preferences = inputs_.services.preferences)
        preferences->setString(conversationKey(inputs_.context.setId), id);
}

ChatContextRequest SubjectChatScreen::newContextRequest(const QList<ChatAttachment>& attachments,
                                                        const std::optional<QString>& draft)
{
    return ChatContextRequest::make(attachments, draft, *inputs_.services.random);
}

// ---- records ----

std::optional<ChatScopeRecord> SubjectChatScreen::recordFromScope(const ChatScope& scope)
{
    // Only the wide scopes are recorded. A subject or file scope gives nullopt, which
    // scopeFromRecord turns into its fallback; resumeOrOpen passes the current subject scope for
    // that, so a resumed chat also picks up a changed subject name.
    if (const auto* folder = std::get_if<ChatScope::Folder>(&scope.value))
        return ChatScopeRecord{.kind = QStringLiteral("folder"),
                               .folderId = folder->folderId,
                               .subjectIds = folder->subjectIds,
                               .label = folder->name};
    if (std::holds_alternative<ChatScope::All>(scope.value))
        return ChatScopeRecord{.kind = QStringLiteral("all")};
    return std::nullopt;
}

ChatScope SubjectChatScreen::scopeFromRecord(const std::optional<ChatScopeRecord>& record, const ChatScope& fallback)
{
    // An unknown kind or a folder record without an id ends in the fallback as well. A folder
    // record lacking only its label or subject ids is still used, with empty values in their
    // place.
    if (!record)
        return fallback;
    if (record->kind == u"all")
        return ChatScope::all();
    if (record->kind == u"folder" && record->folderId)
        return ChatScope::folder(*record->folderId, record->label.value_or(QString()),
                                 record->subjectIds.value_or(QList<QString>{}));
    return fallback;
}

std::optional<SubjectChatResume> SubjectChatScreen::resumeFromSession(const SubjectChatSession& session,
                                                                      const ChatScope& fallback)
{
    if (!session.thread)
        return std::nullopt;
    const SubjectChatSession::ThreadRecord& record = *session.thread;
    // The session's attachments go into pick, and thread.attachments stays unset. openThread joins
    // the two lists and writes the result back to the session, so filling both would double the
    // attachments at each resume.
    return SubjectChatResume{
        .thread = SubjectChatThread{.id = record.conversationId,
                                    .scope = scopeFromRecord(record.wideScope, fallback),
                                    .title = record.title,
                                    .teaching = record.teaching},
        .pick = session.attachments,
        .draft = session.resumableDraft(),
    };
}

// Needs a page and a file hash that isn't blank; without either there is no excerpt and the list
// is empty.
QList<ChatAttachment> SubjectChatScreen::excerptAttachments(const std::optional<SubjectTabPayload>& payload)
{
    if (!payload || !payload->page)
        return {};
    const QString fileHash = text::trimmed(payload->fileHash.value_or(QString()));
    if (fileHash.isEmpty())
        return {};
    const qint64 first = *payload->page;
    // An end page counts only when it lies after the first. Page 4 with end page 6 gives 4 to 6,
    // labelled "Pages 4-6" unless the payload brings a label; with end page 2, or none, it gives 4
    // to 4 and "Page 4".
    const qint64 last = payload->endPage && *payload->endPage > first ? *payload->endPage : first;
    QString label;
    if (payload->chatAttachmentLabel)
        label = *payload->chatAttachmentLabel;
    else if (first == last)
        label = chatTr("Page %1").arg(first);
    else
        label = chatTr("Pages %1-%2").arg(first).arg(last);
    return {ChatAttachment{ChatAttachment::PdfPages{fileHash, first, last, label}}};
}

// Lists the folders around the subject from the innermost outwards: a subject in "Week 1" inside
// "Physics" gives Week 1, then Physics. A subject that is unknown or in no folder gives an empty
// list.
QList<ChatScope> SubjectChatScreen::folderChain(const LibraryTree& tree, const QString& setId)
{
    QList<ChatScope> chain;
    const auto subject = tree.subjects.constFind(setId);
    if (subject == tree.subjects.constEnd() || !subject->folderId)
        return chain;
    auto folder = tree.folders.constFind(*subject->folderId);
    // Guards against folders that name each other as parent: with A inside B and B inside A, the
    // walk stops after A and B instead of running forever.
    QSet<QString> visited;
    while (folder != tree.folders.constEnd()) {
        visited.insert(folder->id);
        QList<QString> ids = LibraryTreeModel::subjectIdsUnder(folder->id, tree);
        // Ids beyond the limit are cut off the end, so a very large folder scope covers only the
        // first folderSubjectLimit subjects.
        if (ids.size() > folderSubjectLimit)
            ids.resize(folderSubjectLimit);
        chain.append(ChatScope::folder(folder->id, folder->name, ids));
        if (!folder->parentId || visited.contains(*folder->parentId))
            break;
        // A parent id the tree doesn't know gives constEnd, which ends the loop with the folders
        // found so far.
        folder = tree.folders.constFind(*folder->parentId);
    }
    return chain;
}

// ---- switching conversations ----

void SubjectChatScreen::openThread(const SubjectChatThread& thread, const QList<ChatAttachment>& pick,
                                   const std::optional<QString>& draft)
{
    // All that describes the open conversation is replaced before rebuildChat runs, because
    // makeChat reads thread_ and contextRequest_, and the slot is keyed by shown_.
    scope_ = thread.scope;
    // Each opening gets a new key, even when it shows the same conversation again. The slot
    // therefore builds a new view, and a late callback from the former one no longer matches in
    // conversationCreated.
    shown_ = newUuid(*inputs_.services.random);
    madeConversationId_.reset();
    // Attachments reach the view in two ways: the thread's own as its initial attachments, the
    // picked ones through the context request. The pin and the session need both, so they are
    // joined here.
    QList<ChatAttachment> attachments = thread.attachments.value_or(QList<ChatAttachment>{});
    attachments.append(pick);
    pinned_ = firstDocumentAttachment(attachments);
    session_->attachments = attachments;
    // Reset to nullopt when there is neither pick nor draft, or the request of the former
    // conversation would be handed to the new view.
    contextRequest_ = !pick.isEmpty() || draft ? std::optional(newContextRequest(pick, draft)) : std::nullopt;
    thread_ = thread;
    session_->thread = SubjectChatSession::ThreadRecord{.conversationId = thread.id,
                                                         .wideScope = recordFromScope(thread.scope),
                                                         .teaching = thread.teaching,
                                                         .title = thread.title,
                                                         .chat = shown_};
    // A draft passed as an argument goes before the thread's own. With neither, the session's old
    // draft is cleared.
    session_->draft = draft ? draft : thread.draft;
    // Folder and all-subjects conversations aren't remembered, since a stored id is opened again
    // under the subject scope. A new chat has no id yet, so the earlier one stays stored until the
    // new conversation has been created.
    if (thread.id && isSubjectOrFile(thread.scope))
        storeConversationId(thread.id);
    rebuildChat();
    refreshControls();
}

void SubjectChatScreen::startNewChat() { openNewChat(true); }

void SubjectChatScreen::openNewChat(bool focusesComposer)
{
    QList<ChatAttachment> pick;
    // Starting over within the subject keeps the pinned document but drops the other attachments;
    // in a folder or all subjects the new chat begins with none. The pin is copied before
    // openThread replaces it.
    if (isSubjectOrFile(scope_) && pinned_)
        pick.append(*pinned_);
    openThread(SubjectChatThread{.scope = scope_, .focusesComposer = focusesComposer}, pick, std::nullopt);
}

void SubjectChatScreen::openPastConversation(const ChatThread& picked)
{
    // The conversation opens under the screen's current scope, which the history was opened with,
    // not under a scope read from picked. Nothing is picked, so the pin is cleared until the view
    // reports attachments.
    openThread(SubjectChatThread{.id = picked.id, .scope = scope_}, {}, std::nullopt);
}

void SubjectChatScreen::conversationDeleted(const QString& conversationId)
{
    // Deleting a conversation other than the open one changes nothing on the screen.
    const auto open = openConversationId();
    if (!open || *open != conversationId)
        return;
    // This has to be done here: openNewChat has no id to store and would leave the deleted one
    // remembered for the next start.
    if (isSubjectOrFile(scope_))
        storeConversationId(std::nullopt);
    // The learner deleted it in the conversations, where the keyboard stays (on the one in its place).
    openNewChat(false);
}

void SubjectChatScreen::showHistory()
{
    // One sheet at a time; a second click while it is open does nothing.
    if (historySheet_)
        return;
    auto* history = new SubjectChatHistory(SubjectChatHistory::Inputs{
        .dependencies = inputs_.dependencies,
        .scope = scope_,
        .openId = openConversationId(),
        .onOpen = [self = QPointer(this)](const ChatThread& picked) {
            if (self)
                self->openPastConversation(picked);
        },
        .onNewChat = [self = QPointer(this)] {
            if (self)
                self->startNewChat();
        },
        .onDeleted = [self = QPointer(this)](const QString& id) {
            if (self)
                self->conversationDeleted(id);
        },
        .onDismiss = {},
    });
    history->setAccessibleName(chatTr("Conversations"));
    history_ = history;
    // Gone for the screen once dismissed, so that it can be opened again at once.
    historySheet_ = SorvelSheetHost::present(this, history, [self = QPointer(this)] {
        if (self)
            self->historySheet_ = nullptr;
    });
    historySheet_->setObjectName(QStringLiteral("chat.history.sheet"));
    // The sheet exists only once present has returned, so onDismiss is left empty in the inputs
    // above and filled in here. The pointer is weak, so a call after the sheet has gone does
    // nothing.
    history->setDismiss([sheet = QPointer<SorvelSheetHost>(historySheet_.get())] {
        if (sheet)
            sheet->dismiss();
    });
}

// ---- the chat view ----

void SubjectChatScreen::rebuildChat()
{
    if (!thread_)
        return;
    // The spinner goes with the first conversation. Its pointer is cleared so that later rebuilds
    // don't delete it again.
    if (spinner_) {
        delete spinner_;
        spinner_ = nullptr;
    }
    // Each opening is a conversation screen of its own, keyed by the opening: the keyboard in the
    // one that goes goes on to the one in its place.
    chats_->show();
    chats_->setPart(std::optional(shown_), [](const QUuid& shown) { return shown.toString(QUuid::WithoutBraces); },
                    [this](const QUuid& shown) { return makeChat(shown); });
    // Fetched anew after each switch, since selectSubjectOrFile sends its context requests to the
    // view that is shown now.
    chat_ = chats_->part<ChatView>();
}

ChatView* SubjectChatScreen::makeChat(const QUuid& forShown)
{
    // Relies on rebuildChat having checked that thread_ is set.
    const SubjectChatThread& thread = *thread_;
    // The screen's own callbacks hold it weakly and do nothing once it has gone. forShown ties a
    // created id to this opening, and the initial draft only fills the composer without being
    // sent.
    return new ChatView({
        .dependencies = inputs_.dependencies,
        .scope = thread.scope,
        .options = {.conversationId = thread.id,
                    .conversationTitle = thread.title,
                    .initialComposerText = thread.draft,
                    .initialAttachments = thread.attachments,
                    .teaching = thread.teaching,
                    .sendsInitialDraft = false,
                    .onConversationCreated = [self = QPointer(this), forShown](const QString& id) {
                        if (self)
                            self->conversationCreated(forShown, id);
                    },
                    .makeConversation = makeConversation(thread)},
        .services = inputs_.services,
        .showsNewChat = false,
        .focusesComposer = thread.focusesComposer,
        .dismissesOnSurface = !isPanel(),
        .contextRequest = contextRequest_,
        .onContextChange = [self = QPointer(this)](const QList<ChatAttachment>& attachments) {
            if (self)
                self->attachmentsChanged(attachments);
        },
        .onComposerChange = [self = QPointer(this)](const QString& text) {
            if (self)
                self->composerChanged(text);
        },
        .onOpenSurface = inputs_.context.onOpenSurface,
        .photoChooser = inputs_.photoChooser,
        .keepsUnsentForTheSession = true,
    });
}

void SubjectChatScreen::attachmentsChanged(const QList<ChatAttachment>& attachments)
{
    // The view's list replaces the stored one rather than adding to it. If a page range is pinned
    // and a PDF follows it, dropping the page range makes the PDF the pin; dropping both leaves
    // the chip with the subject's name.
    pinned_ = firstDocumentAttachment(attachments);
    session_->attachments = attachments;
    refreshControls();
}

void SubjectChatScreen::composerChanged(const QString& text) { session_->draft = text; }

void SubjectChatScreen::conversationCreated(const QUuid& forShown, const QString& conversationId)
{
    // A creation that ends after the learner has moved on carries the former key and is ignored.
    // Otherwise the chat now open would take over the id of another conversation.
    if (forShown == shown_)
        madeConversationId_ = conversationId;
}

// The returned function blocks its caller until the conversation exists and gives back its id, or
// an empty string if the outcome has neither id nor error. It throws CancellationError when the
// screen has gone or the asking task is cancelled, and rethrows the error of a failed creation.
std::function<QString()> SubjectChatScreen::makeConversation(const SubjectChatThread& thread)
{
    // The view model asks from a worker thread; the session is the GUI thread's, so the creation is
    // started there and its outcome awaited here.
    QPointer<SubjectChatScreen> self(this);
    return [self, thread]() -> QString {
        // Written by the GUI thread through a reference. That works only because the posted call
        // blocks: this stack frame stays in place until the lambda has returned.
        std::shared_ptr<ConversationCreation> creation;
        // The creation's outcome, or the asking task's cancel (a quit no longer serves the GUI thread).
        struct Awaited {
            std::mutex mutex;
            std::condition_variable arrived;
            std::optional<ConversationCreation::Outcome> outcome;
            void set(const ConversationCreation::Outcome& value)
            {
                {
                    // The value is stored under the mutex so the waiting thread can't miss it
                    // between testing the condition and going to sleep. The lock is released
                    // before the notification, so the woken thread doesn't run straight into it.
                    std::lock_guard lock(mutex);
                    outcome = value;
                }
                arrived.notify_all();
            }
        };
        // Shared with the finish callback, because a cancelled task leaves this function early
        // while the creation may still finish and write its outcome.
        auto outcome = std::make_shared<Awaited>();
        // A blocking queued call to the receiver's own thread would deadlock, so the returned
        // function must not be called on the GUI thread.
        postCall(
            QCoreApplication::instance(),
            [&creation, self, thread, outcome] {
                if (!self)
                    return;
                SubjectChatScreen& screen = *self;
                const bool remember = isSubjectOrFile(thread.scope);
                // Notes which opening is asking, for the comparison once the creation has
                // finished.
                const std::optional<QUuid> chat =
                    screen.session_->thread ? std::optional(screen.session_->thread->chat) : std::nullopt;
                creation = screen.session_->createConversation(
                    [repository = screen.inputs_.dependencies.chatRepository, subjectId = thread.scope.repositorySetId(),
                     title = thread.title](const std::optional<QString>&) {
                        return repository->createConversation(subjectId, title);
                    });
                // The callback captures the session and the preferences rather than the screen, so
                // the new id is remembered even if the screen was replaced in the meantime.
                creation->onFinished(creation.get(), [outcome, session = screen.session_, chat, remember,
                                                      preferences = screen.inputs_.services.preferences,
                                                      setId = screen.inputs_.context.setId](
                                                         const ConversationCreation::Outcome& result) {
                    // If chat A asks and the learner starts chat B before the answer comes, the
                    // session's record holds B's key. A's id is then not stored as the subject's
                    // conversation, though the waiting task still gets its outcome.
                    const bool sameChat = chat && session->thread && session->thread->chat == *chat;
                    if (result.conversationId && sameChat && remember && preferences)
                        preferences->setString(conversationKey(setId), result.conversationId);
                    outcome->set(result);
                });
            },
            Qt::BlockingQueuedConnection);
        // Still null when the screen was already gone as the posted call ran.
        if (!creation)
            throw CancellationError();
        // Read here, on the asking thread, because it is that task's cancellation that has to end
        // the wait. Without a token only the outcome ends it.
        const std::shared_ptr<CancellationToken> token = currentCancellationToken();
        const auto wake = wakeOnCancel(token, outcome->mutex, outcome->arrived);
        std::unique_lock lock(outcome->mutex);
        // The condition is tested again after each wake-up, so a spurious one just goes back to
        // waiting.
        outcome->arrived.wait(lock, [&] { return outcome->outcome || (token && token->isCancelled()); });
        // If outcome and cancel arrive together, the outcome is used, so the id of a conversation
        // that was created isn't lost.
        if (!outcome->outcome)
            throw CancellationError();
        const ConversationCreation::Outcome result = *outcome->outcome;
        lock.unlock();
        if (result.error)
            std::rethrow_exception(result.error);
        return result.conversationId.value_or(QString());
    };
}

// ---- start-up ----

void SubjectChatScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void SubjectChatScreen::start()
{
    // A show event comes again each time a hidden screen is shown; without this flag each one
    // would open the conversation anew.
    if (opened_)
        return;
    opened_ = true;
    const auto creation = session_->creation;
    if (creation && !creation->isFinished()) {
        // A conversation created while the screen was being replaced is resumed with its id.
        creation->onFinished(this, [this](const ConversationCreation::Outcome&) { resumeOrOpen(); });
        return;
    }
    resumeOrOpen();
}

void SubjectChatScreen::resumeOrOpen()
{
    // A session that already has a thread goes before the opening: the opening's payload and file
    // are read only when there is nothing to resume.
    if (const auto resume = resumeFromSession(*session_, subjectScope())) {
        // A screen built again because the learner opened the chat again takes the keyboard as
        // the first one did.
        SubjectChatThread thread = resume->thread;
        thread.focusesComposer = inputs_.context.opening.focusesComposer;
        openThread(thread, resume->pick, resume->draft);
        loadCapabilities();
        return;
    }
    openFromOpening([this] { loadCapabilities(); });
}

// A payload draft goes first, then a payload conversation id, and last the opening's file together
// with the stored conversation. A payload with both draft and id opens that conversation with the
// draft in it. In the two payload cases opening.file isn't used. Each path runs next once or hands
// it on.
void SubjectChatScreen::openFromOpening(std::function<void()> next)
{
    const SubjectChatOpening& opening = inputs_.context.opening;
    const std::optional<SubjectTabPayload>& payload = opening.payload;
    if (payload) {
        if (const auto draft = trimmedPresent(payload->chatDraft)) {
            openThread(SubjectChatThread{.id = trimmedPresent(payload->conversationId),
                                         .scope = subjectScope(),
                                         .title = chatTr("PDF excerpt"),
                                         .draft = draft,
                                         .attachments = excerptAttachments(payload),
                                         .teaching = payload->chatTeaching.value_or(false),
                                         .focusesComposer = true},
                       {}, std::nullopt);
            next();
            return;
        }
        if (const auto id = trimmedPresent(payload->conversationId)) {
            openThread(SubjectChatThread{.id = id, .scope = subjectScope(), .focusesComposer = opening.focusesComposer},
                       {}, std::nullopt);
            next();
            return;
        }
    }
    QList<ChatAttachment> pick;
    if (opening.file)
        pick.append(fileAttachment(*opening.file));
    const std::optional<QString> stored = storedConversationId();
    // The stored conversation opens at once, without waiting to learn whether it still exists;
    // dropStaleStoredConversation checks that afterwards.
    openThread(SubjectChatThread{.id = stored, .scope = subjectScope(), .focusesComposer = opening.focusesComposer}, pick,
               std::nullopt);
    if (!stored) {
        next();
        return;
    }
    dropStaleStoredConversation(*stored, pick, opening.focusesComposer, std::move(next));
}

void SubjectChatScreen::dropStaleStoredConversation(const QString& storedId, const QList<ChatAttachment>& pick,
                                                    bool focus, std::function<void()> next)
{
    // The work gets copies of the repository and the set id instead of this, because it runs away
    // from the GUI thread.
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.chatRepository, setId = inputs_.context.setId] {
            return repository->listConversations(setId);
        },
        [this, storedId, pick, focus, next](const QList<ChatThread>& threads) {
            const bool listed = std::any_of(threads.begin(), threads.end(),
                                            [&](const ChatThread& listedThread) { return listedThread.id == storedId; });
            // The learner can switch while the list loads. With "c1" stored and only "c2" listed,
            // a new chat with the same pick replaces "c1" if that is still open; if another
            // conversation is open by now, it stays.
            if (!listed && thread_ && thread_->id == storedId) {
                storeConversationId(std::nullopt);
                openThread(SubjectChatThread{.scope = subjectScope(), .focusesComposer = focus}, pick, std::nullopt);
            }
            next();
        },
        [this, next](const std::exception_ptr& error) {
            // Offline or refused: the remembered conversation stays.
            inspectError(error, [](const std::exception& failure) {
                FeatureLog::info(QStringLiteral("chat.subject.listFailed"), FeatureLog::errorFields(failure));
            });
            next();
        }));
}

void SubjectChatScreen::loadCapabilities()
{
    // A failure still leads on to the sources, since the file list doesn't depend on the
    // capabilities. capabilities_ then keeps the value it had.
    tasks_.add(runTask(
        this, [repository = inputs_.dependencies.chatRepository] { return repository->fetchCapabilities(); },
        [this](const ChatScopeCapabilities& capabilities) {
            capabilities_ = capabilities;
            loadScopeSources();
        },
        [this](const std::exception_ptr&) { loadScopeSources(); }));
}

void SubjectChatScreen::loadScopeSources()
{
    const auto& selection = inputs_.dependencies.scopeSelection;
    // The last stage of start-up, reached with or without files. Folders are offered only if the
    // capabilities allow a scope of several subjects and there is a loader for the library tree.
    const auto withFolders = [this] {
        if (!capabilities_.subjectsScope || !inputs_.loadLibraryTree) {
            finishStart();
            return;
        }
        // This load isn't among tasks_, so the destructor doesn't cancel it; the weak pointer
        // covers an answer that comes after the screen has gone.
        inputs_.loadLibraryTree([self = QPointer(this)](const LibraryTree& tree) {
            if (!self)
                return;
            self->folders_ = folderChain(tree, self->inputs_.context.setId);
            self->refreshControls();
            self->finishStart();
        });
    };
    if (!selection.setFilesRepository) {
        withFolders();
        return;
    }
    // A failed fetch leaves files_ as it was and goes on to the folders, so it can't keep start-up
    // from finishing.
    tasks_.add(runTask(
        this,
        [selection, setId = inputs_.context.setId] {
            QList<SubjectChatFile> kept;
            for (const SetFile& file : selection.setFilesRepository->fetchSetFilesWithPlanConfig(setId)) {
                if (!file.isPdf())
                    continue;
                // A PDF whose index is still being processed is left out of the menu. One without
                // a status is kept.
                const auto status = file.ingestStatus(selection.isReadingFile(setId, file.id));
                if (status && status->indexState == SetFileIngestState::processing)
                    continue;
                // The set file's id takes the place of the hash. fileAttachment passes it on as
                // the attachment's file hash, and the chip compares it with the pin to tick the
                // row.
                kept.append(SubjectChatFile{file.id, file.fileName});
            }
            return kept;
        },
        [this, withFolders](const QList<SubjectChatFile>& kept) {
            files_ = kept;
            refreshControls();
            withFolders();
        },
        [withFolders](const std::exception_ptr&) { withFolders(); }));
}

void SubjectChatScreen::finishStart()
{
    // Set before the signal, so a slot that reads the flag finds it true.
    started_ = true;
    emit started();
}

// ---- the scope menu ----

void SubjectChatScreen::selectSubjectOrFile(const std::optional<SubjectChatFile>& file)
{
    QList<ChatAttachment> pick;
    if (file)
        pick.append(fileAttachment(*file));
    // Within the subject the conversation goes on and only its context changes; an empty pick asks
    // for the whole subject again. pinned_ isn't set here: it follows when the view reports its
    // attachments through attachmentsChanged.
    if (isSubjectOrFile(scope_) && thread_) {
        contextRequest_ = newContextRequest(pick, std::nullopt);
        if (chat_)
            chat_->setContextRequest(contextRequest_);
        return;
    }
    // Coming back from a folder or all subjects returns to the subject's remembered conversation,
    // or starts a new one if none is stored.
    openThread(SubjectChatThread{.id = storedConversationId(), .scope = subjectScope(), .focusesComposer = true}, pick,
               std::nullopt);
}

void SubjectChatScreen::selectFolder(const ChatScope& folder)
{
    // Choosing the folder that is already open must not replace its conversation with an empty
    // one.
    if (scope_ == folder)
        return;
    // A change of folder starts a new conversation without attachments, so a pinned document is
    // dropped.
    openThread(SubjectChatThread{.scope = folder, .focusesComposer = true}, {}, std::nullopt);
}

void SubjectChatScreen::selectAllSubjects()
{
    if (std::holds_alternative<ChatScope::All>(scope_.value))
        return;
    // The new thread has no id, so the stored conversation isn't overwritten and
    // selectSubjectOrFile can return to it.
    openThread(SubjectChatThread{.scope = ChatScope::all(), .focusesComposer = true}, {}, std::nullopt);
}

} // namespace sorvel

#include "moc_SubjectChatScreen.cpp"
