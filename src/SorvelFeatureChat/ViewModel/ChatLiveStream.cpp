#include "SorvelFeatureChat/ViewModel/ChatLiveStream.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatPendingReply.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <mutex>

namespace sorvel {

// The way to the part from other threads: the realtime client calls its handler on its own thread
// and the refetch after a reconnect ends on the worker pool, either possibly while the part goes
// away on the GUI thread. stop() clears `stream`, and a call is posted under the lock only while
// the part is still there; the posted calls run in the order they were posted, and Qt drops any
// still queued when the part is destroyed. So no thread but the GUI thread holds a pointer it
// could follow after the part is gone.
struct ChatLiveStream::Link {
    std::mutex mutex;
    ChatLiveStream* stream = nullptr;

    template <class Call>
    void post(Call call)
    {
        std::lock_guard lock(mutex);
        if (!stream)
            return;
        ChatLiveStream* target = stream;
        postCall(target, [target, call = std::move(call)]() mutable { call(*target); });
    }
};

ChatLiveStream::ChatLiveStream(ChatViewModelContext context, QObject* parent)
    : QObject(parent), context_(context), link_(std::make_shared<Link>())
{
    link_->stream = this;
}

ChatLiveStream::~ChatLiveStream() = default;

void ChatLiveStream::subscribe()
{
    if (!context_.conversationId || !context_.dependencies.realtimeClient)
        return;
    const QString threadId = *context_.conversationId;
    context_.dependencies.realtimeClient->setActiveThread(threadId);
    if (subscription_)
        subscription_->dispose();
    subscription_ = context_.dependencies.realtimeClient->observe(
        [link = std::weak_ptr(link_), threadId](const TovoRealtimeEvent& event) {
            if (const auto shared = link.lock())
                shared->post([event, threadId](ChatLiveStream& stream) { stream.applyRealtimeEvent(event, threadId); });
        });
}

void ChatLiveStream::stop()
{
    if (subscription_)
        subscription_->dispose();
    {
        std::lock_guard lock(link_->mutex);
        link_->stream = nullptr;
    }
    ++reconciliationRound_;
    reconciliationTask_.cancel();
}

void ChatLiveStream::applyRealtimeEvent(const TovoRealtimeEvent& event, const QString& threadId)
{
    std::visit(Overloaded{[&](const TovoRealtimeEvent::MessageReceived& received) {
                              if (received.threadId != threadId)
                                  return;
                              context_.reply.merge(received.message, false, context_.state.messages);
                              emit changed();
                          },
                          [&](const TovoRealtimeEvent::MessageDelta& piece) {
                              if (piece.delta.threadId == threadId)
                                  enqueueDelta(piece.delta);
                          },
                          [&](const TovoRealtimeEvent::ConnectionChanged& change) {
                              const bool wasConnected = context_.state.isRealtimeConnected;
                              context_.state.isRealtimeConnected = change.connected;
                              emit changed();
                              if (change.connected && !wasConnected)
                                  reconcileAfterReconnect();
                          },
                          [](const TovoRealtimeEvent::ThreadUpdated&) {}},
               event.value);
}

void ChatLiveStream::enqueueDelta(const AssistantDeltaEvent& delta)
{
    ChatPendingReply& reply = context_.reply;
    if (context_.conversationId != delta.threadId || !reply.queue(delta, context_.state.messages))
        return;
    if (reply.isFlushScheduled())
        return;
    reply.setFlushTask(runTask(
        this, [clock = context_.services.clock] { clock->sleep(deltaFlushDelay); }, [this] { flushPendingDeltas(); },
        "chat.stream.flush.wait"));
}

void ChatLiveStream::flushPendingDeltas()
{
    if (context_.reply.flush(context_.state.messages))
        emit changed();
}

void ChatLiveStream::reconcileAfterReconnect()
{
    reconciliationTask_.cancel();
    reconciliationTask_ = {};
    const quint64 round = ++reconciliationRound_;
    if (!context_.conversationId)
        return;
    // The worker holds no pointer to the part: its answer goes through the link, and the round is
    // checked on the GUI thread, where a newer refetch or stop() has moved it on.
    reconciliationTask_ = runDetached([repository = context_.dependencies.chatRepository,
                                       setId = context_.scope.repositorySetId(), threadId = *context_.conversationId,
                                       link = std::weak_ptr(link_), round] {
        bestEffort("chat.reconnect.refetch", [&] {
            QList<ChatMessage> messages = repository->listMessages(setId, threadId);
            if (const auto shared = link.lock())
                shared->post([round, messages = std::move(messages)](ChatLiveStream& stream) {
                    stream.reconcile(round, messages);
                });
        });
    });
}

void ChatLiveStream::reconcile(quint64 round, const QList<ChatMessage>& messages)
{
    if (round != reconciliationRound_)
        return;
    reconciliationTask_ = {};
    for (const ChatMessage& message : messages)
        context_.reply.merge(message, false, context_.state.messages);
    emit changed();
}

} // namespace sorvel

#include "moc_ChatLiveStream.cpp"
