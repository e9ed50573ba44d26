/*
 * Chooses the opposite change by the alternative the variant holds; whatever is neither bury nor
 * unbury falls through to unsuspend, including a kind added later.
 */
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"

namespace sorvel {

FlashcardStateChange inverseStateChange(const FlashcardStateChange& change)
{
    if (std::holds_alternative<FlashcardStateChange::Bury>(change.value))
        return FlashcardStateChange::unbury();
    if (std::holds_alternative<FlashcardStateChange::Unbury>(change.value))
        return FlashcardStateChange::bury();
    return FlashcardStateChange::unsuspend();
}

} // namespace sorvel
