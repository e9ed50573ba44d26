/*
 * Holds the list of uploads for one subject and routes each action on an item to whoever carries
 * it out. Three parts made in the constructor do the longer work and reach the list through the
 * port this class implements. An item with an upload id belongs to the durable coordinator, whose
 * snapshots are merged back into the list; an item without one is handled by the in-app run.
 * Changes of the list made here end in one changed signal, and dismissals and pauses are saved
 * first when there is a state path.
 */
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureGeneration/Upload/UploadIntake.h"
#include "SorvelFeatureGeneration/Upload/UploadItemReconciliation.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationMonitor.h"
#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"
#include "SorvelFeatureGeneration/Upload/UploadTransferRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

// The coordinator's cancel, retry and remove write its journal: off the GUI thread.
void onCoordinator(const std::shared_ptr<DurableUploadCoordinating>& durable, const char* name,
                   std::function<void(DurableUploadCoordinating&)> call)
{
    // Without a coordinator the request is dropped silently, so callers need no check of their
    // own.
    if (!durable)
        return;
    // The task holds the shared pointer and the call by value. It uses nothing of the model, which
    // may be gone by the time it runs, so callers must capture ids and not items.
    runDetached([durable, name, call = std::move(call)] { bestEffort(name, [&] { call(*durable); }); });
}

} // namespace

UploadViewModel::UploadViewModel(UploadFeatureDependencies dependencies, QString setId, std::optional<QString> statePath,
                                 UploadViewModelServices services, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      setId_(std::move(setId)),
      statePath_(std::move(statePath)),
      services_(std::move(services))
{
    // The port is a private base, so this conversion compiles only inside the class; the parts
    // receive the reference and outsiders cannot obtain it.
    UploadFlowPort& port = *this;
    intake_ = new UploadIntake(port, this);
    transfer_ = new UploadTransferRun(port, this);
    preparation_ = new UploadPreparationMonitor(port, this);
    // Fills the list directly and emits nothing, as no screen can be connected while the
    // constructor runs.
    restore();
}

UploadViewModel::~UploadViewModel()
{
    // The parts are QObject children, which Qt deletes in the base destructor, after the members
    // of this class are gone. Their transfers are therefore cancelled here, while the list they
    // work on still exists.
    transfer_->cancelAll();
    tasks_.cancelAll();
}

void UploadViewModel::restore()
{
    if (!statePath_)
        return;
    const std::optional<UploadSavedSession> session = UploadSavedSession::load(*statePath_, *services_.clock);
    if (!session)
        return;
    // The saved keys come back as a set, so a key that was stored twice counts once.
    dismissed_ = QSet<QString>(session->dismissed.cbegin(), session->dismissed.cend());
    items_ = session->restoredItems();
}

void UploadViewModel::persistSession()
{
    // Without a state path the session lives in memory only and each save is a no-op.
    if (!statePath_)
        return;
    try {
        // A failed write is caught here and shown as the preparation error, so callers can save in
        // the middle of an action and still finish it.
        UploadSavedSession::of(items_, dismissed_).write(*statePath_);
    } catch (...) {
        // Kept until the next good preparation read, which clears it; the next save tries again.
        preparation_->setError(text("Upload recovery could not be saved: %1").arg(errorDescription(std::current_exception())));
        publish();
    }
}

// Publishes at once, unlike the port's setError, which leaves the signal to the part that calls
// it.
void UploadViewModel::setErrorMessage(std::optional<QString> message)
{
    errorMessage_ = std::move(message);
    publish();
}

// Emits nothing; a caller that wants the screens to show the new file has to publish.
void UploadViewModel::setUploadedFile(std::optional<QString> fileHash, std::optional<QString> fileName)
{
    uploadedFileHash_ = std::move(fileHash);
    uploadedFileName_ = std::move(fileName);
}

TaskHandle UploadViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

bool UploadViewModel::isUploading() const { return transfer_->isUploading(); }

const UploadPreparationState& UploadViewModel::preparation() const { return preparation_->preparation(); }

const std::optional<QString>& UploadViewModel::preparationError() const { return preparation_->error(); }

const std::optional<Quiz>& UploadViewModel::warmupQuiz() const { return preparation_->warmupQuiz(); }

const QMap<QString, Quiz>& UploadViewModel::warmupQuizzes() const { return preparation_->warmupQuizzes(); }

const QSet<QString>& UploadViewModel::finishedWarmupIds() const { return preparation_->finishedWarmupIds(); }

bool UploadViewModel::planServed() const { return preparation_->planServed(); }

bool UploadViewModel::isMonitoring() const { return preparation_->isRunning(); }

void UploadViewModel::dropOfferedWarmup() { preparation_->dropOfferedWarmup(); }

// The pointer leads into items_ and is valid only until the list is changed or replaced. Look the
// item up again after such a step; null means the id is no longer listed.
UploadItem* UploadViewModel::item(const QUuid& itemId)
{
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const UploadItem& item) { return item.id == itemId; });
    return found == items_.end() ? nullptr : &*found;
}

MaterialPreparationStatus UploadViewModel::preparationStatus(const UploadItem& item) const
{
    return preparation_->status(item);
}

bool UploadViewModel::hasFirstLook() const { return preparation_->hasFirstLook(); }

std::optional<double> UploadViewModel::transferRate() const { return transfer_->transferRate(); }

bool UploadViewModel::hasFailedItems() const
{
    return std::any_of(items_.cbegin(), items_.cend(), [](const UploadItem& item) { return item.state == UploadItem::State::failed; });
}

// Failed and waiting items count as unfinished too, since only the ready stage ends an item. An
// empty list gives false.
bool UploadViewModel::hasUnfinishedItems() const
{
    return std::any_of(items_.cbegin(), items_.cend(), [this](const UploadItem& item) {
        return preparationStatus(item).stage != MaterialPreparationStatus::Stage::ready;
    });
}

// Counts by file hash, not by state. With three items of which two have a hash and one of those is
// ready, this gives 2, countReadyItems gives 1 and hasUnfinishedItems is true.
int UploadViewModel::countUploadedItems() const
{
    return int(std::count_if(items_.cbegin(), items_.cend(), [](const UploadItem& item) { return item.fileHash.has_value(); }));
}

int UploadViewModel::countReadyItems() const
{
    return int(std::count_if(items_.cbegin(), items_.cend(), [this](const UploadItem& item) {
        return preparationStatus(item).stage == MaterialPreparationStatus::Stage::ready;
    }));
}

void UploadViewModel::addFiles(const QList<QUrl>& urls, UploadSourceKind accepts) { intake_->addFiles(urls, accepts); }

bool UploadViewModel::isCheckingFiles() const { return intake_->isChecking(); }

void UploadViewModel::stageFiles(const QList<QUrl>& urls) { intake_->stageFiles(urls); }

void UploadViewModel::uploadWaitingItems() { transfer_->start(); }

void UploadViewModel::surfaceDidAppear()
{
    ++shownSurfaces_;
    // Runs ahead of the monitor, so on the first appearance the coordinator's current uploads are
    // already merged when the monitor is asked to start.
    subscribeToDurableUploads();
    startMonitorIfNeeded();
    refreshFinishedWarmups();
}

// The clamp absorbs a surplus disappearance. At 0 the count stays 0 and the next appearance makes
// it 1; without the clamp it would go to -1 and that surface would count as 0.
void UploadViewModel::surfaceDidDisappear() { shownSurfaces_ = std::max(0, shownSurfaces_ - 1); }

void UploadViewModel::resumeMonitoring()
{
    subscribeToDurableUploads();
    startMonitorIfNeeded();
    refreshFinishedWarmups();
}

void UploadViewModel::startMonitorIfNeeded() { preparation_->startIfNeeded(); }

void UploadViewModel::refreshFinishedWarmups() { preparation_->refreshFinishedWarmups(); }

void UploadViewModel::subscribeToDurableUploads()
{
    const auto durable = dependencies_.durableUploads;
    // One subscription serves the whole life of the model, so repeated appearances do not add
    // callbacks.
    if (durableSubscription_ || !durable)
        return;
    durableSubscription_ = durable->snapshotsPublisher(this, [guard = QPointer(this)](const QList<DurableUploadSnapshot>& list) {
        if (guard)
            guard->handleDurableSnapshots(list);
    });
    // Merges the uploads known right now instead of waiting for the coordinator's next report.
    handleDurableSnapshots(durable->snapshots());
}

void UploadViewModel::handleDurableSnapshots(const QList<DurableUploadSnapshot>& snapshots)
{
    // The dismissed keys go into the merge because the coordinator's removal runs later on another
    // thread, so its list can still hold an upload that was dismissed here.
    auto merge = UploadItemReconciliation::mergeDurableSnapshots(items_, snapshots, setId_, dismissed_, now(),
                                                                 [this] { return newId(); });
    // Replaces the whole list, so item pointers taken earlier are dead from here on.
    items_ = std::move(merge.items);
    for (const DurableUploadSnapshot& snapshot : std::as_const(merge.accepted))
        archiveAcceptedUpload(snapshot);
    // A newly accepted upload has preparation to follow, even if the monitor had stopped before it
    // arrived.
    if (!merge.accepted.isEmpty())
        startMonitorIfNeeded();
    publish();
}

void UploadViewModel::archiveAcceptedUpload(const DurableUploadSnapshot& snapshot)
{
    // An upload without a hash is passed over and not recorded, so a later snapshot that carries
    // the hash is still handled.
    if (!snapshot.fileHash || durableArchived_.contains(snapshot.uploadId))
        return;
    // Recorded before the copy starts, so another snapshot of the same upload during the copy does
    // not start a second one. A copy that fails is logged and not tried again by this model.
    durableArchived_.insert(snapshot.uploadId);
    uploadedFileHash_ = snapshot.fileHash;
    uploadedFileName_ = snapshot.fileName;
    // Decks are not kept in the PDF store. The suffix is lowered first, so "Deck.APKG" is
    // recognised as well; without a source path there is nothing to copy.
    if (!snapshot.sourceURL || QFileInfo(*snapshot.sourceURL).suffix().toLower() == QLatin1String("apkg"))
        return;
    const QString hash = *snapshot.fileHash;
    tasks_.add(runTask(
        this,
        [store = dependencies_.localDocumentStore, source = *snapshot.sourceURL, hash, name = snapshot.fileName] {
            store.storeLocalPdf(QUrl::fromLocalFile(source), hash, name);
        },
        [] {},
        [hash](const std::exception_ptr&) {
            FeatureLog::warn(QStringLiteral("upload.durable.local-cache.failed"), {{QStringLiteral("fileHash"), hash}});
        }));
}

void UploadViewModel::pauseTransfer(const QUuid& itemId)
{
    UploadItem* found = item(itemId);
    if (!found)
        return;
    // For a durable item nothing changes in the list here; its new state arrives with a later
    // snapshot.
    if (found->uploadId) {
        onCoordinator(dependencies_.durableUploads, "upload.durable.cancel",
                      [id = *found->uploadId](DurableUploadCoordinating& durable) { durable.cancelUpload(id); });
        return;
    }
    // True means the in-app run took the cancellation, and the item is left to that run.
    if (transfer_->cancel(itemId))
        return;
    if (found->state != UploadItem::State::waiting)
        return;
    // A pause is stored as a failure with its own message, so retryFailedFiles picks the item up
    // again with the others.
    found->state = UploadItem::State::failed;
    found->message = UploadSavedSession::pausedMessage();
    persistSession();
    publish();
}

void UploadViewModel::pauseLocalTransfers()
{
    // The ids are gathered first because pauseTransfer edits items and publishes, and a listener
    // may change the list during the loop.
    QList<QUuid> local;
    for (const UploadItem& item : std::as_const(items_)) {
        if (!item.uploadId)
            local.append(item.id);
    }
    for (const QUuid& id : std::as_const(local))
        pauseTransfer(id);
}

void UploadViewModel::retryDurableUpload(const QUuid& itemId)
{
    const UploadItem* found = item(itemId);
    if (found && found->uploadId)
        onCoordinator(dependencies_.durableUploads, "upload.durable.retry",
                      [id = *found->uploadId](DurableUploadCoordinating& durable) { durable.retryUpload(id); });
}

void UploadViewModel::retryIndexing(const QUuid& itemId) { preparation_->retryIndexing(itemId); }

void UploadViewModel::retryTool(const QUuid& itemId, const QString& tool) { preparation_->retryTool(itemId, tool); }

void UploadViewModel::retryFailedFiles()
{
    if (isUploading())
        return;
    for (UploadItem& item : items_) {
        // Durable items are left out, as they are retried through the coordinator with
        // retryDurableUpload.
        if (item.state == UploadItem::State::failed && !item.uploadId) {
            item.state = UploadItem::State::waiting;
            item.message.reset();
        }
    }
    publish();
    uploadWaitingItems();
}

void UploadViewModel::dismissResult(const QUuid& itemId)
{
    const UploadItem* found = item(itemId);
    // Results cannot be dismissed while an in-app run is going through the list.
    if (isUploading() || !found)
        return;
    if (found->uploadId)
        onCoordinator(dependencies_.durableUploads, "upload.durable.remove",
                      [id = *found->uploadId](DurableUploadCoordinating& durable) { durable.removeUpload(id); });
    dismissItems(found->dismissalKey());
}

void UploadViewModel::dismissItems(const QString& key)
{
    dismissed_.insert(key);
    QList<UploadItem> removed;
    // Each match is copied before it is erased, because its path is still needed to delete the
    // staged file.
    items_.removeIf([&](const UploadItem& item) {
        const bool match = item.dismissalKey() == key;
        if (match)
            removed.append(item);
        return match;
    });
    forgetStagedCopies(removed);
    persistSession();
    publish();
}

void UploadViewModel::dismissReadyItems()
{
    QList<UploadItem> ready;
    for (const UploadItem& item : std::as_const(items_)) {
        if (preparationStatus(item).stage == MaterialPreparationStatus::Stage::ready) {
            dismissed_.insert(item.dismissalKey());
            ready.append(item);
        }
    }
    // Removal goes by id, not by key as in dismissItems. If two items share a key and only one is
    // ready, the other stays in the list.
    items_.removeIf([&](const UploadItem& item) {
        return std::any_of(ready.cbegin(), ready.cend(), [&](const UploadItem& r) { return r.id == item.id; });
    });
    forgetStagedCopies(ready);
    persistSession();
    // With no item left there is nothing to wait for, so the offered quiz goes as well.
    if (items_.isEmpty())
        dropOfferedWarmup();
    publish();
}

bool UploadViewModel::isStagedCopy(const UploadItem& item) const
{
    // This test guards a recursive delete, so it has to refuse the learner's own files. With the
    // state at /data/s/state.json, /data/s/<uuid>/a.pdf passes: its folder name parses as a UUID
    // and that folder lies beside the state file. /home/docs/a.pdf fails on the folder name.
    if (!statePath_ || item.uploadId || !item.url.isLocalFile())
        return false;
    const QFileInfo file(item.path());
    const QDir folder = file.dir();
    return !QUuid::fromString(folder.dirName()).isNull() &&
           QFileInfo(folder.absolutePath()).dir() == QFileInfo(*statePath_).dir();
}

void UploadViewModel::forgetStagedCopies(const QList<UploadItem>& items)
{
    QStringList folders;
    for (const UploadItem& item : items) {
        if (isStagedCopy(item))
            folders.append(QFileInfo(item.path()).absolutePath());
    }
    if (folders.isEmpty())
        return;
    // Only folder paths are captured, so the deletion can finish after the model is gone and does
    // not hold up the GUI thread.
    runDetached([folders] {
        for (const QString& folder : folders)
            bestEffort("upload.staged.delete", [&] { QDir(folder).removeRecursively(); });
    });
}

} // namespace sorvel

#include "moc_UploadViewModel.cpp"
