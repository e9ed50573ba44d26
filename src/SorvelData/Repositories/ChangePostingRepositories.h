#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"

#include <memory>

namespace sorvel {

// The learner's subjects, posting each change once it is accepted: a subject made, renamed or
// deleted reaches every list of subjects at once, whichever screen made it.
class SubjectPostingFlashcardSetsRepository final : public FlashcardSetsRepository {
public:
    SubjectPostingFlashcardSetsRepository(std::shared_ptr<FlashcardSetsRepository> inner, std::shared_ptr<SorvelDomainEventCenter> events);

    QList<FlashcardSet> fetchFlashcardSets() override;
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override;
    void attachCorpus(const QString& setId, const QString& vertical) override;
    CreatedFlashcardSet createFlashcardSet(const QString& description) override;
    void deleteFlashcardSet(const QString& setId) override;
    void renameFlashcardSet(const QString& setId, const QString& name) override;

private:
    std::shared_ptr<FlashcardSetsRepository> inner_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's chats, posting each one made, renamed or deleted once it is accepted, so every list
// of the subject's chats (the documents', the viewer's past chats) names them alike.
class ChatChangePostingRepository final : public ForwardingChatRepository {
public:
    ChatChangePostingRepository(std::shared_ptr<ChatRepository> base, std::shared_ptr<SorvelDomainEventCenter> events);

    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;

private:
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The subject's files and notes, posting a file deleted (its cards and plan tasks go with it), a
// note made, edited or deleted and a change of the files the plan covers once it is accepted.
class DocumentChangePostingRepository final : public DocumentsRepository {
public:
    DocumentChangePostingRepository(std::shared_ptr<DocumentsRepository> inner, std::shared_ptr<SorvelDomainEventCenter> events);

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId, const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool detectedBank) override;
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                              const SetFileSourceEdit& edit) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override;
    std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                              const QSet<QString>& practiceOnly) override;
    std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString& setId, const AddedPlanRows& added) override;

private:
    std::shared_ptr<DocumentsRepository> inner_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The library's folders and where the subjects sit in them, posting each write once it is accepted:
// a subject placed, a folder made, renamed, moved or deleted reaches every view that shows where a
// subject sits (the menu's library, the subjects' listing, the move sheet) at once.
class LibraryChangePostingRepository final : public LibraryRepository {
public:
    LibraryChangePostingRepository(std::shared_ptr<LibraryRepository> inner, std::shared_ptr<SorvelDomainEventCenter> events);

    LibraryState fetchLibrary() override;
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override;

private:
    LibraryWriteReply posted(LibraryWriteReply reply, QList<QString> subjectIds = {});

    std::shared_ptr<LibraryRepository> inner_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// Cards made from a figure, posting the cards made once they are accepted, so the shelf, the deck and
// the card list count them at once; a make taken back is posted by the card deletes it runs.
class OcclusionChangePostingRepository final : public ImageOcclusionRepository {
public:
    OcclusionChangePostingRepository(std::shared_ptr<ImageOcclusionRepository> inner, std::shared_ptr<SorvelDomainEventCenter> events);

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& storagePath) override;

private:
    std::shared_ptr<ImageOcclusionRepository> inner_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

} // namespace sorvel
