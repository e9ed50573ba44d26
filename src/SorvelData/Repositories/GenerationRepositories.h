#pragma once

#include "SorvelData/APIs/GenerationAPI.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"

#include <atomic>
#include <memory>

namespace sorvel {

class DemoDocumentsRepository;

// Generation starts over the generation API: each request becomes the body of one start, sent as
// it is (nothing trimmed or checked but the study guide's file); failures pass through unchanged.
class LiveGenerationRepository final : public GenerationRepository {
public:
    explicit LiveGenerationRepository(GenerationAPI api) : api_(std::move(api)) {}

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override;
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override;
    // A scope without a file hash is refused before anything is sent; so is a reply that names no
    // document. The scope's set document is not sent.
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override;

private:
    GenerationAPI api_;
};

// Generation starts in the demo session: answered at once with fixed handles. With the session's
// deck, quizzes and documents, a flashcards generation puts its cards in the subject (of the scope's
// file), a quiz generation its quiz and a study guide generation its guide before it answers, so its
// results are there once it has started; an import is then refused.
class DemoGenerationRepository final : public GenerationRepository {
public:
    explicit DemoGenerationRepository(std::shared_ptr<DemoFlashcardsRepository> deck = nullptr,
                                      std::shared_ptr<DemoQuizzesRepository> quizzes = nullptr,
                                      std::shared_ptr<DemoDocumentsRepository> documents = nullptr)
        : deck_(std::move(deck)), quizzes_(std::move(quizzes)), documents_(std::move(documents))
    {
    }

    // Run "demo-run", no progress channel; three cards made, filed under the pages asked in turn.
    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override;
    // Under the request's own id: with the session's quizzes, a quiz made in the subject under an id
    // of its own, as many questions of the format asked, written from the demo's notes. With them, an import is refused, saying so: the demo has no questions to bring in.
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override;
    // Run "demo-run": with the session's documents, a guide of the file written at once ("completed",
    // under its own id); without them document "demo-doc", status "building".
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override;
    // What it makes is the sample's whatever the learner asks for: said where they would type it.
    std::optional<QString> instructionsRefusal() const override;
    // Only the source, the scope, the count and the format change what it makes; every other
    // option is refused as the instructions are.
    std::optional<QString> optionRefusal(GenerationOption option) const override;
    // The demo's PDF has no questions of its own: an import is refused with this, before it starts.
    std::optional<QString> importRefusal() const override;

private:
    std::shared_ptr<DemoFlashcardsRepository> deck_;
    std::shared_ptr<DemoQuizzesRepository> quizzes_;
    std::shared_ptr<DemoDocumentsRepository> documents_;
    std::atomic<int> made_{0};
    std::atomic<int> quizzesMade_{0};
};

} // namespace sorvel
