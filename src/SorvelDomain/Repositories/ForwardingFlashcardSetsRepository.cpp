/*
 * Passes each flashcard set operation to the same operation of `base`, keeping no copy of the
 * sets, so each fetch asks the inner repository again.
 */
#include "SorvelDomain/Repositories/ForwardingFlashcardSetsRepository.h"

namespace sorvel {

QList<FlashcardSet> ForwardingFlashcardSetsRepository::fetchFlashcardSets()
{
    return base->fetchFlashcardSets();
}

std::optional<FlashcardSet> ForwardingFlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    return base->fetchFlashcardSet(setId);
}

void ForwardingFlashcardSetsRepository::attachCorpus(const QString& setId, const QString& vertical)
{
    base->attachCorpus(setId, vertical);
}

CreatedFlashcardSet ForwardingFlashcardSetsRepository::createFlashcardSet(const QString& description)
{
    return base->createFlashcardSet(description);
}

// Goes ahead without consulting deleteRefusal; the two are independent calls here, and checking
// first is up to the caller or `base`.
void ForwardingFlashcardSetsRepository::deleteFlashcardSet(const QString& setId)
{
    base->deleteFlashcardSet(setId);
}

std::optional<QString> ForwardingFlashcardSetsRepository::deleteRefusal(const QString& setId)
{
    return base->deleteRefusal(setId);
}

void ForwardingFlashcardSetsRepository::renameFlashcardSet(const QString& setId, const QString& name)
{
    base->renameFlashcardSet(setId, name);
}

} // namespace sorvel
