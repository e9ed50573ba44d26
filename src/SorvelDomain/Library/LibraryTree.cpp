/*
 * Turns flat folder and set records into a LibraryTree and reads that tree for display. buildTree
 * does the repairs: it drops duplicate folders, cuts parent loops, files subjects whose folder is
 * unknown as unfiled and sorts every list, so the readers can follow ids in stored order. search
 * and visibleRows work as a pair through row keys: search gathers the keys to show and those to
 * open, and visibleRows takes such a key set as its filter and asks a callback what is open. The
 * tree is passed by const reference after it is built, and sibling order lives in its id lists,
 * not in its maps.
 */
#include "SorvelDomain/Library/LibraryTree.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace sorvel {

const LibraryTree& LibraryTree::empty()
{
    // One shared instance, created on the first call and kept until the program ends, so the
    // reference stays valid.
    static const LibraryTree shared;
    return shared;
}

// The set id takes part, so the same file listed under two subjects hashes differently.
size_t qHash(const LibraryFileNode& node, size_t seed) { return qHashMulti(seed, node.setId, node.entry); }

size_t qHash(const LibrarySubjectNode& node, size_t seed)
{
    seed = qHashMulti(seed, node.id, node.name, hashOptional(node.folderId), hashOptional(node.libraryOrder),
                      node.createdAtMs);
    return qHashRange(node.files.cbegin(), node.files.cend(), seed);
}

} // namespace sorvel

namespace sorvel {

size_t qHash(const LibraryRow& row, size_t seed)
{
    return qHashMulti(seed, int(row.kind), row.key, row.depth, row.itemId, hashOptional(row.fileHash));
}

LibrarySetInput LibrarySetInput::fromSet(const FlashcardSet& set)
{
    return {.id = set.id,
            .name = set.name,
            .createdAt = set.createdAt,
            .isPreview = set.isLibraryPreview == true,
            .deletionId = std::nullopt,
            .libraryFolderId = set.libraryFolderId,
            .libraryOrder = set.libraryOrder,
            .files = set.libraryFiles.value_or(QList<LibraryFileEntry>{})};
}

namespace LibraryTreeModel {

namespace {

qint64 millis(const std::optional<QDateTime>& date)
{
    // An absent date counts as 0, the start of 1970, so undated folders and files sort ahead of
    // later-dated ones when their dates are compared.
    return date ? date->toMSecsSinceEpoch() : 0;
}

// Whether following the stored parents from `folder` comes back to it.
bool onLoop(const LibraryFolder& folder, const QMap<QString, LibraryFolder>& index)
{
    QSet<QString> visited;
    // True only for members of the loop, not for folders hanging below one. With A under B, B
    // under A and C under A, it holds for A and B but not for C; C's walk stops when it meets A
    // again.
    std::optional<QString> next = folder.parentId;
    while (next) {
        if (*next == folder.id)
            return true;
        const auto found = index.constFind(*next);
        if (found == index.cend() || visited.contains(*next))
            return false;
        visited.insert(*next);
        next = found->parentId;
    }
    return false;
}

bool subjectBefore(const LibrarySubjectNode& a, const LibrarySubjectNode& b)
{
    // Subjects without an order come first, newest first, and the ordered ones follow by ascending
    // order. Ids settle ties, so the result does not depend on the input sequence.
    if (a.libraryOrder.has_value() != b.libraryOrder.has_value())
        return !a.libraryOrder;
    if (!a.libraryOrder) {
        if (a.createdAtMs != b.createdAtMs)
            return a.createdAtMs > b.createdAtMs;
        return a.id < b.id;
    }
    if (*a.libraryOrder != *b.libraryOrder)
        return *a.libraryOrder < *b.libraryOrder;
    return a.id < b.id;
}

bool trimmedLowerEndsWith(const std::optional<QString>& text, const char* suffix)
{
    // Only the text is lower-cased, so `suffix` must be given in lower case. Absent text never
    // matches.
    return text && text->trimmed().toLower().endsWith(QLatin1String(suffix));
}

} // namespace

bool showsInLibrary(const LibraryFileEntry& entry)
{
    // The order of these tests is the rule: an empty hash, a deck or "hidden" refuses an entry for
    // good, while "visible" overrides only the tests that come after it.
    if (entry.hash.isEmpty() || trimmedLowerEndsWith(entry.fileName, ".apkg"))
        return false;
    if (entry.kind == QStringLiteral("deck"))
        return false;
    if (entry.documentLibraryVisibility == QStringLiteral("hidden"))
        return false;
    if (entry.documentLibraryVisibility == QStringLiteral("visible"))
        return true;
    if (entry.sourceKind == QStringLiteral("highlight_selection"))
        return false;
    // An entry made from another file is left out only when it is text. With hash "a1" and source
    // "b2", "text/markdown" is dropped but "application/pdf" or no content type stays; a source
    // equal to the entry's own hash does not count as another file.
    const QString source = entry.sourceFileHash.value_or(QString()).trimmed();
    if (!source.isEmpty() && source != entry.hash)
        return !entry.contentType.value_or(QString()).trimmed().toLower().startsWith(QLatin1String("text/"));
    return true;
}

LibraryTree buildTree(const QList<LibraryFolder>& folders, const QList<LibrarySetInput>& sets)
{
    QList<LibraryFolder> sorted = folders;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LibraryFolder& a, const LibraryFolder& b) {
        // Ties fall to the older folder, then to the id.
        if (a.order != b.order)
            return a.order < b.order;
        if (millis(a.createdAt) != millis(b.createdAt))
            return millis(a.createdAt) < millis(b.createdAt);
        return a.id < b.id;
    });
    // Loops are looked for among the records the nodes are made from: checked against another
    // copy of a duplicated folder, two folders could keep each other as parents.
    QMap<QString, LibraryFolder> index;
    for (const LibraryFolder& folder : sorted) {
        // The first record in sorted order wins for a duplicated id, here and in the node loop
        // below, so both work from the same record.
        if (!index.contains(folder.id))
            index.insert(folder.id, folder);
    }

    LibraryTree tree;
    QList<QString> order;
    for (const LibraryFolder& folder : sorted) {
        if (tree.folders.contains(folder.id))
            continue;
        std::optional<QString> parent;
        // A folder with a missing parent, or one that is part of a loop, becomes a root. For A and
        // B under each other both become roots, and a folder C under A stays there.
        if (folder.parentId && index.contains(*folder.parentId) && !onLoop(folder, index))
            parent = folder.parentId;
        LibraryFolderNode node;
        node.id = folder.id;
        node.name = folder.name;
        node.parentId = parent;
        node.order = folder.order;
        tree.folders.insert(folder.id, node);
        // The node map is sorted by id, so the display order has to be kept separately.
        order.append(folder.id);
    }
    // A second pass, because a child may sort ahead of its parent and every node must exist before
    // it is linked. Appending in sorted order leaves each sibling list sorted.
    for (const QString& id : order) {
        const auto& parent = tree.folders[id].parentId;
        (parent ? tree.folders[*parent].folderIds : tree.rootFolderIds).append(id);
    }
    // Roots first, children after their parents: a breadth-first walk gives every depth once.
    QList<QString> walk = tree.rootFolderIds;
    // The list grows while it is walked, hence the index instead of iterators. It ends because the
    // loops were cut above and each folder is in just one list.
    for (qsizetype i = 0; i < walk.size(); ++i) {
        const LibraryFolderNode& node = tree.folders[walk[i]];
        for (const QString& child : node.folderIds) {
            tree.folders[child].depth = node.depth + 1;
            walk.append(child);
        }
    }

    QMap<QString, QList<LibrarySubjectNode>> filed;
    QList<LibrarySubjectNode> unfiled;
    for (const LibrarySetInput& set : sets) {
        // An empty deletion id counts as not deleted.
        if ((set.deletionId && !set.deletionId->isEmpty()) || set.isPreview)
            continue;
        LibrarySubjectNode node;
        node.id = set.id;
        node.name = set.name;
        // An id that names no folder is dropped from the node, so the subject shows as unfiled
        // instead of vanishing.
        if (set.libraryFolderId && tree.folders.contains(*set.libraryFolderId))
            node.folderId = set.libraryFolderId;
        QList<LibraryFileEntry> files;
        for (const LibraryFileEntry& entry : set.files) {
            if (showsInLibrary(entry))
                files.append(entry);
        }
        std::stable_sort(files.begin(), files.end(), [](const LibraryFileEntry& a, const LibraryFileEntry& b) {
            // Oldest upload first, with the hash as the tie-break.
            if (millis(a.uploadDate) != millis(b.uploadDate))
                return millis(a.uploadDate) < millis(b.uploadDate);
            return a.hash < b.hash;
        });
        for (const LibraryFileEntry& entry : files)
            node.files.append({set.id, entry});
        // NaN or an infinite order is treated as no order. NaN compares false with everything,
        // which would break the ordering std::stable_sort relies on.
        if (set.libraryOrder && std::isfinite(*set.libraryOrder))
            node.libraryOrder = set.libraryOrder;
        node.createdAtMs = double(millis(set.createdAt));
        tree.subjects.insert(node.id, node);
        (node.folderId ? filed[*node.folderId] : unfiled).append(node);
    }
    // Takes the list by value, since sorting must not touch the caller's copy, and keeps only the
    // ids.
    auto ids = [](QList<LibrarySubjectNode> nodes) {
        std::stable_sort(nodes.begin(), nodes.end(), subjectBefore);
        QList<QString> out;
        for (const LibrarySubjectNode& node : nodes)
            out.append(node.id);
        return out;
    };
    tree.unfiledIds = ids(unfiled);
    // Every key here was found in tree.folders when the subject was filed, so operator[] adds no
    // folder.
    for (auto it = filed.cbegin(); it != filed.cend(); ++it)
        tree.folders[it.key()].subjectIds = ids(it.value());
    return tree;
}

QList<QString> subjectIdsUnder(const QString& folderId, const LibraryTree& tree)
{
    QList<QString> ids;
    // A tree from buildTree has no loops; the visited set keeps a hand-made one finite.
    QSet<QString> visited;
    std::function<void(const QString&)> collect = [&](const QString& id) {
        const auto node = tree.folders.constFind(id);
        if (node == tree.folders.cend() || visited.contains(id))
            return;
        visited.insert(id);
        // Subfolders go before the folder's own subjects, as in visibleRows: A with subject s2 and
        // a subfolder holding s1 gives s1, s2.
        for (const QString& child : node->folderIds)
            collect(child);
        ids.append(node->subjectIds);
    };
    collect(folderId);
    return ids;
}

QList<LibraryRow> visibleRows(const LibraryTree& tree, const std::function<bool(const QString&)>& isOpen,
                              const std::optional<QSet<QString>>& filter)
{
    QList<LibraryRow> rows;
    // No filter shows everything, while an empty one hides everything. The filter holds row keys,
    // not plain ids.
    const auto shown = [&](const QString& key) { return !filter || filter->contains(key); };
    const auto subjectRows = [&](const QString& id, qint64 depth) {
        const auto node = tree.subjects.constFind(id);
        const QString key = LibraryKey::subject(id);
        if (node == tree.subjects.cend() || !shown(key))
            return;
        // A file row carries its subject's id as itemId and its own hash beside it; rows of the
        // other kinds have no hash.
        rows.append({LibraryRow::Kind::subject, key, depth, id, std::nullopt});
        if (!isOpen(key))
            return;
        for (const LibraryFileNode& file : node->files) {
            const QString fileKey = file.id();
            if (shown(fileKey))
                rows.append({LibraryRow::Kind::file, fileKey, depth + 1, id, file.entry.hash});
        }
    };
    QSet<QString> visited;
    std::function<void(const QString&)> folderRows = [&](const QString& id) {
        const auto node = tree.folders.constFind(id);
        const QString key = LibraryKey::folder(id);
        // A folder missing from the filter hides all that is below it, so a filter must hold the
        // keys of every folder above a match, as search makes sure.
        if (node == tree.folders.cend() || !shown(key) || visited.contains(id))
            return;
        visited.insert(id);
        rows.append({LibraryRow::Kind::folder, key, node->depth, id, std::nullopt});
        // The filter opens nothing by itself: a matching subject in a folder that isOpen calls
        // closed gets no row.
        if (!isOpen(key))
            return;
        for (const QString& child : node->folderIds)
            folderRows(child);
        for (const QString& subject : node->subjectIds)
            subjectRows(subject, node->depth + 1);
    };
    for (const QString& id : tree.rootFolderIds)
        folderRows(id);
    // The group depends on its subjects, not on its own key in the filter: it appears when at
    // least one of them is shown, even while folded.
    const bool anyUnfiledShown = std::any_of(tree.unfiledIds.cbegin(), tree.unfiledIds.cend(),
                                             [&](const QString& id) { return shown(LibraryKey::subject(id)); });
    if (tree.unfiledIds.isEmpty() || !anyUnfiledShown)
        return rows;
    rows.append({LibraryRow::Kind::unfiled, LibraryKey::unfiled, 0, LibraryKey::unfiled, std::nullopt});
    if (isOpen(LibraryKey::unfiled)) {
        for (const QString& id : tree.unfiledIds)
            subjectRows(id, 1);
    }
    return rows;
}

QList<QString> folderKeyChain(const std::optional<QString>& folderId, const QMap<QString, LibraryFolderNode>& folders)
{
    QList<QString> chain;
    QSet<QString> visited;
    std::optional<QString> next = folderId;
    // The chain starts with the folder itself and runs outwards: for c in b in a it gives the keys
    // of c, b, a. An absent or unknown id gives an empty chain.
    while (next && folders.contains(*next) && !visited.contains(*next)) {
        visited.insert(*next);
        chain.append(LibraryKey::folder(*next));
        next = folders.value(*next).parentId;
    }
    return chain;
}

std::optional<LibrarySearch> search(const QString& query, const QMap<QString, LibraryFolderNode>& folders,
                                    const QMap<QString, LibrarySubjectNode>& subjects)
{
    const QString needle = text::foldedForSearch(query.trimmed());
    // A blank query gives no result at all, which differs from a search without matches, whose key
    // sets are empty. As filters for visibleRows, the first shows everything and the second
    // nothing.
    if (needle.isEmpty())
        return std::nullopt;
    LibrarySearch found;
    // Everything on the way to a match must be both shown and open, or visibleRows would stop
    // before reaching it.
    const auto lead = [&](const QList<QString>& chain) {
        for (const QString& key : chain) {
            found.keys.insert(key);
            found.open.insert(key);
        }
    };
    for (const LibraryFolderNode& folder : folders) {
        if (!text::foldedForSearch(folder.name).contains(needle))
            continue;
        // The matching folder is shown but not opened, and its contents are not added; only the
        // folders above it are opened.
        found.keys.insert(LibraryKey::folder(folder.id));
        lead(folderKeyChain(folder.parentId, folders));
    }
    for (const LibrarySubjectNode& subject : subjects) {
        const QList<QString> chain =
            subject.folderId ? folderKeyChain(subject.folderId, folders) : QList<QString>{LibraryKey::unfiled};
        const QString key = LibraryKey::subject(subject.id);
        if (text::foldedForSearch(subject.name).contains(needle)) {
            found.keys.insert(key);
            lead(chain);
        }
        for (const LibraryFileNode& file : subject.files) {
            if (!text::foldedForSearch(file.entry.fileName).contains(needle))
                continue;
            found.keys.insert(file.id());
            // A matching file also needs its subject opened. For a file in subject s of folder f,
            // `keys` gets the file, s and f, and `open` gets s and f, even when the name of s does
            // not match.
            lead(chain + QList<QString>{key});
        }
    }
    return found;
}

} // namespace LibraryTreeModel

} // namespace sorvel
