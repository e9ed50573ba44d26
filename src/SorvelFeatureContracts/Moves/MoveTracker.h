#pragma once

#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QString>
#include <optional>

namespace sorvel {

// What a move menu offers; all absent means nothing.
struct MoveMenuEntries {
    std::optional<SubjectMoveRequest> cards;
    std::optional<SubjectMoveRequest> deck;
    std::optional<SubjectMoveRequest> file;
    std::optional<UndoableSubjectMove> undo;

    bool isEmpty() const { return !cards && !deck && !file && !undo; }
    bool operator==(const MoveMenuEntries&) const = default;
};

// Moves cards, decks and files between subjects, with its own sheet and notices. Screens that can
// offer moves take an optional tracker; none means moving is not offered. The application gives
// none yet, so moves stay off.
class MoveTracker {
public:
    virtual ~MoveTracker() = default;
    // Whether moving between subjects is offered now.
    virtual bool enabled() const = 0;
    // Every entry absent while not enabled; the undo only for a given subject.
    virtual MoveMenuEntries menuEntries(const std::optional<SubjectMoveRequest>& cards,
                                        const std::optional<SubjectMoveRequest>& deck,
                                        const std::optional<SubjectMoveRequest>& file,
                                        const std::optional<QString>& subjectId,
                                        const std::optional<QString>& fileHash) const = 0;
    // Shows the subject picker for the request on the latest registered host; nothing while not
    // enabled or without a host.
    virtual void presentMoveSheet(const SubjectMoveRequest& request) = 0;
    // Starts taking the move back and returns at once.
    virtual void undo(const ChatActionProposal& proposal) = 0;
};

} // namespace sorvel
