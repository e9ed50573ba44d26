#include "SorvelAppShared/Session/SessionScope.h"

#include "SorvelAppShared/Session/StudyReminderScheduler.h"

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelData/Plan/PlannerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelDomain/SetFiles/SectionDatesRouteGate.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace sorvel {

SessionScope::Environment SessionScope::Environment::process()
{
    return Environment{
        .preferences = [] { return std::make_shared<UserDefaultsStore>(PreferencesFile::standard()); },
        .launchArguments = QCoreApplication::arguments(),
        .clock = Clock::system(),
        .userStateListenerFactory = {},
        .coordinatorTiming = {},
        .hostedServices = &HostedServices::shared(),
        .reviewAccountUid = InfoDictionary::main().object(QStringLiteral("SORVEL_REVIEW_ACCOUNT_UID")).toString(),
        .cachesRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
    };
}

std::shared_ptr<SessionScope> SessionScope::make(const AuthenticatedIdentity& user, const BuildConfig& config,
                                                 const AppPlatformClients& platformClients,
                                                 std::optional<AppDependencies> dependencies,
                                                 std::shared_ptr<BackgroundUploadManager> durableUploadManager,
                                                 Environment environment)
{
    std::shared_ptr<SessionScope> scope(
        new SessionScope(user, config, platformClients, std::move(durableUploadManager), std::move(environment)));
    scope->assemble(std::move(dependencies));
    return scope;
}

SessionScope::SessionScope(const AuthenticatedIdentity& user, const BuildConfig& config,
                           const AppPlatformClients& platformClients,
                           std::shared_ptr<BackgroundUploadManager> durableUploadManager, Environment environment)
    : user_(user), config_(config), isDemoMode_(SorvelDataAssembly::isDemoUser(user.uid)), platformClients_(platformClients),
      environment_(std::move(environment)), tokenProvider_(std::make_shared<SessionTokenProvider>(platformClients.tokenProvider)),
      durableUploadManager_(std::move(durableUploadManager))
{
    if (!environment_.clock)
        environment_.clock = Clock::system();
}

SessionScope::~SessionScope() = default;

void SessionScope::assemble(std::optional<AppDependencies> dependencies)
{
    if (dependencies) {
        dependencies_ = std::move(*dependencies);
        return;
    }
    // Making the store runs the legacy preference key migration.
    auto preferences = environment_.preferences ? environment_.preferences()
                                                : std::make_shared<UserDefaultsStore>(PreferencesFile::standard());
    const SorvelDataRuntimeContext context{
        .config = config_,
        .userDefaults = *preferences,
        .clientMetadata = platformClients_.clientMetadata ? platformClients_.clientMetadata() : ClientAppMetadata{},
        .tokenProvider = tokenProvider_,
        .passwordResetter = isDemoMode_ ? nullptr : platformClients_.passwordResetter,
    };
    dependencies_.infra = InfraContext{preferences};
    if (isDemoMode_) {
        dependencies_.repositories = SorvelDataAssembly::makeDemoRepositories(user_.uid, context);
        return;
    }
    SorvelDataAssembly::LiveRepositories live = SorvelDataAssembly::makeRepositories(user_.uid, context);
    dependencies_.repositories = std::move(live.repositories);
    telemetrySinks_.emplace(std::move(live.telemetrySinks));
    planReplayEngine_ = std::move(live.planReplayEngine);
    quizAttemptSyncEngine_ = std::move(live.quizAttemptSyncEngine);
    tovoCapabilities_ = std::move(live.tovoCapabilities);
    auto& push = dependencies_.repositories.pushNotificationRepository;
    if (platformClients_.showNotification && push && dependencies_.repositories.plannerHomeRepository) {
        reminders_ = std::make_unique<StudyReminderScheduler>(StudyReminderScheduler::Services{
            .push = push,
            .planner = dependencies_.repositories.plannerHomeRepository,
            .post = platformClients_.showNotification,
            .clock = environment_.clock,
        });
        push = reminders_->observing(push);
    }
    if (environment_.hostedServices)
        environment_.hostedServices->setIdTokenProvider(tokenProvider_);
}

std::shared_ptr<TokenProvider> SessionScope::tokenProvider() const { return tokenProvider_; }

void SessionScope::setProcessingGenerations(const QList<ProcessingGeneration>& generations)
{
    processingGenerations_ = generations;
    emit processingGenerationsChanged();
}

void SessionScope::setTovoProfile(const std::optional<TovoProfile>& profile)
{
    tovoProfile_ = profile;
    emit tovoProfileChanged();
}

void SessionScope::setPlannerHomeSubjects(QList<PlannerHomeSubjectSummary> subjects)
{
    plannerHomeSubjects_ = std::move(subjects);
    emit plannerHomeSubjectsChanged();
}

std::shared_ptr<FeatureDependencyFactory> SessionScope::featureDependencyFactory()
{
    if (featureDependencyFactory_)
        return featureDependencyFactory_;
    const std::weak_ptr<SessionScope> weak = weak_from_this();
    featureDependencyFactory_ = std::make_shared<DefaultFeatureDependencyFactory>(FeatureFactoryContext{
        .user = user_,
        .config = config_,
        .isDemoMode = isDemoMode_,
        .infra = dependencies_.infra,
        .repositories = dependencies_.repositories,
        .platformClients = platformClients_,
        .processingGenerationsProvider =
            [weak] {
                const auto scope = weak.lock();
                return scope ? scope->processingGenerations_ : QList<ProcessingGeneration>();
            },
        .currentTovoProfileProvider =
            [weak] {
                const auto scope = weak.lock();
                return scope ? scope->tovoProfile_ : std::nullopt;
            },
        .onTovoProfileUpdated =
            [weak](const TovoProfile& profile) {
                if (const auto scope = weak.lock())
                    scope->setTovoProfile(profile);
            },
        .tovoRealtimeClientProvider =
            [weak]() -> std::shared_ptr<TovoRealtimeClientProtocol> {
                const auto scope = weak.lock();
                return scope ? scope->tovoRealtimeClient() : std::make_shared<NullTovoRealtimeClient>();
            },
        .launchArguments = environment_.launchArguments,
    });
    return featureDependencyFactory_;
}

SessionLifecycleCoordinator& SessionScope::lifecycleCoordinator()
{
    if (lifecycleCoordinator_)
        return *lifecycleCoordinator_;
    auto listenerFactory = environment_.userStateListenerFactory;
    if (!listenerFactory) {
        const qint64 maxAge = environment_.coordinatorTiming.maxGenerationAgeSeconds;
        listenerFactory = [maxAge](const QString& uid, UserStateListener::UpdateHandler onUpdate,
                                   UserStateListener::FailureHandler onFailure) {
            return SorvelDataAssembly::makeUserStateListener(uid, maxAge, std::move(onUpdate), std::move(onFailure));
        };
    }
    const std::weak_ptr<SessionScope> weak = weak_from_this();
    SessionLifecycleCoordinator::Callbacks callbacks{
        .onProcessingGenerationsUpdated =
            [weak](const QList<ProcessingGeneration>& generations) {
                if (const auto scope = weak.lock())
                    scope->setProcessingGenerations(generations);
            },
        .onTovoProfileUpdated =
            [weak](const std::optional<TovoProfile>& profile) {
                if (const auto scope = weak.lock())
                    scope->setTovoProfile(profile);
            },
    };
    lifecycleCoordinator_ = std::make_unique<SessionLifecycleCoordinator>(
        user_, isDemoMode_, dependencies_.repositories.accountRepository, dependencies_.repositories.tovoRepository,
        isDemoMode_ ? nullptr : tovoRealtimeClient(), std::move(listenerFactory), std::move(callbacks), environment_.clock,
        environment_.coordinatorTiming);
    return *lifecycleCoordinator_;
}

std::shared_ptr<TovoRealtimeClientProtocol> SessionScope::tovoRealtimeClient()
{
    if (tovoRealtimeClient_)
        return tovoRealtimeClient_;
    std::optional<QString> sessionId;
    if (!isDemoMode_ && dependencies_.repositories.accountRepository)
        sessionId = dependencies_.repositories.accountRepository->currentSessionId();
    if (sessionId && platformClients_.realtimeClient)
        tovoRealtimeClient_ = platformClients_.realtimeClient(config_.apiBaseURL, *sessionId, tokenProvider_);
    if (!tovoRealtimeClient_)
        tovoRealtimeClient_ = std::make_shared<NullTovoRealtimeClient>();
    return tovoRealtimeClient_;
}

SupportViewModel& SessionScope::supportViewModel()
{
    if (!supportViewModel_)
        supportViewModel_ = std::make_unique<SupportViewModel>(dependencies_.repositories.supportRepository,
                                                               std::chrono::seconds(60), std::chrono::seconds(3),
                                                               environment_.clock);
    return *supportViewModel_;
}

NewSubjectViewModel& SessionScope::newSubjectViewModel()
{
    if (!newSubjectViewModel_)
        newSubjectViewModel_ = std::make_unique<NewSubjectViewModel>(featureDependencyFactory()->makeSubjectsDependencies(),
                                                                     environment_.clock);
    return *newSubjectViewModel_;
}

LibraryTreeProvider SessionScope::currentLibraryTree()
{
    // Until the library's view model is part of the session no tree is known beyond the empty one,
    // so the provider needs nothing of the scope yet.
    return [](const std::function<void(const LibraryTree&)>& receive) { receive(LibraryTree::empty()); };
}

UploadSessions& SessionScope::uploadSessions()
{
    if (!madeUploadSessions_) {
        UploadFeatureDependencies uploads = featureDependencyFactory()->makeUploadDependencies();
        uploads.durableUploads = durableUploads();
        madeUploadSessions_ = std::make_unique<UploadSessions>(std::move(uploads), user_.uid);
    }
    return *madeUploadSessions_;
}

std::shared_ptr<BackgroundUploadManager> SessionScope::durableUploadRecovery()
{
    if (!durableUploadRecovery_) {
        if (isDemoMode_ || !durableUploadManager_) {
            durableUploadRecovery_ = nullptr;
        } else {
            const QString clientVersion = platformClients_.clientMetadata ? platformClients_.clientMetadata().clientVersion : QString();
            durableUploadManager_->activate(user_.uid, config_, tokenProvider_, clientVersion);
            durableUploadRecovery_ = durableUploadManager_;
        }
    }
    return *durableUploadRecovery_;
}

std::shared_ptr<DurableUploadCoordinating> SessionScope::durableUploads()
{
    if (!durableUploads_) {
        const bool enabled = DurableUploadRollout::isEnabled(*dependencies_.infra.userDefaults);
        durableUploads_ = enabled && !isDemoMode_ ? std::shared_ptr<DurableUploadCoordinating>(durableUploadRecovery()) : nullptr;
    }
    return *durableUploads_;
}

void SessionScope::start()
{
    lifecycleCoordinator().bootstrap();
    if (reminders_)
        reminders_->start();
    if (const auto plan = dependencies_.repositories.subjectPlanRepository)
        runDetached([plan] { plan->replayPendingStudyWork(); });
}

void SessionScope::teardown()
{
    lifecycleCoordinator().teardown();
    if (reminders_)
        reminders_->stop();
    supportViewModel().resetForSignOut();
    if (durableUploadManager_)
        durableUploadManager_->deactivate();
    if (madeUploadSessions_)
        madeUploadSessions_->pauseAllTransfers();
    if (platformClients_.pushPermissionService)
        platformClients_.pushPermissionService->clearDeliveredNotifications();
    // The next account may be served by a back end that offers section dates.
    SectionDatesRouteGate::shared()->reset();
    PendingGenerationsStore& pending = PendingGenerationsStore::shared();
    const QList<PendingGenerationRecord> records = pending.records();
    for (const PendingGenerationRecord& record : records)
        pending.remove(record.id);
    if (const auto uploads = dependencies_.repositories.uploadsRepository)
        runDetached([uploads] { uploads->clearOcrCache(); });
    if (!environment_.cachesRoot.isEmpty())
        runDetached([folder = ReadingNarrationCache::userDirectory(environment_.cachesRoot, user_.uid)] {
            QDir(folder).removeRecursively();
        });

    // This session's own work stops, its reports go nowhere any more and its token is withdrawn.
    tasks_.cancelAll();
    telemetrySinks_.reset();
    auto engine = std::exchange(planReplayEngine_, {});
    auto quizEngine = std::exchange(quizAttemptSyncEngine_, {});
    if (engine || quizEngine) {
        // The plan and quiz actions on the wire are abandoned (they stay journalled for the user's
        // next session); waiting for their threads is left to a worker, so sign-out never waits on
        // them. The plan engine drains quizzes through the quiz engine: it stops first.
        runDetached([engine, quizEngine] {
            if (engine)
                engine->stop();
            if (quizEngine)
                quizEngine->stop();
        });
    }
    // A chat send still waiting for the tutor's capabilities goes on without them.
    if (const auto capabilities = std::exchange(tovoCapabilities_, {}))
        capabilities->settleCapabilities(std::nullopt);
    if (!isDemoMode_ && environment_.hostedServices)
        environment_.hostedServices->setIdTokenProvider(nullptr);
    tokenProvider_->end();
}

void SessionScope::reportNotificationAuthorization()
{
    const auto permissions = platformClients_.pushPermissionService;
    if (isDemoMode_ || !permissions)
        return;
    tasks_.add(runTask(
        this, [permissions] { return permissions->authorizationStatus(); },
        [this](const QString& word) {
            if (reportedNotificationAuthorization_ == word)
                return;
            reportedNotificationAuthorization_ = word;
            const auto push = dependencies_.repositories.pushNotificationRepository;
            if (!push)
                return;
            tasks_.add(runTask(
                this, [push, word] { push->reportAuthorization(word); }, [] {},
                [this, word](const std::exception_ptr& error) {
                    // Forgotten, so the next report tries again.
                    if (reportedNotificationAuthorization_ == word)
                        reportedNotificationAuthorization_.reset();
                    Log::error(QStringLiteral("push.authorization.report.failed"),
                               {{QStringLiteral("error"), errorDescription(error)}});
                }));
        },
        [](const std::exception_ptr&) {}));
}

bool SessionScope::isSupportAvailable() const
{
    if (isDemoMode_)
        return environment_.launchArguments.contains(QStringLiteral("-ui-testing-support"));
    return environment_.reviewAccountUid.isEmpty() || user_.uid != environment_.reviewAccountUid;
}

void SessionScope::dismissUploadItem(const QString& setId, const QString& itemId)
{
    uploadSessions().viewModelForSet(setId)->dismissItems(itemId);
}

} // namespace sorvel
