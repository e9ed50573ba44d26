#pragma once

#include "SorvelDomain/Chat/AssistantDeltaEvent.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/TovoRecords.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace sorvel {

// What the realtime socket delivers. Lives only in memory between the client and its subscribers.
struct TovoRealtimeEvent {
    // A streamed piece of an assistant reply being generated.
    struct MessageDelta {
        AssistantDeltaEvent delta;
    };
    // A complete message stored on the server for that thread.
    struct MessageReceived {
        QString threadId;
        ChatMessage message;
    };
    // A thread's record changed (title, status and so on).
    struct ThreadUpdated {
        TovoThread thread;
    };
    // The socket connected (true) or lost its connection (false).
    struct ConnectionChanged {
        bool connected = false;
    };
    std::variant<MessageDelta, MessageReceived, ThreadUpdated, ConnectionChanged> value;
};

// The handle of one observer. `cancel` detaches the handler; it runs on dispose and again when the
// last reference goes, on whatever thread that happens, so it must be idempotent.
class TovoRealtimeSubscription {
public:
    explicit TovoRealtimeSubscription(std::function<void()> cancel);
    ~TovoRealtimeSubscription();
    TovoRealtimeSubscription(const TovoRealtimeSubscription&) = delete;
    TovoRealtimeSubscription& operator=(const TovoRealtimeSubscription&) = delete;

    // Drawn fresh for every subscription.
    const QUuid& id() const { return id_; }
    void dispose();

private:
    QUuid id_;
    std::function<void()> cancel_;
};

// The realtime channel of the tutor chat as features see it. Nothing here throws; events of every
// thread go to every handler, which filters by thread id itself.
class TovoRealtimeClientProtocol {
public:
    using Handler = std::function<void(const TovoRealtimeEvent&)>;

    virtual ~TovoRealtimeClientProtocol() = default;

    // Connects unless already started.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Joins this thread's room and leaves the previous one; nothing leaves every room.
    virtual void setActiveThread(const std::optional<QString>& threadId) = 0;
    // The handler may be called on any thread; keep the subscription for as long as events are wanted.
    virtual std::shared_ptr<TovoRealtimeSubscription> observe(Handler handler) = 0;
};

// Stands in where there is no live socket (demo mode, no server session yet, a closed scope): every
// call returns at once and no handler is ever called.
class NullTovoRealtimeClient final : public TovoRealtimeClientProtocol {
public:
    void start() override {}
    void stop() override {}
    void setActiveThread(const std::optional<QString>&) override {}
    std::shared_ptr<TovoRealtimeSubscription> observe(Handler handler) override;
};

} // namespace sorvel
