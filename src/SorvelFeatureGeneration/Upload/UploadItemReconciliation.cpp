/*
 * Brings a list of upload items into line with the durable snapshots and, in a separate pass, with
 * the server's files and plans. Both passes work on their own copy of the list, so the caller has
 * to store what comes back. They meet in the file hash: the first copies it from a snapshot, which
 * spares the item once its upload is no longer listed, and the second matches items to server
 * files by it.
 */
#include "SorvelFeatureGeneration/Upload/UploadItemReconciliation.h"

#include <algorithm>

namespace sorvel {

namespace {

// Overwrites rather than merges: a hash the snapshot lacks is cleared from the item too. The id,
// url, requestId and membershipConfirmed stay as they were.
void follow(UploadItem& item, const DurableUploadSnapshot& snapshot, const QDateTime& now)
{
    item.phase = snapshot.phase;
    item.byteCount = snapshot.totalBytes;
    item.transfer = MaterialTransfer{.sent = snapshot.confirmedBytes, .expected = snapshot.totalBytes, .measuredAt = now};
    item.message = snapshot.message;
    item.repair = snapshot.repair;
    item.handedOff = snapshot.handedOff;
    item.fileHash = snapshot.fileHash;
    item.state = UploadItem::stateForPhase(snapshot.phase);
}

UploadItem adopted(const QUuid& id, const QString& fileName, const QString& fileHash, const std::optional<QString>& requestId)
{
    UploadItem item;
    item.id = id;
    item.url = QUrl::fromLocalFile(fileName);
    item.state = UploadItem::State::succeeded;
    item.fileHash = fileHash;
    item.requestId = requestId;
    item.membershipConfirmed = true;
    return item;
}

} // namespace

UploadItemReconciliation::DurableMerge UploadItemReconciliation::mergeDurableSnapshots(
    QList<UploadItem> items, const QList<DurableUploadSnapshot>& snapshots, const QString& setId,
    const QSet<QString>& dismissed, const QDateTime& now, const MakeId& makeId)
{
    DurableMerge merge;
    QSet<QUuid> listed;
    for (const DurableUploadSnapshot& snapshot : snapshots) {
        if (snapshot.setId != setId)
            continue;
        // Noted before the dismissal check, so the removal below spares an item whose upload is
        // still reported, whatever its phase.
        listed.insert(snapshot.uploadId);
        const auto existing = std::find_if(items.begin(), items.end(),
                                           [&](const UploadItem& item) { return item.uploadId == snapshot.uploadId; });
        if (existing != items.end()) {
            follow(*existing, snapshot, now);
        } else if (!dismissed.contains(UploadItem::uuidText(snapshot.uploadId))) {
            UploadItem item;
            // The list id is fresh; the upload id goes into uploadId, by which the next merge
            // finds this item again.
            item.id = makeId();
            item.url = QUrl::fromLocalFile(snapshot.sourceURL.value_or(snapshot.fileName));
            item.uploadId = snapshot.uploadId;
            follow(item, snapshot, now);
            items.append(item);
        }
        // Also reached for a dismissed upload, so the caller gets its accepted snapshot although
        // no item was made.
        if (snapshot.phase == DurableUploadPhase::accepted)
            merge.accepted.append(snapshot);
    }
    items.removeIf([&](const UploadItem& item) { return item.uploadId && !listed.contains(*item.uploadId) && !item.fileHash; });
    merge.items = std::move(items);
    return merge;
}

QList<UploadItem> UploadItemReconciliation::reconcileWithServer(QList<UploadItem> items, const QList<SetFile>& files,
                                                                const QList<PdfUploadPlanStatus>& plans,
                                                                const QSet<QString>& dismissed, bool isUploading,
                                                                const MakeId& makeId)
{
    for (const PdfUploadPlanStatus& plan : plans) {
        if (!plan.requestId || !plan.fileHash || files.isEmpty())
            continue;
        const auto file = std::find_if(files.cbegin(), files.cend(), [&](const SetFile& f) { return f.id == *plan.fileHash; });
        if (file == files.cend() || dismissed.contains(*plan.requestId) || dismissed.contains(*plan.fileHash))
            continue;
        // An item that already has another request id is passed over. With two items of hash H,
        // one holding R1 and one holding none, a plan for R2 stamps the second; were there just
        // the R1 item, a new one would be adopted.
        const auto taker = std::find_if(items.begin(), items.end(), [&](const UploadItem& item) {
            return item.fileHash == plan.fileHash && (!item.requestId || item.requestId == plan.requestId);
        });
        if (taker != items.end())
            taker->requestId = plan.requestId;
        else if (!isUploading)
            items.append(adopted(makeId(), file->fileName, *plan.fileHash, plan.requestId));
    }
    for (const SetFile& file : files) {
        if (file.ingestState != SetFileIngestState::processing && file.ingestState != SetFileIngestState::failed)
            continue;
        // Files adopted in the plan loop above are already in the list here, so they count as
        // known and are not added twice.
        const bool known = std::any_of(items.cbegin(), items.cend(), [&](const UploadItem& item) { return item.fileHash == file.id; });
        if (!isUploading && !known && !dismissed.contains(file.id))
            items.append(adopted(makeId(), file.fileName, file.id, std::nullopt));
    }
    QSet<QString> ids;
    for (const SetFile& file : files)
        ids.insert(file.id);
    // Absence removes an item once it has been confirmed. With files {A}, a confirmed item of hash
    // B leaves, while an unconfirmed one stays.
    items.removeIf([&](const UploadItem& item) { return item.membershipConfirmed && item.fileHash && !ids.contains(*item.fileHash); });
    for (UploadItem& item : items) {
        if (item.fileHash && ids.contains(*item.fileHash))
            item.membershipConfirmed = true;
    }
    return items;
}

} // namespace sorvel
