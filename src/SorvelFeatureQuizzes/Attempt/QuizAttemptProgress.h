#pragma once

#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include <QList>
#include <QMap>
#include <optional>

namespace sorvel {

class QuizAttemptViewModel;

// The attempt's record as the device's progress snapshot, and its answers as the server's
// submissions with their telemetry.
struct QuizAttemptProgress {
    // The mean score fraction (0 to 1) of `questions` under `grades`; 0 without scored questions.
    static double meanFraction(const QList<QuizQuestion>& questions, const QMap<QString, LongAnswerGrade>& grades);
    static QuizProgressSnapshot snapshot(const QuizAttemptViewModel& model, qint64 nowMs);
    // Nothing to save: no questions yet, not started, or a confirmed completion.
    static bool savesNothing(const QuizAttemptViewModel& model);
    static QuizAnswerTelemetry telemetry(const QuizAttemptViewModel& model, const QString& questionId);
    static std::optional<QuizAttemptAnswerSubmission> submission(const QuizAttemptViewModel& model,
                                                                 const QString& questionId);
    static QList<QuizAttemptAnswerSubmission> submissions(const QuizAttemptViewModel& model,
                                                          const QList<QString>& questionIds);
};

} // namespace sorvel
