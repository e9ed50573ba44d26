/*
 * Groups static functions that derive the tutor's help from a view model, and a question or page
 * list, passed in by the caller; it holds no data, so no instance is needed.
 */
#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QList>
#include <optional>

namespace sorvel {

class QuizAttemptViewModel;
struct QuizQuestion;

// The tutor draft for the current question.
struct QuizAttemptHelp {
    static std::optional<QuizQuestionHelpRequest> request(const QuizAttemptViewModel& model);
    static QString askAIPrompt(const QuizAttemptViewModel& model, const QuizQuestion& question);
    static std::optional<QString> answerText(const QuizAttemptViewModel& model, const QuizQuestion& question);
    static QString sourcePageLabel(const QList<qint64>& pages);
};

} // namespace sorvel
