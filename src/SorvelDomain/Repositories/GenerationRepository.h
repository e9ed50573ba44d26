#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QString>
#include <optional>

namespace sorvel {

// Starts server-side generation from chosen material of a subject; each start answers the handles
// by which its progress is followed. Every operation may block and throws the implementation's
// error; never call it on the GUI thread.
class GenerationRepository {
public:
    virtual ~GenerationRepository() = default;

    virtual FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) = 0;
    virtual QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) = 0;
    // Needs a scope with a file hash.
    virtual StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) = 0;

    // The sentence saying why the instructions a learner types for a generation are not followed,
    // asked before anything is typed; none when they are (the default). Does not block.
    virtual std::optional<QString> instructionsRefusal() const { return std::nullopt; }
};

} // namespace sorvel
