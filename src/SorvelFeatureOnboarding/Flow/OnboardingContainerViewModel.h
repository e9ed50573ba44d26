#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class CancellationToken;
struct UploadIdentity;

// What the onboarding flow needs beside its bundle.
struct OnboardingViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // The learner's calendar: days, goal dates and the time zone sent with the reminders.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The staging folder of picked PDFs; nothing outside it is ever written or deleted.
    QString stagingRoot;
};

// The flow that takes a new learner from the choice of material to the study workspace: the step
// on screen, the draft saved after every change, validation and button titles, the material batch
// (import, transfer, preparation, readiness, file decisions), the submission, the reminders and the
// hand-over. Lives on the GUI thread; `changed()` follows every change of what a screen shows.
// Operations that talk to the server or the disk run as flows on the worker pool and return their
// handle; between their waits they read and write the model on the GUI thread, so no state is
// shared across threads (the upload progress handler hops to the GUI thread).
class OnboardingContainerViewModel final : public QObject {
    Q_OBJECT
public:
    enum class Step { materials = 0, readings = 1, track = 2, studyDates = 3, reminders = 4 };
    enum class RemindersControl { primary = 0, skip = 1 };
    struct QuestionBankChoices {
        QSet<QString> answered{};
        std::optional<QString> lost{};
        bool operator==(const QuestionBankChoices&) const = default;
    };
    struct MaterialSession {
        QSet<QUuid> removing{};
        bool filesLoaded = false;
        QSet<QString> accepted{};
        bool operator==(const MaterialSession&) const = default;
    };
    struct BatchDecisionStatus {
        std::optional<QString> title{};
        std::optional<QString> detail{};
        bool operator==(const BatchDecisionStatus&) const = default;
    };
    struct PendingQuestionBankFile {
        QString fileHash{};
        QString fileName{};
        SetFileQuestionBank questionBank{};
        bool operator==(const PendingQuestionBankFile&) const = default;
    };
    struct PdfPartition {
        QStringList accepted{};
        QStringList messages{};
    };
    using Completion = std::function<void(const std::optional<OnboardingCompletionDestination>&)>;

    // A pick larger than this is refused before anything is copied.
    static constexpr qint64 maximumPdfBytes = 524'288'000;
    static constexpr std::chrono::milliseconds continueDebounce{400};
    static constexpr std::chrono::seconds pollInterval{2};
    static constexpr std::chrono::seconds pollWindow{120};

    // Loads the draft (a fresh one when none is stored) and restores its step.
    OnboardingContainerViewModel(OnboardingFeatureDependencies dependencies, Completion onComplete,
                                 OnboardingViewModelServices services, QObject* parent = nullptr);
    ~OnboardingContainerViewModel() override;

    // Published state.
    Step currentStep() const { return currentStep_; }
    const OnboardingDraft& draft() const { return draft_; }
    bool isSubmitting() const { return isSubmitting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool isUploadingMaterials() const { return isUploadingMaterials_; }
    const QMap<QUuid, QString>& materialErrors() const { return materialErrors_; }
    const MaterialSession& materialSession() const { return materialSession_; }
    const QMap<QUuid, MaterialTransfer>& materialTelemetry() const { return materialTelemetry_; }
    const QList<SetFile>& preparationFiles() const { return preparationFiles_; }
    const QMap<QString, UploadIngestProgress>& preparationIngest() const { return preparationIngest_; }
    const std::optional<QString>& preparationError() const { return preparationError_; }
    const std::optional<Quiz>& warmupQuiz() const { return warmupQuiz_; }
    const QMap<QString, Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    const QSet<QString>& finishedWarmupIds() const { return finishedWarmupIds_; }
    bool planServed() const { return planServed_; }
    const std::optional<Quiz>& presentedWarmup() const { return presentedWarmup_; }
    bool warmupLater() const { return warmupLater_; }
    const QuestionBankChoices& questionBankChoices() const { return questionBankChoices_; }
    int reminderHour() const { return reminderHour_; }
    const std::optional<QString>& pushStatus() const { return pushStatus_; }
    const std::optional<RemindersControl>& remindersRunning() const { return remindersRunning_; }
    int saveAttempt() const { return saveAttempt_; }
    bool isSubmitted() const { return submitted_; }
    bool isHandedOff() const { return handedOff_; }
    const OnboardingFeatureDependencies& dependencies() const { return dependencies_; }
    const OnboardingViewModelServices& services() const { return services_; }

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
    void clearMaterialsError();
    void noteStepChange(Step previous);
    // Writes the draft at once; nothing once the answers were submitted.
    void saveDraft();
    bool hasMaterialsInFlight() const;
    // Rebuilds the batch from the server's record when no draft was stored; once per model.
    TaskHandle resumeFromServerIfNeeded();

    // Submission, reminders and the hand-over.
    TaskHandle submit();
    bool reminderPermissionState() const;
    TaskHandle handleReminders(RemindersControl control);

    // The upload identity poll.
    void scheduleUploadIdentityPoll(std::chrono::nanoseconds interval, std::chrono::nanoseconds window);
    // Applies a record to the draft; true while some batch file is still pending on the server.
    bool applyUploadIdentity(const UploadIdentity& identity, QSet<QString>& applied);
    static bool isTransientIdentityError(const std::exception& error);

    // Import and transfer of the batch.
    static PdfPartition partitionPdfsBySize(const QStringList& paths);
    TaskHandle importPdfs(const QStringList& paths);
    TaskHandle transferMaterials();
    // Cancels the upload of the file being sent; the run stops after it.
    void cancelMaterialTransfer();
    TaskHandle retryPreparation(const OnboardingMaterialFile& file);
    MaterialPreparationStatus materialRowStatus(const OnboardingMaterialFile& file) const;
    bool isRemovedFromSubject(const OnboardingMaterialFile& file) const;
    bool hasFirstLook() const;
    qint64 totalSentBytes() const;
    // Bytes per second of the current run.
    std::optional<double> materialTransferRate() const;

    // Preparation and warm-up quizzes.
    TaskHandle refreshPreparation();
    TaskHandle sweepFinishedWarmups();
    std::optional<Quiz> warmupQuizForFile(const OnboardingMaterialFile& file) const;
    QSet<QString> hashesWithoutWarmup(const QSet<QString>& hashes) const;

    // Readiness of the batch.
    BatchDecisionStatus batchDecisionStatus() const;
    void syncMaterialPreparationComplete();
    std::optional<QString> continueNote() const;
    std::optional<SetFileFirstLook> firstLook(const OnboardingMaterialFile& file) const;
    // Refreshes every 2 s while the materials step shows; cancel the handle to end it.
    TaskHandle watchPreparation();

    // Decisions on single files.
    TaskHandle removeMaterial(const QUuid& id);
    void removeFromBatch(const QUuid& id);
    std::optional<QString> serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const;
    std::optional<PendingQuestionBankFile> pendingQuestionBankFile() const;
    TaskHandle chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash);
    std::optional<QString> questionBankSaveError() const;
    TaskHandle markQuestionBankOfferSeen(const QString& fileHash);
    TaskHandle replaceMaterial(const QUuid& id, const QString& path);

signals:
    void changed();

private:
    friend class OnboardingIdentityPoll;
    friend class OnboardingMaterialDecisions;
    friend class OnboardingMaterialImport;
    friend class OnboardingMaterialStatus;
    friend class OnboardingMaterialTransfer;
    friend class OnboardingPreparation;
    friend class OnboardingServerRestore;
    friend class OnboardingSubmission;

    static OnboardingDraft freshDraft();
    void moveTo(Step step);
    std::optional<QString> trackGoalText() const { return draft_.trackGoalText(); }
    bool goalDateIsInFuture() const;
    bool readingDateIsValid() const;
    QDateTime now() const { return services_.clock->now(); }
    TaskHandle spawn(std::function<void()> flow);

    OnboardingFeatureDependencies dependencies_;
    Completion onComplete_;
    OnboardingViewModelServices services_;

    Step currentStep_ = Step::materials;
    std::optional<std::chrono::nanoseconds> stepChangedAt_{};
    OnboardingDraft draft_{};
    bool isSubmitting_ = false;
    std::optional<QString> errorMessage_{};
    bool isUploadingMaterials_ = false;
    // The upload of the file being sent; cancelling it fails that file and stops the run.
    std::shared_ptr<CancellationToken> materialTransferTask_{};
    TaskHandle uploadIdentityTask_{};
    QMap<QUuid, QString> materialErrors_{};
    MaterialSession materialSession_{};
    QMap<QUuid, MaterialTransfer> materialTelemetry_{};
    QList<SetFile> preparationFiles_{};
    QMap<QString, UploadIngestProgress> preparationIngest_{};
    std::optional<QString> preparationError_{};
    std::optional<Quiz> warmupQuiz_{};
    QMap<QString, Quiz> warmupQuizzes_{};
    QSet<QString> finishedWarmupIds_{};
    bool planServed_ = false;
    std::optional<Quiz> presentedWarmup_{};
    bool warmupLater_ = false;
    QuestionBankChoices questionBankChoices_{};
    int reminderHour_ = 13;
    std::optional<QString> pushStatus_{};
    std::optional<RemindersControl> remindersRunning_{};
    bool submitted_ = false;
    // The submission of attempt `saveAttempt_`; its outcome is read once it is set.
    struct SaveOutcome;
    std::shared_ptr<SaveOutcome> save_{};
    int saveAttempt_ = 0;
    bool handedOff_ = false;
    bool resumesFromServer_ = false;
    std::optional<QDateTime> materialTransferStartedAt_{};
    qint64 materialTransferBaseline_ = 0;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
