#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/UploadProgress.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialStatus.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

class OnboardingIdentityPoll;
class OnboardingMaterialDecisions;
class OnboardingMaterialImport;
class OnboardingMaterialTransfer;
class OnboardingPreparation;
class OnboardingServerRestore;
class OnboardingSubmission;
struct UploadIdentity;

// The flow that takes a new learner from the choice of material to the study workspace: the step
// on screen, the draft saved after every change, validation and button titles, the material batch
// (import, transfer, preparation, readiness, file decisions), the submission, the reminders and the
// hand-over. Lives on the GUI thread; `changed()` follows every change of what a screen shows.
// Operations that talk to the server or the disk run as flows on the worker pool and return their
// handle; between their waits they read and write the model on the GUI thread, so no state is
// shared across threads (the upload progress handler hops to the GUI thread).
//
// The model owns the step, the draft and the reminders' hour; the rest is kept by its parts, each
// the one writer of its own state, which reach the model and each other only through the
// `OnboardingFlowPort` it implements for them: the identity poll, the server restore, the import,
// the transfer, the preparation, the status of the batch, the decisions on single files and the
// submission. Their `changed()` is the model's.
class OnboardingContainerViewModel final : public QObject, private OnboardingFlowPort {
    Q_OBJECT
public:
    using Step = OnboardingStep;
    using RemindersControl = OnboardingRemindersControl;
    using QuestionBankChoices = OnboardingQuestionBankChoices;
    using MaterialSession = OnboardingMaterialSession;
    using BatchDecisionStatus = OnboardingBatchDecisionStatus;
    using PendingQuestionBankFile = OnboardingPendingQuestionBankFile;
    using PdfPartition = OnboardingPdfPartition;
    using Completion = std::function<void(const std::optional<OnboardingCompletionDestination>&)>;

    static constexpr std::chrono::milliseconds continueDebounce{400};
    using OnboardingFlowPort::pollInterval;
    using OnboardingFlowPort::pollWindow;

    // Loads the draft (a fresh one when none is stored) and restores its step.
    OnboardingContainerViewModel(OnboardingFeatureDependencies dependencies, Completion onComplete,
                                 OnboardingViewModelServices services, QObject* parent = nullptr);
    ~OnboardingContainerViewModel() override;

    // Published state.
    Step currentStep() const override { return currentStep_; }
    const OnboardingDraft& draft() const override { return draft_; }
    bool isSubmitting() const;
    const std::optional<QString>& errorMessage() const;
    bool isUploadingMaterials() const override;
    const QMap<QUuid, QString>& materialErrors() const override;
    MaterialSession materialSession() const;
    const QMap<QUuid, MaterialTransfer>& materialTelemetry() const override;
    const QList<SetFile>& preparationFiles() const override;
    const QMap<QString, UploadIngestProgress>& preparationIngest() const override;
    const std::optional<QString>& preparationError() const;
    const std::optional<Quiz>& warmupQuiz() const;
    const QMap<QString, Quiz>& warmupQuizzes() const;
    const QSet<QString>& finishedWarmupIds() const;
    bool planServed() const;
    const std::optional<Quiz>& presentedWarmup() const { return presentedWarmup_; }
    bool warmupLater() const { return warmupLater_; }
    const QuestionBankChoices& questionBankChoices() const override;
    int reminderHour() const override { return reminderHour_; }
    const std::optional<QString>& pushStatus() const;
    const std::optional<RemindersControl>& remindersRunning() const;
    int saveAttempt() const;
    bool isSubmitted() const;
    bool isHandedOff() const;
    const OnboardingFeatureDependencies& dependencies() const override { return dependencies_; }
    const OnboardingViewModelServices& services() const override { return services_; }

    // What the step views write through their bindings; no rules run here.
    void setDraft(OnboardingDraft draft);
    void setReminderHour(int hour);
    void setPresentedWarmup(std::optional<Quiz> quiz);
    void setWarmupLater(bool later);

    // Steps, titles, validation, the primary button and navigation.
    QList<Step> steps() const;
    static QString stepTitle(Step step);
    std::optional<QString> validationMessage() const;
    bool canContinue() const;
    bool showsClearStudyOptions() const;
    QString continueTitle() const;
    // `tapInstant` is the clock's uptime at the tap. A tap within 0.4 s of a step change is ignored.
    TaskHandle continueTapped(RemindersControl control, std::chrono::nanoseconds tapInstant);
    void advance();
    void goBack();
    void chooseMaterials();
    void enterNoMaterialsFlow();
    void clearMaterialsError() override;
    void noteStepChange(Step previous);
    // Writes the draft at once, keeping over this copy what released work recorded in the stored
    // one (an accepted file's hash, the subject made); nothing once the answers were submitted, here
    // or by a screen already gone (the stored draft it read is no longer there).
    void saveDraft() override;
    bool hasMaterialsInFlight() const override;
    // Rebuilds the batch from the server's record when no draft was stored; once per model.
    TaskHandle resumeFromServerIfNeeded();

    // Submission, reminders and the hand-over.
    TaskHandle submit();
    bool reminderPermissionState() const;
    TaskHandle handleReminders(RemindersControl control);

    // The upload identity poll.
    void scheduleUploadIdentityPoll(std::chrono::nanoseconds interval, std::chrono::nanoseconds window) override;
    // Applies a record to the draft; true while some batch file is still pending on the server.
    bool applyUploadIdentity(const UploadIdentity& identity, QSet<QString>& applied);
    static bool isTransientIdentityError(const std::exception& error);

    // Import and transfer of the batch.
    static PdfPartition partitionPdfsBySize(const QStringList& paths);
    TaskHandle importPdfs(const QStringList& paths);
    // The learner's picks, checked off the GUI thread ("Checking your files…" meanwhile), the
    // refused said in `refused`, the rest imported.
    TaskHandle importPicked(const QStringList& paths, std::function<void(const std::optional<QString>& refusal)> refused);
    TaskHandle transferMaterials();
    // Cancels the upload of the file being sent; the run stops after it.
    void cancelMaterialTransfer();
    // The progress handler of one batch file's upload: records bytes sent from any thread (it hops
    // to the GUI thread); reports for a file that has its hash are dropped.
    UploadProgressHandler materialProgressHandler(const QUuid& fileId);
    TaskHandle retryPreparation(const OnboardingMaterialFile& file);
    MaterialPreparationStatus materialRowStatus(const OnboardingMaterialFile& file) const override;
    bool isRemovedFromSubject(const OnboardingMaterialFile& file) const;
    bool hasFirstLook() const override;
    qint64 totalSentBytes() const override;
    // Bytes per second of the current run.
    std::optional<double> materialTransferRate() const;

    // Preparation and warm-up quizzes.
    TaskHandle refreshPreparation();
    TaskHandle sweepFinishedWarmups();
    std::optional<Quiz> warmupQuizForFile(const OnboardingMaterialFile& file) const;
    QSet<QString> hashesWithoutWarmup(const QSet<QString>& hashes) const;

    // Readiness of the batch.
    BatchDecisionStatus batchDecisionStatus() const;
    void syncMaterialPreparationComplete() override;
    std::optional<QString> continueNote() const;
    std::optional<SetFileFirstLook> firstLook(const OnboardingMaterialFile& file) const;
    // Refreshes every 2 s while the materials step shows; cancel the handle to end it.
    TaskHandle watchPreparation();

    // Decisions on single files.
    TaskHandle removeMaterial(const QUuid& id);
    void removeFromBatch(const QUuid& id);
    std::optional<QString> serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const override;
    std::optional<PendingQuestionBankFile> pendingQuestionBankFile() const;
    TaskHandle chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash);
    std::optional<QString> questionBankSaveError() const;
    TaskHandle markQuestionBankOfferSeen(const QString& fileHash);
    TaskHandle replaceMaterial(const QUuid& id, const QString& path);

signals:
    void changed();

private:
    // ---- the port of the parts (OnboardingFlowPort.h) ----
    void editDraft(const std::function<void(OnboardingDraft& draft)>& edit) override;
    void showStep(Step step) override;
    void handOver(const std::optional<OnboardingCompletionDestination>& destination) override;
    TaskHandle spawn(std::function<void()> flow) override;
    TaskHandle spawnOutliving(std::function<void()> flow) override;
    OnboardingFlows flows() override;
    void setUploadingMaterials(bool uploading) override;
    void setMaterialError(const QUuid& id, const QString& message) override;
    void clearMaterialError(const QUuid& id) override;
    const QSet<QString>& acceptedHashes() const override;
    const std::optional<QDateTime>& materialTransferStartedAt() const override;
    qint64 materialTransferBaseline() const override;
    bool preparationFilesLoaded() const override;
    void setPreparationError(std::optional<QString> message) override;
    void setPreparationFiles(QList<SetFile> files) override;
    bool uploadIdentityPollScheduled() const override;
    void stopUploadIdentityPoll() override;

    static OnboardingDraft freshDraft();
    void adoptRecordedWork(const OnboardingDraft& seen, const OnboardingDraft& stored);
    void moveTo(Step step);
    std::optional<QString> trackGoalText() const { return draft_.trackGoalText(); }
    bool goalDateIsInFuture() const;
    bool readingDateIsValid() const;

    OnboardingFeatureDependencies dependencies_;
    Completion onComplete_;
    OnboardingViewModelServices services_;

    Step currentStep_ = Step::materials;
    std::optional<std::chrono::nanoseconds> stepChangedAt_{};
    OnboardingDraft draft_{};
    std::optional<Quiz> presentedWarmup_{};
    bool warmupLater_ = false;
    int reminderHour_ = 13;
    // The stored draft as this model last read or wrote it.
    std::optional<OnboardingDraft> lastStored_{};
    bool draftSettledElsewhere_ = false;

    // Owned parts, children of the model made after the fixed state they read.
    OnboardingIdentityPoll* identityPoll_;
    OnboardingServerRestore* serverRestore_;
    OnboardingMaterialImport* import_;
    OnboardingMaterialTransfer* transfer_;
    OnboardingPreparation* preparation_;
    OnboardingMaterialDecisions* decisions_;
    OnboardingSubmission* submission_;
    OnboardingMaterialStatus status_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
