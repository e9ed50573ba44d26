#pragma once

#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

struct FlashcardSet;

// One subject as the library tree is built from it.
struct LibrarySetInput {
    QString id{};
    QString name{};
    std::optional<QDateTime> createdAt{};
    // Public tools and subjects with a public expiry never enter the tree.
    bool isPreview = false;
    // A non-empty marker keeps the subject out of the tree.
    std::optional<QString> deletionId{};
    // Absent: unfiled.
    std::optional<QString> libraryFolderId{};
    // Absent: not placed yet.
    std::optional<double> libraryOrder{};
    QList<LibraryFileEntry> files{};

    static LibrarySetInput fromSet(const FlashcardSet& set);
    bool operator==(const LibrarySetInput&) const = default;
};

// The keys that name library rows, folds and search hits; ids are not escaped, so a key's kind is
// told by its prefix ("subject:" is the subject key of the empty id).
namespace LibraryKey {
inline QString folder(const QString& id) { return QStringLiteral("folder:") + id; }
inline QString subject(const QString& setId) { return QStringLiteral("subject:") + setId; }
inline QString file(const QString& setId, const QString& hash)
{
    return QStringLiteral("file:") + setId + QLatin1Char(':') + hash;
}
inline const QString unfiled = QStringLiteral("unfiled");
} // namespace LibraryKey

// A file shown under a subject of the library; identified by its file key.
struct LibraryFileNode {
    QString setId;
    LibraryFileEntry entry;

    // "file:<set id>:<hash>".
    QString id() const { return LibraryKey::file(setId, entry.hash); }
    bool operator==(const LibraryFileNode&) const = default;
};

// A subject in the built library tree; identified by `id`.
struct LibrarySubjectNode {
    QString id;
    QString name;
    // Present only when that folder exists in the tree.
    std::optional<QString> folderId;
    std::optional<double> libraryOrder;
    // Milliseconds since 1970; 0 when the subject had no creation time.
    double createdAtMs = 0;
    QList<LibraryFileNode> files;

    bool operator==(const LibrarySubjectNode&) const = default;
};

// A folder in the built library tree; identified by `id`.
struct LibraryFolderNode {
    QString id;
    QString name;
    std::optional<QString> parentId;
    // 1 for a top-level folder.
    qint64 depth = 1;
    double order = 0;
    QList<QString> folderIds;
    QList<QString> subjectIds;

    bool operator==(const LibraryFolderNode&) const = default;
};

// The learner's library: folders and subjects by id, and the display order of the top level.
struct LibraryTree {
    QList<QString> rootFolderIds;
    QList<QString> unfiledIds;
    QMap<QString, LibraryFolderNode> folders;
    QMap<QString, LibrarySubjectNode> subjects;

    // The shared empty tree, the initial tree before the library has loaded.
    static const LibraryTree& empty();
    bool operator==(const LibraryTree&) const = default;
};

// One line of the flattened library list; identified by `key`.
struct LibraryRow {
    enum class Kind { folder, subject, file, unfiled };
    Kind kind = Kind::folder;
    QString key;
    // The unfiled header 0; a top-level folder 1, each level below one more.
    qint64 depth = 0;
    // The folder or subject id; the owning subject's id on a file row; "unfiled" on the header.
    QString itemId;
    std::optional<QString> fileHash;

    bool operator==(const LibraryRow&) const = default;
};

// The rows a search shows (every match and every row leading to one) and those opened so the
// matches are visible.
struct LibrarySearch {
    QSet<QString> keys;
    QSet<QString> open;
    bool operator==(const LibrarySearch&) const = default;
};

// The library's tree rules: pure, deterministic and total. As long as folder ids, subject ids and
// one subject's file hashes are unique, the order of the input lists does not change the tree.
namespace LibraryTreeModel {
// The deepest folder level; a top-level folder has depth 1.
inline constexpr qint64 maxDepth = 3;
// Folders are ordered by (order, creation, id) and the first of an id wins; a folder whose parent
// is missing or on a loop through itself becomes top-level. Subjects not yet placed come first,
// newest first; placed ones follow by their order.
LibraryTree buildTree(const QList<LibraryFolder>& folders, const QList<LibrarySetInput>& sets);
// Leaves out decks, hidden files, highlight selections and text made from another file.
bool showsInLibrary(const LibraryFileEntry& entry);
// Every subject inside the folder at any depth, subfolders' subjects first.
QList<QString> subjectIdsUnder(const QString& folderId, const LibraryTree& tree);
// The rows in display order: children only under rows `isOpen` holds for, and, with a filter, only
// rows whose keys it holds (the unfiled header shows when it holds one unfiled subject).
QList<LibraryRow> visibleRows(const LibraryTree& tree, const std::function<bool(const QString&)>& isOpen,
                              const std::optional<QSet<QString>>& filter = std::nullopt);
// Nothing when the trimmed, folded query is empty; a search that matched nothing is empty sets.
std::optional<LibrarySearch> search(const QString& query, const QMap<QString, LibraryFolderNode>& folders,
                                    const QMap<QString, LibrarySubjectNode>& subjects);
// The folder's key, then its parent's, up to the top level; empty for no folder or an unknown one.
QList<QString> folderKeyChain(const std::optional<QString>& folderId, const QMap<QString, LibraryFolderNode>& folders);
} // namespace LibraryTreeModel

// Hands the learner's library tree, once known, to the given receiver on the GUI thread.
using LibraryTreeProvider = std::function<void(std::function<void(const LibraryTree&)>)>;

size_t qHash(const LibraryFileNode& node, size_t seed = 0);
size_t qHash(const LibrarySubjectNode& node, size_t seed = 0);
size_t qHash(const LibraryRow& row, size_t seed = 0);

} // namespace sorvel
