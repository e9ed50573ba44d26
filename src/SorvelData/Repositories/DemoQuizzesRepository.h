#pragma once

#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QHash>
#include <memory>
#include <mutex>

namespace sorvel {

// The quizzes of the demo session: one fixed quiz for every subject, with attempts, answers and
// resets kept in memory under a small model of the server's rules. Every write names the
// attempt's authority (reset epoch and progress-reset generation) and is refused when it is
// stale; a cursor write must be based on the current revision or on the one the attempt's last
// cursor write (or reset) answered; a repeated cursor command or reset command is answered again without being applied
// twice. A refused write changes nothing. Each call runs whole under one lock; nothing survives
// the object.
//
// Answers raise the revision too, but the attempt screen hands them to this repository without a
// durable layer that would tell its cursor writes of the new revision: a cursor write stale only
// by answers is taken, or every position write after the first answer would be refused.
class DemoQuizzesRepository final : public QuizzesRepository {
public:
    // `madeSubjects` names the subjects the learner made (none when not given).
    explicit DemoQuizzesRepository(std::shared_ptr<Clock> clock, std::shared_ptr<const DemoMadeSubjects> madeSubjects = nullptr);

    // The id of the sample subjects' own quiz, the one the plan's quiz task stands for.
    static QString sampleQuizId();

    // "Demo Quiz" (2 questions, none carried), the same for every sample subject (a subject the
    // learner made has none), then the quizzes made for the subject in the session.
    QList<Quiz> listQuizzes(const QString& setId) override;
    // A quiz a generation made in the session: the demo quiz's questions under its own id and name,
    // listed from now on.
    void addMadeQuiz(const QString& setId, const QString& quizId, const QString& name);
    // A quiz made in the session with questions of its own (from a figure), listed from now on and
    // opened as made; its figures are served from the addresses given, by hash.
    void addQuiz(const QString& setId, Quiz quiz, const QHash<QString, QString>& figureURLs);
    // A quiz made in the session goes, with its attempt; another id changes nothing.
    void removeQuiz(const QString& setId, const QString& quizId);
    std::optional<qint64> countQuizzes(const QString& setId) override;
    // A quiz made with its own questions as made; else the demo quiz under the id asked for, with
    // its two questions.
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    // The address of a figure of a quiz made in the session; nothing for another hash.
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;
    // Never fails and never creates an attempt; the generation is not looked at.
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    // Stored as graded, without a grade (the screen grades choices itself).
    std::optional<QuizAttemptAnswerSubmitResult> submitAnswer(const QString& setId, const QString& quizId,
                                                              const QString& questionId,
                                                              const QuizAttemptUserAnswer& answer,
                                                              const QuizAttemptAuthorityContext& authority,
                                                              const QuizAnswerTelemetry& telemetry,
                                                              const QuizAttemptCursor& cursor) override;
    // Stored as graded with the grade `gradeLongAnswer` gives, so an attempt read back shows the
    // grade the screen was shown.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitLongAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                     const QString& questionText, const QString& answerText, std::optional<qint64> scoreCount,
                     const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                     const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                     const QuizAttemptCursor& cursor) override;
    // Stored as pending with a fixed image source; reports progress 1 of 1 once it is stored.
    std::optional<QuizAttemptAnswerSubmitResult>
    submitImageAnswer(const QString& setId, const QString& quizId, const QString& questionId,
                      const QString& questionText, const QString& imageFileURL, std::optional<qint64> scoreCount,
                      const std::optional<QString>& modelAnswer, const std::optional<QuestionRubric>& rubric,
                      const QuizAttemptAuthorityContext& authority, const QuizAnswerTelemetry& telemetry,
                      const std::optional<QuizAttemptCursor>& cursor, const UploadProgressHandler& onProgress) override;
    // Always answers written; never adopts a canonical attempt.
    QuizAttemptCursorWriteOutcome writeCursor(const QString& setId, const QString& quizId,
                                              const QuizAttemptCursorCommand& command) override;
    // No restart limit; the reason is not looked at.
    QuizAttemptResetResult resetAttempt(const QString& setId, const QString& quizId,
                                        const QuizAttemptResetCommand& command) override;
    // The demo moves no mastery for a quiz: it tells at once, settled, that the quiz assessed no
    // objectives ("No objectives mapped to this quiz"), rather than failing each read until the
    // results give up and say mastery is coming.
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    // The same grade for every answer.
    LongAnswerGrade gradeLongAnswer(const QString& questionText, const QString& answerText,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) override;

private:
    // Setid, U+0000, quiz id: no id can make two attempts share a key.
    static QString attemptKey(const QString& setId, const QString& quizId);
    QuizAttemptRecord currentAttemptLocked(const QString& key, const QString& setId, const QString& quizId,
                                           const QuizAttemptAuthorityContext& authority) const;
    QuizAttemptAnswerSubmitResult applyAnswer(const QString& setId, const QString& quizId,
                                              const QuizAttemptAuthorityContext& authority,
                                              const std::optional<QuizAttemptCursor>& cursor,
                                              const QuizAttemptAnswerRecord& answer);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<const DemoMadeSubjects> madeSubjects_;
    // When the demo's own quiz was made: once, not at every read of the list.
    QDateTime madeAt_;
    mutable std::mutex mutex_;
    QHash<QString, QuizAttemptRecord> attempts_;
    QHash<QString, QList<QuizAttemptAnswerRecord>> answers_;
    QHash<QString, QuizAttemptResetResult> resets_;
    // The revision the last cursor write or reset of each attempt answered; 0 when none did.
    QHash<QString, qint64> cursorRevisions_;
    // By subject, in the order made.
    QHash<QString, QList<Quiz>> made_;
    QHash<QString, QString> figureURLs_;
};

} // namespace sorvel
