/*
 * Keeps the onboarding draft and the current step, and decides which step follows and what still
 * blocks it. A tap on the main button passes a debounce, then the validation of the current step,
 * and then either moves on, saving the draft, or starts the submission. Uploads, preparation,
 * decisions and submission live in parts that are given this model; most of the remaining methods
 * forward to them, and four of them feed the one changed signal. The stored draft can also be
 * written by work that outlives a screen, so each save first compares the store with what this
 * model last saw there.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingIdentityPoll.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialDecisions.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingPreparation.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingServerRestore.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingSubmission.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
// A count of -1 is Qt's value for a text without a number, so the plain strings here pass no n.
QString say(const char* text, int n = -1) { return QCoreApplication::translate("Onboarding", text, nullptr, n); }
} // namespace

// The parts are created before the body loads the draft, so a part's constructor cannot rely on
// the saved answers.
OnboardingContainerViewModel::OnboardingContainerViewModel(OnboardingFeatureDependencies dependencies, Completion onComplete,
                                                           OnboardingViewModelServices services, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), onComplete_(std::move(onComplete)),
      services_(std::move(services)), identityPoll_(new OnboardingIdentityPoll(*this, this)),
      serverRestore_(new OnboardingServerRestore(*this, this)), import_(new OnboardingMaterialImport(*this, this)),
      transfer_(new OnboardingMaterialTransfer(*this, this)), preparation_(new OnboardingPreparation(*this, this)),
      decisions_(new OnboardingMaterialDecisions(*this, this)), submission_(new OnboardingSubmission(*this, this)),
      status_(*this)
{
    // What the parts publish is the model's: one changed() for the screens.
    connect(transfer_, &OnboardingMaterialTransfer::changed, this, &OnboardingContainerViewModel::changed);
    connect(preparation_, &OnboardingPreparation::changed, this, &OnboardingContainerViewModel::changed);
    connect(decisions_, &OnboardingMaterialDecisions::changed, this, &OnboardingContainerViewModel::changed);
    connect(submission_, &OnboardingSubmission::changed, this, &OnboardingContainerViewModel::changed);

    std::optional<OnboardingDraft> loaded;
    if (dependencies_.draftRepository)
        loaded = dependencies_.draftRepository->loadDraft();
    // The baseline for saveDraft. It stays empty when nothing was stored, so the first save of a
    // new draft does not mistake the empty store for a draft that was removed.
    lastStored_ = loaded;
    if (!loaded) {
        draft_ = freshDraft();
        // Without a local draft the answers may still be on the server; resumeFromServerIfNeeded
        // is the call that follows this up.
        serverRestore_->expectResume();
        return;
    }
    OnboardingDraft copy = *loaded;
    // Listed files have to prove themselves again in this session. The flag stays false until
    // syncMaterialPreparationComplete finds that no decision is open.
    if (!copy.materialBatch().isEmpty())
        copy.materialPreparationComplete = false;
    // The planner is switched on for this track whatever the stored draft says.
    if (copy.studyTrack == OnboardingStudyTrack::other)
        copy.aiStudyPlannerEnabled = true;
    copy.flowVersion = OnboardingDraft::currentFlowVersion;
    int resume = copy.resumeStepIndex(now(), services_.zone);
    // The index is cast to Step below, so a value under 0 or past the reminders step is replaced
    // by the materials step first.
    if (resume < 0 || resume > int(Step::reminders))
        resume = int(Step::materials);
    // With files in the draft the stored index is left alone, the same exception that saveDraft
    // makes.
    if (copy.materialBatch().isEmpty())
        copy.lastStepIndex = resume;
    draft_ = copy;
    currentStep_ = Step(resume);
    // Compares with the materials step as the starting point: resuming on a later step starts the
    // debounce, resuming on materials does not.
    noteStepChange(Step::materials);
    // Writes only if the adjustments above changed something. The repository needs no null check,
    // because the loaded draft came from it.
    if (copy != *loaded) {
        dependencies_.draftRepository->saveDraft(copy);
        lastStored_ = copy;
    }
}

// Stopped by hand, since the poll is a child object and would otherwise be deleted only after this
// model's own members.
OnboardingContainerViewModel::~OnboardingContainerViewModel() { identityPoll_->stop(); }

OnboardingDraft OnboardingContainerViewModel::freshDraft()
{
    // The record's defaults are the fresh flow: version 2, the first step, the planner on.
    return OnboardingDraft{};
}

TaskHandle OnboardingContainerViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

// The flow is not put in tasks_, so unlike one started with spawn it is not cancelled along with
// this model's tasks.
TaskHandle OnboardingContainerViewModel::spawnOutliving(std::function<void()> flow)
{
    return spawnOutlivingFlow(this, std::move(flow));
}

OnboardingFlows OnboardingContainerViewModel::flows()
{
    // Each closure holds a QPointer, so if it is called after its part was deleted it passes null
    // instead of a dangling pointer.
    return {
        .transferMaterials = [part = QPointer(transfer_)] { OnboardingMaterialTransfer::run(part); },
        .refreshPreparation = [part = QPointer(preparation_)] { OnboardingPreparation::refreshFlow(part); },
    };
}

// Neither saves nor signals, so a part can make several edits and then save once.
void OnboardingContainerViewModel::editDraft(const std::function<void(OnboardingDraft& draft)>& edit) { edit(draft_); }

// Changes the step without writing the draft; moveTo is the variant that saves.
void OnboardingContainerViewModel::showStep(Step step)
{
    const Step previous = currentStep_;
    currentStep_ = step;
    noteStepChange(previous);
    emit changed();
}

void OnboardingContainerViewModel::handOver(const std::optional<OnboardingCompletionDestination>& destination)
{
    // An empty std::function throws when it is called, so a model made without a completion skips
    // the call.
    if (onComplete_)
        onComplete_(destination);
}

bool OnboardingContainerViewModel::isSubmitting() const { return submission_->isSubmitting(); }
const std::optional<QString>& OnboardingContainerViewModel::errorMessage() const { return submission_->errorMessage(); }
const std::optional<QString>& OnboardingContainerViewModel::pushStatus() const { return submission_->pushStatus(); }
const std::optional<OnboardingContainerViewModel::RemindersControl>& OnboardingContainerViewModel::remindersRunning() const
{
    return submission_->remindersRunning();
}
int OnboardingContainerViewModel::saveAttempt() const { return submission_->saveAttempt(); }
bool OnboardingContainerViewModel::isSubmitted() const { return submission_->isSubmitted(); }
bool OnboardingContainerViewModel::isHandedOff() const { return submission_->isHandedOff(); }

bool OnboardingContainerViewModel::isUploadingMaterials() const { return transfer_->isUploadingMaterials(); }
void OnboardingContainerViewModel::setUploadingMaterials(bool uploading) { transfer_->setUploadingMaterials(uploading); }
const QMap<QUuid, QString>& OnboardingContainerViewModel::materialErrors() const { return transfer_->materialErrors(); }
void OnboardingContainerViewModel::setMaterialError(const QUuid& id, const QString& message)
{
    transfer_->setMaterialError(id, message);
}
void OnboardingContainerViewModel::clearMaterialError(const QUuid& id) { transfer_->clearMaterialError(id); }
const QMap<QUuid, MaterialTransfer>& OnboardingContainerViewModel::materialTelemetry() const
{
    return transfer_->materialTelemetry();
}
const QSet<QString>& OnboardingContainerViewModel::acceptedHashes() const { return transfer_->acceptedHashes(); }
const std::optional<QDateTime>& OnboardingContainerViewModel::materialTransferStartedAt() const
{
    return transfer_->materialTransferStartedAt();
}
qint64 OnboardingContainerViewModel::materialTransferBaseline() const { return transfer_->materialTransferBaseline(); }

// A snapshot put together from three parts at the moment of the call; take a new one after
// anything changes.
OnboardingContainerViewModel::MaterialSession OnboardingContainerViewModel::materialSession() const
{
    return {.removing = decisions_->removing(),
            .filesLoaded = preparation_->filesLoaded(),
            .accepted = transfer_->acceptedHashes()};
}

const QList<SetFile>& OnboardingContainerViewModel::preparationFiles() const { return preparation_->preparationFiles(); }
const QMap<QString, UploadIngestProgress>& OnboardingContainerViewModel::preparationIngest() const
{
    return preparation_->preparationIngest();
}
const std::optional<QString>& OnboardingContainerViewModel::preparationError() const { return preparation_->preparationError(); }
bool OnboardingContainerViewModel::preparationFilesLoaded() const { return preparation_->filesLoaded(); }
void OnboardingContainerViewModel::setPreparationError(std::optional<QString> message)
{
    preparation_->setPreparationError(std::move(message));
}
void OnboardingContainerViewModel::setPreparationFiles(QList<SetFile> files)
{
    preparation_->setPreparationFiles(std::move(files));
}
const std::optional<Quiz>& OnboardingContainerViewModel::warmupQuiz() const { return preparation_->warmupQuiz(); }
const QMap<QString, Quiz>& OnboardingContainerViewModel::warmupQuizzes() const { return preparation_->warmupQuizzes(); }
const QSet<QString>& OnboardingContainerViewModel::finishedWarmupIds() const { return preparation_->finishedWarmupIds(); }
bool OnboardingContainerViewModel::planServed() const { return preparation_->planServed(); }

const OnboardingContainerViewModel::QuestionBankChoices& OnboardingContainerViewModel::questionBankChoices() const
{
    return decisions_->questionBankChoices();
}

bool OnboardingContainerViewModel::uploadIdentityPollScheduled() const { return identityPoll_->isScheduled(); }
void OnboardingContainerViewModel::stopUploadIdentityPoll() { identityPoll_->stop(); }

// Replaces the draft in memory only. The store keeps the old answers until the next saveDraft.
void OnboardingContainerViewModel::setDraft(OnboardingDraft draft)
{
    draft_ = std::move(draft);
    emit changed();
}

void OnboardingContainerViewModel::setReminderHour(int hour)
{
    reminderHour_ = hour;
    emit changed();
}

void OnboardingContainerViewModel::setPresentedWarmup(std::optional<Quiz> quiz)
{
    presentedWarmup_ = std::move(quiz);
    emit changed();
}

void OnboardingContainerViewModel::setWarmupLater(bool later)
{
    warmupLater_ = later;
    emit changed();
}

bool OnboardingContainerViewModel::goalDateIsInFuture() const
{
    return dateKeyIsAfterToday(draft_.primaryExamDate(), now(), services_.zone);
}

bool OnboardingContainerViewModel::readingDateIsValid() const
{
    return isReviewStartDateValid(draft_.reviewStartDate, draft_.primaryExamDate(), now(), services_.zone);
}

QList<OnboardingContainerViewModel::Step> OnboardingContainerViewModel::steps() const
{
    // Chosen study options shorten the flow only after the materials step is left. With two
    // options picked and still on materials the list has four steps; after moving on it is dates
    // and reminders.
    if (!draft_.studyOptionSelections.isEmpty() && currentStep_ != Step::materials)
        return {Step::studyDates, Step::reminders};
    if (draft_.noMaterialsYet)
        return {Step::track, Step::reminders};
    return {Step::materials, Step::readings, Step::track, Step::reminders};
}

QString OnboardingContainerViewModel::stepTitle(Step step)
{
    switch (step) {
    case Step::materials:
        return say("Materials");
    case Step::readings:
        return say("Readings");
    case Step::track:
        //: Onboarding step title (noun): what the learner is studying for
        return QCoreApplication::translate("Onboarding", "Goal", "Onboarding step title (noun): what the learner is studying for");
    case Step::studyDates:
        return say("Dates");
    case Step::reminders:
        return say("Reminders");
    }
    return {};
}

// No message means that the step may be left. The first failing check wins, so the order of the
// checks decides which problem the learner is told about first.
std::optional<QString> OnboardingContainerViewModel::validationMessage() const
{
    const QString futureGoal = say("Choose a future exam or mastery date.");
    switch (currentStep_) {
    case Step::materials:
        // Listed files come before the other answers: while there is a batch, neither the study
        // options nor the goal date is looked at on this step.
        if (!draft_.materialBatch().isEmpty()) {
            if (draft_.materialPreparationComplete)
                return std::nullopt;
            if (const auto title = batchDecisionStatus().title)
                return title;
            // Reached when no decision is open but the flag has not been brought up to date by
            // syncMaterialPreparationComplete yet.
            return say("Checking your files…");
        }
        // The goal date is not asked for here, because this path checks it on the dates step.
        if (!draft_.studyOptionSelections.isEmpty())
            return std::nullopt;
        if (draft_.noMaterialsYet) {
            // A name made of spaces alone counts as missing.
            if (!nonEmptyTrimmed(draft_.noMaterialsSubjectName))
                return say("Name the subject you want to study.");
        } else if (!draft_.hasMaterials()) {
            return say("Choose a study option or upload a PDF to continue.");
        }
        if (!goalDateIsInFuture())
            return futureGoal;
        return std::nullopt;
    case Step::readings:
        if (!goalDateIsInFuture())
            return futureGoal;
        if (!draft_.readingScheduleConfirmed)
            return say("Choose how Sorvel should schedule readings.");
        return std::nullopt;
    case Step::track:
        // The wording depends on the path. Without materials this step is where the date can be
        // put right; with materials the learner is sent back for it.
        if (!goalDateIsInFuture())
            return draft_.noMaterialsYet ? futureGoal : say("Go back and choose a future goal date.");
        if (draft_.noMaterialsYet) {
            // Pure learning mode has no need of a reading date, so an outdated one does not block
            // it.
            if (!draft_.pureLearningMode && !readingDateIsValid())
                return say("Choose a new goal date to update your reading date.");
            return std::nullopt;
        }
        if (!draft_.hasMaterials())
            return say("Go back and choose a PDF.");
        if (!draft_.readingScheduleConfirmed)
            return say("Go back and choose a reading plan.");
        return std::nullopt;
    case Step::studyDates:
        if (draft_.studyOptionSelections.isEmpty())
            return say("Choose at least one study option.");
        if (!goalDateIsInFuture())
            return futureGoal;
        // A suggested reading date is accepted as it is; only a date the learner chose is held to
        // the rule.
        if (!draft_.reviewStartDateIsSuggested && !readingDateIsValid())
            return say("Choose a future reading date on or before your goal date.");
        return std::nullopt;
    case Step::reminders:
        return std::nullopt;
    }
    return std::nullopt;
}

bool OnboardingContainerViewModel::canContinue() const
{
    // The track step needs a goal text as well. That gap has no message, so a disabled button
    // there can come with validationMessage empty.
    return !validationMessage() && (currentStep_ != Step::track || trackGoalText());
}

bool OnboardingContainerViewModel::showsClearStudyOptions() const
{
    // Holds for zero selected options too, so the materials button then reads as a count of 0.
    return currentStep_ == Step::materials && !draft_.hasMaterials() && !draft_.noMaterialsYet;
}

QString OnboardingContainerViewModel::continueTitle() const
{
    if (showsClearStudyOptions())
        return QCoreApplication::translate("Onboarding", "Continue (%Ln selected)", nullptr, pluralCount(draft_.studyOptionSelections.size()));
    // Both push parts must be present; with only one of them the last step falls through to the
    // plain "Continue".
    if (currentStep_ == Step::reminders && dependencies_.pushPermissionService && dependencies_.pushNotificationRepository)
        return reminderPermissionState() ? say("Save and continue") : say("Turn on reminders");
    if (currentStep_ == Step::track) {
        if (const auto goal = trackGoalText())
            //: Primary button; the argument is the major, exam or topic the learner typed
            return QCoreApplication::translate("Onboarding", "Set up %1",
                                               "Primary button; the argument is the major, exam or topic the learner typed")
                .arg(*goal);
        // Shown while the goal text is missing, which is also when canContinue is false on this
        // step.
        return say("Build plan");
    }
    if (currentStep_ == Step::studyDates)
        return QCoreApplication::translate("Onboarding", "Set up %Ln study options", nullptr, pluralCount(draft_.studyOptionSelections.size()));
    return say("Continue");
}

// tapInstant has to be on the same uptime clock as stepChangedAt_. If the debounce were 300 ms and
// the step had changed at 1000 ms, a tap at 1200 would be dropped and one at 1300 accepted. A tap
// made before the change gives a negative difference and is dropped as well.
TaskHandle OnboardingContainerViewModel::continueTapped(RemindersControl control, std::chrono::nanoseconds tapInstant)
{
    // A double click must not skip a step.
    if (stepChangedAt_ && tapInstant - *stepChangedAt_ < continueDebounce)
        return {};
    if (currentStep_ == Step::reminders)
        return handleReminders(control);
    // An empty handle is returned even when this starts a submission, so callers follow that
    // through isSubmitting.
    advance();
    return {};
}

void OnboardingContainerViewModel::advance()
{
    // Repeats the canContinue rule, as a call need not come from an enabled button, and also holds
    // the flow while a warm-up quiz is open.
    if (validationMessage() || (currentStep_ == Step::track && !trackGoalText()) || presentedWarmup_)
        return;
    switch (currentStep_) {
    case Step::materials: {
        Step target = Step::readings;
        if (!draft_.materialBatch().isEmpty()) {
            // Files that were resumed may have their later answers already, so steps that are done
            // are skipped. Only a result from track to reminders is used; a result of materials or
            // readings leaves the target at readings, so this never returns to the step being
            // left.
            const int resume = draft_.resumeStepIndex(now(), services_.zone);
            if (resume >= int(Step::track) && resume <= int(Step::reminders))
                target = Step(resume);
        } else if (!draft_.studyOptionSelections.isEmpty()) {
            target = Step::studyDates;
        } else if (draft_.noMaterialsYet) {
            target = Step::track;
        }
        moveTo(target);
        return;
    }
    case Step::readings:
        moveTo(Step::track);
        return;
    case Step::track:
    case Step::studyDates:
        // The step is not changed here; leaving it is up to the submission.
        submit();
        return;
    case Step::reminders:
        // The last step is finished through handleReminders, which continueTapped calls before it
        // gets here.
        return;
    }
}

void OnboardingContainerViewModel::goBack()
{
    // This path does not start from the materials step, so there is nothing behind it;
    // chooseMaterials is the way out.
    if (draft_.noMaterialsYet)
        return;
    switch (currentStep_) {
    case Step::readings:
        moveTo(Step::materials);
        return;
    case Step::track:
        moveTo(Step::readings);
        return;
    case Step::studyDates:
        // Applying the same options again resets the dates chosen for them.
        draft_.applyStudyOptionSelections(draft_.studyOptionSelections, now(), services_.zone);
        moveTo(Step::materials);
        return;
    case Step::materials:
    case Step::reminders:
        return;
    }
}

void OnboardingContainerViewModel::chooseMaterials()
{
    // Drops every answer given so far, and moveTo then writes the fresh draft over the stored one.
    draft_ = freshDraft();
    moveTo(Step::materials);
}

void OnboardingContainerViewModel::enterNoMaterialsFlow()
{
    // The flag must be set in the draft before this call; otherwise nothing happens.
    if (draft_.noMaterialsYet)
        moveTo(Step::track);
}

void OnboardingContainerViewModel::clearMaterialsError()
{
    // An error raised on a later step is left standing, as it belongs to that step.
    if (currentStep_ == Step::materials)
        submission_->clearError();
}

void OnboardingContainerViewModel::moveTo(Step step)
{
    const Step previous = currentStep_;
    // The step is set before the save because saveDraft takes the stored step index from it.
    currentStep_ = step;
    noteStepChange(previous);
    saveDraft();
    // Needed although saveDraft signals too: after a submission saveDraft returns without a
    // signal, and the screens would miss the new step.
    emit changed();
}

void OnboardingContainerViewModel::noteStepChange(Step previous)
{
    // Going to the step that is already shown does not restart the debounce, so the next tap is
    // not swallowed.
    if (previous != currentStep_)
        stepChangedAt_ = services_.clock->uptime();
}

void OnboardingContainerViewModel::saveDraft()
{
    // Once the answers are submitted or settled elsewhere, a late save would bring back a draft
    // that is finished.
    if (submission_->isSubmitted() || draftSettledElsewhere_)
        return;
    draft_.flowVersion = OnboardingDraft::currentFlowVersion;
    // While files are listed on the materials step the saved step stays, so a restart resumes
    // through the resume rule.
    if (!hasMaterialsInFlight())
        draft_.lastStepIndex = int(currentStep_);
    if (dependencies_.draftRepository) {
        // Work of a screen already gone (a submission, an upload) may have written the stored draft
        // since this model last read or wrote it; what it wrote stands over this older copy.
        const std::optional<OnboardingDraft> stored = dependencies_.draftRepository->loadDraft();
        if (lastStored_ && !stored) {
            // Only an accepted submission removes the draft: the answers are the server's now.
            draftSettledElsewhere_ = true;
            emit changed();
            return;
        }
        // Has to come before the write below, which would otherwise replace a hash recorded by
        // other work with this model's empty one.
        if (stored && lastStored_)
            adoptRecordedWork(*lastStored_, *stored);
        dependencies_.draftRepository->saveDraft(draft_);
        // The new baseline. If it were left behind, the next save would take this model's own
        // changes for those of others.
        lastStored_ = draft_;
    }
    emit changed();
}

// A three-way merge of file hashes and the first set id. For one file, if seen has no hash, stored
// has h1 and the draft has none, h1 is adopted. If seen already had h1 and the draft has none,
// this model dropped it and it stays dropped.
void OnboardingContainerViewModel::adoptRecordedWork(const OnboardingDraft& seen, const OnboardingDraft& stored)
{
    // Only what appeared in the store since `seen` is another's: what this model itself dropped
    // since (a subject given up, a file removed) stays dropped.
    const auto hashIn = [](const OnboardingDraft& draft, const QUuid& id) -> std::optional<QString> {
        for (const OnboardingMaterialFile& file : draft.materialBatch())
            if (file.id == id)
                return file.fileHash;
        // A file that is not listed and a file without a hash give the same answer, which suits
        // both uses below.
        return std::nullopt;
    };
    QList<OnboardingMaterialFile> batch = draft_.materialBatch();
    bool adopted = false;
    // Goes through this model's own files, so a file removed here is not brought back by a stored
    // copy that still lists it.
    for (OnboardingMaterialFile& file : batch) {
        // A hash this model already has is kept, even if the store holds a different one.
        if (file.fileHash || hashIn(seen, file.id))
            continue;
        if (const std::optional<QString> recorded = hashIn(stored, file.id)) {
            file.fileHash = recorded;
            adopted = true;
        }
    }
    if (adopted)
        draft_.setMaterialBatch(batch);
    // The same rule as for the hashes: only a set id that is new in the store since the last look
    // fills an empty one.
    if (!draft_.firstUploadedSetId() && !seen.firstUploadedSetId() && stored.firstUploadedSetId())
        draft_.setFirstUploadedSetId(*stored.firstUploadedSetId());
}

bool OnboardingContainerViewModel::hasMaterialsInFlight() const
{
    return !draft_.materialBatch().isEmpty() && currentStep_ == Step::materials;
}

// Has its main use after a start without a stored draft, which the constructor announces to the
// same part.
TaskHandle OnboardingContainerViewModel::resumeFromServerIfNeeded() { return serverRestore_->resumeIfNeeded(); }

TaskHandle OnboardingContainerViewModel::submit() { return submission_->submit(); }

bool OnboardingContainerViewModel::reminderPermissionState() const { return submission_->reminderPermissionState(); }

TaskHandle OnboardingContainerViewModel::handleReminders(RemindersControl control)
{
    return submission_->handleReminders(control);
}

void OnboardingContainerViewModel::scheduleUploadIdentityPoll(std::chrono::nanoseconds interval, std::chrono::nanoseconds window)
{
    identityPoll_->schedule(interval, window);
}

bool OnboardingContainerViewModel::applyUploadIdentity(const UploadIdentity& identity, QSet<QString>& applied)
{
    return identityPoll_->apply(identity, applied);
}

bool OnboardingContainerViewModel::isTransientIdentityError(const std::exception& error)
{
    return OnboardingIdentityPoll::isTransient(error);
}

OnboardingContainerViewModel::PdfPartition OnboardingContainerViewModel::partitionPdfsBySize(const QStringList& paths)
{
    return OnboardingMaterialFiles::partitionBySize(paths);
}

TaskHandle OnboardingContainerViewModel::importPdfs(const QStringList& paths) { return import_->importPdfs(paths); }

TaskHandle OnboardingContainerViewModel::importPicked(const QStringList& paths,
                                                      std::function<void(const std::optional<QString>&)> refused)
{
    return import_->importPicked(paths, std::move(refused));
}

TaskHandle OnboardingContainerViewModel::transferMaterials() { return transfer_->transferMaterials(); }

void OnboardingContainerViewModel::cancelMaterialTransfer() { transfer_->cancelMaterialTransfer(); }

UploadProgressHandler OnboardingContainerViewModel::materialProgressHandler(const QUuid& fileId)
{
    return transfer_->progressHandler(fileId);
}

TaskHandle OnboardingContainerViewModel::retryPreparation(const OnboardingMaterialFile& file)
{
    return transfer_->retryPreparation(file);
}

MaterialPreparationStatus OnboardingContainerViewModel::materialRowStatus(const OnboardingMaterialFile& file) const
{
    return status_.rowStatus(file);
}

bool OnboardingContainerViewModel::isRemovedFromSubject(const OnboardingMaterialFile& file) const
{
    return status_.isRemovedFromSubject(file);
}

bool OnboardingContainerViewModel::hasFirstLook() const { return status_.hasFirstLook(); }

qint64 OnboardingContainerViewModel::totalSentBytes() const { return status_.totalSentBytes(); }

std::optional<double> OnboardingContainerViewModel::materialTransferRate() const { return status_.transferRate(); }

TaskHandle OnboardingContainerViewModel::refreshPreparation() { return preparation_->refresh(); }

TaskHandle OnboardingContainerViewModel::sweepFinishedWarmups() { return preparation_->sweepFinishedWarmups(); }

std::optional<Quiz> OnboardingContainerViewModel::warmupQuizForFile(const OnboardingMaterialFile& file) const
{
    return preparation_->warmupQuizForFile(file);
}

QSet<QString> OnboardingContainerViewModel::hashesWithoutWarmup(const QSet<QString>& hashes) const
{
    return preparation_->hashesWithoutWarmup(hashes);
}

// A title in the result means that something is still open: validationMessage shows it, and
// syncMaterialPreparationComplete keeps the flag false.
OnboardingContainerViewModel::BatchDecisionStatus OnboardingContainerViewModel::batchDecisionStatus() const
{
    return status_.batchDecisionStatus();
}

void OnboardingContainerViewModel::syncMaterialPreparationComplete()
{
    // Without files the question does not arise, so the flag keeps its value.
    if (draft_.materialBatch().isEmpty())
        return;
    const bool complete = !batchDecisionStatus().title;
    // Only a real change is saved. This also ends a loop: saveDraft emits changed, and a listener
    // that calls this method again finds the flag already equal and returns.
    if (draft_.materialPreparationComplete == complete)
        return;
    draft_.materialPreparationComplete = complete;
    saveDraft();
}

std::optional<QString> OnboardingContainerViewModel::continueNote() const { return status_.continueNote(); }

std::optional<SetFileFirstLook> OnboardingContainerViewModel::firstLook(const OnboardingMaterialFile& file) const
{
    return status_.firstLook(file);
}

TaskHandle OnboardingContainerViewModel::watchPreparation() { return preparation_->watch(); }

TaskHandle OnboardingContainerViewModel::removeMaterial(const QUuid& id) { return decisions_->removeMaterial(id); }

void OnboardingContainerViewModel::removeFromBatch(const QUuid& id) { decisions_->removeFromBatch(id); }

std::optional<QString> OnboardingContainerViewModel::serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const
{
    return status_.serverCopyToDelete(file);
}

// The file whose choice is awaited now; questionBankSaveError compares its hash with that of the
// failed save.
std::optional<OnboardingContainerViewModel::PendingQuestionBankFile> OnboardingContainerViewModel::pendingQuestionBankFile() const
{
    return status_.pendingQuestionBankFile();
}

TaskHandle OnboardingContainerViewModel::chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash)
{
    return decisions_->chooseQuestionBank(mode, fileHash);
}

std::optional<QString> OnboardingContainerViewModel::questionBankSaveError() const
{
    const std::optional<QString>& lost = decisions_->questionBankChoices().lost;
    if (!lost)
        return std::nullopt;
    const auto pending = pendingQuestionBankFile();
    // The error is shown only while the file it concerns is the one being asked about. If the save
    // for h1 was lost and the pending file is h2, there is no message.
    if (!pending || pending->fileHash != *lost)
        return std::nullopt;
    return say("We could not save your choice. Try again.");
}

TaskHandle OnboardingContainerViewModel::markQuestionBankOfferSeen(const QString& fileHash)
{
    return decisions_->markQuestionBankOfferSeen(fileHash);
}

TaskHandle OnboardingContainerViewModel::replaceMaterial(const QUuid& id, const QString& path)
{
    return decisions_->replaceMaterial(id, path);
}

} // namespace sorvel
