#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Library/LibraryTree.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// Which cards of the source subject a cards move takes.
struct SubjectMoveSelector {
    struct CardIds {
        QList<QString> ids;
        bool operator==(const CardIds&) const = default;
    };
    struct FileHash {
        QString hash;
        bool operator==(const FileHash&) const = default;
    };
    struct NoSourceFile {
        bool operator==(const NoSourceFile&) const = default;
    };
    std::variant<CardIds, FileHash, NoSourceFile> value;

    static SubjectMoveSelector cardIds(QList<QString> ids) { return {CardIds{std::move(ids)}}; }
    static SubjectMoveSelector fileHash(QString hash) { return {FileHash{std::move(hash)}}; }
    static SubjectMoveSelector noSourceFile() { return {NoSourceFile{}}; }
    bool operator==(const SubjectMoveSelector&) const = default;
};

// One move request: cards chosen by a selector, or a whole file of the source subject.
struct SubjectMoveRequest {
    struct Kind {
        struct Cards {
            SubjectMoveSelector selector;
            bool operator==(const Cards&) const = default;
        };
        struct File {
            QString fileHash;
            bool operator==(const File&) const = default;
        };
        std::variant<Cards, File> value;

        static Kind cards(SubjectMoveSelector selector) { return {Cards{std::move(selector)}}; }
        static Kind file(QString fileHash) { return {File{std::move(fileHash)}}; }
        // A rendering that tells every kind apart: equal kinds, equal text; different kinds,
        // different text.
        QString rendering() const;
        bool operator==(const Kind&) const = default;
    };

    Kind kind;
    QString sourceSetId;
    // The learner-facing name of what is moved; not sent to the server and not part of `id`.
    QString label;

    // "<source set id>|<rendering of kind>".
    QString id() const;
    bool operator==(const SubjectMoveRequest&) const = default;
};

// The server's answer to a move request: an action card to confirm, or a refusal.
struct SubjectMovePreview {
    struct Card {
        ChatActionProposal proposal;
        bool operator==(const Card&) const = default;
    };
    struct Refused {
        QString code;
        std::optional<QString> message;
        bool operator==(const Refused&) const = default;
    };
    std::variant<Card, Refused> value;

    static SubjectMovePreview card(ChatActionProposal proposal) { return {Card{std::move(proposal)}}; }
    static SubjectMovePreview refused(QString code, std::optional<QString> message)
    {
        return {Refused{std::move(code), std::move(message)}};
    }

    std::optional<ChatActionProposal> proposal() const;
    // For a refusal, its message when present (even empty), else `fallback`; nothing for a card.
    std::optional<QString> refusalMessage(const QString& fallback) const;
    bool operator==(const SubjectMovePreview&) const = default;
};

// A move that the server still lists as undoable; identified by `proposalId`.
struct UndoableSubjectMove {
    QString proposalId;
    // "cards" or "file".
    QString kind;
    std::optional<QString> fileHash;
    QString sourceSetId;
    QString targetSetId;
    std::optional<QDateTime> undoUntil;
    ChatActionProposal card;

    bool operator==(const UndoableSubjectMove&) const = default;
};

// Subjects offered as move targets under one heading; identified by `id`.
struct SubjectMoveTargetGroup {
    // "folder:<folder id>" or "unfiled".
    QString id;
    QString heading;
    QList<LibrarySubjectNode> subjects;

    bool operator==(const SubjectMoveTargetGroup&) const = default;
};

// The move requests a flashcard shelf tile offers.
struct SubjectMoveEntryRequests {
    std::optional<SubjectMoveRequest> cards;
    std::optional<SubjectMoveRequest> deck;

    bool operator==(const SubjectMoveEntryRequests&) const = default;
};

namespace SubjectMoves {

// Canonical decomposition without combining marks, lowercased: accents and case do not matter.
QString foldForSearch(const QString& text);

// Target subjects grouped by folder (depth first, each folder before its children, headings are
// folder paths joined with " / ") and then the unfiled group, leaving out `excludedSetId` and,
// when the query is not blank, subjects whose folded name does not contain the folded query.
// Each folder is visited at most once, so a folder graph that is not a tree cannot loop.
QList<SubjectMoveTargetGroup> targetGroups(const LibraryTree& tree, const QString& excludedSetId,
                                           const QString& unfiledHeading, const QString& query);

// The move into `targetSetId` to offer for undo: the first still-undoable move of that file when
// a file hash is given, else the cards move with the latest deadline.
std::optional<UndoableSubjectMove> undoableMove(const QList<UndoableSubjectMove>& moves, const QString& targetSetId,
                                                const std::optional<QString>& fileHash, const QDateTime& now);

// The cards and deck requests of a shelf tile for the cards a list shows.
SubjectMoveEntryRequests entryRequests(const QString& setId, const FlashcardShelfTile& tile,
                                       const QList<QString>& cardIds, bool listIsNarrowed);

} // namespace SubjectMoves

size_t qHash(const SubjectMoveSelector& selector, size_t seed = 0);
size_t qHash(const SubjectMoveRequest::Kind& kind, size_t seed = 0);
size_t qHash(const SubjectMoveRequest& request, size_t seed = 0);
size_t qHash(const SubjectMovePreview& preview, size_t seed = 0);
size_t qHash(const UndoableSubjectMove& move, size_t seed = 0);
size_t qHash(const SubjectMoveTargetGroup& group, size_t seed = 0);
size_t qHash(const SubjectMoveEntryRequests& requests, size_t seed = 0);

} // namespace sorvel
