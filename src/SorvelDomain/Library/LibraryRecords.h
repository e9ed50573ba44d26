#pragma once

#include "SorvelDomain/SetFiles/SetFile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// One file as the subject library lists it under a subject.
struct LibraryFileEntry {
    QString hash;
    QString fileName;
    std::optional<QDateTime> uploadDate;
    std::optional<QString> contentType;
    std::optional<QString> kind;
    std::optional<QString> documentLibraryVisibility;
    std::optional<QString> sourceKind;
    std::optional<QString> sourceFileHash;
    std::optional<qint64> pageCount;
    std::optional<qint64> processedPageCount;
    std::optional<SetFileIngestState> ingestState;
    std::optional<QString> plannerParticipation;

    static LibraryFileEntry fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LibraryFileEntry&) const = default;
};

// The review summary of a subject that the library keeps.
struct LibraryReviewSummary {
    qint64 schemaVersion = 0;
    qint64 startedNoDue = 0;
    // Epoch hour in decimal to the number of reviews falling due in it.
    QMap<QString, qint64> reviewDueByEpochHour;
    bool needsRecompute = false;

    static LibraryReviewSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LibraryReviewSummary&) const = default;
};

// The subject library: its folders, the maximum folder depth and the library feature flags. Kept in
// its JSON form until it is modelled.
struct LibraryState {
    QJsonObject json;

    bool operator==(const LibraryState&) const = default;
};

// The reply of a library write: the library after it, a created folder's id and the placements.
// Kept in its JSON form until it is modelled.
struct LibraryWriteReply {
    QJsonObject json;

    bool operator==(const LibraryWriteReply&) const = default;
};

// A placement of a folder or a subject in the library. Kept as the JSON object it is sent as until
// it is modelled.
struct LibraryPlacementRequest {
    QJsonObject json;

    bool operator==(const LibraryPlacementRequest&) const = default;
};

size_t qHash(const LibraryFileEntry& entry, size_t seed = 0);
size_t qHash(const LibraryReviewSummary& summary, size_t seed = 0);

} // namespace sorvel
