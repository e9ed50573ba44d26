#pragma once

#include "SorvelAppShared/Platform/AppPlatformClients.h"
#include "SorvelAppShared/Session/FeatureDependencyFactory.h"
#include "SorvelAppShared/Session/SessionLifecycleCoordinator.h"
#include "SorvelData/Telemetry/TelemetrySinks.h"
#include "SorvelData/Uploads/BackgroundUploadManager.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class HostedServices;
class LibraryViewModel;
class PendingGenerationsStore;
class PlannerHomeStore;
class SorvelDomainEventCenter;
class TovoRealtimeSubscription;
class MoveTracker;
class NewSubjectViewModel;
class SupportViewModel;
class UploadSessions;
class DurableReplayCoordinator;
class TovoCapabilitiesStore;
class SessionTokenProvider;
class StudyReminderScheduler;
class StudyDayTurns;

// Everything that exists for exactly one signed-in user: the identity, the data layer built for that
// user, the upload manager, the lifecycle coordinator, the tutor's realtime client, the view models
// the navigation shares, and the published state screens observe. Made by the app environment when a
// new uid signs in, started, and torn down before it is dropped; never restarted. Features never see
// it: they get bundles from its feature factory. GUI thread only; every function it hands out holds it
// weakly and falls back to an empty value once it is gone.
class SessionScope : public QObject, public std::enable_shared_from_this<SessionScope> {
    Q_OBJECT
public:
    // The process-wide things a scope reaches, injectable for tests.
    struct Environment {
        // The standard preferences; made over the standard preferences file when empty.
        std::function<std::shared_ptr<UserDefaultsStore>()> preferences;
        QStringList launchArguments;
        std::shared_ptr<Clock> clock;
        // Null: SorvelDataAssembly::makeUserStateListener.
        SessionLifecycleCoordinator::UserStateListenerFactory userStateListenerFactory;
        SessionLifecycleCoordinator::Timing coordinatorTiming;
        // Where the user's document-database tokens go; the process's hosted services when null.
        HostedServices* hostedServices = nullptr;
        // The demo/review account for which the support conversation is not offered (a setting).
        QString reviewAccountUid;
        // The user's cache folder, where the per-user caches live; none is cleared when empty.
        QString cachesRoot;
        // Ids of the session's own making (move decisions, new upload items and staged copies);
        // without one no moves are offered, and uploads take the system's.
        std::shared_ptr<RandomSource> random;
        // The preferences shared with the next-study-move widget; none: the standard ones stand in.
        std::function<std::shared_ptr<PreferencesStore>()> widgetSuite;
        // Where the upload sessions keep each subject's list; nothing saved when absent (nor in the
        // demo, which keeps nothing for its next start).
        std::optional<QString> uploadSessionsRoot;
        // Where onboarding stages the PDFs it is given; empty: nothing is staged.
        QString onboardingStagingRoot;

        // The standard preferences, the process's arguments, the system clock, the build's review uid,
        // the user's cache folder, the system's randomness, AppDataLocation/"UploadSessions" and
        // AppDataLocation/"OnboardingMaterials".
        static Environment process();
    };

    // Assembles the data layer unless `dependencies` are given.
    static std::shared_ptr<SessionScope> make(const AuthenticatedIdentity& user, const BuildConfig& config,
                                              const AppPlatformClients& platformClients,
                                              std::optional<AppDependencies> dependencies,
                                              std::shared_ptr<BackgroundUploadManager> durableUploadManager,
                                              Environment environment = Environment::process());
    ~SessionScope() override;

    const AuthenticatedIdentity& user() const { return user_; }
    const BuildConfig& config() const { return config_; }
    bool isDemoMode() const { return isDemoMode_; }
    const AppPlatformClients& platformClients() const { return platformClients_; }
    // The clock, randomness and folders the scope was made with.
    const Environment& environment() const { return environment_; }
    const AppDependencies& dependencies() const { return dependencies_; }
    const std::shared_ptr<BackgroundUploadManager>& durableUploadManager() const { return durableUploadManager_; }
    StudyReminderScheduler* studyReminders() const { return reminders_.get(); }
    // The token provider of this session's data layer; it stops answering at teardown.
    std::shared_ptr<TokenProvider> tokenProvider() const;

    const QList<ProcessingGeneration>& processingGenerations() const { return processingGenerations_; }
    const std::optional<TovoProfile>& tovoProfile() const { return tovoProfile_; }
    void setTovoProfile(const std::optional<TovoProfile>& profile);
    // The change road of this session: the data layer posts the learner's changes on it, the tutor's
    // applied changes and the moves are posted on it, and every view that shows a figure derived
    // from them follows it. Made with the scope; goes with it.
    const std::shared_ptr<SorvelDomainEventCenter>& events() const { return events_; }
    // The learner's planner home and subjects listing, which the dashboard and the navigation menu
    // both read. Made on first use.
    std::shared_ptr<PlannerHomeStore> plannerHomeStore();
    // The generations this learner started whose results or errors have not come yet, over the
    // session's preferences, clock and road. Made on first use.
    std::shared_ptr<PendingGenerationsStore> pendingGenerations();

    // Made on first use and kept for the scope's life.
    std::shared_ptr<FeatureDependencyFactory> featureDependencyFactory();
    SessionLifecycleCoordinator& lifecycleCoordinator();
    // Decided once: the null client in demo mode, else the live one for the account's session id.
    std::shared_ptr<TovoRealtimeClientProtocol> tovoRealtimeClient();
    SupportViewModel& supportViewModel();
    // The new-subject sheet's entries, kept between openings of the sheet.
    NewSubjectViewModel& newSubjectViewModel();
    // The subject library of the navigation menu.
    LibraryViewModel& libraryNavViewModel();
    // Moves between this user's subjects, with the app's sheet and notice; switched on once the
    // library says moves are offered. Null without a random source.
    std::shared_ptr<MoveTracker> moveTracker();
    // The learner's library tree for the tutor chat: loaded first while the library has nothing; the
    // empty tree once the scope is gone.
    LibraryTreeProvider currentLibraryTree();
    UploadSessions& uploadSessions();
    // The upload manager activated for this user; nothing in demo mode. Computed once.
    std::shared_ptr<BackgroundUploadManager> durableUploadRecovery();
    // What the upload features get: the manager when the rollout switch is on; nothing otherwise and
    // in demo mode. Computed once.
    std::shared_ptr<DurableUploadCoordinating> durableUploads();

    // The preferences the next-study-move widget reads; made on first use, none without them.
    std::shared_ptr<PreferencesStore> widgetSuite();

    // Bootstraps the coordinator once and replays pending plan actions (again on every call).
    void start();
    // Stops all per-user work and clears per-user state.
    void teardown();
    // Tells the server the notification authorization once per change (never in demo mode).
    void reportNotificationAuthorization();
    bool isSupportAvailable() const;
    // Hides a preparation item of the subject's upload view model.
    void dismissUploadItem(const QString& setId, const QString& itemId);

signals:
    void processingGenerationsChanged();
    void tovoProfileChanged();

private:
    SessionScope(const AuthenticatedIdentity& user, const BuildConfig& config, const AppPlatformClients& platformClients,
                 std::shared_ptr<BackgroundUploadManager> durableUploadManager, Environment environment);
    void assemble(std::optional<AppDependencies> dependencies);
    void setProcessingGenerations(const QList<ProcessingGeneration>& generations);
    void followDurableUploads(DurableUploadCoordinating& uploads);

    AuthenticatedIdentity user_;
    BuildConfig config_;
    bool isDemoMode_;
    AppPlatformClients platformClients_;
    Environment environment_;
    QList<ProcessingGeneration> processingGenerations_;
    std::optional<TovoProfile> tovoProfile_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
    std::shared_ptr<PlannerHomeStore> plannerHomeStore_;
    std::shared_ptr<PendingGenerationsStore> pendingGenerations_;
    // What the learner typed and has not sent, kept while the session lasts.
    const std::shared_ptr<SessionDrafts> drafts_ = std::make_shared<SessionDrafts>();
    // The tutor's changes arriving over the realtime channel are posted on the road.
    std::shared_ptr<TovoRealtimeSubscription> tutorChanges_;
    std::shared_ptr<SessionTokenProvider> tokenProvider_;
    AppDependencies dependencies_;
    std::optional<TelemetrySinks> telemetrySinks_;
    std::shared_ptr<DurableReplayCoordinator> durableReplay_;
    std::shared_ptr<TovoCapabilitiesStore> tovoCapabilities_;
    std::shared_ptr<BackgroundUploadManager> durableUploadManager_;
    std::shared_ptr<FeatureDependencyFactory> featureDependencyFactory_;
    std::unique_ptr<SessionLifecycleCoordinator> lifecycleCoordinator_;
    std::shared_ptr<TovoRealtimeClientProtocol> tovoRealtimeClient_;
    std::unique_ptr<SupportViewModel> supportViewModel_;
    std::unique_ptr<NewSubjectViewModel> newSubjectViewModel_;
    std::unique_ptr<LibraryViewModel> libraryNavViewModel_;
    std::shared_ptr<MoveTracker> moveTracker_;
    std::unique_ptr<UploadSessions> madeUploadSessions_;
    // The daily study reminder; not in demo mode.
    std::unique_ptr<StudyReminderScheduler> reminders_;
    std::unique_ptr<StudyDayTurns> studyDayTurns_;
    std::optional<QString> reportedNotificationAuthorization_;
    std::optional<std::shared_ptr<BackgroundUploadManager>> durableUploadRecovery_;
    std::optional<std::shared_ptr<DurableUploadCoordinating>> durableUploads_;
    // Each file the durable uploads record, finish or lose is posted on the road.
    std::unique_ptr<DurableUploadSnapshotsSubscription> durableUploadChanges_;
    std::optional<std::shared_ptr<PreferencesStore>> widgetSuite_;
    TaskBag tasks_;
};

} // namespace sorvel
