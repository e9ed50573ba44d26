#include "SorvelAppShared/Session/FeatureDependencyFactory.h"

#include "SorvelAppShared/TabHosts/UserDefaultsReviewTabPreferencesRepository.h"
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelFeatureFlashcards/CardRendering/FlashcardHTMLPreview.h"

namespace sorvel {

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
    return ChatFeatureDependencies{
        .chatRepository = r.chatRepository,
        .generationRepository = r.generationRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .scopeSelection = scopeSelection(),
        .realtimeClient = context_.tovoRealtimeClientProvider(),
    };
}

DashboardFeatureDependencies DefaultFeatureDependencyFactory::makeDashboardDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return DashboardFeatureDependencies{
        .flashcardSetsRepository = r.flashcardSetsRepository,
        .flashcardsRepository = r.flashcardsRepository,
        .plannerHomeRepository = r.plannerHomeRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .userId = context_.user.uid,
        .onboardingRepository = r.onboardingRepository,
    };
}

DocumentsFeatureDependencies DefaultFeatureDependencyFactory::makeDocumentsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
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
            return new FlashcardHTMLPreview(setId, html, media);
        },
    };
}

FlashcardsFeatureDependencies DefaultFeatureDependencyFactory::makeFlashcardsDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return FlashcardsFeatureDependencies{
        .flashcardsRepository = r.flashcardsRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .mediaRepository = r.flashcardMediaRepository,
    };
}

GenerationFeatureDependencies DefaultFeatureDependencyFactory::makeGenerationDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return GenerationFeatureDependencies{
        .generationRepository = r.generationRepository,
        .scopeSelection = scopeSelection(),
        .quizzesRepository = r.quizzesRepository,
    };
}

OnboardingFeatureDependencies DefaultFeatureDependencyFactory::makeOnboardingDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    const bool demo = context_.isDemoMode;
    return OnboardingFeatureDependencies{
        .onboardingRepository = r.onboardingRepository,
        .uploadsRepository = r.uploadsRepository,
        .draftRepository = context_.infra.userDefaults ? std::make_shared<UserDefaultsOnboardingDraftRepository>(
                                                             *context_.infra.userDefaults, context_.user.uid)
                                                       : nullptr,
        .setFilesRepository = r.setFilesRepository,
        .documentsRepository = r.documentsRepository,
        .quizDependencies = makeQuizDependencies(),
        .processingGenerationsProvider = context_.processingGenerationsProvider,
        .pushPermissionService = demo ? nullptr : context_.platformClients.pushPermissionService,
        .pushNotificationRepository = demo ? nullptr : r.pushNotificationRepository,
    };
}

PlanFeatureDependencies DefaultFeatureDependencyFactory::makePlanDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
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
    };
}

QuizFeatureDependencies DefaultFeatureDependencyFactory::makeQuizDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
    return QuizFeatureDependencies{
        .quizzesRepository = r.quizzesRepository,
        .studyActivityRepository = r.studyActivityRepository,
        .progressRepository = SorvelDataAssembly::makeQuizProgressRepository(*context_.infra.userDefaults, context_.user.uid),
        .generationRepository = r.generationRepository,
        .clipboard = context_.platformClients.clipboard,
    };
}

SubjectWorkspaceDependencies FeatureDependencyFactory::makeSubjectWorkspaceDependencies() const
{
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
    };
}

ReviewFeatureDependencies DefaultFeatureDependencyFactory::makeReviewDependencies() const
{
    const SorvelDataRepositoryBundle& r = context_.repositories;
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
    return SettingsFeatureDependencies{
        .isDemoMode = context_.isDemoMode,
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
    return UploadFeatureDependencies{
        .uploadsRepository = r.uploadsRepository,
        .localDocumentStore = context_.platformClients.localDocumentStore,
        .setFilesRepository = r.setFilesRepository,
        .documentsRepository = r.documentsRepository,
        .quizzesRepository = r.quizzesRepository,
        .processingGenerationsProvider = context_.processingGenerationsProvider,
    };
}

} // namespace sorvel
