/*
 * Base for decorators of the quiz repository: it stands in for the whole port over one inner
 * repository, which `base` holds from construction on. Decorators can be stacked, since `base` may
 * itself be a forwarding object; a call then travels inwards one layer at a time and its result
 * comes back the same way. Calls the inner repository makes on itself stay inside it, so a
 * decorator meets only the calls made through it. There is no other state here, so this class
 * imposes no order of calls.
 */
#pragma once

#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingQuizzesRepository : public QuizzesRepository {
public:
    // Inside `base(std::move(base))` the outer name is the member and the inner one the parameter.
    // A null pointer is not rejected here, so passing a real repository is the caller's duty.
    explicit ForwardingQuizzesRepository(std::shared_ptr<QuizzesRepository> base) : base(std::move(base)) {}

    // Const fixes the pointer, not the repository behind it: it cannot be replaced and the class
    // cannot be assigned, yet non-const operations can still be called through it.
    const std::shared_ptr<QuizzesRepository> base;

    using QuizzesRepository::saveQuizAttemptCompletion;

    QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference) override;
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference) override;
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    QList<Quiz> listQuizzes(const QString& setId) override;
    // An empty optional is a different answer from a count of 0, and an override has to keep the
    // two apart.
    std::optional<qint64> countQuizzes(const QString& setId) override;
    QList<Quiz> listImportQuizzes(const QString& setId) override;
    QString retryImport(const QString& setId, const QString& quizId, const QString& requestId) override;
    QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId) override;
    Quiz generateSuggestedAnswer(const QString& setId, const QString& quizId, const QString& questionId) override;
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    // A separate virtual from readAttempt, so a decorator that changes how attempts are read has
    // to consider both.
    QuizAttemptReadResult readQuizAttempt(const QString& setId, const QString& quizId,
                                          const QuizAttemptAuthorityContext& authority,
                                          const std::optional<QuizAttemptReadResult>& preloaded) override;
    std::optional<QuizAttemptAnswerSubmitResult> submitAnswer(const QString& setId, const QString& quizId,
                                                              const QString& questionId,
                                                              const QuizAttemptUserAnswer& answer,
                                                              const QuizAttemptAuthorityContext& authority,
                                                              const QuizAnswerTelemetry& telemetry,
                                                              const QuizAttemptCursor& cursor) override;
    // The first five parameters are all QString, so a swapped pair still compiles.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                     const QString& questionText, const QString& answerText, std::optional<qint64> scoreCount,
                     const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                     const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                     const QuizAttemptCursor& cursor) override;
    // The cursor may be empty here, while submitAnswer and submitLongAnswer require one.
    // `onProgress` comes by reference, so an override that uses it after returning must take a
    // copy.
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
    void saveQuizAttemptAnswers(const QString& setId, const QString& quizId,
                                const QList<QuizAttemptAnswerSubmission>& answers,
                                const QuizAttemptAuthorityContext& authority, const QuizAttemptCursor& cursor) override;
    // Declaring this signature would hide other overloads of the name in the port; the
    // using-declaration above keeps them callable through this type. A decorator that overrides it
    // hides them again for its own type and needs the same line.
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                   const QList<QuizAttemptAnswerSubmission>& answers,
                                   const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion) override;
    // No set, quiz or question id is passed, so a decorator cannot tell from the arguments which
    // attempt the grade belongs to.
    LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) override;
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;
    void prewarmFigureImages(const QString& setId, const QList<QString>& hashes) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingQuizzesRepository>,
              "ForwardingQuizzesRepository forwards every operation of QuizzesRepository");

} // namespace sorvel
