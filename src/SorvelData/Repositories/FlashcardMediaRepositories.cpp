/*
 * Turns stored card HTML into displayable HTML by handing it to a hydration service made for one
 * subject and one call, while the demo answers the text unchanged.
 */
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"

#include "SorvelData/Caches/AssetHydrationService.h"

namespace sorvel {

LiveFlashcardMediaRepository::LiveFlashcardMediaRepository(RestService rest, FlashcardSetManifestsStore manifestsStore,
                                                           std::shared_ptr<const AssetUrlSigner> urlSigner)
    : rest_(std::move(rest)), manifestsStore_(std::move(manifestsStore)), urlSigner_(std::move(urlSigner))
{
}

QString LiveFlashcardMediaRepository::hydrateHTML(const QString& setId, const QString& html)
{
    // The service is a temporary that ends with this statement, so only its result and what it
    // left in shared caches outlive the call.
    return AssetHydrationService(setId, rest_, manifestsStore_, urlSigner_).hydrate(html);
}

void LiveFlashcardMediaRepository::prewarm(const QString& setId, const QList<QString>& htmls)
{
    AssetHydrationService(setId, rest_, manifestsStore_, urlSigner_).prewarm(htmls);
}

QString DemoFlashcardMediaRepository::hydrateHTML(const QString&, const QString& html)
{
    return html;
}

} // namespace sorvel
