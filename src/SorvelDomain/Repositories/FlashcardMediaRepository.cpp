/*
 * Gives prewarm an empty default, so warming stays optional for implementations.
 */
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"

namespace sorvel {

void FlashcardMediaRepository::prewarm(const QString&, const QList<QString>&) {}

} // namespace sorvel
