/*
 * Builds, from one session context, the bundles of dependencies that the features' screens take,
 * and the screens that one feature opens inside another. Most make methods pick repositories,
 * providers and platform clients out of context_; some also hand out closures that build a PDF
 * viewer, a chat or a citation view when they are called. Those closures hold copies of what they
 * use, such as the context or dependencies already made, and never the factory itself, so they can
 * be called after it is gone.
 */
#include "SorvelAppShared/Session/FeatureDependencyFactory.h"

#include "SorvelPlaces/Documents/DocumentsPayloadRoute.h"
#include "SorvelAppShared/Navigation/Route.h"
#include "SorvelAppShared/TabHosts/UserDefaultsReviewTabPreferencesRepository.h"
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelFeatureContracts/Clients/WidgetTimelines.h"
#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerCardView.h"
#include "SorvelFeatureChat/ReaderAsk/ReaderAskChatView.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardRendering/FlashcardHTMLPreview.h"
#include "SorvelFeatureGeneration/Upload/UploadObjectivePreviewView.h"
#include "SorvelFeaturePlan/Reading/CitationPdfView.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"

namespace sorvel {

namespace {

// What the chats over a reader run on: the session's clock, the system randomness, the session's preferences
// and the app's fetches of photos.
ChatViewModelServices readerChatServices(const FeatureFactoryContext& context)
{
    // Plain HTTP to the local machine is let through for photos in the development environment
    // only, the same rule makePdfViewer follows. pendingGenerations goes on as the bare pointer
    // from get(), which shares no ownership by itself, so the session has to keep that object
    // while a chat uses it.
    return ChatViewModelServices{
        .clock = context.clock,
        .random = RandomSource::system(),
        .preferences = context.infra.userDefaults,
        .allowsLoopbackHttp = context.config.environment == BuildConfig::EnvironmentName::development,
        .pendingGenerations = context.pendingGenerations.get(),
        .imageFetcher = FeatureDependencyFactory::makeUrlFetcher(),
    };
}

// The onboarding's warm-up quiz on the quiz attempt screen, started as soon as it has loaded.
QWidget* makeWarmupQuizScreen(const WarmupQuizLaunch& launch)
{
    QuizAttemptViewInputs inputs;
    inputs.model.dependencies = launch.dependencies;
    inputs.model.setId = launch.setId;
    inputs.model.quizId = launch.quizId;
    inputs.model.autoStartOnLoad = true;
    inputs.model.clock = launch.clock;
    inputs.model.random = launch.random;
    inputs.dismiss = launch.dismiss;
    // Without askTutor the onAskAI callback stays unset, so the quiz screen can tell that there is
    // no tutor to ask. The closure copies askTutor and the set's id because `launch` is only a
    // reference and may be gone by the time a question is asked.
    if (launch.askTutor)
        inputs.onAskAI = [askTutor = launch.askTutor, setId = launch.setId](const QuizQuestionHelpRequest& request) {
            askTutor(WarmupQuizHelpLaunch{.setId = setId, .prompt = request.prompt, .attachments = request.attachments()});
        };
    return new QuizAttemptView(std::move(inputs));
}

// The objectives of a file under its row of the onboarding's preparation card, as the upload flow
// shows them.
QWidget* makeObjectivesPreview(const ObjectivesPreviewLaunch& launch) { return new UploadObjectivePreviewView(launch); }

} // namespace

// The quiz progress repository is made once here, and makeQuizDependencies hands out that same one
// each time. Its initialiser reads context_ and not the parameter, which has been moved from by
// then, so context_ has to stay declared before quizProgress_ in the class. A session without
// preferences gets a null repository.
DefaultFeatureDependencyFactory::DefaultFeatureDependencyFactory(FeatureFactoryContext context)
    : context_(std::move(context)),
      quizProgress_(context_.infra.userDefaults
                        ? SorvelDataAssembly::makeQuizProgressRepository(*context_.infra.userDefaults, context_.user.uid)
                        : nullptr)
{
}

// Works from a context passed in, not from a member, so that closures holding just a context can
// call it. The factory made inside is a temporary that lives only long enough to produce the
// documents dependencies; this works because none of their closures refers back to it.
QWidget* DefaultFeatureDependencyFactory::makePdfViewer(const FeatureFactoryContext& context, const QString& setId,
                                                        const QString& fileHash, std::optional<qint64> pageIndex,
                                                        bool fileProcessing)
{
    const bool development = context.config.environment == BuildConfig::EnvironmentName::development;
    return new PdfViewerView(PdfViewerView::Input{
        .dependencies = DefaultFeatureDependencyFactory(context).makeDocumentsDependencies(),
        .setId = setId,
        .fileHash = fileHash,
        .initialPageIndex = pageIndex,
        .usesAnswerCard = false,
        .fileProcessing = fileProcessing,
        .services = {.clock = context.clock,
                     .random = RandomSource::system(),
                     .images = {.fetcher = FeatureDependencyFactory::makeUrlFetcher(), .allowsLoopbackHttp = development}},
    });
}

PdfViewerFactory DefaultFeatureDependencyFactory::pdfViewerFactory() const
{
    // The context is captured by value, so a screen may keep this factory longer than the object
    // that made it. Whoever calls it always gives a page, whereas makePdfViewer itself also takes
    // none.
    return [context = context_](const QString& setId, const QString& fileHash, qint64 page, bool processing) -> QWidget* {
        return makePdfViewer(context, setId, fileHash, page, processing);
    };
}

std::optional<qint64> DefaultFeatureDependencyFactory::pdfPageIndex(const QUrl& link, const QString& setId,
                                                                    QString* fileHash)
{
    // A link gives no page when it does not parse, when it is not a subject link or when it names
    // another set: a link into set B followed from set A ends here, even if it points at a PDF.
    const auto route = Route::parse(link);
    const auto* subject = route ? route->as<Route::Subject>() : nullptr;
    if (!subject || subject->setId != setId)
        return std::nullopt;
    // The file the documents place itself would open for that link.
    const auto target = DocumentsPayloadRoute::of(subject->payload);
    if (!target || target->kind != DocumentsPayloadRoute::Kind::pdf)
        return std::nullopt;
    // Written only once the link is known to lead to a PDF, so the caller's string is untouched
    // whenever the result is empty. A caller that needs just the page may pass null.
    if (fileHash)
        *fileHash = *target->id;
    // A link that names a file but no page is treated as one to page 1, and openPageIndex turns
    // that number into the index the viewer starts from.
    return DocumentsPayloadRoute::openPageIndex(target->page.value_or(1));
}

// Shared by the chat and generation dependencies, so choosing what to work from draws on the same
// repositories and the same processing generations in both.
ScopeSelectionDependencies DefaultFeatureDependencyFactory::scopeSelection() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return ScopeSelectionDependencies{
        .setFilesRepository = r.setFilesRepository,
        .documentsRepository = r.documentsRepository,
        .uploadsRepository = r.uploadsRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
    };
}

ChatFeatureDependencies DefaultFeatureDependencyFactory::makeChatDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The realtime provider is called right here, so it has to be set before chat dependencies are
    // made, and every call of this method asks it again. The plan and documents dependencies for
    // citations are also made now and kept in the closure, while the viewer behind pdfPageLink is
    // built only when a link is followed.
    return ChatFeatureDependencies{
        .chatRepository = r.chatRepository,
        .generationRepository = r.generationRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .scopeSelection = scopeSelection(),
        .realtimeClient = context_.tovoRealtimeClientProvider(),
        .pdfPageLink = [context = context_](const QUrl& link, const QString& setId) -> QWidget* {
            QString fileHash;
            // The set's id is passed along so that only links into the chat's own set open here.
            // fileHash is filled whenever a page comes back; otherwise the null widget tells the
            // chat that this link has no PDF page to show.
            const auto page = pdfPageIndex(link, setId, &fileHash);
            return page ? makePdfViewer(context, setId, fileHash, page, false) : nullptr;
        },
        .citationSource =
            [plan = makePlanDependencies(), documents = makeDocumentsDependencies(),
             clock = context_.clock](const ChatCitation& citation, const QString& setId) -> QWidget* {
            return new CitationPdfView(plan, documents, setId, citation, {.clock = clock});
        },
        .events = context_.events,
    };
}

DashboardFeatureDependencies DefaultFeatureDependencyFactory::makeDashboardDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The time zone goes in as a function, so it is looked up each time it is asked for: a device
    // moved from one zone to another during the session is followed, where a stored value would
    // stay at the old zone. The widget timelines are a new object on each call, unlike
    // plannerHomeStore, which comes from the context.
    return DashboardFeatureDependencies{
        .flashcardSetsRepository = r.flashcardSetsRepository,
        .flashcardsRepository = r.flashcardsRepository,
        .plannerHomeRepository = r.plannerHomeRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .userId = context_.user.uid,
        .onboardingRepository = r.onboardingRepository,
        .preferences = context_.infra.userDefaults,
        .widgetSuite = context_.widgetSuite,
        .widgetTimelines = std::make_shared<WidgetTimelines>(),
        .clock = context_.clock,
        .deviceTimeZone = [] { return QTimeZone::systemTimeZone(); },
        .plannerHomeStore = context_.plannerHomeStore,
        .events = context_.events,
    };
}

DocumentsFeatureDependencies DefaultFeatureDependencyFactory::makeDocumentsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The chat dependencies for answerCard and askChat must be made inside the closures, not here.
    // makeChatDependencies calls this method straight away for its citations, so calling it back
    // from here would recurse without end. pdfViewerFactory() can be called directly, since it
    // returns a closure and builds nothing yet.
    return DocumentsFeatureDependencies{
        .documentsRepository = r.documentsRepository,
        .uploadsRepository = r.uploadsRepository,
        .savedExhibitsRepository = r.savedExhibitsRepository,
        .setFilesRepository = r.setFilesRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .imageOcclusionRepository = r.imageOcclusionRepository,
        .cardPreview =
            [media = r.flashcardMediaRepository](const QString& setId, const QString& html) -> QWidget* {
            auto* preview = new FlashcardHTMLPreview(setId, html, media);
            preview->cardView()->setPageScrolls(false);
            return preview;
        },
        .answerCard = [context = context_](const std::shared_ptr<ReaderAnswerSession>& session,
                                           const QString& setId) -> QWidget* {
            // Each card gets chat dependencies of its own from a temporary factory, but follows
            // the session object it was given, so the answer's state stays with the reader that
            // passed it.
            return new ReaderAnswerCardView({.dependencies = DefaultFeatureDependencyFactory(context).makeChatDependencies(),
                                             .setId = setId,
                                             .session = session,
                                             .services = readerChatServices(context)});
        },
        .askChat = [context = context_](ReaderAskRequest request) -> QWidget* {
            // The request is taken by value, so a draft can be filled in without changing the
            // caller's copy. One that already brings a draft keeps it, and without a drafts store
            // it goes on as it came. The upload is emptied whatever makeChatDependencies puts
            // there, so the chat over a reader is given none.
            ChatFeatureDependencies chat = DefaultFeatureDependencyFactory(context).makeChatDependencies();
            chat.uploadFile = {};
            // The question waits for the file's next reader, whichever screen that is.
            if (context.drafts && !request.draft.get)
                request.draft = context.drafts->readerQuestion(request.setId, request.fileHash);
            return new ReaderAskChatView(
                {.dependencies = std::move(chat), .request = request, .services = readerChatServices(context)});
        },
        .pdfViewer = pdfViewerFactory(),
        .events = context_.events,
    };
}

FlashcardsFeatureDependencies DefaultFeatureDependencyFactory::makeFlashcardsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The move tracker's provider is optional: unset, it leaves a null tracker in the
    // dependencies; set, it is asked anew on each call.
    return FlashcardsFeatureDependencies{
        .flashcardsRepository = r.flashcardsRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .mediaRepository = r.flashcardMediaRepository,
        .moveTracker = context_.moveTrackerProvider ? context_.moveTrackerProvider() : nullptr,
        .events = context_.events,
    };
}

GenerationFeatureDependencies DefaultFeatureDependencyFactory::makeGenerationDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // pendingGenerations is the context's own object, which the quiz, plan and reader chat
    // services receive too. A separate one here would cut this feature off from what the others
    // see pending.
    return GenerationFeatureDependencies{
        .generationRepository = r.generationRepository,
        .scopeSelection = scopeSelection(),
        .quizzesRepository = r.quizzesRepository,
        .pendingGenerations = context_.pendingGenerations,
    };
}

OnboardingFeatureDependencies DefaultFeatureDependencyFactory::makeOnboardingDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // A demo gets neither the push permission service nor the push repository, so the onboarding
    // has nothing to ask permission or register a device with.
    const bool demo = context_.isDemoMode;
    // The draft repository is new on each call, yet drafts carry over because they live in the
    // session's preferences under the user's uid. DemoSessionLeftovers::clear reads the demo's
    // draft through the same class, so a change to how drafts are stored affects that cleanup as
    // well. Without preferences the repository is null.
    return OnboardingFeatureDependencies{
        .onboardingRepository = r.onboardingRepository,
        .uploadsRepository = r.uploadsRepository,
        .draftRepository = context_.infra.userDefaults ? std::make_shared<UserDefaultsOnboardingDraftRepository>(
                                                             *context_.infra.userDefaults, context_.user.uid, context_.clock)
                                                       : nullptr,
        .setFilesRepository = r.setFilesRepository,
        .documentsRepository = r.documentsRepository,
        .preferences = context_.infra.userDefaults,
        .quizDependencies = makeQuizDependencies(),
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .isDemoMode = demo,
        .pushPermissionService = demo ? nullptr : context_.platformClients.pushPermissionService,
        .pushNotificationRepository = demo ? nullptr : r.pushNotificationRepository,
        .warmupQuiz = makeWarmupQuizScreen,
        .objectivesPreview = makeObjectivesPreview,
        .pdfViewer = pdfViewerFactory(),
    };
}

PlanFeatureDependencies DefaultFeatureDependencyFactory::makePlanDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // Nothing in this bundle calls back into another make method, which lets makeChatDependencies
    // build it on the spot for its citation views.
    return PlanFeatureDependencies{
        .userId = context_.user.uid,
        .subjectPlanRepository = r.subjectPlanRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .quizzesRepository = r.quizzesRepository,
        .masteryRepository = r.masteryRepository,
        .clipboard = context_.platformClients.clipboard,
        .readingActivity = context_.platformClients.readingActivity,
        .setFilesRepository = r.setFilesRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .onboardingRepository = r.onboardingRepository,
        .flashcardSetsRepository = r.flashcardSetsRepository,
        .generationRepository = r.generationRepository,
        .documentsRepository = r.documentsRepository,
        .preferences = context_.infra.userDefaults,
        .events = context_.events,
        .pendingGenerations = context_.pendingGenerations,
    };
}

QuizFeatureDependencies DefaultFeatureDependencyFactory::makeQuizDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The progress repository is the one made in the constructor, so the onboarding's warm-up quiz
    // and the quizzes of a subject record progress through the same object. It is null in a
    // session without preferences.
    return QuizFeatureDependencies{
        .quizzesRepository = r.quizzesRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .progressRepository = quizProgress_,
        .generationRepository = r.generationRepository,
        .clipboard = context_.platformClients.clipboard,
        .events = context_.events,
        .pendingGenerations = context_.pendingGenerations,
    };
}

SubjectWorkspaceDependencies FeatureDependencyFactory::makeSubjectWorkspaceDependencies() const
{
    // Defined on the base class and put together from the other make methods, so a factory that
    // overrides those gets a matching workspace without writing this again. Every call makes the
    // whole set afresh, including what each of those methods creates for itself.
    return SubjectWorkspaceDependencies{
        .reviewDependencies = makeReviewDependencies(),
        .documentsDependencies = makeDocumentsDependencies(),
        .quizDependencies = makeQuizDependencies(),
        .flashcardsDependencies = makeFlashcardsDependencies(),
        .chatDependencies = makeChatDependencies(),
        .generationDependencies = makeGenerationDependencies(),
        .uploadDependencies = makeUploadDependencies(),
        .settingsDependencies = makeSettingsDependencies(),
        .planDependencies = makePlanDependencies(),
        .clock = clock(),
        .urlFetcher = FeatureDependencyFactory::makeUrlFetcher(),
        .drafts = drafts(),
    };
}

// Needs no session, which is why it is static: the free helper for reader chats and the static
// makePdfViewer can both call it. Each call returns a new fetcher.
std::shared_ptr<UrlFetching> FeatureDependencyFactory::makeUrlFetcher() { return std::make_shared<TransportUrlFetcher>(); }

ReviewFeatureDependencies DefaultFeatureDependencyFactory::makeReviewDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The tab preferences are stored per user through the uid, and their repository is null
    // without session preferences. The tablet layout is forced only when the launch arguments
    // contain the testing flag.
    return ReviewFeatureDependencies{
        .flashcardSetsRepository = r.flashcardSetsRepository,
        .flashcardsRepository = r.flashcardsRepository,
        .setFilesRepository = r.setFilesRepository,
        .tabPreferencesRepository =
            context_.infra.userDefaults
                ? std::make_shared<UserDefaultsReviewTabPreferencesRepository>(*context_.infra.userDefaults, context_.user.uid)
                : nullptr,
        .quizzesRepository = r.quizzesRepository,
        .forcesTabletLayout = context_.launchArguments.contains(QStringLiteral("-ui-testing-tablet-layout")),
    };
}

SettingsFeatureDependencies DefaultFeatureDependencyFactory::makeSettingsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // Unlike the onboarding, the settings receive the push service and repository in a demo too,
    // with isDemoMode beside them to tell the two cases apart. The profile provider is handed on
    // uncalled, so the settings can read the profile as it stands when they ask, not as it was
    // when this bundle was made.
    return SettingsFeatureDependencies{
        .isDemoMode = context_.isDemoMode,
        .demoAccount = context_.demoAccount,
        .user = SettingsSessionIdentity{context_.user.uid, context_.user.email},
        .config = SettingsRuntimeConfig{context_.config.apiBaseURL, context_.config.uploadsBaseURL},
        .accountRepository = r.accountRepository,
        .pushNotificationRepository = r.pushNotificationRepository,
        .tovoRepository = r.tovoRepository,
        .supportRepository = r.supportRepository,
        .clipboard = context_.platformClients.clipboard,
        .pushPermissionService = context_.platformClients.pushPermissionService,
        .currentTovoProfile = context_.currentTovoProfileProvider,
        .onTovoProfileUpdated = context_.onTovoProfileUpdated,
    };
}

SubjectsFeatureDependencies DefaultFeatureDependencyFactory::makeSubjectsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return SubjectsFeatureDependencies{
        .flashcardSetsRepository = r.flashcardSetsRepository,
        .subjectPlanRepository = r.subjectPlanRepository,
    };
}

UploadFeatureDependencies DefaultFeatureDependencyFactory::makeUploadDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    // The PDF viewer goes in as a factory, so its documents dependencies are made only when a file
    // is opened and not with every upload bundle.
    return UploadFeatureDependencies{
        .uploadsRepository = r.uploadsRepository,
        .localDocumentStore = context_.platformClients.localDocumentStore,
        .setFilesRepository = r.setFilesRepository,
        .documentsRepository = r.documentsRepository,
        .quizzesRepository = r.quizzesRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .pdfViewer = pdfViewerFactory(),
    };
}

} // namespace sorvel
