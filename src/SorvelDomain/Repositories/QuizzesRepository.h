#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"
#include "SorvelDomain/Quiz/QuizCompletionResults.h"
#include "SorvelDomain/Repositories/UploadProgress.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Where a quiz import retry stands.
struct QuizImportRequestStatus {
    QString status{};
    std::optional<Quiz> quiz{};
    std::optional<QString> error{};
    std::optional<QuizImportFailureReason> reason{};

    bool operator==(const QuizImportRequestStatus&) const = default;
};

// Quizzes of a subject, quiz and attempt reads, answers, attempt cursor writes and resets, grading,
// completion results and objectives, import retries and figure URLs. Every operation may block and
// throws the implementation's error, except prewarmFigureImages; never call it on the GUI thread.
//
// The import defaults (retryImport, importRequestStatus, generateSuggestedAnswer) fail with a
// CodedError of domain "Quiz" and code 1.
class QuizzesRepository {
public:
    virtual ~QuizzesRepository() = default;

    // Default: validation, "Completion results are unavailable."
    virtual QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference);
    // Default: validation, "Completion objectives are unavailable."
    virtual QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference);
    // Default: validation, "Attempt objectives are unavailable."
    virtual QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId);
    virtual QList<Quiz> listQuizzes(const QString& setId) = 0;
    // Default: nothing.
    virtual std::optional<qint64> countQuizzes(const QString& setId);
    // Default: the quizzes of listQuizzes whose settings carry the intent "import", in their order.
    virtual QList<Quiz> listImportQuizzes(const QString& setId);
    // Answers the request id under which the server runs the retry.
    virtual QString retryImport(const QString& setId, const QString& quizId, const QString& requestId);
    virtual QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId);
    // Remakes the answer key of one question; answers the updated quiz.
    virtual Quiz generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId);
    virtual Quiz readQuiz(const QString& setId, const QString& quizId) = 0;
    virtual QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                              const QuizAttemptAuthorityContext& authority) = 0;
    // True only when the learner's attempt exists and reads "completed"; a failed read answers
    // false (a cancellation still ends the caller).
    bool isAttemptCompleted(const QString& setId, const QString& quizId);
    // Default: a copy of the earlier read when one is given, else readAttempt.
    virtual QuizAttemptReadResult readQuizAttempt(const QString& setId, const QString& quizId,
                                                  const QuizAttemptAuthorityContext& authority,
                                                  const std::optional<QuizAttemptReadResult>& preloaded);
    virtual std::optional<QuizAttemptAnswerSubmitResult> submitAnswer(const QString& setId, const QString& quizId,
                                                                      const QString& questionId,
                                                                      const QuizAttemptUserAnswer& answer,
                                                                      const QuizAttemptAuthorityContext& authority,
                                                                      const QuizAnswerTelemetry& telemetry,
                                                                      const QuizAttemptCursor& cursor) = 0;
    virtual std::optional<QuizAttemptAnswerSubmitResult>
    submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                     const QString& questionText, const QString& answerText, std::optional<qint64> scoreCount,
                     const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                     const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                     const QuizAttemptCursor& cursor) = 0;
    // `imageFileURL` is the path of the photographed answer on this device.
    virtual std::optional<QuizAttemptAnswerSubmitResult>
    submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                      const QString& questionText, const QString& imageFileURL, std::optional<qint64> scoreCount,
                      const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                      const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                      const std::optional<QuizAttemptCursor>& cursor, const UploadProgressHandler& onProgress) = 0;
    virtual QuizAttemptCursorWriteOutcome writeCursor(const QString& setId, const QString& quizId,
                                                      const QuizAttemptCursorCommand& command) = 0;
    virtual QuizAttemptResetResult resetAttempt(const QString& setId, const QString& quizId,
                                                const QuizAttemptResetCommand& command) = 0;
    // Default: submits the answers one by one, each under the revision the previous one produced;
    // the first failure ends it, and answers already sent stay sent.
    virtual void saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                        const QList<QuizAttemptAnswerSubmission>& answers,
                                        const QuizAttemptAuthorityContext& authority,
                                        const QuizAttemptCursor& cursor);
    // Default: saves the answers, reads the attempt back, rebases the command on the attempt's
    // revision when it is still the same session and reset epoch, and writes the cursor; fails with
    // QuizAttemptCanonicalAdoptionError when the server kept its own attempt. The planned
    // completion is not used by the default.
    virtual void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                           const QList<QuizAttemptAnswerSubmission>& answers,
                                           const QuizAttemptCursorCommand& command,
                                           const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion);
    virtual LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                            std::optional<qint64> scoreCount,
                                            const std::optional<QString>& modelAnswer,
                                            const std::optional<QuestionRubric>& rubric) = 0;
    // The signed URL of a figure image. Default: nothing.
    virtual std::optional<QString> figureImageURL(const QString& setId, const QString& hash);
    // Never fails. Default: does nothing.
    virtual void prewarmFigureImages(const QString& setId, const QList<QString>& hashes);

    // saveQuizAttemptCompletion without a planned completion.
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                   const QList<QuizAttemptAnswerSubmission>& answers,
                                   const QuizAttemptCursorCommand& command);
    // True when the attempt read under the initial authority is completed; a failed read is false.
    bool warmupDone(const QString& setId, const QString& quizId);
};

} // namespace sorvel
