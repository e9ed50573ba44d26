// The realtime half of ChatViewModel: the subscription, streamed pieces, the merge of stored
// messages and the refetch after a reconnect.
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <QPointer>
#include <mutex>

namespace sorvel {

// The subscription's way to the model. The client calls its handler on the client's own thread,
// possibly while the model goes away on the GUI thread; the model clears `model` in its
// destructor, and each event is posted under the lock while the model is still there. Posted
// calls run in the order they were posted.
struct ChatViewModel::RealtimeLink {
    std::mutex mutex;
    ChatViewModel* model = nullptr;
};

// Can be called again, for instance for another conversation: the former subscription is disposed,
// while the link is made once and reused, since it names the model and not a thread.
void ChatViewModel::subscribeRealtime()
{
    if (!conversationId_ || !dependencies_.realtimeClient)
        return;
    // Copied into the handler and on into each posted call, so an event still queued from a former
    // subscription is checked against the thread it was subscribed for.
    const QString threadId = *conversationId_;
    dependencies_.realtimeClient->setActiveThread(threadId);
    if (realtimeSubscription_)
        realtimeSubscription_->dispose();
    if (!realtimeLink_) {
        realtimeLink_ = std::make_shared<RealtimeLink>();
        realtimeLink_->model = this;
    }
    realtimeSubscription_ = dependencies_.realtimeClient->observe(
        [link = std::weak_ptr(realtimeLink_), threadId](const TovoRealtimeEvent& event) {
            const auto shared = link.lock();
            if (!shared)
                return;
            std::lock_guard lock(shared->mutex);
            if (!shared->model)
                return;
            ChatViewModel* model = shared->model;
            postCall(model, [model, event, threadId] { model->applyRealtimeEvent(event, threadId); });
        });
}

void ChatViewModel::unlinkRealtime()
{
    if (realtimeSubscription_)
        realtimeSubscription_->dispose();
    if (!realtimeLink_)
        return;
    // Waits for a handler that is posting right now; one that gets the lock later finds null and
    // posts nothing. Disposing alone would not cover a handler already running.
    std::lock_guard lock(realtimeLink_->mutex);
    realtimeLink_->model = nullptr;
}

void ChatViewModel::applyRealtimeEvent(const TovoRealtimeEvent& event, const QString& threadId)
{
    std::visit(Overloaded{[&](const TovoRealtimeEvent::MessageReceived& received) {
                              if (received.threadId != threadId)
                                  return;
                              mergeServerMessage(received.message, false);
                              publish();
                          },
                          [&](const TovoRealtimeEvent::MessageDelta& piece) {
                              if (piece.delta.threadId == threadId)
                                  enqueueDelta(piece.delta);
                          },
                          [&](const TovoRealtimeEvent::ConnectionChanged& change) {
                              // Read before it is overwritten, so only a change from disconnected
                              // to connected refetches; a repeated "connected" just publishes
                              // again.
                              const bool wasConnected = state_.isRealtimeConnected;
                              state_.isRealtimeConnected = change.connected;
                              publish();
                              if (change.connected && !wasConnected)
                                  reconcileAfterReconnect();
                          },
                          [](const TovoRealtimeEvent::ThreadUpdated&) {}},
               event.value);
}

void ChatViewModel::enqueueDelta(const AssistantDeltaEvent& delta)
{
    // An empty conversationId_ differs from every thread id, so without a conversation each piece
    // is dropped here.
    if (conversationId_ != delta.threadId || !streamPlaceholderId_)
        return;
    const bool hasPlaceholder = std::any_of(state_.messages.cbegin(), state_.messages.cend(), [&](const ChatMessage& m) {
        return m.id == *streamPlaceholderId_ && m.isAssistantPlaceholder();
    });
    // A piece must name the user message being answered. Pieces that come while
    // streamUserMessageId_ is still unset, or that carry no user message id, are dropped and not
    // kept for later.
    if (!hasPlaceholder || !streamUserMessageId_ || !delta.userMessageId || *delta.userMessageId != *streamUserMessageId_)
        return;
    if (streamRunId_ && *streamRunId_ != delta.runId)
        return;
    // The first accepted piece fixes the run: after one of run A, a piece of run B is dropped by
    // the check above.
    streamRunId_ = delta.runId;
    pendingDeltas_.append(delta);
    // One waiting flush serves the whole batch. Later pieces join the queue without postponing it,
    // so a steady stream still shows up regularly.
    if (deltaFlushTask_.isValid())
        return;
    deltaFlushTask_ = runTask(
        this, [clock = services_.clock] { clock->sleep(deltaFlushDelay); }, [this] { flushPendingDeltas(); },
        [](const std::exception_ptr&) {});
}

void ChatViewModel::flushPendingDeltas()
{
    deltaFlushTask_.cancel();
    // enqueueDelta schedules nothing while this handle is valid, so it has to be emptied or the
    // next pieces would stay queued.
    deltaFlushTask_ = {};
    const QList<AssistantDeltaEvent> pieces = std::exchange(pendingDeltas_, {});
    // Pieces are applied in arrival order to a copy, each on the result of the last one taken; the
    // state changes and is published only if at least one was taken.
    QList<ChatMessage> messages = state_.messages;
    bool taken = false;
    for (const AssistantDeltaEvent& piece : pieces)
        if (auto changed = deltaReducer_.applyDelta(piece, messages)) {
            messages = std::move(*changed);
            taken = true;
        }
    if (!taken)
        return;
    state_.messages = std::move(messages);
    publish();
}

// Works in three steps: a final assistant message may end the stream, a stored user message
// replaces its optimistic copy, then the message overwrites the one with its id or is inserted by
// date. Publishing is left to the caller, so a whole list can be merged with one publish.
void ChatViewModel::mergeServerMessage(const ChatMessage& message, bool isSendReply)
{
    QList<ChatMessage>& list = state_.messages;
    if (message.role == ChatRole::assistant && message.pending != true) {
        // The final answer is already in the list, as when a refetch brings the whole history
        // again. Such a repeat must not end the stream of a newer question.
        const bool settled = std::any_of(list.cbegin(), list.cend(), [&](const ChatMessage& m) {
            return m.id == message.id && !m.isAssistantPlaceholder();
        });
        // Stays false when the user message is not in the list or either date is missing.
        bool notOlderThanUser = false;
        if (streamUserMessageId_)
            for (auto it = list.crbegin(); it != list.crend(); ++it)
                if (it->id == *streamUserMessageId_) {
                    notOlderThanUser = message.createdAt && it->createdAt && *message.createdAt >= *it->createdAt;
                    break;
                }
        // The first matching case decides. With a known run, only a message of that run ends the
        // stream. With a placeholder but no run yet, dates decide: for a question of 10:05, an
        // answer of 10:03 belongs to an earlier one and leaves the stream alone, while one of
        // 10:05 or later ends it.
        bool endsStream = false;
        if (isSendReply)
            endsStream = true;
        else if (settled)
            endsStream = false;
        else if (streamRunId_)
            endsStream = message.runId && *message.runId == *streamRunId_;
        else
            endsStream = !streamPlaceholderId_ || notOlderThanUser;
        if (endsStream) {
            if (streamPlaceholderId_)
                streamFinalReceived_ = true;
            resetStream();
            // Placeholders go before the insertion below, so the final answer does not stand
            // beside them.
            list.removeIf([](const ChatMessage& m) { return m.isAssistantPlaceholder(); });
        }
        if (message.runId)
            deltaReducer_.endRun(*message.runId);
    } else if (message.role == ChatRole::user && !message.id.startsWith(QLatin1String("pending-"))) {
        // From here on enqueueDelta accepts the pieces that name the stored message's id.
        if (streamClientMessageId_ && message.clientMessageId && *streamClientMessageId_ == *message.clientMessageId)
            streamUserMessageId_ = message.id;
        // A client message id "a1" removes "pending-a1" and leaves "pending-b2" in place.
        const std::optional<QString> optimisticId =
            message.clientMessageId ? std::optional(QStringLiteral("pending-") + *message.clientMessageId) : std::nullopt;
        // Without a client id the copy can't be told apart, so all optimistic user messages go,
        // but only while no placeholder id is set.
        const bool anyOptimistic = !message.clientMessageId && !streamPlaceholderId_;
        list.removeIf([&](const ChatMessage& m) {
            return m.role == ChatRole::user && m.id.startsWith(QLatin1String("pending-")) &&
                   ((optimisticId && m.id == *optimisticId) || anyOptimistic);
        });
    }
    // Searched only after the removals above, which would invalidate the iterator.
    const auto found = std::find_if(list.begin(), list.end(), [&](const ChatMessage& m) { return m.id == message.id; });
    if (found != list.end()) {
        // An older revision of a suggested change never overwrites a newer one.
        if (!ChatActionProposal::isOlderRevision(message.ui, found->ui))
            *found = message;
    } else {
        list.insert(messageInsertionIndex(message, list), message);
    }
}

// Returns the index of the first message the new one must precede. Equal dates keep arrival order:
// 20 into 10, 20, 20, 30 gives index 3.
qsizetype ChatViewModel::messageInsertionIndex(const ChatMessage& message, const QList<ChatMessage>& messages)
{
    const auto isPendingAssistant = [](const ChatMessage& m) { return m.role == ChatRole::assistant && m.pending == true; };
    const bool pendingAssistant = isPendingAssistant(message);
    const auto earlier = [&](const ChatMessage& other) {
        // An absent date is the distant past.
        if (!message.createdAt)
            return other.createdAt.has_value();
        return other.createdAt && *message.createdAt < *other.createdAt;
    };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& other = messages[i];
        // A pending answer passes every other message whatever its date and is ordered only among
        // pending ones. Anything else stops at the first pending answer, so these stay last: a
        // user message of 40 into 10, 20, pending 30 gives index 2.
        if (pendingAssistant) {
            if (isPendingAssistant(other) && earlier(other))
                return i;
        } else if (isPendingAssistant(other) || earlier(other)) {
            return i;
        }
    }
    return messages.size();
}

void ChatViewModel::reconcileAfterReconnect()
{
    reconnectReconciliationTask_.cancel();
    reconnectReconciliationTask_ = {};
    if (!conversationId_)
        return;
    // The fetch works on captured copies and does not touch the model. Its result is merged, not
    // swapped in, so local messages the server does not list can remain; a failure leaves the
    // messages as they are.
    reconnectReconciliationTask_ = runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_] {
            return repository->listMessages(setId, threadId);
        },
        [this](const QList<ChatMessage>& messages) {
            reconnectReconciliationTask_ = {};
            for (const ChatMessage& message : messages)
                mergeServerMessage(message, false);
            publish();
        },
        [this](const std::exception_ptr&) { reconnectReconciliationTask_ = {}; });
}

} // namespace sorvel
