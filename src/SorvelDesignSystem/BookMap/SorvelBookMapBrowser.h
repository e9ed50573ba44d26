#pragma once

#include "SorvelDomain/Library/BookMap.h"

#include <QSet>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace sorvel {

enum class SorvelBookMapMode { wait, browse, pick };

struct SorvelBookMapPick {
    enum class Granularity { section, chapter };
    Granularity granularity = Granularity::section;
    QSet<QString> selected{};
    // Receives the whole new picked set after each change.
    std::function<void(const QSet<QString>&)> onChange{};
    bool includeLabels = false;
};

// The book map browser: each file with its chapters as groups of section rows; the rows of a file
// shown without chapters sit right under it. The chapters the map opens first start expanded.
// Browsing opens a row; picking checks rows, or chapters at chapter granularity. So far `identity`
// is kept only as the object's name.
class SorvelBookMapBrowser : public QWidget {
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const BookMapFile&, const BookMapRow&)>;

    SorvelBookMapBrowser(BookMap map, SorvelBookMapMode mode, const QString& identity, const QTimeZone& zone,
                         std::optional<SorvelBookMapPick> pick = std::nullopt, OpenHandler onOpen = {},
                         QWidget* parent = nullptr);

    const BookMap& map() const { return map_; }
    SorvelBookMapMode mode() const { return mode_; }
    QTreeWidget* tree() const { return tree_; }
    // The row item of a unit id (for tests and keyboard focus), or null.
    QTreeWidgetItem* rowItem(const QString& unitId) const;
    QTreeWidgetItem* chapterItem(const QString& chapterId) const;
    // Opens the row as a click does (browse mode).
    void openRow(const QString& unitId);

private:
    void itemChanged(QTreeWidgetItem* item);
    QTreeWidgetItem* findItem(const QString& id, int kind) const;

    BookMap map_;
    SorvelBookMapMode mode_;
    std::optional<SorvelBookMapPick> pick_;
    OpenHandler onOpen_;
    QTreeWidget* tree_;
    bool filling_ = false;
};

// Shown when a book map cannot be loaded, with one retry action.
class SorvelBookMapUnavailable : public QWidget {
    Q_OBJECT
public:
    explicit SorvelBookMapUnavailable(std::function<void()> onRetry, QWidget* parent = nullptr);
};

} // namespace sorvel
