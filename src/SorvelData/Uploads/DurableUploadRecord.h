#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/JsonTree.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace sorvel {

// How a staged file is cut into parts, and how much is cut and sent at a time.
namespace DurableUploadGeometry {
inline constexpr qint64 defaultPartSize = 786'432;   // 3 x 256 KiB
inline constexpr qint64 stagingWindow = 100'663'296; // 96 MiB: one batch of part files, and the free-space margin
} // namespace DurableUploadGeometry

// The whole persisted state of one background upload, one JSON file per upload in the journal.
// Decoding is strict: a missing required key, a wrong type or an unknown phase or repair makes the
// whole record unreadable. Dates are written with whole seconds.
struct DurableUploadRecord {
    enum class Phase { preparing, staged, admitted, transferring, finishing, accepted, blocked, cancelled };

    struct Blocker {
        QString message{};
        DurableUploadRepair repair = DurableUploadRepair::retry;
        bool operator==(const Blocker&) const = default;
    };

    struct Receipt {
        QDateTime acceptedAt{};
        QString fileHash{};
        QString fileName{};
        bool operator==(const Receipt&) const = default;
    };

    QUuid uploadId{};
    QString userId{};
    QString setId{};
    // Below the account's journal folder; empty until staged.
    QString relativePath{};
    QString fileName{};
    qint64 fileSize = 0;
    std::optional<QString> fileHash{};
    UploadIntent intent{};
    qint64 partSize = DurableUploadGeometry::defaultPartSize;
    std::optional<QDateTime> expiresAt{};
    // Where the upload credential is kept; the credential itself never enters the record.
    std::optional<QString> credentialAccount{};
    std::optional<QMap<qint64, QUrl>> partUrls{};
    bool adoptedCanonicalBytes = false;
    Phase phase = Phase::preparing;
    QSet<qint64> confirmedParts{};
    QSet<qint64> submittedParts{};
    qint64 attempt = 0;
    qint64 retryCount = 0;
    std::optional<QDateTime> earliestRetryAt{};
    std::optional<Blocker> blocker{};
    std::optional<Receipt> receipt{};
    QDateTime createdAt{};
    QDateTime updatedAt{};

    // A freshly queued upload: phase preparing, nothing staged.
    static DurableUploadRecord make(const QUuid& uploadId, const QString& userId, const QString& setId,
                                    const QString& fileName, const UploadIntent& intent, const QDateTime& now);

    // Part geometry; a part size of 0 or less has no parts. An empty file has one empty part.
    qint64 partCount() const;
    qint64 partLength(qint64 index) const;
    QList<qint64> missingPartIndices() const;
    qint64 confirmedBytes() const;
    bool isTerminal() const { return phase == Phase::accepted || phase == Phase::cancelled; }
    bool isAcceptedWithReceipt() const { return phase == Phase::accepted && receipt.has_value(); }

    // Throws DecodingError.
    static DurableUploadRecord fromJson(const json::Value& value);
    static DurableUploadRecord fromJsonBytes(const QByteArray& bytes);
    QJsonValue toJson() const;
    QByteArray toJsonBytes() const;
    // What fromJsonBytes(toJsonBytes()) gives, when that can be told without decoding: dates in
    // four-digit years (read back in UTC, whole seconds), well-formed text, integers a double holds
    // exactly, URLs that read back as themselves. None otherwise. A journal may keep it beside the
    // bytes it wrote instead of decoding them again.
    std::optional<DurableUploadRecord> readBack() const;

    bool operator==(const DurableUploadRecord&) const = default;
};
SORVEL_ENUM_STRINGS(DurableUploadRecord::Phase, {DurableUploadRecord::Phase::preparing, "preparing"},
                    {DurableUploadRecord::Phase::staged, "staged"}, {DurableUploadRecord::Phase::admitted, "admitted"},
                    {DurableUploadRecord::Phase::transferring, "transferring"},
                    {DurableUploadRecord::Phase::finishing, "finishing"},
                    {DurableUploadRecord::Phase::accepted, "accepted"}, {DurableUploadRecord::Phase::blocked, "blocked"},
                    {DurableUploadRecord::Phase::cancelled, "cancelled"})

} // namespace sorvel
