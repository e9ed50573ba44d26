#pragma once

#include "SorvelDesignSystem/BookMap/SorvelBookMapItems.h"

#include <QAbstractItemModel>
#include <QSet>
#include <functional>
#include <vector>

namespace sorvel {

// The lines of a book map as shown: per file its heading (with two files or more), its note, its
// chapters with their rows as children (a flat file's rows at the top), and its question-bank line.
// Rows and headers are made on demand from the shown files, never copied per line.
class SorvelBookMapItemModel : public QAbstractItemModel {
public:
    enum class Kind { heading, note, chapter, row, bank };
    enum Role {
        kindRole = Qt::UserRole + 1,
        // "bookMap.row.<id>", "bookMap.chapter.<id>", "bookMap.note.<hash>", "bookMap.bank.<hash>".
        identifierRole,
        // The row's or chapter's id, or the file's hash.
        idRole,
    };

    struct Content {
        QList<BookMapFile> files{};
        std::optional<SorvelBookMapPick> pick{};
        QTimeZone timeZone{};
        bool isFiltering = false;
        QSet<QString> open{};
    };

    using QAbstractItemModel::QAbstractItemModel;

    // A new list (a new map, filter or search).
    void setContent(Content content);
    // The same lines with other marks or open chapters: only lines whose value changed are
    // announced, so the rest are not redrawn.
    void setPick(std::optional<SorvelBookMapPick> pick);
    void setOpen(QSet<QString> open);
    const Content& content() const { return content_; }

    Kind kind(const QModelIndex& index) const;
    const BookMapFile& file(const QModelIndex& index) const;
    const BookMapChapter& chapter(const QModelIndex& index) const;
    const BookMapRow& row(const QModelIndex& index) const;
    SorvelBookMapRow rowLine(const QModelIndex& index) const;
    SorvelBookMapChapterHeader headerLine(const QModelIndex& index) const;
    bool isExpanded(const QModelIndex& chapterIndex) const;
    // The header above a row, or the index itself for a header; invalid otherwise.
    QModelIndex chapterOf(const QModelIndex& index) const;

    QModelIndex rowIndex(const QString& rowId) const;
    QModelIndex chapterIndex(const QString& chapterId) const;
    QList<QModelIndex> chapterIndexes() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        Kind kind;
        qint32 file;
        qint32 chapter = -1;
        qint32 row = -1;
        qint32 parent = -1;   // node of the header above, or -1 at the top
        qint32 position = 0;  // row within its parent
        qint32 firstChild = 0;
        qint32 childCount = 0;
    };

    const Node* node(const QModelIndex& index) const;
    QModelIndex indexOf(qint32 nodeId) const;
    bool expandedAt(const Node& node) const;
    void announceChanged(const std::function<bool(const Node&)>& changed);

    Content content_{};
    std::vector<Node> nodes_{};
    std::vector<qint32> top_{};
};

} // namespace sorvel
