#pragma once

#include "SorvelDomain/Library/LibraryTree.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// One line of the library navigator (folders, their subjects, the unfiled group; no files);
// identified by `key`, the same keys the folds hold.
struct LibraryNavRow {
    enum class Kind { folder, unfiled, subject };
    Kind kind = Kind::folder;
    QString key;
    // 0 for top-level rows.
    qint64 depth = 0;
    // The folder or subject id; "unfiled" for the group.
    QString itemId;
    // A folder's or the group's children follow it; always true on subject rows.
    bool isOpen = true;

    bool operator==(const LibraryNavRow&) const = default;
};

// A navigator's folds. Keys on the path to the subject on screen show open although folded, until
// the learner toggles them.
struct LibraryNavFolds {
    QSet<QString> folded{};
    QSet<QString> touched{};
    QSet<QString> currentPath{};

    bool isFolded(const QString& key) const;
    // Flips what isFolded answers for the key.
    void toggle(const QString& key);
    bool operator==(const LibraryNavFolds&) const = default;
};

// What the navigator says about its list instead of (or above) rows.
struct LibraryNavNotice {
    enum class Kind { loading, failed, empty, noMatches };
    Kind kind = Kind::loading;
    // The failure's text; empty for the other kinds.
    QString message;

    static LibraryNavNotice failed(QString message) { return {Kind::failed, std::move(message)}; }
    bool operator==(const LibraryNavNotice&) const = default;
};

// The navigator's rules over a built library tree; pure.
namespace LibraryNavModel {
// Nothing when the trimmed, folded search text is empty (no search); else the subjects whose name,
// or the name of a folder above them, holds it.
std::optional<QSet<QString>> matchingSubjectIds(const LibraryTree& tree, const QString& search);
// The keys from the subject's folder outwards; "unfiled" for a subject in no folder.
QList<QString> currentPath(const LibraryTree& tree, const std::optional<QString>& subjectId);
// While searching every shown folder and the group are open and only matches and the folders
// leading to them show.
QList<LibraryNavRow> rows(const LibraryTree& tree, const std::optional<QSet<QString>>& matches,
                          const std::function<bool(const QString&)>& isFolded);
std::optional<LibraryNavNotice> notice(const LibraryTree& tree, bool loaded,
                                       const std::optional<QString>& failureMessage,
                                       const std::optional<QSet<QString>>& matches);
} // namespace LibraryNavModel

size_t qHash(const LibraryNavRow& row, size_t seed = 0);

} // namespace sorvel
