#pragma once

#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanQuizLaunchPolicy.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelPlaces/Assessment/AssessmentLaunchTypes.h"

#include <exception>

namespace sorvel {

// Has the planner admit a plan task's quiz and opens the admitted quiz with its planned context, or
// leaves the learner's sentence in the host. Each refusal the planner may answer with is handled at
// most once per launch (the context's flags): a quiz artifact not ready hands back to the caller's
// preparation, a missing question slice is prepared once, a stale offer re-reads the plan once, and
// the same ready quiz refused twice ends the launch.
//
// Runs on the worker pool, inside the launch's flow; every write of host state is preceded by the
// currency test and happens on the GUI thread.
class AssessmentPlanAdmission {
public:
    explicit AssessmentPlanAdmission(AssessmentLaunchScope scope);

    // Finds the offer, admits, handles the refusals, presents. Never throws but for cancellation.
    PlanQuizLaunchOutcome startPlannedQuiz(const QString& quizId, const QString& taskId,
                                           const StartPlanTaskInput& startInput,
                                           const std::optional<QString>& photoAnswerQuestionId,
                                           PlanQuizLaunchContext& context) const;
    // Opens the quiz of a ready artifact reply (from a fast check or a poll).
    PlanQuizLaunchOutcome openReadyPlanQuiz(const PlanTaskArtifactResponse& reply, const QString& taskId,
                                            const StartPlanTaskInput& startInput,
                                            const std::optional<QString>& photoAnswerQuestionId,
                                            PlanQuizLaunchContext& context) const;
    // Checks an admitted reply and opens its quiz. Throws when the quiz read fails or the quiz has no
    // required questions; the caller logs and words the error.
    PlanQuizLaunchOutcome presentAdmittedQuiz(const PlanTaskStartResult& reply, const QString& taskId,
                                              const std::optional<QString>& photoAnswerQuestionId,
                                              const PlanQuizLaunchContext& context) const;
    // The task's released offer from one fresh read of the plan (once per launch); throws when the
    // task changed since the tap.
    std::optional<PlanQuizLaunchPolicy::ReleasedOffer> refreshActivityOffer(PlanQuizLaunchContext& context,
                                                                            const QString& taskId,
                                                                            const QString& quizId) const;
    // The task as a fresh read finds it, when its generation is the tapped one; none otherwise, also
    // when the read fails.
    std::optional<SubjectPlanTask> refreshOfferedTask(const QString& taskId,
                                                      std::optional<qint64> tappedGeneration) const;

    // The learner's sentence of a failed plan launch.
    static QString planLaunchFailureMessage(const std::exception_ptr& error);

    // The host's token is still the context's (false once the flow is cancelled).
    bool isCurrent(const PlanQuizLaunchContext& context) const;
    // Writes the message while the launch is current; false when it no longer is.
    bool setMessage(const PlanQuizLaunchContext& context, const QString& message) const;

private:
    PlanQuizLaunchOutcome failStart(const PlanQuizLaunchContext& context, const QString& taskId,
                                    const std::exception_ptr& error) const;
    std::optional<PlanTaskStartResult> admit(const PlanQuizLaunchPolicy::ReleasedOffer& offer,
                                             const StartPlanTaskInput& startInput, const QString& quizId) const;

    AssessmentLaunchScope scope_;
};

} // namespace sorvel
