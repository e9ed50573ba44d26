/*
 * Reads the quiz, looks the current plan over for a task that refers to it, and from both decides
 * how to open it. A quiz tied to a plan first gets the admission the journal holds, then a launch
 * through its matching task if the policy allows it, and otherwise opens standalone like an
 * unplanned one. The order matters: the policy needs the task tie stored in the quiz as well as
 * the plan's match. Results reach the host through the session state, as an open quiz or a
 * message, and not as a return value.
 */
#include "SorvelPlaces/Assessment/AssessmentQuizLinkLaunch.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelPlaces/Assessment/AssessmentPlanAdmission.h"
#include "SorvelPlaces/Assessment/AssessmentPlanTaskLaunch.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString unavailableMessage() { return QCoreApplication::translate("Assessment", "That quiz link is no longer available."); }

// The word "nil" keeps a missing value apart from an empty string in the log.
QString orNil(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

AssessmentQuizLinkLaunch::AssessmentQuizLinkLaunch(AssessmentLaunchScope scope) : scope_(std::move(scope)) {}

std::optional<qint64> AssessmentQuizLinkLaunch::knownGeneration() const
{
    return onModel(scope_.state,
                   [](AssessmentSessionState& state) { return state.values().knownProgressResetGeneration; });
}

void AssessmentQuizLinkLaunch::setMessage(const QString& message) const
{
    onModel(scope_.state, [&message](AssessmentSessionState& state) { state.setLaunchMessage(message); });
}

bool AssessmentQuizLinkLaunch::hasValidPhotoAnswerQuestion(const QString& photoId, const Quiz& quiz)
{
    if (!quiz.questions)
        return false;
    for (const QuizQuestion& question : *quiz.questions) {
        // The ids are compared exactly, so the caller passes a trimmed one. The first match
        // decides, even if a later question has the same id.
        if (question.id() == photoId)
            return question.isLongAnswer();
    }
    return false;
}

std::pair<std::optional<SubjectPlanTask>, std::optional<qint64>>
AssessmentQuizLinkLaunch::checkPlanReference(const QString& quizId, const std::optional<QString>& requestedPlanTaskId) const
{
    const FeatureLog::Fields quiz{{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("quizId"), quizId}};
    FeatureLog::info(QStringLiteral("quiz.deeplink.plan_reference_check.start"), quiz);
    PlanSnapshotReadResult read;
    // A plan that cannot be read does not block the quiz: the answer is "no match" with the
    // generation the host already knows, and the launch goes on with the task tie that the quiz
    // itself carries.
    if (const auto error = failureOf([&] { read = scope_.plan->fetchPlanWithBarrier(scope_.setId, false); })) {
        FeatureLog::Fields logged = quiz;
        logged.insert(QStringLiteral("error"), FeatureLog::errorText(error));
        FeatureLog::warn(QStringLiteral("quiz.deeplink.plan_reference_check_failed"), logged);
        return {std::nullopt, knownGeneration()};
    }
    // The generation given with the read itself wins over the one inside the snapshot. Whichever
    // is found is taught to the session before the snapshot is examined, so it is learned even
    // when there is no plan.
    std::optional<qint64> generation = read.progressResetGeneration;
    if (!generation && read.snapshot)
        generation = read.snapshot->progressResetGeneration;
    if (generation)
        onModel(scope_.state, [&](AssessmentSessionState& state) { state.learnProgressResetGeneration(*generation); });
    if (!read.snapshot) {
        FeatureLog::info(QStringLiteral("quiz.deeplink.plan_reference_check.none"), quiz);
        return {std::nullopt, generation};
    }
    const QList<SubjectPlanTask>& tasks = read.snapshot->tasks;
    std::optional<SubjectPlanTask> match;
    // A task asked for by id takes precedence over one whose link names the quiz. Whether that
    // task really belongs to the quiz is not tested here; the caller's policy receives both ids.
    if (const std::optional<QString> requested = nonEmptyTrimmed(requestedPlanTaskId)) {
        for (const SubjectPlanTask& task : tasks) {
            if (task.matchesTaskId(*requested)) {
                match = task;
                break;
            }
        }
    }
    // Also reached when a requested id is not in the plan. If "t7" was asked for but is gone, a
    // task whose link names the same quiz is still found, and the first such task is taken.
    if (!match) {
        for (const SubjectPlanTask& task : tasks) {
            if (task.deepLink && task.deepLink->quizId && PlanTaskIdentity::idsMatch(*task.deepLink->quizId, quizId)) {
                match = task;
                break;
            }
        }
    }
    FeatureLog::Fields logged = quiz;
    logged.insert(QStringLiteral("taskCount"), QString::number(tasks.size()));
    logged.insert(QStringLiteral("matchingTaskId"), match ? match->id : QStringLiteral("nil"));
    FeatureLog::info(QStringLiteral("quiz.deeplink.plan_reference_check.result"), logged);
    return {match, generation};
}

void AssessmentQuizLinkLaunch::launchRequestedQuiz(const QString& quizId, const std::optional<QString>& requestedPlanTaskId,
                                                   const std::optional<QString>& photoAnswerQuestionId) const
{
    // A blank id ends in the message without a request; from here on the trimmed id is used, and
    // the raw one appears only in the warning.
    const QString trimmedId = text::trimmed(quizId);
    if (trimmedId.isEmpty()) {
        FeatureLog::warn(QStringLiteral("quiz.deeplink.invalid_quiz_id"),
                         {{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("rawQuizId"), quizId}});
        setMessage(unavailableMessage());
        return;
    }
    const std::optional<QString> photoId = nonEmptyTrimmed(photoAnswerQuestionId);
    const FeatureLog::Fields base{{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("quizId"), trimmedId}};
    FeatureLog::Fields started = base;
    started.insert(QStringLiteral("photoAnswerQuestionId"), orNil(photoId));
    FeatureLog::info(QStringLiteral("quiz.deeplink.read.start"), started);

    // Shared by a failed read of the quiz and a failed admission, which look the same to the user.
    const auto blocked = [&](const std::exception_ptr& error) {
        FeatureLog::Fields logged = base;
        logged.insert(QStringLiteral("error"), FeatureLog::errorText(error));
        FeatureLog::warn(QStringLiteral("quiz.deeplink.blocked_missing_quiz"), logged);
        setMessage(unavailableMessage());
    };
    Quiz quiz;
    if (const auto error = failureOf([&] { quiz = scope_.quizzes->readQuiz(scope_.setId, trimmedId); })) {
        blocked(error);
        return;
    }
    // Blank strings count as absent, so an empty task id or hash does not make the quiz a planned
    // one below.
    const std::optional<QString> quizPlanTaskId = nonEmptyTrimmed(quiz.planTaskId);
    const std::optional<QString> quizSpecHash = nonEmptyTrimmed(quiz.planTaskArtifactSpecHash);
    const auto [match, checkedGeneration] = checkPlanReference(trimmedId, requestedPlanTaskId);
    // The check can succeed and still bring no generation, when neither the read nor the snapshot
    // has one; the host's known value then fills in.
    const std::optional<qint64> generation = checkedGeneration ? checkedGeneration : knownGeneration();
    // The paths through the plan get the photo question only if it is a long answer of this quiz.
    // The standalone path at the end passes the id on unchecked.
    const bool validPhoto = photoId && hasValidPhotoAnswerQuestion(*photoId, quiz);
    const std::optional<QString> plannedPhotoId = validPhoto ? photoId : std::nullopt;

    FeatureLog::Fields read = base;
    // The embedded questions are counted first, then the quiz's own count is used, then its
    // settings. An embedded but empty list gives 0 and does not fall through.
    const qint64 questionCount =
        quiz.questions ? quiz.questions->size() : quiz.questionCount.value_or(quiz.settings.questionCount);
    read.insert(QStringLiteral("questionCount"), QString::number(questionCount));
    read.insert(QStringLiteral("hasEmbeddedQuestions"), flag(quiz.questions && !quiz.questions->isEmpty()));
    read.insert(QStringLiteral("quizPlanTaskId"), orNil(quizPlanTaskId));
    read.insert(QStringLiteral("hasArtifactSpecHash"), flag(quizSpecHash.has_value()));
    read.insert(QStringLiteral("isReferencedByCurrentPlan"), flag(match.has_value()));
    read.insert(QStringLiteral("isPhotoAnswerHandoff"), flag(photoId.has_value()));
    read.insert(QStringLiteral("hasValidPhotoAnswerQuestion"), flag(validPhoto));
    FeatureLog::info(QStringLiteral("quiz.deeplink.read.success"), read);

    const std::optional<QString> requested = nonEmptyTrimmed(requestedPlanTaskId);
    // A requested task id alone does not make the quiz planned; it takes a match in the plan or a
    // tie stored in the quiz. Once planned, the id is chosen in the order requested, matched,
    // stored. A quiz with just a hash may have no id and then skips the journal.
    const bool planned = match || quizPlanTaskId || quizSpecHash;
    std::optional<QString> taskId = requested;
    if (!taskId && match)
        taskId = match->id;
    if (!taskId)
        taskId = quizPlanTaskId;
    if (planned && taskId) {
        const PlanQuizLaunchContext context{
            .token = QUuid::fromString(randomUuidText(*scope_.random)),
            .taskId = *taskId,
            .tappedAt = scope_.clock->now(),
        };
        const auto clearToken = [&] {
            onModel(scope_.state, [&context](AssessmentSessionState& state) { state.clearLaunchToken(context); });
        };
        // The token is set before the journal is asked, so that the admission finds this context
        // active when it presents the quiz.
        onModel(scope_.state, [&context](AssessmentSessionState& state) { state.setActiveLaunchToken(context.token); });
        std::optional<PlanTaskStartResult> admitted;
        std::exception_ptr error = failureOf(
            [&] { admitted = scope_.plan->resumeAssessmentActivity(scope_.setId, *taskId, trimmedId); });
        if (!error && admitted) {
            error = failureOf([&] {
                AssessmentPlanAdmission(scope_).presentAdmittedQuiz(*admitted, *taskId, plannedPhotoId, context);
            });
        }
        // Runs on success, failure and an empty answer alike, and before launchPlanTaskQuiz()
        // makes a token of its own, so the two do not overlap.
        clearToken();
        if (error) {
            blocked(error);
            return;
        }
        // Nothing admitted is not an error: the launch falls through to the plan task or the
        // standalone quiz.
        if (admitted)
            return;
    }

    // match is tested first because the launch takes its id from it, which may differ from taskId
    // above when the requested task is not in the plan.
    if (match && PlannedQuizDeepLinkPolicy::decide(planned, requested, quizPlanTaskId, quizSpecHash, match, trimmedId)
                     == PlannedQuizDeepLinkDecision::allowCurrentPlan) {
        // No offered task or dashboard launch is passed, so this launch has no direct start and
        // goes from the journal to the read of the artifact.
        AssessmentPlanTaskLaunch(scope_).launchPlanTaskQuiz({
            .taskId = match->id,
            .observedProgressResetGeneration = generation,
            .photoAnswerQuestionId = plannedPhotoId,
        });
        return;
    }

    // A planned quiz that the policy does not let through the plan is still opened, on its own;
    // the log entry records that.
    if (planned) {
        FeatureLog::Fields logged = base;
        logged.insert(QStringLiteral("planTaskId"), quizPlanTaskId.value_or(QString()));
        logged.insert(QStringLiteral("currentTaskStatus"), match ? match->status.raw : QStringLiteral("nil"));
        FeatureLog::info(QStringLiteral("quiz.deeplink.planned_opened_standalone"), logged);
    }
    // No plan task id is set, so the host does not treat the attempt as planned and does not start
    // it by itself on that account.
    const AssessmentOpenQuiz open{
        .quizId = trimmedId,
        .observedProgressResetGeneration = generation,
        .photoAnswerQuestionId = photoId,
    };
    onModel(scope_.state, [&open](AssessmentSessionState& state) { state.setOpenQuiz(open); });
    FeatureLog::Fields presented = base;
    presented.insert(QStringLiteral("photoAnswerQuestionId"), orNil(photoId));
    FeatureLog::info(QStringLiteral("quiz.deeplink.present"), presented);
    onModel(scope_.state, [](AssessmentSessionState& state) { state.setLaunchMessage(std::nullopt); });
}

} // namespace sorvel
