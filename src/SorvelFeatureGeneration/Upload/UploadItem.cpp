/*
 * Works out an item's keys, size, name and state from its stored fields at each call, so a changed
 * url, hash or phase shows at once.
 */
#include "SorvelFeatureGeneration/Upload/UploadItem.h"

#include <QFileInfo>

namespace sorvel {

QString UploadItem::uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// The answer can change as the item's fields are filled: its id text at first, later the file hash
// or request id.
QString UploadItem::dismissalKey() const
{
    if (requestId)
        return *requestId;
    if (fileHash)
        return *fileHash;
    return uuidText(id);
}

qint64 UploadItem::expectedSize() const
{
    if (byteCount >= 1)
        return byteCount;
    // With byteCount 0 and a transfer expecting 500, this gives 500.
    return transfer ? transfer->expected : 0;
}

QString UploadItem::path() const { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

QString UploadItem::fileName() const { return QFileInfo(path()).fileName(); }

// Just the last suffix counts: "a.pdf.APKG" is a deck, "a.apkg.pdf" is not.
bool UploadItem::isDeck() const { return QFileInfo(path()).suffix().toLower() == QLatin1String("apkg"); }

UploadItem::State UploadItem::stateForPhase(DurableUploadPhase phase)
{
    switch (phase) {
    case DurableUploadPhase::preparing:
    case DurableUploadPhase::queued:
        return State::waiting;
    case DurableUploadPhase::transferring:
    case DurableUploadPhase::finishing:
        return State::uploading;
    case DurableUploadPhase::accepted:
        return State::succeeded;
    case DurableUploadPhase::blocked:
    case DurableUploadPhase::cancelled:
        break;
    }
    return State::failed;
}

} // namespace sorvel
