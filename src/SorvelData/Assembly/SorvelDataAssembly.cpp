#include "SorvelData/Assembly/SorvelDataAssembly.h"

#include "SorvelData/Caches/AssetUrlSigner.h"
#include "SorvelData/Caches/OcrBundleCache.h"
#include "SorvelData/Plan/DemoStudyCredit.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelData/Replay/DurableReplayCoordinator.h"
#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Repositories/DefaultStudyActivityRepository.h"
#include "SorvelData/Repositories/DelayedReadRepositories.h"
#include "SorvelData/Repositories/DemoChatRepository.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelData/Repositories/GenerationRepositories.h"
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelData/Repositories/LiveChatRepository.h"
#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelData/Repositories/LiveQuizzesRepository.h"
#include "SorvelData/Repositories/MasteryRepositories.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelData/Repositories/PushAndSupportRepositories.h"
#include "SorvelData/Repositories/QuickStatsCache.h"
#include "SorvelData/Repositories/SavedExhibitsRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "SorvelData/Repositories/TovoRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Stores/QuizProgressStore.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"

namespace sorvel::SorvelDataAssembly {

namespace {
// How long a study-activity event is kept in the document database.
constexpr qint64 studyActivityTtlDays = 120;
} // namespace

// The documents repositories are still least forms whose own work replaces them in place.

namespace {

// The two quiz journals and the planner journal's engines, linked by the replay coordinator, and the
// durable repositories in front of the live ones: the plan features get the durable plan
// repository (the snapshot store and the planner engine over the live one, which posts the receipts
// of what they send), the quiz features the durable quizzes repository.
struct DurableLayer {
    std::shared_ptr<DurableReplayCoordinator> replay;
    std::shared_ptr<DurableSubjectPlanRepository> plan;
    std::shared_ptr<LiveSubjectPlanRepository> livePlan;
    std::shared_ptr<DurableQuizzesRepository> quizzes;
};

DurableLayer makeDurableLayer(const QString& uid, const SorvelDataRuntimeContext& context, const RestService& service,
                              std::shared_ptr<QuizzesRepository> liveQuizzes)
{
    const auto clock = Clock::system();
    auto phases = std::make_shared<PlannerCompletionPhaseRegistry>();
    auto livePlan = std::make_shared<LiveSubjectPlanRepository>(
        PlanAPI{service}, uid,
        LiveSubjectPlanRepositoryEnvironment{.completionPhases = phases, .pacingClock = PlanBeaconReadPacer::Clock::system()});
    auto sentPlan = std::make_shared<PlanChangePostingRepository>(livePlan, context.events, PlanChangePostingRepository::Posts::receipts);
    auto store = std::make_shared<PlannerCanonicalSnapshotStore>(context.userDefaults, uid);
    PlannerMutationReplayEngineEnvironment planEnvironment;
    planEnvironment.clock = clock;
    planEnvironment.completionPhases = phases;
    planEnvironment.sessionTokens = context.tokenProvider;
    const QuizJournalEnvironment files{.clock = clock};
    auto replay = std::make_shared<DurableReplayCoordinator>(DurableReplayCoordinator::Parts{
        .quizBase = liveQuizzes,
        .answerJournal = std::make_shared<QuizAnswerMutationJournal>(context.userDefaults.defaults(), uid, std::nullopt, files),
        .cursorJournal = std::make_shared<QuizCursorMutationJournal>(context.userDefaults.defaults(), uid, std::nullopt, files),
        .answerEnvironment = QuizAnswerReplayEngineEnvironment{.clock = clock},
        .attemptEnvironment = QuizAttemptSyncEngineEnvironment{.clock = clock},
        .planBase = sentPlan,
        .plannerJournal = std::make_shared<PlannerMutationJournal>(context.userDefaults.defaults(), uid, std::nullopt,
                                                                   PlannerMutationJournalEnvironment{.clock = clock}),
        .snapshotStore = store,
        .planEnvironment = planEnvironment,
    });
    auto plan = std::make_shared<DurableSubjectPlanRepository>(sentPlan, replay->planner(), store,
                                                               DurableSubjectPlanRepositoryEnvironment{.clock = clock, .events = context.events});
    auto quizzes = std::make_shared<DurableQuizzesRepository>(
        liveQuizzes, replay->answers(), replay->attempts(),
        DurableQuizzesRepositoryEnvironment{.clock = clock, .random = RandomSource::system(), .events = context.events});
    return DurableLayer{std::move(replay), std::move(plan), std::move(livePlan), std::move(quizzes)};
}

} // namespace

LiveRepositories makeRepositories(const QString& uid, const SorvelDataRuntimeContext& context)
{
    const auto clock = Clock::system();
    RestService service(context.config, context.tokenProvider, context.clientMetadata.clientVersion, clock);
    auto telemetry = ClientTelemetry::make(service);
    service.observer = telemetry->slowRequestBeacon();
    TelemetrySinks sinks = TelemetrySinks::install(telemetry);

    auto studyActivity = std::make_shared<DefaultStudyActivityRepository>(
        context.userDefaults, uid, StudyActivityStore(uid, studyActivityTtlDays), service, clock);
    auto signer = std::make_shared<const AssetUrlSigner>(uid, clock);
    auto quizzes = std::make_shared<LiveQuizzesRepository>(QuizAPI{service}, QuizzesStore(uid), signer, clock);
    DurableLayer durable = makeDurableLayer(uid, context, service, quizzes);
    auto manifests = std::make_shared<FlashcardSetManifestsCache>();
    auto flashcards = std::make_shared<LiveFlashcardsRepository>(CardsStore(uid, HostedServices::shared(), clock),
                                                                 std::make_shared<QuickStatsCache>(clock), service, clock);
    // One tutor API for both tutor repositories, so the bootstrap settles the store the chat reads.
    const TovoAPI tovo{service, std::make_shared<TovoCapabilitiesStore>()};

    SorvelDataRepositoryBundle bundle{
        .flashcardSetsRepository = std::make_shared<SubjectChangePostingRepository>(
            std::make_shared<LiveFlashcardSetsRepository>(FlashcardSetsStore(uid), FlashcardSetsAPI{service}), context.events),
        .flashcardsRepository = std::make_shared<CardChangePostingRepository>(flashcards, context.events),
        .flashcardMediaRepository =
            std::make_shared<LiveFlashcardMediaRepository>(service, FlashcardSetManifestsStore(uid, manifests, clock), signer),
        .quizzesRepository = durable.quizzes,
        .chatRepository = std::make_shared<ChatChangePostingRepository>(
            std::make_shared<LiveChatRepository>(tovo, context.userDefaults, uid), context.events),
        .documentsRepository = std::make_shared<DocumentChangePostingRepository>(
            std::make_shared<LiveDocumentsRepository>(DocumentsAPI{service}), context.events),
        .uploadsRepository = std::make_shared<UploadChangePostingRepository>(
            std::make_shared<LiveUploadsRepository>(UploadsAPI{service}, service,
                                                    std::make_shared<OcrBundleCache>(OcrBundleCache::userDirectory(uid))),
            context.events),
        .savedExhibitsRepository = std::make_shared<LiveSavedExhibitsRepository>(SavedExhibitsStore(uid)),
        .setFilesRepository = std::make_shared<LiveSetFilesRepository>(FlashcardSetFilesStore(uid)),
        .generationRepository = std::make_shared<GenerationChangePostingRepository>(
            std::make_shared<LiveGenerationRepository>(GenerationAPI{service}), context.events),
        .accountRepository = std::make_shared<LiveAccountRepository>(AccountAPI{service}, uid, context.userDefaults, context.clientMetadata,
                                                                     context.passwordResetter),
        .studyActivityRepository = studyActivity,
        .onboardingRepository = std::make_shared<OnboardingChangePostingRepository>(
            std::make_shared<LiveOnboardingRepository>(OnboardingAPI{service}, service), context.events),
        .subjectPlanRepository = durable.plan,
        .plannerHomeRepository = durable.livePlan,
        .pushNotificationRepository =
            std::make_shared<LivePushNotificationRepository>(PushNotificationAPI{service, context.clientMetadata}),
        .masteryRepository = std::make_shared<LiveMasteryRepository>(MasteryAPI{service}),
        .tovoRepository = std::make_shared<LiveTovoRepository>(tovo),
        .supportRepository = std::make_shared<LiveSupportRepository>(SupportAPI{service}),
        // Its cards are deleted through the live flashcards themselves: its own decorator posts once for them all.
        .imageOcclusionRepository = std::make_shared<OcclusionChangePostingRepository>(
            std::make_shared<LiveImageOcclusionRepository>(ImageOcclusionAPI::make(service), AssetsAPI{service}, flashcards,
                                                           durable.quizzes),
            context.events),
        .libraryRepository =
            std::make_shared<LibraryChangePostingRepository>(std::make_shared<LiveLibraryRepository>(LibraryAPI{service}), context.events),
    };
    return LiveRepositories{std::move(bundle), std::move(sinks), std::move(durable.replay), tovo.capabilities};
}

// The demo keeps nothing between starts: what its repositories would keep on disk lives in memory
// for the one demo session that made them.
UserDefaultsStore demoSessionDefaults(const QString& name)
{
    return UserDefaultsStore::forOneSession(std::make_shared<PreferencesFile>(name, std::make_shared<MemoryFileStore>()));
}

namespace {
// Each port of the bundle answers its reads after `delay`.
void delayReads(SorvelDataRepositoryBundle& bundle, const ReadDelay& delay)
{
    auto& b = bundle;
    b.flashcardSetsRepository = std::make_shared<DelayedReadFlashcardSetsRepository>(b.flashcardSetsRepository, delay);
    b.flashcardsRepository = std::make_shared<DelayedReadFlashcardsRepository>(b.flashcardsRepository, delay);
    b.flashcardMediaRepository = std::make_shared<DelayedReadFlashcardMediaRepository>(b.flashcardMediaRepository, delay);
    b.quizzesRepository = std::make_shared<DelayedReadQuizzesRepository>(b.quizzesRepository, delay);
    b.chatRepository = std::make_shared<DelayedReadChatRepository>(b.chatRepository, delay);
    b.documentsRepository = std::make_shared<DelayedReadDocumentsRepository>(b.documentsRepository, delay);
    b.uploadsRepository = std::make_shared<DelayedReadUploadsRepository>(b.uploadsRepository, delay);
    b.savedExhibitsRepository = std::make_shared<DelayedReadSavedExhibitsRepository>(b.savedExhibitsRepository, delay);
    b.setFilesRepository = std::make_shared<DelayedReadSetFilesRepository>(b.setFilesRepository, delay);
    // Generation only starts work: it has no reads.
    b.accountRepository = std::make_shared<DelayedReadAccountRepository>(b.accountRepository, delay);
    b.studyActivityRepository = std::make_shared<DelayedReadStudyActivityRepository>(b.studyActivityRepository, delay);
    b.onboardingRepository = std::make_shared<DelayedReadOnboardingRepository>(b.onboardingRepository, delay);
    b.subjectPlanRepository = std::make_shared<DelayedReadSubjectPlanRepository>(b.subjectPlanRepository, delay);
    b.plannerHomeRepository = std::make_shared<DelayedReadPlannerHomeRepository>(b.plannerHomeRepository, delay);
    b.pushNotificationRepository = std::make_shared<DelayedReadPushNotificationRepository>(b.pushNotificationRepository, delay);
    b.masteryRepository = std::make_shared<DelayedReadMasteryRepository>(b.masteryRepository, delay);
    b.tovoRepository = std::make_shared<DelayedReadTovoRepository>(b.tovoRepository, delay);
    b.supportRepository = std::make_shared<DelayedReadSupportRepository>(b.supportRepository, delay);
    b.imageOcclusionRepository = std::make_shared<DelayedReadImageOcclusionRepository>(b.imageOcclusionRepository, delay);
    b.libraryRepository = std::make_shared<DelayedReadLibraryRepository>(b.libraryRepository, delay);
}

} // namespace

SorvelDataRepositoryBundle makeDemoRepositories(const QString& uid, const SorvelDataRuntimeContext& context,
                                                const DemoSessionOptions& options)
{
    const auto clock = Clock::system();
    const auto& events = context.events;
    // What the session keeps lives in the objects made here, shared where two repositories tell the
    // same thing, and goes with the bundle: a new session begins afresh.
    const QStringList arguments = options.launchArguments.value_or(applicationLaunchArguments());
    // Every demo repository reads the session's own arguments, as the library's offers do.
    const DemoLaunchArguments sessionArguments = [arguments] { return arguments; };
    auto planSession = std::make_shared<DemoPlanSession>(DemoOnboardingRepository::sessionStart(arguments));
    // One list of subjects for the session, so a subject made in it has files and metadata, and a
    // rename is the name every place tells; a subject the learner makes starts empty in every
    // repository told of it.
    auto made = std::make_shared<DemoMadeSubjects>();
    auto subjects = std::make_shared<DemoFlashcardSetsRepository>(sessionArguments, clock, RandomSource::system(), made);
    // One object for both plan ports, so the plan and the planner home tell the same day.
    auto plan = std::make_shared<DemoSubjectPlanRepository>(DemoSubjectPlanRepositoryEnvironment{
        .session = planSession,
        .subjectName = [subjects](const QString& setId) { return subjects->nameOf(setId); },
        .holdsSample = [made](const QString& setId) { return made->holdsPdf(setId); }});
    auto setFiles = std::make_shared<DemoSetFilesRepository>(sessionArguments, clock, subjects, made);
    // One deck for the session, so cards made from a figure or by a generation are the subject's
    // cards, and a move carries them to the other subject; its daily new-card target is the plan
    // settings'.
    auto cards = std::make_shared<DemoFlashcardsRepository>(
        sessionArguments, clock, QUrl(QStringLiteral("https://sorvel.app")), std::nullopt,
        [plan](const QString& setId) { return plan->targetNewCardsPerDay(setId); }, made);
    // One list of quizzes, so a quiz a generation or a figure makes is listed and can be taken.
    auto quizzes = std::make_shared<DemoQuizzesRepository>(clock, made);
    // A review or a quiz done outside the plan's tasks is counted by the plan, as the server counts it.
    auto credit = std::make_shared<const DemoStudyCredit>(plan, events);
    // One set of documents, so a study guide a generation writes is listed and opens.
    auto documents = std::make_shared<DemoDocumentsRepository>(clock, made);
    const std::shared_ptr<Clock> sessionClock = options.clock ? options.clock : clock;
    // One library, so a change the tutor's card makes is the sidebar's.
    auto library = std::make_shared<LibraryChangePostingRepository>(
        std::make_shared<DemoLibraryRepository>(options.launchArguments, nullptr,
                                                std::make_shared<DemoSubjectMoves>(sessionClock, cards), sessionClock, subjects),
        events);
    SorvelDataRepositoryBundle bundle{
        .flashcardSetsRepository = std::make_shared<SubjectChangePostingRepository>(subjects, events),
        .flashcardsRepository = std::make_shared<CardChangePostingRepository>(cards, events),
        .flashcardMediaRepository = std::make_shared<DemoFlashcardMediaRepository>(),
        .quizzesRepository = std::make_shared<QuizChangePostingRepository>(
            std::make_shared<DemoCreditingQuizzesRepository>(quizzes, credit), events),
        .chatRepository = std::make_shared<ChatChangePostingRepository>(
            std::make_shared<DemoChatRepository>(sessionArguments, std::make_shared<DemoChatThreads>(), clock, subjects, setFiles, library),
            events),
        .documentsRepository = std::make_shared<DocumentChangePostingRepository>(documents, events),
        .uploadsRepository = std::make_shared<UploadChangePostingRepository>(
            std::make_shared<DemoUploadsRepository>(clock, QDir::tempPath(), sessionArguments, made), events),
        .savedExhibitsRepository = std::make_shared<DemoSavedExhibitsRepository>(),
        .setFilesRepository = setFiles,
        .generationRepository = std::make_shared<GenerationChangePostingRepository>(
            std::make_shared<DemoGenerationRepository>(cards, quizzes, documents), events, GenerationChangePostingRepository::Cards::withTheStart),
        .accountRepository = std::make_shared<DemoAccountRepository>(),
        .studyActivityRepository = std::make_shared<DemoCreditingStudyActivityRepository>(
            std::make_shared<DefaultStudyActivityRepository>(demoSessionDefaults(QStringLiteral("demo-study-activity.json")), uid,
                                                             std::nullopt, std::nullopt, clock),
            credit),
        .onboardingRepository = std::make_shared<OnboardingChangePostingRepository>(
            std::make_shared<DemoOnboardingRepository>(arguments, clock, RandomSource::system(), planSession), events),
        .subjectPlanRepository =
            std::make_shared<PlanChangePostingRepository>(plan, events, PlanChangePostingRepository::Posts::everyKeptWrite),
        .plannerHomeRepository = plan,
        .pushNotificationRepository = std::make_shared<DemoPushNotificationRepository>(),
        // What a progress reset cleared is not measured any more, nor anything of a subject the
        // learner made.
        .masteryRepository = std::make_shared<DemoMasteryRepository>([planSession, made](const QString& setId) {
            return made->contains(setId) ||
                   planSession->wasReset(DemoSubjectPlanRepository::hasPlan(setId) ? DemoSubjectPlanRepository::homeSubjectId : setId);
        }),
        .tovoRepository = std::make_shared<DemoTovoRepository>(),
        // The canned support thread follows the session's launch arguments and clock, as the library's offers do.
        .supportRepository = std::make_shared<DemoSupportRepository>(options.launchArguments, nullptr, sessionClock),
        .imageOcclusionRepository =
            std::make_shared<OcclusionChangePostingRepository>(std::make_shared<DemoImageOcclusionRepository>(clock, cards, quizzes), events),
        .libraryRepository = library,
    };
    // Real time, never the session's clock: a test that moves its clock by hand still sees each
    // read end by itself.
    if (const std::optional<quint64> seed = readShuffleSeed(arguments))
        delayReads(bundle, ReadDelay{Clock::system(), {}, std::make_shared<SeededRandom>(*seed)});
    else if (arguments.contains(QStringLiteral("-ui-testing-slow-reads")))
        delayReads(bundle, ReadDelay{Clock::system(), slowReadDelay});
    return bundle;
}

std::optional<quint64> readShuffleSeed(const QStringList& launchArguments)
{
    const QLatin1String prefix(readShuffleArgument);
    for (const QString& argument : launchArguments) {
        if (!argument.startsWith(prefix))
            continue;
        bool ok = false;
        const quint64 seed = argument.mid(prefix.size()).toULongLong(&ok);
        if (ok)
            return seed;
    }
    return std::nullopt;
}

std::unique_ptr<UserStateListener> makeUserStateListener(const QString& uid, qint64 maxAgeSeconds,
                                                         UserStateListener::UpdateHandler onUpdate,
                                                         UserStateListener::FailureHandler onFailure)
{
    return UserStateListener::listen(maxAgeSeconds, uid, std::move(onUpdate), std::move(onFailure), Clock::system());
}

std::shared_ptr<QuizProgressRepository> makeQuizProgressRepository(const UserDefaultsStore& userDefaults,
                                                                   const std::optional<QString>& uid)
{
    if (uid && isDemoUser(*uid))
        return std::make_shared<QuizProgressStore>(demoSessionDefaults(QStringLiteral("demo-quiz-progress.json")), uid, Clock::system());
    return std::make_shared<QuizProgressStore>(userDefaults, uid, Clock::system());
}

bool isDemoUser(const QString& uid) { return uid == QLatin1String("demo"); }

} // namespace sorvel::SorvelDataAssembly
