#pragma once

#include "SorvelDesignSystem/Support/UploadFileChooser.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureGeneration/Upload/UploadItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The clock and randomness of the upload flow: the time of measurements and statuses, the monitor's
// 3 s wait and the ids of new items and staged copies.
struct UploadViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

// What a part of the upload model reaches of the rest of it, handed to the part's constructor by the
// model that implements it: the fixed inputs, the list and its saved session, the error line and the
// last upload (the model's), the model's tasks, and the few values and actions of the other parts
// that a part reads or starts. So a part includes neither the model's header nor another part's, and
// each part alone writes its own state. Every call is made on the GUI thread; a flow reaches the port
// only in an onModel step of its part.
class UploadFlowPort {
public:
    // ---- fixed inputs ----
    virtual const UploadFeatureDependencies& dependencies() const = 0;
    virtual const QString& setId() const = 0;
    virtual const std::optional<QString>& statePath() const = 0;
    virtual const UploadViewModelServices& services() const = 0;
    QDateTime now() const { return services().clock->now(); }
    QUuid newId() const { return QUuid::fromString(randomUuidText(*services().random)); }

    // ---- the list, the error line and the last upload (the model's) ----
    virtual const QList<UploadItem>& items() const = 0;
    // The item with `id` to change in place, or none when it left the list; the caller saves the
    // session and tells the change itself.
    virtual UploadItem* item(const QUuid& id) = 0;
    virtual void appendItem(UploadItem item) = 0;
    virtual void setItems(QList<UploadItem> items) = 0;
    virtual const QSet<QString>& dismissed() const = 0;
    virtual void persistSession() = 0;
    // Deletes the staged copies of items that will not be sent again.
    virtual void forgetStagedCopies(const QList<UploadItem>& items) = 0;
    // The error line, changed without telling changed(): the caller tells it.
    virtual void setError(std::optional<QString> message) = 0;
    // The last file the server took, changed without telling changed().
    virtual void setUploadedFile(std::optional<QString> fileHash, std::optional<QString> fileName) = 0;
    virtual void publish() = 0;
    virtual int shownSurfaces() const = 0;
    virtual void subscribeToDurableUploads() = 0;

    // ---- the model's tasks ----
    // Runs `flow` on the worker pool as a task of the model, cancelled when the model goes.
    virtual TaskHandle spawn(std::function<void()> flow) = 0;
    // Keeps a task a part started, cancelled when the model goes.
    virtual void keep(const TaskHandle& task) = 0;

    // ---- the transfer part ----
    virtual bool isUploading() const = 0;
    // Sends the waiting items from the app; nothing while a run is on.
    virtual void uploadWaitingItems() = 0;

    // ---- the preparation part ----
    virtual void startMonitorIfNeeded() = 0;
    virtual MaterialPreparationStatus preparationStatus(const UploadItem& item) const = 0;
    virtual bool hasFirstLook() const = 0;
    // Takes the warm-up quiz on offer away (a new batch comes in).
    virtual void dropOfferedWarmup() = 0;

protected:
    ~UploadFlowPort() = default;
};

} // namespace sorvel
