#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace sorvel
