#pragma once

#include "SorvelDomain/Library/LibraryTree.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

namespace sorvel {

// Why a move target is not offered.
enum class LibraryMoveBlock { hereNow, thisFolder, insideThisFolder, tooDeep };
SORVEL_ENUM_STRINGS(LibraryMoveBlock, {LibraryMoveBlock::hereNow, "here_now"},
                    {LibraryMoveBlock::thisFolder, "this_folder"},
                    {LibraryMoveBlock::insideThisFolder, "inside_this_folder"},
                    {LibraryMoveBlock::tooDeep, "too_deep"})

// One place an item could move to: a folder, or the top level (no parent, depth 0).
struct LibraryMoveTarget {
    std::optional<QString> parentId;
    qint64 depth = 0;
    std::optional<LibraryMoveBlock> block;
    bool operator==(const LibraryMoveTarget&) const = default;
};

// Where an item lands when moved by one place among its siblings; `position` counts from 1.
struct LibraryReorder {
    std::optional<QString> parentId;
    qint64 index = 0;
    qint64 position = 1;
    qint64 count = 0;
    bool operator==(const LibraryReorder&) const = default;
};

// The library as it would be after deleting one folder, whose direct contents move up a level.
struct LibraryDeletePreview {
    QList<LibraryFolder> folders;
    QList<LibrarySetInput> sets;
    qint64 movedFolders = 0;
    qint64 movedSubjects = 0;
};

// The count beside a subject: reviews due now, else today's plan items still to do.
struct LibraryBadge {
    enum class Kind { due, today };
    Kind kind = Kind::due;
    qint64 count = 0;
    // Due count above the display cap.
    bool overflow = false;

    static LibraryBadge due(qint64 count, bool overflow) { return {Kind::due, count, overflow}; }
    static LibraryBadge today(qint64 count) { return {Kind::today, count, false}; }
    bool operator==(const LibraryBadge&) const = default;
};

// The rules of moving, reordering and deleting in the library tree, and the badges beside its
// subjects; pure like the tree's own rules.
namespace LibraryTreeModel {
// Gap between the orders given to items appended to a sibling list.
inline constexpr double orderStep = 1024.0;
// A due count above this shows as overflowing.
inline constexpr qint64 badgeCap = 99;

// 1 for a folder without subfolders (or one the tree does not hold).
qint64 subtreeHeight(const QString& folderId, const LibraryTree& tree);
// Whether `ancestorId` is above the folder; a folder is not inside itself.
bool isInside(const QString& folderId, const QString& ancestorId, const QMap<QString, LibraryFolderNode>& folders);
std::optional<QString> currentParent(LibraryItemKind kind, const QString& id, const LibraryTree& tree);
bool canCreateFolder(const std::optional<QString>& parentId, const LibraryTree& tree);
// notFound, folderCycle or folderDepth; nothing when the placement is allowed.
std::optional<LibraryErrorCode> placementError(LibraryItemKind kind, const QString& id,
                                               const std::optional<QString>& parentId, const LibraryTree& tree);
// The top level, then every folder depth first in display order; blocked targets stay listed.
QList<LibraryMoveTarget> moveTargets(LibraryItemKind kind, const QString& id, const LibraryTree& tree);
std::optional<LibraryReorder> reorder(LibraryItemKind kind, const QString& id, qint64 offset, const LibraryTree& tree);
std::optional<LibraryDeletePreview> deletePreview(const QList<LibraryFolder>& folders,
                                                  const QList<LibrarySetInput>& sets, const QString& folderId);
// Reviews due now by the stored summary; nothing when the summary is missing or not usable.
std::optional<qint64> dueCount(const std::optional<LibraryReviewSummary>& summary, const QDateTime& now);
// Per subject, today's items still to do.
QMap<QString, qint64> todayCounts(const QList<std::pair<QString, PlanTaskStatus>>& items);
std::optional<LibraryBadge> badge(std::optional<qint64> dueCount, std::optional<qint64> todayCount);
} // namespace LibraryTreeModel

} // namespace sorvel
