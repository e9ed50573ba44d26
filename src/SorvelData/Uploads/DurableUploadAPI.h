#pragma once

#include "SorvelData/Rest/RestService.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace sorvel {

struct DurableUploadRecord;

// What the server accepted.
struct DurableUploadReceipt {
    QDateTime acceptedAt{};
    QString fileHash{};
    QString fileName{};
    bool operator==(const DurableUploadReceipt&) const = default;
};

// The server's answer to a chunked-upload admission.
struct DurableUploadAdmission {
    std::optional<QUuid> uploadId{};
    std::optional<QString> state{};
    qint64 partSize = 0;
    std::optional<qint64> partCount{};
    QSet<qint64> receivedParts{};
    bool alreadyAvailable = false;
    std::optional<QDateTime> expiresAt{};
    std::optional<QString> credential{};
    std::optional<QMap<qint64, QUrl>> partUrls{};
    std::optional<DurableUploadReceipt> receipt{};
    std::optional<QString> sourceKind{};
    bool operator==(const DurableUploadAdmission&) const = default;
};

struct DurableUploadFinalizeResult {
    QString state{};
    std::optional<DurableUploadReceipt> receipt{};
    std::optional<QString> error{};
    bool operator==(const DurableUploadFinalizeResult&) const = default;
};

struct DurableUploadStatus {
    QString state{};
    qint64 partSize = 0;
    std::optional<qint64> partCount{};
    QSet<qint64> receivedParts{};
    std::optional<QDateTime> expiresAt{};
    std::optional<DurableUploadReceipt> receipt{};
    std::optional<QString> error{};
    bool operator==(const DurableUploadStatus&) const = default;
};

// The chunked-upload calls on the uploads host: admit, assemble, cancel and read one upload. The
// states and errors the server names pass through unread; retries are the pipeline's. Blocking;
// call off the GUI thread.
class DurableUploadAPI {
public:
    explicit DurableUploadAPI(RestService rest) : rest(std::move(rest)) {}

    RestService rest;

    DurableUploadAdmission initUpload(const DurableUploadRecord& record, const QString& fileHash) const;
    // `canonical`: the server already held the bytes, so it assembles nothing from parts.
    DurableUploadFinalizeResult finalizeUpload(const DurableUploadRecord& record, const QString& fileHash, bool canonical) const;
    void cancelUpload(const QUuid& uploadId) const;
    DurableUploadStatus fetchStatus(const QUuid& uploadId) const;

    // The receipt when the server named a file hash; a missing acceptance time is `now`, a missing
    // file name `fallbackFileName`.
    static std::optional<DurableUploadReceipt> makeReceipt(const std::optional<QJsonObject>& receipt,
                                                           const QString& fallbackFileName, const QDateTime& now);
};

} // namespace sorvel
