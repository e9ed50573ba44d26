#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The subject library (folders and the placement of subjects in them) and moves of cards or files
// between subjects, which the server proposes, the learner confirms or cancels, and which can be
// undone for a while. Every operation may block and throws the implementation's error; never call
// it on the GUI thread. Without moves of its own, an implementation reports every move as not found.
class LibraryRepository {
public:
    virtual ~LibraryRepository() = default;

    virtual LibraryState fetchLibrary() = 0;
    virtual LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) = 0;
    virtual LibraryWriteReply renameFolder(const QString& folderId, const QString& name) = 0;
    virtual LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) = 0;
    virtual LibraryWriteReply deleteFolder(const QString& folderId) = 0;
    // Default: refused with the code "not_found" and no message.
    virtual SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId);
    // The current state of a move proposal. Default: nothing.
    virtual std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId);
    // Default: none.
    virtual QList<UndoableSubjectMove> undoableSubjectMoves();
    // Default: status 404 with the error "not_found" and nothing else.
    virtual ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision);
};

} // namespace sorvel
