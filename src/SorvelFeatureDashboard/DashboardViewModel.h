#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Progress/StudyActivitySummary.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimeZone>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

struct PreferenceKey;

// How the learner answered the daily-time ask: a number of minutes to save, or "Not now".
struct DailyTimeAskAnswer {
    qint64 minutes = 0;
    bool dismissed = false;

    static DailyTimeAskAnswer save(qint64 minutes) { return {minutes, false}; }
    static DailyTimeAskAnswer notNow() { return {0, true}; }
};

// The learner's day across subjects. The planner home is the session's store (`PlannerHomeStore`,
// which the sidebar reads too; one of its own when the bundle has none): it shows at once from the
// user's cache when it belongs to the current study day; `refresh` loads it with the study activity
// summary, and a live watch, started by the first refresh and reopened with back-off on the clock,
// keeps it current. Every reply, whatever its road, is folded into the store, so a late or older
// reply never takes a subject back. A change of the subjects or totals rebuilds the next-study-move
// widget's snapshot. Once per model, after its first successful load, it decides whether to ask for
// a daily study time.
//
// Work runs on the worker pool and reaches the model on the GUI thread while it lives; releasing it
// cancels the watch and the follow-up refetches. Operations never fail; their completions run on
// the GUI thread when the operation ended (not when the model went first).
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    // Reads the cached planner home; starts nothing. The bundle needs its clock.
    explicit DashboardViewModel(DashboardFeatureDependencies dependencies, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<PlannerHomeResponse>& plannerHome() const;
    PlannerHomeStore& plannerHomeStore() const { return *store_; }
    const std::optional<StudyActivityResponse>& studyActivity() const { return studyActivity_; }
    bool studyActivityUnavailable() const { return studyActivityUnavailable_; }
    bool asksDailyTime() const { return asksDailyTime_; }
    const DashboardFeatureDependencies& dependencies() const { return dependencies_; }
    // Asked from the bundle's provider at each read.
    QList<ProcessingGeneration> processingGenerations() const;
    const std::optional<QDateTime>& lastLoadAt() const { return lastLoadAt_; }
    // The follow-up refetches after a daily-time change wait these in turn.
    const QList<std::chrono::nanoseconds>& republishRefetchDelays() const { return republishRefetchDelays_; }
    bool isWatching() const;

    // Loads the planner home and the study activity summary side by side. While another refresh
    // waits for its planner home this one does nothing and completes at once.
    void refresh(Done done = {});
    // A refresh unless the last successful one received its reply less than 300 s ago (a clock set
    // back counts as fresh).
    void refreshIfStale(Done done = {});
    // Drops the user's cached planner home, then refreshes; what is shown stays until a reply merges.
    void reloadPlannerHome(Done done = {});
    // After a change the running refresh cannot know of (a subject deleted or renamed): waits for
    // the planner home reply of a refresh under way, then refreshes once more.
    void refreshAfterRunning(Done done = {});

    // Saves the minutes (unless dismissed) and retires the ask; `done` hears false when the save
    // failed, which changes nothing. A saved answer drops the cached plans, refreshes and schedules
    // the follow-up refetches.
    void finishDailyTimeAsk(DailyTimeAskAnswer answer, std::function<void(bool)> done = {});
    // The daily-time sheet saved a time: the ask is hidden for this model's life, the cached plans
    // are dropped, and the planner home refreshed and refetched after 3 and 7 more seconds.
    void handleDailyTimeSaved(Done done = {});

    // "dashboard.plannerHome.v1." and the trimmed uid; none for an absent or blank uid.
    static std::optional<QString> plannerHomeCacheKey(const std::optional<QString>& userId);
    // "dailyTimeAskShown." and the uid as given (empty when absent).
    static QString dailyTimeAskShownKey(const std::optional<QString>& userId);
    // Staleness of a load at `now`.
    static constexpr std::chrono::seconds staleAfter{300};

signals:
    void changed();

private:
    struct Context;

    Context context() const;
    QTimeZone deviceZone() const;
    // Folds the reply into the store; the published home when its subjects or totals changed.
    std::optional<PlannerHomeResponse> applyPlannerHome(const PlannerHomeResponse& incoming);
    void startPlannerHomeWatch(std::optional<PlannerHomeResponse> seed);
    void finishLoading();
    void evaluateDailyTimeAsk(Done done);
    // What marks the daily-time ask as done for good, the stored flag and the account's guide mark;
    // from any thread, needing nothing of the model.
    struct DailyTimeAskRetirement {
        std::shared_ptr<PreferencesStore> preferences;
        QString key;
        std::shared_ptr<OnboardingRepository> repository;
        void storeFlag() const;
        void markAccount() const;
    };
    DailyTimeAskRetirement dailyTimeAskRetirement() const;
    void dropCachedPlanSnapshots() const;
    void scheduleDailyTimeFollowUp();
    void setStudyActivity(const std::optional<StudyActivityResponse>& activity);

    static void watchFlow(const Context& context, std::optional<PlannerHomeResponse> seed);
    static void followUpFlow(const Context& context, QList<std::chrono::nanoseconds> delays);
    static void refreshWidgetSnapshot(const Context& context, const PlannerHomeResponse& home);

    DashboardFeatureDependencies dependencies_;
    std::shared_ptr<PlannerHomeStore> store_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<StudyActivityResponse> studyActivity_;
    bool studyActivityUnavailable_ = false;
    bool asksDailyTime_ = false;
    bool dailyTimeAskRead_ = false;
    bool dailyTimeSavedFromToday_ = false;
    QList<std::chrono::nanoseconds> republishRefetchDelays_{std::chrono::seconds(3), std::chrono::seconds(7)};
    std::optional<QDateTime> lastLoadAt_;
    // Waiting for the planner home reply of the refresh under way.
    QList<Done> afterRunning_;
    TaskHandle plannerHomeWatchTask_;
    TaskHandle dailyTimeFollowUpTask_;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
