#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QString>
#include <atomic>
#include <optional>

namespace sorvel {

// What the move tracker tells the learner once a move or an undo ended, failed or was refused;
// identified by `id`, the tracker's running number. `undo` is the move the notice can take back.
struct MoveNotice {
    qint64 id = 0;
    QString text;
    std::optional<ChatActionProposal> undo;

    bool operator==(const MoveNotice&) const = default;
};

// The move sheet to show: what moves, on which host. Identified by the request alone, so the same
// request on another host is the same sheet.
struct MoveSheetItem {
    SubjectMoveRequest request;
    QString host;

    QString id() const { return request.id(); }
    bool operator==(const MoveSheetItem&) const = default;
};

// The server's card after a decision (absent when the reply held none) and its error text.
struct MoveDecisionAnswer {
    std::optional<ChatActionProposal> card;
    std::optional<QString> error;

    bool operator==(const MoveDecisionAnswer&) const = default;
};

// What a move menu offers; all absent means nothing.
struct MoveMenuEntries {
    std::optional<SubjectMoveRequest> cards;
    std::optional<SubjectMoveRequest> deck;
    std::optional<SubjectMoveRequest> file;
    std::optional<UndoableSubjectMove> undo;

    bool isEmpty() const { return !cards && !deck && !file && !undo; }
    bool operator==(const MoveMenuEntries&) const = default;
};

struct MoveTuning {
    // The wait between two status reads of a running move; read afresh before every wait.
    static inline std::atomic<quint64> pollNanoseconds{2'000'000'000};
};

} // namespace sorvel
