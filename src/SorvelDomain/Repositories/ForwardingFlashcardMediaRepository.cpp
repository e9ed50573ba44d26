/*
 * Passes both media operations to `base` as received, including an empty `htmls` list, which is
 * not short-circuited here.
 */
#include "SorvelDomain/Repositories/ForwardingFlashcardMediaRepository.h"

namespace sorvel {

QString ForwardingFlashcardMediaRepository::hydrateHTML(const QString& setId, const QString& html)
{
    return base->hydrateHTML(setId, html);
}

void ForwardingFlashcardMediaRepository::prewarm(const QString& setId, const QList<QString>& htmls)
{
    base->prewarm(setId, htmls);
}

} // namespace sorvel
