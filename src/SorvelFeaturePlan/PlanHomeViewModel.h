#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanProjectionKey.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace sorvel {

class PlanHomeBuild;
class PlanHomeNarration;
class PlanHomeObjectives;
class PlanHomeReads;
class PlanHomeSettings;
class PlanHomeSuccessor;
class PlanHomeTasks;
struct PdfExcerptHandoff;

// The state behind the plan home of one subject: the plan on screen and the toast over it, and the
// parts that keep the plan current and act on it, each with its own state and changed() signal:
// reads and the live watch (`reads()`), opening, completing and skipping tasks (`tasks()`),
// start-next and the successor of a completion (`successor()`), build progress (`build()`),
// warm-ups and learning objectives (`objectives()`), narration (`narration()`) and the settings
// (`settings()`). The parts reach the model and each other only through the `PlanHomePort` the model
// implements for them.
//
// Lives on the GUI thread; changed() follows every change of the plan, the toast or the dismissed
// notices. Work that waits (repository calls, the injected clock's sleeps, the live stream) runs on
// the worker pool in tasks the model owns, the parts' included; they touch the state only on the GUI
// thread and only while the model lives, and destruction cancels all of them. Operations that reach
// the server never throw: they report through the published values and the toast. Texts from the
// server (start errors) are shown as plain text, never as rich text.
class PlanHomeViewModel : public QObject, private PlanHomePort {
    Q_OBJECT
public:
    using OpenTab = PlanHomeOpenTab;
    using Platform = PlanHomePlatform;
    using ProjectionKey = PlanProjectionKey;

    PlanHomeViewModel(PlanFeatureDependencies dependencies, QString setId, OpenTab onOpenTab,
                      Platform platform, QObject* parent = nullptr);
    ~PlanHomeViewModel() override;

    // ---- published state ----
    const std::optional<SubjectPlanSnapshot>& snapshot() const override { return snapshot_; }
    // Plain text.
    const std::optional<QString>& excerptToast() const { return excerptToast_; }
    // Counts the toasts posted, so that the same words posted again are shown again.
    int excerptToastPosts() const { return excerptToastPosts_; }
    // The toast's time starts once the plan home shows it.
    void excerptToastShown();
    const QSet<QString>& dismissedPlanNoticeIds() const { return dismissedPlanNoticeIds_; }

    // ---- owned parts (children of the model) ----
    PlanHomeReads& reads() { return *reads_; }
    const PlanHomeReads& reads() const { return *reads_; }
    PlanHomeTasks& tasks() { return *tasks_; }
    const PlanHomeTasks& tasks() const { return *tasks_; }
    PlanHomeSuccessor& successor() { return *successor_; }
    const PlanHomeSuccessor& successor() const { return *successor_; }
    PlanHomeBuild& build() { return *build_; }
    const PlanHomeBuild& build() const { return *build_; }
    PlanHomeObjectives& objectives() { return *objectives_; }
    const PlanHomeObjectives& objectives() const { return *objectives_; }
    PlanHomeNarration& narration() { return *narration_; }
    const PlanHomeNarration& narration() const { return *narration_; }
    PlanHomeSettings& settings() { return *settings_; }
    const PlanHomeSettings& settings() const { return *settings_; }

    // ---- fixed state ----
    const PlanFeatureDependencies& dependencies() const override { return dependencies_; }
    const QString& setId() const override { return setId_; }
    // The host's way to other tabs of the subject; empty when it gave none.
    const OpenTab& onOpenTab() const override { return onOpenTab_; }

    // ---- derived values ----
    // The exam date of the shown plan when it has passed: the next assessment date (when present,
    // also when malformed), else the milestones' exam date, as a "yyyy-MM-dd" day before the plan's.
    std::optional<QString> passedExamDate() const;
    bool isDoneForToday() const;
    QList<SubjectPlanTask> todoTasks() const override;
    // The first task to do after the one matching `task` (by identity, either way round).
    std::optional<SubjectPlanTask> nextTodoTask(const SubjectPlanTask& task) const;
    // Hides a plan notice for the life of the model.
    void dismissPlanNotice(const QString& noticeId);

    // ---- the toast ----
    // Shows the text for about 4 s; a newer text restarts the period.
    void showToast(const QString& text) override;

    // ---- excerpt hand-off ----
    // Closes the reader, copies the prompt and opens the chat with it as a draft; without a
    // workspace to open, says where the prompt went.
    void sendExcerptToChat(const PdfExcerptHandoff& handoff);
    static QString excerptToastText(const PdfExcerptHandoff& handoff, bool copied);

    // ---- snapshots ----
    // The one door through which snapshots reach the screen: drops one older than the shown plan,
    // caches it, lays the completions and skips in flight of its reset generation over it.
    // `isBuilding` only for a snapshot that came with a "building" read.
    void applySnapshot(const std::optional<SubjectPlanSnapshot>& snapshot, bool isBuilding) override;

signals:
    void changed();

private:
    // ---- the port of the parts (PlanHomePort.h) ----
    const Platform& platform() const override { return platform_; }
    void setSnapshot(std::optional<SubjectPlanSnapshot> snapshot) override;
    void clearShownPlan() override;
    TaskHandle spawn(std::function<void()> flow) override;
    TaskHandle spawnOutliving(std::function<void()> flow) override;
    PlanHomeFlows flows() override;
    bool isLoading() const override;
    const PlanReadPresentation& planReadPresentation() const override;
    bool planStillConverging() const override;
    bool planNotConfigured() const override;
    bool recomputePending() const override;
    bool resetProgressPending() const override;
    bool hasWritesInFlight() const override;
    QString noTaskMessage() const override;
    void handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt) override;
    void clearReadingTask() override;
    PlanBuildStage buildStage() const override;
    const std::optional<QList<SetFile>>& buildFiles() const override;
    const QMap<QString, UploadIngestProgress>& buildIngest() const override;
    const std::optional<SubjectBuildMetadata>& buildMetadata() const override;
    void loadBuildFiles() override;
    void advanceBuildClock() override;
    bool objectivesAwaitingOverview() const override;
    void refreshWarmupCredit() override;
    bool scheduleUpdatePending() const override;
    void setPlanSettingsError(std::optional<QString> text) override;

    std::optional<QTimeZone> zoneNamed(const QString& identifier) const;

    PlanFeatureDependencies dependencies_;
    QString setId_;
    OpenTab onOpenTab_;
    Platform platform_;

    std::optional<SubjectPlanSnapshot> snapshot_{};
    std::optional<QString> excerptToast_{};
    bool excerptToastTimed_ = false;
    int excerptToastPosts_ = 0;
    TaskHandle excerptToastDismissTask_{};
    QSet<QString> dismissedPlanNoticeIds_{};

    // Owned parts, made after the fixed state they read.
    PlanHomeReads* reads_;
    PlanHomeTasks* tasks_;
    PlanHomeSuccessor* successor_;
    PlanHomeBuild* build_;
    PlanHomeObjectives* objectives_;
    PlanHomeNarration* narration_;
    PlanHomeSettings* settings_;

    // Every task the model and its parts started, cancelled at destruction.
    TaskBag taskBag_{};
};

} // namespace sorvel
