// Asset hydration over any card HTML: the first byte says whether the signer already holds a URL
// for every path the references resolve to (odd) or for none (even), the rest is the HTML. The
// references found are the src values exactly as written, and hydrating changes nothing but them:
// between the references the text stays as it was, and a value is either kept or replaced by a
// signed URL escaped for the attribute.
#include "FuzzSupport.h"

#include "SorvelData/Caches/AssetHydrationService.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

const QString setId = QStringLiteral("s1");
const QString uid = QStringLiteral("u1");

// The hosted services over an in-memory database holding the subject's manifests.
const HostedServices& services()
{
    static HostedServices app;
    static const bool configured = [] {
        auto database = std::make_shared<InMemoryDocumentDatabase>(Clock::system());
        const auto group = [](std::initializer_list<std::pair<const char*, const char*>> entries) {
            DocumentFields fields;
            for (const auto& [name, path] : entries)
                fields.insert(QString::fromUtf8(name), DocumentValue::string(QString::fromUtf8(path)));
            return DocumentValue::map({{QStringLiteral("g"), DocumentValue::map(fields)}});
        };
        WriteBatch batch;
        batch.set(StorePaths::subject(uid, setId),
                  {{QStringLiteral("imageManifest"), group({{"diagram.png", "media/images/diagram.png"},
                                                            {"a b.png", "media/images/a%20b.png?x#y"}})},
                   {QStringLiteral("audioManifest"), group({{"Sound One.mp3", "/media/audio/one.mp3"}})},
                   {QStringLiteral("videoManifest"), group({{"clip.mp4", " media/video/clip.mp4 "}})}});
        database->commit(batch);
        app.configure(ServiceOptions{.apiKey = QStringLiteral("key"), .projectId = QStringLiteral("fuzz"),
                                     .googleAppId = QStringLiteral("1:app"), .bundleId = {}, .entries = {}},
                      database);
        return true;
    }();
    (void)configured;
    return app;
}

QString signedUrl(const QString& path)
{
    return QStringLiteral("https://cdn.test/") + QString::fromLatin1(QUrl::toPercentEncoding(path))
        + QStringLiteral("?sig=1&x='q'");
}

void checkReferences(const QString& html, const QList<AssetHydrationService::SrcRef>& references)
{
    qsizetype end = 0;
    for (const auto& reference : references) {
        FUZZ_CHECK(reference.position >= end);
        FUZZ_CHECK(QStringView(html).mid(reference.position, reference.raw.size()) == reference.raw);
        FUZZ_CHECK(reference.normalized == AssetHydrationService::normalizeReference(reference.raw));
        end = reference.position + reference.raw.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const bool signEverything = data[0] & 1;
    const QString html = QString::fromUtf8(fuzz::bytes(data + 1, size - 1));
    const QString trimmed = text::trimmed(html);

    // No token: a path the signer does not hold makes the signing request fail before it is sent.
    // One client serves every input (making one costs more than a hydration).
    static RestService rest(BuildConfig(), nullptr, QStringLiteral("fuzz"), Clock::system());
    static const auto manifestsCache = std::make_shared<FlashcardSetManifestsCache>();
    auto signer = std::make_shared<AssetUrlSigner>(uid, Clock::system());
    const AssetHydrationService service(setId, rest, FlashcardSetManifestsStore(uid, manifestsCache, Clock::system(), services()),
                                        signer);

    const QList<AssetHydrationService::SrcRef> references = AssetHydrationService::extractMediaReferences(trimmed);
    checkReferences(trimmed, references);
    QSet<QString> signedValues;
    if (signEverything) {
        QList<AssetsAPI::UrlsBatchResult> results;
        for (const auto& [raw, path] : service.resolveStoragePaths(references)) {
            const QString url = signedUrl(AssetUrlSigner::normalizeStoragePath(path));
            results.append({.storagePath = path, .url = url, .expiresAt = 4102444800000, .fingerprint = {}});
            signedValues.insert(AssetHydrationService::escapedAttributeValue(url));
        }
        signer->storeSignedURLs(setId, results, Clock::system()->now());
    }

    const QString hydrated = service.hydrate(html);
    if (signedValues.isEmpty()) {
        FUZZ_CHECK(hydrated == trimmed);
        return 0;
    }
    const QList<AssetHydrationService::SrcRef> after = AssetHydrationService::extractMediaReferences(hydrated);
    checkReferences(hydrated, after);
    FUZZ_CHECK(after.size() == references.size());
    qsizetype before = 0;
    qsizetype now = 0;
    for (qsizetype i = 0; i < references.size() && i < after.size(); ++i) {
        FUZZ_CHECK(QStringView(trimmed).mid(before, references[i].position - before)
                   == QStringView(hydrated).mid(now, after[i].position - now));
        FUZZ_CHECK(after[i].raw == references[i].raw || signedValues.contains(after[i].raw));
        before = references[i].position + references[i].raw.size();
        now = after[i].position + after[i].raw.size();
    }
    FUZZ_CHECK(QStringView(trimmed).mid(before) == QStringView(hydrated).mid(now));
    return 0;
}
