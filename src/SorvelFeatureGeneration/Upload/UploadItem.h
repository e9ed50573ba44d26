#pragma once

#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace sorvel {

// One file of a subject's upload list: picked here, found on the server, or carried by a durable
// upload. Its id is the list's own (never the durable upload id).
struct UploadItem {
    // failed also covers a paused transfer and a durable upload that stopped or was cancelled.
    enum class State { waiting, uploading, succeeded, failed };

    QUuid id{};
    // The staged copy, a restored copy, or the durable upload's source file.
    QUrl url{};
    // 0 or less: not measured.
    qint64 byteCount = 0;
    State state = State::waiting;
    std::optional<MaterialTransfer> transfer{};
    // The server's hash once uploaded; also the id of the subject's file record.
    std::optional<QString> fileHash{};
    std::optional<QString> requestId{};
    bool membershipConfirmed = false;
    bool outputsDismissed = false;
    std::optional<QString> message{};
    std::optional<QUuid> uploadId{};
    std::optional<DurableUploadPhase> phase{};
    std::optional<DurableUploadRepair> repair{};
    bool handedOff = false;

    bool operator==(const UploadItem&) const = default;

    // The request id, else the file hash, else the id in upper-case 8-4-4-4-12 form.
    QString dismissalKey() const;
    // byteCount when measured, else the transfer's expected size, else 0.
    qint64 expectedSize() const;
    // The path's extension is "apkg" in any case; everything else counts as a PDF.
    bool isDeck() const;
    QString fileName() const;
    // The local path of `url` (a bare path stays as it is).
    QString path() const;

    // The item state a durable phase gives.
    static State stateForPhase(DurableUploadPhase phase);
    // The upper-case hyphenated form of a UUID.
    static QString uuidText(const QUuid& id);
};

} // namespace sorvel
