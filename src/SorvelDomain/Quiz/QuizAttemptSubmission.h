#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include <QJsonValue>
#include <QString>

namespace sorvel {

// One answer waiting to be submitted.
struct QuizAttemptAnswerSubmission {
    // The caller's identifier of this submission; not sent by the repository's own batch bodies.
    QString submissionId;
    QuizQuestion question;
    QuizAttemptUserAnswer answer;
    QuizAnswerTelemetry telemetry;

    bool operator==(const QuizAttemptAnswerSubmission&) const = default;
};

// The completion of a quiz attempt launched from a plan task: the task, the attempt and the input
// that finalizes the attempt in the plan.
struct QuizAttemptPlannedCompletion {
    QString taskId;
    QString attemptId;
    FinalizePlanTaskAttemptInput input;

    // All three keys are required.
    static QuizAttemptPlannedCompletion fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptPlannedCompletion&) const = default;
};

size_t qHash(const QuizAttemptPlannedCompletion& completion, size_t seed = 0);

// Why a quiz import failed. Decoding any other text fails.
enum class QuizImportFailureReason { noExistingQuestions };
SORVEL_ENUM_STRINGS(QuizImportFailureReason, {QuizImportFailureReason::noExistingQuestions, "no_existing_questions"})

size_t qHash(QuizImportFailureReason reason, size_t seed = 0);

} // namespace sorvel
