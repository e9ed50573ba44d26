#pragma once

#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureGeneration/Upload/UploadItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace sorvel {

// How a subject's upload list follows the two outside sources of truth: the durable coordinator's
// snapshots and the server's files and upload plans. Pure functions of the list; `makeId` gives the
// id of every item they add.
struct UploadItemReconciliation {
    using MakeId = std::function<QUuid()>;

    struct DurableMerge {
        QList<UploadItem> items;
        // The subject's accepted snapshots, in list order (each handled once by the caller).
        QList<DurableUploadSnapshot> accepted;
    };

    // Snapshots of this subject create or update the item of their upload (a dismissed upload id
    // makes none); an item whose upload is no longer listed leaves unless it has a file hash.
    static DurableMerge mergeDurableSnapshots(QList<UploadItem> items, const QList<DurableUploadSnapshot>& snapshots,
                                              const QString& setId, const QSet<QString>& dismissed, const QDateTime& now,
                                              const MakeId& makeId);

    // Stamps plan request ids, adopts the files the server knows (unless dismissed, or while an
    // in-app run is on), drops confirmed items whose file left the subject and confirms the rest.
    static QList<UploadItem> reconcileWithServer(QList<UploadItem> items, const QList<SetFile>& files,
                                                 const QList<PdfUploadPlanStatus>& plans, const QSet<QString>& dismissed,
                                                 bool isUploading, const MakeId& makeId);
};

} // namespace sorvel
