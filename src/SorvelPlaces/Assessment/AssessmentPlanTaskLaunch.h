#pragma once

#include "SorvelPlaces/Assessment/AssessmentLaunchTypes.h"

namespace sorvel {

// Opens the quiz of a plan task: claims the task's open key and a launch token, tries the admission
// the plan journal holds and a direct start from the offered task, then makes sure the task's quiz
// artifact is ready, preparing it and polling it (1, 2, 4, then 8 s apart on the clock's uptime,
// woken early by plan changes but never closer than 1 s, for at most 90 s) before the admission.
// Ends with the quiz open, a sentence in the host, or silently once superseded. Runs on the worker
// pool inside the host's launch flow.
class AssessmentPlanTaskLaunch {
public:
    struct Request {
        QString taskId{};
        std::optional<qint64> observedProgressResetGeneration{};
        std::optional<QString> photoAnswerQuestionId{};
        std::optional<SubjectPlanTask> offeredTask{};
        std::optional<PlannerHomeTaskLaunch> dashboardLaunch{};
        // None: now.
        std::optional<QDateTime> tappedAt{};
    };

    explicit AssessmentPlanTaskLaunch(AssessmentLaunchScope scope);

    void launchPlanTaskQuiz(const Request& request) const;

private:
    AssessmentLaunchScope scope_;
};

} // namespace sorvel
