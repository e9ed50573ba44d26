/*
 * Relays the subject plan and planner home operations to the inner repository that each class
 * holds in its own `base`; the two classes share no state. Each body is one virtual call to the
 * operation of the same name, and an overload goes to the matching overload. Nothing is cached,
 * retried, caught or locked on the way, so exceptions, waiting time and threading rules are those
 * of the inner repository.
 */
#include "SorvelDomain/Repositories/ForwardingSubjectPlanRepository.h"

namespace sorvel {

QList<DoneTodayItem> ForwardingSubjectPlanRepository::fetchDoneToday(const QString& setId)
{
    return base->fetchDoneToday(setId);
}

std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::fetchPlanSnapshot(const QString& setId, bool projectionOnly)
{
    return base->fetchPlanSnapshot(setId, projectionOnly);
}

// Goes straight to the inner operation and not by way of fetchPlanSnapshot, so a decorator that
// changes plan reads has to override both to keep them consistent.
PlanSnapshotReadResult ForwardingSubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    return base->fetchPlanWithBarrier(setId, projectionOnly);
}

// The channel is the one the inner repository returned, so values sent later do not pass through
// this object. A decorator that wants to see or change them must wrap the channel.
Channel<SubjectPlanSnapshot> ForwardingSubjectPlanRepository::watchPlan(const QString& setId)
{
    return base->watchPlan(setId);
}

// The answer concerns the inner repository. A decorator that serves plans from a store of its own
// has to override this too, or the answer says nothing about its copies.
bool ForwardingSubjectPlanRepository::planReadIsCurrent(const QString& setId)
{
    return base->planReadIsCurrent(setId);
}

// std::monostate has a single value, so an item on this channel carries no data beyond the fact
// that it arrived.
Channel<std::monostate> ForwardingSubjectPlanRepository::planBeacons(const QString& setId)
{
    return base->planBeacons(setId);
}

std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::completeTask(const QString& setId, const QString& taskId,
                                              const std::optional<CompletePlanTaskInput>& input)
{
    return base->completeTask(setId, taskId, input);
}

// Calls the receipt variant inside as well, since completeTask returns only a snapshot. An
// override of completeTask alone therefore does not see completions made this way.
std::optional<PlanTaskCompletionResult>
ForwardingSubjectPlanRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                         const std::optional<CompletePlanTaskInput>& input)
{
    return base->completeTaskWithReceipt(setId, taskId, input);
}

std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::finalizeAttempt(const QString& setId, const QString& taskId, const QString& attemptId,
                                                 const FinalizePlanTaskAttemptInput& input)
{
    return base->finalizeAttempt(setId, taskId, attemptId, input);
}

// Three ids of the same type stand side by side, so their order matters: with "s1", "t2", "a3",
// swapping the last two would still compile but ask for attempt "t2" of task "a3".
std::optional<PlanTaskCompletionResult>
ForwardingSubjectPlanRepository::finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                                const QString& attemptId,
                                                                const FinalizePlanTaskAttemptInput& input)
{
    return base->finalizeTaskAttemptWithReceipt(setId, taskId, attemptId, input);
}

std::optional<PlanTaskStartResult>
ForwardingSubjectPlanRepository::startTask(const QString& setId, const QString& taskId,
                                           const std::optional<StartPlanTaskInput>& input)
{
    return base->startTask(setId, taskId, input);
}

// The second argument is an activity id, where startTask and resumeAssessmentActivity take a task
// id. Both are QString, so the compiler does not catch a mix-up.
std::optional<PlanTaskStartResult>
ForwardingSubjectPlanRepository::admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                         const AssessmentActivityAdmissionInput& input)
{
    return base->admitAssessmentActivity(setId, activityId, input);
}

// Asked anew on each call, so a change in the inner answer shows at once.
std::optional<QString> ForwardingSubjectPlanRepository::planQuizRefusal() const { return base->planQuizRefusal(); }

std::optional<QString> ForwardingSubjectPlanRepository::planBuildRefusal(const QString& setId) const
{
    return base->planBuildRefusal(setId);
}

std::optional<QString> ForwardingSubjectPlanRepository::narrationRefusal() const { return base->narrationRefusal(); }

std::optional<QString> ForwardingSubjectPlanRepository::focusRebuildRefusal() const { return base->focusRebuildRefusal(); }

// This one belongs to the planner home class, so `base` is its PlannerHomeRepository. A refusal
// added by overriding the subject plan operation of the same name does not appear here; it has to
// be overridden in both places.
std::optional<QString> ForwardingPlannerHomeRepository::planQuizRefusal() const { return base->planQuizRefusal(); }

std::optional<PlanTaskStartResult>
ForwardingSubjectPlanRepository::resumeAssessmentActivity(const QString& setId, const QString& taskId,
                                                          const std::optional<QString>& quizId)
{
    return base->resumeAssessmentActivity(setId, taskId, quizId);
}

std::optional<PlanTaskStartResult>
ForwardingSubjectPlanRepository::startNextTask(const QString& setId, const std::optional<StartNextPlanTaskInput>& input)
{
    return base->startNextTask(setId, input);
}

std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId)
{
    return base->skipTask(setId, taskId);
}

// An empty generation still goes to the three-argument overload and is not folded into the shorter
// one, so the inner repository can tell "passed as empty" from "not passed".
std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId,
                                          std::optional<qint64> observedProgressResetGeneration)
{
    return base->skipTask(setId, taskId, observedProgressResetGeneration);
}

std::optional<SubjectPlanSnapshot> ForwardingSubjectPlanRepository::recomputePlan(const QString& setId)
{
    return base->recomputePlan(setId);
}

// Two neighbouring bools, so order is all that separates them: (true, false) forces without
// preserving today's tasks, and swapped it would preserve them without forcing.
std::optional<SubjectPlanSnapshot>
ForwardingSubjectPlanRepository::recompute(const QString& setId, bool force, bool preserveTodayTasks)
{
    return base->recompute(setId, force, preserveTodayTasks);
}

LearningPlanSettingsSnapshot ForwardingSubjectPlanRepository::fetchLearningPlanSettings(const QString& setId)
{
    return base->fetchLearningPlanSettings(setId);
}

// The expected revision is handed on, not compared here; any conflict is for the inner repository
// to detect.
LearningPlanSettingsSnapshot
ForwardingSubjectPlanRepository::updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config)
{
    return base->updateLearningPlanSettings(setId, expectedPlannerInputRevision, config);
}

// Both numbers are qint64. With revision 7 and target 20, a swap would compile and send revision
// 20 with a target of 7 cards.
LearningPlanSettingsSnapshot
ForwardingSubjectPlanRepository::updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay)
{
    return base->updateTargetNewCardsPerDay(setId, expectedPlannerInputRevision, targetNewCardsPerDay);
}

// The date and time zone strings are neither parsed nor normalised on the way.
void
ForwardingSubjectPlanRepository::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                            const std::optional<QString>& reviewStartDate,
                                                            const QString& timeZone)
{
    base->updateLearningPlanSchedule(setId, examDate, reviewStartDate, timeZone);
}

void ForwardingSubjectPlanRepository::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                                              const QString& timeZone)
{
    base->anchorLearningPlanBasis(setId, basis, timeZone);
}

std::optional<SubjectPlanSnapshot> ForwardingSubjectPlanRepository::resetProgress(const QString& setId)
{
    return base->resetProgress(setId);
}

PlanProgressResetResult ForwardingSubjectPlanRepository::resetProgressWithBarrier(const QString& setId)
{
    return base->resetProgressWithBarrier(setId);
}

// The operation id is neither made up nor remembered here. The shorter overload likewise passes
// none on instead of inventing one, so a caller that wants an id must supply it.
PlanProgressResetResult
ForwardingSubjectPlanRepository::resetProgressWithBarrier(const QString& setId, const QString& clientOperationId)
{
    return base->resetProgressWithBarrier(setId, clientOperationId);
}

std::optional<SubjectPlanSnapshot> ForwardingSubjectPlanRepository::requestMoreTasks(const QString& setId)
{
    return base->requestMoreTasks(setId);
}

std::optional<CoverageActivityResult>
ForwardingSubjectPlanRepository::reportCoverageActivity(const QString& setId, const CoverageActivityRequest& request)
{
    return base->reportCoverageActivity(setId, request);
}

PlanTaskArtifactResponse ForwardingSubjectPlanRepository::fetchQuizArtifact(const QString& setId, const QString& taskId)
{
    return base->fetchQuizArtifact(setId, taskId);
}

// `force` has three states, empty, false and true, and all three reach the inner repository.
// Reducing it with value_or(false) would lose the difference between the first two.
PlanTaskQuizArtifactPreparationResult
ForwardingSubjectPlanRepository::prepareQuizArtifact(const QString& setId, const QString& taskId, const QString& reason,
                                                     std::optional<bool> force)
{
    return base->prepareQuizArtifact(setId, taskId, reason, force);
}

PlanTaskQuizArtifactPreparationResult
ForwardingSubjectPlanRepository::preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                             const PreparePlanTaskQuizArtifactInput& input)
{
    return base->preparePlanTaskQuizArtifact(setId, taskId, input);
}

PlanTaskArtifactResponse
ForwardingSubjectPlanRepository::fetchNarrationArtifact(const QString& setId, const QString& taskId)
{
    return base->fetchNarrationArtifact(setId, taskId);
}

PlanTaskArtifactResponse
ForwardingSubjectPlanRepository::prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                          const QString& reason, std::optional<bool> force)
{
    return base->prepareNarrationArtifact(setId, taskId, reason, force);
}

// The page index is not shifted or range-checked, so the caller must count pages the way the inner
// repository does.
PlanTaskArtifactResponse
ForwardingSubjectPlanRepository::getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                             qint64 pageIndex)
{
    return base->getNarrationArtifactForPage(setId, fileHash, pageIndex);
}

QList<SectionScheduleSource> ForwardingSubjectPlanRepository::fetchSectionSchedules(const QString& setId)
{
    return base->fetchSectionSchedules(setId);
}

// An empty list is still sent on; there is no early return for having nothing to save.
QList<SectionScheduleSource>
ForwardingSubjectPlanRepository::saveSectionSchedule(const QString& setId, const QList<SectionSchedulePatch>& sections)
{
    return base->saveSectionSchedule(setId, sections);
}

// Runs on the calling thread and returns when the inner call does; nothing is queued here.
void ForwardingSubjectPlanRepository::replayPendingStudyWork()
{
    base->replayPendingStudyWork();
}

CoverageUnitsResponse ForwardingSubjectPlanRepository::fetchCoverageUnits(const QString& setId)
{
    return base->fetchCoverageUnits(setId);
}

PlanActivityResult
ForwardingSubjectPlanRepository::recordPlanActivity(const QString& setId, const PlanActivityRequest& activity)
{
    return base->recordPlanActivity(setId, activity);
}

StudyFocuses ForwardingSubjectPlanRepository::fetchStudyFocuses(const QString& setId)
{
    return base->fetchStudyFocuses(setId);
}

StudyFocuses ForwardingSubjectPlanRepository::saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write)
{
    return base->saveStudyFocuses(setId, write);
}

PlannerHomeResponse ForwardingPlannerHomeRepository::fetchPlannerHome(const QString& date, const QString& timeZone)
{
    return base->fetchPlannerHome(date, timeZone);
}

Channel<PlannerHomeResponse>
ForwardingPlannerHomeRepository::watchPlannerHome(const QString& date, const QString& timeZone)
{
    return base->watchPlannerHome(date, timeZone);
}

// An empty `initial` stays with this overload and does not fall back to the two-argument one.
Channel<PlannerHomeResponse>
ForwardingPlannerHomeRepository::watchPlannerHome(const QString& date, const QString& timeZone,
                                                  const std::optional<PlannerHomeResponse>& initial)
{
    return base->watchPlannerHome(date, timeZone, initial);
}

// An empty time zone is passed on as empty; no local zone is filled in.
std::optional<PlannerTodayResponse>
ForwardingPlannerHomeRepository::fetchPlannerToday(const std::optional<QString>& timeZone)
{
    return base->fetchPlannerToday(timeZone);
}

} // namespace sorvel
