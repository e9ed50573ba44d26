#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/QuizDTO.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"
#include "SorvelDomain/Quiz/QuizCompletionResults.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/UploadProgress.h"

#include <QString>
#include <optional>

namespace sorvel {

// Quizzes and quiz attempts on the server: quiz and attempt reads, completion results and
// objectives, import retries and answer-key remakes, answers (typed, long and photographed),
// cursor writes, resets and long-answer grading. One request per call over the session's
// pipeline, whose retry rules apply; errors reach the caller unmapped unless a call says so.
//
// Bodies: the keys are the field names; an absent optional field is left out.
struct QuizAPI {
    struct ReadInput {
        QString flashcardSetId;
        QString quizId;
        QJsonValue toJson() const;
    };
    struct AttemptReadInput {
        QString flashcardSetId;
        QString quizId;
        std::optional<qint64> observedProgressResetGeneration;
        QJsonValue toJson() const;
    };
    // The reply of "quiz/read" and of the answer-key remake.
    struct ReadResponse {
        QuizDTO quiz;
        static ReadResponse fromJson(const QJsonValue& value);
    };

    enum class CompletionState { available, unavailable };
    struct CompletionWire {
        CompletionState state = CompletionState::unavailable;
        std::optional<QString> completionEventId;
        std::optional<QString> completedAt;
        std::optional<double> durationMs;
        std::optional<QuizDTO> quiz;
        std::optional<QuizAttemptRecord> attempt;
        std::optional<QList<QuizAttemptAnswerRecord>> answers;
        static CompletionWire fromJson(const QJsonValue& value);
    };
    struct ObjectivesWire {
        CompletionState state = CompletionState::unavailable;
        std::optional<QString> completionEventId;
        std::optional<QuizCompletionObjectives> objectives;
        static ObjectivesWire fromJson(const QJsonValue& value);
    };
    struct AttemptObjectivesWire {
        QuizCompletionObjectives objectives;
        static AttemptObjectivesWire fromJson(const QJsonValue& value);
    };

    // Idempotent by its request id, so readiness-gate refusals are retried.
    struct ImportRetryInput {
        QString flashcardSetId;
        QString retryImportQuizId;
        QString requestId;
        QJsonValue toJson() const;
    };
    struct ImportRetryAccepted {
        QString requestId;
        QString quizId;
        static ImportRetryAccepted fromJson(const QJsonValue& value);
    };
    // The body of a 409: a retry of this quiz is already running under this id.
    struct ImportRetryPending {
        QString requestId;
        static ImportRetryPending fromJson(const QJsonValue& value);
    };
    struct ImportRetryStatus {
        QString status;
        std::optional<QuizDTO> quiz;
        std::optional<QString> error;
        std::optional<QString> reason;
        static ImportRetryStatus fromJson(const QJsonValue& value);
    };
    struct AnswerKeyInput {
        QString flashcardSetId;
        QString quizId;
        QString questionId;
        QJsonValue toJson() const;
    };

    // What every answer write carries beside the answer, at the top level of its body: the
    // telemetry, the cursor when given and the authority.
    struct AttemptAnswerFields {
        qint64 hintsUsed = 0;
        std::optional<QuizAnswerConfidence> confidence;
        qint64 elapsedMs = 0;
        std::optional<QuizAttemptCursor> cursor;
        qint64 attemptResetEpoch = 0;
        std::optional<qint64> observedProgressResetGeneration;

        static AttemptAnswerFields make(const QuizAnswerTelemetry& telemetry, const QuizAttemptAuthorityContext& authority,
                                        const std::optional<QuizAttemptCursor>& cursor);
        void write(json::Writer& out) const;
    };
    struct AttemptAnswerInput {
        QString flashcardSetId;
        QString quizId;
        QString questionId;
        QuizAttemptUserAnswer userAnswer;
        AttemptAnswerFields attempt;
        QJsonValue toJson() const;
    };
    struct AttemptLongAnswerInput {
        QString flashcardSetId;
        QString quizId;
        QString questionId;
        QString question;
        QString userAnswer;
        std::optional<qint64> scoreCount;
        std::optional<QString> modelAnswer;
        std::optional<QuestionRubric> rubric;
        AttemptAnswerFields attempt;
        QJsonValue toJson() const;
    };
    // The reply of every answer write.
    using AttemptAnswerResponse = QuizAttemptAnswerSubmitResult;

    struct AttemptCursorInput {
        QString flashcardSetId;
        QString quizId;
        QuizAttemptCursor cursor;
        qint64 attemptResetEpoch = 0;
        std::optional<qint64> observedProgressResetGeneration;
        QJsonValue toJson() const;
    };
    struct AttemptResetInput {
        QString flashcardSetId;
        QString quizId;
        qint64 attemptResetEpoch = 0;
        QString resetCommandId;
        std::optional<qint64> observedProgressResetGeneration;
        std::optional<QuizAttemptRestartReason> restartReason;
        QJsonValue toJson() const;
    };
    // Names no subject, quiz or attempt: grading stores nothing.
    struct GradeLongAnswerInput {
        QString question;
        QString userAnswer;
        std::optional<qint64> scoreCount;
        std::optional<QString> modelAnswer;
        std::optional<QuestionRubric> rubric;
        QJsonValue toJson() const;
    };

    static constexpr std::chrono::seconds imageUploadTimeout{180};

    RestService rest;

    Quiz readQuiz(const QString& flashcardSetId, const QString& quizId) const;
    // Only the authority's observed generation is sent.
    QuizAttemptReadResult readAttempt(const QString& flashcardSetId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) const;

    // A reply for another completion, or one missing a part, is refused with a sentence for the
    // learner (SorvelError validation); "unavailable" is a result.
    QuizCompletionReadResult fetchCompletionResults(const QString& flashcardSetId,
                                                    const QString& completionEventId) const;
    QuizCompletionObjectivesResult fetchCompletionObjectives(const QString& flashcardSetId,
                                                             const QString& completionEventId) const;
    QuizCompletionObjectives fetchAttemptObjectives(const QString& flashcardSetId, const QString& quizId) const;

    // Answers the request id the server runs the retry under: a 409 naming a running request gives
    // that one's id. A refusal with a "message" becomes ServerRejectionError.
    QString retryQuizImport(const QString& flashcardSetId, const QString& retryImportQuizId,
                            const QString& requestId) const;
    // Each id is one percent-encoded path segment.
    QuizImportRequestStatus fetchImportRetryStatus(const QString& flashcardSetId, const QString& requestId) const;
    Quiz remakeAnswerKey(const QString& flashcardSetId, const QString& quizId, const QString& questionId) const;

    QuizAttemptAnswerSubmitResult submitAnswer(const QString& flashcardSetId, const QString& quizId,
                                               const QString& questionId, const QuizAttemptUserAnswer& answer,
                                               const QuizAttemptAuthorityContext& authority,
                                               const QuizAnswerTelemetry& telemetry,
                                               const std::optional<QuizAttemptCursor>& cursor) const;
    QuizAttemptAnswerSubmitResult submitLongAnswer(const QString& flashcardSetId, const QString& quizId,
                                                   const QString& questionId, const QString& question,
                                                   const QString& userAnswer, std::optional<qint64> scoreCount,
                                                   const std::optional<QString>& modelAnswer,
                                                   const std::optional<QuestionRubric>& rubric,
                                                   const QuizAttemptAuthorityContext& authority,
                                                   const QuizAnswerTelemetry& telemetry,
                                                   const std::optional<QuizAttemptCursor>& cursor) const;
    // A multipart upload of the JPEG at `imageFilePath` to "/api/quiz/attempt/long-answer-image" on
    // the uploads host, with the attempt data as text parts. Sent once; after a 401 once more with
    // a forced token. The temporary body file is gone when the call returns; the image stays.
    QuizAttemptAnswerSubmitResult submitImageAnswer(const QString& flashcardSetId, const QString& quizId,
                                                    const QString& questionId, const QString& imageFilePath,
                                                    const QuizAttemptAuthorityContext& authority,
                                                    const QuizAnswerTelemetry& telemetry,
                                                    const std::optional<QuizAttemptCursor>& cursor,
                                                    const UploadProgressHandler& onProgress) const;
    // Sends the command's request cursor; the outcome is returned as the server gave it.
    QuizAttemptCursorWriteOutcome writeCursor(const QString& flashcardSetId, const QString& quizId,
                                              const QuizAttemptCursorCommand& command) const;
    // A DELETE with a JSON body, retried only after readiness-gate refusals.
    QuizAttemptResetResult resetAttempt(const QString& flashcardSetId, const QString& quizId,
                                        const QuizAttemptResetCommand& command) const;
    LongAnswerGrade gradeLongAnswer(const QString& question, const QString& userAnswer,
                                    std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                    const std::optional<QuestionRubric>& rubric) const;
};

SORVEL_ENUM_STRINGS(QuizAPI::CompletionState, {QuizAPI::CompletionState::available, "available"},
                    {QuizAPI::CompletionState::unavailable, "unavailable"})

} // namespace sorvel
