#include "SorvelData/Repositories/ChangePostingRepositories.h"

namespace sorvel {

namespace {

SorvelDomainEvent subjectsChange(const QList<QString>& subjectIds)
{
    return SorvelDomainEvent{.areas = SorvelDomainEvent::Area::subjects, .subjectIds = subjectIds};
}

} // namespace

SubjectPostingFlashcardSetsRepository::SubjectPostingFlashcardSetsRepository(std::shared_ptr<FlashcardSetsRepository> inner,
                                                                             std::shared_ptr<SorvelDomainEventCenter> events)
    : inner_(std::move(inner)), events_(std::move(events))
{
}

QList<FlashcardSet> SubjectPostingFlashcardSetsRepository::fetchFlashcardSets() { return inner_->fetchFlashcardSets(); }

std::optional<FlashcardSet> SubjectPostingFlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    return inner_->fetchFlashcardSet(setId);
}

void SubjectPostingFlashcardSetsRepository::attachCorpus(const QString& setId, const QString& vertical)
{
    inner_->attachCorpus(setId, vertical);
}

CreatedFlashcardSet SubjectPostingFlashcardSetsRepository::createFlashcardSet(const QString& description)
{
    CreatedFlashcardSet created = inner_->createFlashcardSet(description);
    // A subject reused is unchanged.
    if (!created.reused)
        postOn(events_, subjectsChange({created.setId}));
    return created;
}

void SubjectPostingFlashcardSetsRepository::deleteFlashcardSet(const QString& setId)
{
    inner_->deleteFlashcardSet(setId);
    postOn(events_, subjectsChange({setId}));
}

void SubjectPostingFlashcardSetsRepository::renameFlashcardSet(const QString& setId, const QString& name)
{
    inner_->renameFlashcardSet(setId, name);
    postOn(events_, subjectsChange({setId}));
}

ChatChangePostingRepository::ChatChangePostingRepository(std::shared_ptr<ChatRepository> base, std::shared_ptr<SorvelDomainEventCenter> events)
    : ForwardingChatRepository(std::move(base)), events_(std::move(events))
{
}

QString ChatChangePostingRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    QString id = base->createConversation(setId, title);
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::chats, setId));
    return id;
}

ChatThread ChatChangePostingRepository::renameConversation(const QString& setId, const QString& conversationId, const QString& title)
{
    ChatThread renamed = base->renameConversation(setId, conversationId, title);
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::chats, setId));
    return renamed;
}

void ChatChangePostingRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    base->deleteConversation(setId, conversationId);
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Area::chats, setId));
}

DocumentChangePostingRepository::DocumentChangePostingRepository(std::shared_ptr<DocumentsRepository> inner,
                                                                 std::shared_ptr<SorvelDomainEventCenter> events)
    : inner_(std::move(inner)), events_(std::move(events))
{
}

namespace {

using Area = SorvelDomainEvent::Area;
// A change of which files the plan covers, or how: the files' list and the plan both show it.
constexpr SorvelDomainEvent::Areas planOfFiles = SorvelDomainEvent::Areas(Area::documents) | Area::planSettings;

} // namespace

QList<SetDocumentListItem> DocumentChangePostingRepository::listDocuments(const QString& setId) { return inner_->listDocuments(setId); }

SetDocument DocumentChangePostingRepository::fetchDocument(const QString& setId, const QString& documentId)
{
    return inner_->fetchDocument(setId, documentId);
}

SetDocument DocumentChangePostingRepository::createDocument(const QString& setId, const CreateSetDocumentInput& input)
{
    SetDocument made = inner_->createDocument(setId, input);
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Areas(Area::documents) | Area::notes, setId));
    return made;
}

SetDocument DocumentChangePostingRepository::updateDocument(const QString& setId, const QString& documentId,
                                                           const UpdateSetDocumentInput& input)
{
    // Saved as it is typed (after a pause): only the lists of notes follow it, not the files', and
    // they read once for all the edits that reached them in one turn or while they were hidden.
    SetDocument saved = inner_->updateDocument(setId, documentId, input);
    postOn(events_, SorvelDomainEvent::of(Area::notes, setId));
    return saved;
}

void DocumentChangePostingRepository::deleteDocument(const QString& setId, const QString& documentId)
{
    inner_->deleteDocument(setId, documentId);
    postOn(events_, SorvelDomainEvent::of(SorvelDomainEvent::Areas(Area::documents) | Area::notes, setId));
}

void DocumentChangePostingRepository::deleteUploadedFile(const QString& setId, const QString& fileHash)
{
    inner_->deleteUploadedFile(setId, fileHash);
    postOn(events_, SorvelDomainEvent::of(planOfFiles | Area::cards | Area::planProgress, setId));
}

QSet<QString> DocumentChangePostingRepository::fetchExcludedFileHashes(const QString& setId)
{
    return inner_->fetchExcludedFileHashes(setId);
}

void DocumentChangePostingRepository::applyDetectedFileRole(const QString& setId, const QString& fileHash)
{
    inner_->applyDetectedFileRole(setId, fileHash);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
}

void DocumentChangePostingRepository::includeSource(const QString& setId, const QString& fileHash, bool detectedBank)
{
    inner_->includeSource(setId, fileHash, detectedBank);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
}

std::optional<QMap<QString, SetFileSchedule>> DocumentChangePostingRepository::editSource(const QString& setId, const QString& fileHash,
                                                                                        const SetFileSourceEdit& edit)
{
    std::optional<QMap<QString, SetFileSchedule>> schedules = inner_->editSource(setId, fileHash, edit);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return schedules;
}

QMap<QString, SetFileSchedule> DocumentChangePostingRepository::fileSchedules(const QString& setId) { return inner_->fileSchedules(setId); }

SetFileScheduleReply DocumentChangePostingRepository::updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch)
{
    SetFileScheduleReply reply = inner_->updateSourceSchedule(setId, patch);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return reply;
}

std::optional<AddedPlanRows> DocumentChangePostingRepository::addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                                                           const QSet<QString>& practiceOnly)
{
    std::optional<AddedPlanRows> added = inner_->addAllToPlan(setId, files, practiceOnly);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return added;
}

std::optional<QMap<QString, SetFileSchedule>> DocumentChangePostingRepository::undoAddAllToPlan(const QString& setId,
                                                                                              const AddedPlanRows& added)
{
    std::optional<QMap<QString, SetFileSchedule>> schedules = inner_->undoAddAllToPlan(setId, added);
    postOn(events_, SorvelDomainEvent::of(planOfFiles, setId));
    return schedules;
}

LibraryChangePostingRepository::LibraryChangePostingRepository(std::shared_ptr<LibraryRepository> inner,
                                                               std::shared_ptr<SorvelDomainEventCenter> events)
    : inner_(std::move(inner)), events_(std::move(events))
{
}

LibraryWriteReply LibraryChangePostingRepository::posted(LibraryWriteReply reply, QList<QString> subjectIds)
{
    for (const LibraryPlacement& placement : std::as_const(reply.placements))
        if (!subjectIds.contains(placement.setId))
            subjectIds.append(placement.setId);
    postOn(events_, SorvelDomainEvent{.areas = SorvelDomainEvent::Area::library, .subjectIds = subjectIds});
    return reply;
}

LibraryState LibraryChangePostingRepository::fetchLibrary() { return inner_->fetchLibrary(); }

LibraryWriteReply LibraryChangePostingRepository::createFolder(const QString& name, const std::optional<QString>& parentFolderId)
{
    return posted(inner_->createFolder(name, parentFolderId));
}

LibraryWriteReply LibraryChangePostingRepository::renameFolder(const QString& folderId, const QString& name)
{
    return posted(inner_->renameFolder(folderId, name));
}

LibraryWriteReply LibraryChangePostingRepository::placeLibraryItem(const LibraryPlacementRequest& placement)
{
    LibraryWriteReply reply = inner_->placeLibraryItem(placement);
    return posted(std::move(reply), placement.kind == LibraryItemKind::subject ? QList<QString>{placement.id} : QList<QString>{});
}

LibraryWriteReply LibraryChangePostingRepository::deleteFolder(const QString& folderId)
{
    return posted(inner_->deleteFolder(folderId));
}

SubjectMovePreview LibraryChangePostingRepository::previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId)
{
    return inner_->previewSubjectMove(request, targetSetId);
}

std::optional<ChatActionProposal> LibraryChangePostingRepository::readSubjectMove(const QString& proposalId)
{
    return inner_->readSubjectMove(proposalId);
}

QList<UndoableSubjectMove> LibraryChangePostingRepository::undoableSubjectMoves() { return inner_->undoableSubjectMoves(); }

// A move of cards or files between subjects is posted by the move tracker with what it changed.
ChatActionDecisionResult LibraryChangePostingRepository::decideSubjectMove(const ChatActionDecision& decision)
{
    return inner_->decideSubjectMove(decision);
}

OcclusionChangePostingRepository::OcclusionChangePostingRepository(std::shared_ptr<ImageOcclusionRepository> inner,
                                                                   std::shared_ptr<SorvelDomainEventCenter> events)
    : inner_(std::move(inner)), events_(std::move(events))
{
}

OcclusionFigureIndex OcclusionChangePostingRepository::fetchFigureIndex(const QString& setId, const QString& fileHash)
{
    return inner_->fetchFigureIndex(setId, fileHash);
}

OcclusionDetection OcclusionChangePostingRepository::proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                                                   const OcclusionRegionPt& region)
{
    return inner_->proposeFigure(setId, fileHash, pageIndex, region);
}

OcclusionCardsResult OcclusionChangePostingRepository::createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request)
{
    OcclusionCardsResult made = inner_->createOcclusionCards(setId, request);
    postOn(events_, SorvelDomainEvent::of(Area::cards, setId));
    return made;
}

OcclusionQuizResult OcclusionChangePostingRepository::createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request)
{
    return inner_->createOcclusionQuiz(setId, request);
}

QList<QString> OcclusionChangePostingRepository::deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds)
{
    return inner_->deleteOcclusionCards(setId, cardIds);
}

void OcclusionChangePostingRepository::deleteOcclusionQuiz(const QString& setId, const QString& quizId)
{
    inner_->deleteOcclusionQuiz(setId, quizId);
}

std::optional<QUrl> OcclusionChangePostingRepository::fetchFigureImageURL(const QString& setId, const QString& storagePath)
{
    return inner_->fetchFigureImageURL(setId, storagePath);
}

} // namespace sorvel
