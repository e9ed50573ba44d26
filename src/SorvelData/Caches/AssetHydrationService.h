#pragma once

#include "SorvelData/Caches/AssetUrlSigner.h"
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

// Rewrites the media references of a card's HTML (storage paths, bare content hashes, or file
// names the subject's manifests translate) into signed URLs. A plain value built per call; it
// blocks on the manifests store and the signer. Failures of either are swallowed: the HTML then
// keeps the references it could not sign. A cancelled task still ends with CancellationError.
class AssetHydrationService {
public:
    enum class MediaKind { image, audio, video, unknown };

    // One media reference found in HTML: the value of a src attribute of an img, audio, video or
    // source element.
    struct SrcRef {
        // The attribute value exactly as written between its quotes, and where it starts.
        QString raw;
        qsizetype position = 0;
        QString normalized;
        MediaKind kind = MediaKind::unknown;
        // `normalized` holds a run of 64 hex digits (any letter case).
        bool hasHash = false;
        // `normalized` begins with "http://", "https://" or "data:" (any letter case).
        bool isRemote = false;

        bool operator==(const SrcRef&) const = default;
    };

    // Signing asks for URLs that live this long.
    static constexpr std::chrono::seconds signedUrlLifetime{3600};
    // prewarm() signs at most this many distinct paths, so a long card list costs one request.
    static constexpr qsizetype prewarmPathLimit = 200;

    AssetHydrationService(QString setId, RestService rest, FlashcardSetManifestsStore manifestsStore,
                          std::shared_ptr<const AssetUrlSigner> urlSigner);

    // The HTML trimmed, each resolvable reference's attribute value replaced by its signed URL,
    // escaped for the attribute; all other text stays as written.
    QString hydrate(const QString& html) const;
    // Signs the media of all the texts into the signer's cache in one pass.
    void prewarm(const QList<QString>& htmls) const;

    // In document order.
    static QList<SrcRef> extractMediaReferences(const QString& html);
    // (raw reference, storage path) for each reference that resolves, in reference order. Loads
    // the manifests only when a reference has no content hash.
    QList<std::pair<QString, QString>> resolveStoragePaths(const QList<SrcRef>& references) const;

    // One leading "/" dropped, the part before "#" and then before "?" kept, percent-encoding
    // undone (text that is not valid percent-encoding stays as it is). No trimming.
    static QString normalizeReference(const QString& reference);
    static MediaKind mediaKindFromExtension(const QString& path);
    // The normalised reference, then its last path component when that differs.
    static QStringList manifestLookupKeys(const QString& reference);
    // The first group holding a key as given, else in lower case.
    static std::optional<QString> findInManifest(const FlashcardSetManifests::Manifest& manifest, const QStringList& keys);
    // Text safe inside a quoted attribute value, whichever the quote: &, <, >, " and ' as entities.
    static QString escapedAttributeValue(const QString& value);

private:
    QString setId_;
    RestService rest_;
    FlashcardSetManifestsStore manifestsStore_;
    std::shared_ptr<const AssetUrlSigner> urlSigner_;
};

SORVEL_ENUM_STRINGS(AssetHydrationService::MediaKind, {AssetHydrationService::MediaKind::image, "image"},
                    {AssetHydrationService::MediaKind::audio, "audio"}, {AssetHydrationService::MediaKind::video, "video"},
                    {AssetHydrationService::MediaKind::unknown, "unknown"})

} // namespace sorvel
