#pragma once

#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"

#include <QList>
#include <memory>

namespace sorvel {

// The published list of upload snapshots and its receivers. Each receiver gets the current list when
// it subscribes and every later list, in order, on its context's thread, until its subscription or
// its context goes. Any thread may publish, read or subscribe.
class UploadSnapshotFeed {
public:
    UploadSnapshotFeed();

    QList<DurableUploadSnapshot> current() const;
    // Delivered also when equal to the list before.
    void publish(QList<DurableUploadSnapshot> snapshots);
    std::unique_ptr<DurableUploadSnapshotsSubscription> subscribe(QObject* context,
                                                                  DurableUploadCoordinating::SnapshotsReceiver receiver);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace sorvel
