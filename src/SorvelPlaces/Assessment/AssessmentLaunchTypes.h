#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlannedQuizContext.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class AssessmentSessionState;
class Clock;
class QuizzesRepository;
class RandomSource;
class SubjectPlanRepository;

// The quiz the assessment host shows. Equal and hashed over all eight fields in order.
struct AssessmentOpenQuiz {
    QString quizId{};
    std::optional<QString> planTaskId{};
    std::optional<PlannedQuizContext> plannedContext{};
    std::optional<qint64> observedProgressResetGeneration{};
    // A long-answer question whose photo capture opens at once.
    std::optional<QString> photoAnswerQuestionId{};
    std::optional<Quiz> preloadedQuiz{};
    std::optional<QuizAttemptReadResult> preloadedAttempt{};
    std::optional<QDateTime> launchStartedAt{};

    bool operator==(const AssessmentOpenQuiz&) const = default;
};

size_t qHash(const AssessmentOpenQuiz& quiz, size_t seed = 0);

// The identity of one launch: a retry adds 1 to the attempt, which restarts the launch.
struct AssessmentLaunchKey {
    AssessmentLaunchRequest request;
    qint64 attempt = 0;

    bool operator==(const AssessmentLaunchKey&) const = default;
};

size_t qHash(const AssessmentLaunchKey& key, size_t seed = 0);

// What the steps of one plan-task launch share. Only that launch's flow reads or writes it, one step
// after another, so it needs no lock; its flags move one way within the launch.
struct PlanQuizLaunchContext {
    // The launch may change the host only while the host's token is this one.
    QUuid token{};
    QString taskId{};
    QDateTime tappedAt{};
    std::optional<qint64> tappedGeneration{};
    std::optional<SubjectPlanTask> offeredTask{};
    std::optional<PlannerHomeTaskLaunch> dashboardLaunch{};
    // The plan is re-read for an offer at most once, the question slice prepared at most once.
    bool refreshedPlan = false;
    bool preparedSlice = false;
    // Ready quizzes the admission answered as not ready once already.
    QSet<QString> refusedReadyQuizIds{};
};

enum class PlanQuizLaunchOutcome {
    presented,
    // The quiz artifact is not usable yet: the caller prepares or polls it.
    needsArtifact,
    refusedAwaitingAdmission,
    refusedCompleted,
    // A message was set when the launch was still current.
    failed,
    // Another launch, a cancel or the task's cancellation took over; the host was left alone.
    superseded,
};

// What the launch steps work with. They run on the worker pool and reach the host's state only
// through onModel on `state`.
struct AssessmentLaunchScope {
    QPointer<AssessmentSessionState> state{};
    QString setId{};
    std::shared_ptr<QuizzesRepository> quizzes{};
    std::shared_ptr<SubjectPlanRepository> plan{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
};

// Runs `call`, handing back its failure instead of throwing it; cancellation still ends the flow.
template <class Call>
std::exception_ptr failureOf(Call&& call)
{
    try {
        call();
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace sorvel
