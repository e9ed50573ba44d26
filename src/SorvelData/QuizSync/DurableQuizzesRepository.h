#pragma once

#include "SorvelData/QuizSync/QuizAnswerMutationRecord.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <memory>

namespace sorvel {

class SorvelDomainEventCenter;

class QuizAnswerMutationReplayEngine;
class QuizAttemptSyncEngine;

struct DurableQuizzesRepositoryEnvironment {
    // Dates the journal records.
    std::shared_ptr<Clock> clock;
    // Keys of answers given without one, and photo-answer command ids.
    std::shared_ptr<RandomSource> random;
    // The session's change road, where a completion is posted once it is journalled; none: nowhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

// The quizzes repository of a signed-in user: every attempt write (answers, long and photo answers,
// batches, completions, cursor writes, resets) and every attempt read goes through the attempt sync
// engine, which journals it before it is sent and sends each quiz's writes in order, so it
// survives a crash or an offline spell and reaches the server once. Quiz content, results,
// objectives, figures, import retries and grading pass straight to `base`; listQuizzes also starts
// a background drain of the subject. It keeps no state and raises no error of its own.
//
// Answer records are keyed "quiz-answer:<set>:<quiz>:<question or "completion">:generation:<G>:
// epoch:<E>:session:<S>:<key>", where G is the given generation, else the answer's own, else
// "legacy", S the attempt session of the answer's cursor (or "legacy") and the key the cursor's
// command id, the submission id, or "<command id>:answer:<question id>" within a completion.
// Photo answers are marked by "quiz-image-dependency:<set>:<quiz>:<question>:generation:<G or
// "legacy">".
class DurableQuizzesRepository final : public QuizzesRepository {
public:
    using Record = QuizAnswerMutationRecord;
    using Environment = DurableQuizzesRepositoryEnvironment;

    DurableQuizzesRepository(std::shared_ptr<QuizzesRepository> base, std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay,
                             std::shared_ptr<QuizAttemptSyncEngine> attemptSync, Environment environment);

    QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference) override;
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference) override;
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    QList<Quiz> listQuizzes(const QString& setId) override;
    std::optional<qint64> countQuizzes(const QString& setId) override;
    QList<Quiz> listImportQuizzes(const QString& setId) override;
    QString retryImport(const QString& setId, const QString& quizId, const QString& requestId) override;
    QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId) override;
    Quiz generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId) override;
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    QuizAttemptReadResult readQuizAttempt(const QString& setId, const QString& quizId,
                                          const QuizAttemptAuthorityContext& authority,
                                          const std::optional<QuizAttemptReadResult>& preloaded) override;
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
    // Journalled, one record per answer keyed by its submission id; sent in the background.
    void saveQuizAttemptAnswers(const QString& setId, const QString& quizId, const QList<QuizAttemptAnswerSubmission>& answers,
                                const QuizAttemptAuthorityContext& authority, const QuizAttemptCursor& cursor) override;
    // Journalled: the answers, then a completion that waits for them; sent in the background.
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                   const QList<QuizAttemptAnswerSubmission>& answers, const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion) override;
    using QuizzesRepository::saveQuizAttemptCompletion;
    LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) override;
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;
    void prewarmFigureImages(const QString& setId, const QList<QString>& hashes) override;

    // The journal record of an answer, long answer or completion payload. Without a key, a new
    // lowercase UUID.
    Record makeAnswerRecord(const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                            std::optional<QString> key, Record::Payload payload) const;

private:
    QString newUuid() const;
    Record::Payload submissionPayload(const QString& setId, const QString& quizId, const QuizAttemptAnswerSubmission& submission,
                                      const std::optional<QuizAttemptCursor>& cursor) const;

    std::shared_ptr<QuizzesRepository> base_;
    std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay_;
    std::shared_ptr<QuizAttemptSyncEngine> attemptSync_;
    Environment environment_;
};

} // namespace sorvel
