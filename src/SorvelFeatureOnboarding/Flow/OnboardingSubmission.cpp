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

using Model = OnboardingContainerViewModel;
using Step = OnboardingContainerViewModel::Step;

void Model::SaveOutcome::finish(Result result)
{
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    finished_.notify_all();
}

Model::SaveOutcome::Result Model::SaveOutcome::wait()
{
    const auto token = currentCancellationToken();
    CancellationToken::Registration registration;
    if (token)
        registration = token->onCancel([this] {
            std::lock_guard lock(mutex_);
            finished_.notify_all();
        });
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return result_.has_value() || (token && token->isCancelled()); });
    if (!result_)
        throw CancellationError();
    return *result_;
}

void OnboardingSubmission::submit(const QPointer<Model>& model)
{
    const bool started = onModel(model, [](Model& m) {
        if (m.isSubmitting_)
            return false;
        m.isSubmitting_ = true;
        m.errorMessage_.reset();
        emit m.changed();
        return true;
    });
    if (!started)
        return;
    const auto stop = [&] {
        onModel(model, [](Model& m) {
            m.isSubmitting_ = false;
            emit m.changed();
        });
    };
    if (onModel(model, [](Model& m) { return !m.draft_.studyOptionSelections.isEmpty(); }) && !recheckStudyOptions(model)) {
        stop();
        return;
    }
    if (onModel(model, [](Model& m) { return !m.draft_.materialBatch().isEmpty(); }) && !recheckMaterials(model)) {
        stop();
        return;
    }

    const auto permissions = onModel(model, [](Model& m) { return m.dependencies_.pushPermissionService; });
    std::optional<QString> status;
    if (permissions)
        bestEffort("onboarding.reminders.status", [&] { status = permissions->authorizationStatus(); });

    struct Started {
        std::shared_ptr<Model::SaveOutcome> outcome;
        Step returnStep;
    };
    const Started run = onModel(model, [&](Model& m) {
        m.pushStatus_ = status;
        const Step returnStep = m.currentStep_;
        auto outcome = std::make_shared<Model::SaveOutcome>();
        // A previous submission's outcome is let go, not cancelled.
        m.save_ = outcome;
        ++m.saveAttempt_;
        m.spawn([guard = QPointer(&m), outcome] { performSubmission(guard, outcome); });
        m.remindersRunning_.reset();
        m.currentStep_ = Step::reminders;
        m.noteStepChange(returnStep);
        emit m.changed();
        return Started{outcome, returnStep};
    });
    const Model::SaveOutcome::Result result = run.outcome->wait();
    onModel(model, [&](Model& m) {
        if (!result.succeeded) {
            m.currentStep_ = run.returnStep;
            m.noteStepChange(Step::reminders);
            m.errorMessage_ = result.failure;
        }
        m.isSubmitting_ = false;
        emit m.changed();
    });
}

bool OnboardingSubmission::recheckStudyOptions(const QPointer<Model>& model)
{
    const auto repository = onModel(model, [](Model& m) { return m.dependencies_.onboardingRepository; });
    QList<OnboardingStudyOption> catalogue;
    // An unreachable catalogue lets the server decide.
    if (!repository || failureOf([&] { catalogue = repository->studyOptions(); }))
        return true;
    return onModel(model, [&](Model& m) {
        QList<OnboardingStudySelection> reconciled =
            OnboardingStudySelection::reconciled(m.draft_.studyOptionSelections, catalogue);
        if (reconciled.size() == m.draft_.studyOptionSelections.size()) {
            m.draft_.studyOptionSelections = std::move(reconciled);
            return true;
        }
        m.draft_.applyStudyOptionSelections(std::move(reconciled), m.now(), m.services_.zone);
        const Step previous = m.currentStep_;
        m.currentStep_ = Step::materials;
        m.noteStepChange(previous);
        m.saveDraft();
        m.errorMessage_ = QCoreApplication::translate("Onboarding",
                                                      "A study option is no longer available. Choose your study options again.");
        emit m.changed();
        return false;
    });
}

bool OnboardingSubmission::recheckMaterials(const QPointer<Model>& model)
{
    struct Context {
        std::optional<QString> setId;
        std::shared_ptr<SetFilesRepository> setFiles;
    };
    const Context context = onModel(model, [](Model& m) {
        return Context{m.draft_.firstUploadedSetId(), m.dependencies_.setFilesRepository};
    });
    if (!context.setId || !context.setFiles)
        return true;
    QList<SetFile> files;
    if (failureOf([&] { files = context.setFiles->fetchSetFilesWithPlanConfig(*context.setId); }))
        return true;
    return onModel(model, [&](Model& m) {
        QList<SetFile> matched;
        for (const OnboardingMaterialFile& file : m.draft_.materialBatch()) {
            if (!file.fileHash)
                continue;
            const auto found = std::find_if(files.begin(), files.end(), [&](const SetFile& f) { return f.id == *file.fileHash; });
            if (found != files.end())
                matched.append(*found);
        }
        if (matched.size() != m.draft_.materialBatch().size() || !SetFile::allStudySourcesFailed(matched))
            return true;
        m.preparationFiles_ = files;
        m.draft_.materialPreparationComplete = false;
        const Step previous = m.currentStep_;
        m.currentStep_ = Step::materials;
        m.noteStepChange(previous);
        m.saveDraft();
        m.errorMessage_ = QCoreApplication::translate(
            "Onboarding", "We couldn't find study material in your upload. Add the PDF you study from to continue.");
        emit m.changed();
        return false;
    });
}

std::optional<OnboardingCompletionDestination> OnboardingSubmission::destination(const OnboardingResponse& response,
                                                                                 const OnboardingAnswers& answers)
{
    QList<std::optional<QString>> candidates;
    candidates.append(response.tovo ? response.tovo->focusSubjectId : std::nullopt);
    candidates.append(answers.firstUploadedSetId);
    for (const OnboardingSubjectSchedule& schedule : answers.courseSchedules)
        candidates.append(schedule.subjectId);
    for (const auto& candidate : candidates) {
        const auto setId = nonEmptyTrimmed(candidate);
        if (!setId)
            continue;
        SubjectTab tab = SubjectTab::documents;
        if (answers.aiStudyPlannerEnabled == true)
            tab = SubjectTab::home;
        else if (answers.firstUploadedSetId && *setId == *answers.firstUploadedSetId)
            tab = SubjectTab::quizzes;
        return OnboardingCompletionDestination{.setId = *setId, .tab = tab};
    }
    return std::nullopt;
}

void OnboardingSubmission::performSubmission(const QPointer<Model>& model, const std::shared_ptr<Model::SaveOutcome>& outcome)
{
    struct Submission {
        OnboardingAnswers answers;
        std::optional<OnboardingTutor> tutor;
        QList<QUrl> stagedCopies;
        std::shared_ptr<OnboardingRepository> repository;
        QString stagingRoot;
    };
    const Submission submission = onModel(model, [](Model& m) {
        QList<QUrl> copies;
        for (const OnboardingMaterialFile& file : m.draft_.materialBatch())
            copies.append(file.localURL);
        return Submission{m.draft_.makeAnswers(m.now(), m.services_.zone), m.draft_.makeTutor(), copies,
                          m.dependencies_.onboardingRepository, m.services_.stagingRoot};
    });
    OnboardingResponse response;
    const std::exception_ptr failure = failureOf([&] {
        if (!submission.repository)
            throw SorvelError::notConfigured(QStringLiteral("Onboarding"));
        response = submission.repository->submitOnboarding(submission.answers, submission.tutor);
    });
    if (failure) {
        outcome->finish({.succeeded = false, .failure = FeatureLog::userMessage(failure)});
        return;
    }
    const OnboardingAnswers& answers = response.answers ? *response.answers : submission.answers;
    const auto where = destination(response, answers);
    // The paths come back from the stored draft: only regular files inside the staging folder go.
    for (const QUrl& copy : submission.stagedCopies)
        OnboardingStagingFolder::deleteStagedCopy(submission.stagingRoot, copy);
    onModel(model, [](Model& m) {
        if (m.dependencies_.draftRepository)
            m.dependencies_.draftRepository->clearDraft();
        m.submitted_ = true;
        m.uploadIdentityTask_.cancel();
    });
    outcome->finish({.succeeded = true, .destination = where});
}

void OnboardingSubmission::finish(const QPointer<Model>& model, int attempt)
{
    const auto outcome = onModel(model, [&](Model& m) { return attempt == m.saveAttempt_ ? m.save_ : nullptr; });
    if (!outcome)
        return;
    const Model::SaveOutcome::Result result = outcome->wait();
    if (!result.succeeded)
        return;
    onModel(model, [&](Model& m) {
        if (m.handedOff_)
            return;
        m.handedOff_ = true;
        if (m.onComplete_)
            m.onComplete_(result.destination);
    });
}

void OnboardingSubmission::handleReminders(const QPointer<Model>& model, Model::RemindersControl control)
{
    struct Action {
        int attempt;
        std::shared_ptr<PushPermissionService> permissions;
        std::shared_ptr<PushNotificationRepository> push;
        bool permitted;
        NotificationPreferences preferences;
    };
    const Action action = onModel(model, [&](Model& m) {
        m.remindersRunning_ = control;
        emit m.changed();
        return Action{m.saveAttempt_, m.dependencies_.pushPermissionService, m.dependencies_.pushNotificationRepository,
                      m.reminderPermissionState(),
                      NotificationPreferences{.studyRemindersEnabled = true,
                                              .deadlineNudgesEnabled = true,
                                              .paceAlertsEnabled = true,
                                              .reminderHourLocal = m.reminderHour_,
                                              .timezone = QString::fromUtf8(m.services_.zone.id())}};
    });
    if (control == Model::RemindersControl::primary && action.permissions && action.push) {
        bool granted = action.permitted;
        if (!granted)
            bestEffort("onboarding.reminders.permission", [&] { granted = action.permissions->requestAuthorization(); });
        if (granted) {
            bestEffort("onboarding.reminders.register", [&] { action.permissions->registerForRemoteNotifications(); });
            if (const std::exception_ptr failure = failureOf([&] { action.push->updatePreferences(action.preferences); }))
                FeatureLog::warn(QStringLiteral("onboarding.reminders.preferences.failed"),
                                 {{QStringLiteral("error"), errorDescription(failure)}});
        }
    }
    finish(model, action.attempt);
    onModel(model, [&](Model& m) {
        if (m.saveAttempt_ != action.attempt)
            return;
        m.remindersRunning_.reset();
        emit m.changed();
    });
}

} // namespace sorvel
