#pragma once

#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureGeneration/Upload/UploadItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// What the server last said about a subject's uploaded files, and the rules that turn one upload
// item into what the learner sees. Pure: every answer is derived anew from these values.
struct UploadPreparationState {
    QString setId{};
    QList<SetFile> files{};
    // By file hash.
    QMap<QString, UploadIngestProgress> ingest{};
    QList<PdfUploadPlanStatus> plans{};
    // Items whose preparation retry is in flight.
    QSet<QUuid> rebuilding{};
    ProcessingGenerationsProvider generations{};

    // The subject's file record of the item (the first whose id is the item's hash).
    const SetFile* setFile(const UploadItem& item) const;
    // The first plan whose request id equals the item's, two absent ids counting as equal.
    const PdfUploadPlanStatus* plan(const UploadItem& item) const;
    std::optional<SetFileFirstLook> firstLook(const UploadItem& item) const;
    bool canRetryIndexing(const UploadItem& item) const;
    bool isFileReady(const QString& fileHash) const;
    MaterialPreparationStatus status(const UploadItem& item, const QDateTime& now) const;

    // Bytes over all items: the whole size of a succeeded item, the sent share of one with a transfer.
    static qint64 transferredBytes(const QList<UploadItem>& items);
    // Bytes per second since the run began, from the latest measurement; nothing without progress.
    static std::optional<double> transferRate(const QList<UploadItem>& items, const std::optional<QDateTime>& startedAt,
                                              qint64 baseline);
};

} // namespace sorvel
