/*
 * Decides how a quiz attempt resumes and writes the chosen record back into the model.
 * beginResume() gathers the local snapshot together with either a prefetched server read or the
 * authority for one still to be made. finishResume() then tries the server's attempt, falls back
 * on the local snapshot and otherwise starts fresh. Reset epoch, revision, session id and reset
 * generation decide which record counts. Both sources are restored through restoreAttemptState(),
 * whose steps depend on their order.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptRestore.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorRecords.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

QuizAttemptRestore::QuizAttemptRestore(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptRestore::~QuizAttemptRestore() = default;

// Looks under the plan task's scope first. For an attached attempt the result is empty when the
// stored session or epoch differs from the attachment, so answers of another run are not resumed.
// This is more than a read: an adopted snapshot is saved again under the task.
std::optional<QuizProgressSnapshot> QuizAttemptRestore::loadLocalProgress()
{
    const auto& progress = inputs_.dependencies.progressRepository;
    const std::optional<QString> hash = model_.progressArtifactHash();
    std::optional<QuizProgressSnapshot> snapshot =
        progress->loadPlanTaskProgress(inputs_.setId, inputs_.quizId, inputs_.planTaskId, hash);
    const auto& context = inputs_.plannedQuizContext;
    const std::optional<PlanTaskAttemptAttachment> attachment = context ? context->attachment : std::nullopt;
    if (!snapshot && attachment) {
        // Progress saved before the attempt was tied to its plan task moves under the task's scope.
        std::optional<QuizProgressSnapshot> unscoped =
            progress->loadPlanTaskProgress(inputs_.setId, inputs_.quizId, std::nullopt, hash);
        if (!unscoped)
            unscoped = progress->loadProgress(inputs_.setId, inputs_.quizId);
        // Adoption needs all of these: no plan task recorded yet, the same session, the same epoch
        // (a missing one counts as 0) and the same reset generation. A snapshot at epoch 1 is not
        // moved to an attachment at epoch 2.
        if (unscoped && !unscoped->planTaskId && unscoped->sessionId == attachment->attemptSessionId &&
            unscoped->attemptResetEpoch.value_or(0) == attachment->attemptResetEpoch &&
            unscoped->observedProgressResetGeneration == attachment->progressResetGeneration) {
            unscoped->planTaskId = inputs_.planTaskId;
            unscoped->artifactSpecHash = hash;
            progress->saveProgress(*unscoped);
            snapshot = std::move(unscoped);
        }
    }
    if (snapshot && attachment
        && (snapshot->sessionId != attachment->attemptSessionId
            || snapshot->attemptResetEpoch != attachment->attemptResetEpoch))
        return std::nullopt;
    return snapshot;
}

// Has three outcomes. Without questions the plan is settled at once in preparation; a prefetch
// supplies both records and needs no read; otherwise readNeeded tells the caller to read under
// plan.authority. The time is taken once here and reused by finishResume().
QuizAttemptRestore::ResumePlan QuizAttemptRestore::beginResume(std::optional<QuizAttemptPrefetch> prefetch)
{
    ResumePlan plan{.nowMs = nowMs()};
    if (model_.orderedQuestions().isEmpty()) {
        model_.setPhase(QuizAttemptPhase::preparation);
        model_.clocks().markStarted(plan.nowMs);
        plan.settled = true;
        return plan;
    }
    if (prefetch) {
        plan.local = std::move(prefetch->localSnapshot);
        plan.read = std::move(prefetch->read);
        return plan;
    }
    plan.local = loadLocalProgress();
    plan.readNeeded = true;
    plan.earlier = model_.loading().takePreloadedAttempt();
    // The snapshot's own epoch goes before the model's: with the snapshot at 3 and the model at 2,
    // the read is made under 3. With neither known it is 0.
    const qint64 epoch = plan.local && plan.local->attemptResetEpoch ? *plan.local->attemptResetEpoch
                                                                     : state_.currentAttemptResetEpoch.value_or(0);
    plan.authority = QuizAttemptAuthorityContext(epoch, inputs_.sessionProgressResetGeneration);
    return plan;
}

void QuizAttemptRestore::finishResume(const ResumePlan& plan)
{
    const qint64 now = plan.nowMs;
    const auto& progress = inputs_.dependencies.progressRepository;
    const auto clearSaved = [&] {
        progress->clearPlanTaskProgress(inputs_.setId, inputs_.quizId, inputs_.planTaskId,
                                        model_.progressArtifactHash());
    };
    // This call can change things even when it returns nothing: it may hand the server's epoch to
    // the model and clear saved progress. It therefore has to run before the local checks below,
    // which read the current epoch.
    if (const auto recovery = remoteProgressRecovery(now, plan.local, plan.read)) {
        restoreAttemptState(recovery->snapshot, now);
        // Taken after the restore, because restoring the setup may have put the mode back to quiz
        // and the saved record should carry the mode really in use.
        const QuizProgressSnapshot saved = snapshotForSelectedMode(recovery->snapshot);
        if (recovery->shouldReplayLocalIntent) {
            progress->saveProgress(saved);
            if (state_.phase != QuizAttemptPhase::completed)
                model_.cursorSync().syncCursor(saved);
        } else if (state_.phase == QuizAttemptPhase::completed) {
            // The pending flag is read after the adoption. A completion that still waits for its
            // sync keeps its saved record; otherwise the local copy is no longer needed.
            model_.completion().adoptRecordedCompletion(
                recovery->completionSeal ? matchingCompletionSeal(*recovery->completionSeal) : std::nullopt);
            if (state_.completionPendingSync)
                progress->saveProgress(saved);
            else
                clearSaved();
        } else {
            progress->saveProgress(saved);
        }
        notify();
        return;
    }

    const auto& local = plan.local;
    if (!local) {
        startFresh(now);
        return;
    }
    // A missing generation counts as 0 on both sides, so none and 0 match. Progress from
    // generation 1 in a session at 2 is discarded.
    if (local->observedProgressResetGeneration.value_or(0) != inputs_.sessionProgressResetGeneration.value_or(0)) {
        clearSaved();
        startFresh(now);
        return;
    }
    const qint64 epoch = state_.currentAttemptResetEpoch.value_or(0);
    // With the model at epoch 2, a snapshot at 2 or 3 is current and one at 1 is not. A snapshot
    // without an epoch is current only while the model's is below 1.
    const bool current = local->attemptResetEpoch ? *local->attemptResetEpoch >= epoch : epoch < 1;
    if (!current) {
        startFresh(now);
        return;
    }
    restoreAttemptState(*local, now);
    if (state_.phase != QuizAttemptPhase::completed)
        model_.cursorSync().syncCursor(snapshotForSelectedMode(*local));
    notify();
}

// The same moment marks the clock and names an unplanned session, so a start at 5000 gives the
// session id "5000".
void QuizAttemptRestore::startFresh(qint64 now)
{
    model_.setPhase(QuizAttemptPhase::preparation);
    model_.clocks().markStarted(now);
    model_.session().nameFreshSession(now);
    notify();
}

// Gives the snapshot to restore, or nothing when there is no read, the attempt is of another plan
// run, the server holds no attempt or no canonical snapshot can be built. Differing local intent
// is tested first; after that the server's record leads.
std::optional<QuizAttemptRestore::RemoteProgressRecovery>
QuizAttemptRestore::remoteProgressRecovery(qint64 now, const std::optional<QuizProgressSnapshot>& local,
                                             const std::optional<QuizAttemptReadResult>& read)
{
    if (!read)
        return std::nullopt;
    const auto& attempt = read->attempt;
    const std::optional<qint64> serverEpoch =
        read->attemptResetEpoch ? read->attemptResetEpoch : (attempt ? attempt->attemptResetEpoch : std::nullopt);
    const auto& context = inputs_.plannedQuizContext;
    if (context && context->attachment) {
        // An attempt of another plan run is not this task's.
        const auto& attachment = *context->attachment;
        if (!attempt || attempt->cursor.sessionId != attachment.attemptSessionId ||
            serverEpoch != attachment.attemptResetEpoch)
            return std::nullopt;
    }
    // Placed after the plan check, so that the epoch of another plan run does not reach the model.
    model_.cursorSync().takeResetEpoch(serverEpoch);
    if (!attempt) {
        const qint64 latest = read->attemptResetEpoch.value_or(0);
        // The server knows of no attempt, so a snapshot older than its epoch has been overtaken by
        // a reset. Epoch 2 clears a snapshot at 1; one without an epoch is cleared from epoch 1 on
        // and kept at 0.
        if (local && (local->attemptResetEpoch ? *local->attemptResetEpoch < latest : latest >= 1))
            inputs_.dependencies.progressRepository->clearPlanTaskProgress(
                inputs_.setId, inputs_.quizId, inputs_.planTaskId, model_.progressArtifactHash());
        return std::nullopt;
    }
    if (local && localIntentDiffers(*local, *read)) {
        // The answers and position stay local. The check has already matched epoch and revision,
        // so this at most fills in an epoch the snapshot lacked while the server reports 0.
        QuizProgressSnapshot snapshot = *local;
        if (read->attemptResetEpoch)
            snapshot.attemptResetEpoch = read->attemptResetEpoch;
        if (attempt->revision)
            snapshot.acknowledgedRevision = attempt->revision;
        return RemoteProgressRecovery{.snapshot = snapshot, .shouldReplayLocalIntent = true};
    }
    const auto canonical = model_.cursorSync().canonicalProgressSnapshot(*read, now, local);
    if (!canonical)
        return std::nullopt;
    return RemoteProgressRecovery{.snapshot = canonical->snapshot,
                                  .shouldReplayLocalIntent = canonical->shouldReplayLocalIntent,
                                  .completionSeal = attempt->completionSeal};
}

// True only when both records describe the same attempt at the same revision and their cursors
// still differ. With revision 4 on both sides, a different cursor is unsent local work; with the
// server at 5, the server has moved on and the result is false. A missing revision or session id
// also gives false. Generations are compared without a default, so none and 0 differ here.
bool QuizAttemptRestore::localIntentDiffers(const QuizProgressSnapshot& local, const QuizAttemptReadResult& read) const
{
    if (!read.attempt)
        return false;
    const auto& attempt = *read.attempt;
    if (!local.acknowledgedRevision || local.acknowledgedRevision != attempt.revision)
        return false;
    const QString session = text::trimmed(local.sessionId);
    if (session.isEmpty() || !attempt.cursor.sessionId || session != text::trimmed(*attempt.cursor.sessionId))
        return false;
    const qint64 serverEpoch = read.attemptResetEpoch.value_or(attempt.attemptResetEpoch.value_or(0));
    if (local.attemptResetEpoch.value_or(0) != serverEpoch)
        return false;
    const std::optional<qint64> generation = attempt.plannerProgressResetGeneration
                                                 ? attempt.plannerProgressResetGeneration
                                                 : inputs_.sessionProgressResetGeneration;
    if (local.observedProgressResetGeneration != generation)
        return false;
    return QuizAttemptCursorRecords::signature(model_.cursorSync().remoteCursor(local))
        != QuizAttemptCursorRecords::signature(attempt.cursor);
}

// Timing is restored first because restoreSetup() uses the start time as the session id when the
// snapshot has none.
void QuizAttemptRestore::restoreAttemptState(const QuizProgressSnapshot& snapshot, qint64 now)
{
    model_.clocks().restoreTiming(snapshot, now);
    model_.session().restoreSetup(snapshot);

    model_.answers().restoreSheet(snapshot);

    model_.cursorSync().takeResetEpoch(snapshot.attemptResetEpoch);
    // A snapshot that was never acknowledged leaves the revision already known in place.
    model_.cursorSync().setCurrentAttemptRevision(snapshot.acknowledgedRevision ? snapshot.acknowledgedRevision
                                                            : state_.currentAttemptRevision);
    model_.navigation().restoreOrder(snapshot);

    const std::optional<QuizAttemptPhase> phase = fromRaw<QuizAttemptPhase>(snapshot.phase);
    if (snapshot.v < 2 || !phase) {
        // A snapshot of an older format knows only how far the learner got.
        const QList<QString> order = model_.questionOrderIds();
        // An unknown phase takes this path too. The attempt reopens in review at the saved index
        // and is persisted again at once.
        model_.setPhase(QuizAttemptPhase::reviewing);
        model_.navigation().restoreLegacyPosition(order, snapshot.index);
        model_.answers().loadDraft();
        model_.clocks().startTimer();
        model_.persistProgress();
        notify();
        return;
    }

    model_.setPhase(*phase);
    model_.navigation().restorePosition(snapshot, *phase);
    if (*phase == QuizAttemptPhase::completed) {
        // The clock holds the finished attempt's own time (its duration, else its active time).
        model_.completion().takeRecordedDuration(now);
        model_.completion().takeOutcome();
    }
    model_.answers().loadDraft();
    model_.clocks().startTimer();
    notify();
}

// Follows restoreSetup(), which turns test mode into quiz mode where tests are not allowed. The
// timer length belongs to test mode only: a 45-minute test snapshot that becomes a quiz loses its
// 45.
QuizProgressSnapshot QuizAttemptRestore::snapshotForSelectedMode(const QuizProgressSnapshot& snapshot) const
{
    if (snapshot.mode == state_.selectedMode)
        return snapshot;
    QuizProgressSnapshot adjusted = snapshot;
    adjusted.mode = state_.selectedMode;
    if (state_.selectedMode != QuizReviewMode::test)
        adjusted.timerDurationMinutes.reset();
    return adjusted;
}

// A seal must name both session and epoch, and both must match; a missing field counts as a
// mismatch. A missing or negative model epoch is read as 0, so a seal for epoch 0 fits a model
// that has none.
std::optional<QuizCompletionSeal> QuizAttemptRestore::matchingCompletionSeal(const QuizCompletionSeal& seal) const
{
    const qint64 epoch = std::max<qint64>(0, state_.currentAttemptResetEpoch.value_or(0));
    if (seal.attemptSessionId && *seal.attemptSessionId == state_.sessionId && seal.attemptResetEpoch &&
        *seal.attemptResetEpoch == epoch)
        return seal;
    return std::nullopt;
}

} // namespace sorvel

