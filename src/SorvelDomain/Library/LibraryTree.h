#pragma once

#include "SorvelDomain/Library/LibraryRecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// A file shown under a subject of the library; identified by its file key.
struct LibraryFileNode {
    QString setId;
    LibraryFileEntry entry;

    // "file:<set id>:<hash>".
    QString id() const { return QStringLiteral("file:") + setId + QLatin1Char(':') + entry.hash; }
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

// Hands the learner's library tree, once known, to the given receiver on the GUI thread.
using LibraryTreeProvider = std::function<void(std::function<void(const LibraryTree&)>)>;

size_t qHash(const LibraryFileNode& node, size_t seed = 0);
size_t qHash(const LibrarySubjectNode& node, size_t seed = 0);

} // namespace sorvel
