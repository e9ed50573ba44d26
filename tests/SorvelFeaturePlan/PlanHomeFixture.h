#pragma once

#include "PlanTestRecords.h"

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Support/Settling.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>

namespace sorvel::testing {

// A plan repository answering from scripts the test sets before it acts, recording what it was
// asked. A script may block (on a Channel the test feeds) to hold a call in flight.
class ScriptedPlanRepository : public SubjectPlanRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;

    std::function<PlanSnapshotReadResult(bool projectionOnly)> read = [](bool) { return PlanSnapshotReadResult{}; };
    std::function<std::optional<PlanTaskStartResult>(const QString&, const StartPlanTaskInput&)> start =
        [](const QString&, const StartPlanTaskInput&) { return std::optional<PlanTaskStartResult>(); };
    std::function<std::optional<PlanTaskStartResult>(const StartNextPlanTaskInput&)> startNext =
        [](const StartNextPlanTaskInput&) { return std::optional<PlanTaskStartResult>(); };
    std::function<std::optional<PlanTaskCompletionResult>(const QString&, const CompletePlanTaskInput&)> complete =
        [](const QString&, const CompletePlanTaskInput&) { return std::optional<PlanTaskCompletionResult>(); };
    std::function<std::optional<SubjectPlanSnapshot>()> reset = [] { return std::optional<SubjectPlanSnapshot>(); };
    // The recompute the screen asks for (without options).
    std::function<std::optional<SubjectPlanSnapshot>()> plainRecompute = [] { return std::optional<SubjectPlanSnapshot>(); };
    std::function<PlanTaskArtifactResponse(const QString& reason, std::optional<bool> force)> prepareNarration =
        [](const QString&, std::optional<bool>) { return PlanTaskArtifactResponse{}; };
    std::function<PlanTaskArtifactResponse()> fetchNarration = [] { return PlanTaskArtifactResponse{}; };
    std::function<LearningPlanSettingsSnapshot()> fetchSettings = [] { return LearningPlanSettingsSnapshot{}; };
    // Given the expected revision and the update; may throw LearningPlanSettingsConflict.
    std::function<LearningPlanSettingsSnapshot(qint64, const LearningPlanConfigUpdate&)> updateSettings =
        [](qint64, const LearningPlanConfigUpdate&) { return LearningPlanSettingsSnapshot{}; };
    std::function<LearningPlanSettingsSnapshot(qint64, qint64)> updateNewCards = [](qint64, qint64 count) {
        LearningPlanSettingsSnapshot settings;
        settings.targetNewCardsPerDay = count;
        return settings;
    };
    // Recomputes with options, by set id.
    std::function<std::optional<SubjectPlanSnapshot>(const QString&)> recomputeWithOptions =
        [](const QString&) { return std::optional<SubjectPlanSnapshot>(); };
    bool fresh = false;
    // The sentence the plan refuses its quiz tasks with; none: it starts them.
    std::optional<QString> quizRefusal{};
    std::optional<QString> planQuizRefusal() const override { return quizRefusal; }
    // The sentence narration is refused with; none: readings are narrated.
    std::optional<QString> narrationRefused{};
    std::optional<QString> narrationRefusal() const override { return narrationRefused; }

    int readCount() const { return locked([&] { return reads_; }); }
    QList<bool> readForms() const { return locked([&] { return readForms_; }); }
    QList<StartPlanTaskInput> startInputs() const { return locked([&] { return startInputs_; }); }
    QList<StartNextPlanTaskInput> startNextInputs() const { return locked([&] { return startNextInputs_; }); }
    QList<CompletePlanTaskInput> completeInputs() const { return locked([&] { return completeInputs_; }); }
    // (reason, force) of each narration preparation asked for.
    QList<std::pair<QString, std::optional<bool>>> narrationRequests() const { return locked([&] { return narrationRequests_; }); }
    int narrationFetches() const { return locked([&] { return narrationFetches_; }); }
    // (expected revision, update) of each settings write.
    QList<std::pair<qint64, LearningPlanConfigUpdate>> settingsWrites() const { return locked([&] { return settingsWrites_; }); }
    // (expected revision, count) of each new-cards write.
    QList<std::pair<qint64, qint64>> newCardsWrites() const { return locked([&] { return newCardsWrites_; }); }
    // (set id, preserve today's tasks) of each recompute with options.
    QList<std::pair<QString, bool>> recomputes() const { return locked([&] { return recomputes_; }); }
    // The streams handed out by watchPlan, in order.
    QList<Channel<SubjectPlanSnapshot>> streams() const { return locked([&] { return streams_; }); }

    PlanSnapshotReadResult fetchPlanWithBarrier(const QString&, bool projectionOnly) override
    {
        locked([&] {
            ++reads_;
            readForms_.append(projectionOnly);
        });
        return read(projectionOnly);
    }
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString&, bool projectionOnly) override
    {
        return read(projectionOnly).snapshot;
    }
    Channel<SubjectPlanSnapshot> watchPlan(const QString&) override
    {
        Channel<SubjectPlanSnapshot> stream;
        locked([&] { streams_.append(stream); });
        return stream;
    }
    bool planReadIsCurrent(const QString&) override { return fresh; }
    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString&, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override
    {
        locked([&] { completeInputs_.append(input.value_or(CompletePlanTaskInput{})); });
        return complete(taskId, input.value_or(CompletePlanTaskInput{}));
    }
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override
    {
        const auto result = completeTaskWithReceipt(setId, taskId, input);
        return result ? result->snapshot : std::nullopt;
    }
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString&, const QString&, const QString&,
                                                       const FinalizePlanTaskAttemptInput&) override
    {
        return std::nullopt;
    }
    std::optional<PlanTaskStartResult> startTask(const QString&, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override
    {
        locked([&] { startInputs_.append(input.value_or(StartPlanTaskInput{})); });
        return start(taskId, input.value_or(StartPlanTaskInput{}));
    }
    std::optional<PlanTaskStartResult> startNextTask(const QString&, const std::optional<StartNextPlanTaskInput>& input) override
    {
        locked([&] { startNextInputs_.append(input.value_or(StartNextPlanTaskInput{})); });
        return startNext(input.value_or(StartNextPlanTaskInput{}));
    }
    std::optional<SubjectPlanSnapshot> skipTask(const QString&, const QString&) override { return std::nullopt; }
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString&) override { return plainRecompute(); }
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool, bool preserveTodayTasks) override
    {
        locked([&] { recomputes_.append({setId, preserveTodayTasks}); });
        return recomputeWithOptions(setId);
    }
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString&) override { return fetchSettings(); }
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString&, qint64 revision,
                                                            const LearningPlanConfigUpdate& update) override
    {
        locked([&] { settingsWrites_.append({revision, update}); });
        return updateSettings(revision, update);
    }
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString&, qint64 revision, qint64 count) override
    {
        locked([&] { newCardsWrites_.append({revision, count}); });
        return updateNewCards(revision, count);
    }
    std::optional<SubjectPlanSnapshot> resetProgress(const QString&) override { return reset(); }
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString&) override { return std::nullopt; }
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString&, const CoverageActivityRequest&) override
    {
        return std::nullopt;
    }
    PlanTaskArtifactResponse fetchQuizArtifact(const QString&, const QString&) override { return {}; }
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString&, const QString&, const QString&,
                                                              std::optional<bool>) override
    {
        return {};
    }
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString&, const QString&) override
    {
        locked([&] { ++narrationFetches_; });
        return fetchNarration();
    }
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString&, const QString&, const QString& reason,
                                                      std::optional<bool> force) override
    {
        locked([&] { narrationRequests_.append({reason, force}); });
        return prepareNarration(reason, force);
    }

private:
    template <class F>
    auto locked(F f) const -> decltype(f())
    {
        std::lock_guard lock(mutex_);
        return f();
    }
    mutable std::mutex mutex_;
    int reads_ = 0;
    QList<bool> readForms_;
    QList<StartPlanTaskInput> startInputs_;
    QList<StartNextPlanTaskInput> startNextInputs_;
    QList<CompletePlanTaskInput> completeInputs_;
    QList<Channel<SubjectPlanSnapshot>> streams_;
    QList<std::pair<QString, std::optional<bool>>> narrationRequests_;
    int narrationFetches_ = 0;
    QList<std::pair<qint64, LearningPlanConfigUpdate>> settingsWrites_;
    QList<std::pair<qint64, qint64>> newCardsWrites_;
    QList<std::pair<QString, bool>> recomputes_;
};

// The subject's files from a script; the ingest reads are counted per file.
class ScriptedSetFiles final : public SetFilesRepository {
public:
    QList<SetFile> files;
    std::optional<SubjectBuildMetadata> metadata;
    Channel<int> gate; // each file read waits for one ticket while `held`
    bool held = false;

    QList<SetFile> fetchSetFilesWithPlanConfig(const QString&) override
    {
        ++fileReads;
        if (held)
            gate.next();
        return files;
    }
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString&) override { return metadata; }
    std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString&, const QString& fileHash) override
    {
        std::lock_guard lock(mutex);
        ingestReads.append(fileHash);
        return UploadIngestProgress{.stage = "ocr", .pagesOcrDone = 4, .pagesTotal = 10};
    }

    std::atomic<int> fileReads{0};
    std::mutex mutex;
    QStringList ingestReads;
};

// The schedules of the subject's files, from a script.
class ScheduledDocuments final : public ::testing::NiceMock<DocumentsRepositoryMock> {
public:
    QMap<QString, SetFileSchedule> fileSchedules(const QString&) override { return schedules; }
    std::optional<AddedPlanRows> addAllToPlan(const QString&, const QList<SetFile>&, const QSet<QString>&) override
    {
        return added;
    }
    QMap<QString, SetFileSchedule> schedules;
    std::optional<AddedPlanRows> added;
};

// One plan home over the scripted repository, a manual clock and real preferences in a temporary
// folder. The model lives on this (the GUI) thread; `until` turns the event loop while the flows run.
class PlanHomeFixture {
public:
    PlanHomeFixture();
    ~PlanHomeFixture();

    PlanHomeViewModel& make(PlanHomeViewModel::OpenTab onOpenTab = {});
    PlanHomeViewModel& model() { return *model_; }
    void destroyModel() { model_.reset(); }

    bool until(const std::function<bool()>& condition);
    // Waits until `count` flows sleep on the clock, then moves it on.
    bool advanceWhenSleeping(std::chrono::nanoseconds step, int count = 1);
    // Runs the events until the app is at rest, for checks that nothing changed; `held` names what
    // the test keeps from answering (a read it answers later), not waited for.
    void settle(Settling::Held held = Settling::Held::nothing, std::source_location where = std::source_location::current());

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedPlanRepository> repository = std::make_shared<ScriptedPlanRepository>();
    std::shared_ptr<UserDefaultsStore> preferences;
    QTimeZone deviceZone = QTimeZone::utc();
    QString setId = QStringLiteral("set-1");
    std::optional<QString> userId = QStringLiteral("user-1");
    ProcessingGenerationsProvider generations{};
    // Fills in the rest of the bundle (quizzes, mastery, onboarding, ...) before the model is made.
    std::function<void(PlanFeatureDependencies&)> moreDependencies{};
    // The failure reports delivered while the fixture lives.
    QList<ClientFailureReport> reports() const;

private:
    QTemporaryDir folder_;
    std::unique_ptr<PlanHomeViewModel> model_;
    mutable std::mutex reportsMutex_;
    QList<ClientFailureReport> reports_;
};

} // namespace sorvel::testing
