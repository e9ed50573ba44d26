/*
 * Builds the widget behind each place of a subject workspace, handing on the place's context and
 * the parts of the workspace's dependencies it needs. The upload model is looked up by set id in
 * the shared `UploadSessions`, and only the settings place does without it. Places reach one
 * another through the select callback in their context: the plan home raises an intent word,
 * `tabForIntent` turns it into a tab, and a payload travels along with it. The plan home and the
 * chat need a further step after construction, because their extra wiring refers to the finished
 * widget.
 */
#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"

#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/TabHosts/HomeMaterialUpload.h"
#include "SorvelAppShared/TabHosts/HomeUploadPreparation.h"
#include "SorvelAppShared/TabHosts/PlanCoverageCard.h"
#include "SorvelAppShared/TabHosts/PlanHomeTabHost.h"
#include "SorvelAppShared/TabHosts/SettingsTabView.h"
#include "SorvelAppShared/TabHosts/SubjectChatHost.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatScreen.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelPlaces/Documents/DocumentsTabView.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabView.h"
#include "SorvelPlaces/Quizzes/QuizzesTabView.h"
#include "SorvelPlaces/Support/ChatTabServices.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace sorvel {

namespace {

// The plan's way of opening another place of the subject: an intent word and what to open there.
// The payload goes to whichever place the word leads, which reads the fields it knows.
PlanHomeOpenTab planOpenTab(SubjectSelectTab select)
{
    // With no select callback the result is an empty function, so a caller can test it. Wrapping
    // the empty callback in a lambda would hide that and fail only when called.
    if (!select)
        return {};
    return [select = std::move(select)](const PlanHomeTabRequest& request) {
        // An empty id counts as no id, so the receiving place has to check only for `nullopt`. The
        // remaining fields are copied over as they come.
        const auto present = [](const std::optional<QString>& id) {
            return id && !id->isEmpty() ? id : std::nullopt;
        };
        SubjectTabPayload payload;
        payload.quizId = present(request.quizId);
        payload.planTaskId = present(request.planTaskId);
        payload.planLaunch = request.planLaunch;
        payload.observedProgressResetGeneration = request.observedProgressResetGeneration;
        payload.fileHash = request.fileHash;
        payload.page = request.page;
        payload.chatDraft = request.chatDraft;
        // Three words lead to the chat, and only this one turns teaching on. "chat_teach" gives
        // `SubjectTab::chat` with `chatTeaching` true, while "chat" gives the same tab and leaves
        // the payload's default. The flag has to be set here because the word itself is not passed
        // on.
        if (request.destination == QLatin1String("chat_teach"))
            payload.chatTeaching = true;
        select(tabForIntent(request.destination), payload);
    };
}

// The reading screens opened over the plan keep their narrations in the signed-in user's own cache
// folder, fetched over the app's HTTP transport, and offer them on the desktop's media controls.
PlanHomeViewPlatform planHomePlatform(const PlanFeatureDependencies& dependencies, const std::shared_ptr<Clock>& clock,
                                       const std::shared_ptr<UrlFetching>& fetcher)
{
    // The plan's model and the reading screens get the same clock, so both go by one idea of the
    // current time.
    PlanHomeViewPlatform platform{.model = {.clock = clock}, .reading = {.clock = clock}};
    platform.reading.mediaControls = NarrationMediaControls::desktop();
    platform.reading.images.fetcher = fetcher;
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Qt returns an empty path when it can't determine the cache location. The narration cache
    // then stays unset, rather than being given a folder built on an empty path. Without a
    // signed-in user the folder is the one for "anonymous".
    if (!caches.isEmpty())
        platform.reading.narrationCache = std::make_shared<ReadingNarrationCache>(
            ReadingNarrationCache::userDirectory(caches, dependencies.userId.value_or(QStringLiteral("anonymous"))),
            fetcher);
    return platform;
}

} // namespace

SubjectTab tabForIntent(const QString& intent)
{
    // Built once, on the first call, and only read afterwards. No word appears twice, so the order
    // of the rows doesn't affect the result. A new plan intent needs a row here, or it will open
    // the home place.
    static const std::pair<QLatin1String, SubjectTab> words[] = {
        {QLatin1String("chat"), SubjectTab::chat},
        {QLatin1String("chat_teach"), SubjectTab::chat},
        {QLatin1String("open_pelorn_prompt"), SubjectTab::chat},
        {QLatin1String("documents"), SubjectTab::documents},
        {QLatin1String("pdf"), SubjectTab::documents},
        {QLatin1String("read_section"), SubjectTab::documents},
        {QLatin1String("open_document"), SubjectTab::documents},
        {QLatin1String("quizzes"), SubjectTab::quizzes},
        {QLatin1String("quiz"), SubjectTab::quizzes},
        {QLatin1String("generate_quiz"), SubjectTab::quizzes},
        {QLatin1String("flashcards"), SubjectTab::flashcards},
        {QLatin1String("review_flashcards"), SubjectTab::flashcards},
        {QLatin1String("open_review_queue"), SubjectTab::flashcards},
        {QLatin1String("settings"), SubjectTab::settings},
    };
    // The whole word is compared, so "quiz" and "quizzes" each need their own row although both
    // open the quizzes.
    for (const auto& [word, tab] : words) {
        if (intent == word)
            return tab;
    }
    return SubjectTab::home;
}

QWidget* makeHomeTabHost(const SubjectHomeTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                         UploadSessions& uploadSessions)
{
    // Every place of the subject works on the one upload model the session keeps for it.
    const std::shared_ptr<UploadViewModel> uploads = uploadSessions.viewModelForSet(context.setId);
    // Kept in a variable because its model part is used twice, by the host and by the coverage
    // card below, which therefore share one clock.
    const PlanHomeViewPlatform platform = planHomePlatform(dependencies.planDependencies, dependencies.clock, dependencies.urlFetcher);
    // The two upload widgets are passed as factories, and each call makes a new widget. The
    // lambdas hold `uploads` by shared pointer, so the upload model lives at least as long as they
    // do. The select callback is copied into them because `context` is only a reference and may be
    // gone by the time they run.
    auto* view = new PlanHomeTabHost({
        .dependencies = dependencies.planDependencies,
        .setId = context.setId,
        .onOpenQuizResults = context.onOpenQuizResults,
        .focusOnly = context.focusOnly,
        .payload = context.payload,
        .onConsumePayload = context.onConsumePayload,
        .onOpenTab = planOpenTab(context.onSelectTab),
        .onPlanUpdated = context.onPlanUpdated,
        .subjectActions = context.subjectActions,
        .documentsDependencies = dependencies.documentsDependencies,
        .preparation = [uploads, select = context.onSelectTab]() -> QWidget* {
            return new HomeUploadPreparation(uploads, select);
        },
        .materialUpload = [uploads, select = context.onSelectTab](std::function<void()> onFileLanded) -> QWidget* {
            return new HomeMaterialUpload(uploads, select, std::move(onFileLanded));
        },
        .presentation = PlanHomePresentation::tab,
        .platform = platform,
    });
    // Set after construction because the factory is made from the view itself. It reports plan
    // changes through the same `onPlanUpdated` callback as the host.
    view->setCoverageCardFactory(planCoverageCardFactory(*view, dependencies.planDependencies.onboardingRepository,
                                                         platform.model, context.onPlanUpdated));
    return view;
}

QWidget* makeDocumentsTabHost(const SubjectDocumentsTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                              UploadSessions& uploadSessions)
{
    // The device's time zone is read once, when the view is built. The pending store goes in as a
    // plain pointer that doesn't keep it alive, so its owner must outlast the view's use of it.
    return new DocumentsTabView({
        .context = context,
        .dependencies = dependencies,
        .uploadViewModel = uploadSessions.viewModelForSet(context.setId),
        .clock = dependencies.clock,
        .random = RandomSource::system(),
        .deviceZone = QTimeZone::systemTimeZone(),
        .pendingStore = dependencies.generationDependencies.pendingGenerations.get(),
    });
}

QWidget* makeFlashcardsTabHost(const SubjectFlashcardsTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                               UploadSessions& uploadSessions)
{
    // One environment serves both the tab's model and the reviewer, so they share a clock and a
    // time zone. Only the clock is set here; the zone is the struct's own default. Changing either
    // for one side alone could make the two disagree about the current day.
    const FlashcardReviewerEnvironment environment{.clock = dependencies.clock};
    auto* model = new FlashcardsTabViewModel({
        .dependencies = dependencies.flashcardsDependencies,
        .generationDependencies = dependencies.generationDependencies,
        .uploadViewModel = uploadSessions.viewModelForSet(context.setId),
        .setFilesRepository = dependencies.documentsDependencies.setFilesRepository,
        .setId = context.setId,
        .clock = environment.clock,
        .timeZone = environment.timeZone,
    });
    // The view works on the model just made, and both draw on the same generation dependencies:
    // the model takes the whole bundle, the view only the pending store in it.
    return new FlashcardsTabView({
        .viewModel = model,
        .pendingStore = dependencies.generationDependencies.pendingGenerations.get(),
        .planDependencies = dependencies.planDependencies,
        .documentsDependencies = dependencies.documentsDependencies,
        .context = context,
        .preferences = dependencies.planDependencies.preferences,
        .reviewerEnvironment = environment,
        .urlFetcher = dependencies.urlFetcher,
    });
}

QWidget* makeQuizzesTabHost(const SubjectQuizzesTabContext& context, const SubjectWorkspaceDependencies& dependencies,
                            UploadSessions& uploadSessions)
{
    // Takes the same kinds of input as the documents place, with the zone again read once at
    // construction and the store again not owned.
    return new QuizzesTabView({
        .context = context,
        .dependencies = dependencies,
        .uploadViewModel = uploadSessions.viewModelForSet(context.setId),
        .clock = dependencies.clock,
        .random = RandomSource::system(),
        .timeZone = QTimeZone::systemTimeZone(),
        .pendingStore = dependencies.generationDependencies.pendingGenerations.get(),
    });
}

QWidget* makeSettingsTabHost(const SubjectSettingsTabContext& context, const SubjectWorkspaceDependencies& dependencies)
{
    // Nothing here deals with uploads, which is why this function takes no `UploadSessions`.
    return new SettingsTabView(context, dependencies.planDependencies, dependencies.clock);
}

QWidget* makeChatTabHost(const SubjectChatContext& context, const SubjectWorkspaceDependencies& dependencies,
                         UploadSessions& uploadSessions, LibraryTreeProvider libraryTree)
{
    // `libraryTree` was taken by value and is moved into the host, so it must not be used after
    // this statement.
    auto* host = new SubjectChatHost({
        .chatDependencies = dependencies.chatDependencies,
        .uploadViewModel = uploadSessions.viewModelForSet(context.setId),
        .context = context,
        .loadLibraryTree = std::move(libraryTree),
        .services = chatTabServices(dependencies),
    });
    // Back in the foreground, the chat's suggested changes catch up with the time.
    auto* appState = new ApplicationStateSource(host);
    // With `host` as the connection's context object, Qt drops the connection when the host is
    // destroyed, and the captured screen pointer isn't used after that. The screen is looked up
    // once, here, so the host must keep the same one for its whole life.
    QObject::connect(appState, &AppStateSource::phaseChanged, host, [screen = host->screen()](ScenePhase phase) {
        // The chat is asked for at each phase change rather than captured, since the screen may
        // have none at that moment. Phases other than active do nothing.
        if (phase == ScenePhase::active && screen->chat())
            screen->chat()->sceneBecameActive();
    });
    return host;
}

} // namespace sorvel
