#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Chat/ChatMessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace sorvel {

// Each byte of a SHA-256 digest as two lower-case hexadecimal digits, in order; joined they are
// the content hash that assets are stored under.
QList<QString> sha256HexDigest(const QByteArray& digest);

// Photos of the tutor chat: stored once per content hash in the subject's assets, allowed for the
// subject, and opened through signed URLs (valid for an hour). Failures of the calls reach the
// caller unchanged; nothing is retried beyond the pipeline's own rules.
struct ChatImageAssetsAPI {
    RestService rest;

    // Stores the bytes (sent only when their hash is not stored yet), allows them for the subject
    // and answers their hash, storage path and signed URL.
    ChatImageUpload uploadImage(const QString& flashcardSetId, const QByteArray& data, const QString& fileName,
                                const QString& contentType) const;
    // How many assets the subject gained.
    qint64 allowImages(const QString& flashcardSetId, const QString& hash, const QString& storagePath) const;
    // The signed URL of an attached image, as absolute text.
    QString resolveImageURL(const QString& flashcardSetId, const QString& hash) const;
};

} // namespace sorvel
