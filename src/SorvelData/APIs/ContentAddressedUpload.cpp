#include "SorvelData/APIs/ContentAddressedUpload.h"

#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace sorvel {

namespace {

struct Existence {
    // Assets without a storage path count as not stored.
    struct Asset {
        std::optional<QString> hash;
        std::optional<QString> storagePath;
    };
    QList<Asset> image;
    QList<Asset> deck;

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

bool isLoopbackHost(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1") ||
           QRegularExpression(QStringLiteral("^127(\\.\\d{1,3}){3}$")).match(host).hasMatch();
}

// Signed URLs go to https storage only. A development build's back end on this machine signs
// plain http URLs on this machine.
bool isUsableUploadURL(const QUrl& url, const BuildConfig& config)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && config.environment == BuildConfig::EnvironmentName::development &&
           isLoopbackHost(url.host());
}

} // namespace

ContentAddressedUpload::SignedUpload ContentAddressedUpload::SignedUpload::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("uploadId"), in.required<QString>("storagePath"), in.required<QString>("url"),
            in.required<QString>("method"), in.required<QMap<QString, QString>>("headers")};
}

QString ContentAddressedUpload::upload(Kind kind, const QString& hash, qint64 size, const QString& contentType,
                                       const std::optional<QString>& ext, const Body& body,
                                       const QString& missingURLMessage) const
{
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
        if (asset.hash->compare(hash, Qt::CaseInsensitive) != 0)
            continue;
        if (asset.storagePath)
            return *asset.storagePath;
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
    if (signedReply.urls.isEmpty())
        throw SorvelError::validation(missingURLMessage);
    const SignedUpload& target = signedReply.urls.first();
    const QUrl url(target.url, QUrl::StrictMode);
    if (!isUsableUploadURL(url, rest.config))
        throw SorvelError::validation(missingURLMessage);

    HttpRequest transfer;
    transfer.url = url;
    transfer.method = target.method.toUtf8();
    for (auto it = target.headers.cbegin(); it != target.headers.cend(); ++it)
        transfer.headers.set(it.key().toUtf8(), it.value().toUtf8());
    transfer.body = body.data;
    transfer.idleTimeout = std::chrono::seconds(60);
    rest.client.send(transfer);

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

} // namespace sorvel
