/*
 * Delivers upload snapshots through a shared list of receivers. Subscribing adds an entry and
 * posts the current list to its context, publishing stores a new list and calls the receivers
 * directly, and destroying the subscription removes its context's entries.
 */
#include "UploadFakes.h"

#include "SorvelDomain/Foundation/Task.h"

namespace sorvel::testing {

namespace {

class FakeSubscription : public DurableUploadSnapshotsSubscription {
public:
    FakeSubscription(std::shared_ptr<QList<FakeCoordinator::Receiver>> receivers, QObject* context)
        : receivers_(std::move(receivers)), context_(context)
    {
    }
    ~FakeSubscription() override
    {
        receivers_->removeIf([this](const FakeCoordinator::Receiver& r) { return r.context == context_; });
    }

private:
    std::shared_ptr<QList<FakeCoordinator::Receiver>> receivers_;
    QObject* context_;
};

} // namespace

std::unique_ptr<DurableUploadSnapshotsSubscription> FakeCoordinator::snapshotsPublisher(QObject* context, SnapshotsReceiver receiver)
{
    receivers->append({context, receiver});
    const auto list = snapshots();
    postCall(context, [receiver, list] { receiver(list); });
    return std::make_unique<FakeSubscription>(receivers, context);
}

void FakeCoordinator::publish(const QList<DurableUploadSnapshot>& list)
{
    {
        // The lock ends with this block, because a receiver that calls snapshots() takes the same
        // mutex.
        std::lock_guard lock(mutex);
        current = list;
    }
    // The loop walks a copy, since a receiver may subscribe or unsubscribe while it is being
    // called.
    const auto copy = *receivers;
    for (const Receiver& receiver : copy) {
        if (receiver.context)
            receiver.receive(list);
    }
}

} // namespace sorvel::testing
