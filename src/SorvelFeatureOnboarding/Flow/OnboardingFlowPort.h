#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Onboarding/OnboardingDraft.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Clients/OnboardingContracts.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// What the onboarding flow needs beside its bundle.
struct OnboardingViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // The learner's calendar: days, goal dates and the time zone sent with the reminders.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The staging folder of picked PDFs; nothing outside it is ever written or deleted.
    QString stagingRoot;
};

enum class OnboardingStep { materials = 0, readings = 1, track = 2, studyDates = 3, reminders = 4 };
enum class OnboardingRemindersControl { primary = 0, skip = 1 };

struct OnboardingQuestionBankChoices {
    QSet<QString> answered{};
    std::optional<QString> lost{};
    bool operator==(const OnboardingQuestionBankChoices&) const = default;
};

struct OnboardingMaterialSession {
    QSet<QUuid> removing{};
    bool filesLoaded = false;
    QSet<QString> accepted{};
    bool operator==(const OnboardingMaterialSession&) const = default;
};

struct OnboardingBatchDecisionStatus {
    std::optional<QString> title{};
    std::optional<QString> detail{};
    bool operator==(const OnboardingBatchDecisionStatus&) const = default;
};

struct OnboardingPendingQuestionBankFile {
    QString fileHash{};
    QString fileName{};
    SetFileQuestionBank questionBank{};
    bool operator==(const OnboardingPendingQuestionBankFile&) const = default;
};

struct OnboardingPdfPartition {
    QStringList accepted{};
    QStringList messages{};
};

// Flows of other parts that a part's flow runs within its own. They are made on the GUI thread and
// run on the worker pool, each holding its own part weakly like any flow.
struct OnboardingFlows {
    // Sends the unsent files of the batch (the transfer part's run).
    std::function<void()> transferMaterials;
    // Reads the server-side picture of the first subject again (the preparation part's refresh).
    std::function<void()> refreshPreparation;
};

// What a part of the onboarding flow reaches of the rest of it, handed to the part's constructor by
// the model that implements it: the fixed inputs, the step and the draft (the model's), the model's
// tasks, and the few values and actions of the other parts that a part reads or starts. So a part
// includes neither the model's header nor another part's, and each part alone writes its own state.
// Every call is made on the GUI thread; a flow reaches the port only in an onModel step of its part.
class OnboardingFlowPort {
public:
    static constexpr std::chrono::seconds pollInterval{2};
    static constexpr std::chrono::seconds pollWindow{120};

    // ---- fixed inputs ----
    virtual const OnboardingFeatureDependencies& dependencies() const = 0;
    virtual const OnboardingViewModelServices& services() const = 0;
    QDateTime now() const { return services().clock->now(); }

    // ---- the step, the draft and the hand-over (the model's) ----
    virtual OnboardingStep currentStep() const = 0;
    virtual const OnboardingDraft& draft() const = 0;
    // Changes the draft in place without saving it or telling changed(): the caller saves it
    // (saveDraft) or tells the change itself.
    virtual void editDraft(const std::function<void(OnboardingDraft& draft)>& edit) = 0;
    // Writes the draft at once; nothing once the answers were submitted.
    virtual void saveDraft() = 0;
    // Shows `step` without saving the draft: the submission's reminders step and its way back.
    virtual void showStep(OnboardingStep step) = 0;
    virtual bool hasMaterialsInFlight() const = 0;
    virtual void syncMaterialPreparationComplete() = 0;
    virtual void clearMaterialsError() = 0;
    virtual int reminderHour() const = 0;
    // Opens the workspace at `destination`; the model's host decides what that means.
    virtual void handOver(const std::optional<OnboardingCompletionDestination>& destination) = 0;

    // ---- the model's tasks ----
    // Runs `flow` on the worker pool as a task of the model, cancelled when the model goes.
    virtual TaskHandle spawn(std::function<void()> flow) = 0;
    // The same for work whose end the learner's data depends on (the submission, a file's
    // transfer): releasing the model does not cancel it, so it settles what it started.
    virtual TaskHandle spawnOutliving(std::function<void()> flow) = 0;
    virtual OnboardingFlows flows() = 0;

    // ---- the transfer part ----
    virtual bool isUploadingMaterials() const = 0;
    // The batch's lock: held by an import while it copies and by a transfer run.
    virtual void setUploadingMaterials(bool uploading) = 0;
    virtual const QMap<QUuid, QString>& materialErrors() const = 0;
    virtual void setMaterialError(const QUuid& id, const QString& message) = 0;
    virtual void clearMaterialError(const QUuid& id) = 0;
    virtual const QMap<QUuid, MaterialTransfer>& materialTelemetry() const = 0;
    // Hashes of the files this session sent.
    virtual const QSet<QString>& acceptedHashes() const = 0;
    virtual const std::optional<QDateTime>& materialTransferStartedAt() const = 0;
    virtual qint64 materialTransferBaseline() const = 0;

    // ---- the preparation part ----
    virtual const QList<SetFile>& preparationFiles() const = 0;
    virtual const QMap<QString, UploadIngestProgress>& preparationIngest() const = 0;
    virtual bool preparationFilesLoaded() const = 0;
    virtual void setPreparationError(std::optional<QString> message) = 0;
    // The files a check of the batch read from the server, shown until the next refresh.
    virtual void setPreparationFiles(QList<SetFile> files) = 0;

    // ---- the identity poll part ----
    virtual void scheduleUploadIdentityPoll(std::chrono::nanoseconds interval, std::chrono::nanoseconds window) = 0;
    virtual bool uploadIdentityPollScheduled() const = 0;
    virtual void stopUploadIdentityPoll() = 0;

    // ---- the status part ----
    virtual MaterialPreparationStatus materialRowStatus(const OnboardingMaterialFile& file) const = 0;
    virtual bool hasFirstLook() const = 0;
    virtual qint64 totalSentBytes() const = 0;
    virtual std::optional<QString> serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const = 0;

    // ---- the decisions part ----
    virtual const OnboardingQuestionBankChoices& questionBankChoices() const = 0;

protected:
    ~OnboardingFlowPort() = default;
};

} // namespace sorvel
