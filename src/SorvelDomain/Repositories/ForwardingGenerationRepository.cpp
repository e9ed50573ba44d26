/*
 * Every operation is one virtual call on the inner repository; its result is returned as received
 * and its exceptions are not caught, so base must be non-null.
 */
#include "SorvelDomain/Repositories/ForwardingGenerationRepository.h"

namespace sorvel {

FlashcardsGenerationStart
ForwardingGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    return base->startFlashcardsGeneration(request);
}

QuizGenerationStart ForwardingGenerationRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    return base->startQuizGeneration(request);
}

StudyGuideGenerationStart
ForwardingGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    return base->startStudyGuideGeneration(request);
}

// The three refusal queries are const, so they can be asked through a const reference, and an
// empty optional from base stays empty.
std::optional<QString> ForwardingGenerationRepository::instructionsRefusal() const { return base->instructionsRefusal(); }
std::optional<QString> ForwardingGenerationRepository::optionRefusal(GenerationOption option) const
{
    return base->optionRefusal(option);
}

std::optional<QString> ForwardingGenerationRepository::importRefusal() const { return base->importRefusal(); }

} // namespace sorvel
