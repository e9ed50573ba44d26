#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingIdentityPoll.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialDecisions.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialImport.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialStatus.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialTransfer.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingPreparation.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingServerRestore.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingSubmission.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
QString say(const char* text, int n = -1) { return QCoreApplication::translate("Onboarding", text, nullptr, n); }
} // namespace

OnboardingContainerViewModel::OnboardingContainerViewModel(OnboardingFeatureDependencies dependencies, Completion onComplete,
                                                           OnboardingViewModelServices services, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), onComplete_(std::move(onComplete)),
      services_(std::move(services))
{
    std::optional<OnboardingDraft> loaded;
    if (dependencies_.draftRepository)
        loaded = dependencies_.draftRepository->loadDraft();
    if (!loaded) {
        draft_ = freshDraft();
        resumesFromServer_ = true;
        return;
    }
    OnboardingDraft copy = *loaded;
    if (!copy.materialBatch().isEmpty())
        copy.materialPreparationComplete = false;
    if (copy.studyTrack == OnboardingStudyTrack::other)
        copy.aiStudyPlannerEnabled = true;
    copy.flowVersion = OnboardingDraft::currentFlowVersion;
    int resume = copy.resumeStepIndex(now(), services_.zone);
    if (resume < 0 || resume > int(Step::reminders))
        resume = int(Step::materials);
    if (copy.materialBatch().isEmpty())
        copy.lastStepIndex = resume;
    draft_ = copy;
    currentStep_ = Step(resume);
    noteStepChange(Step::materials);
    if (copy != *loaded)
        dependencies_.draftRepository->saveDraft(copy);
}

OnboardingContainerViewModel::~OnboardingContainerViewModel() { uploadIdentityTask_.cancel(); }

OnboardingDraft OnboardingContainerViewModel::freshDraft()
{
    // The record's defaults are the fresh flow: version 2, the first step, the planner on.
    return OnboardingDraft{};
}

TaskHandle OnboardingContainerViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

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

std::optional<QString> OnboardingContainerViewModel::validationMessage() const
{
    const QString futureGoal = say("Choose a future exam or mastery date.");
    switch (currentStep_) {
    case Step::materials:
        if (!draft_.materialBatch().isEmpty()) {
            if (draft_.materialPreparationComplete)
                return std::nullopt;
            if (const auto title = batchDecisionStatus().title)
                return title;
            return say("Checking your files…");
        }
        if (!draft_.studyOptionSelections.isEmpty())
            return std::nullopt;
        if (draft_.noMaterialsYet) {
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
        if (!goalDateIsInFuture())
            return draft_.noMaterialsYet ? futureGoal : say("Go back and choose a future goal date.");
        if (draft_.noMaterialsYet) {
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
    return !validationMessage() && (currentStep_ != Step::track || trackGoalText());
}

bool OnboardingContainerViewModel::showsClearStudyOptions() const
{
    return currentStep_ == Step::materials && !draft_.hasMaterials() && !draft_.noMaterialsYet;
}

QString OnboardingContainerViewModel::continueTitle() const
{
    if (showsClearStudyOptions())
        return say("Continue (%n selected)", int(draft_.studyOptionSelections.size()));
    if (currentStep_ == Step::reminders && dependencies_.pushPermissionService && dependencies_.pushNotificationRepository)
        return reminderPermissionState() ? say("Save and continue") : say("Turn on reminders");
    if (currentStep_ == Step::track) {
        if (const auto goal = trackGoalText())
            //: Primary button; the argument is the major, exam or topic the learner typed
            return QCoreApplication::translate("Onboarding", "Set up %1",
                                               "Primary button; the argument is the major, exam or topic the learner typed")
                .arg(*goal);
        return say("Build plan");
    }
    if (currentStep_ == Step::studyDates)
        return say("Set up %n study options", int(draft_.studyOptionSelections.size()));
    return say("Continue");
}

TaskHandle OnboardingContainerViewModel::continueTapped(RemindersControl control, std::chrono::nanoseconds tapInstant)
{
    // A double click must not skip a step.
    if (stepChangedAt_ && tapInstant - *stepChangedAt_ < continueDebounce)
        return {};
    if (currentStep_ == Step::reminders)
        return handleReminders(control);
    advance();
    return {};
}

void OnboardingContainerViewModel::advance()
{
    if (validationMessage() || (currentStep_ == Step::track && !trackGoalText()) || presentedWarmup_)
        return;
    switch (currentStep_) {
    case Step::materials: {
        Step target = Step::readings;
        if (!draft_.materialBatch().isEmpty()) {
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
        submit();
        return;
    case Step::reminders:
        return;
    }
}

void OnboardingContainerViewModel::goBack()
{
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
    draft_ = freshDraft();
    moveTo(Step::materials);
}

void OnboardingContainerViewModel::enterNoMaterialsFlow()
{
    if (draft_.noMaterialsYet)
        moveTo(Step::track);
}

void OnboardingContainerViewModel::clearMaterialsError()
{
    if (currentStep_ != Step::materials || !errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

void OnboardingContainerViewModel::moveTo(Step step)
{
    const Step previous = currentStep_;
    currentStep_ = step;
    noteStepChange(previous);
    saveDraft();
    emit changed();
}

void OnboardingContainerViewModel::noteStepChange(Step previous)
{
    if (previous != currentStep_)
        stepChangedAt_ = services_.clock->uptime();
}

void OnboardingContainerViewModel::saveDraft()
{
    if (submitted_)
        return;
    draft_.flowVersion = OnboardingDraft::currentFlowVersion;
    // While files are listed on the materials step the saved step stays, so a restart resumes
    // through the resume rule.
    if (!hasMaterialsInFlight())
        draft_.lastStepIndex = int(currentStep_);
    if (dependencies_.draftRepository)
        dependencies_.draftRepository->saveDraft(draft_);
    emit changed();
}

bool OnboardingContainerViewModel::hasMaterialsInFlight() const
{
    return !draft_.materialBatch().isEmpty() && currentStep_ == Step::materials;
}

TaskHandle OnboardingContainerViewModel::resumeFromServerIfNeeded()
{
    return spawn([model = QPointer(this)] { OnboardingServerRestore::run(model); });
}

TaskHandle OnboardingContainerViewModel::submit()
{
    return spawn([model = QPointer(this)] { OnboardingSubmission::submit(model); });
}

bool OnboardingContainerViewModel::reminderPermissionState() const
{
    return pushStatus_ == QLatin1String("authorized") || pushStatus_ == QLatin1String("provisional");
}

TaskHandle OnboardingContainerViewModel::handleReminders(RemindersControl control)
{
    return spawn([model = QPointer(this), control] { OnboardingSubmission::handleReminders(model, control); });
}

void OnboardingContainerViewModel::scheduleUploadIdentityPoll(std::chrono::nanoseconds interval, std::chrono::nanoseconds window)
{
    OnboardingIdentityPoll::schedule(*this, interval, window);
}

bool OnboardingContainerViewModel::applyUploadIdentity(const UploadIdentity& identity, QSet<QString>& applied)
{
    return OnboardingIdentityPoll::apply(*this, identity, applied);
}

bool OnboardingContainerViewModel::isTransientIdentityError(const std::exception& error)
{
    return OnboardingIdentityPoll::isTransient(error);
}

OnboardingContainerViewModel::PdfPartition OnboardingContainerViewModel::partitionPdfsBySize(const QStringList& paths)
{
    return OnboardingMaterialImport::partitionBySize(paths);
}

TaskHandle OnboardingContainerViewModel::importPdfs(const QStringList& paths)
{
    return spawn([model = QPointer(this), paths] { OnboardingMaterialImport::importPdfs(model, paths); });
}

TaskHandle OnboardingContainerViewModel::transferMaterials()
{
    return spawn([model = QPointer(this)] { OnboardingMaterialTransfer::run(model); });
}

void OnboardingContainerViewModel::cancelMaterialTransfer()
{
    if (materialTransferTask_)
        materialTransferTask_->cancel();
}

TaskHandle OnboardingContainerViewModel::retryPreparation(const OnboardingMaterialFile& file)
{
    return spawn([model = QPointer(this), file] { OnboardingMaterialTransfer::retryPreparation(model, file); });
}

MaterialPreparationStatus OnboardingContainerViewModel::materialRowStatus(const OnboardingMaterialFile& file) const
{
    return OnboardingMaterialStatus::rowStatus(*this, file);
}

bool OnboardingContainerViewModel::isRemovedFromSubject(const OnboardingMaterialFile& file) const
{
    return OnboardingMaterialStatus::isRemovedFromSubject(*this, file);
}

bool OnboardingContainerViewModel::hasFirstLook() const { return OnboardingMaterialStatus::hasFirstLook(*this); }

qint64 OnboardingContainerViewModel::totalSentBytes() const { return OnboardingMaterialStatus::totalSentBytes(*this); }

std::optional<double> OnboardingContainerViewModel::materialTransferRate() const
{
    return OnboardingMaterialStatus::transferRate(*this);
}

TaskHandle OnboardingContainerViewModel::refreshPreparation()
{
    return spawn([model = QPointer(this)] { OnboardingPreparation::refresh(model); });
}

TaskHandle OnboardingContainerViewModel::sweepFinishedWarmups()
{
    return spawn([model = QPointer(this)] { OnboardingPreparation::sweepFinishedWarmups(model); });
}

std::optional<Quiz> OnboardingContainerViewModel::warmupQuizForFile(const OnboardingMaterialFile& file) const
{
    if (!file.fileHash || !warmupQuizzes_.contains(*file.fileHash))
        return std::nullopt;
    return warmupQuizzes_.value(*file.fileHash);
}

QSet<QString> OnboardingContainerViewModel::hashesWithoutWarmup(const QSet<QString>& hashes) const
{
    QSet<QString> without;
    for (const QString& hash : hashes)
        if (!warmupQuizzes_.contains(hash))
            without.insert(hash);
    return without;
}

OnboardingContainerViewModel::BatchDecisionStatus OnboardingContainerViewModel::batchDecisionStatus() const
{
    return OnboardingMaterialStatus::batchDecisionStatus(*this);
}

void OnboardingContainerViewModel::syncMaterialPreparationComplete()
{
    if (draft_.materialBatch().isEmpty())
        return;
    const bool complete = !batchDecisionStatus().title;
    if (draft_.materialPreparationComplete == complete)
        return;
    draft_.materialPreparationComplete = complete;
    saveDraft();
}

std::optional<QString> OnboardingContainerViewModel::continueNote() const { return OnboardingMaterialStatus::continueNote(*this); }

std::optional<SetFileFirstLook> OnboardingContainerViewModel::firstLook(const OnboardingMaterialFile& file) const
{
    return OnboardingMaterialStatus::firstLook(*this, file);
}

TaskHandle OnboardingContainerViewModel::watchPreparation()
{
    return spawn([model = QPointer(this)] { OnboardingPreparation::watch(model); });
}

TaskHandle OnboardingContainerViewModel::removeMaterial(const QUuid& id)
{
    return spawn([model = QPointer(this), id] { OnboardingMaterialDecisions::removeMaterial(model, id); });
}

void OnboardingContainerViewModel::removeFromBatch(const QUuid& id) { OnboardingMaterialDecisions::removeFromBatch(*this, id); }

std::optional<QString> OnboardingContainerViewModel::serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const
{
    return OnboardingMaterialStatus::serverCopyToDelete(*this, file);
}

std::optional<OnboardingContainerViewModel::PendingQuestionBankFile> OnboardingContainerViewModel::pendingQuestionBankFile() const
{
    return OnboardingMaterialStatus::pendingQuestionBankFile(*this);
}

TaskHandle OnboardingContainerViewModel::chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash)
{
    return OnboardingMaterialDecisions::chooseQuestionBank(*this, mode, fileHash);
}

std::optional<QString> OnboardingContainerViewModel::questionBankSaveError() const
{
    if (!questionBankChoices_.lost)
        return std::nullopt;
    const auto pending = pendingQuestionBankFile();
    if (!pending || pending->fileHash != *questionBankChoices_.lost)
        return std::nullopt;
    return say("We could not save your choice. Try again.");
}

TaskHandle OnboardingContainerViewModel::markQuestionBankOfferSeen(const QString& fileHash)
{
    return spawn([model = QPointer(this), fileHash] { OnboardingMaterialDecisions::markQuestionBankOfferSeen(model, fileHash); });
}

TaskHandle OnboardingContainerViewModel::replaceMaterial(const QUuid& id, const QString& path)
{
    return spawn([model = QPointer(this), id, path] { OnboardingMaterialDecisions::replaceMaterial(model, id, path); });
}

} // namespace sorvel
