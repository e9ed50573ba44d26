#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// The back end's store of assets addressed by kind and content hash. An upload first asks whether
// the hash is stored and then sends nothing; otherwise it has the back end sign an upload, sends
// the bytes straight to the signed URL (with the signed header fields, without the session's token
// or client headers) and registers the stored asset. Each step is sent once; failures reach the
// caller unchanged. Bodies held in memory only.
struct ContentAddressedUpload {
    enum class Kind { image, deck };

    struct Body {
        QByteArray data;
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
};

SORVEL_ENUM_STRINGS(ContentAddressedUpload::Kind, {ContentAddressedUpload::Kind::image, "image"},
                    {ContentAddressedUpload::Kind::deck, "deck"})

} // namespace sorvel
