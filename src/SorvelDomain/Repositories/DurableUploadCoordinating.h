#pragma once

#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

class QObject;

namespace sorvel {

// Keeps a receiver of upload snapshots attached for as long as it lives.
class DurableUploadSnapshotsSubscription {
public:
    virtual ~DurableUploadSnapshotsSubscription() = default;
};

// The queue of durable background uploads as the features see it. Cancel, retry and remove return
// at once; their effect shows in the published snapshots.
class DurableUploadCoordinating {
public:
    using SnapshotsReceiver = std::function<void(const QList<DurableUploadSnapshot>&)>;

    virtual ~DurableUploadCoordinating() = default;

    virtual QList<DurableUploadSnapshot> snapshots() const = 0;
    // Delivers the current list, then the list after every change, to `receiver` on the thread of
    // `context`, while both the subscription and `context` live.
    virtual std::unique_ptr<DurableUploadSnapshotsSubscription> snapshotsPublisher(QObject* context,
                                                                                   SnapshotsReceiver receiver) = 0;
    // Queues the upload of a local file under the caller's upload id and answers that id. May block
    // and throw; never call it on the GUI thread.
    virtual QUuid enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent,
                                const QUuid& uploadId) = 0;
    virtual void cancelUpload(const QUuid& uploadId) = 0;
    virtual void retryUpload(const QUuid& uploadId) = 0;
    virtual void removeUpload(const QUuid& uploadId) = 0;
    // May block; never call it on the GUI thread.
    virtual void reconcileUploads() = 0;

    // enqueueUpload under a fresh upload id; its failures pass through.
    QUuid enqueue(const QString& fileURL, const QString& setId, const UploadIntent& intent)
    {
        return enqueueUpload(fileURL, setId, intent, QUuid::createUuid());
    }
};

} // namespace sorvel
