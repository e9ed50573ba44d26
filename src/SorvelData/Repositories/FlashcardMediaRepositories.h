#pragma once

#include "SorvelData/Caches/AssetUrlSigner.h"
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"

#include <memory>

namespace sorvel {

// Card media made displayable through the session's URL signer: each call builds an asset
// hydration service for the subject, so concurrent calls share only the signer's cache and the
// manifests cache. Never fails: what cannot be signed keeps its reference (the HTML trimmed).
class LiveFlashcardMediaRepository final : public FlashcardMediaRepository {
public:
    LiveFlashcardMediaRepository(RestService rest, FlashcardSetManifestsStore manifestsStore,
                                 std::shared_ptr<const AssetUrlSigner> urlSigner);

    QString hydrateHTML(const QString& setId, const QString& html) override;
    // Signs the media of all the texts in one pass, so that hydrating them later is served from
    // the signer's cache.
    void prewarm(const QString& setId, const QList<QString>& htmls) override;

private:
    RestService rest_;
    FlashcardSetManifestsStore manifestsStore_;
    std::shared_ptr<const AssetUrlSigner> urlSigner_;
};

// The demo session's card media: the HTML as given, nothing signed.
class DemoFlashcardMediaRepository final : public FlashcardMediaRepository {
public:
    QString hydrateHTML(const QString& setId, const QString& html) override;
};

} // namespace sorvel
