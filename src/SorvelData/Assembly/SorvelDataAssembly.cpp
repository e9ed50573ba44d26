#include "SorvelData/Assembly/SorvelDataAssembly.h"

#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Repositories/ChatRepositories.h"
#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelData/Repositories/SubjectPlanRepositories.h"
#include "SorvelData/Repositories/TovoRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Stores/QuizProgressStore.h"
#include "SorvelData/Telemetry/ClientTelemetry.h"

namespace sorvel::SorvelDataAssembly {

// The fields left empty here belong to repositories whose own work is in progress; each names the
// class that fills it. Until then features meet an absent repository.

LiveRepositories makeRepositories(const QString& uid, const SorvelDataRuntimeContext& context)
{
    RestService service(context.config, context.tokenProvider, context.clientMetadata.clientVersion);
    auto telemetry = ClientTelemetry::make(service);
    service.observer = telemetry->slowRequestBeacon();
    TelemetrySinks sinks = TelemetrySinks::install(telemetry);

    auto plan = std::make_shared<LiveSubjectPlanRepository>();
    SorvelDataRepositoryBundle bundle{
        .flashcardSetsRepository = {},  // LiveFlashcardSetsRepository
        .flashcardsRepository = {},     // LiveFlashcardsRepository
        .flashcardMediaRepository = {}, // LiveFlashcardMediaRepository
        .quizzesRepository = {},        // DurableQuizzesRepository over LiveQuizzesRepository
        .chatRepository = std::make_shared<LiveChatRepository>(),
        .documentsRepository = std::make_shared<LiveDocumentsRepository>(),
        .uploadsRepository = std::make_shared<LiveUploadsRepository>(),
        .savedExhibitsRepository = {},  // LiveSavedExhibitsRepository
        .setFilesRepository = {},       // LiveSetFilesRepository
        .generationRepository = {},     // LiveGenerationRepository
        .accountRepository = std::make_shared<LiveAccountRepository>(uid, context.userDefaults, context.clientMetadata,
                                                                     context.passwordResetter),
        .studyActivityRepository = {},  // DefaultStudyActivityRepository with the remote store and the service
        .onboardingRepository = std::make_shared<UnbuiltOnboardingRepository>(), // LiveOnboardingRepository
        .subjectPlanRepository = plan,  // DurableSubjectPlanRepository over the live one
        .plannerHomeRepository = plan,
        .pushNotificationRepository = std::make_shared<UnbuiltPushNotificationRepository>(), // LivePushNotificationRepository
        .masteryRepository = {},        // LiveMasteryRepository
        .tovoRepository = std::make_shared<LiveTovoRepository>(),
        .supportRepository = {},        // LiveSupportRepository
        .imageOcclusionRepository = {}, // LiveImageOcclusionRepository
        .libraryRepository = {},        // LiveLibraryRepository
    };
    return LiveRepositories{std::move(bundle), std::move(sinks)};
}

SorvelDataRepositoryBundle makeDemoRepositories(const QString&, const SorvelDataRuntimeContext&)
{
    auto plan = std::make_shared<DemoSubjectPlanRepository>();
    return SorvelDataRepositoryBundle{
        .flashcardSetsRepository = {},  // DemoFlashcardSetsRepository
        .flashcardsRepository = {},     // DemoFlashcardsRepository
        .flashcardMediaRepository = {}, // DemoFlashcardMediaRepository
        .quizzesRepository = {},        // DemoQuizzesRepository
        .chatRepository = std::make_shared<DemoChatRepository>(),
        .documentsRepository = std::make_shared<DemoDocumentsRepository>(),
        .uploadsRepository = std::make_shared<DemoUploadsRepository>(),
        .savedExhibitsRepository = {},  // DemoSavedExhibitsRepository
        .setFilesRepository = {},       // DemoSetFilesRepository
        .generationRepository = {},     // DemoGenerationRepository
        .accountRepository = std::make_shared<DemoAccountRepository>(),
        .studyActivityRepository = {},  // DefaultStudyActivityRepository with the local store only
        .onboardingRepository = std::make_shared<UnbuiltOnboardingRepository>(), // DemoOnboardingRepository
        .subjectPlanRepository = plan,
        .plannerHomeRepository = plan,
        .pushNotificationRepository = std::make_shared<UnbuiltPushNotificationRepository>(), // DemoPushNotificationRepository
        .masteryRepository = {},        // DemoMasteryRepository
        .tovoRepository = std::make_shared<DemoTovoRepository>(),
        .supportRepository = {},        // DemoSupportRepository
        .imageOcclusionRepository = {}, // DemoImageOcclusionRepository
        .libraryRepository = {},        // DemoLibraryRepository
    };
}

std::unique_ptr<UserStateListener> makeUserStateListener(const QString& uid, qint64 maxAgeSeconds,
                                                         UserStateListener::UpdateHandler onUpdate,
                                                         UserStateListener::FailureHandler onFailure)
{
    return UserStateListener::listen(maxAgeSeconds, uid, std::move(onUpdate), std::move(onFailure));
}

std::shared_ptr<QuizProgressRepository> makeQuizProgressRepository(const UserDefaultsStore& userDefaults,
                                                                   const std::optional<QString>& uid)
{
    return std::make_shared<QuizProgressStore>(userDefaults, uid);
}

bool isDemoUser(const QString& uid) { return uid == QLatin1String("demo"); }

} // namespace sorvel::SorvelDataAssembly
