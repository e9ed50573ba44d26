#pragma once

#include "SorvelDomain/Repositories/LibraryRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingLibraryRepository : public LibraryRepository {
public:
    explicit ForwardingLibraryRepository(std::shared_ptr<LibraryRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<LibraryRepository> base;

    LibraryState fetchLibrary() override;
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingLibraryRepository>,
              "ForwardingLibraryRepository forwards every operation of LibraryRepository");

} // namespace sorvel
