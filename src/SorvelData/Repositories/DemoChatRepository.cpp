/*
 * Plays the tutor of a demo session: questions get canned replies, and what is said is kept in a
 * shared DemoChatThreads store. sendMessage and editMessage let reply build the question and its
 * answer, then store the pair; reply itself only reads the store. Launch arguments switch on two
 * further kinds of answer, a file choice card and an action proposal, which confirmFileChoice and
 * decideAction later rebuild and update in place under the same message id. Access to a thread's
 * messages goes through keptUnder, because the built-in thread has one history for all subjects.
 */
#include "SorvelData/Repositories/DemoChatRepository.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>

namespace sorvel {

namespace {

// These three are matched as whole launch arguments. They decide what fetchCapabilities reports,
// and the last two also which answer reply gives to a question carrying a subject scope.
const QString scopeArgument = QStringLiteral("-ui-testing-chat-scope");
const QString fileChoiceArgument = QStringLiteral("-ui-testing-file-choice");
const QString chatActionsArgument = QStringLiteral("-ui-testing-chat-actions");
const QString builtInThreadId = QStringLiteral("demo-conv-1");
const QString greeting = QStringLiteral("Ask me anything about this subject.");
const QString replyText = QStringLiteral("Demo reply.");
const QString citationFileHash = QStringLiteral("demo-file-hash");
// Put before the question's id to make the card's id, and cut off again in confirmFileChoice:
// "demo-card-ABC" gives back "ABC". Both places must use this same constant.
const QString cardIdPrefix = QStringLiteral("demo-card-");
// There is one proposal id for the whole demo. The message id built from it is therefore fixed
// too, which lets decideAction find the stored card without searching for it.
const QString proposalId = QStringLiteral("ap_demo000000000000000000");
const QString proposalTitle = QStringLiteral("Create folder \u201CExams\u201D at the top level");

// The figures agree with each other, 1 + 49 = 50, and are constant: the tenth question reports the
// same quota as the first.
const ChatQuota demoQuota{QStringLiteral("free"), 50, 1, 49};

// Wraps a string for a payload. Methods here name their own string parameter `text_`, since a
// parameter called `text` would hide this helper.
AnyCodable text(const QString& value)
{
    return AnyCodable::string(value);
}

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Ids are compared with their case, so a caller must hand one back exactly as it was given.
QString generatedMessageId()
{
    return uuidText().toUpper();
}

// Converted to UTC first, so the text ends in "Z" whatever zone the clock uses: 11:30 at two hours
// ahead of UTC becomes 09:30:00Z. Fractions of a second are dropped.
QString timestampText(const QDateTime& instant)
{
    return instant.toUTC().toString(Qt::ISODate);
}

QString text(const AnyCodable::Object& object, const char* key)
{
    // The value is held in a local because asString gives a pointer into it. A missing key and a
    // value that is no string both end as an empty QString, so callers cannot tell those two
    // apart.
    const AnyCodable value = object.value(QString::fromLatin1(key));
    const QString* string = value.asString();
    return string ? *string : QString();
}

// The chosen files named as the card offered them; a file it did not offer by its hash.
AnyCodable fileRefsPayload(const QList<ChatFileRef>& files, const QList<DemoChatRepository::FileOption>& offered)
{
    AnyCodable::Array refs;
    for (const ChatFileRef& file : files) {
        // Starts as the hash and is replaced only by a matching offer, so the label is never left
        // unset.
        QString label = file.fileHash;
        for (const DemoChatRepository::FileOption& option : offered) {
            // Subject and hash must both match: the same file can be offered under two subjects,
            // with a different label in each.
            if (option.subjectId == file.subjectId && option.fileHash == file.fileHash)
                label = option.label;
        }
        refs.append(AnyCodable::object({{QStringLiteral("subjectId"), text(file.subjectId)},
                                        {QStringLiteral("fileHash"), text(file.fileHash)},
                                        {QStringLiteral("label"), text(label)}}));
    }
    return AnyCodable::array(refs);
}

// Cites a single page, so start and end are equal. Without a hash it points at the demo file;
// confirmFileChoice passes the hash of the file that was picked.
ChatCitation pageCitation(qint64 page, const std::optional<QString>& subjectId,
                          const QString& fileHash = citationFileHash)
{
    ChatCitation citation;
    citation.fileHash = fileHash;
    citation.pageStart = page;
    citation.pageEnd = page;
    citation.subjectId = subjectId;
    return citation;
}

} // namespace

// A null `threads` gets a store of its own, so nothing is shared with another repository, and a
// null clock becomes the system clock. The other three may stay null and are tested before use.
// startedAt_ reads clock_, so clock_ must be declared ahead of it in the class: members are
// initialised in order of declaration.
DemoChatRepository::DemoChatRepository(DemoLaunchArguments arguments, std::shared_ptr<DemoChatThreads> threads,
                                       std::shared_ptr<Clock> clock, std::shared_ptr<FlashcardSetsRepository> subjects,
                                       std::shared_ptr<SetFilesRepository> files, std::shared_ptr<LibraryRepository> library)
    : arguments_(orApplicationArguments(std::move(arguments))),
      threads_(threads ? std::move(threads) : std::make_shared<DemoChatThreads>()),
      clock_(clock ? std::move(clock) : Clock::system()), subjects_(std::move(subjects)), files_(std::move(files)),
      library_(std::move(library)), startedAt_(clock_->now())
{
}

// Asks the argument source on each call rather than keeping the answer, so the result follows
// whatever the source returns at that moment.
bool DemoChatRepository::hasArgument(const QString& argument) const
{
    return arguments_().contains(argument);
}

// Gives the key a thread is stored under. For subject "bio", the built-in id gives the
// all-subjects key, while any other id gives "bio". Reading with one key and writing with the
// other would split the built-in thread's history.
QString DemoChatRepository::keptUnder(const QString& setId, const QString& conversationId)
{
    // Every list shows the built-in thread by the one id: it is one conversation, whichever subject
    // or scope it is opened from, so what is said, renamed or deleted in it is so everywhere.
    return conversationId == builtInThreadId ? ChatThreadScope::allSubjects : setId;
}

// Builds the rows afresh on each call from the built-in thread and the stored ones, then fills in
// preview, time, scope and title from the kept messages. Those changes are made to this local list
// and never written back, so a title derived here gives way as soon as the thread is renamed.
QList<ChatThread> DemoChatRepository::listConversations(const QString& setId)
{
    QList<ChatThread> threads;
    // Every subject has its built-in thread, one the learner made too, until it is deleted.
    if (!threads_->isRemoved(keptUnder(setId, builtInThreadId), builtInThreadId)) {
        ChatThread builtIn;
        builtIn.id = builtInThreadId;
        builtIn.setId = setId;
        // "Exam prep" holds until the thread is renamed. The rename is stored under the shared
        // key, so it shows in every subject.
        builtIn.title = threads_->title(keptUnder(setId, builtInThreadId), builtInThreadId).value_or(QStringLiteral("Exam prep"));
        // Begun when the session began; it moves on only with what is said in it.
        builtIn.createdAt = startedAt_;
        builtIn.updatedAt = startedAt_;
        builtIn.titleManuallySet = true;
        if (hasArgument(scopeArgument)) {
            ChatScopeRecord scope;
            scope.kind = QStringLiteral("folder");
            scope.folderId = QStringLiteral("demo-folder");
            builtIn.lastScope = scope;
        }
        threads.append(builtIn);
    }
    threads += threads_->threadsForSubject(setId);
    // Each row reads its last message and its time, the greeting that opens every thread when
    // nothing has been said in it yet. A thread made during the run was last about the scope of its
    // last question across subjects, so a folder's chats list the ones asked in that folder. A
    // thread begun without a name takes its first question's words, as the server names one, so two
    // new threads are not both "Conversation".
    for (ChatThread& thread : threads) {
        // Reads through keptUnder with the row's own id, so the built-in row sees what was said in
        // it from other subjects as well.
        const QList<ChatMessage> kept = threads_->messages(keptUnder(setId, thread.id), thread.id);
        thread.lastMessagePreview = kept.isEmpty() ? greeting : kept.last().text;
        if (!kept.isEmpty() && kept.last().createdAt)
            thread.updatedAt = kept.last().createdAt;
        if (thread.id != builtInThreadId) {
            // Walks from the newest message back, so the first hit is the latest question that
            // carries a scope. The built-in thread is left out and keeps the scope set above.
            const auto scoped = std::find_if(kept.crbegin(), kept.crend(), [](const ChatMessage& message) {
                return message.role == ChatRole::user && message.scope.has_value();
            });
            if (scoped != kept.crend())
                thread.lastScope = scoped->scope;
        }
        // A title of blanks counts as none. The `continue` must stay below the preview and scope
        // steps, which named threads need as well.
        if (thread.title && !thread.title->trimmed().isEmpty())
            continue;
        // Goes forward this time, since the title comes from the earliest question. Questions made
        // only of white space are passed over, and with no usable question the title stays as it
        // was.
        for (const ChatMessage& message : kept) {
            const QString asked = message.text.simplified();
            if (message.role != ChatRole::user || asked.isEmpty())
                continue;
            constexpr qsizetype longest = 40;
            // The ellipsis counts towards the limit: a question of 45 characters is cut to 39,
            // trimmed at the cut, and gets one more, so it is at most 40. One of exactly 40 is
            // kept whole.
            thread.title = asked.size() <= longest ? asked : asked.left(longest - 1).trimmed() + QChar(0x2026);
            break;
        }
    }
    return threads;
}

// Uses `setId` directly because a new thread is not the built-in one. A missing title is passed on
// as missing, and listConversations then derives one.
QString DemoChatRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    return threads_->addThread(setId, title, clock_->now());
}

ChatThread DemoChatRepository::renameConversation(const QString& setId, const QString& conversationId,
                                                  const QString& title)
{
    // Renaming the built-in thread goes to the shared key, where listConversations looks its title
    // up for each subject.
    threads_->rename(keptUnder(setId, conversationId), conversationId, title);
    ChatThread thread;
    thread.id = conversationId;
    thread.setId = setId;
    thread.title = title;
    thread.createdAt = clock_->now();
    thread.updatedAt = thread.createdAt;
    thread.titleManuallySet = true;
    return thread;
}

// Deleting the built-in thread marks it under the shared key, so listConversations leaves it out
// for all subjects, not just this one.
void DemoChatRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    threads_->remove(keptUnder(setId, conversationId), conversationId);
}

// The greeting is put in front on each read and is not in the store. A thread with nothing kept
// thus still shows one message, while listConversations can tell by its empty list that nothing
// was said.
QList<ChatMessage> DemoChatRepository::listMessages(const QString& setId, const QString& conversationId)
{
    ChatMessage message;
    message.id = QStringLiteral("m1");
    message.role = ChatRole::assistant;
    message.text = greeting;
    // Said once, when the session's tutor first spoke, not each time the thread is read.
    message.createdAt = startedAt_;
    return QList<ChatMessage>{message} + threads_->messages(keptUnder(setId, conversationId), conversationId);
}

// Stores a message as given and asks for no reply. Without a role it counts as a system message,
// so its words are not taken for a thread's title, which only user messages supply.
ChatMessage DemoChatRepository::logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                                           const QString& text_, const std::optional<QList<ChatAttachment>>& attachments,
                                           const std::optional<ChatMessagePayload>& ui)
{
    ChatMessage message;
    message.id = generatedMessageId();
    message.role = role.value_or(ChatRole::system);
    message.text = text_;
    message.createdAt = clock_->now();
    message.attachments = attachments;
    message.ui = ui;
    threads_->keep(keptUnder(setId, conversationId), conversationId, {message});
    return message;
}

ChatSendResult DemoChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text_,
                                               const std::optional<QList<ChatAttachment>>& attachments,
                                               std::optional<bool>)
{
    // reply looks through the thread for an earlier proposal, so it has to run before this turn is
    // stored. Keeping both messages in one call puts the question directly ahead of its answer.
    ChatSendResult result = reply(setId, conversationId, text_, attachments);
    threads_->keep(keptUnder(setId, conversationId), conversationId, {result.user, result.assistant});
    return result;
}

ChatSendResult DemoChatRepository::editMessage(const QString& setId, const QString& conversationId, const QString&,
                                               const QString& text_,
                                               const std::optional<QList<ChatAttachment>>& attachments)
{
    // The new wording takes the same path as a new question: reply builds a fresh pair with new
    // ids, and the flags that shape an answer apply here too.
    ChatSendResult result = reply(setId, conversationId, text_, attachments);
    threads_->keep(keptUnder(setId, conversationId), conversationId, {result.user, result.assistant});
    return result;
}

ChatMessageUiUpdate DemoChatRepository::updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                                        const std::optional<ChatMessagePayload>& ui)
{
    // Each message is taken by value, and the altered copy is what goes back to the store. An
    // empty `ui` removes the payload. An id that matches nothing changes nothing, yet the result
    // still echoes the id and payload it was given.
    for (ChatMessage message : threads_->messages(keptUnder(setId, conversationId), conversationId))
        if (message.id == messageId) {
            message.ui = ui;
            threads_->update(keptUnder(setId, conversationId), conversationId, message);
        }
    return {messageId, ui};
}

// Builds a question and its answer without storing either. A plain question inside a subject gets
// the sample reply with a citation and a review hint; one across all subjects gets neither. When
// the first attachment names subjects, its scope moves onto the question, and the launch arguments
// may swap the reply for a card or a proposal.
ChatSendResult DemoChatRepository::reply(const QString& setId, const QString& conversationId, const QString& text_,
                                         const std::optional<QList<ChatAttachment>>& attachments) const
{
    ChatMessage user;
    user.id = generatedMessageId();
    user.role = ChatRole::user;
    user.text = text_;
    user.createdAt = clock_->now();
    user.attachments = attachments;

    std::optional<QList<ChatCitation>> citations;
    std::optional<QList<ChatSurfaceHint>> hints;
    if (setId != ChatThreadScope::allSubjects) {
        // The subject id is left out, since the thread already belongs to one subject.
        citations = QList<ChatCitation>{pageCitation(1, std::nullopt)};
        hints = QList<ChatSurfaceHint>{ChatSurfaceHint::of(ChatSurfaceHint::Case::review)};
    }

    // Only the first attachment is looked at. The pointer leads into the caller's `attachments`,
    // not into the copy in `user`, so it stays valid when user.attachments is replaced just below.
    const auto* subjects = attachments && !attachments->isEmpty()
                               ? std::get_if<ChatAttachment::Subjects>(&attachments->first().value)
                               : nullptr;
    if (subjects) {
        user.attachments = QList<ChatAttachment>{};
        // listConversations reads this scope back to tell which folder or subjects a thread was
        // last about.
        user.scope = subjects->scope;
        // Drops the single-subject citation. If the scope lists no subject ids, the answer has no
        // citations at all. The review hint, where there is one, stays.
        citations.reset();
        if (const auto& ids = subjects->scope.subjectIds) {
            QList<ChatCitation> perSubject;
            // One citation for each subject, with the page taken from its place in the list: two
            // subjects give page 1 for the first and page 2 for the second. An empty list gives an
            // empty list, not an absent one.
            for (qsizetype i = 0; i < ids->size(); ++i)
                perSubject.append(pageCitation(i + 1, ids->at(i)));
            citations = perSubject;
        }
        // Tested before the chat actions argument, so with both set the file card wins. The card
        // takes its id from the question, and this answer reports 0 and 50 where demoQuota has 1
        // and 49.
        if (hasArgument(fileChoiceArgument)) {
            return {user, makeFileChoiceCard(user.id, fileOptions(askedSubjects(setId, subjects->scope)), std::nullopt),
                    ChatQuota{QStringLiteral("free"), 50, 0, 50}};
        }
        if (hasArgument(chatActionsArgument)) {
            // The proposal has one id, so a thread holds it once: asked again, the tutor says so
            // rather than answer with a card the thread already shows.
            const QList<ChatMessage> said = threads_->messages(keptUnder(setId, conversationId), conversationId);
            // Must be put together exactly as makeActionProposalMessage does it; if the two
            // differed, the test below would never match and the same id would be stored twice.
            const QString proposalMessageId = QStringLiteral("msga_") + proposalId;
            // The card keeps its id when it is applied, cancelled or undone, so a decided proposal
            // also counts as already made.
            if (std::none_of(said.cbegin(), said.cend(), [&](const ChatMessage& m) { return m.id == proposalMessageId; }))
                return {user, makeActionProposalMessage(QStringLiteral("open"), 1), demoQuota};
            ChatMessage assistant;
            assistant.id = generatedMessageId();
            assistant.role = ChatRole::assistant;
            assistant.text = proposalAskedAgain();
            assistant.createdAt = clock_->now();
            return {user, assistant, demoQuota};
        }
    }

    ChatMessage assistant;
    assistant.id = generatedMessageId();
    assistant.role = ChatRole::assistant;
    assistant.text = replyText;
    assistant.createdAt = clock_->now();
    assistant.citations = citations;
    assistant.surfaceHints = hints;
    return {user, assistant, demoQuota};
}

// Picks the subjects in three steps. Ids named by the scope are used as they stand, even an empty
// list. Otherwise a question asked inside a subject means that subject, unless the scope's kind is
// "all". What is left means every subject, which without a subjects repository is an empty list.
QList<QString> DemoChatRepository::askedSubjects(const QString& setId, const ChatScopeRecord& scope) const
{
    if (scope.subjectIds)
        return *scope.subjectIds;
    if (scope.kind != QLatin1String("all") && setId != ChatThreadScope::allSubjects)
        return {setId};
    QList<QString> every;
    if (subjects_)
        for (const FlashcardSet& subject : subjects_->fetchFlashcardSets())
            every.append(subject.id);
    return every;
}

// Lists PDFs in the order of the subjects given. Without both repositories there is nothing to
// offer, and a subject that is not found is skipped rather than failing the whole card. The file's
// id serves as its hash from here on.
QList<DemoChatRepository::FileOption> DemoChatRepository::fileOptions(const QList<QString>& subjectIds) const
{
    QList<FileOption> options;
    if (!subjects_ || !files_)
        return options;
    for (const QString& subjectId : subjectIds) {
        const std::optional<FlashcardSet> subject = subjects_->fetchFlashcardSet(subjectId);
        if (!subject)
            continue;
        for (const SetFile& file : files_->fetchSetFilesWithPlanConfig(subjectId))
            if (file.kind == QLatin1String("pdf"))
                options.append({subjectId, file.id, file.fileName, subject->name});
    }
    return options;
}

// Recovers what a card offered from the payload stored in the thread, so confirming shows the same
// files even if the subject's files have changed since. The keys read here must match those
// written by makeFileChoiceCard; an unknown card gives an empty list.
QList<DemoChatRepository::FileOption> DemoChatRepository::keptOptions(const QString& setId, const QString& conversationId,
                                                                      const QString& cardId) const
{
    QList<FileOption> options;
    for (const ChatMessage& message : threads_->messages(keptUnder(setId, conversationId), conversationId)) {
        if (message.id != cardId || !message.ui)
            continue;
        // Kept in a local because the pointers from asArray and asObject lead into it.
        const AnyCodable offered = message.ui->raw.value(QStringLiteral("options"));
        if (!offered.asArray())
            continue;
        for (const AnyCodable& option : *offered.asArray()) {
            if (const AnyCodable::Object* fields = option.asObject())
                options.append({text(*fields, "subjectId"), text(*fields, "fileHash"), text(*fields, "label"), text(*fields, "subjectName")});
        }
    }
    return options;
}

// Serves both states: without `chosen` the card is open, with it confirmed. An empty `chosen` list
// still counts as confirmed. Card id and choice id are both derived from `messageId`, so
// rebuilding the card for the same question gives the same ids and the stored one can be replaced.
ChatMessage DemoChatRepository::makeFileChoiceCard(const QString& messageId, const QList<FileOption>& offered,
                                                   const std::optional<QList<ChatFileRef>>& chosen) const
{
    AnyCodable::Array options;
    for (const FileOption& file : offered) {
        options.append(AnyCodable::object({
            {QStringLiteral("subjectId"), text(file.subjectId)},
            {QStringLiteral("fileHash"), text(file.fileHash)},
            {QStringLiteral("label"), text(file.label)},
            {QStringLiteral("subjectName"), text(file.subjectName)},
            {QStringLiteral("reason"), text(QStringLiteral("Osmosis and diffusion"))},
            {QStringLiteral("preselected"), AnyCodable::boolean(options.isEmpty())},
            {QStringLiteral("state"), text(QStringLiteral("ready"))},
        }));
    }
    AnyCodable::Object payload{
        {QStringLiteral("kind"), text(QStringLiteral("file_choice"))},
        {QStringLiteral("v"), AnyCodable::integer(1)},
        {QStringLiteral("choiceId"), text(QStringLiteral("demo-choice-") + messageId)},
        {QStringLiteral("forMessageId"), text(messageId)},
        {QStringLiteral("confidence"), text(QStringLiteral("close"))},
        {QStringLiteral("max"), AnyCodable::integer(3)},
        {QStringLiteral("state"), text(chosen ? QStringLiteral("confirmed") : QStringLiteral("open"))},
        {QStringLiteral("options"), AnyCodable::array(options)},
    };
    if (chosen)
        payload.insert(QStringLiteral("chosen"), AnyCodable::object({{QStringLiteral("files"), fileRefsPayload(*chosen, offered)}}));
    ChatMessage card;
    card.id = cardIdPrefix + messageId;
    card.role = ChatRole::system;
    card.text = QStringLiteral("Search these files?");
    card.createdAt = clock_->now();
    card.ui = ChatMessagePayload{payload};
    return card;
}

// Builds the proposal card in a given state, with the same message id each time, so a new state
// replaces the old card instead of adding one. Both time limits count from the moment of building:
// 86400 seconds, a day, for expiry, and 2592000 seconds, thirty days, for undo.
ChatMessage DemoChatRepository::makeActionProposalMessage(const QString& state, qint64 rev) const
{
    const QDateTime now = clock_->now();
    AnyCodable::Object payload{
        {QStringLiteral("kind"), text(QStringLiteral("action_proposal"))},
        {QStringLiteral("v"), AnyCodable::integer(1)},
        {QStringLiteral("proposalId"), text(proposalId)},
        {QStringLiteral("state"), text(state)},
        {QStringLiteral("rev"), AnyCodable::integer(rev)},
        {QStringLiteral("revision"), AnyCodable::integer(1)},
        {QStringLiteral("family"), text(QStringLiteral("library"))},
        {QStringLiteral("op"), text(QStringLiteral("folder_create"))},
        {QStringLiteral("title"), AnyCodable::object({{QStringLiteral("id"), text(QStringLiteral("chat.action.library.folderCreateTop"))},
                                                      {QStringLiteral("text"), text(proposalTitle)}})},
        {QStringLiteral("lines"), AnyCodable::array({})},
        {QStringLiteral("expiresAt"), text(timestampText(now.addSecs(86400)))},
        {QStringLiteral("locale"), text(QStringLiteral("en"))},
        {QStringLiteral("affects"), AnyCodable::object({{QStringLiteral("areas"), AnyCodable::array({text(QStringLiteral("library"))})},
                                                        {QStringLiteral("setIds"), AnyCodable::array({})}})},
    };
    const bool applied = state == QLatin1String("applied");
    // Only an applied proposal carries an undo offer and a receipt; the payload is built anew for
    // each state, so both are gone once it is undone.
    if (applied) {
        payload.insert(QStringLiteral("undo"), AnyCodable::object({{QStringLiteral("available"), AnyCodable::boolean(true)},
                                                                   {QStringLiteral("until"), text(timestampText(now.addSecs(2592000)))}}));
        payload.insert(QStringLiteral("receipt"),
                       AnyCodable::object({{QStringLiteral("id"), text(QStringLiteral("chat.action.library.receipt.applied"))},
                                           {QStringLiteral("text"), text(QStringLiteral("Your library is updated."))}}));
    }
    ChatMessage message;
    message.id = QStringLiteral("msga_") + proposalId;
    message.role = ChatRole::system;
    message.createdAt = now;
    message.ui = ChatMessagePayload{payload};
    if (applied)
        message.text = QStringLiteral("Done: ") + proposalTitle + QLatin1Char('.');
    else if (state == QLatin1String("undone"))
        message.text = QStringLiteral("Undone: ") + proposalTitle + QLatin1Char('.');
    else
        message.text = proposalTitle +
                       QStringLiteral(". To confirm this change, open sorvel on the web (reload this page if you're there).");
    return message;
}

// Confirms the card in place and adds the tutor's answer after it. The question was stored when it
// was sent, so only the answer is new here.
ChatFileChoiceResult DemoChatRepository::confirmFileChoice(const QString& setId, const QString& conversationId, const QString& messageId,
                                                           const QString&, const ChatFileChoicePick& pick, bool)
{
    QList<ChatFileRef> chosen;
    // A pick of another kind leaves `chosen` empty: the card is still confirmed, and the answer
    // comes with no citations.
    if (const auto* files = std::get_if<ChatFileChoicePick::Files>(&pick.value))
        chosen = files->files;
    // Read before the card is updated below, and used twice, to rebuild the options and to label
    // the chosen files.
    const QList<FileOption> offered = keptOptions(setId, conversationId, messageId);
    ChatFileChoiceResult result;
    // An id without the prefix is not one of these cards. The result then has no card and nothing
    // in the thread is replaced, but the answer is still given.
    if (messageId.startsWith(cardIdPrefix))
        result.card = makeFileChoiceCard(messageId.mid(cardIdPrefix.size()), offered, chosen);
    QList<ChatCitation> citations;
    // Here a citation names the picked file and its subject, with the page taken from its place in
    // the pick: the third file is cited at page 3.
    for (qsizetype i = 0; i < chosen.size(); ++i)
        citations.append(pageCitation(i + 1, chosen.at(i).subjectId, chosen.at(i).fileHash));
    ChatMessage assistant;
    assistant.id = generatedMessageId();
    assistant.role = ChatRole::assistant;
    assistant.text = replyText;
    assistant.createdAt = clock_->now();
    assistant.citations = citations;
    assistant.fileOffer = ChatMessagePayload{{
        {QStringLiteral("v"), AnyCodable::integer(1)},
        {QStringLiteral("choiceId"), text(QStringLiteral("demo-offer-") + uuidText().toUpper())},
        {QStringLiteral("kind"), text(QStringLiteral("change"))},
        {QStringLiteral("searched"), fileRefsPayload(chosen, offered)},
    }};
    result.assistant = assistant;
    result.quota = demoQuota;
    if (result.card)
        threads_->update(keptUnder(setId, conversationId), conversationId, *result.card);
    threads_->keep(keptUnder(setId, conversationId), conversationId, {assistant});
    return result;
}

// Turns a decision into a state, carries it out in the library, then replaces the card. Anything
// other than "undo" or "cancel" is taken as a confirmation. The revision depends on the state
// alone, 1 when open, 2 cancelled, 3 applied and 5 undone, so repeating a decision gives the same
// card.
ChatActionDecisionResult DemoChatRepository::decideAction(const QString& setId, const QString& conversationId, const QString&,
                                                          const ChatActionDecision& decision)
{
    QString state = QStringLiteral("applied");
    qint64 rev = 3;
    if (decision.decision == QLatin1String("undo")) {
        state = QStringLiteral("undone");
        rev = 5;
    } else if (decision.decision == QLatin1String("cancel")) {
        state = QStringLiteral("cancelled");
        rev = 2;
    }
    // What the card says was done is done in the session's library: the folder made once however
    // often the one proposal is confirmed, and taken away again by Undo.
    if (library_ && state != QLatin1String("cancelled")) {
        // The test and the change belong under one lock: two confirmations at the same moment
        // could otherwise both find no folder and make two.
        std::lock_guard lock(deciding_);
        // Asks the library instead of trusting the remembered id, because the learner may have
        // deleted the folder by hand. Confirming again then makes a new one, and Undo has nothing
        // to remove.
        const auto stands = [this] {
            if (!madeFolderId_)
                return false;
            const QList<LibraryFolder> folders = library_->fetchLibrary().folders;
            return std::any_of(folders.cbegin(), folders.cend(),
                               [this](const LibraryFolder& folder) { return folder.id == *madeFolderId_; });
        };
        if (state == QLatin1String("applied") && !stands())
            madeFolderId_ = library_->createFolder(QStringLiteral("Exams"), std::nullopt).folderId;
        else if (state == QLatin1String("undone") && stands())
            library_->deleteFolder(*std::exchange(madeFolderId_, std::nullopt));
    }
    // Comes after the library work: if that throws, the stored card keeps its former state and
    // does not claim a change that was not made.
    const ChatMessage message = makeActionProposalMessage(state, rev);
    threads_->update(keptUnder(setId, conversationId), conversationId, message);
    return {200, state, std::nullopt, message.ui, message};
}

ChatImageUpload DemoChatRepository::uploadImage(const QString&, const QByteArray&, const QString&, const QString&)
{
    // Always throws, whatever the image. photoRefusal returns a sentence on every call, so the
    // dereference has a value, and the error carries the same words as the notice.
    throw SorvelError::notConfigured(QStringLiteral("Chat image upload"), *photoRefusal());
}

std::optional<QString> DemoChatRepository::photoRefusal() const
{
    return QCoreApplication::translate("Chat", "The demo's tutor doesn't read photos. Ask in words instead.");
}

// Spoken by the tutor as an ordinary message when reply finds the proposal already in the thread.
// A new thread holds no such message, which is why starting one brings the offer back.
QString DemoChatRepository::proposalAskedAgain()
{
    return QCoreApplication::translate("Chat", "The demo suggests its one change once in a conversation. Start a new "
                                               "chat to be offered it again.");
}

std::optional<QString> DemoChatRepository::replyNote() const
{
    return QCoreApplication::translate("Chat", "The demo's tutor doesn't read your question: every question gets the same "
                                               "sample reply.");
}

// The argument list is read once, so the four answers agree with each other. They are set by
// position: the scope argument decides the first two, file choice the third and chat actions the
// fourth. With none of the arguments given, all four are false.
ChatScopeCapabilities DemoChatRepository::fetchCapabilities()
{
    const QStringList arguments = arguments_();
    const bool scope = arguments.contains(scopeArgument);
    return {scope, scope, arguments.contains(fileChoiceArgument), arguments.contains(chatActionsArgument)};
}

} // namespace sorvel
