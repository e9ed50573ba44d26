#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include <QMap>
#include <mutex>

namespace sorvel {

struct SorvelDomainEventCenter::Stream::Registry {
    mutable std::mutex mutex;
    quint64 nextId = 1;
    QMap<quint64, Channel<SorvelDomainEvent>> subscribers;
};

SorvelDomainEventCenter::SorvelDomainEventCenter() : registry_(std::make_shared<Stream::Registry>()) {}

SorvelDomainEventCenter::~SorvelDomainEventCenter() = default;

SorvelDomainEventCenter& SorvelDomainEventCenter::shared()
{
    // Never destroyed: subscribers may outlive static destruction order.
    static auto* center = new SorvelDomainEventCenter();
    return *center;
}

SorvelDomainEventCenter::Stream SorvelDomainEventCenter::events()
{
    Channel<SorvelDomainEvent> channel;
    quint64 id = 0;
    {
        std::lock_guard lock(registry_->mutex);
        id = registry_->nextId++;
        registry_->subscribers.insert(id, channel);
    }
    return Stream(registry_, id, channel);
}

void SorvelDomainEventCenter::post(const SorvelDomainEvent& event)
{
    QList<Channel<SorvelDomainEvent>> snapshot;
    {
        std::lock_guard lock(registry_->mutex);
        snapshot = registry_->subscribers.values();
    }
    for (const auto& channel : snapshot)
        channel.send(event);
}

int SorvelDomainEventCenter::subscriberCount() const
{
    std::lock_guard lock(registry_->mutex);
    return int(registry_->subscribers.size());
}

SorvelDomainEventCenter::Stream::Stream(std::weak_ptr<Registry> registry, quint64 id,
                                        Channel<SorvelDomainEvent> channel)
    : registry_(std::move(registry)), id_(id), channel_(std::move(channel))
{
}

SorvelDomainEventCenter::Stream::Stream(Stream&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)), channel_(std::move(other.channel_))
{
}

SorvelDomainEventCenter::Stream& SorvelDomainEventCenter::Stream::operator=(Stream&& other) noexcept
{
    if (this != &other) {
        unregister();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
        channel_ = std::move(other.channel_);
    }
    return *this;
}

SorvelDomainEventCenter::Stream::~Stream() { unregister(); }

void SorvelDomainEventCenter::Stream::unregister()
{
    if (!id_)
        return;
    if (auto registry = registry_.lock()) {
        std::lock_guard lock(registry->mutex);
        registry->subscribers.remove(id_);
    }
    channel_.close();
    id_ = 0;
}

SorvelDomainEvent SorvelDomainEventCenter::Stream::next()
{
    // The channel is closed only by this stream's own unregister, so next() always yields.
    return *channel_.next();
}

std::optional<SorvelDomainEvent> SorvelDomainEventCenter::Stream::next(std::chrono::milliseconds timeout)
{
    return channel_.next(timeout);
}

std::optional<SorvelDomainEvent> SorvelDomainEventCenter::Stream::tryNext() { return channel_.tryNext(); }

} // namespace sorvel
