#include "SorvelData/Repositories/GenerationRepositories.h"

#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

FlashcardsGenerationStart LiveGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    const GenerationRequestScope& scope = request.scope;
    const auto reply = api_.startFlashcards({.flashcardSetId = request.setId,
                                             .fileHash = scope.fileHash,
                                             .sourceSetDocumentId = scope.sourceSetDocumentId,
                                             .reasoningTier = request.reasoningTier,
                                             .chosenLanguage = request.chosenLanguage,
                                             .promptInjection = request.promptInjection,
                                             .isBiteSizeMode = request.isBiteSizeMode,
                                             .makeClozeCards = request.makeClozeCards,
                                             .copyVerbatim = request.copyVerbatim,
                                             .useKeywordGen = request.useKeywordGen,
                                             .mode = scope.mode,
                                             .chapterId = scope.chapterId,
                                             .query = scope.query,
                                             .topK = scope.topK,
                                             .pageIndices = scope.pageIndices});
    return {reply.runId, reply.progressChannel, reply.progressKey};
}

QuizGenerationStart LiveGenerationRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    const auto reply = api_.startQuiz(GenerationAPI::QuizInput::fromRequest(request));
    return {reply.quizId, reply.requestId};
}

StudyGuideGenerationStart LiveGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    const GenerationRequestScope& scope = request.scope;
    if (!scope.fileHash || scope.fileHash->isEmpty())
        throw SorvelError::validation(QCoreApplication::translate("Generation", "Study guide requires fileHash scope."));
    const auto reply = api_.startStudyGuide({.flashcardSetId = request.setId,
                                             .fileHash = *scope.fileHash,
                                             .reasoningTier = request.reasoningTier,
                                             .chosenLanguage = request.chosenLanguage,
                                             .promptInjection = request.promptInjection,
                                             .copyVerbatim = request.copyVerbatim,
                                             .mode = scope.mode,
                                             .chapterId = scope.chapterId,
                                             .query = scope.query,
                                             .topK = scope.topK,
                                             .pageIndices = scope.pageIndices,
                                             .idempotencyKey = std::nullopt});
    // A document id that is present wins, even when empty.
    const QString documentId = reply.documentId.value_or(reply.studyGuideId.value_or(QString()));
    if (documentId.isEmpty())
        throw SorvelError::validation(
            QCoreApplication::translate("Generation", "Study guide did not return documentId."));
    return {documentId, reply.runId, reply.progressChannel, reply.progressKey, reply.status};
}

FlashcardsGenerationStart DemoGenerationRepository::startFlashcardsGeneration(const FlashcardsGenerationRequest& request)
{
    if (deck_) {
        // What the demo's PDF is about, a card each, under ids of their own for every run.
        static const std::pair<const char*, const char*> sides[] = {
            {"What does the cell membrane control?", "What enters and leaves the cell: it is selectively permeable."},
            {"Which organelle makes most of the cell's ATP?", "The mitochondrion, by cellular respiration."},
            {"What do ribosomes build?", "Proteins, from the instructions carried by mRNA."},
        };
        const int run = ++made_;
        QList<Flashcard> cards;
        for (int i = 0; i < int(std::size(sides)); ++i) {
            Flashcard card;
            card.id = QStringLiteral("%1-generated-%2-%3").arg(request.setId).arg(run).arg(i + 1);
            card.setId = request.setId;
            card.questionHTML = QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("Flashcards", sides[i].first).toHtmlEscaped());
            card.answerHTML = QStringLiteral("<p>%1</p>").arg(QCoreApplication::translate("Flashcards", sides[i].second).toHtmlEscaped());
            CardMeta meta;
            meta.id = card.id;
            meta.fileHash = request.scope.fileHash;
            card.meta = std::move(meta);
            cards.append(std::move(card));
        }
        deck_->addCards(request.setId, cards);
    }
    return {QStringLiteral("demo-run"), std::nullopt, std::nullopt};
}

QuizGenerationStart DemoGenerationRepository::startQuizGeneration(const QuizGenerationRequest& request)
{
    if (!quizzes_)
        return {QStringLiteral("demo-quiz"), request.requestId};
    if (request.intent == QLatin1String("import"))
        throw SorvelError::validation(QCoreApplication::translate(
            "Generation", "The demo's PDF has no questions of its own: questions can't be imported in the demo."));
    const int made = ++quizzesMade_;
    const QString id = QStringLiteral("demo-quiz-made-%1").arg(made);
    const QString name = request.quizName.value_or(QString()).trimmed();
    quizzes_->addMadeQuiz(request.setId, id, name.isEmpty() ? QCoreApplication::translate("Quiz", "Quiz %1").arg(made) : name);
    return {id, request.requestId};
}

StudyGuideGenerationStart DemoGenerationRepository::startStudyGuideGeneration(const StudyGuideGenerationRequest& request)
{
    if (documents_)
        return {documents_->addStudyGuide(request.setId, request.scope.fileHash.value_or(QString())),
                QStringLiteral("demo-run"), std::nullopt, std::nullopt, QStringLiteral("completed")};
    return {QStringLiteral("demo-doc"), QStringLiteral("demo-run"), std::nullopt, std::nullopt,
            QStringLiteral("building")};
}

} // namespace sorvel
