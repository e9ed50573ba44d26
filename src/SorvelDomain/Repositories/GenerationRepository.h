#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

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
};

} // namespace sorvel
