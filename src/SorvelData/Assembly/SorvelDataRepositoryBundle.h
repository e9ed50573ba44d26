/*
 * Groups one user's repositories in a plain aggregate of shared pointers, with no behaviour of its
 * own. Whoever assembles it fills the members, and a consumer can copy out just the pointer it
 * needs, which keeps that repository alive even after the bundle is gone. A member is null until
 * assigned, and nothing here checks that it was.
 */
#pragma once

#include <memory>

namespace sorvel {

// Forward declarations are enough because a shared_ptr to an incomplete type can be declared,
// copied and destroyed; code that calls a repository includes that repository's own header.
class AccountRepository;
class ChatRepository;
class DocumentsRepository;
class FlashcardMediaRepository;
class FlashcardSetsRepository;
class FlashcardsRepository;
class GenerationRepository;
class ImageOcclusionRepository;
class LibraryRepository;
class MasteryRepository;
class OnboardingRepository;
class PlannerHomeRepository;
class PushNotificationRepository;
class QuizzesRepository;
class SavedExhibitsRepository;
class SetFilesRepository;
class StudyActivityRepository;
class SubjectPlanRepository;
class SupportRepository;
class TovoRepository;
class UploadsRepository;

// Every repository of one signed-in user, as the ports the features see. Made once per session by
// SorvelDataAssembly and dropped with the session; copies share the repositories.
struct SorvelDataRepositoryBundle {
    // Positional initialisation follows this order and destruction runs in reverse, so moving a
    // member can affect both.
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository;
    std::shared_ptr<FlashcardsRepository> flashcardsRepository;
    std::shared_ptr<FlashcardMediaRepository> flashcardMediaRepository;
    std::shared_ptr<QuizzesRepository> quizzesRepository;
    std::shared_ptr<ChatRepository> chatRepository;
    std::shared_ptr<DocumentsRepository> documentsRepository;
    std::shared_ptr<UploadsRepository> uploadsRepository;
    std::shared_ptr<SavedExhibitsRepository> savedExhibitsRepository;
    std::shared_ptr<SetFilesRepository> setFilesRepository;
    std::shared_ptr<GenerationRepository> generationRepository;
    std::shared_ptr<AccountRepository> accountRepository;
    std::shared_ptr<StudyActivityRepository> studyActivityRepository;
    std::shared_ptr<OnboardingRepository> onboardingRepository;
    std::shared_ptr<SubjectPlanRepository> subjectPlanRepository;
    std::shared_ptr<PlannerHomeRepository> plannerHomeRepository;
    std::shared_ptr<PushNotificationRepository> pushNotificationRepository;
    std::shared_ptr<MasteryRepository> masteryRepository;
    std::shared_ptr<TovoRepository> tovoRepository;
    std::shared_ptr<SupportRepository> supportRepository;
    std::shared_ptr<ImageOcclusionRepository> imageOcclusionRepository;
    std::shared_ptr<LibraryRepository> libraryRepository;
};

} // namespace sorvel
