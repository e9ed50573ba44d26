#pragma once

#include "SorvelData/APIs/QuizAPI.h"
#include "SorvelData/Caches/AssetUrlSigner.h"
#include "SorvelData/DocumentStores/QuizzesStore.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <memory>

namespace sorvel {

// The quizzes of the signed-in learner on the server: lists and counts from the document
// database, everything else through the quiz API. The pipeline's errors reach the caller
// unchanged (the durable repository above reads their conflict and restart-limit details). An
// empty cursor argument is not sent. Holds no state of its own; safe from any thread.
class LiveQuizzesRepository final : public QuizzesRepository {
public:
    // Figure URLs stay valid at least this long when taken from the signer's cache.
    static constexpr std::chrono::seconds figureMinimumValidity{1800};
    static constexpr qint64 figureUrlLifetimeSeconds = 3600;

    // Without a signer, figure URLs are always fetched and never prefetched.
    LiveQuizzesRepository(QuizAPI quizAPI, QuizzesStore store, std::shared_ptr<const AssetUrlSigner> urlSigner,
                          std::shared_ptr<Clock> clock);

    QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference) override;
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference) override;
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    QList<Quiz> listQuizzes(const QString& setId) override;
    std::optional<qint64> countQuizzes(const QString& setId) override;
    // The store's documents whose intent is "import", in the store's order.
    QList<Quiz> listImportQuizzes(const QString& setId) override;
    QString retryImport(const QString& setId, const QString& quizId, const QString& requestId) override;
    QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId) override;
    Quiz generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId) override;
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    std::optional<QuizAttemptAnswerSubmitResult> submitAnswer(const QString& setId, const QString& quizId,
                                                              const QString& questionId,
                                                              const QuizAttemptUserAnswer& answer,
                                                              const QuizAttemptAuthorityContext& authority,
                                                              const QuizAnswerTelemetry& telemetry,
                                                              const QuizAttemptCursor& cursor) override;
    std::optional<QuizAttemptAnswerSubmitResult>
    submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                     const QString& questionText, const QString& answerText, std::optional<qint64> scoreCount,
                     const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                     const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                     const QuizAttemptCursor& cursor) override;
    // The question's text, score count, model answer and rubric stay on this device: the server
    // reads the photographed answer against its own copy of the question.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                      const QString& questionText, const QString& imageFileURL, std::optional<qint64> scoreCount,
                      const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                      const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                      const std::optional<QuizAttemptCursor>& cursor, const UploadProgressHandler& onProgress) override;
    QuizAttemptCursorWriteOutcome writeCursor(const QString& setId, const QString& quizId,
                                              const QuizAttemptCursorCommand& command) override;
    QuizAttemptResetResult resetAttempt(const QString& setId, const QString& quizId,
                                        const QuizAttemptResetCommand& command) override;
    LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) override;
    // A cached URL of "media/images/<hash in lower case>" that stays valid for
    // figureMinimumValidity, else one fetched for the hash as given (not cached).
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;
    // Signs the figures' paths through the signer's cache; failures are dropped.
    void prewarmFigureImages(const QString& setId, const QList<QString>& hashes) override;

    static QString figureStoragePath(const QString& hash);

private:
    QuizAPI quizAPI_;
    QuizzesStore store_;
    std::shared_ptr<const AssetUrlSigner> urlSigner_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
