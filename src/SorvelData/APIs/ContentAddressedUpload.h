#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// The back end's store of assets addressed by kind and content hash. An upload first asks whether
// the hash is stored and then sends nothing; otherwise it has the back end sign an upload, sends
// the bytes straight to the signed URL (with the signed header fields, without the session's token
// or client headers) and registers the stored asset. Each step is sent once; failures reach the
// caller unchanged. A body in memory goes over the pipeline's client; a file is streamed from disk
// by a transfer client of its own.
struct ContentAddressedUpload {
    enum class Kind { image, deck };
    // Bytes sent so far and expected in all.
    using Progress = std::function<void(qint64 sent, qint64 expected)>;

    struct Body {
        QByteArray data{};
        // When set, the bytes are this file's and `data` is not used. The progress handler is called
        // from the transfer (not the caller's thread), and once with (size, size) when the asset is
        // already stored.
        std::optional<QString> filePath{};
        Progress onProgress{};

        static Body file(QString path, Progress onProgress = {}) { return {.filePath = std::move(path), .onProgress = std::move(onProgress)}; }
    };

    struct FileDigest {
        QString hash; // 64 lower-case hexadecimal digits
        qint64 size = 0;
    };

    // One signed upload of the signing reply.
    struct SignedUpload {
        QString uploadId;
        QString storagePath;
        QString url;
        QString method;
        QMap<QString, QString> headers;

        static SignedUpload fromJson(const QJsonValue& value);
    };

    RestService rest;

    // The asset's storage path. `hash` is the lower-case hexadecimal SHA-256 of the body, `size`
    // its length. Throws SorvelError::validation with `missingURLMessage` when the signing reply
    // offers no https URL (a development build also takes plain http on this machine).
    QString upload(Kind kind, const QString& hash, qint64 size, const QString& contentType,
                   const std::optional<QString>& ext, const Body& body, const QString& missingURLMessage) const;

    // The SHA-256 and length of a file, read once in chunks of 1 MiB. Throws PosixError when the file
    // cannot be opened or read.
    static FileDigest contentHash(const QString& filePath);
};

SORVEL_ENUM_STRINGS(ContentAddressedUpload::Kind, {ContentAddressedUpload::Kind::image, "image"},
                    {ContentAddressedUpload::Kind::deck, "deck"})

} // namespace sorvel
