#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QList>
#include <optional>

namespace sorvel {

// What makes a quiz safe to take and a planned attempt safe to complete: question ids that are
// trimmed and unique, the plan's proof of which quiz the task shows, and the planner's gate before a
// completion (its required and counted questions answered). Refusals set the error and log why.
class QuizAttemptIntegrity : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptIntegrity(const QuizAttemptContext& context);
    ~QuizAttemptIntegrity() override;

    // False with errorMessage set and the reason logged.
    bool validateQuestionIds();
    bool validatePlannedQuiz();
    qint64 targetQuestionCount() const;
    QList<QString> requiredQuestionIds() const;
    void clearQuestionRun();

    // The planner gate.
    QList<QString> plannerAnsweredIds() const;
    std::optional<PlannerCompletionRefusal> plannerRefusal(const QList<QString>& answeredIds) const;
    static QString plannerValidationText(const PlannerCompletionRefusal& refusal);
    void refusePlannerCompletion(const PlannerCompletionRefusal& refusal, const QList<QString>& answeredIds);
    std::optional<QString> firstMissingQuestionId(const QList<QString>& answeredIds) const;

private:
    bool rejectPlannedQuiz(const QString& reason, const QString& message, const Fields& extra = {});
};

} // namespace sorvel
