/*
 * Shows a book map as a toolbar above a tree of lines and turns clicks into opened chapters, picks
 * or a call to onOpen. Inputs, the chip and the search text are the source of truth: refilter
 * derives the shown lines from them, then render sets the toolbar and visibility, and updateHeight
 * fits the tree. Typing changes query_ at once, while needle_, which does the filtering, follows
 * after a pause. The open chapters are read back from the preferences, or from memory without
 * them, whenever they are needed. A small panel with a retry button is built at the end.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapToolbar.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// The key is Qt's disambiguation argument: together with the BookMap context and the source text
// it selects the translation, so changing it loses the existing one.
QString mapTr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("BookMap", text, key); }

constexpr auto searchDelay = std::chrono::milliseconds(120);

} // namespace

// The search waiting for typing to stop; a new keystroke cancels it.
struct SorvelBookMapBrowser::Search {
    TaskHandle task{};
    // The browser owns this object, so destroying the browser also cancels a wait that is still
    // running.
    ~Search() { task.cancel(); }
};

// Leaves the preferences empty, so a browser built this way keeps its open chapters in
// memoryOpen_.
SorvelBookMapBrowser::SorvelBookMapBrowser(BookMap map, SorvelBookMapMode mode, const QString& openKey,
                                           const QTimeZone& zone, std::optional<SorvelBookMapPick> pick,
                                           OpenHandler onOpen, QWidget* parent)
    : SorvelBookMapBrowser(Inputs{std::move(map), mode, openKey, zone, std::move(pick), std::move(onOpen), {}}, parent)
{
}

SorvelBookMapBrowser::SorvelBookMapBrowser(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), search_(std::make_unique<Search>())
{
    setObjectName(QStringLiteral("bookMap.browser.") + inputs_.openKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new SorvelBookMapToolbar(this);
    column->addWidget(toolbar_);
    connect(toolbar_, &SorvelBookMapToolbar::chipChosen, this, &SorvelBookMapBrowser::setChip);
    connect(toolbar_, &SorvelBookMapToolbar::queryEdited, this, &SorvelBookMapBrowser::setQuery);
    connect(toolbar_, &SorvelBookMapToolbar::expandAllRequested, this, &SorvelBookMapBrowser::expandAll);
    connect(toolbar_, &SorvelBookMapToolbar::collapseAllRequested, this, &SorvelBookMapBrowser::collapseAll);

    behind_ = new ThemedText(mapTr("Progress on this map may be behind."), [] { return T::caption().font(); },
                             C::textSecondary(), this);
    behind_->setObjectName(QStringLiteral("bookMap.behind"));
    behind_->setContentsMargins(0, 4, 0, 4);
    column->addWidget(behind_);

    noMatch_ = new QWidget(this);
    noMatch_->setObjectName(QStringLiteral("bookMap.noMatch"));
    noMatch_->setMinimumHeight(44);
    noMatch_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* noMatchRow = new QHBoxLayout(noMatch_);
    noMatchRow->setContentsMargins(0, 0, 0, 0);
    noMatchRow->setSpacing(16);
    // The sentence and its Clear on one line.
    noMatchRow->addWidget(new ThemedText(mapTr("No sections match.", "bookMap.browser.noMatch"),
                                         [] { return T::subheadline().font(); }, C::textSecondary(), noMatch_),
                          0, Qt::AlignVCenter);
    auto* clear = new SorvelButton(mapTr("Clear", "bookMap.browser.clear"), SorvelTextButtonStyle{}, noMatch_);
    clear->setObjectName(QStringLiteral("bookMap.clear"));
    connect(clear, &QAbstractButton::clicked, this, &SorvelBookMapBrowser::clearFilters);
    noMatchRow->addWidget(clear, 0, Qt::AlignVCenter);
    noMatchRow->addStretch(1);
    column->addWidget(noMatch_);

    lines_ = new SorvelBookMapItemModel(this);
    tree_ = new SorvelBookMapTree(this);
    tree_->setObjectName(QStringLiteral("bookMap"));
    tree_->setAccessibleName(mapTr("Sections", "bookMap.browser.title"));
    tree_->setModel(lines_);
    tree_->setMinimumHeight(120);
    column->addWidget(tree_, 1);
    // With no section to list, the room the list had stays below the toolbar and the sentence
    // instead of stretching them.
    column->addStretch(0);
    connect(tree_, &SorvelBookMapTree::lineClicked, this, &SorvelBookMapBrowser::lineClicked);
    connect(tree_, &SorvelBookMapTree::linesRemeasured, this, &SorvelBookMapBrowser::updateHeight);
    // Keyboard activation has no pointer position. The negative point fails the x test in
    // lineClicked, so a chapter line acts as tapped on its title and not on its pick button.
    connect(tree_, &SorvelBookMapTree::lineActivated, this, [this](const QModelIndex& index) {
        lineClicked(index, QPoint(-1, -1));
    });
    connect(tree_, &SorvelBookMapTree::pickActivated, this, [this](const QModelIndex& index) {
        if (inputs_.pick)
            inputs_.pick->toggleChapter(lines_->chapter(index), lines_->file(index));
    });
    // Comes last because refilter uses the toolbar, both messages, the tree and its model, and
    // also needs the trailing stretch in the layout.
    refilter();
}

SorvelBookMapBrowser::~SorvelBookMapBrowser() = default;

// ---- inputs ----

void SorvelBookMapBrowser::setMap(BookMap map)
{
    // The chip and needle are applied again to the new map. If no open set is stored, the default
    // open chapters are also taken from the new map.
    inputs_.map = std::move(map);
    refilter();
}

void SorvelBookMapBrowser::setPick(std::optional<SorvelBookMapPick> pick)
{
    // The pick has no part in the filtering, so the lines stay and just their pick and the toolbar
    // are refreshed. Both copies, here and in the model, have to change together.
    inputs_.pick = std::move(pick);
    lines_->setPick(inputs_.pick);
    render();
}

void SorvelBookMapBrowser::setScrollsItself(bool scrolls)
{
    scrollsItself_ = scrolls;
    tree_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // updateHeight fixes the minimum and the maximum height. Going back to scrolling therefore has
    // to restore the minimum and lift the maximum, or the tree would keep its last fixed height.
    tree_->setMinimumHeight(scrolls ? 120 : 0);
    if (scrolls)
        tree_->setMaximumHeight(QWIDGETSIZE_MAX);
    updateHeight();
}

// ---- chip and search ----

void SorvelBookMapBrowser::setChip(BookMapChip chip)
{
    if (chip == chip_) {
        render(); // the chip stays selected
        return;
    }
    chip_ = chip;
    refilter();
}

void SorvelBookMapBrowser::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    // Each change restarts the wait. With keystrokes at 0, 50 and 100 ms, the first two waits are
    // cancelled and one search runs at about 220 ms.
    search_->task.cancel();
    if (query_.isEmpty()) {
        needle_.clear();
        refilter();
        return;
    }
    // The toolbar gets the new text now, while the lines still show the result for the old needle.
    render();
    applySearchLater();
}

void SorvelBookMapBrowser::applySearchLater()
{
    // Reads query_ when the wait ends, not when it starts. If the text went from "cell" to "cells"
    // and back within the delay, needle_ already matches and the lines are not rebuilt.
    const auto apply = [this] {
        if (needle_ == query_)
            return;
        needle_ = query_;
        refilter();
    };
    // The clock is fetched before the task starts, and the task body does nothing but sleep on it.
    // A wait that ends in an exception still applies the search, so the typed text is not left
    // without effect.
    search_->task = runTask(
        this, [clock = ThemeEnvironment::shared().clock()] { clock->sleep(searchDelay); }, apply,
        [apply](const std::exception_ptr&) { apply(); });
}

void SorvelBookMapBrowser::clearFilters()
{
    // Sets the fields directly instead of calling setChip and setQuery, so both filters are
    // cleared with a single refilter.
    chip_ = BookMapChip::all;
    query_.clear();
    search_->task.cancel();
    needle_.clear();
    refilter();
}

// ---- open chapters ----

QString SorvelBookMapBrowser::storedOpenText(const QSet<QString>& open)
{
    QList<QString> ids(open.cbegin(), open.cend());
    // A QSet has no fixed order, so sorting makes equal sets give equal text.
    std::sort(ids.begin(), ids.end());
    // The set {b, a} becomes the lines v1, a, b. An empty set still gives v1, which records that
    // the reader closed everything and differs from having nothing stored.
    ids.prepend(QStringLiteral("v1"));
    return ids.join(QLatin1Char('\n'));
}

std::optional<QSet<QString>> SorvelBookMapBrowser::openFromStored(const QString& stored)
{
    QList<QString> lines = stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A lone v1 passes this test and yields an empty set, so openChapters keeps all chapters
    // closed. An empty string has no first line and yields nullopt, which leads to the map's
    // default.
    if (lines.isEmpty() || lines.first() != QLatin1String("v1"))
        return std::nullopt;
    lines.removeFirst();
    return QSet<QString>(lines.cbegin(), lines.cend());
}

QString SorvelBookMapBrowser::storedOpen() const
{
    if (inputs_.preferences)
        return inputs_.preferences->string(PreferenceKey{openChaptersKey(inputs_.openKey)}).value_or(QString());
    return memoryOpen_;
}

QSet<QString> SorvelBookMapBrowser::openChapters() const
{
    if (auto stored = openFromStored(storedOpen()))
        return *stored;
    return BookMapModel::openChapterIds(inputs_.map);
}

void SorvelBookMapBrowser::setOpenChapters(const QSet<QString>& open)
{
    const QString text = storedOpenText(open);
    if (inputs_.preferences)
        inputs_.preferences->setString(PreferenceKey{openChaptersKey(inputs_.openKey)}, text);
    else
        memoryOpen_ = text;
    // The model takes the set first because the loop copies each chapter's expansion from the
    // model to the tree. The height follows last, once the tree shows the right lines.
    lines_->setOpen(open);
    for (const QModelIndex& chapter : lines_->chapterIndexes())
        tree_->setExpanded(chapter, lines_->isExpanded(chapter));
    updateHeight();
}

void SorvelBookMapBrowser::expandAll()
{
    // Replaces the stored set instead of adding to it. Chapters without rows are left out, as they
    // have nothing to open.
    const QList<QString> ids = visibleChapterIds();
    setOpenChapters(QSet<QString>(ids.cbegin(), ids.cend()));
}

void SorvelBookMapBrowser::collapseAll() { setOpenChapters({}); }

bool SorvelBookMapBrowser::isChapterExpanded(const QString& chapterId) const
{
    return lines_->isExpanded(lines_->chapterIndex(chapterId));
}

// ---- derived values ----

bool SorvelBookMapBrowser::showsSectionTools() const
{
    // Section tools make no sense while waiting or when whole chapters are picked. Otherwise one
    // chapter with rows, in a file whose chapters do not come from the wait source, is enough.
    if (inputs_.mode == SorvelBookMapMode::wait ||
        (inputs_.pick && inputs_.pick->granularity == SorvelBookMapPick::Granularity::chapter))
        return false;
    return std::any_of(inputs_.map.files.cbegin(), inputs_.map.files.cend(), [](const BookMapFile& file) {
        return file.chapterSource != BookMapChapterSource::wait &&
               std::any_of(file.chapters.cbegin(), file.chapters.cend(),
                           [](const BookMapChapter& chapter) { return !chapter.rows.isEmpty(); });
    });
}

QList<BookMapChip> SorvelBookMapBrowser::chips() const
{
    if (!showsSectionTools())
        return {};
    // One file with its planner on is enough for the full chip set, but only in browse mode. Other
    // maps with section tools get just the two chips below.
    const bool planner = std::any_of(inputs_.map.files.cbegin(), inputs_.map.files.cend(),
                                     [](const BookMapFile& file) { return file.plannerOn; });
    if (inputs_.mode == SorvelBookMapMode::browse && planner)
        return BookMapModel::chips();
    return {BookMapChip::all, BookMapChip::notStarted};
}

bool SorvelBookMapBrowser::showsSearch() const
{
    if (inputs_.mode != SorvelBookMapMode::wait)
        return true;
    // In wait mode the box appears only for a long list. A count of 30 with 10 chapters makes 40
    // and hides it; an eleventh chapter makes 41 and shows it.
    qint64 lines = inputs_.map.counts.all;
    for (const BookMapFile& file : inputs_.map.files)
        lines += file.chapters.size();
    return lines > 40;
}

QList<QString> SorvelBookMapBrowser::visibleChapterIds() const
{
    // Reads the filtered lines, not the whole map, so the result is current only after refilter
    // has given the model its content.
    QList<QString> ids;
    for (const BookMapFile& file : lines_->content().files)
        for (const BookMapChapter& chapter : file.chapters)
            if (!chapter.rows.isEmpty())
                ids.append(chapter.id);
    return ids;
}

// ---- drawing ----

void SorvelBookMapBrowser::refilter()
{
    // The line the keyboard is on stays its line in the new list (a section whose state a hold
    // changed, one the search still finds).
    const QModelIndex current = tree_->currentIndex();
    // Kind and id are copied out before setContent replaces the lines, because an index into the
    // old lines cannot be used to find the new one.
    const auto currentKind = current.isValid() ? std::optional(lines_->kind(current)) : std::nullopt;
    const QString currentId = current.isValid() ? current.data(SorvelBookMapItemModel::idRole).toString() : QString();
    auto [files, shown] = BookMapModel::filtered(inputs_.map, chip_, needle_);
    shown_ = shown;
    lines_->setContent({std::move(files), inputs_.pick, inputs_.timeZone, isFiltering(), openChapters()});
    // While filtering, the tree opens everything so that matches are not hidden in closed
    // chapters. This is the tree's own expandAll, which leaves the stored set untouched, so the
    // reader's open chapters return when the filter is cleared.
    if (isFiltering())
        tree_->expandAll();
    else
        for (const QModelIndex& chapter : lines_->chapterIndexes())
            if (lines_->isExpanded(chapter))
                tree_->expand(chapter);
    // Only rows and chapters are looked up again. An empty currentKind equals neither kind, so
    // having no current line ends in an invalid index too.
    const QModelIndex again = currentKind == SorvelBookMapItemModel::Kind::row       ? lines_->rowIndex(currentId)
                              : currentKind == SorvelBookMapItemModel::Kind::chapter ? lines_->chapterIndex(currentId)
                                                                                     : QModelIndex();
    // NoUpdate moves the current line without changing the selection.
    if (again.isValid())
        tree_->selectionModel()->setCurrentIndex(again, QItemSelectionModel::NoUpdate);
    render();
    updateHeight();
}

void SorvelBookMapBrowser::render()
{
    const bool tools = showsSectionTools();
    SorvelBookMapToolbar::State state;
    state.chips = chips();
    state.counts = inputs_.map.counts;
    state.chip = chip_;
    state.query = query_;
    state.showsSearch = showsSearch();
    // Without section tools the shown count keeps the default of a fresh State.
    if (tools)
        state.shown = shown_;
    if (inputs_.pick && !inputs_.pick->includeLabels)
        state.pickCount = inputs_.pick->selected.size();
    // Filtering already opens every chapter, and a single chapter can be tapped, so the two
    // buttons need at least two chapters with rows and no filter.
    const bool expandCollapse = !isFiltering() && visibleChapterIds().size() >= 2;
    state.offersExpandAll = state.offersCollapseAll = expandCollapse;
    toolbar_->setState(state);
    behind_->setVisible(inputs_.mode == SorvelBookMapMode::browse && !inputs_.map.progressKnown);
    const bool empty = lines_->content().files.isEmpty();
    noMatch_->setVisible(empty);
    tree_->setVisible(!empty);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The last layout item is the stretch added by the constructor. It takes the free room only
    // when the tree is hidden, so anything added to the column later must go before it.
    column->setStretch(column->count() - 1, empty ? 1 : 0);
}

void SorvelBookMapBrowser::updateHeight()
{
    if (scrollsItself_)
        return;
    // Item views may put off their layout, so it is forced here before the content height is read.
    // Content of 300 with a frame of 1 gives a fixed height of 302.
    tree_->doItemsLayout();
    const int height = tree_->contentHeight() + 2 * tree_->frameWidth();
    tree_->setFixedHeight(std::max(0, height));
}

// ---- taps ----

void SorvelBookMapBrowser::lineClicked(const QModelIndex& index, const QPoint& point)
{
    if (!index.isValid())
        return;
    switch (lines_->kind(index)) {
    case SorvelBookMapItemModel::Kind::row:
        rowTapped(lines_->row(index), lines_->file(index));
        break;
    case SorvelBookMapItemModel::Kind::chapter: {
        const SorvelBookMapChapterHeader header = lines_->headerLine(index);
        const QRect rect = tree_->lineRect(index);
        // The header is measured from (0, 0), so the point has to be relative to the line and not
        // to the tree. A hit on the pick button returns early and does not also open or close the
        // chapter.
        const auto pick = header.pickRect(QRectF(0, 0, rect.width(), rect.height()));
        if (pick && point.x() >= 0 && pick->contains(point)) {
            inputs_.pick->toggleChapter(lines_->chapter(index), lines_->file(index));
            return;
        }
        chapterTapped(lines_->chapter(index), lines_->file(index));
        break;
    }
    default:
        break;
    }
}

void SorvelBookMapBrowser::chapterTapped(const BookMapChapter& chapter, const BookMapFile& file)
{
    // The order of the cases decides what a tap means: a chapter with rows opens or closes, even
    // while picking; one without rows is picked if there is a pick, and otherwise opened in wait
    // mode.
    if (!chapter.rows.isEmpty()) {
        // Every chapter is held open during filtering, so a tap must not alter the stored set
        // unseen.
        if (isFiltering())
            return;
        QSet<QString> open = openChapters();
        // remove reports whether the id was there, so this one call closes an open chapter and the
        // insert opens a closed one.
        if (!open.remove(chapter.id))
            open.insert(chapter.id);
        setOpenChapters(open);
        return;
    }
    if (inputs_.pick) {
        inputs_.pick->toggleChapter(chapter, file);
        return;
    }
    if (inputs_.mode != SorvelBookMapMode::wait || !chapter.startPage || !inputs_.onOpen)
        return;
    // onOpen takes a row, so a chapter without rows is passed as one built from its own id, title
    // and pages.
    inputs_.onOpen(file, BookMapRow(chapter.id, chapter.title, 1, CoverageMapState::unknown, false, std::nullopt,
                                    std::nullopt, false, false, chapter.printedPage, chapter.startPage, chapter.endPage));
}

void SorvelBookMapBrowser::rowTapped(const BookMapRow& row, const BookMapFile& file)
{
    // Picking takes precedence: with a pick set, a row tap never reaches onOpen.
    if (inputs_.pick) {
        inputs_.pick->toggleRow(row, file);
        return;
    }
    if (inputs_.onOpen)
        inputs_.onOpen(file, row);
}

void SorvelBookMapBrowser::openRow(const QString& unitId)
{
    // An id that is unknown or filtered out has no index, and the call then does nothing.
    const QModelIndex index = lines_->rowIndex(unitId);
    if (index.isValid())
        rowTapped(lines_->row(index), lines_->file(index));
}

void SorvelBookMapBrowser::tapChapter(const QString& chapterId)
{
    const QModelIndex index = lines_->chapterIndex(chapterId);
    if (index.isValid())
        chapterTapped(lines_->chapter(index), lines_->file(index));
}

void SorvelBookMapBrowser::tapChapterPick(const QString& chapterId)
{
    const QModelIndex index = lines_->chapterIndex(chapterId);
    // Acts only where the header shows its pick button, so a call by id cannot pick a chapter the
    // reader could not pick with that button.
    if (index.isValid() && inputs_.pick && lines_->headerLine(index).showsPickButton())
        inputs_.pick->toggleChapter(lines_->chapter(index), lines_->file(index));
}

// ---- unavailable ----

SorvelBookMapUnavailable::SorvelBookMapUnavailable(std::function<void()> onRetry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bookMap.unavailable"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedText(mapTr("The map is not available for this subject yet."),
                                     [] { return T::subheadline().font(); }, C::textSecondary(), content));
    auto* retry = new SorvelButton(mapTr("Try again"), SorvelSecondaryButtonStyle{}, content);
    retry->setObjectName(QStringLiteral("bookMap.retry"));
    connect(retry, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] {
        // An empty onRetry is allowed; the click then has no effect.
        if (onRetry)
            onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignLeading);
    outer->addWidget(sorvelPanel(content, 16));
    outer->addStretch();
}

} // namespace sorvel
