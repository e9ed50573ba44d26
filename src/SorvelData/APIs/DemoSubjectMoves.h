#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class DemoFlashcardsRepository;

// Plays the server's part in the library's move calls in demo mode: move proposals are made,
// confirmed, cancelled and undone in memory, and pending work finishes on the next status read.
// With the session's cards, a move of cards or of a deck that ends applied has moved them (a move
// said done is done), and its undo moves the same cards back; a PDF's move keeps only its record.
// One operation runs at a time; each demo session has a book of its own.
//
//   open --confirm--> applying --status read--> applied --undo--> undoing --status read--> undone
//   open --cancel--> cancelled
class DemoSubjectMoves {
public:
    struct Move {
        SubjectMoveRequest request;
        QString targetSetId;
        // "open", "applying", "applied", "cancelled", "undoing" or "undone".
        QString state;
        // Raised by one on every change of state.
        qint64 rev = 1;
        // The cards it moved, which its undo moves back.
        QList<QString> movedCardIds{};
    };

    // Texts and expiry times are taken from `clock`; without `cards` no card moves.
    explicit DemoSubjectMoves(std::shared_ptr<Clock> clock, std::shared_ptr<DemoFlashcardsRepository> cards = nullptr);
    DemoSubjectMoves(const DemoSubjectMoves&) = delete;
    DemoSubjectMoves& operator=(const DemoSubjectMoves&) = delete;

    // Names of the demo subjects, by set id; other ids are shown as they are.
    static const QMap<QString, QString>& subjectNames();

    // A new move, "open" at rev 1, under the id "ap_demomove" + the process's preview count in 11
    // digits: no two books of one process make the same id.
    std::optional<ChatActionProposal> previewMove(const SubjectMoveRequest& request, const QString& targetSetId);
    // The status read: "applying" finishes as "applied", "undoing" as "undone".
    std::optional<ChatActionProposal> pollMove(const QString& id);
    // Applied moves, each undoable for 7 days from now.
    QList<UndoableSubjectMove> undoableMoves() const;
    // Confirm or cancel an open move, undo an applied one; 404 "action_not_found" for an unknown
    // id, 409 "action_decision_conflict" with the unchanged card for anything else. Only the
    // proposal id and the decision are read.
    ChatActionDecisionResult decideMove(const ChatActionDecision& decision);
    // The move's card as of now; nothing for an unknown id.
    std::optional<ChatActionProposal> proposalCard(const QString& id) const;

private:
    std::optional<ChatActionProposal> cardLocked(const QString& id) const;
    AnyCodable::Object payload(const QString& id, const Move& move) const;
    // Moves the cards an applied move names, or (`back`) those it moved back to where they were.
    void carry(Move& move, bool back) const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<DemoFlashcardsRepository> cards_;
    mutable std::mutex mutex_;
    // Ids are zero-padded counts, so key order is the order of making.
    QMap<QString, Move> moves_;
};

} // namespace sorvel
