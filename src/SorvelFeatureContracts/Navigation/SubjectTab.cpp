/*
 * Normalises a link's free-form word first, because the raw-value lookup it ends in is exact and
 * case-sensitive.
 */
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<SubjectOpenTarget> parseSubjectOpenTarget(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString word = text::trimmed(*text).toLower();
    if (word.isEmpty())
        return std::nullopt;
    // The raw value has an underscore, so fromRaw would miss this hyphenated spelling.
    if (word == QLatin1String("study-guides"))
        return SubjectOpenTarget::studyGuides;
    return fromRaw<SubjectOpenTarget>(word);
}

} // namespace sorvel
