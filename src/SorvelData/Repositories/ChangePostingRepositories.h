#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelDomain/Repositories/ForwardingDocumentsRepository.h"
#include "SorvelDomain/Repositories/ForwardingFlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/ForwardingFlashcardsRepository.h"
#include "SorvelDomain/Repositories/ForwardingGenerationRepository.h"
#include "SorvelDomain/Repositories/ForwardingImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/ForwardingLibraryRepository.h"
#include "SorvelDomain/Repositories/ForwardingOnboardingRepository.h"
#include "SorvelDomain/Repositories/ForwardingQuizzesRepository.h"
#include "SorvelDomain/Repositories/ForwardingSubjectPlanRepository.h"
#include "SorvelDomain/Repositories/ForwardingUploadsRepository.h"

#include <memory>

// The decorators that post the learner's changes on the session's change road, one per port, which
// the assembly lays over the live and demo repositories alike. Each derives from its port's
// forwarding base and overrides only the writes it posts: a write is posted once the inner
// repository took it (one that throws posts nothing), a read never. Any thread.
namespace sorvel {

// The learner's subjects: a subject made, renamed or deleted reaches every list of subjects at
// once, whichever screen made it.
class SubjectChangePostingRepository final : public ForwardingFlashcardSetsRepository {
public:
    SubjectChangePostingRepository(std::shared_ptr<FlashcardSetsRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    // A subject reused is unchanged: nothing is posted.
    CreatedFlashcardSet createFlashcardSet(const QString& description) override;
    void deleteFlashcardSet(const QString& setId) override;
    void renameFlashcardSet(const QString& setId, const QString& name) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's chats: each one made, renamed or deleted, so every list of the subject's chats (the
// documents', the viewer's past chats) names them alike.
class ChatChangePostingRepository final : public ForwardingChatRepository {
public:
    ChatChangePostingRepository(std::shared_ptr<ChatRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    // A message kept or sent moves its conversation's row on: its last words and time.
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments, std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments, std::optional<bool> requestChatTitle,
                               ChatTeachingStyle teachingStyle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's files and notes: a file deleted (its cards and plan tasks go with it), a note made,
// edited or deleted, and a change of the files the plan covers.
class DocumentChangePostingRepository final : public ForwardingDocumentsRepository {
public:
    DocumentChangePostingRepository(std::shared_ptr<DocumentsRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    // Only the lists of notes follow an edit, not the files'.
    SetDocument updateDocument(const QString& setId, const QString& documentId, const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool detectedBank) override;
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                              const SetFileSourceEdit& edit) override;
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override;
    std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                              const QSet<QString>& practiceOnly) override;
    std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString& setId, const AddedPlanRows& added) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The library's folders and where the subjects sit in them: a subject placed, a folder made,
// renamed, moved or deleted reaches every view that shows where a subject sits (the menu's library,
// the subjects' listing, the move sheet) at once, with the subjects the write placed. A move of
// cards or files between subjects is posted by the move tracker with what it changed.
class LibraryChangePostingRepository final : public ForwardingLibraryRepository {
public:
    LibraryChangePostingRepository(std::shared_ptr<LibraryRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;

private:
    LibraryWriteReply posted(LibraryWriteReply reply, QList<QString> subjectIds = {});

    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's cards: a review, a state change (suspended, buried and back), a card saved or
// deleted.
class CardChangePostingRepository final : public ForwardingFlashcardsRepository {
public:
    CardChangePostingRepository(std::shared_ptr<FlashcardsRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override;
    void changeCardState(const QString& setId, const QList<QString>& cardIds, const FlashcardStateChange& change) override;
    void deleteCard(const QString& setId, const QString& cardId) override;
    FlashcardSaveResult saveCard(const QString& setId, const QString& cardId, const QString& docJSON,
                                 const QList<QString>& tags) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's files sent from this device: an upload the server took, an imported deck (its
// cards with it). What the background uploads record is posted by the session scope.
class UploadChangePostingRepository final : public ForwardingUploadsRepository {
public:
    UploadChangePostingRepository(std::shared_ptr<UploadsRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                    const UploadProgressHandler& onProgress) override;
    UploadedPdf importAnki(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// A finished quiz attempt, over a quizzes repository that keeps the attempt itself (the demo's);
// the durable one posts its own once the attempt is journalled.
class QuizChangePostingRepository final : public ForwardingQuizzesRepository {
public:
    QuizChangePostingRepository(std::shared_ptr<QuizzesRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    using ForwardingQuizzesRepository::saveQuizAttemptCompletion;
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                   const QList<QuizAttemptAnswerSubmission>& answers, const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's plan, in one of two places:
// - `everyKeptWrite`, over a plan that keeps each write itself with nothing in front of it (the
//   demo's): a task done or skipped, with its outcome; a progress reset; section dates; a section
//   read; the focuses (with the sections they hold); the plan settings (an exam date, the daily
//   new-card target).
// - `receipts`, over the live plan behind the durable one, which posts what it journals and the
//   writes it sends: plan progress the server accepted with a completion receipt, however late the
//   replay sent it.
// In both, a finished attempt or a start whose reply carries a receipt that no reset invalidated is
// plan progress.
class PlanChangePostingRepository final : public ForwardingSubjectPlanRepository {
public:
    enum class Posts { everyKeptWrite, receipts };

    PlanChangePostingRepository(std::shared_ptr<SubjectPlanRepository> base, std::shared_ptr<SorvelDomainEventCenter> events,
                                Posts posts);

    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<PlanTaskCompletionResult> finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                                           const QString& attemptId,
                                                                           const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override;
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override;
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId) override;
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId, const QList<SectionSchedulePatch>& sections) override;
    // Only a section read is kept.
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate, const std::optional<QString>& reviewStartDate,
                                    const QString& timeZone) override;
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) override;

private:
    // Where the plan keeps its writes, `event` is posted.
    void postKept(const SorvelDomainEvent& event) const;
    void postReceipt(const QString& setId, const std::optional<PlannerCompletionReceipt>& receipt,
                     const std::optional<bool>& invalidated) const;

    std::shared_ptr<SorvelDomainEventCenter> events_;
    Posts posts_;
};

// Image-occlusion cards and quizzes made from a figure, or taken back.
class OcclusionChangePostingRepository final : public ForwardingImageOcclusionRepository {
public:
    OcclusionChangePostingRepository(std::shared_ptr<ImageOcclusionRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    // Posted once for the cards, whichever of them failed.
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The learner's daily study time, which every subject's plan is cut to: the plan settings of no one
// subject (a follower of the day across subjects hears it).
class OnboardingChangePostingRepository final : public ForwardingOnboardingRepository {
public:
    OnboardingChangePostingRepository(std::shared_ptr<OnboardingRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    qint64 saveStudyBudget(qint64 minutesPerDay) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// A quiz generation (or import) the server took: the quiz it answers is the subject's from then on,
// listed while it is made.
class GenerationChangePostingRepository final : public ForwardingGenerationRepository {
public:
    // Where a generation's cards or quiz come from: later, from the server (the session's listener
    // ends it then), or with the start itself (the demo's).
    enum class Cards { later, withTheStart };

    GenerationChangePostingRepository(std::shared_ptr<GenerationRepository> base, std::shared_ptr<SorvelDomainEventCenter> events,
                                      Cards cards = Cards::later);

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest& request) override;
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override;
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest& request) override;

private:
    void endWithTheStart(const QString& setId, SorvelDomainEvent::Areas results) const;

    std::shared_ptr<SorvelDomainEventCenter> events_;
    Cards cards_;
};

} // namespace sorvel
