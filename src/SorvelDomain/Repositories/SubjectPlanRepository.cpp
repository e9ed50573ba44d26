/*
 * Supplies the fallback behaviour of the subject plan and planner home repositories. Defaults fall
 * into three groups: some forward to a simpler required operation and wrap its snapshot in a
 * richer result, some answer with an empty or neutral value, and the rest throw because the
 * feature is not configured. Forwarding goes through virtual calls, so an implementation that
 * overrides the simpler operation changes the richer one as well. No state is kept here.
 */
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Shared by the four settings writes so that they fail alike. The argument is a fixed key and,
// unlike the names given for task start and admission, is not translated.
SorvelError settingsNotConfigured()
{
    return SorvelError::notConfigured(QStringLiteral("learning-plan-config"));
}

SorvelError sectionScheduleNotConfigured()
{
    return SorvelError::notConfigured(QStringLiteral("section-schedule"));
}

SorvelError studyFocusesNotConfigured()
{
    return SorvelError::notConfigured(QStringLiteral("study-focuses"));
}

// A result carrying the snapshot and the progress-reset stamp it was taken at.
template <class Result>
Result stampedWith(std::optional<SubjectPlanSnapshot> snapshot)
{
    Result result;
    // Without a snapshot there is nothing to copy, and the stamp fields keep the values that
    // Result gives them by default.
    if (snapshot) {
        result.progressResetGeneration = snapshot->progressResetGeneration;
        result.progressResetAt = snapshot->progressResetAt;
    }
    // The move comes last because the stamp fields are read from the snapshot above.
    result.snapshot = std::move(snapshot);
    return result;
}

// Sets nothing but the snapshot; the other fields stay at their defaults, which tells callers that
// no receipt came with it.
PlanTaskCompletionResult completionOf(const std::optional<SubjectPlanSnapshot>& snapshot)
{
    PlanTaskCompletionResult result;
    result.snapshot = snapshot;
    return result;
}

} // namespace

QList<DoneTodayItem> SubjectPlanRepository::fetchDoneToday(const QString&)
{
    throw SorvelError::validation(QCoreApplication::translate("sorvel", "Completed tasks are unavailable."));
}

PlanSnapshotReadResult SubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    return stampedWith<PlanSnapshotReadResult>(fetchPlanSnapshot(setId, projectionOnly));
}

bool SubjectPlanRepository::planReadIsCurrent(const QString&)
{
    return false;
}

Channel<std::monostate> SubjectPlanRepository::planBeacons(const QString&)
{
    Channel<std::monostate> beacons;
    // Closed before it is handed out, since nothing here would ever feed it or close it later.
    beacons.close();
    return beacons;
}

std::optional<PlanTaskCompletionResult>
SubjectPlanRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                               const std::optional<CompletePlanTaskInput>& input)
{
    // The returned optional is filled even when completeTask gives no snapshot, so callers have to
    // check the snapshot inside the result as well. An error from completeTask passes through
    // unchanged.
    return completionOf(completeTask(setId, taskId, input));
}

std::optional<PlanTaskCompletionResult>
SubjectPlanRepository::finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                      const QString& attemptId,
                                                      const FinalizePlanTaskAttemptInput& input)
{
    // As with completeTaskWithReceipt, a result is present even when its snapshot is empty.
    return completionOf(finalizeAttempt(setId, taskId, attemptId, input));
}

std::optional<PlanTaskStartResult> SubjectPlanRepository::startTask(const QString&, const QString&,
                                                                    const std::optional<StartPlanTaskInput>&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Plan task start"));
}

std::optional<PlanTaskStartResult>
SubjectPlanRepository::admitAssessmentActivity(const QString&, const QString&, const AssessmentActivityAdmissionInput&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Activity assessment admission"));
}

std::optional<QString> SubjectPlanRepository::planQuizRefusal() const { return std::nullopt; }

std::optional<QString> SubjectPlanRepository::planBuildRefusal(const QString&) const { return std::nullopt; }

std::optional<QString> SubjectPlanRepository::narrationRefusal() const { return std::nullopt; }

std::optional<QString> SubjectPlanRepository::focusRebuildRefusal() const { return std::nullopt; }

std::optional<PlanTaskStartResult> SubjectPlanRepository::resumeAssessmentActivity(const QString&, const QString&,
                                                                                   const std::optional<QString>&)
{
    // Answers with nothing instead of throwing as admitAssessmentActivity does: having no
    // acknowledged admission to resume is an ordinary answer.
    return std::nullopt;
}

std::optional<SubjectPlanSnapshot> SubjectPlanRepository::skipTask(const QString& setId, const QString& taskId,
                                                                   std::optional<qint64>)
{
    // The argument count selects the required overload. The observed generation is dropped without
    // being compared, so an implementation that depends on it must override this one.
    return skipTask(setId, taskId);
}

std::optional<SubjectPlanSnapshot> SubjectPlanRepository::recompute(const QString& setId, bool, bool)
{
    return recomputePlan(setId);
}

LearningPlanSettingsSnapshot SubjectPlanRepository::fetchLearningPlanSettings(const QString&)
{
    // Reading succeeds with a value-initialised snapshot although the settings writes throw, so a
    // successful read does not show that settings can be saved.
    return {};
}

LearningPlanSettingsSnapshot SubjectPlanRepository::updateLearningPlanSettings(const QString&, qint64,
                                                                               const LearningPlanConfigUpdate&)
{
    throw settingsNotConfigured();
}

LearningPlanSettingsSnapshot SubjectPlanRepository::updateTargetNewCardsPerDay(const QString&, qint64, qint64)
{
    throw settingsNotConfigured();
}

void SubjectPlanRepository::updateLearningPlanSchedule(const QString&, const QString&, const std::optional<QString>&,
                                                       const QString&)
{
    throw settingsNotConfigured();
}

void SubjectPlanRepository::anchorLearningPlanBasis(const QString&, const LearningPlanBasis&, const QString&)
{
    throw settingsNotConfigured();
}

PlanProgressResetResult SubjectPlanRepository::resetProgressWithBarrier(const QString& setId)
{
    // Goes through the virtual resetProgress, then copies the stamp out of the snapshot it
    // returned. An empty snapshot gives a result without a copied stamp.
    return stampedWith<PlanProgressResetResult>(resetProgress(setId));
}

PlanProgressResetResult SubjectPlanRepository::resetProgressWithBarrier(const QString& setId, const QString&)
{
    // The chain runs from here to the overload without an id and on to resetProgress, so
    // overriding that middle overload serves both forms. The operation id goes no further than
    // this call.
    return resetProgressWithBarrier(setId);
}

PlanTaskQuizArtifactPreparationResult
SubjectPlanRepository::preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                   const PreparePlanTaskQuizArtifactInput& input)
{
    // Only a missing reason becomes "launch"; one that is present but empty is passed on as it is.
    // The force flag stays optional, so an unset value remains distinct from false.
    return prepareQuizArtifact(setId, taskId, input.reason.value_or(QStringLiteral("launch")), input.force);
}

PlanTaskArtifactResponse SubjectPlanRepository::getNarrationArtifactForPage(const QString&, const QString&, qint64)
{
    return {};
}

QList<SectionScheduleSource> SubjectPlanRepository::fetchSectionSchedules(const QString&)
{
    throw sectionScheduleNotConfigured();
}

QList<SectionScheduleSource> SubjectPlanRepository::saveSectionSchedule(const QString&,
                                                                        const QList<SectionSchedulePatch>&)
{
    throw sectionScheduleNotConfigured();
}

// Does nothing, which keeps the promise never to fail for implementations without a journal.
void SubjectPlanRepository::replayPendingStudyWork() {}

CoverageUnitsResponse SubjectPlanRepository::fetchCoverageUnits(const QString&)
{
    throw SorvelError::notConfigured(QStringLiteral("coverage-units"));
}

PlanActivityResult SubjectPlanRepository::recordPlanActivity(const QString&, const PlanActivityRequest&)
{
    throw SorvelError::notConfigured(QStringLiteral("plan-activity"));
}

StudyFocuses SubjectPlanRepository::fetchStudyFocuses(const QString&)
{
    throw studyFocusesNotConfigured();
}

StudyFocuses SubjectPlanRepository::saveStudyFocuses(const QString&, const StudyFocusesWrite&)
{
    throw studyFocusesNotConfigured();
}

std::optional<SubjectPlanSnapshot> SubjectPlanRepository::fetchPlan(const QString& setId)
{
    // Not virtual: implementations change its result through fetchPlanSnapshot.
    return fetchPlanSnapshot(setId, false);
}

// Both interfaces declare this method with the same signature, so a class that implements both can
// answer for the two with a single override.
std::optional<QString> PlannerHomeRepository::planQuizRefusal() const { return std::nullopt; }

std::optional<PlannerTodayResponse> PlannerHomeRepository::fetchPlannerToday(const std::optional<QString>&)
{
    return std::nullopt;
}

Channel<PlannerHomeResponse> PlannerHomeRepository::watchPlannerHome(const QString& date, const QString& timeZone,
                                                                     const std::optional<PlannerHomeResponse>&)
{
    // Selects the required overload with two parameters. The home already read is not passed on,
    // so an implementation that wants to skip reading it again must override this overload.
    return watchPlannerHome(date, timeZone);
}

} // namespace sorvel
