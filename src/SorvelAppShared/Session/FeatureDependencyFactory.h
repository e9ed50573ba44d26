#pragma once

#include "SorvelAppShared/Platform/AppPlatformClients.h"
#include "SorvelData/Assembly/SorvelDataRepositoryBundle.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/AuthenticatedIdentity.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace sorvel {

// What a session holds of the data layer: the preferences store over the standard preferences.
struct InfraContext {
    std::shared_ptr<UserDefaultsStore> userDefaults;
};

// The data layer of one session: its preferences and every repository of the signed-in user.
struct AppDependencies {
    InfraContext infra;
    SorvelDataRepositoryBundle repositories;
};

// What a session assembles its own data layer from.
struct SessionDependencyAssemblyInput {
    AuthenticatedIdentity user;
    BuildConfig config;
    AppPlatformClients platformClients;
};

// The snapshot of a session the feature factory builds its bundles from. The four functions hold the
// session weakly: once it is gone they answer an empty list, no profile, the do-nothing realtime
// client, and ignore updates. GUI thread.
struct FeatureFactoryContext {
    AuthenticatedIdentity user;
    BuildConfig config;
    bool isDemoMode = false;
    InfraContext infra;
    SorvelDataRepositoryBundle repositories;
    AppPlatformClients platformClients;
    ProcessingGenerationsProvider processingGenerationsProvider;
    std::function<std::optional<TovoProfile>()> currentTovoProfileProvider;
    std::function<void(const TovoProfile&)> onTovoProfileUpdated;
    std::function<std::shared_ptr<TovoRealtimeClientProtocol>()> tovoRealtimeClientProvider;
    QStringList launchArguments;
    // The session's move tracker; none offers no moves.
    std::function<std::shared_ptr<MoveTracker>()> moveTrackerProvider;
    std::shared_ptr<Clock> clock;
    // The preferences the next-study-move widget reads; none when the data folder is missing.
    std::shared_ptr<PreferencesStore> widgetSuite;
    // The session's change road and its planner home; the bundles hand them on.
    std::shared_ptr<SorvelDomainEventCenter> events;
    std::shared_ptr<PlannerHomeStore> plannerHomeStore;
    // The session's generations started and not ended yet.
    std::shared_ptr<PendingGenerationsStore> pendingGenerations;
    // The session's unsent texts (chat drafts, questions about a file); none keeps them per screen.
    std::shared_ptr<SessionDrafts> drafts;
    // The demo session's saved account settings; none outside the demo.
    std::shared_ptr<DemoAccountSettings> demoAccount;
};

// Builds the one dependency bundle each feature receives; features never see the session itself.
// Every call builds a new bundle and changes nothing (the chat bundle asks the session for its
// realtime client, which the session makes on first use). GUI thread.
class FeatureDependencyFactory {
public:
    virtual ~FeatureDependencyFactory() = default;

    virtual ChatFeatureDependencies makeChatDependencies() const = 0;
    virtual DashboardFeatureDependencies makeDashboardDependencies() const = 0;
    virtual DocumentsFeatureDependencies makeDocumentsDependencies() const = 0;
    virtual FlashcardsFeatureDependencies makeFlashcardsDependencies() const = 0;
    virtual GenerationFeatureDependencies makeGenerationDependencies() const = 0;
    virtual OnboardingFeatureDependencies makeOnboardingDependencies() const = 0;
    virtual PlanFeatureDependencies makePlanDependencies() const = 0;
    virtual QuizFeatureDependencies makeQuizDependencies() const = 0;
    virtual ReviewFeatureDependencies makeReviewDependencies() const = 0;
    virtual SettingsFeatureDependencies makeSettingsDependencies() const = 0;
    virtual SubjectsFeatureDependencies makeSubjectsDependencies() const = 0;
    virtual UploadFeatureDependencies makeUploadDependencies() const = 0;
    // The session's clock.
    virtual std::shared_ptr<Clock> clock() const = 0;
    // The session's unsent texts; none when the session keeps none.
    virtual std::shared_ptr<SessionDrafts> drafts() const { return nullptr; }

    // The nine bundles of one subject workspace, each made afresh.
    SubjectWorkspaceDependencies makeSubjectWorkspaceDependencies() const;
    // Plain GETs of what the server links to (images, narrations) over the app's HTTP transport: the
    // one place a screen's fetcher is made.
    static std::shared_ptr<UrlFetching> makeUrlFetcher();
};

// The bundles of a session's context. The views one feature shows of another (PDF pages, citations,
// card previews, the answer card, the reader chat, the warm-up help pane, the objective browser, the
// PDF viewer) are offered as those features' screens are built; until then their factories stay
// empty, which the bundles read as not offered.
class DefaultFeatureDependencyFactory final : public FeatureDependencyFactory {
public:
    explicit DefaultFeatureDependencyFactory(FeatureFactoryContext context);

    const FeatureFactoryContext& context() const { return context_; }

    ChatFeatureDependencies makeChatDependencies() const override;
    DashboardFeatureDependencies makeDashboardDependencies() const override;
    DocumentsFeatureDependencies makeDocumentsDependencies() const override;
    FlashcardsFeatureDependencies makeFlashcardsDependencies() const override;
    GenerationFeatureDependencies makeGenerationDependencies() const override;
    OnboardingFeatureDependencies makeOnboardingDependencies() const override;
    PlanFeatureDependencies makePlanDependencies() const override;
    QuizFeatureDependencies makeQuizDependencies() const override;
    ReviewFeatureDependencies makeReviewDependencies() const override;
    SettingsFeatureDependencies makeSettingsDependencies() const override;
    SubjectsFeatureDependencies makeSubjectsDependencies() const override;
    UploadFeatureDependencies makeUploadDependencies() const override;
    std::shared_ptr<Clock> clock() const override { return context_.clock; }
    std::shared_ptr<SessionDrafts> drafts() const override { return context_.drafts; }

    // Where a subject link of `setId` opens its file: the 0-based page (page 1 and page 0 both give
    // 0), or none for another subject, another place or no file. The file hash goes to `fileHash`.
    static std::optional<qint64> pdfPageIndex(const QUrl& link, const QString& setId, QString* fileHash);
    // The viewer of a file, with a documents bundle of its own.
    static QWidget* makePdfViewer(const FeatureFactoryContext& context, const QString& setId, const QString& fileHash,
                                  std::optional<qint64> pageIndex, bool fileProcessing);

private:
    ScopeSelectionDependencies scopeSelection() const;
    PdfViewerFactory pdfViewerFactory() const;
    FeatureFactoryContext context_;
    // One for the session: every quiz opened in it resumes from the same progress.
    std::shared_ptr<QuizProgressRepository> quizProgress_;
};

} // namespace sorvel
