/*
 * Sends the onboarding answers on a worker while the reminders step is already on screen.
 * submitFlow claims the submission, rechecks study options and materials, then starts
 * performSubmission and waits on a SaveOutcome shared with it. handleRemindersFlow settles the
 * notification permission and waits on the same outcome through finish, which hands over to the
 * workspace. Model state is read and changed in onModel turns with the slow calls between them, so
 * a later turn must expect that the draft or the attempt number has moved on.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingSubmission.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowSupport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include <QCoreApplication>

namespace sorvel {

using Step = OnboardingStep;
using SaveOutcome = OnboardingSubmission::SaveOutcome;

// Holds copies and shared pointers rather than references into the model, because
// performSubmission may still be running after the model is gone.
struct OnboardingSubmission::Submission {
    OnboardingAnswers answers;
    std::optional<OnboardingTutor> tutor;
    QList<QUrl> stagedCopies{};
    std::shared_ptr<OnboardingRepository> repository;
    std::shared_ptr<OnboardingDraftRepository> drafts;
    QString stagingRoot;
};

// The result is stored under the mutex, so a waiter cannot test the condition, miss the
// notification and sleep on. It is not cleared afterwards, so a wait that starts late returns at
// once.
void SaveOutcome::finish(Result result)
{
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    finished_.notify_all();
}

SaveOutcome::Result SaveOutcome::wait()
{
    const auto token = currentCancellationToken();
    // finish() is the only other source of a notification, so without this a cancelled wait would
    // sleep until the server call ended.
    const auto wake = wakeOnCancel(token, mutex_, finished_);
    std::unique_lock lock(mutex_);
    // The predicate also covers spurious wake-ups. When a result and a cancellation are both
    // there, the result is returned and nothing is thrown.
    finished_.wait(lock, [&] { return result_.has_value() || (token && token->isCancelled()); });
    if (!result_)
        throw CancellationError();
    return *result_;
}

OnboardingSubmission::OnboardingSubmission(OnboardingFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

bool OnboardingSubmission::reminderPermissionState() const
{
    return pushStatus_ == QLatin1String("authorized") || pushStatus_ == QLatin1String("provisional");
}

TaskHandle OnboardingSubmission::submit()
{
    return home_.spawn([part = Guard(this)] { submitFlow(part); });
}

TaskHandle OnboardingSubmission::handleReminders(OnboardingRemindersControl control)
{
    return home_.spawn([part = Guard(this), control] { handleRemindersFlow(part, control); });
}

void OnboardingSubmission::clearError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

void OnboardingSubmission::submitFlow(const Guard& part)
{
    // Test and claim happen in one turn, so a second press during a submission gets false and ends
    // without touching the error or the step.
    const bool started = onModel(part, [](OnboardingSubmission& submission) {
        if (submission.isSubmitting_)
            return false;
        submission.isSubmitting_ = true;
        submission.errorMessage_.reset();
        emit submission.changed();
        return true;
    });
    if (!started)
        return;
    // Gives the claim back when a recheck refuses. The recheck has by then set the step and the
    // message, so only the flag is left to reset.
    const auto stop = [&] {
        onModel(part, [](OnboardingSubmission& submission) {
            submission.isSubmitting_ = false;
            emit submission.changed();
        });
    };
    // Study options are checked first, and a refusal there skips the materials check, so one
    // message is set. An empty selection needs no catalogue and passes straight on.
    if (onModel(part, [](OnboardingSubmission& submission) { return !submission.home_.draft().studyOptionSelections.isEmpty(); })
        && !recheckStudyOptions(part)) {
        stop();
        return;
    }
    if (onModel(part, [](OnboardingSubmission& submission) { return !submission.home_.draft().materialBatch().isEmpty(); })
        && !recheckMaterials(part)) {
        stop();
        return;
    }

    // The status is read before the reminders step shows, so that step starts with a known
    // permission state. Without a service, or when the read fails, it stays empty, which
    // reminderPermissionState() reports as not permitted.
    const auto permissions =
        onModel(part, [](OnboardingSubmission& submission) { return submission.home_.dependencies().pushPermissionService; });
    std::optional<QString> status;
    if (permissions)
        bestEffort("onboarding.reminders.status", [&] { status = permissions->authorizationStatus(); });

    struct Started {
        std::shared_ptr<SaveOutcome> outcome;
        Step returnStep;
    };
    const Started run = onModel(part, [&](OnboardingSubmission& submission) {
        OnboardingFlowPort& home = submission.home_;
        submission.pushStatus_ = status;
        // Must be read before showStep() below, or a failed submission would return the learner to
        // the reminders step.
        const Step returnStep = home.currentStep();
        auto outcome = std::make_shared<SaveOutcome>();
        // A previous submission's outcome is let go, not cancelled.
        submission.save_ = outcome;
        // Changes in the same turn as save_, so the number and the outcome belong together. A
        // reminders action that began at attempt 1 finds 2 after a resubmission, and finish() then
        // gives it no outcome to hand over.
        ++submission.saveAttempt_;
        // Releasing the model does not stop it: the answers it sends settle the draft either way.
        home.spawnOutliving([guard = Guard(&submission), outcome, sent = submission.submissionOf()] {
            performSubmission(guard, sent, outcome);
        });
        // A control still marked as running belongs to an earlier attempt, whose action will no
        // longer reset it once the number has changed.
        submission.remindersRunning_.reset();
        home.showStep(Step::reminders);
        emit submission.changed();
        return Started{outcome, returnStep};
    });
    // Blocks this worker, not the GUI thread. isSubmitting_ stays true meanwhile, which keeps a
    // second submission out.
    const SaveOutcome::Result result = run.outcome->wait();
    onModel(part, [&](OnboardingSubmission& submission) {
        // A failure brings back the step the learner came from, with the message. A success leaves
        // the step alone, since the handover belongs to the reminders action.
        if (!result.succeeded) {
            submission.home_.showStep(run.returnStep);
            submission.errorMessage_ = result.failure;
        }
        submission.isSubmitting_ = false;
        emit submission.changed();
    });
}

bool OnboardingSubmission::recheckStudyOptions(const Guard& part)
{
    const auto repository =
        onModel(part, [](OnboardingSubmission& submission) { return submission.home_.dependencies().onboardingRepository; });
    QList<OnboardingStudyOption> catalogue;
    // An unreachable catalogue lets the server decide.
    if (!repository || failureOf([&] { catalogue = repository->studyOptions(); }))
        return true;
    // The selections are read from the draft in this turn, after the fetch, so a choice made
    // during the fetch is reconciled too.
    return onModel(part, [&](OnboardingSubmission& submission) {
        OnboardingFlowPort& home = submission.home_;
        QList<OnboardingStudySelection> reconciled =
            OnboardingStudySelection::reconciled(home.draft().studyOptionSelections, catalogue);
        // An unchanged count is taken to mean that every choice still exists: the reconciled
        // entries are stored and submission goes on. With 3 choices and 2 left after reconciling,
        // the shorter list is applied, the materials step returns and the submission stops.
        if (reconciled.size() == home.draft().studyOptionSelections.size()) {
            home.editDraft([&](OnboardingDraft& draft) { draft.studyOptionSelections = std::move(reconciled); });
            return true;
        }
        const QDateTime now = home.now();
        home.editDraft([&](OnboardingDraft& draft) {
            draft.applyStudyOptionSelections(std::move(reconciled), now, home.services().zone);
        });
        home.showStep(Step::materials);
        home.saveDraft();
        submission.errorMessage_ = QCoreApplication::translate(
            "Onboarding", "A study option is no longer available. Choose your study options again.");
        emit submission.changed();
        return false;
    });
}

bool OnboardingSubmission::recheckMaterials(const Guard& part)
{
    struct Context {
        std::optional<QString> setId;
        std::shared_ptr<SetFilesRepository> setFiles;
    };
    const Context context = onModel(part, [](OnboardingSubmission& submission) {
        const OnboardingFlowPort& home = submission.home_;
        return Context{home.draft().firstUploadedSetId(), home.dependencies().setFilesRepository};
    });
    // With no uploaded subject or no repository there is nothing to compare, so the submission
    // goes on. A failed fetch below is treated the same way.
    if (!context.setId || !context.setFiles)
        return true;
    QList<SetFile> files;
    if (failureOf([&] { files = context.setFiles->fetchSetFilesWithPlanConfig(*context.setId); }))
        return true;
    return onModel(part, [&](OnboardingSubmission& submission) {
        OnboardingFlowPort& home = submission.home_;
        QList<SetFile> matched;
        for (const OnboardingMaterialFile& file : home.draft().materialBatch()) {
            // A file without a hash cannot be found on the server. Skipping it leaves the matched
            // list shorter than the batch, which lets the submission through below.
            if (!file.fileHash)
                continue;
            const auto found = std::find_if(files.begin(), files.end(), [&](const SetFile& f) { return f.id == *file.fileHash; });
            if (found != files.end())
                matched.append(*found);
        }
        // Stops the learner only when the whole batch is known to the server and its study sources
        // have all failed. In a batch of 3 with 2 matches the third file is still open, so the
        // submission passes.
        if (matched.size() != home.draft().materialBatch().size() || !SetFile::allStudySourcesFailed(matched))
            return true;
        // The materials step gets the list that led to the refusal, so what it shows agrees with
        // the message set below.
        home.setPreparationFiles(files);
        home.editDraft([](OnboardingDraft& draft) { draft.materialPreparationComplete = false; });
        home.showStep(Step::materials);
        home.saveDraft();
        submission.errorMessage_ = QCoreApplication::translate(
            "Onboarding", "We couldn't find study material in your upload. Add the PDF you study from to continue.");
        emit submission.changed();
        return false;
    });
}

std::optional<OnboardingCompletionDestination> OnboardingSubmission::destination(const OnboardingResponse& response,
                                                                                 const OnboardingAnswers& answers)
{
    // Order is priority: the loop below returns at the first candidate that is not blank, so
    // appending in another order changes which subject opens.
    QList<std::optional<QString>> candidates;
    candidates.append(response.tovo ? response.tovo->focusSubjectId : std::nullopt);
    candidates.append(answers.firstUploadedSetId);
    for (const OnboardingSubjectSchedule& schedule : answers.courseSchedules)
        candidates.append(schedule.subjectId);
    for (const auto& candidate : candidates) {
        const auto setId = nonEmptyTrimmed(candidate);
        if (!setId)
            continue;
        // The planner setting outranks the subject. With it off, first upload "s1" opens on
        // quizzes, while a focus subject "s2" opens on documents.
        SubjectTab tab = SubjectTab::documents;
        if (answers.aiStudyPlannerEnabled == true)
            tab = SubjectTab::home;
        else if (answers.firstUploadedSetId && *setId == *answers.firstUploadedSetId)
            tab = SubjectTab::quizzes;
        return OnboardingCompletionDestination{.setId = *setId, .tab = tab};
    }
    return std::nullopt;
}

// Reads the live draft, so it has to run inside a model turn. submitFlow calls it in the turn that
// starts the send, so later edits do not reach the answers sent.
OnboardingSubmission::Submission OnboardingSubmission::submissionOf() const
{
    const OnboardingDraft& draft = home_.draft();
    Submission submission{.answers = draft.makeAnswers(home_.now(), home_.services().zone),
                          .tutor = draft.makeTutor(),
                          .repository = home_.dependencies().onboardingRepository,
                          .drafts = home_.dependencies().draftRepository,
                          .stagingRoot = home_.services().stagingRoot};
    for (const OnboardingMaterialFile& file : draft.materialBatch())
        submission.stagedCopies.append(file.localURL);
    return submission;
}

// Works from the copied submission and needs the model only for the last flags. The order matters:
// the server accepts first, then the local copies and the draft go, and the waiters are told last.
void OnboardingSubmission::performSubmission(const Guard& part, const Submission& submission,
                                             const std::shared_ptr<SaveOutcome>& outcome)
{
    OnboardingResponse response;
    const std::exception_ptr failure = failureOf([&] {
        if (!submission.repository)
            throw SorvelError::notConfigured(QStringLiteral("Onboarding"));
        response = submission.repository->submitOnboarding(submission.answers, submission.tutor);
    });
    // Returns before any cleanup, so the draft and the staged copies are still there for another
    // attempt. A missing repository arrives here too, as the error thrown above.
    if (failure) {
        outcome->finish({.succeeded = false, .failure = FeatureLog::userMessage(failure)});
        return;
    }
    // Answers returned by the server take precedence over the ones sent when the destination is
    // chosen.
    const OnboardingAnswers& answers = response.answers ? *response.answers : submission.answers;
    const auto where = destination(response, answers);
    // The paths come back from the stored draft: only regular files inside the staging folder go.
    for (const QUrl& copy : submission.stagedCopies)
        OnboardingStagingFolder::deleteStagedCopy(submission.stagingRoot, copy);
    // The server has the answers: the draft goes whether or not the screen still shows, and in the
    // same turn the model stops saving it.
    settle(part, [&](OnboardingSubmission* self) {
        // Comes before the null check because the stored draft must also go when the model no
        // longer exists.
        if (submission.drafts)
            submission.drafts->clearDraft();
        if (!self)
            return;
        self->submitted_ = true;
        self->home_.stopUploadIdentityPoll();
    });
    // Last on purpose: whoever wakes from wait() finds the draft cleared and, if the model is
    // alive, submitted_ set.
    outcome->finish({.succeeded = true, .destination = where});
}

void OnboardingSubmission::finish(const Guard& part, int attempt)
{
    // A stale attempt gets null and ends here, without waiting on a submission it did not start
    // from.
    const auto outcome = onModel(part, [&](OnboardingSubmission& submission) {
        return attempt == submission.saveAttempt_ ? submission.save_ : nullptr;
    });
    if (!outcome)
        return;
    const SaveOutcome::Result result = outcome->wait();
    // Nothing to report here: submitFlow waits on the same outcome and shows the failure.
    if (!result.succeeded)
        return;
    onModel(part, [&](OnboardingSubmission& submission) {
        // Two reminders actions of one attempt can wait on the same outcome and both wake with
        // success. The first sets the flag and the second stops here.
        if (submission.handedOff_)
            return;
        submission.handedOff_ = true;
        submission.home_.handOver(result.destination);
    });
}

void OnboardingSubmission::handleRemindersFlow(const Guard& part, OnboardingRemindersControl control)
{
    struct Action {
        int attempt;
        std::shared_ptr<PushPermissionService> permissions;
        std::shared_ptr<PushNotificationRepository> push;
        bool permitted;
        NotificationPreferences preferences;
    };
    // Marks the control as running and copies what the slow calls need in one turn, so the attempt
    // number, the permission and the preferences fit together.
    const Action action = onModel(part, [&](OnboardingSubmission& submission) {
        const OnboardingFlowPort& home = submission.home_;
        submission.remindersRunning_ = control;
        emit submission.changed();
        return Action{submission.saveAttempt_, home.dependencies().pushPermissionService,
                      home.dependencies().pushNotificationRepository, submission.reminderPermissionState(),
                      NotificationPreferences{.studyRemindersEnabled = true,
                                              .deadlineNudgesEnabled = true,
                                              .paceAlertsEnabled = true,
                                              .reminderHourLocal = home.reminderHour(),
                                              .timezone = QString::fromUtf8(home.services().zone.id())}};
    });
    if (control == OnboardingRemindersControl::primary && action.permissions && action.push) {
        // A permission already held skips the system prompt. If the request fails, this stays
        // false and the preferences are not sent.
        bool granted = action.permitted;
        if (!granted)
            bestEffort("onboarding.reminders.permission", [&] { granted = action.permissions->requestAuthorization(); });
        if (granted) {
            // The learner turned reminders on: they are registered and saved even when onboarding
            // closes meanwhile.
            outOfCancellation([&] {
                bestEffort("onboarding.reminders.register", [&] { action.permissions->registerForRemoteNotifications(); });
                // A failed update is logged and goes no further, so it does not keep the learner
                // from the handover.
                if (const std::exception_ptr failure = failureOf([&] { action.push->updatePreferences(action.preferences); }))
                    FeatureLog::warn(QStringLiteral("onboarding.reminders.preferences.failed"),
                                     {{QStringLiteral("error"), FeatureLog::errorText(failure)}});
            });
        }
    }
    // Runs for either choice, so declining reminders also waits for the answers and hands over.
    finish(part, action.attempt);
    onModel(part, [&](OnboardingSubmission& submission) {
        // After a resubmission the running control belongs to the newer attempt, and resetting it
        // here would free its buttons too early.
        if (submission.saveAttempt_ != action.attempt)
            return;
        submission.remindersRunning_.reset();
        emit submission.changed();
    });
}

} // namespace sorvel
