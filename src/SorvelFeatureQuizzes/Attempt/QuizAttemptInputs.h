#pragma once

#include "SorvelDomain/Plan/PlannedQuizContext.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class RandomSource;

// What opens one quiz attempt: the quiz, the plan task that launched it and the services it uses.
struct QuizAttemptInputs {
    QuizFeatureDependencies dependencies{};
    QString setId{};
    QString quizId{};
    // Absent where the screen is used without the plan.
    std::optional<PlanFeatureDependencies> planDependencies{};
    // The plan task that launched the quiz; trimmed, blank is absent.
    std::optional<QString> planTaskId{};
    // The plan's proof of which quiz the task must show.
    std::optional<PlannedQuizContext> plannedQuizContext{};
    // Replaced by the planned context's own generation when it has one.
    std::optional<qint64> sessionProgressResetGeneration{};
    bool autoStartOnLoad = false;
    // A quiz the opener already had; kept only when its id is the quiz's, and with it the attempt read.
    std::optional<Quiz> preloadedQuiz{};
    std::optional<QuizAttemptReadResult> preloadedAttempt{};
    // When the learner asked to open the quiz; without it no launch milestone is logged.
    std::optional<QDateTime> launchStartedAt{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
};

} // namespace sorvel
