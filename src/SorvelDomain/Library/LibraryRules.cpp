/*
 * Answers what may be done to items of a built library tree, without changing it. placementError
 * is the central check, built on isInside for cycles and subtreeHeight for depth; moveTargets runs
 * it against the top level and each reachable folder, while reorder only looks at the item's
 * present sibling list. deletePreview starts from the flat records instead, builds a tree to learn
 * what would move where, and returns edited copies of those records. The due and today counts are
 * worked out separately and meet in badge.
 */
#include "SorvelDomain/Library/LibraryRules.h"

#include "SorvelDomain/Flashcards/QuickStats.h"

#include <QVariantMap>
#include <algorithm>
#include <functional>

namespace sorvel::LibraryTreeModel {

namespace {

// The siblings an item is ordered among: its folder's list, or the top-level one.
const QList<QString>& siblingsOf(LibraryItemKind kind, const std::optional<QString>& parent, const LibraryTree& tree)
{
    // A parent the tree does not hold falls back to the top-level list. The result refers into
    // `tree`, so the tree must outlive it.
    const auto folder = parent ? tree.folders.constFind(*parent) : tree.folders.cend();
    if (folder != tree.folders.cend())
        return kind == LibraryItemKind::subject ? folder->subjectIds : folder->folderIds;
    return kind == LibraryItemKind::subject ? tree.unfiledIds : tree.rootFolderIds;
}

// Orders after the largest of `orders` (never below 0), one step apart.
double baseOf(const QList<double>& orders)
{
    // An empty list yields cend(), which must not be dereferenced. Orders 1024 and 3072 give 3072,
    // so the first appended item gets 4096; an empty or all-negative list gives 0, so it gets
    // 1024.
    const auto largest = std::max_element(orders.cbegin(), orders.cend());
    return largest == orders.cend() ? 0 : std::max(0.0, *largest);
}

} // namespace

qint64 subtreeHeight(const QString& folderId, const LibraryTree& tree)
{
    // Shared by the whole recursion, so a looped hand-made tree still ends: a folder met again
    // counts as a leaf.
    QSet<QString> visited;
    std::function<qint64(const QString&)> height = [&](const QString& id) -> qint64 {
        const auto node = tree.folders.constFind(id);
        if (node == tree.folders.cend() || visited.contains(id))
            return 1;
        visited.insert(id);
        qint64 tallest = 0;
        for (const QString& child : node->folderIds)
            tallest = std::max(tallest, height(child));
        // The folder itself is one level: A holding B holding C gives 1 for C, 2 for B and 3 for
        // A.
        return 1 + tallest;
    };
    return height(folderId);
}

bool isInside(const QString& folderId, const QString& ancestorId, const QMap<QString, LibraryFolderNode>& folders)
{
    const auto node = folders.constFind(folderId);
    if (node == folders.cend())
        return false;
    QSet<QString> visited;
    // The walk starts at the parent and compares each id before looking it up. It ends at the top
    // level, at an id the map lacks, or at a parent already visited.
    std::optional<QString> next = node->parentId;
    while (next && !visited.contains(*next)) {
        if (*next == ancestorId)
            return true;
        const auto parent = folders.constFind(*next);
        if (parent == folders.cend())
            return false;
        visited.insert(*next);
        next = parent->parentId;
    }
    return false;
}

std::optional<QString> currentParent(LibraryItemKind kind, const QString& id, const LibraryTree& tree)
{
    // An empty result means either the top level or an unknown id; callers that must tell them
    // apart need a check of their own, as reorder does with indexOf.
    if (kind == LibraryItemKind::subject) {
        const auto node = tree.subjects.constFind(id);
        return node == tree.subjects.cend() ? std::nullopt : node->folderId;
    }
    const auto node = tree.folders.constFind(id);
    return node == tree.folders.cend() ? std::nullopt : node->parentId;
}

bool canCreateFolder(const std::optional<QString>& parentId, const LibraryTree& tree)
{
    if (!parentId)
        return true;
    const auto parent = tree.folders.constFind(*parentId);
    // The new folder would sit one level below the parent, so a parent already at maxDepth is
    // refused.
    return parent != tree.folders.cend() && parent->depth < maxDepth;
}

std::optional<LibraryErrorCode> placementError(LibraryItemKind kind, const QString& id,
                                               const std::optional<QString>& parentId, const LibraryTree& tree)
{
    // Checked for both kinds before anything else, so the lookups of the parent further down find
    // a node.
    if (parentId && !tree.folders.contains(*parentId))
        return LibraryErrorCode::notFound;
    // Subjects hold no folders, so neither the cycle nor the depth rule applies to them.
    if (kind == LibraryItemKind::subject)
        return tree.subjects.contains(id) ? std::nullopt : std::optional(LibraryErrorCode::notFound);
    if (!tree.folders.contains(id))
        return LibraryErrorCode::notFound;
    // isInside starts above the folder it is given, so dropping a folder on itself needs its own
    // comparison. Testing this before the depth makes a move into its own subtree report the cycle
    // even when it would also be too deep.
    if (parentId && (*parentId == id || isInside(*parentId, id, tree.folders)))
        return LibraryErrorCode::folderCycle;
    const qint64 parentDepth = parentId ? tree.folders.value(*parentId).depth : 0;
    // The whole subtree moves along. Under a parent at depth 2, a folder with one level of
    // subfolders (height 2) would reach depth 4, which a limit of 3 refuses.
    if (parentDepth + subtreeHeight(id, tree) > maxDepth)
        return LibraryErrorCode::folderDepth;
    return std::nullopt;
}

QList<LibraryMoveTarget> moveTargets(LibraryItemKind kind, const QString& id, const LibraryTree& tree)
{
    const auto here = currentParent(kind, id, tree);
    QList<LibraryMoveTarget> targets;
    LibraryMoveTarget top;
    if (!here) {
        top.block = LibraryMoveBlock::hereNow;
    } else if (const auto error = placementError(kind, id, std::nullopt, tree)) {
        if (*error == LibraryErrorCode::folderCycle)
            top.block = LibraryMoveBlock::insideThisFolder;
        else if (*error == LibraryErrorCode::folderDepth)
            top.block = LibraryMoveBlock::tooDeep;
    }
    // Has no parentId and keeps depth 0, which is how callers recognise the top level.
    targets.append(top);
    QSet<QString> visited;
    std::function<void(const QString&)> visit = [&](const QString& folderId) {
        const auto node = tree.folders.constFind(folderId);
        if (node == tree.folders.cend() || visited.contains(folderId))
            return;
        visited.insert(folderId);
        LibraryMoveTarget target{.parentId = folderId, .depth = node->depth, .block = std::nullopt};
        if (here == folderId) {
            // The present parent is marked before placementError is asked, since staying put
            // breaks no rule and would otherwise look like a free target.
            target.block = LibraryMoveBlock::hereNow;
        } else if (const auto error = placementError(kind, id, folderId, tree)) {
            if (*error == LibraryErrorCode::folderDepth)
                target.block = LibraryMoveBlock::tooDeep;
            else if (*error == LibraryErrorCode::folderCycle)
                target.block = folderId == id ? LibraryMoveBlock::thisFolder : LibraryMoveBlock::insideThisFolder;
        }
        // Added before its children are visited and whether blocked or not, so the list reads like
        // the fully opened tree.
        targets.append(target);
        for (const QString& child : node->folderIds)
            visit(child);
    };
    for (const QString& root : tree.rootFolderIds)
        visit(root);
    return targets;
}

std::optional<LibraryReorder> reorder(LibraryItemKind kind, const QString& id, qint64 offset, const LibraryTree& tree)
{
    const auto parent = currentParent(kind, id, tree);
    const QList<QString>& siblings = siblingsOf(kind, parent, tree);
    // Also catches an unknown id, for which currentParent gave the top level.
    const qsizetype at = siblings.indexOf(id);
    if (at < 0)
        return std::nullopt;
    const qint64 count = siblings.size();
    // An offset too far either way is refused without overflowing.
    if (offset < -qint64(at) || offset >= count - qint64(at))
        return std::nullopt;
    // Cannot overflow now that the offset is known to stay within the list. With 3 siblings and
    // the item at 1, offsets -1 to 1 pass; offset 1 gives index 2, position 3 of 3.
    const qint64 index = qint64(at) + offset;
    return LibraryReorder{.parentId = parent, .index = index, .position = index + 1, .count = count};
}

std::optional<LibraryDeletePreview> deletePreview(const QList<LibraryFolder>& folders,
                                                  const QList<LibrarySetInput>& sets, const QString& folderId)
{
    const LibraryTree tree = buildTree(folders, sets);
    const auto deleted = tree.folders.constFind(folderId);
    if (deleted == tree.folders.cend())
        return std::nullopt;
    // Taken from the built node, not the stored record, so a parent that is missing or part of a
    // loop already counts as the top level.
    const std::optional<QString> destination = deleted->parentId;

    QList<double> folderOrders;
    for (const QString& sibling : siblingsOf(LibraryItemKind::folder, destination, tree)) {
        // The deleted folder is itself a sibling at the destination, but its order goes away with
        // it and must not push the base up.
        if (sibling != folderId)
            folderOrders.append(tree.folders.value(sibling).order);
    }
    QList<double> subjectOrders;
    for (const QString& sibling : siblingsOf(LibraryItemKind::subject, destination, tree))
        subjectOrders.append(tree.subjects.value(sibling).libraryOrder.value_or(0));

    QMap<QString, double> folderMoves;
    double next = baseOf(folderOrders);
    // Children are numbered in display order, which keeps their sequence: above a base of 2048
    // they get 3072, 4096 and so on.
    for (const QString& child : deleted->folderIds)
        folderMoves.insert(child, next += orderStep);
    QMap<QString, double> subjectMoves;
    next = baseOf(subjectOrders);
    for (const QString& subject : deleted->subjectIds)
        subjectMoves.insert(subject, next += orderStep);

    LibraryDeletePreview preview;
    for (const LibraryFolder& folder : folders) {
        if (folder.id == folderId)
            continue;
        // Only direct children are rewritten. Deeper folders keep their parentId, which still
        // names a folder that survives.
        LibraryFolder copy = folder;
        if (const auto moved = folderMoves.constFind(folder.id); moved != folderMoves.cend()) {
            copy.parentId = destination;
            copy.order = *moved;
        }
        preview.folders.append(copy);
    }
    for (const LibrarySetInput& set : sets) {
        LibrarySetInput copy = set;
        if (const auto moved = subjectMoves.constFind(set.id); moved != subjectMoves.cend()) {
            copy.libraryFolderId = destination;
            copy.libraryOrder = *moved;
        }
        preview.sets.append(copy);
    }
    preview.movedFolders = folderMoves.size();
    preview.movedSubjects = subjectMoves.size();
    return preview;
}

std::optional<qint64> dueCount(const std::optional<LibraryReviewSummary>& summary, const QDateTime& now)
{
    if (!summary)
        return std::nullopt;
    // The deriver reads a loosely typed dictionary, so the summary is rebuilt under the same names
    // its JSON form uses.
    QVariantMap hours;
    for (auto it = summary->reviewDueByEpochHour.cbegin(); it != summary->reviewDueByEpochHour.cend(); ++it)
        hours.insert(it.key(), it.value());
    const QVariantMap dictionary{{QStringLiteral("schemaVersion"), summary->schemaVersion},
                                 {QStringLiteral("startedNoDue"), summary->startedNoDue},
                                 {QStringLiteral("reviewDueByEpochHour"), hours},
                                 {QStringLiteral("needsRecompute"), summary->needsRecompute}};
    const auto stats = ReviewSummaryQuickStatsDeriver::derive(dictionary, now);
    return stats ? std::optional<qint64>(stats->due) : std::nullopt;
}

QMap<QString, qint64> todayCounts(const QList<std::pair<QString, PlanTaskStatus>>& items)
{
    QMap<QString, qint64> counts;
    for (const auto& [subjectId, status] : items) {
        // Subjects with nothing left to do get no entry at all, rather than a 0.
        if (status.value == PlanTaskStatusCase::todo)
            ++counts[subjectId];
    }
    return counts;
}

std::optional<LibraryBadge> badge(std::optional<qint64> dueCount, std::optional<qint64> todayCount)
{
    // Due reviews win over today's items, and a due count of 0 falls through to them. 99 shows
    // without overflow, 100 with it; the full count is passed on either way.
    if (dueCount && *dueCount > 0)
        return LibraryBadge::due(*dueCount, *dueCount > badgeCap);
    if (todayCount && *todayCount > 0)
        return LibraryBadge::today(*todayCount);
    return std::nullopt;
}

} // namespace sorvel::LibraryTreeModel
