/*
 * Finds a single subject by scanning the full list, and refuses the optional changes with
 * notConfigured errors until an implementation overrides them.
 */
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<FlashcardSet> FlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    // Each lookup fetches the whole list, so an implementation with a cheaper single read can
    // override this. A failed fetch throws; only an id that matches no subject gives nothing.
    for (const FlashcardSet& set : fetchFlashcardSets())
        if (text::canonicallyEqual(set.id, setId))
            return set;
    return std::nullopt;
}

void FlashcardSetsRepository::attachCorpus(const QString&, const QString&)
{
    throw SorvelError::notConfigured(QStringLiteral("corpus/attach"));
}

void FlashcardSetsRepository::deleteFlashcardSet(const QString&)
{
    throw SorvelError::notConfigured(QStringLiteral("delete-flashcard-set"));
}

std::optional<QString> FlashcardSetsRepository::deleteRefusal(const QString&)
{
    return std::nullopt;
}

void FlashcardSetsRepository::renameFlashcardSet(const QString&, const QString&)
{
    throw SorvelError::notConfigured(QStringLiteral("rename-flashcard-set"));
}

} // namespace sorvel
