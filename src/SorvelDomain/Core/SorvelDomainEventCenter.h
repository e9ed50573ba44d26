#pragma once

#include "SorvelDomain/Foundation/Channel.h"

#include <QString>
#include <memory>

namespace sorvel {

struct SorvelDomainEvent {
    enum class Kind { plannerProgressChanged };
    Kind kind = Kind::plannerProgressChanged;
    QString uid;

    static SorvelDomainEvent plannerProgressChanged(QString uid) { return {Kind::plannerProgressChanged, std::move(uid)}; }
    bool operator==(const SorvelDomainEvent&) const = default;
};

// In-process fan-out of domain events. Every subscriber has its own unbounded queue, so a slow
// subscriber misses nothing; posting never blocks and never holds the lock while delivering, so
// a subscriber may post, subscribe or unsubscribe from its own reaction.
class SorvelDomainEventCenter {
public:
    SorvelDomainEventCenter();
    ~SorvelDomainEventCenter();
    SorvelDomainEventCenter(const SorvelDomainEventCenter&) = delete;
    SorvelDomainEventCenter& operator=(const SorvelDomainEventCenter&) = delete;

    static SorvelDomainEventCenter& shared();

    // One subscriber's stream. Receives every event posted after it was created; dropping the
    // stream unsubscribes it.
    class Stream {
    public:
        Stream(Stream&& other) noexcept;
        Stream& operator=(Stream&&) noexcept;
        ~Stream();

        // Blocks for the next event; throws CancellationError when the current task is cancelled.
        SorvelDomainEvent next();
        std::optional<SorvelDomainEvent> next(std::chrono::milliseconds timeout);
        std::optional<SorvelDomainEvent> tryNext();

    private:
        friend class SorvelDomainEventCenter;
        struct Registry;
        Stream(std::weak_ptr<Registry> registry, quint64 id, Channel<SorvelDomainEvent> channel);
        void unregister();

        std::weak_ptr<Registry> registry_;
        quint64 id_ = 0;
        Channel<SorvelDomainEvent> channel_;
    };

    Stream events();
    void post(const SorvelDomainEvent& event);
    int subscriberCount() const;

private:
    std::shared_ptr<Stream::Registry> registry_;
};

} // namespace sorvel
