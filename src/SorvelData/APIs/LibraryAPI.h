#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/LibraryDTOs.h"

#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

// The subject library: its folders and the placement of subjects in them, and moves of cards or
// files between subjects through a proposal the server prepares, the learner confirms or cancels,
// and that can later be undone. Several refusals are answers, not errors: a 404 on a read is an
// empty result, a refused move is a value, a refused decision is a result carrying its status.
struct LibraryAPI {
    // "parentId" is always written, null at the top level.
    struct FolderBody {
        QString name;
        std::optional<QString> parentId;
        QJsonValue toJson() const;
    };
    struct RenameBody {
        QString name;
        QJsonValue toJson() const;
    };
    // "parentId" always written (null at the top level); "index" only when given.
    struct PlacementBody {
        LibraryPlacementRequest placement;
        QJsonValue toJson() const;
    };
    // Exactly one key: "cardIds", "fileHash" or "noSourceFile" (true).
    struct SelectorBody {
        SubjectMoveSelector selector;
        QJsonValue toJson() const;
    };
    // The request's label stays on this device.
    struct MovePreviewBody {
        SubjectMoveRequest request;
        QString targetSetId;
        QJsonValue toJson() const;
    };
    // The proposal id goes into the path only.
    struct MoveDecisionBody {
        ChatActionDecision decision;
        QJsonValue toJson() const;
    };

    RestService rest;

    // Statuses at which a move preview or decision is refused with an answer instead of failing.
    static const QSet<qint64>& moveRefusalStatusCodes();

    // 404: the empty library.
    LibraryState fetchLibrary() const;
    // Folder writes: a 400, 404 or 409 becomes LibraryError with the server's code (`unavailable`
    // when it names none this client knows).
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentId) const;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) const;
    LibraryWriteReply placeItem(const LibraryPlacementRequest& placement) const;
    LibraryWriteReply deleteFolder(const QString& folderId) const;
    // A reply without a card is refused "invalid_reply"; a refusal status gives the server's
    // "error" (else "unavailable") and "message".
    SubjectMovePreview previewMove(const SubjectMoveRequest& request, const QString& targetSetId) const;
    // 404: no proposal.
    std::optional<ChatActionProposal> fetchMove(const QString& proposalId) const;
    // 404: no moves.
    QList<UndoableSubjectMove> fetchUndoableMoves() const;
    // A refusal status gives a result with that status and what its body says.
    ChatActionDecisionResult decideMove(const ChatActionDecision& decision) const;
};

} // namespace sorvel
