#pragma once

#include "SorvelDesignSystem/BookMap/SorvelBookMapPick.h"

#include <QSet>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class PreferencesStore;
class SorvelBookMapItemModel;
class SorvelBookMapToolbar;
class SorvelBookMapTree;
class ThemedText;

// The book map of a subject or a file: its files, their chapters with pinned headers and their
// section rows, with a search applied 120 ms after typing stops (on the theme clock), filter chips
// with counts, the open chapters remembered per embedder ("bookMap.open.<key>" in the preferences
// as a "v1" line and the sorted ids), notes, question-bank progress and picking. The embedder owns
// the map and the pick; the browser only reports taps and picks.
class SorvelBookMapBrowser : public QWidget {
    Q_OBJECT
public:
    using OpenHandler = std::function<void(const BookMapFile&, const BookMapRow&)>;

    struct Inputs {
        BookMap map{};
        SorvelBookMapMode mode = SorvelBookMapMode::browse;
        // Names where the open chapters are kept: per subject, file or focus.
        QString openKey{};
        QTimeZone timeZone{};
        std::optional<SorvelBookMapPick> pick{};
        OpenHandler onOpen{};
        // Without it the open chapters last as long as the browser.
        std::shared_ptr<PreferencesStore> preferences{};
    };

    explicit SorvelBookMapBrowser(Inputs inputs, QWidget* parent = nullptr);
    SorvelBookMapBrowser(BookMap map, SorvelBookMapMode mode, const QString& openKey, const QTimeZone& zone,
                         std::optional<SorvelBookMapPick> pick = std::nullopt, OpenHandler onOpen = {},
                         QWidget* parent = nullptr);
    ~SorvelBookMapBrowser() override;

    const BookMap& map() const { return inputs_.map; }
    SorvelBookMapMode mode() const { return inputs_.mode; }
    const std::optional<SorvelBookMapPick>& pick() const { return inputs_.pick; }
    // A new map or pick from the embedder; the chip, search and open chapters stay.
    void setMap(BookMap map);
    void setPick(std::optional<SorvelBookMapPick> pick);
    // False: the list is as tall as its lines, for a browser inside a page that scrolls.
    void setScrollsItself(bool scrolls);

    BookMapChip chip() const { return chip_; }
    void setChip(BookMapChip chip);
    const QString& query() const { return query_; }
    // What the search box holds; the search itself follows 120 ms later (at once when emptied).
    void setQuery(const QString& query);
    // The search in force.
    const QString& needle() const { return needle_; }
    bool isFiltering() const { return chip_ != BookMapChip::all || !needle_.isEmpty(); }
    void clearFilters();

    // The stored set, or the map's default when nothing (or another format) is stored.
    QSet<QString> openChapters() const;
    void setOpenChapters(const QSet<QString>& open);
    void expandAll();
    void collapseAll();
    bool isChapterExpanded(const QString& chapterId) const;

    // Taps as the learner makes them, by id among the shown lines.
    void openRow(const QString& unitId);
    void tapChapter(const QString& chapterId);
    void tapChapterPick(const QString& chapterId);

    // Derived from the map, mode and pick.
    QList<BookMapChip> chips() const;
    bool showsSearch() const;
    bool showsSectionTools() const;
    QList<QString> visibleChapterIds() const;
    qint64 shownCount() const { return shown_; }

    SorvelBookMapTree* tree() const { return tree_; }
    SorvelBookMapItemModel* lines() const { return lines_; }
    SorvelBookMapToolbar* toolbar() const { return toolbar_; }

    static QString openChaptersKey(const QString& openKey) { return QStringLiteral("bookMap.open.") + openKey; }
    // "v1" then the ids sorted, one per line.
    static QString storedOpenText(const QSet<QString>& open);
    // The ids of a "v1" value; nothing for an empty value or another format.
    static std::optional<QSet<QString>> openFromStored(const QString& stored);

private:
    void refilter();
    void render();
    void applySearchLater();
    void lineClicked(const QModelIndex& index, const QPoint& point);
    void chapterTapped(const BookMapChapter& chapter, const BookMapFile& file);
    void rowTapped(const BookMapRow& row, const BookMapFile& file);
    void updateHeight();
    QString storedOpen() const;

    Inputs inputs_;
    BookMapChip chip_ = BookMapChip::all;
    QString query_{};
    QString needle_{};
    qint64 shown_ = 0;
    bool scrollsItself_ = true;
    QString memoryOpen_{};
    struct Search;
    std::unique_ptr<Search> search_;

    SorvelBookMapToolbar* toolbar_ = nullptr;
    ThemedText* behind_ = nullptr;
    QWidget* noMatch_ = nullptr;
    SorvelBookMapTree* tree_ = nullptr;
    SorvelBookMapItemModel* lines_ = nullptr;
};

// Shown instead of the browser when a subject's map cannot be loaded, with one retry.
class SorvelBookMapUnavailable : public QWidget {
    Q_OBJECT
public:
    explicit SorvelBookMapUnavailable(std::function<void()> onRetry, QWidget* parent = nullptr);
};

} // namespace sorvel
