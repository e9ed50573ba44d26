#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include <QObject>
#include <chrono>
#include <memory>

namespace sorvel {

class TovoRealtimeSubscription;
struct AssistantDeltaEvent;
struct TovoRealtimeEvent;

// The chat's live stream: the realtime subscription of its thread, the streamed pieces of the reply
// waited for (drawn in batches), stored messages as they arrive, the connection state, and after a
// reconnect one refetch of the thread whose messages are merged in. A part of the chat's model, on
// the GUI thread; changed() follows every change it makes to the screen state.
class ChatLiveStream final : public QObject {
    Q_OBJECT
public:
    // Pieces that arrive within this time are drawn together.
    static constexpr std::chrono::milliseconds deltaFlushDelay{16};

    ChatLiveStream(ChatViewModelContext context, QObject* parent);
    ~ChatLiveStream() override;

    // Follows the chat's thread (a later call follows it afresh); nothing without a thread or a client.
    void subscribe();
    // No event and no refetch reaches the part after this returns. Called by the model as it goes.
    void stop();
    // One event as the subscription delivers it, on the GUI thread, for the thread subscribed to.
    void applyRealtimeEvent(const TovoRealtimeEvent& event, const QString& threadId);

signals:
    void changed();

private:
    struct Link;

    void enqueueDelta(const AssistantDeltaEvent& delta);
    void flushPendingDeltas();
    void reconcileAfterReconnect();
    void reconcile(quint64 round, const QList<ChatMessage>& messages);

    const ChatViewModelContext context_;
    std::shared_ptr<Link> link_;
    std::shared_ptr<TovoRealtimeSubscription> subscription_;
    TaskHandle reconciliationTask_;
    // Bumped by every refetch, so only the newest one's messages are merged.
    quint64 reconciliationRound_ = 0;
};

} // namespace sorvel
