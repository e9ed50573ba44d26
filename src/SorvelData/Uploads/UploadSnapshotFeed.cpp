/*
 * Keeps the latest snapshot list and posts it to each receiver's context. The state is shared, and
 * subscriptions and destroy handlers hold it only weakly, so either may outlive the feed. A
 * receiver is removed by whichever comes first, the end of its subscription or of its context.
 * Publishing, subscribing and removal take the same mutex, which fixes their order.
 */
#include "SorvelData/Uploads/UploadSnapshotFeed.h"

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <atomic>
#include <map>
#include <mutex>

namespace sorvel {

struct UploadSnapshotFeed::State {
    struct Receiver {
        QObject* context = nullptr;
        DurableUploadCoordinating::SnapshotsReceiver receiver;
        // Shared with the calls already posted, which can run after this entry is erased; false
        // makes them drop their list.
        std::shared_ptr<std::atomic<bool>> alive;
    };

    mutable std::mutex mutex;
    QList<DurableUploadSnapshot> snapshots;
    std::map<quint64, Receiver> receivers;
    quint64 nextId = 1;

    // With the mutex held, so lists reach each receiver in the order they were published and never
    // after its context went.
    static void deliver(const Receiver& to, const QList<DurableUploadSnapshot>& snapshots)
    {
        // Captures copies, since by the time the call runs the entry may be gone and the feed may
        // hold a newer list.
        postCall(to.context, [alive = to.alive, receiver = to.receiver, snapshots] {
            if (alive->load(std::memory_order_acquire))
                receiver(snapshots);
        });
    }

    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        const auto it = receivers.find(id);
        // Normal when both the context and the subscription go: the second removal finds nothing.
        if (it == receivers.end())
            return;
        it->second.alive->store(false, std::memory_order_release);
        receivers.erase(it);
    }
};

namespace {

class FeedSubscription final : public DurableUploadSnapshotsSubscription {
public:
    FeedSubscription(std::weak_ptr<UploadSnapshotFeed::State> state, quint64 id, QMetaObject::Connection onDestroyed)
        : state_(std::move(state)), id_(id), onDestroyed_(std::move(onDestroyed))
    {
    }
    ~FeedSubscription() override
    {
        // The handler is no longer needed, as the removal happens right here if the feed still
        // exists.
        QObject::disconnect(onDestroyed_);
        if (const auto state = state_.lock())
            state->remove(id_);
    }

private:
    std::weak_ptr<UploadSnapshotFeed::State> state_;
    quint64 id_;
    QMetaObject::Connection onDestroyed_;
};

} // namespace

UploadSnapshotFeed::UploadSnapshotFeed() : state_(std::make_shared<State>()) {}

QList<DurableUploadSnapshot> UploadSnapshotFeed::current() const
{
    std::lock_guard lock(state_->mutex);
    return state_->snapshots;
}

void UploadSnapshotFeed::publish(QList<DurableUploadSnapshot> snapshots)
{
    std::lock_guard lock(state_->mutex);
    state_->snapshots = std::move(snapshots);
    for (const auto& [id, receiver] : state_->receivers)
        State::deliver(receiver, state_->snapshots);
}

std::unique_ptr<DurableUploadSnapshotsSubscription> UploadSnapshotFeed::subscribe(QObject* context,
                                                                                  DurableUploadCoordinating::SnapshotsReceiver receiver)
{
    // Held from the first delivery until the entry is stored. A publish in between would otherwise
    // miss this receiver, leaving it with the old list.
    std::lock_guard lock(state_->mutex);
    const quint64 id = state_->nextId++;
    State::Receiver entry{context, std::move(receiver), std::make_shared<std::atomic<bool>>(true)};
    State::deliver(entry, state_->snapshots);
    state_->receivers.emplace(id, std::move(entry));
    const std::weak_ptr<State> weak = state_;
    // Runs on the context's thread as it goes, before anything more can be posted to it.
    auto onDestroyed = QObject::connect(context, &QObject::destroyed, context, [weak, id] {
        if (const auto state = weak.lock())
            state->remove(id);
    });
    return std::make_unique<FeedSubscription>(weak, id, std::move(onDestroyed));
}

} // namespace sorvel
