#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<FlashcardSet> FlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    for (const FlashcardSet& set : fetchFlashcardSets())
        if (text::canonicallyEqual(set.id, setId))
            return set;
    return std::nullopt;
}

} // namespace sorvel
