/*
 * Drives one chat screen: it keeps the state the screen draws and turns loading, sending, retrying
 * and editing into background calls whose outcomes come back to change that state. A send goes
 * through ensureConversation(), which makes the conversation if there is none; the typed text is
 * then offered to the plan talk, or shown as an optimistic question with a reply placeholder until
 * the stored messages replace both. The parts for live replies, cards, plans and photos are built
 * from context(), and their changes are passed on as the model's own. isSending is the gate shared
 * by send() and resendEditedMessage(): it is raised before background work starts and lowered with
 * the outcome.
 */
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/UseCases/StudyUseCases.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatLiveStream.h"
#include "SorvelFeatureChat/ViewModel/ChatPendingReply.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ViewModel/ChatPlanBuilding.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

namespace sorvel {

namespace {

// Starts the ids of optimistic messages. For a sent question the client message id follows it, so
// a retry can read that id back out of the message's own id.
const QString pendingPrefix = QStringLiteral("pending-");

// The part of a failed message's id that can go again as its client message id: 8 to 64 letters,
// digits, "-" or "_".
std::optional<QString> reusableClientMessageId(const QString& messageId)
{
    // An edited message that failed keeps the id it had, so it may lack the prefix; the retry then
    // takes a fresh client id.
    if (!messageId.startsWith(pendingPrefix))
        return std::nullopt;
    const QString rest = messageId.mid(pendingPrefix.size());
    // Counted and classed in whole characters: an astral letter is one letter, not two units.
    const QList<QStringView> characters = text::graphemes(rest);
    // "pending-abc12345" leaves 8 characters and can be reused; "pending-abc" leaves 3, so the
    // caller makes a new id.
    if (characters.size() < 8 || characters.size() > 64)
        return std::nullopt;
    for (const QStringView c : characters)
        if (!QChar::isLetterOrNumber(text::firstCodePoint(c)) && c != u"-" && c != u"_")
            return std::nullopt;
    return rest;
}

bool isImage(const ChatAttachment& attachment)
{
    return std::holds_alternative<ChatAttachment::Image>(attachment.value);
}

} // namespace

// Chains the part's changed() to the model's, so a part that changes the shared state needs no
// publish() here. Returns the part so that it can be used in the constructor's initialiser list.
template <class Part>
Part* ChatViewModel::adopt(Part* part)
{
    connect(part, &Part::changed, this, &ChatViewModel::changed);
    return part;
}

// Members are initialised in the order the class declares them, not in the order written here. Two
// things depend on it: `scope` must be read for dependencies_ before it is moved into scope_, and
// reply_ must exist before the first part, since context() dereferences it.
ChatViewModel::ChatViewModel(const ChatFeatureDependencies& dependencies, ChatScope scope, ChatViewModelOptions options,
                             ChatViewModelServices services, QObject* parent)
    : QObject(parent),
      dependencies_(scopedDependencies(scope, dependencies)),
      scope_(std::move(scope)),
      conversationId_(std::move(options.conversationId)),
      conversationTitle_(std::move(options.conversationTitle)),
      initialComposerText_(std::move(options.initialComposerText)),
      initialAttachments_(std::move(options.initialAttachments)),
      sendsInitialDraft_(options.sendsInitialDraft),
      retryDelays_{std::chrono::seconds(1), std::chrono::seconds(2)},
      onConversationCreated_(std::move(options.onConversationCreated)),
      makeConversation_(std::move(options.makeConversation)),
      services_(std::move(services)),
      reply_(std::make_unique<ChatPendingReply>()),
      stream_(adopt(new ChatLiveStream(context(), this))),
      cards_(adopt(new ChatCardAnswers(context(), this))),
      planBuilding_(adopt(new ChatPlanBuilding(context(), this))),
      photos_(adopt(new ChatPhotos(context(), this)))
{
    state_.isTeaching = options.teaching;
    // A chat opened in teaching mode owes the spoken announcement just as one switched on later by
    // startTeaching() does.
    state_.teachingAnnouncementPending = options.teaching;
}

ChatViewModel::~ChatViewModel()
{
    // Nothing reaches the parts from other threads or the worker pool once this has run; the parts
    // then go before the members they share (QObject would delete its children after them).
    stream_->stop();
    reply_->reset();
    tasks_.cancelAll();
    // Reverse order of their making. Deleting a child takes it off its QObject parent's list, so
    // the base destructor does not delete it again.
    delete photos_;
    delete planBuilding_;
    delete cards_;
    delete stream_;
}

// Reads reply_ through its pointer, so it must not be called before reply_ is made or after it is
// gone.
ChatViewModelContext ChatViewModel::context()
{
    return {dependencies_, scope_, services_, state_, conversationId_, *reply_, tasks_};
}

QString ChatViewModel::newClientMessageId() const
{
    return randomUuidText(*services_.random).toLower();
}

// Emits without comparing old and new state. Callers change everything belonging to one step
// first, because a directly connected listener runs inside the emit and would see a half-made
// change.
void ChatViewModel::publish()
{
    emit changed();
}

void ChatViewModel::setComposerText(const QString& text)
{
    state_.composerText = text;
    publish();
}

// Replaces the whole list, photos included; applyContextAttachments() is the variant that keeps
// held photos.
void ChatViewModel::setAttachments(const QList<ChatAttachment>& attachments)
{
    state_.attachments = attachments;
    publish();
}

void ChatViewModel::setTeaching(bool teaching, bool announcementPending)
{
    state_.isTeaching = teaching;
    state_.teachingAnnouncementPending = announcementPending;
    publish();
}

void ChatViewModel::startTeaching()
{
    // Without this check a second call would make the announcement due again.
    if (state_.isTeaching)
        return;
    setTeaching(true, true);
}

// Swaps the files the chat is about while keeping the photos already in the composer. Holding
// [file A, photo 1] and given [file B], the result is [file B, photo 1].
void ChatViewModel::applyContextAttachments(const QList<ChatAttachment>& attachments)
{
    QList<ChatAttachment> next = attachments;
    for (const ChatAttachment& held : state_.attachments)
        if (std::holds_alternative<ChatAttachment::Image>(held.value))
            next.append(held);
    setAttachments(next);
}

void ChatViewModel::setOpensNewChat(bool opens)
{
    if (opensNewChat_ == opens)
        return;
    opensNewChat_ = opens;
    emit changed();
}

void ChatViewModel::setErrorMessage(const std::optional<QString>& message)
{
    state_.errorMessage = message;
    publish();
}

// A scope with one set yields just that set, whatever the messages cite. Otherwise the folder's
// subjects come first, then cited ones in message order, each added if not yet listed: folder [a,
// b] with citations of b and c gives [a, b, c].
QList<QString> ChatViewModel::linkSubjectIds() const
{
    if (const std::optional<QString> setId = scope_.setId())
        return {*setId};
    QList<QString> ids;
    if (const auto* folder = std::get_if<ChatScope::Folder>(&scope_.value))
        ids = folder->subjectIds;
    for (const ChatMessage& message : state_.messages)
        for (const ChatCitation& citation : message.citations.value_or(QList<ChatCitation>{}))
            if (citation.subjectId && !ids.contains(*citation.subjectId))
                ids.append(*citation.subjectId);
    return ids;
}

void ChatViewModel::attachFile(const ChatAttachment& attachment)
{
    QList<ChatAttachment>& list = state_.attachments;
    // A corpus attachment takes the place of everything held except photos, and goes after them.
    if (std::holds_alternative<ChatAttachment::Corpus>(attachment.value)) {
        QList<ChatAttachment> kept;
        for (const ChatAttachment& existing : list)
            if (isImage(existing))
                kept.append(existing);
        kept.append(attachment);
        list = kept;
        publish();
        return;
    }
    // Two attachments count as the same file when both the normalized file hash and the source set
    // document id match. The newer one then takes the older one's position, so attaching a file
    // twice leaves one entry.
    const GenerationRequestScope key = GenerationRequestScope::normalized(attachment);
    for (ChatAttachment& existing : list) {
        if (isImage(existing))
            continue;
        const GenerationRequestScope other = GenerationRequestScope::normalized(existing);
        if (other.fileHash == key.fileHash && other.sourceSetDocumentId == key.sourceSetDocumentId) {
            existing = attachment;
            publish();
            return;
        }
    }
    list.append(attachment);
    publish();
}

// Without a conversation there is nothing to fetch, and only the opening draft is handled.
// Otherwise the steps are chained: fetch, fill the draft, record the open, subscribe, send the
// draft if asked to, then end the loading state and run `done`.
void ChatViewModel::load(std::function<void()> done)
{
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing.
    if (!done)
        done = [] {};
    if (!conversationId_) {
        applyInitialDraft();
        sendInitialDraftIfNeeded(std::move(done));
        return;
    }
    state_.isLoading = true;
    state_.errorMessage.reset();
    publish();
    const QString threadId = *conversationId_;
    // Held in the task bag, which the destructor cancels: fetched messages are of no use once the
    // screen is gone. Sends and edits stay out of the bag.
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId] {
            return repository->listMessages(setId, threadId);
        },
        [this, threadId, done](const QList<ChatMessage>& messages) {
            state_.messages = messages;
            publish();
            // Must follow the assignment of the messages, because the opening text is filled in
            // only when the thread turns out to be empty.
            applyInitialDraft();
            recordOpen(threadId, [this, done] {
                // Subscribing comes before the draft is sent, so the stream is asked for before a
                // reply to that draft can exist. A failed record of the open does not prevent it,
                // since recordOpen() continues either way.
                stream_->subscribe();
                sendInitialDraftIfNeeded([this, done] {
                    // Loading lasts until the opening draft's send has ended, not just until the
                    // messages are there.
                    state_.isLoading = false;
                    publish();
                    done();
                });
            });
        },
        [this, done](const std::exception_ptr& error) {
            // The draft has not been applied and its flags are untouched here, so a later
            // successful load still fills it in and sends it.
            state_.errorMessage = FeatureLog::userMessage(error);
            state_.isLoading = false;
            publish();
            done();
        }));
}

void ChatViewModel::applyInitialDraft()
{
    if (didApplyInitialDraft_)
        return;
    // Set even when nothing ends up filled in, so that loading again does not bring back a text or
    // file the user has since removed.
    didApplyInitialDraft_ = true;
    // The attachments the chat was opened with (the PDF it was opened about) are what the next
    // question is about, whatever came before it; an opening text only starts a conversation.
    if (initialAttachments_ && !initialAttachments_->isEmpty() && state_.attachments.isEmpty())
        state_.attachments = *initialAttachments_;
    // The composer must still be blank: words typed while the messages were loading win over the
    // opening text.
    if (state_.messages.isEmpty() && text::isBlank(state_.composerText) && initialComposerText_
        && !text::isBlank(*initialComposerText_))
        state_.composerText = text::trimmed(*initialComposerText_);
    publish();
}

void ChatViewModel::sendInitialDraftIfNeeded(std::function<void()> done)
{
    if (!sendsInitialDraft_ || !initialComposerText_) {
        done();
        return;
    }
    // Lowered before submitting, so another load does not send the draft twice. Text and
    // attachments are then set outright, since applyInitialDraft() may have left them out of a
    // thread that already has messages.
    sendsInitialDraft_ = false;
    state_.composerText = *initialComposerText_;
    state_.attachments = initialAttachments_.value_or(QList<ChatAttachment>{});
    publish();
    submit(std::move(done));
}

void ChatViewModel::submit(std::function<void()> done)
{
    // In a chat over several subjects typed text goes straight to the server and is not offered to
    // the plan talk.
    const bool routes = !scope_.isMultiSubject();
    send(state_.composerText, state_.attachments, newClientMessageId(), true, routes, std::move(done));
}

// `clearsComposer` is false for a retry, whose text did not come from the composer. `done` runs at
// once when the message is refused, otherwise when the send has ended.
void ChatViewModel::send(const QString& text, const QList<ChatAttachment>& attachments, const QString& clientMessageId,
                         bool clearsComposer, bool routesToPlanning, std::function<void()> done)
{
    if (!done)
        done = [] {};
    const QString trimmed = text::trimmed(text);
    // Text is required: photos or files alone are not sent.
    if (trimmed.isEmpty() || state_.isSending) {
        done();
        return;
    }
    // Raised before the conversation is made, so a second press during that call cannot start
    // another conversation.
    state_.isSending = true;
    state_.errorMessage.reset();
    // A sentence about photos of an earlier attempt says nothing of this message.
    photos_->clearSentences();
    publish();
    // Fixed now for the case where the model is gone and its state can no longer be read. While
    // the model lives, the style is read again once the conversation exists, so a switch made
    // meanwhile counts.
    const ChatTeachingStyle sentStyle = state_.isTeaching ? ChatTeachingStyle::socratic : ChatTeachingStyle::direct;
    // Captures copies and no `this`, because sendOnceGone calls it after the model has been
    // destroyed.
    auto sendUseCase = [repository = dependencies_.chatRepository, activity = dependencies_.studyActivityRepository,
                        clientMessageId, delays = retryDelays_, services = services_] {
        auto idempotent = std::make_shared<IdempotentChatSendRepository>(repository, clientMessageId, delays, services.clock);
        return SendChatMessage(idempotent, activity, services.clock, services.random);
    };
    // A new chat's first message, when the chat closed while the server made its conversation: no
    // plan is being built in a chat that had none, so it goes as it was typed.
    auto sendOnceGone = [sendUseCase, setId = scope_.repositorySetId(), trimmed, attachments,
                         sentStyle](const QString& threadId) {
        // The title is requested outright: this runs only after a conversation has just been
        // created, so the message is its first.
        sendUseCase().execute(setId, threadId, trimmed, attachments, true, sentStyle);
    };
    // Copying by value matters: submit() passes references to the composer's own text and
    // attachments, which can change before this runs.
    ensureConversation([=, this](const std::optional<QString>& threadId) {
        // ensureConversation() has already set the error sentence. Nothing was cleared or appended
        // yet, so the composer still holds the message.
        if (!threadId) {
            state_.isSending = false;
            publish();
            done();
            return;
        }
        if (routesToPlanning) {
            const auto consumed = [this, text, clearsComposer, done] {
                if (clearsComposer && state_.composerText == text)
                    state_.composerText.clear();
                state_.isSending = false;
                publish();
                done();
            };
            // Asked before any optimistic message is added, so text the plan talk takes leaves no
            // stray placeholder. isSending stays up until `consumed` runs.
            if (planBuilding_->takeTypedText(trimmed, consumed))
                return;
        }
        if (clearsComposer) {
            // Emptied only if it still holds what was sent; text typed while the conversation was
            // being made stays.
            if (state_.composerText == text)
                state_.composerText.clear();
            // Photos belong to the one message; files stay attached as the subject of the next
            // question.
            state_.attachments.removeIf(isImage);
        }
        const QString userId = pendingPrefix + clientMessageId;
        const QString placeholderId = QStringLiteral("pending-assistant-") + randomUuidText(*services_.random);
        state_.messages.append(context().optimisticMessage(userId, ChatRole::user, trimmed, attachments));
        state_.messages.append(context().optimisticMessage(placeholderId, ChatRole::assistant, QString(), std::nullopt));
        reply_->begin(placeholderId, std::nullopt, clientMessageId);
        // True while the thread holds nothing but system and pending messages. One earlier settled
        // or failed message makes it false, so a title is not requested again in a running chat.
        bool requestTitle = true;
        for (const ChatMessage& message : std::as_const(state_.messages))
            if (message.role != ChatRole::system && message.pending != true)
                requestTitle = false;
        const ChatTeachingStyle style = state_.isTeaching ? ChatTeachingStyle::socratic : ChatTeachingStyle::direct;
        publish();

        SendChatMessage useCase = sendUseCase();
        // Not in the task bag: a message on its way is stored, and its activity recorded, when the
        // chat closes meanwhile; only the screen's update waits for the model.
        runTask(
            this,
            [useCase, setId = scope_.repositorySetId(), threadId = *threadId, trimmed, attachments, requestTitle, style] {
                return useCase.execute(setId, threadId, trimmed, attachments, requestTitle, style);
            },
            [this, userId, placeholderId, done](const ChatSendResult& result) {
                // The optimistic question goes before the stored one is merged, since their ids
                // differ and both would otherwise show.
                context().removeMessages(userId);
                reply_->merge(result.user, false, state_.messages);
                reply_->merge(result.assistant, true, state_.messages);
                state_.quota = result.quota;
                reply_->reset();
                context().removeMessages(placeholderId);
                state_.isSending = false;
                publish();
                done();
            },
            [this, userId, placeholderId, done](const std::exception_ptr& error) {
                // The question stays in the list as failed, under its "pending-" id, which is what
                // lets retryFailedMessage() send it again with the same client message id.
                for (ChatMessage& message : state_.messages)
                    if (message.id == userId) {
                        message.pending.reset();
                        message.failed = true;
                        break;
                    }
                context().removeMessages(placeholderId);
                // The reply already came over the realtime channel: the learner has the answer.
                if (!reply_->finalReceived())
                    state_.errorMessage = FeatureLog::userMessage(error);
                // Must come after finalReceived() has been asked, as it ends the pending reply
                // that holds the answer.
                reply_->reset();
                context().removeMessages(placeholderId);
                state_.isSending = false;
                publish();
                done();
            });
    }, std::move(sendOnceGone));
}

// Calls `next` at once when the conversation exists, else on the model after creating it, or with
// nullopt after a failure whose sentence is then already set. `whenGone` runs instead, off the
// model, when the conversation was made but the model has been destroyed.
void ChatViewModel::ensureConversation(std::function<void(std::optional<QString>)> next,
                                       std::function<void(const QString&)> whenGone)
{
    if (conversationId_) {
        next(conversationId_);
        return;
    }
    auto create = makeConversation_;
    if (!create)
        create = [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(),
                  title = conversationTitle_] { return repository->createConversation(setId, title); };
    // No bag holds it: the message it is made for is sent whether or not the chat still shows.
    spawnOutlivingFlow(this, [self = QPointer<ChatViewModel>(this), create = std::move(create), next = std::move(next),
                              whenGone = std::move(whenGone)] {
        QString threadId;
        try {
            // Runs on the worker, so it must not touch the model; the lambda above captured what
            // it needs by value.
            threadId = create();
        } catch (const CancellationError&) {
            // A cancellation is not a failure to show, so it passes on without an error sentence.
            throw;
        } catch (...) {
            postToModel(self, [error = std::current_exception(), next](ChatViewModel& chat) {
                chat.state_.errorMessage = FeatureLog::userMessage(error);
                chat.publish();
                next(std::nullopt);
            });
            return;
        }
        try {
            onModel(self, [&](ChatViewModel& chat) {
                // Stored before anything else: subscribe() is given no id, and a later
                // ensureConversation() must find this one instead of creating another.
                chat.conversationId_ = threadId;
                if (chat.onConversationCreated_)
                    chat.onConversationCreated_(threadId);
                chat.recordOpen(threadId, [] {});
                chat.stream_->subscribe();
                // Comes last, so the live stream is subscribed before the message that will be
                // answered over it is sent.
                next(threadId);
            });
        } catch (const CancellationError&) {
            // With the model still alive this is a true cancellation and is passed on. With the
            // model gone, the new conversation would stay empty, so the waiting message is sent
            // from here.
            if (self || !whenGone)
                throw;
            whenGone(threadId);
        }
    });
}

void ChatViewModel::recordOpen(const QString& threadId, std::function<void()> done)
{
    if (didRecordOpen_) {
        done();
        return;
    }
    // Set before the task starts, so overlapping calls record one open; a failed record is not
    // tried again.
    didRecordOpen_ = true;
    StudyActivityEvent event;
    event.id = randomUuidText(*services_.random);
    event.at = services_.clock->now().toMSecsSinceEpoch();
    event.type = StudyActivityEventType::open;
    event.item = StudyActivityItem::chat(scope_.repositorySetId(), threadId, conversationTitle_);
    // Not in the task bag: the open is recorded when the chat closes at once.
    runTask(
        this, [repository = dependencies_.studyActivityRepository, event] { repository->recordEvent(event); },
        [done] { done(); }, [done](const std::exception_ptr&) { done(); });
}

void ChatViewModel::retryFailedMessage(const QString& messageId, std::function<void()> done)
{
    if (!done)
        done = [] {};
    const auto found = std::find_if(state_.messages.cbegin(), state_.messages.cend(),
                                    [&](const ChatMessage& message) { return message.id == messageId; });
    if (found == state_.messages.cend() || found->role != ChatRole::user || found->failed != true) {
        done();
        return;
    }
    // A copy, because erasing the element invalidates `found`, and its text and attachments are
    // still needed for the send.
    const ChatMessage failed = *found;
    state_.messages.erase(found);
    publish();
    // Keeping the client message id gives both attempts the same identity, which matters when the
    // first one arrived but its answer was lost.
    const QString clientMessageId = reusableClientMessageId(messageId).value_or(newClientMessageId());
    // The message reappears at the end of the thread. The composer is left alone, and the text is
    // not offered to the plan talk.
    send(failed.text, failed.attachments.value_or(QList<ChatAttachment>{}), clientMessageId, false, false,
         std::move(done));
}

void ChatViewModel::resendEditedMessage(const QString& messageId, const QString& text, std::function<void()> done)
{
    if (!done)
        done = [] {};
    const QString trimmed = text::trimmed(text);
    const auto index = [&]() -> qsizetype {
        for (qsizetype i = 0; i < state_.messages.size(); ++i)
            if (state_.messages[i].id == messageId)
                return i;
        return -1;
    }();
    // Unlike send(), this does not create a conversation: an edit needs a stored thread and a user
    // message in it.
    if (trimmed.isEmpty() || state_.isSending || !conversationId_ || index < 0 ||
        state_.messages[index].role != ChatRole::user) {
        done();
        return;
    }
    state_.isSending = true;
    ChatMessage& edited = state_.messages[index];
    edited.text = trimmed;
    edited.pending = true;
    // Must be read before the insert below, which can move the list's elements and leave `edited`
    // dangling.
    const std::optional<QList<ChatAttachment>> attachments = effectiveAttachments(edited);
    const QString placeholderId = pendingPrefix + randomUuidText(*services_.random);
    // Placed right under the edited question, not at the end of the thread, so the new reply shows
    // where it belongs.
    state_.messages.insert(index + 1, context().optimisticMessage(placeholderId, ChatRole::assistant, QString(), std::nullopt));
    reply_->begin(placeholderId, messageId, std::nullopt);
    publish();

    // The position is looked up again when the outcome arrives, since messages may have been
    // added, removed or reloaded meanwhile; -1 means the message is no longer listed.
    const auto editedIndex = [this, messageId]() -> qsizetype {
        for (qsizetype i = 0; i < state_.messages.size(); ++i)
            if (state_.messages[i].id == messageId)
                return i;
        return -1;
    };
    // Not in the task bag: an edited message is stored when the chat closes meanwhile.
    runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_,
         messageId, trimmed, attachments] {
            return repository->editMessage(setId, threadId, messageId, trimmed, attachments);
        },
        [this, placeholderId, editedIndex, done](const ChatSendResult& result) {
            context().removeMessages(placeholderId);
            // The stored version replaces the edited one in its place, keeping the order of the
            // thread. If the message is gone, only the reply is merged.
            if (const qsizetype i = editedIndex(); i >= 0)
                state_.messages[i] = result.user;
            reply_->merge(result.assistant, true, state_.messages);
            reply_->reset();
            context().removeMessages(placeholderId);
            state_.isSending = false;
            publish();
            done();
        },
        [this, placeholderId, editedIndex, done](const std::exception_ptr& error) {
            const qsizetype i = editedIndex();
            // The reply already came over the live stream, so the edit did reach the server: the
            // message is shown as settled and no error appears.
            if (reply_->finalReceived()) {
                if (i >= 0) {
                    state_.messages[i].pending.reset();
                    state_.messages[i].failed.reset();
                }
            } else {
                context().removeMessages(placeholderId);
                // Looked up anew because removing the placeholder can shift positions, which would
                // make `i` point at another message.
                if (const qsizetype j = editedIndex(); j >= 0) {
                    state_.messages[j].pending.reset();
                    state_.messages[j].failed = true;
                }
                state_.errorMessage = FeatureLog::userMessage(error);
            }
            reply_->reset();
            context().removeMessages(placeholderId);
            state_.isSending = false;
            publish();
            done();
        });
}

} // namespace sorvel

#include "moc_ChatViewModel.cpp"
