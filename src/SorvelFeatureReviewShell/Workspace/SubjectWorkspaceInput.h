#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sorvel {

class UrlFetching;

// The feature bundles one subject workspace needs, made for the signed-in user.
struct SubjectWorkspaceDependencies {
    ReviewFeatureDependencies reviewDependencies{};
    DocumentsFeatureDependencies documentsDependencies{};
    QuizFeatureDependencies quizDependencies{};
    FlashcardsFeatureDependencies flashcardsDependencies{};
    ChatFeatureDependencies chatDependencies{};
    GenerationFeatureDependencies generationDependencies{};
    UploadFeatureDependencies uploadDependencies{};
    SettingsFeatureDependencies settingsDependencies{};
    PlanFeatureDependencies planDependencies{};
    // The session's clock, which every place of the subject keeps its time on.
    std::shared_ptr<Clock> clock{};
    // Where the places fetch what the server links to (figures, photos); none fetches nothing.
    std::shared_ptr<UrlFetching> urlFetcher{};
    // The session's unsent texts, which outlive the workspace; none keeps them with the workspace.
    std::shared_ptr<SessionDrafts> drafts{};
};

// How a workspace asks the window to navigate.
struct SubjectWorkspaceNavigationActions {
    // May be empty.
    std::function<void(const QuizCompletionReference&)> onOpenQuizResults{};
    std::function<void()> onGoDashboard{};
    std::function<void(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload)> onOpenSubject{};
};

// One builder per place; each returns a new widget without parent that the workspace takes over.
struct SubjectTabFactories {
    std::function<QWidget*(const SubjectHomeTabContext&)> makeHome{};
    std::function<QWidget*(const SubjectDocumentsTabContext&)> makeDocuments{};
    std::function<QWidget*(const SubjectFlashcardsTabContext&)> makeFlashcards{};
    std::function<QWidget*(const SubjectQuizzesTabContext&)> makeQuizzes{};
    std::function<QWidget*(const SubjectSettingsTabContext&)> makeSettings{};
    std::function<QWidget*(const SubjectChatContext&)> makeChat{};
};

// Everything one workspace screen is made from.
struct SubjectWorkspaceInput {
    SubjectWorkspaceDependencies dependencies{};
    QString setId{};
    SubjectTab initialTab = SubjectTab::home;
    std::optional<SubjectTabPayload> payload{};
    SubjectWorkspaceNavigationActions actions{};
    SubjectTabFactories tabFactories{};
};

} // namespace sorvel
