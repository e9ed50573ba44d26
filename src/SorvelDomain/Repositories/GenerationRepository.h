#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QString>
#include <optional>

namespace sorvel {

// A choice a generation sheet offers past what to make it from, how many and of which format: a
// session may make the same whatever is chosen.
enum class GenerationOption { aiStrength, correctAnswers, difficulty, reveal, cognitiveFocus, grouping, copyVerbatim, keywords, biteSize };

SORVEL_ENUM_STRINGS(GenerationOption, {GenerationOption::aiStrength, "aiStrength"},
                    {GenerationOption::correctAnswers, "correctAnswers"}, {GenerationOption::difficulty, "difficulty"},
                    {GenerationOption::reveal, "reveal"}, {GenerationOption::cognitiveFocus, "cognitiveFocus"},
                    {GenerationOption::grouping, "grouping"}, {GenerationOption::copyVerbatim, "copyVerbatim"},
                    {GenerationOption::keywords, "keywords"}, {GenerationOption::biteSize, "biteSize"})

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
    // The same for an option the sheet offers: the sentence saying it changes nothing made, asked
    // as the sheet is built; none when it is followed (the default). Does not block.
    virtual std::optional<QString> optionRefusal(GenerationOption) const { return std::nullopt; }
    // The sentence saying why a PDF's own questions are not imported, said as the learner chooses
    // to import, before a file or pages are chosen; none when they are (the default). Does not block.
    virtual std::optional<QString> importRefusal() const { return std::nullopt; }
};

} // namespace sorvel
