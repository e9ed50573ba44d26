/*
 * Works out where cards or files can be moved, which move requests a shelf tile offers, and which
 * earlier move can still be undone. Requests are built from a tile and its card ids, and each has
 * a text id made from its source and what it moves. Target groups come from a walk of the library
 * tree that follows the display order of folders and filters subjects on the way. The functions
 * keep no state between calls; the hashes at the end mix in which alternative a variant holds
 * before its contents.
 */
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace sorvel {

namespace {

// Length-prefixed, so ids holding separators cannot make two lists render alike.
QString quoted(const QString& text) { return QString::number(text.size()) + QLatin1Char(':') + text; }

// The word before the bracket tells the kinds of selector apart, and ids keep their given order.
// The ids "a" and "bc" render as cardIds[1:a,2:bc]; the same ids reversed render differently.
QString selectorRendering(const SubjectMoveSelector& selector)
{
    if (const auto* cards = std::get_if<SubjectMoveSelector::CardIds>(&selector.value)) {
        QString out = QStringLiteral("cardIds[");
        for (qsizetype i = 0; i < cards->ids.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += quoted(cards->ids[i]);
        }
        return out + QLatin1Char(']');
    }
    if (const auto* file = std::get_if<SubjectMoveSelector::FileHash>(&selector.value))
        return QStringLiteral("fileHash[") + quoted(file->hash) + QLatin1Char(']');
    return QStringLiteral("noSourceFile");
}

} // namespace

QString SubjectMoveRequest::Kind::rendering() const
{
    if (const auto* cards = std::get_if<Cards>(&value))
        return QStringLiteral("cards.") + selectorRendering(cards->selector);
    return QStringLiteral("file[") + quoted(std::get<File>(value).fileHash) + QLatin1Char(']');
}

// The label is left out, so two requests that differ only in label share an id. Moving cards "a"
// and "bc" out of "s1" gives s1|cards.cardIds[1:a,2:bc].
QString SubjectMoveRequest::id() const { return sourceSetId + QLatin1Char('|') + kind.rendering(); }

std::optional<ChatActionProposal> SubjectMovePreview::proposal() const
{
    if (const auto* card = std::get_if<Card>(&value))
        return card->proposal;
    return std::nullopt;
}

std::optional<QString> SubjectMovePreview::refusalMessage(const QString& fallback) const
{
    const auto* refused = std::get_if<Refused>(&value);
    if (!refused)
        return std::nullopt;
    // The fallback stands in for an absent message; a message that is present but empty is
    // returned as it is.
    return refused->message.value_or(fallback);
}

namespace SubjectMoves {

QString foldForSearch(const QString& text) { return text::foldedForSearch(text); }

QList<SubjectMoveTargetGroup> targetGroups(const LibraryTree& tree, const QString& excludedSetId,
                                           const QString& unfiledHeading, const QString& query)
{
    // Query and names are folded the same way, so they can be compared. A blank query folds to
    // nothing and lets all names through.
    const QString folded = foldForSearch(text::trimmed(query));
    const bool searching = !folded.isEmpty();
    // Keeps the order of the ids, and skips the excluded subject and ids the tree does not know.
    // The search looks at subject names alone, so a match on a folder's name brings in none of its
    // subjects.
    auto passing = [&](const QList<QString>& ids) {
        QList<LibrarySubjectNode> nodes;
        for (const QString& id : ids) {
            if (id == excludedSetId)
                continue;
            const auto node = tree.subjects.constFind(id);
            if (node == tree.subjects.cend())
                continue;
            if (searching && !foldForSearch(node->name).contains(folded))
                continue;
            nodes.append(*node);
        }
        return nodes;
    };

    QList<SubjectMoveTargetGroup> groups;
    // Depth first with an explicit stack, each folder before its children. The server builds the
    // folders as a tree, but a folder reached twice (a cycle, or two parents) is not walked again.
    // Paths are kept as links to the parent's entry, so deep trees cost no copying.
    struct PathEntry {
        QString name;
        // An index rather than a pointer, because the list may move its entries as it grows; -1
        // marks a root.
        qsizetype parent;
    };
    QList<PathEntry> paths;
    auto heading = [&](qsizetype entry) {
        QStringList names;
        // Climbs from the folder to its root, which collects the names backwards, hence the
        // reversal below. Cells inside Biology reads "Biology / Cells".
        for (; entry >= 0; entry = paths[entry].parent)
            names.append(paths[entry].name);
        std::reverse(names.begin(), names.end());
        return names.join(QStringLiteral(" / "));
    };
    struct Visit {
        QString folderId;
        qsizetype parentPath;
    };
    QList<Visit> stack;
    // Pushed last to first, because the walk takes from the end. With roots A and B, and C and D
    // inside A, the order is A, C, D, B.
    for (qsizetype i = tree.rootFolderIds.size() - 1; i >= 0; --i)
        stack.append({tree.rootFolderIds[i], -1});
    QSet<QString> visited;
    while (!stack.isEmpty()) {
        const Visit visit = stack.takeLast();
        // Checked on taking, not on pushing, so a folder that was pushed twice keeps the heading
        // of the place reached first.
        if (visited.contains(visit.folderId))
            continue;
        const auto folder = tree.folders.constFind(visit.folderId);
        if (folder == tree.folders.cend())
            continue;
        visited.insert(visit.folderId);
        // The entry is added even when the folder gets no group of its own, since the headings of
        // its subfolders still need its name.
        paths.append({folder->name, visit.parentPath});
        const qsizetype path = paths.size() - 1;
        const QList<LibrarySubjectNode> subjects = passing(folder->subjectIds);
        // The prefix keeps folder ids apart from the fixed id of the unfiled group: a folder with
        // the id "unfiled" becomes "folder:unfiled".
        if (!subjects.isEmpty())
            groups.append({QStringLiteral("folder:") + visit.folderId, heading(path), subjects});
        for (qsizetype i = folder->folderIds.size() - 1; i >= 0; --i)
            stack.append({folder->folderIds[i], path});
    }
    const QList<LibrarySubjectNode> unfiled = passing(tree.unfiledIds);
    if (!unfiled.isEmpty())
        groups.append({QStringLiteral("unfiled"), unfiledHeading, unfiled});
    return groups;
}

std::optional<UndoableSubjectMove> undoableMove(const QList<UndoableSubjectMove>& moves, const QString& targetSetId,
                                                const std::optional<QString>& fileHash, const QDateTime& now)
{
    QList<UndoableSubjectMove> open;
    for (const UndoableSubjectMove& move : moves) {
        // The deadline itself is already too late: a move open until 10:00 is dropped at 10:00
        // sharp. A move without a deadline stays open.
        if (move.targetSetId == targetSetId && (!move.undoUntil || now < *move.undoUntil))
            open.append(move);
    }
    if (fileHash) {
        // A given file hash asks about that file alone: the first open match in list order wins,
        // whatever its kind, and without a match no card move is offered instead.
        for (const UndoableSubjectMove& move : open) {
            if (move.fileHash && *move.fileHash == *fileHash)
                return move;
        }
        return std::nullopt;
    }
    std::optional<UndoableSubjectMove> best;
    for (const UndoableSubjectMove& move : open) {
        if (move.kind != QStringLiteral("cards"))
            continue;
        // No deadline counts as the earliest; the first of equal deadlines wins.
        const bool later = !best || (move.undoUntil && (!best->undoUntil || *move.undoUntil > *best->undoUntil));
        // For no deadline, 10:00, 10:00 and 09:00 the second move is kept: it beats the undated
        // one, and the rest are not later.
        if (later)
            best = move;
    }
    return best;
}

SubjectMoveEntryRequests entryRequests(const QString& setId, const FlashcardShelfTile& tile,
                                       const QList<QString>& cardIds, bool listIsNarrowed)
{
    using Kind = FlashcardShelfTile::Kind;
    const bool fileScope = tile.scope.kind() == FlashcardFileScope::Kind::file;
    SubjectMoveEntryRequests requests;
    if (!cardIds.isEmpty()) {
        // Listing the ids is the default, and it stays in force for a narrowed list, where
        // selecting by file would reach beyond the cards listed.
        SubjectMoveSelector selector = SubjectMoveSelector::cardIds(cardIds);
        if (!listIsNarrowed) {
            // Without a file scope there is no file to select by, so such a tile keeps its id
            // list.
            if ((tile.kind == Kind::pdf || tile.kind == Kind::document) && fileScope)
                selector = SubjectMoveSelector::fileHash(tile.scope.hash());
            else if (tile.kind == Kind::unsourced)
                selector = SubjectMoveSelector::noSourceFile();
        }
        requests.cards = SubjectMoveRequest{SubjectMoveRequest::Kind::cards(std::move(selector)), setId, tile.name};
    }
    // Does not depend on the card ids, so an empty deck can still be moved as a file. A deck tile
    // with three cards and an unnarrowed list gets both requests, its cards selected by id.
    if (!listIsNarrowed && tile.kind == Kind::ankiDeck && fileScope)
        requests.deck = SubjectMoveRequest{SubjectMoveRequest::Kind::file(tile.scope.hash()), setId, tile.name};
    return requests;
}

} // namespace SubjectMoves

size_t qHash(const SubjectMoveSelector& selector, size_t seed)
{
    seed = qHashMulti(seed, selector.value.index());
    // The count and the order of the ids both enter the hash. The selector for cards without a
    // source file has no contents, so its index alone stands for it.
    if (const auto* cards = std::get_if<SubjectMoveSelector::CardIds>(&selector.value))
        return qHashRange(cards->ids.cbegin(), cards->ids.cend(), qHashMulti(seed, cards->ids.size()));
    if (const auto* file = std::get_if<SubjectMoveSelector::FileHash>(&selector.value))
        return qHashMulti(seed, file->hash);
    return seed;
}

size_t qHash(const SubjectMoveRequest::Kind& kind, size_t seed)
{
    seed = qHashMulti(seed, kind.value.index());
    if (const auto* cards = std::get_if<SubjectMoveRequest::Kind::Cards>(&kind.value))
        return qHash(cards->selector, seed);
    return qHashMulti(seed, std::get<SubjectMoveRequest::Kind::File>(kind.value).fileHash);
}

size_t qHash(const SubjectMoveRequest& request, size_t seed)
{
    // Unlike id(), the hash includes the label.
    return qHashMulti(qHash(request.kind, seed), request.sourceSetId, request.label);
}

size_t qHash(const SubjectMovePreview& preview, size_t seed)
{
    seed = qHashMulti(seed, preview.value.index());
    if (const auto* card = std::get_if<SubjectMovePreview::Card>(&preview.value))
        return qHash(card->proposal, seed);
    // A preview that is no card must be a refusal, so this get relies on there being just these
    // two alternatives.
    const auto& refused = std::get<SubjectMovePreview::Refused>(preview.value);
    return qHashMulti(seed, refused.code, hashOptional(refused.message));
}

size_t qHash(const UndoableSubjectMove& m, size_t seed)
{
    return qHashMulti(seed, m.proposalId, m.kind, hashOptional(m.fileHash), m.sourceSetId, m.targetSetId,
                      hashOptional(m.undoUntil), m.card);
}

size_t qHash(const SubjectMoveTargetGroup& group, size_t seed)
{
    // The subjects are hashed in order, so the same group sorted differently gives another hash.
    return qHashRange(group.subjects.cbegin(), group.subjects.cend(), qHashMulti(seed, group.id, group.heading));
}

size_t qHash(const SubjectMoveEntryRequests& requests, size_t seed)
{
    return qHashMulti(seed, hashOptional(requests.cards), hashOptional(requests.deck));
}

} // namespace sorvel
