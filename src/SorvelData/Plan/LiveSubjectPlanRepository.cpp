/*
 * Carries the plan operations of one user to PlanAPI and its task, schedule and artifact parts,
 * and hands their replies back, in places cut down to the snapshot. Nothing is queued or retried
 * here: a failed write reaches the caller as the exception the API threw. Two reads do more: a
 * read with barrier is entered in a ledger before and after the request, and the plan settings
 * come straight from the document database, with the local cache as second source. Watches run in
 * session classes, which get a context built from the same API, user id, clock and ledger. The
 * environment's optional parts are settled in the constructor or on use.
 */
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"

#include "SorvelData/APIs/PlanArtifactsAPI.h"
#include "SorvelData/APIs/PlanSchedulesAPI.h"
#include "SorvelData/APIs/PlanTasksAPI.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentStores/SetDocumentPlanFields.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QCoreApplication>

namespace sorvel {

// Fills the gaps of the environment once, so the methods below can dereference the ledger and the
// random source without a null check.
LiveSubjectPlanRepository::LiveSubjectPlanRepository(PlanAPI api, QString uid, LiveSubjectPlanRepositoryEnvironment environment)
    : api_(std::move(api)), uid_(std::move(uid)), environment_(std::move(environment))
{
    // Both clock callbacks are a precondition. Q_ASSERT checks them in debug builds only, so
    // whoever builds the environment has to supply them.
    Q_ASSERT(environment_.pacingClock.now && environment_.pacingClock.after);
    // Repositories built without a ledger of their own all account in the one shared ledger; pass
    // a separate one to keep their reads apart.
    if (!environment_.ledger)
        environment_.ledger = PlanReadLedger::shared();
    // newOperationId() dereferences this source for each reset that comes without an id.
    if (!environment_.random)
        environment_.random = RandomSource::system();
}

// The environment's services win. The choice is made on each call, so HostedServices::shared() is
// not touched as long as the environment brings its own.
const HostedServices& LiveSubjectPlanRepository::hostedServices() const
{
    return environment_.hostedServices ? *environment_.hostedServices : HostedServices::shared();
}

// Builds a fresh context per watch. The services are passed by address without ownership, so they
// have to live as long as the watch uses them.
PlanWatchContext LiveSubjectPlanRepository::watchContext() const
{
    // The id is trimmed here exactly as in planReadIsCurrent(); if only one of them trimmed, an id
    // with stray blanks would name two different users.
    return PlanWatchContext{
        .api = api_,
        .uid = uid_.trimmed(),
        .hostedServices = &hostedServices(),
        .completionPhases = environment_.completionPhases,
        .clock = environment_.pacingClock,
        .ledger = environment_.ledger,
    };
}

// ---- reads ----

QList<DoneTodayItem> LiveSubjectPlanRepository::fetchDoneToday(const QString& setId) { return api_.fetchDoneToday(setId); }

// Bypasses the ledger and drops the reply's reset generation. A caller that has to compare
// generations needs fetchPlanWithBarrier().
std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::fetchPlanSnapshot(const QString& setId, bool projectionOnly)
{
    return api_.fetchPlan(setId, projectionOnly).snapshot;
}

// Turns a reply into what the ledger records about it. A reply without its own generation whose
// snapshot has generation 3 and inputs revision 12 gives resetGeneration 3 and the tuple {3, 12}.
PlanReadCoverage LiveSubjectPlanRepository::readCoverage(const PlanSnapshotReadResult& reply)
{
    PlanReadCoverage coverage;
    // The reply's own generation comes first, then the snapshot's, then 0. With 4 on the reply and
    // 3 on the snapshot the result is 4.
    coverage.resetGeneration =
        reply.progressResetGeneration.value_or(reply.snapshot ? reply.snapshot->progressResetGeneration.value_or(0) : 0);
    // The tuple takes the generation chosen above, not the snapshot's own, so both parts of the
    // coverage agree. Without a snapshot or a revision, plan keeps its default.
    if (reply.snapshot && reply.snapshot->inputsRevision)
        coverage.plan = PlanTuple{coverage.resetGeneration, *reply.snapshot->inputsRevision};
    return coverage;
}

// Each beginRead() is matched by one finishRead(), whether the request succeeds or throws. Keep
// that pairing when adding an early return.
PlanSnapshotReadResult LiveSubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    PlanReadLedger& ledger = *environment_.ledger;
    // Must come before the request, so the ledger knows of the read while it is under way.
    ledger.beginRead(setId);
    PlanSnapshotReadResult reply;
    try {
        reply = api_.fetchPlan(setId, projectionOnly);
    } catch (...) {
        // A failed read, cancelled ones included, is closed with no coverage: it proves nothing
        // about which plan was seen. The bare throw then passes on the original exception with its
        // type intact.
        ledger.finishRead(setId, std::nullopt);
        throw;
    }
    // Stands outside the try block, so an exception thrown from here on cannot lead to a second
    // finishRead() for the same read.
    ledger.finishRead(setId, readCoverage(reply));
    return reply;
}

Channel<SubjectPlanSnapshot> LiveSubjectPlanRepository::watchPlan(const QString& setId)
{
    return SubjectPlanWatchSession::watchPlan(watchContext(), setId);
}

bool LiveSubjectPlanRepository::planReadIsCurrent(const QString& setId)
{
    return SubjectPlanWatchSession::hasFreshCoverage(uid_.trimmed(), setId);
}

Channel<std::monostate> LiveSubjectPlanRepository::planBeacons(const QString& setId)
{
    return SubjectPlanWatchSession::watchBeacons(watchContext(), setId);
}

// ---- completions, starts and skips ----

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::completeTask(const QString& setId, const QString& taskId,
                                                                          const std::optional<CompletePlanTaskInput>& input)
{
    // The result is empty both when there is no reply and when the reply has no snapshot. Callers
    // that must tell these apart use completeTaskWithReceipt().
    const std::optional<PlanTaskCompletionResult> reply = completeTaskWithReceipt(setId, taskId, input);
    return reply ? reply->snapshot : std::nullopt;
}

std::optional<PlanTaskCompletionResult>
LiveSubjectPlanRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                   const std::optional<CompletePlanTaskInput>& input)
{
    // A missing input is sent as a default-constructed one, whereas startTask() and
    // startNextTask() pass the missing value on as it is.
    return api_.tasks().completeTask(setId, taskId, input.value_or(CompletePlanTaskInput{}));
}

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::finalizeAttempt(const QString& setId, const QString& taskId,
                                                                             const QString& attemptId,
                                                                             const FinalizePlanTaskAttemptInput& input)
{
    // As with completeTask(), no reply and a reply without a snapshot look the same to the caller.
    const std::optional<PlanTaskCompletionResult> reply = finalizeTaskAttemptWithReceipt(setId, taskId, attemptId, input);
    return reply ? reply->snapshot : std::nullopt;
}

std::optional<PlanTaskCompletionResult>
LiveSubjectPlanRepository::finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                          const QString& attemptId, const FinalizePlanTaskAttemptInput& input)
{
    return api_.tasks().finalizeRunAssessment(setId, taskId, attemptId, input);
}

std::optional<PlanTaskStartResult> LiveSubjectPlanRepository::startTask(const QString& setId, const QString& taskId,
                                                                       const std::optional<StartPlanTaskInput>& input)
{
    return api_.tasks().startTask(setId, taskId, input);
}

std::optional<PlanTaskStartResult>
LiveSubjectPlanRepository::admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                   const AssessmentActivityAdmissionInput& input)
{
    return api_.tasks().admitActivityAssessment(setId, activityId, input);
}

std::optional<PlanTaskStartResult> LiveSubjectPlanRepository::startNextTask(const QString& setId,
                                                                           const std::optional<StartNextPlanTaskInput>& input)
{
    return api_.tasks().startNext(setId, input);
}

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId)
{
    // No generation is claimed here. A caller that knows which progress reset its screen was based
    // on should use the overload below, which passes that number along.
    return api_.tasks().skipTask(setId, taskId, std::nullopt);
}

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId,
                                                                      std::optional<qint64> observedProgressResetGeneration)
{
    return api_.tasks().skipTask(setId, taskId, observedProgressResetGeneration);
}

// ---- recompute, settings and resets ----

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::recomputePlan(const QString& setId)
{
    // The flags are force = true and preserveTodayTasks = false, so this equals recompute(setId,
    // true, false).
    return api_.recomputePlan(setId, true, false);
}

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::recompute(const QString& setId, bool force, bool preserveTodayTasks)
{
    return api_.recomputePlan(setId, force, preserveTodayTasks);
}

// Works from its parameters alone and uses no member. It throws when the services or the user are
// missing, when the set is not found, and when the cache read fails too.
LearningPlanSettingsSnapshot LiveSubjectPlanRepository::readLearningPlanSettings(const HostedServices& services,
                                                                                 const QString& uid, const QString& setId)
{
    const QString user = uid.trimmed();
    // firestore() is asked only once the services are configured. No database and a blank id end
    // in the same error; an id of two spaces trims to empty and stops here, before a path with an
    // empty segment is built.
    const std::shared_ptr<DocumentDatabase> database = services.isConfigured() ? services.firestore() : nullptr;
    if (!database || user.isEmpty())
        throw FirebaseBootstrap::notConfiguredError();
    // The path is userFlashcardSets/<user>/flashcardSets/<setId>. Only the user id is trimmed;
    // setId is used as given.
    const DocumentPath path = CollectionPath(QStringLiteral("userFlashcardSets"))
                                  .document(user)
                                  .collection(QStringLiteral("flashcardSets"))
                                  .document(setId);
    // The lambda lets the snapshot be const although it may come from either of two reads.
    const DocumentSnapshot snapshot = [&] {
        try {
            return database->get(path, DocumentSource::server);
        } catch (const CancellationError&) {
            // This handler stands before the broader one because the first match wins: a cancelled
            // read has to end as cancelled, not go on to the cache.
            throw;
        } catch (const std::exception&) {
            // The server could not answer: this session's local copy may.
            return database->get(path, DocumentSource::cache);
        }
    }();
    // No fields means the read worked but found no document, whichever source answered. That is
    // reported as a validation error, apart from a failed read, and it guards the dereference
    // below.
    if (!snapshot.fields)
        throw SorvelError::validation(QCoreApplication::translate("Plan", "Flashcard set not found"));
    return decodeSetDocumentPlanFields(*snapshot.fields);
}

LearningPlanSettingsSnapshot LiveSubjectPlanRepository::fetchLearningPlanSettings(const QString& setId)
{
    return readLearningPlanSettings(hostedServices(), uid_, setId);
}

LearningPlanSettingsSnapshot LiveSubjectPlanRepository::updateLearningPlanSettings(const QString& setId,
                                                                                   qint64 expectedPlannerInputRevision,
                                                                                   const LearningPlanConfigUpdate& config)
{
    PlanSchedulesAPI::UpdateLearningPlanSettingsInput input;
    input.setId = setId;
    // Negative revisions are raised to 0 while others pass unchanged: -1 becomes 0, 7 stays 7.
    input.expectedPlannerInputRevision = std::max<qint64>(expectedPlannerInputRevision, 0);
    // Only the config is filled in. The daily card target stays at its default, since
    // updateTargetNewCardsPerDay() sends it through the same call.
    input.learningPlanConfig = config;
    return api_.schedules().updateLearningPlanSettings(input);
}

LearningPlanSettingsSnapshot LiveSubjectPlanRepository::updateTargetNewCardsPerDay(const QString& setId,
                                                                                   qint64 expectedPlannerInputRevision,
                                                                                   qint64 targetNewCardsPerDay)
{
    PlanSchedulesAPI::UpdateLearningPlanSettingsInput input;
    input.setId = setId;
    input.expectedPlannerInputRevision = std::max<qint64>(expectedPlannerInputRevision, 0);
    // The mirror case of updateLearningPlanSettings(): the target is set and the config left at
    // its default. The number goes out unchecked, so range limits are not enforced here.
    input.targetNewCardsPerDay = targetNewCardsPerDay;
    return api_.schedules().updateLearningPlanSettings(input);
}

void LiveSubjectPlanRepository::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                           const std::optional<QString>& reviewStartDate,
                                                           const QString& timeZone)
{
    api_.schedules().updateLearningPlanSchedule(setId, examDate, reviewStartDate, timeZone);
}

void LiveSubjectPlanRepository::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                                        const QString& timeZone)
{
    api_.schedules().anchorLearningPlanBasis(setId, basis, timeZone);
}

// Draws a new id on every call, so two resets made without an id go out as two different
// operations.
QString LiveSubjectPlanRepository::newOperationId() const { return randomUuidText(*environment_.random); }

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::resetProgress(const QString& setId)
{
    return api_.resetProgress(setId, newOperationId()).snapshot;
}

PlanProgressResetResult LiveSubjectPlanRepository::resetProgressWithBarrier(const QString& setId)
{
    // To repeat a reset under the same id, use the overload below and keep the id; calling this
    // one again draws another.
    return api_.resetProgress(setId, newOperationId());
}

PlanProgressResetResult LiveSubjectPlanRepository::resetProgressWithBarrier(const QString& setId,
                                                                           const QString& clientOperationId)
{
    // The id is sent exactly as given, with no trimming and no replacement for an empty one.
    return api_.resetProgress(setId, clientOperationId);
}

std::optional<SubjectPlanSnapshot> LiveSubjectPlanRepository::requestMoreTasks(const QString& setId)
{
    return api_.requestMoreTasks(setId);
}

std::optional<CoverageActivityResult> LiveSubjectPlanRepository::reportCoverageActivity(const QString& setId,
                                                                                       const CoverageActivityRequest& request)
{
    return api_.artifacts().reportCoverageActivity(setId, request);
}

// ---- artifacts ----

PlanTaskArtifactResponse LiveSubjectPlanRepository::fetchQuizArtifact(const QString& setId, const QString& taskId)
{
    return api_.artifacts().fetchTaskQuizArtifact(setId, taskId);
}

PlanTaskQuizArtifactPreparationResult LiveSubjectPlanRepository::prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                                                     const QString& reason,
                                                                                     std::optional<bool> force)
{
    PreparePlanTaskQuizArtifactInput input;
    // An empty reason counts as not given and leaves the input's default in place.
    if (!reason.isEmpty())
        input.reason = reason;
    // An unset force stays unset in the request, unlike in prepareNarrationArtifact(), where it
    // becomes false.
    input.force = force;
    return api_.artifacts().prepareTaskQuizArtifact(setId, taskId, input);
}

PlanTaskQuizArtifactPreparationResult
LiveSubjectPlanRepository::preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                       const PreparePlanTaskQuizArtifactInput& input)
{
    // The input goes out untouched, so an empty reason set by the caller is not filtered as it is
    // in prepareQuizArtifact().
    return api_.artifacts().prepareTaskQuizArtifact(setId, taskId, input);
}

PlanTaskArtifactResponse LiveSubjectPlanRepository::fetchNarrationArtifact(const QString& setId, const QString& taskId)
{
    return api_.artifacts().fetchTaskNarrationArtifact(setId, taskId);
}

PlanTaskArtifactResponse LiveSubjectPlanRepository::prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                                             const QString& reason, std::optional<bool> force)
{
    PlanArtifactsAPI::PreparePlanTaskNarrationArtifactInput input;
    if (!reason.isEmpty())
        input.reason = reason;
    // The narration input gets a definite value: unset and false both send false, and only an
    // explicit true forces.
    input.force = force.value_or(false);
    return api_.artifacts().prepareTaskNarrationArtifact(setId, taskId, input);
}

PlanTaskArtifactResponse LiveSubjectPlanRepository::getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                                                qint64 pageIndex)
{
    // Looks the narration up by file and page instead of by task. The index is passed on without a
    // range check or an offset.
    return api_.artifacts().fetchNarrationByPage(setId, fileHash, pageIndex);
}

// ---- schedules, coverage and focuses ----

QList<SectionScheduleSource> LiveSubjectPlanRepository::fetchSectionSchedules(const QString& setId)
{
    return api_.schedules().fetchSectionStructure(setId);
}

QList<SectionScheduleSource> LiveSubjectPlanRepository::saveSectionSchedule(const QString& setId,
                                                                           const QList<SectionSchedulePatch>& sections)
{
    return api_.schedules().saveSectionSchedule(setId, sections);
}

CoverageUnitsResponse LiveSubjectPlanRepository::fetchCoverageUnits(const QString& setId)
{
    return api_.artifacts().fetchCoverageUnits(setId);
}

PlanActivityResult LiveSubjectPlanRepository::recordPlanActivity(const QString& setId, const PlanActivityRequest& activity)
{
    return api_.artifacts().reportPlanActivity(setId, activity);
}

StudyFocuses LiveSubjectPlanRepository::fetchStudyFocuses(const QString& setId) { return api_.schedules().fetchPlanStructure(setId); }

StudyFocuses LiveSubjectPlanRepository::saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write)
{
    return api_.schedules().saveStudyFocuses(setId, write);
}

// ---- planner home ----

namespace {
// Separates null from empty: QString() becomes nullopt, while QString("") is not null and is
// passed on as an empty text. Testing isEmpty() instead would merge the two.
std::optional<QString> present(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

PlannerHomeResponse LiveSubjectPlanRepository::fetchPlannerHome(const QString& date, const QString& timeZone)
{
    // Date and time zone go through the same conversion as in the watch below, so a fetch and a
    // watch with equal arguments ask for the same thing.
    return api_.fetchPlannerHome(present(date), present(timeZone));
}

Channel<PlannerHomeResponse> LiveSubjectPlanRepository::watchPlannerHome(const QString& date, const QString& timeZone)
{
    // Starts the watch with no earlier response; a caller that already holds one passes it to the
    // overload below.
    return watchPlannerHome(date, timeZone, std::nullopt);
}

Channel<PlannerHomeResponse> LiveSubjectPlanRepository::watchPlannerHome(const QString& date, const QString& timeZone,
                                                                        const std::optional<PlannerHomeResponse>& initial)
{
    return PlannerHomeWatchSession::watch(watchContext(), present(date), present(timeZone), initial);
}

std::optional<PlannerTodayResponse> LiveSubjectPlanRepository::fetchPlannerToday(const std::optional<QString>& timeZone)
{
    // The time zone is already optional here, so present() is not needed and the value goes
    // through as it is.
    return api_.fetchPlannerToday(timeZone);
}

} // namespace sorvel
