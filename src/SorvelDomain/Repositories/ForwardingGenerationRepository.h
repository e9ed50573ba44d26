#pragma once

#include "SorvelDomain/Repositories/GenerationRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingGenerationRepository : public GenerationRepository {
public:
    explicit ForwardingGenerationRepository(std::shared_ptr<GenerationRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<GenerationRepository> base;

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override;
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override;
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override;
    std::optional<QString> instructionsRefusal() const override;
    std::optional<QString> optionRefusal(GenerationOption option) const override;
    std::optional<QString> importRefusal() const override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingGenerationRepository>,
              "ForwardingGenerationRepository forwards every operation of GenerationRepository");

} // namespace sorvel
