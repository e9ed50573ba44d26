/*
 * Stores one asset under its content hash through up to three JSON calls and one raw transfer. The
 * signing reply ties the later steps together: its URL, method and headers shape the transfer, and
 * its upload id and storage path go into the closing upsert call, so the steps can't be reordered.
 * The small decoders at the top turn the replies into types for `upload`. Nothing is kept between
 * calls; callers can get the hash and size that `upload` expects from `contentHash`.
 */
#include "SorvelData/APIs/ContentAddressedUpload.h"

#include "SorvelData/Rest/MultipartUploadClient.h"
#include "SorvelData/Rest/TransferURLPolicy.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelStorage/ContentDigest.h"
#include "SorvelStorage/PosixFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvel {

namespace {

// The existence reply has one bucket for each kind, each with a "found" list.
struct Existence {
    // Assets without a storage path count as not stored.
    struct Asset {
        // An entry without a hash can't be matched to the request, so `upload` passes over it.
        std::optional<QString> hash;
        std::optional<QString> storagePath;
    };
    QList<Asset> image;
    QList<Asset> deck;

    // A kind missing from the reply gives an empty list, which reads as "not stored". This matters
    // because `upload` asks about a single kind while both buckets are decoded.
    static QList<Asset> bucket(const json::Reader& in, const json::Key& key)
    {
        if (!in.has(key))
            return {};
        QList<Asset> assets;
        const json::Reader bucketIn(in.raw(key));
        for (const QJsonValue& item : bucketIn.required<QJsonArray>("found")) {
            const json::Reader assetIn(item);
            assets.append({assetIn.optional<QString>("hash"), assetIn.optional<QString>("storagePath")});
        }
        return assets;
    }
    static Existence fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {bucket(in, "image"), bucket(in, "deck")};
    }
};

struct Signed {
    QList<ContentAddressedUpload::SignedUpload> urls;
    static Signed fromJson(const QJsonValue& value)
    {
        return {json::Reader(value).required<QList<ContentAddressedUpload::SignedUpload>>("urls")};
    }
};

QByteArray encode(const QJsonObject& object)
{
    return json::toCompactJson(object);
}

} // namespace

namespace {
// All five fields are required, since `upload` uses each of them for the transfer or the upsert
// that follows.
constexpr auto signedUploadFields = json::fields(
    json::required("uploadId", &ContentAddressedUpload::SignedUpload::uploadId),
    json::required("storagePath", &ContentAddressedUpload::SignedUpload::storagePath),
    json::required("url", &ContentAddressedUpload::SignedUpload::url),
    json::required("method", &ContentAddressedUpload::SignedUpload::method),
    json::required("headers", &ContentAddressedUpload::SignedUpload::headers));
} // namespace

ContentAddressedUpload::SignedUpload ContentAddressedUpload::SignedUpload::fromJson(const QJsonValue& value)
{
    return json::decodeFields(signedUploadFields, value);
}

QString ContentAddressedUpload::upload(Kind kind, const QString& hash, qint64 size, const QString& contentType,
                                       const std::optional<QString>& ext, const Body& body,
                                       const QString& missingURLMessage) const
{
    // The same word is the key of the existence request and the "kind" value of the two later
    // ones.
    const QString kindWord = toRaw(kind);
    const QJsonObject existenceRequest{{kindWord, QJsonArray{hash}},
                                       {QStringLiteral("include"), QJsonArray{QStringLiteral("storagePath"),
                                                                              QStringLiteral("size")}}};
    const auto existence = rest.send<Existence>(QStringLiteral("assets/existence:batch"), HTTPMethod::post,
                                                encode(existenceRequest));
    const auto& found = kind == Kind::image ? existence.image : existence.deck;
    for (const Existence::Asset& asset : found) {
        if (!asset.hash)
            continue;
        // Case is ignored, so a reply that writes "AB12" still matches a requested "ab12".
        if (asset.hash->compare(hash, Qt::CaseInsensitive) != 0)
            continue;
        // A match without a storage path ends the search and falls through to a fresh upload.
        if (asset.storagePath) {
            if (body.filePath && body.onProgress)
                body.onProgress(size, size);
            return *asset.storagePath;
        }
        break;
    }

    QJsonObject item = json::Writer()
                           .set("hash", hash)
                           .set("size", size)
                           .set("contentType", contentType)
                           .setIfPresent("ext", ext)
                           .object();
    const auto signedReply = rest.send<Signed>(QStringLiteral("assets/signed-uploads"), HTTPMethod::post,
                                               encode(QJsonObject{{QStringLiteral("kind"), kindWord},
                                                                  {QStringLiteral("items"), QJsonArray{item}}}));
    // One item was requested, so only the first entry is used; the check must come before
    // `first()`, which needs a non-empty list.
    if (signedReply.urls.isEmpty())
        throw SorvelError::validation(missingURLMessage);
    const SignedUpload& target = signedReply.urls.first();
    // Strict parsing makes a malformed URL invalid instead of letting Qt repair it.
    const QUrl url(target.url, QUrl::StrictMode);
    // The URL is checked before any bytes of the asset are sent.
    if (!isAllowedTransferURL(url, rest.config))
        throw SorvelError::validation(missingURLMessage);

    HttpRequest transfer;
    transfer.url = url;
    transfer.method = target.method.toUtf8();
    for (auto it = target.headers.cbegin(); it != target.headers.cend(); ++it)
        transfer.headers.set(it.key().toUtf8(), it.value().toUtf8());
    transfer.idleTimeout = std::chrono::seconds(60);
    // Progress is passed on only for a file; a body in memory reports none.
    if (body.filePath) {
        MultipartUploadClient(HttpTransportSettings{}, body.onProgress).upload(transfer, *body.filePath);
    } else {
        transfer.body = body.data;
        rest.client.send(transfer, *rest.clock);
    }

    // Registration comes after the transfer, so a transfer that throws leaves the asset
    // unregistered.
    const QJsonObject upsertItem = json::Writer()
                                       .set("uploadId", target.uploadId)
                                       .set("hash", hash)
                                       .set("storagePath", target.storagePath)
                                       .set("size", size)
                                       .object();
    rest.send<EmptyResponse>(QStringLiteral("assets/upsert"), HTTPMethod::post,
                             encode(QJsonObject{{QStringLiteral("kind"), kindWord},
                                                {QStringLiteral("items"), QJsonArray{upsertItem}}}));
    return target.storagePath;
}

ContentAddressedUpload::FileDigest ContentAddressedUpload::contentHash(const QString& filePath)
{
    constexpr qsizetype chunk = 1024 * 1024;
    const QByteArray native = QFile::encodeName(filePath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), filePath);
    Sha256Stream hasher;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const ssize_t read = ::read(fd, buffer.data(), size_t(chunk));
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            // The error is captured before `close`, which may overwrite `errno`.
            const PosixError error = PosixError::fromErrno(QStringLiteral("read"), filePath);
            ::close(fd);
            throw error;
        }
        if (read == 0)
            break;
        // Only the first `read` bytes are valid: the buffer starts uninitialized, and a short read
        // leaves older bytes behind its end.
        hasher.addData(QByteArrayView(buffer.constData(), qsizetype(read)));
        size += read;
    }
    ::close(fd);
    return {QString::fromLatin1(hasher.result().toHex()), size};
}

} // namespace sorvel
