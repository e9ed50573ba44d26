/*
 * Claims a plan task's open key, then walks the launch through stages that either end it or hand
 * on to the next: the journal's admission, a direct start, one read of the artifact, a request to
 * prepare it, and a poll. Run holds the server inputs and refers to the context that
 * launchPlanTaskQuiz() made for the claim. The session state is reached through onModel(), and
 * after a server call comes back that state is asked again whether the launch is still wanted.
 * Unless the flow is cancelled, the claim is released once Run has ended.
 */
#include "SorvelPlaces/Assessment/AssessmentPlanTaskLaunch.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Plan/PlanQuizLaunchBeacons.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelPlaces/Assessment/AssessmentPlanAdmission.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("Assessment", text); }

using Seconds = PlanQuizLaunchBeacons::Seconds;

// One launch, from its claim to its end; every `return` is the end.
class Run {
public:
    Run(const AssessmentLaunchScope& scope, const AssessmentPlanTaskLaunch::Request& request,
        PlanQuizLaunchContext& context, const QString& openKey)
        : scope_(scope), request_(request), context_(context), openKey_(openKey), admission_(scope)
    {
        // One random id serves the whole launch: the start input keeps it whichever stage comes to
        // start the quiz, and the preparation sends it with ":artifact" added, so the two requests
        // differ yet can be matched.
        const QString requestId = QStringLiteral("ios-plan-task-start-") + randomUuidText(*scope.random).toLower();
        startInput_ = StartPlanTaskInput{
            .startedAt = std::nullopt,
            .clientStartedAt = scope.clock->now().toUTC().toString(Qt::ISODate),
            .clientSource = QStringLiteral("iosQuizzesTabPlanLaunch"),
            .clientRequestId = requestId,
            .observedProgressResetGeneration = request.observedProgressResetGeneration,
        };
        // With waitForGeneration false the answer may come before there is a quiz to open, so the
        // waiting is left to poll().
        prepareInput_ = PreparePlanTaskQuizArtifactInput{
            .reason = QStringLiteral("launch"),
            .force = false,
            .waitForGeneration = false,
            .observedProgressResetGeneration = request.observedProgressResetGeneration,
            .clientRequestId = requestId + QStringLiteral(":artifact"),
        };
    }

    // A false or empty answer from a stage ends the launch. startDirectly() also answers true when
    // it has nothing to start from, and fastCheck() when its read failed, so prepare() must not
    // assume that either of them reached the server.
    void operator()()
    {
        if (!openAdmitted())
            return;
        // The journal lookup takes time, so a launch that was overtaken meanwhile stops here,
        // before it starts the task.
        if (!admission_.isCurrent(context_))
            return;
        if (!startDirectly())
            return;
        if (!fastCheck())
            return;
        const std::optional<QString> taskId = prepare();
        if (taskId)
            poll(*taskId);
    }

private:
    // The task id is a parameter because poll() logs the id that prepare() resolved, while the
    // earlier stages log the requested one.
    FeatureLog::Fields fields(const QString& taskId) const { return {{QStringLiteral("setId"), scope_.setId},
                                                                     {QStringLiteral("taskId"), taskId}}; }

    // Both conditions are read in one visit to the model, so they describe the same moment. The
    // answer can go out of date straight afterwards, which is why the stages ask again after a
    // wait instead of keeping it.
    bool isWanted() const
    {
        return onModel(scope_.state, [this](AssessmentSessionState& state) {
            return state.isCurrentPlanLaunch(context_) && !state.values().cancelledPlanOpenKeys.contains(openKey_);
        });
    }

    // The preparation's and the poll's failure: silent once the task is cancelled.
    void failWith(const std::exception_ptr& error) const
    {
        checkCancellation();
        FeatureLog::Fields logged = fields(request_.taskId);
        logged.insert(QStringLiteral("error"), FeatureLog::errorText(error));
        FeatureLog::error(QStringLiteral("quiz.plan.prepare.error"), logged);
        admission_.setMessage(context_, FeatureLog::userMessage(error));
    }

    // An admission the plan journal holds opens at once; false ends the launch.
    bool openAdmitted() const
    {
        std::optional<PlanTaskStartResult> admitted;
        // No quiz id goes along, since a tap on a task names none; AssessmentQuizLinkLaunch passes
        // the id of its quiz in the same place.
        std::exception_ptr error = failureOf(
            [&] { admitted = scope_.plan->resumeAssessmentActivity(scope_.setId, request_.taskId, std::nullopt); });
        // A lookup that failed is not the same as one that found nothing: the failure ends the
        // launch with a message, and only the empty answer lets the later stages run. A failure to
        // present a found admission joins the same message path below.
        if (!error && !admitted)
            return true;
        if (!error)
            error = failureOf([&] {
                admission_.presentAdmittedQuiz(*admitted, request_.taskId, request_.photoAnswerQuestionId, context_);
            });
        if (error)
            admission_.setMessage(context_, AssessmentPlanAdmission::planLaunchFailureMessage(error));
        return false;
    }

    // A direct start from the offered task or the dashboard; true goes on to the fast check.
    bool startDirectly() const
    {
        // The offered task is asked first, and the dashboard launch only when that gave no
        // decision. With neither, the launch goes on to the fast check without a message or a log
        // entry.
        std::optional<PlanQuizLaunchPolicy::DirectLaunch> direct;
        if (request_.offeredTask)
            direct = PlanQuizLaunchPolicy::decide(*request_.offeredTask, request_.taskId);
        if (!direct && request_.dashboardLaunch)
            direct = PlanQuizLaunchPolicy::decideDashboardLaunch(*request_.dashboardLaunch);
        if (!direct)
            return true;
        FeatureLog::Fields logged = fields(request_.taskId);
        logged.insert(QStringLiteral("quizId"), direct->quizId);
        FeatureLog::info(QStringLiteral("quiz.plan.direct.start"), logged);
        const PlanQuizLaunchOutcome outcome = admission_.startPlannedQuiz(
            direct->quizId, request_.taskId, startInput_, request_.photoAnswerQuestionId, context_);
        // Of the outcomes, needsArtifact alone means that there is still work to do; with another
        // one the admission has settled the launch. The second test stops a launch that was
        // cancelled or replaced during the start, so that it does not write "Preparing" over newer
        // text.
        if (outcome != PlanQuizLaunchOutcome::needsArtifact || !isWanted())
            return false;
        FeatureLog::info(QStringLiteral("quiz.plan.direct.needs_artifact"), fields(request_.taskId));
        admission_.setMessage(context_, say("Preparing plan quiz..."));
        return true;
    }

    // Reads the artifact once; true goes on to prepare it.
    bool fastCheck() const
    {
        PlanTaskArtifactResponse reply;
        // A failed read is not fatal here: it is logged as a warning, and a launch that is still
        // current goes on to prepare(), which asks the server anew. In poll() the same failure
        // ends the launch.
        if (const auto error = failureOf([&] { reply = scope_.plan->fetchQuizArtifact(scope_.setId, request_.taskId); })) {
            FeatureLog::Fields logged = fields(request_.taskId);
            logged.insert(QStringLiteral("error"), FeatureLog::errorText(error));
            FeatureLog::warn(QStringLiteral("quiz.plan.fastcheck.failed"), logged);
            return admission_.isCurrent(context_);
        }
        if (!isWanted())
            return false;
        FeatureLog::Fields logged = fields(request_.taskId);
        logged.insert(QStringLiteral("taskIdSpace"), planTaskIdShape(request_.taskId));
        logged.insert(QStringLiteral("status"), reply.status.raw);
        logged.insert(QStringLiteral("quizId"), reply.quizId.value_or(QString()));
        FeatureLog::info(QStringLiteral("quiz.plan.fastcheck.result"), logged);
        const PlanQuizLaunchOutcome outcome =
            admission_.openReadyPlanQuiz(reply, request_.taskId, startInput_, request_.photoAnswerQuestionId, context_);
        if (outcome == PlanQuizLaunchOutcome::presented)
            FeatureLog::info(QStringLiteral("quiz.plan.fastcheck.opened"), fields(request_.taskId));
        return outcome == PlanQuizLaunchOutcome::needsArtifact && admission_.isCurrent(context_);
    }

    // Asks the server to prepare the artifact; the task id to poll, or none when the launch ended.
    std::optional<QString> prepare()
    {
        // startDirectly() may have shown this text already, but a launch that had no direct start
        // arrives here without it.
        admission_.setMessage(context_, say("Preparing plan quiz..."));
        FeatureLog::info(QStringLiteral("quiz.plan.prepare.start"), fields(request_.taskId));
        PlanTaskQuizArtifactPreparationResult result;
        if (const auto error = failureOf([&] {
                result = scope_.plan->preparePlanTaskQuizArtifact(scope_.setId, request_.taskId, prepareInput_);
            })) {
            failWith(error);
            return std::nullopt;
        }
        if (!isWanted())
            return std::nullopt;
        // The server may answer under another task id than the one asked for. When the answer
        // cannot be reconciled with the request there is no id, and the launch ends with a message
        // instead of opening a quiz that may belong to another task.
        const std::optional<QString> taskId = result.resolvedTaskId(request_.taskId);
        if (!taskId) {
            FeatureLog::Fields logged = fields(request_.taskId);
            logged.insert(QStringLiteral("canonicalTaskId"), result.canonicalTaskId.value_or(QStringLiteral("nil")));
            logged.insert(QStringLiteral("requestedTaskId"), result.requestedTaskId.value_or(QStringLiteral("nil")));
            FeatureLog::error(QStringLiteral("quiz.plan.prepare.identity_conflict"), logged);
            admission_.setMessage(
                context_, say("The prepared quiz did not match its plan task. Return to the plan and try again."));
            return std::nullopt;
        }
        // This must come before the admission below, which sends startInput_ with the start. When
        // the server names no generation the one from the request stays. It is also the reason why
        // prepare() is not const while the other stages are.
        if (result.task && result.task->observedProgressResetGeneration)
            startInput_.observedProgressResetGeneration = result.task->observedProgressResetGeneration;
        FeatureLog::Fields logged = fields(request_.taskId);
        logged.insert(QStringLiteral("canonicalTaskId"), *taskId);
        logged.insert(QStringLiteral("superseded"), result.superseded ? QStringLiteral("true") : QStringLiteral("false"));
        logged.insert(QStringLiteral("status"), result.artifactResponse.status.raw);
        logged.insert(QStringLiteral("quizId"), result.artifactResponse.quizId.value_or(QString()));
        FeatureLog::info(QStringLiteral("quiz.plan.prepare.result"), logged);
        // The preparation's answer can already carry a ready quiz, which then opens without a
        // poll. From here on the resolved id is used, and it is also the one returned for poll()
        // to fetch by.
        const PlanQuizLaunchOutcome outcome = admission_.openReadyPlanQuiz(
            result.artifactResponse, *taskId, startInput_, request_.photoAnswerQuestionId, context_);
        if (outcome != PlanQuizLaunchOutcome::needsArtifact)
            return std::nullopt;
        return taskId;
    }

    // Reads the artifact until it opens, fails, turns stale or the time is up. Fetches follow the
    // back-off slots; a plan change brings the next one forward, but never within 1 s of the last.
    void poll(const QString& taskId) const
    {
        admission_.setMessage(context_, say("Generating quiz from your plan..."));
        const std::shared_ptr<PlanQuizLaunchBeacons> beacons = PlanQuizLaunchBeacons::create();
        const TaskHandle watcher = beacons->start(scope_.plan->planBeacons(scope_.setId));
        // Covers the many returns below and an exception as well, so the subscription to plan
        // changes ends with the poll.
        const auto stopWatching = qScopeGuard([&watcher] { watcher.cancel(); });
        const std::shared_ptr<Clock> clock = scope_.clock;
        const PlanQuizLaunchBeacons::Now now = [clock] { return Seconds(clock->uptime()); };
        // Negative durations are raised to zero, so a moment already past means no sleep.
        // Cancellation is swallowed at this point because a beacon ends a sleep in the same way;
        // the isWanted() test after the wait is what ends an unwanted launch.
        const PlanQuizLaunchBeacons::Sleep sleep = [clock](Seconds duration) {
            try {
                clock->sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(duration, Seconds(0))));
            } catch (const CancellationError&) {
                // A beacon or the launch's end cut the sleep short; the wait looks at why.
            }
        };
        // These values let the first fetch go out at once. With started at 100 s, the slot ends at
        // 100 and lastFetch is 99, so the earliest allowed fetch, lastFetch + 1, is also 100.
        const Seconds started = now();
        Seconds slotEnd = started;
        Seconds lastFetch = started - Seconds(1);
        // Counts the fetches made on a slot; those woken by a beacon are left out, so a burst of
        // plan changes does not lengthen the back-off.
        qint64 polls = 0;
        for (;;) {
            const PlanQuizLaunchBeacons::Wake wake = beacons->waitForWake(slotEnd, lastFetch + Seconds(1), now, sleep);
            if (!isWanted())
                return;
            // Taken before the fetch, so the 1 s gap runs from start to start: after a fetch that
            // lasted 3 s the gap has already passed.
            lastFetch = now();
            PlanTaskArtifactResponse reply;
            if (const auto error = failureOf([&] { reply = scope_.plan->fetchQuizArtifact(scope_.setId, taskId); })) {
                watcher.cancel();
                failWith(error);
                return;
            }
            if (!isWanted())
                return;
            const bool byBeacon = wake == PlanQuizLaunchBeacons::Wake::beacon;
            // The number of the slot fetch that is due, logged for 1, 10, 20 and so on, and for
            // each beacon. After three slot fetches a beacon logs attempt 4, and the slot fetch
            // that follows is attempt 4 too.
            const qint64 attempt = polls + 1;
            if (attempt == 1 || attempt % 10 == 0 || byBeacon) {
                FeatureLog::info(QStringLiteral("quiz.plan.prepare.poll"),
                                 {{QStringLiteral("setId"), scope_.setId},
                                  {QStringLiteral("taskId"), taskId},
                                  {QStringLiteral("attempt"), QString::number(attempt)},
                                  {QStringLiteral("wake"), byBeacon ? QStringLiteral("beacon") : QStringLiteral("slot")},
                                  {QStringLiteral("status"), reply.status.raw},
                                  {QStringLiteral("quizId"), reply.quizId.value_or(QStringLiteral("nil"))},
                                  {QStringLiteral("hasArtifact"), reply.artifact ? QStringLiteral("true") : QStringLiteral("false")}});
            }
            // The admission sees the reply before the status is judged, so a failed or stale
            // status counts only when there was nothing to open.
            const PlanQuizLaunchOutcome outcome =
                admission_.openReadyPlanQuiz(reply, taskId, startInput_, request_.photoAnswerQuestionId, context_);
            if (outcome != PlanQuizLaunchOutcome::needsArtifact)
                return;
            const PlanTaskArtifactStatusCase status = reply.status.value;
            if (status == PlanTaskArtifactStatusCase::failed || status == PlanTaskArtifactStatusCase::stale) {
                FeatureLog::warn(QStringLiteral("quiz.plan.prepare.failed"), fields(taskId));
                admission_.setMessage(context_, status == PlanTaskArtifactStatusCase::stale
                                                    ? say("This quiz changed and is being regenerated. Try again shortly.")
                                                    : say("Plan quiz generation failed. Try again from the plan task."));
                return;
            }
            // A beacon's fetch leaves polls and slotEnd as they were, so the planned slot still
            // comes, and the time limit is checked after slot fetches only.
            if (byBeacon)
                continue;
            ++polls;
            // polls is already raised, so the first call passes 1. The elapsed time counts from
            // the start of the poll, with the fetches included; an empty delay means that the time
            // is up.
            const auto delay = PlanTaskQuizArtifactPollPolicy::nextDelaySeconds(polls, now() - started);
            if (!delay) {
                FeatureLog::warn(QStringLiteral("quiz.plan.prepare.timeout"), fields(taskId));
                admission_.setMessage(context_, say("Quiz generation is still running. Pull to refresh shortly."));
                return;
            }
            // The next slot is measured from now, after the reply, not from the start of the
            // fetch. If the reply is handled at 102.5 s and the delay is 2 s, the slot ends at
            // 104.5 s.
            slotEnd = now() + Seconds(*delay);
        }
    }

    // The first four members are references to objects owned by launchPlanTaskQuiz() or its
    // caller, so a Run must not outlive that call.
    const AssessmentLaunchScope& scope_;
    const AssessmentPlanTaskLaunch::Request& request_;
    PlanQuizLaunchContext& context_;
    const QString& openKey_;
    const AssessmentPlanAdmission admission_;
    StartPlanTaskInput startInput_;
    PreparePlanTaskQuizArtifactInput prepareInput_;
};

} // namespace

AssessmentPlanTaskLaunch::AssessmentPlanTaskLaunch(AssessmentLaunchScope scope) : scope_(std::move(scope)) {}

void AssessmentPlanTaskLaunch::launchPlanTaskQuiz(const Request& request) const
{
    // The fresh token tells this launch from an earlier one for the same task, which would
    // otherwise have an equal task id and perhaps an equal generation.
    PlanQuizLaunchContext context{
        .token = QUuid::fromString(randomUuidText(*scope_.random)),
        .taskId = request.taskId,
        .tappedAt = request.tappedAt.value_or(scope_.clock->now()),
        .tappedGeneration = request.observedProgressResetGeneration,
        .offeredTask = request.offeredTask,
        .dashboardLaunch = request.dashboardLaunch,
    };
    QString openKey;
    // The test for a duplicate and the claim share one visit to the model, so that a second tap
    // cannot be let in between them. The key is filled in here because the later release must name
    // the same one.
    const bool claimed = onModel(scope_.state, [&](AssessmentSessionState& state) {
        openKey = state.planOpenKey(request.taskId);
        if (state.isPlanTaskAlreadyOpen(request.taskId)) {
            FeatureLog::info(QStringLiteral("quiz.plan.deeplink.duplicate_ignored"),
                             {{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("taskId"), request.taskId}});
            return false;
        }
        state.claimPlanLaunch(openKey, context);
        return true;
    });
    if (!claimed)
        return;
    Run run(scope_, request, context, openKey);
    // An unforeseen failure still releases the claim, so the host does not wait for ever.
    bestEffort("quiz.plan.launch", run);
    // A cancelled flow leaves the claim alone: the host dropped it when it cancelled the launch.
    onModel(scope_.state, [&](AssessmentSessionState& state) { state.releasePlanLaunch(openKey, context); });
}

} // namespace sorvel
