/*
 * Owns what one signed-in session shares and ends it in order. make() constructs the scope and
 * then assembles its data layer; further shared objects are made on first use, kept in a member
 * and handed to the features through featureDependencyFactory(). The callbacks given to that
 * factory and to the lifecycle coordinator hold the session weakly, so they do not keep it alive.
 * The coordinator sets the generations and the profile, while ended jobs, upload changes and the
 * tutor's actions are announced on events_. start() sets the background work going, and teardown()
 * has to be called for an orderly end.
 */
#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelAppShared/Session/StudyDayTurns.h"

#include "SorvelDomain/Materials/DurableUploadChanges.h"
#include "SorvelAppShared/Session/DemoSessionLeftovers.h"
#include "SorvelAppShared/Session/StudyReminderScheduler.h"

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelData/Replay/DurableReplayCoordinator.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Clients/WidgetTimelines.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshotStore.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelDomain/SetFiles/SectionDatesRouteGate.h"
#include "SorvelAppShared/Moves/MoveNoticeToast.h"
#include "SorvelAppShared/Moves/MoveSheetContent.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "SorvelFeatureSubjects/Library/LibraryViewModel.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimeZone>
#include <algorithm>

namespace sorvel {

// The environment of a real run. The empty listener factory is no gap: lifecycleCoordinator()
// falls back to the data layer's listener. Preferences and the widget's store are functions, so
// nothing is opened until a session asks, and a demo session can replace them first.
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
        .random = RandomSource::system(),
        .widgetSuite = []() -> std::shared_ptr<PreferencesStore> {
            const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            const QString group = InfoDictionary::main().object(QStringLiteral("SORVEL_APP_GROUP")).toString();
            // Both parts are needed to name the file: the data folder and the group, so a group
            // "g" gives "g.json" in that folder. With either missing there is no widget store, and
            // callers get null.
            if (data.isEmpty() || group.isEmpty())
                return nullptr;
            return std::make_shared<UserDefaultsStore>(PreferencesFile::open(QDir(data).filePath(group + QStringLiteral(".json"))));
        },
        .uploadSessionsRoot = UploadSessions::defaultRoot(),
        .onboardingStagingRoot = OnboardingStagingFolder::standardRoot(),
    };
}

std::shared_ptr<SessionScope> SessionScope::make(const AuthenticatedIdentity& user, const BuildConfig& config,
                                                 const AppPlatformClients& platformClients,
                                                 std::optional<AppDependencies> dependencies,
                                                 std::shared_ptr<BackgroundUploadManager> durableUploadManager,
                                                 Environment environment)
{
    // Construction and assembly are two steps so that a shared pointer owns the scope before
    // anything else is done with it: weak_from_this(), which the session's callbacks are built on,
    // gives an expired pointer until then.
    std::shared_ptr<SessionScope> scope(
        new SessionScope(user, config, platformClients, std::move(durableUploadManager), std::move(environment)));
    scope->assemble(std::move(dependencies));
    return scope;
}

SessionScope::SessionScope(const AuthenticatedIdentity& user, const BuildConfig& config,
                           const AppPlatformClients& platformClients,
                           std::shared_ptr<BackgroundUploadManager> durableUploadManager, Environment environment)
    : user_(user), config_(config), isDemoMode_(SorvelDataAssembly::isDemoUser(user.uid)), platformClients_(platformClients),
      environment_(std::move(environment)), events_(SorvelDomainEventCenter::make()),
      tokenProvider_(std::make_shared<SessionTokenProvider>(platformClients.tokenProvider)),
      durableUploadManager_(std::move(durableUploadManager))
{
    // Filled in before anything below uses them: the study day turns take the clock at the end of
    // this constructor, and later objects take both without a check of their own.
    if (!environment_.clock)
        environment_.clock = Clock::system();
    if (!environment_.random)
        environment_.random = RandomSource::system();
    if (isDemoMode_) {
        // Nothing of a demo session outlives it: its preferences are its own, in memory, the widget
        // reads none of them, and what it stages lies in a folder of its own, which goes at its end
        // (and here, when a session that crashed left it).
        environment_.preferences = [] { return DemoSessionLeftovers::sessionPreferences(); };
        // An empty function makes widgetSuite() answer null, which is how the features learn that
        // there is no widget store.
        environment_.widgetSuite = {};
        const std::optional<QString> folder = DemoSessionLeftovers::sessionFolder(environment_.cachesRoot);
        if (folder)
            QDir(*folder).removeRecursively();
        // Without a session folder the staging root becomes empty, so the demo does not fall back
        // to the standard root that real sessions use.
        environment_.onboardingStagingRoot = folder ? QDir(*folder).filePath(QStringLiteral("OnboardingMaterials")) : QString();
    }
    // Has to follow the clock's default above. The time zone is passed as a function, so it is
    // read when asked for and not fixed at sign-in.
    studyDayTurns_ = std::make_unique<StudyDayTurns>(environment_.clock, [] { return QTimeZone::systemTimeZone(); }, events_);
    // The chats' and readers' unsent texts wait here for their next screen: ending the session asks
    // before it drops them, whether or not a screen shows them.
    UnsavedWork::keptBy(this, [drafts = drafts_] { return drafts->holdsTyping(); },
                        QCoreApplication::translate("Session", "A question you typed and did not send is not kept."));
}

// Defaulted here, where the types the scope owns are complete, as deleting them through unique_ptr
// requires. It takes none of teardown's steps: no widget is cleared and no token withdrawn by
// destruction alone.
SessionScope::~SessionScope() = default;

// Fills dependencies_ in one of three ways: handed in ready-made, as demo repositories, or live.
// Only the live way sets up telemetry, replay, tutor capabilities, reminders and the hosted
// services' token, so the rest of the class checks those members before using them.
void SessionScope::assemble(std::optional<AppDependencies> dependencies)
{
    if (dependencies) {
        dependencies_ = std::move(*dependencies);
        return;
    }
    // Making the store runs the legacy preference key migration.
    auto preferences = environment_.preferences ? environment_.preferences()
                                                : std::make_shared<UserDefaultsStore>(PreferencesFile::standard());
    // The repositories get tokenProvider_, the session's own wrapper, and not the platform's
    // provider, so that teardown can cut them off with one call. A demo session gets no password
    // resetter.
    const SorvelDataRuntimeContext context{
        .config = config_,
        .userDefaults = *preferences,
        .clientMetadata = platformClients_.clientMetadata ? platformClients_.clientMetadata() : ClientAppMetadata{},
        .tokenProvider = tokenProvider_,
        .passwordResetter = isDemoMode_ ? nullptr : platformClients_.passwordResetter,
        .events = events_,
    };
    // Set for both the demo and the live way, as the stores made later read their preferences from
    // here.
    dependencies_.infra = InfraContext{preferences};
    if (isDemoMode_) {
        // The library's offers (moves among them) and the canned support thread follow the session's
        // own launch arguments and clock.
        dependencies_.repositories = SorvelDataAssembly::makeDemoRepositories(
            user_.uid, context, {.launchArguments = environment_.launchArguments, .clock = environment_.clock});
        return;
    }
    SorvelDataAssembly::LiveRepositories live = SorvelDataAssembly::makeRepositories(user_.uid, context);
    dependencies_.repositories = std::move(live.repositories);
    // The sinks, the replay and the capabilities are kept apart from the repositories because
    // teardown has to end each of them by itself.
    telemetrySinks_.emplace(std::move(live.telemetrySinks));
    durableReplay_ = std::move(live.durableReplay);
    tovoCapabilities_ = std::move(live.tovoCapabilities);
    // A reference into the bundle, not a copy: assigning to it below replaces the repository that
    // the features will receive.
    auto& push = dependencies_.repositories.pushNotificationRepository;
    // Reminders need something to show them with, the preferences that switch them and the planner
    // they are drawn from; if one is missing, reminders_ stays null and start() and teardown()
    // pass over it.
    if (platformClients_.showNotification && push && dependencies_.repositories.plannerHomeRepository) {
        reminders_ = std::make_unique<StudyReminderScheduler>(StudyReminderScheduler::Services{
            .push = push,
            .planner = dependencies_.repositories.plannerHomeRepository,
            .post = platformClients_.showNotification,
            .clock = environment_.clock,
        });
        // The scheduler keeps the plain repository, while everyone else gets the observed one, so
        // a preferences change saved on a screen reaches the scheduler. This must happen before
        // featureDependencyFactory() copies the repositories, or the features would save past it.
        push = reminders_->observing(push);
    }
    if (environment_.hostedServices)
        environment_.hostedServices->setIdTokenProvider(tokenProvider_);
}

std::shared_ptr<TokenProvider> SessionScope::tokenProvider() const { return tokenProvider_; }

void SessionScope::setProcessingGenerations(const QList<ProcessingGeneration>& generations)
{
    // A card or quiz job the server no longer runs has put its results in the subject: it ends one
    // generation waiting on them (by its id where a row has it), and the lists showing them read again.
    for (const ProcessingGeneration& before : std::as_const(processingGenerations_)) {
        // Jobs are matched by id alone. With a and b before and b and c now, a has ended, b still
        // runs, and c is new and causes no event.
        const bool stillRuns = std::any_of(generations.cbegin(), generations.cend(), [&](const ProcessingGeneration& now) {
            return now.id == before.id;
        });
        if (stillRuns)
            continue;
        // The type picks the area to be read again, cards or quizzes; a job of another type leaves
        // the list without an event.
        if (before.generationType == QLatin1String("flashcard"))
            events_->post(SorvelDomainEvent::generationEnded(before.flashcardSetId, before.id, SorvelDomainEvent::Area::cards));
        else if (before.generationType == QLatin1String("quiz"))
            events_->post(SorvelDomainEvent::generationEnded(before.flashcardSetId, before.id, SorvelDomainEvent::Area::quizzes));
    }
    // Replaced only after the comparison, which needs the old list. An empty list, as teardown
    // publishes it, ends every job still held.
    processingGenerations_ = generations;
    emit processingGenerationsChanged();
}

void SessionScope::setTovoProfile(const std::optional<TovoProfile>& profile)
{
    // Reached from the coordinator and from features that changed the profile, so both end in the
    // same signal. An empty profile clears what is shown.
    tovoProfile_ = profile;
    emit tovoProfileChanged();
}

std::shared_ptr<PlannerHomeStore> SessionScope::plannerHomeStore()
{
    // Made on first use, when assemble() has filled in the repositories. The factory's context
    // holds this same store, so the features share one planner home instead of each loading its
    // own.
    if (!plannerHomeStore_) {
        const auto& repositories = dependencies_.repositories;
        plannerHomeStore_ = PlannerHomeStore::make(PlannerHomeStoreServices{
            .repository = repositories.plannerHomeRepository,
            .sets = repositories.flashcardSetsRepository,
            .preferences = dependencies_.infra.userDefaults,
            .userId = user_.uid,
            .clock = environment_.clock,
            .deviceTimeZone = [] { return QTimeZone::systemTimeZone(); },
            .events = events_,
        });
    }
    return plannerHomeStore_;
}

std::shared_ptr<PendingGenerationsStore> SessionScope::pendingGenerations()
{
    // One store for the session: the features add to it and teardown() empties it, which works
    // only if both hold the same object.
    if (!pendingGenerations_)
        pendingGenerations_ = std::make_shared<PendingGenerationsStore>(dependencies_.infra.userDefaults,
                                                                        environment_.clock, events_);
    return pendingGenerations_;
}

std::shared_ptr<FeatureDependencyFactory> SessionScope::featureDependencyFactory()
{
    // Made once and kept. Its context copies the repositories, so they must be final by now; a
    // change to dependencies_ afterwards would not reach the features.
    if (featureDependencyFactory_)
        return featureDependencyFactory_;
    // The session owns the factory, and the factory owns these functions: a shared pointer in them
    // would close a ring, and the session would never be destroyed.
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
                // Asked for when a bundle is built and not when the factory is, so the connection
                // is not made before something needs it.
                return scope ? scope->tovoRealtimeClient() : std::make_shared<NullTovoRealtimeClient>();
            },
        .launchArguments = environment_.launchArguments,
        .moveTrackerProvider =
            [weak]() -> std::shared_ptr<MoveTracker> {
                const auto scope = weak.lock();
                return scope ? scope->moveTracker() : nullptr;
            },
        .clock = environment_.clock,
        .widgetSuite = widgetSuite(),
        .events = events_,
        .plannerHomeStore = plannerHomeStore(),
        .pendingGenerations = pendingGenerations(),
        .drafts = drafts_,
        .demoAccount = isDemoMode_ ? std::make_shared<DemoAccountSettings>() : nullptr,
    });
    return featureDependencyFactory_;
}

SessionLifecycleCoordinator& SessionScope::lifecycleCoordinator()
{
    if (lifecycleCoordinator_)
        return *lifecycleCoordinator_;
    auto listenerFactory = environment_.userStateListenerFactory;
    // A factory from the environment wins. The default one is given the same greatest age as the
    // coordinator's roll-off, so the listener and the periodic check judge a generation by one
    // limit.
    if (!listenerFactory) {
        const qint64 maxAge = environment_.coordinatorTiming.maxGenerationAgeSeconds;
        listenerFactory = [maxAge](const QString& uid, UserStateListener::UpdateHandler onUpdate,
                                   UserStateListener::FailureHandler onFailure) {
            return SorvelDataAssembly::makeUserStateListener(uid, maxAge, std::move(onUpdate), std::move(onFailure));
        };
    }
    // The coordinator belongs to the session, so its callbacks hold the session weakly too. Once
    // the last shared pointer is gone they do nothing, even if the coordinator is still being
    // destroyed.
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
    // The demo passes no realtime client at all, so the coordinator neither starts nor stops one;
    // a chat bundle can still ask for the do-nothing client.
    lifecycleCoordinator_ = std::make_unique<SessionLifecycleCoordinator>(
        user_, isDemoMode_, dependencies_.repositories.accountRepository, dependencies_.repositories.tovoRepository,
        isDemoMode_ ? nullptr : tovoRealtimeClient(), std::move(listenerFactory), std::move(callbacks), environment_.clock,
        environment_.coordinatorTiming);
    return *lifecycleCoordinator_;
}

std::shared_ptr<TovoRealtimeClientProtocol> SessionScope::tovoRealtimeClient()
{
    // The choice is made once: whichever client is picked on first use stays for the whole
    // session, the do-nothing one included.
    if (tovoRealtimeClient_)
        return tovoRealtimeClient_;
    // A real client needs both a session id and a platform that can make one. The demo skips
    // asking for the id and so ends with the do-nothing client.
    std::optional<QString> sessionId;
    if (!isDemoMode_ && dependencies_.repositories.accountRepository)
        sessionId = dependencies_.repositories.accountRepository->currentSessionId();
    if (sessionId && platformClients_.realtimeClient)
        tovoRealtimeClient_ = platformClients_.realtimeClient(config_.apiBaseURL, *sessionId, tokenProvider_);
    // Covers a missing id, a missing maker and a maker that returned null, so the observer below
    // has a client to attach to in each case.
    if (!tovoRealtimeClient_)
        tovoRealtimeClient_ = std::make_shared<NullTovoRealtimeClient>();
    // A message that reports an applied or undone change of the tutor's reaches the views through the
    // road, whichever chat is open (the client calls on its own thread; the road queues to this one).
    tutorChanges_ = tovoRealtimeClient_->observe(
        [events = events_, clock = environment_.clock](const TovoRealtimeEvent& event) {
            // Other kinds of realtime events are left to their own observers. The function holds
            // the event centre and the clock, not the session, so it does not prolong the
            // session's life.
            if (const auto* received = std::get_if<TovoRealtimeEvent::MessageReceived>(&event.value))
                ChatActionRefresh::announceAppliedActions(received->message, *events, *clock);
        });
    return tovoRealtimeClient_;
}

SupportViewModel& SessionScope::supportViewModel()
{
    // Kept by the session, so a half-written message survives closing the conversation. The draft
    // is trimmed before the check: one of spaces alone counts as nothing typed and raises no
    // question.
    if (!supportViewModel_) {
        supportViewModel_ = std::make_unique<SupportViewModel>(dependencies_.repositories.supportRepository,
                                                               std::chrono::seconds(60), std::chrono::seconds(3),
                                                               environment_.clock);
        // The message typed and not sent waits for the conversation's next opening: ending the
        // session asks before it drops it, whether or not the conversation is on screen.
        UnsavedWork::keptBy(
            supportViewModel_.get(), [model = supportViewModel_.get()] { return !model->draft().trimmed().isEmpty(); },
            QCoreApplication::translate("Session", "The message to support you typed and did not send is not kept."));
    }
    return *supportViewModel_;
}

NewSubjectViewModel& SessionScope::newSubjectViewModel()
{
    // Kept between openings like the support model, and built from a bundle of its own. The time
    // zone is the one in force at the first opening.
    if (!newSubjectViewModel_)
        newSubjectViewModel_ = std::make_unique<NewSubjectViewModel>(featureDependencyFactory()->makeSubjectsDependencies(),
                                                                     QTimeZone::systemTimeZone(), environment_.clock);
    return *newSubjectViewModel_;
}

LibraryViewModel& SessionScope::libraryNavViewModel()
{
    // currentLibraryTree() reads this same model, so a library already loaded for the navigation
    // is not fetched again for other screens.
    if (!libraryNavViewModel_) {
        const auto& repositories = dependencies_.repositories;
        libraryNavViewModel_ = std::make_unique<LibraryViewModel>(
            LibraryDependencies{repositories.libraryRepository, repositories.flashcardSetsRepository,
                                repositories.plannerHomeRepository, repositories.documentsRepository},
            environment_.clock);
    }
    return *libraryNavViewModel_;
}

std::shared_ptr<MoveTracker> SessionScope::moveTracker()
{
    if (moveTracker_ || !environment_.random)
        return moveTracker_;
    const auto& repositories = dependencies_.repositories;
    // One tracker for all screens. Through events_ it shares the road on which the session
    // announces its other changes.
    moveTracker_ = std::make_shared<MoveTracker>(MoveTracker::Services{
        .library = repositories.libraryRepository,
        .sets = repositories.flashcardSetsRepository,
        .cards = repositories.flashcardsRepository,
        .events = events_,
        .clock = environment_.clock,
        .random = environment_.random,
    });
    // The sheet and the notice are made by functions, so the tracker can show them without knowing
    // these widget types. The notice's function holds the clock itself and needs nothing of the
    // session.
    moveTracker_->setSheetContent(
        [](MoveTracker& tracker, const SubjectMoveRequest& request) -> QWidget* { return new MoveSheetContent(tracker, request); });
    moveTracker_->setNoticeContent([clock = environment_.clock](MoveTracker& tracker, const MoveNotice& notice) -> QWidget* {
        return new MoveNoticeToast(tracker, notice, clock);
    });
    // The server says whether moves are offered to this learner.
    const std::weak_ptr<MoveTracker> weak = moveTracker_;
    // Moves are switched on only by a reply that carries libraryMoves; a reply without it changes
    // nothing. The task sits in tasks_, so teardown cancels it. The tracker is held weakly, and a
    // reply that finds it gone is dropped.
    tasks_.add(runTask(
        this, [library = repositories.libraryRepository] { return library->fetchLibrary(); },
        [weak](const LibraryState& state) {
            if (const auto tracker = weak.lock(); tracker && state.libraryMoves)
                tracker->setEnabled(true);
        },
        [](const std::exception_ptr& error) {
            // Moves stay off for this session.
            Log::info(QStringLiteral("moves.availability.unknown"), {{QStringLiteral("error"), errorDescription(error)}});
        }));
    return moveTracker_;
}

LibraryTreeProvider SessionScope::currentLibraryTree()
{
    // Gives back a function that answers through `receive`: at once with the empty tree when the
    // session is gone, at once with the loaded tree when there is one, and otherwise after a load.
    // Callers must be ready for both an immediate and a later answer.
    return [weak = weak_from_this()](const std::function<void(const LibraryTree&)>& receive) {
        const auto scope = weak.lock();
        if (!scope)
            return receive(LibraryTree::empty());
        LibraryViewModel& library = scope->libraryNavViewModel();
        // An empty tree counts as not loaded yet, so a learner whose library really is empty
        // causes a load with each request.
        if (library.tree() != LibraryTree::empty())
            return receive(library.tree());
        // The load can end after the model has gone, so it is watched through a QPointer;
        // `receive` still gets its answer then, the empty tree.
        library.load(false, [library = QPointer<LibraryViewModel>(&library), receive] {
            receive(library ? library->tree() : LibraryTree::empty());
        });
    };
}

UploadSessions& SessionScope::uploadSessions()
{
    if (!madeUploadSessions_) {
        // The factory's upload bundle lacks two things that are added here: the durable uploads,
        // which the session activates itself, and the view of the subject's objectives.
        UploadFeatureDependencies uploads = featureDependencyFactory()->makeUploadDependencies();
        uploads.durableUploads = durableUploads();
        // "View all objectives" shows the subject's learning objectives screen.
        uploads.objectiveBrowser = [plan = featureDependencyFactory()->makePlanDependencies(),
                                    clock = environment_.clock](const QString& setId) -> QWidget* {
            return new SubjectMasteryView(plan, setId, clock);
        };
        // The demo's data lives only as long as the process, so its upload list does too: a deck it
        // could not import would otherwise come back at every start as a paused transfer.
        madeUploadSessions_ = std::make_unique<UploadSessions>(
            std::move(uploads), user_.uid, isDemoMode_ ? std::nullopt : environment_.uploadSessionsRoot,
            UploadViewModelServices{.clock = environment_.clock, .random = environment_.random});
    }
    return *madeUploadSessions_;
}

std::shared_ptr<BackgroundUploadManager> SessionScope::durableUploadRecovery()
{
    // The member is an optional around a pointer: an empty optional means not decided yet, a null
    // pointer means decided, and there is none. A plain pointer could not tell these apart and
    // would decide again at each call.
    if (!durableUploadRecovery_) {
        if (isDemoMode_ || !durableUploadManager_) {
            durableUploadRecovery_ = nullptr;
        } else {
            // Without client metadata the version is an empty string; the activation goes ahead
            // all the same.
            const QString clientVersion = platformClients_.clientMetadata ? platformClients_.clientMetadata().clientVersion : QString();
            // Runs once for the session, as the result is remembered. It ties the manager, which
            // was handed in from outside, to this user and token until teardown() deactivates it.
            durableUploadManager_->activate(user_.uid, config_, tokenProvider_, clientVersion);
            durableUploadRecovery_ = durableUploadManager_;
        }
    }
    return *durableUploadRecovery_;
}

std::shared_ptr<DurableUploadCoordinating> SessionScope::durableUploads()
{
    if (!durableUploads_) {
        // The switch is read once, on first use; turning it later has no effect on the running
        // session. When it is off, durableUploadRecovery() is not called from here, so this path
        // does not activate the manager.
        const bool enabled = DurableUploadRollout::isEnabled(*dependencies_.infra.userDefaults);
        durableUploads_ = enabled && !isDemoMode_ ? std::shared_ptr<DurableUploadCoordinating>(durableUploadRecovery()) : nullptr;
        // The outer star opens the optional and the inner one the pointer, which is null when
        // durable uploads are off or this is the demo.
        if (*durableUploads_)
            followDurableUploads(**durableUploads_);
    }
    return *durableUploads_;
}

void SessionScope::followDurableUploads(DurableUploadCoordinating& uploads)
{
    // The road is the receiver's context, so nothing arrives once the session's road has gone.
    auto seen = std::make_shared<QList<DurableUploadSnapshot>>(uploads.snapshots());
    // A plain pointer, since a shared one inside the subscription would keep the event centre
    // alive from within.
    SorvelDomainEventCenter* road = events_.get();
    durableUploadChanges_ = uploads.snapshotsPublisher(road, [road, seen](const QList<DurableUploadSnapshot>& snapshots) {
        // Each delivery is compared with the one before it, starting from the uploads present at
        // the subscription, which are therefore not reported as changes. After [A] comes [A, B],
        // and the next delivery is compared with [A, B].
        const QList<SorvelDomainEvent> changes = durableUploadChanges(*seen, snapshots);
        *seen = snapshots;
        // Posted after `seen` is updated, so a delivery set off by one of these events is compared
        // with the new list and does not report the same change twice.
        for (const SorvelDomainEvent& change : changes)
            road->post(change);
    });
}

void SessionScope::start()
{
    // Makes the coordinator if need be; its bootstrap runs once, so a second start() does not
    // repeat that part.
    lifecycleCoordinator().bootstrap();
    if (reminders_)
        reminders_->start();
    // Study work left over from earlier is sent on a worker, so start() returns without waiting.
    // The function holds the repository itself and does not depend on the session.
    if (const auto plan = dependencies_.repositories.subjectPlanRepository)
        runDetached([plan] { plan->replayPendingStudyWork(); });
}

std::shared_ptr<PreferencesStore> SessionScope::widgetSuite()
{
    // An optional around a pointer, as with the durable uploads: a missing store is remembered
    // too, and the environment is asked a single time.
    if (!widgetSuite_)
        widgetSuite_ = environment_.widgetSuite ? environment_.widgetSuite() : nullptr;
    return *widgetSuite_;
}

void SessionScope::teardown()
{
    // First, so that no snapshot on its way can refill the lists while the steps below clear them.
    // It also empties the generations and the profile through the callbacks, which still reach the
    // session here.
    lifecycleCoordinator().teardown();
    // The next learner on this desktop account must not see this one's subjects on the widget.
    NextStudyMoveWidgetSnapshotStore(widgetSuite(), dependencies_.infra.userDefaults, std::make_shared<WidgetTimelines>()).clear();
    // Stopped while the repositories can still be used, well before the token is withdrawn at the
    // end.
    if (reminders_)
        reminders_->stop();
    // Goes through the accessor, so a model that was not opened is made and reset as well.
    supportViewModel().resetForSignOut();
    if (durableUploadManager_)
        durableUploadManager_->deactivate();
    // Looks at the member and not at uploadSessions(), which would build the whole upload list at
    // sign-out just to pause it.
    if (madeUploadSessions_)
        madeUploadSessions_->pauseAllTransfers();
    if (platformClients_.pushPermissionService)
        platformClients_.pushPermissionService->clearDeliveredNotifications();
    // The next account may be served by a back end that offers section dates.
    SectionDatesRouteGate::shared()->reset();
    // Nor is what this account's back end refused of file dates.
    SetFilesViewModel::resetServerSupport();
    // The saved imports are this account's alone.
    PendingGenerationsStore& pending = *pendingGenerations();
    // The list is taken before the loop because remove() changes the store that is being walked.
    const QList<PendingGenerationRecord> records = pending.records();
    for (const PendingGenerationRecord& record : records)
        pending.remove(record.id);
    // Started detached and not added to tasks_, which is cancelled further down; the clearing has
    // to outlast the session and holds the repository for that.
    if (const auto uploads = dependencies_.repositories.uploadsRepository)
        runDetached([uploads] { uploads->clearOcrCache(); });
    // The folder's path is worked out before the worker starts, from this user's id, so the
    // deletion touches this user's narrations and needs nothing from the session later. With no
    // caches root there is no folder to delete.
    if (!environment_.cachesRoot.isEmpty())
        runDetached([folder = ReadingNarrationCache::userDirectory(environment_.cachesRoot, user_.uid)] {
            QDir(folder).removeRecursively();
        });
    // The same folder that the constructor clears for a session that ended without coming this
    // far.
    if (isDemoMode_)
        if (const std::optional<QString> folder = DemoSessionLeftovers::sessionFolder(environment_.cachesRoot))
            QDir(*folder).removeRecursively();

    // This session's own work stops, its reports go nowhere any more and its token is withdrawn.
    if (const auto tutorChanges = std::exchange(tutorChanges_, {}))
        tutorChanges->dispose();
    // Ends the moves request and the notification reports. Their callbacks use this session, which
    // may be released soon after teardown.
    tasks_.cancelAll();
    telemetrySinks_.reset();
    // The member is emptied first, so a second teardown finds nothing to stop, and the worker's
    // function is left as the holder of the replay.
    if (auto replay = std::exchange(durableReplay_, {})) {
        // The plan and quiz actions on the wire are abandoned (they stay journalled for the user's
        // next session); waiting for their threads is left to a worker, so sign-out never waits on
        // them.
        runDetached([replay] { replay->stop(); });
    }
    // A chat send still waiting for the tutor's capabilities goes on without them.
    if (const auto capabilities = std::exchange(tovoCapabilities_, {}))
        capabilities->settleCapabilities(std::nullopt);
    // The hosted services are shared by the whole process and would otherwise keep asking this
    // session for tokens. The demo did not register there and so leaves them as they are.
    if (!isDemoMode_ && environment_.hostedServices)
        environment_.hostedServices->setIdTokenProvider(nullptr);
    // The repositories, the realtime client and the upload manager were all given this one
    // provider, so a single call reaches all of them. It comes last, after the steps above have
    // been started.
    tokenProvider_->end();
}

void SessionScope::reportNotificationAuthorization()
{
    const auto permissions = platformClients_.pushPermissionService;
    // The demo reports nothing, and without a permission service there is no status to read.
    if (isDemoMode_ || !permissions)
        return;
    // The status is read on a worker, and the answer is handled in this session's context, where
    // the remembered word may be read and changed.
    tasks_.add(runTask(
        this, [permissions] { return permissions->authorizationStatus(); },
        [this](const QString& word) {
            // The same status is not sent twice in a row: readings of A, A, B give two reports, A
            // and B.
            if (reportedNotificationAuthorization_ == word)
                return;
            // Remembered before the report is sent and not after, so a second reading during the
            // sending does not send the same word again.
            reportedNotificationAuthorization_ = word;
            const auto push = dependencies_.repositories.pushNotificationRepository;
            if (!push)
                return;
            // A failure forgets the word only while it is still the remembered one. If A fails
            // after B has been remembered, B stays, and the next reading of B is not sent once
            // more.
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
        "push.authorization.read"));
}

bool SessionScope::isSupportAvailable() const
{
    // In the demo, support is shown only when the launch arguments ask for it.
    if (isDemoMode_)
        return environment_.launchArguments.contains(QStringLiteral("-ui-testing-support"));
    // With no review account configured, support is there for every live user; with one
    // configured, that account alone goes without it.
    return environment_.reviewAccountUid.isEmpty() || user_.uid != environment_.reviewAccountUid;
}

void SessionScope::dismissUploadItem(const QString& setId, const QString& itemId)
{
    // Works without an upload screen open, since the accessor makes the session's upload list when
    // there is none yet.
    uploadSessions().viewModelForSet(setId)->dismissItems(itemId);
}

} // namespace sorvel
