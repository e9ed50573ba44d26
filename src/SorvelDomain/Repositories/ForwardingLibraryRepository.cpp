/*
 * Relays library reads, folder writes and subject moves to the inner repository, returning its
 * replies and letting its exceptions through. No library state is held, and a write does not cause
 * a fetch here, so a decorator that caches fetchLibrary has to override the writes that make its
 * copy stale.
 */
#include "SorvelDomain/Repositories/ForwardingLibraryRepository.h"

namespace sorvel {

LibraryState ForwardingLibraryRepository::fetchLibrary()
{
    return base->fetchLibrary();
}

// An empty parentFolderId reaches base as empty; no default folder is put in its place.
LibraryWriteReply ForwardingLibraryRepository::createFolder(const QString& name,
                                                            const std::optional<QString>& parentFolderId)
{
    return base->createFolder(name, parentFolderId);
}

LibraryWriteReply ForwardingLibraryRepository::renameFolder(const QString& folderId, const QString& name)
{
    return base->renameFolder(folderId, name);
}

LibraryWriteReply ForwardingLibraryRepository::placeLibraryItem(const LibraryPlacementRequest& placement)
{
    return base->placeLibraryItem(placement);
}

LibraryWriteReply ForwardingLibraryRepository::deleteFolder(const QString& folderId)
{
    return base->deleteFolder(folderId);
}

SubjectMovePreview
ForwardingLibraryRepository::previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId)
{
    return base->previewSubjectMove(request, targetSetId);
}

// An empty optional is returned as it is, not turned into an exception.
std::optional<ChatActionProposal> ForwardingLibraryRepository::readSubjectMove(const QString& proposalId)
{
    return base->readSubjectMove(proposalId);
}

QList<UndoableSubjectMove> ForwardingLibraryRepository::undoableSubjectMoves()
{
    return base->undoableSubjectMoves();
}

ChatActionDecisionResult ForwardingLibraryRepository::decideSubjectMove(const ChatActionDecision& decision)
{
    return base->decideSubjectMove(decision);
}

} // namespace sorvel
