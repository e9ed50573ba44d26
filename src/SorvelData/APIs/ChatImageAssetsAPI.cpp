/*
 * Stores a chat photo under the SHA-256 of its bytes and opens it again through a signed URL. An
 * upload runs through three calls in order: store the bytes, allow the asset for the flashcard
 * set, then ask for its URL. Later openings need just the set and the hash, since the URL is
 * signed afresh for each request.
 */
#include "SorvelData/APIs/ChatImageAssetsAPI.h"

#include "SorvelData/APIs/AssetsAPI.h"
#include "SorvelData/APIs/ContentAddressedUpload.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>

namespace sorvel {

namespace {

constexpr qint64 signedURLLifetimeSeconds = 3600;

// The count is required, so a 2xx reply without "added" still fails the call.
struct AllowResponse {
    qint64 added = 0;
    static AllowResponse fromJson(const QJsonValue& value) { return {json::Reader(value).required<qint64>("added")}; }
};

} // namespace

QList<QString> sha256HexDigest(const QByteArray& digest)
{
    QList<QString> pairs;
    pairs.reserve(digest.size());
    // The cast to uchar matters where char is signed: byte 0xA5 would otherwise be a negative
    // number. The width of 2 with zero fill turns byte 0x0A into "0a", so 32 bytes give 64 digits.
    for (const char byte : digest)
        pairs.append(QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')));
    return pairs;
}

ChatImageUpload ChatImageAssetsAPI::uploadImage(const QString& flashcardSetId, const QByteArray& data,
                                                const QString& fileName, const QString& contentType) const
{
    const QString hash = sha256HexDigest(QCryptographicHash::hash(data, QCryptographicHash::Sha256)).join(QString());
    // Takes what follows the last dot, so "Photo.JPG" gives "jpg". A name without a suffix is
    // passed on as no extension, not as an empty one.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const std::optional<QString> ext = suffix.isEmpty() ? std::nullopt : std::optional<QString>(suffix);
    const QString storagePath = ContentAddressedUpload{rest}.upload(
        ContentAddressedUpload::Kind::image, hash, data.size(), contentType, ext, ContentAddressedUpload::Body{.data = data},
        QCoreApplication::translate("sorvel", "The image upload URL was missing."));
    // Has to follow the upload, which supplies the storage path. The count it answers is not
    // needed here.
    allowImages(flashcardSetId, hash, storagePath);
    const auto url = AssetsAPI{rest}.fetchImageURL(flashcardSetId, hash, signedURLLifetimeSeconds);
    // By now the image is stored and allowed, and neither is undone by this failure.
    if (!url)
        throw SorvelError::validation(QCoreApplication::translate("sorvel", "The uploaded image could not be opened."));
    return {hash, storagePath, url->toString(QUrl::FullyEncoded)};
}

qint64 ChatImageAssetsAPI::allowImages(const QString& flashcardSetId, const QString& hash,
                                       const QString& storagePath) const
{
    // A batch of one: the endpoint takes a list under "items".
    const QJsonObject item{{QStringLiteral("kind"), QStringLiteral("image")},
                           {QStringLiteral("hash"), hash},
                           {QStringLiteral("storagePath"), storagePath}};
    return rest
        .send<AllowResponse>(QStringLiteral("flashcard-sets/${flashcardSetId}/assets/allow:batch"), HTTPMethod::post,
                             json::toCompactJson(QJsonObject{{QStringLiteral("items"), QJsonArray{item}}}),
                             {{QStringLiteral("flashcardSetId"), flashcardSetId}})
        .added;
}

QString ChatImageAssetsAPI::resolveImageURL(const QString& flashcardSetId, const QString& hash) const
{
    const auto url = AssetsAPI{rest}.fetchImageURL(flashcardSetId, hash, signedURLLifetimeSeconds);
    if (!url)
        throw SorvelError::validation(QCoreApplication::translate("sorvel", "The attached image could not be opened."));
    // Fully encoded text keeps the percent-encoding of the URL, so the signed query is not altered
    // by decoding.
    return url->toString(QUrl::FullyEncoded);
}

} // namespace sorvel
