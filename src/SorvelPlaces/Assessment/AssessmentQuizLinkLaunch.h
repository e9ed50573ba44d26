#pragma once

#include "SorvelPlaces/Assessment/AssessmentLaunchTypes.h"

#include <utility>

namespace sorvel {

// Opens a quiz asked for by its id (a link, the quiz list, the dashboard): reads it, finds out
// whether the current plan refers to it, and then presents an admission the plan journal holds,
// launches it through its plan task, or opens it on its own. Every failure ends in a sentence in the
// host; nothing is thrown but cancellation. Runs on the worker pool inside the host's launch flow.
class AssessmentQuizLinkLaunch {
public:
    explicit AssessmentQuizLinkLaunch(AssessmentLaunchScope scope);

    void launchRequestedQuiz(const QString& quizId, const std::optional<QString>& requestedPlanTaskId,
                             const std::optional<QString>& photoAnswerQuestionId) const;
    // The task of the current plan that refers to the quiz, and the plan's progress-reset generation
    // (the host's known one when the plan says none or cannot be read).
    std::pair<std::optional<SubjectPlanTask>, std::optional<qint64>>
    checkPlanReference(const QString& quizId, const std::optional<QString>& requestedPlanTaskId) const;

    // The first question with that id is a long answer; false without embedded questions.
    static bool hasValidPhotoAnswerQuestion(const QString& photoId, const Quiz& quiz);

private:
    std::optional<qint64> knownGeneration() const;
    void setMessage(const QString& message) const;

    AssessmentLaunchScope scope_;
};

} // namespace sorvel
