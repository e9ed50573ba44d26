/*
 * Flattens the library tree into the rows of a navigation list, with search, folding and a status
 * notice. A search text first becomes an optional set of subject ids, which both the row builder
 * and the notice take: no set means no search, while an empty set means a search that found
 * nothing. The row builder asks a callback whether a key is folded, and ignores it during a
 * search. The functions over the tree keep no state between calls; only the fold record changes,
 * through its toggle.
 */
#include "SorvelDomain/Library/LibraryNavigation.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <algorithm>

namespace sorvel {

bool LibraryNavFolds::isFolded(const QString& key) const
{
    // A folded key on the current path still shows open until it has been toggled once; from then
    // on `folded` alone decides.
    return folded.contains(key) && (!currentPath.contains(key) || touched.contains(key));
}

void LibraryNavFolds::toggle(const QString& key)
{
    // Read before `touched` changes, since that can change the answer. For a key in `folded` and
    // on the current path but untouched, this gives false, so the key stays in `folded` and now
    // shows folded; read afterwards it would give true, and the toggle would leave the row open.
    const bool wasFolded = isFolded(key);
    touched.insert(key);
    if (wasFolded)
        folded.remove(key);
    else
        folded.insert(key);
}

size_t qHash(const LibraryNavRow& row, size_t seed)
{
    return qHashMulti(seed, int(row.kind), row.key, row.depth, row.itemId, row.isOpen);
}

namespace LibraryNavModel {

std::optional<QSet<QString>> matchingSubjectIds(const LibraryTree& tree, const QString& search)
{
    const QString needle = text::foldedForSearch(search.trimmed());
    if (needle.isEmpty())
        return std::nullopt;
    const auto holds = [&](const QString& name) { return text::foldedForSearch(name).contains(needle); };
    QSet<QString> matches;
    for (const LibrarySubjectNode& subject : tree.subjects) {
        bool match = holds(subject.name);
        // Ends the walk up the parents if the folder links form a loop.
        QSet<QString> visited;
        for (std::optional<QString> id = subject.folderId; !match && id && !visited.contains(*id);) {
            const auto folder = tree.folders.constFind(*id);
            if (folder == tree.folders.cend())
                break;
            visited.insert(*id);
            match = holds(folder->name);
            id = folder->parentId;
        }
        if (match)
            matches.insert(subject.id);
    }
    return matches;
}

QList<QString> currentPath(const LibraryTree& tree, const std::optional<QString>& subjectId)
{
    const auto subject = subjectId ? tree.subjects.constFind(*subjectId) : tree.subjects.cend();
    if (subject == tree.subjects.cend())
        return {};
    // A subject without a folder sits under the unfiled group, so that group's key is its whole
    // path.
    if (!subject->folderId)
        return {LibraryKey::unfiled};
    return LibraryTreeModel::folderKeyChain(subject->folderId, tree.folders);
}

QList<LibraryNavRow> rows(const LibraryTree& tree, const std::optional<QSet<QString>>& matches,
                          const std::function<bool(const QString&)>& isFolded)
{
    const bool searching = matches.has_value();
    const auto listed = [&](const QString& id) {
        return tree.subjects.contains(id) && (!searching || matches->contains(id));
    };
    const auto subjectRow = [](const QString& id, qint64 depth) {
        return LibraryNavRow{LibraryNavRow::Kind::subject, LibraryKey::subject(id), depth, id, true};
    };
    QList<LibraryNavRow> out;
    QSet<QString> visited;
    std::function<void(const QString&)> folderRows = [&](const QString& id) {
        const auto node = tree.folders.constFind(id);
        if (node == tree.folders.cend() || visited.contains(id))
            return;
        // A folder with no match anywhere below it is dropped along with its subfolders.
        if (searching) {
            const QList<QString> below = LibraryTreeModel::subjectIdsUnder(id, tree);
            if (std::none_of(below.cbegin(), below.cend(), [&](const QString& s) { return matches->contains(s); }))
                return;
        }
        // Each folder gives at most one row, even if it is listed twice or is its own descendant.
        visited.insert(id);
        const QString key = LibraryKey::folder(id);
        const bool open = searching || !isFolded(key);
        // Subjects sit one level below their folder's row: a node of depth 1 gives a folder row at
        // 0 and subject rows at 1.
        out.append({LibraryNavRow::Kind::folder, key, node->depth - 1, id, open});
        if (!open)
            return;
        for (const QString& child : node->folderIds)
            folderRows(child);
        for (const QString& subject : node->subjectIds) {
            if (listed(subject))
                out.append(subjectRow(subject, node->depth));
        }
    };
    for (const QString& id : tree.rootFolderIds)
        folderRows(id);

    QList<QString> unfiled;
    for (const QString& id : tree.unfiledIds) {
        if (listed(id))
            unfiled.append(id);
    }
    // Without root folders the subjects stand at depth 0 with no group row. The test is on the
    // tree, not on the rows made, so a search that hides every folder keeps the group row.
    if (tree.rootFolderIds.isEmpty()) {
        for (const QString& id : unfiled)
            out.append(subjectRow(id, 0));
    } else if (!unfiled.isEmpty()) {
        const bool open = searching || !isFolded(LibraryKey::unfiled);
        out.append({LibraryNavRow::Kind::unfiled, LibraryKey::unfiled, 0, LibraryKey::unfiled, open});
        if (open) {
            for (const QString& id : unfiled)
                out.append(subjectRow(id, 1));
        }
    }
    return out;
}

std::optional<LibraryNavNotice> notice(const LibraryTree& tree, bool loaded,
                                       const std::optional<QString>& failureMessage,
                                       const std::optional<QSet<QString>>& matches)
{
    if (failureMessage)
        return LibraryNavNotice::failed(*failureMessage);
    // A tree that already has content gives no loading notice.
    if (tree.subjects.isEmpty() && tree.folders.isEmpty() && !loaded)
        return LibraryNavNotice{LibraryNavNotice::Kind::loading, {}};
    // Comes before the empty case, so a search in a loaded library without subjects reports no
    // matches.
    if (matches && matches->isEmpty())
        return LibraryNavNotice{LibraryNavNotice::Kind::noMatches, {}};
    if (tree.subjects.isEmpty() && loaded)
        return LibraryNavNotice{LibraryNavNotice::Kind::empty, {}};
    return std::nullopt;
}

} // namespace LibraryNavModel

} // namespace sorvel
