/*
 * Builds a scrolling list of file, status and tag rows and keeps their marks in step with three
 * bindings, which hold the actual choices. Rows come from filterRow, which registers each in rows_
 * with a predicate that reads a binding; a tap writes the binding, then refresh asks the
 * registered predicates again. File and status rows are made once in the constructor, while
 * showTags builds the tag outline on its first run and swaps it for a flat list of matches during
 * a search. Opening a branch touches only its children's visibility and its disclosure button, not
 * the bindings.
 */
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseFilterSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Only the id and the file hash are filled in and the other fields keep their defaults, so the
// scope must be decidable from those two.
bool containsCard(const FlashcardFileScope& scope, const FlashcardListItem& item)
{
    CardMeta meta;
    meta.id = item.id();
    meta.fileHash = item.fileHash();
    return scope.contains(meta);
}

QWidget* sectionTitle(const QString& text)
{
    return new ThemedText(text, flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary());
}

// How far each level of the tag outline stands in, and the room of a disclosure button.
constexpr int outlineIndent = 20;
constexpr int disclosureWidth = 28;

} // namespace

FlashcardBrowseFilterSheet::FlashcardBrowseFilterSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("flashcards.filter"));
    setMinimumSize(420, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    auto* bar = new SorvelSheetBar({.title = flashcardsText("Filter"),
                                    .doneText = flashcardsText("Done"),
                                    .doneName = QStringLiteral("flashcards.filter.done"),
                                    .onDone =
                                        [this] {
                                            if (inputs_.dismiss)
                                                inputs_.dismiss();
                                        },
                                    .titleFont = flashcardsFont(TextStyle::headline, Weight::semibold),
                                    .centresTitle = true},
                                   this);
    bar->row()->setContentsMargins(0, 0, 0, 0);
    // Has to be made before the showTags call at the end, which runs refresh and so sets this
    // button's enabled state.
    clear_ = new SorvelButton(flashcardsText("Clear"), SorvelTextButtonStyle{}, this);
    clear_->setObjectName(QStringLiteral("flashcards.filter.clear"));
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // Resets the three bindings but leaves the tag search text and the open branches as they
        // are.
        inputs_.file.set(std::nullopt);
        inputs_.statuses.set({});
        inputs_.tags.set({});
        refresh();
    });
    bar->addLeadingAction(clear_);
    outer->addWidget(bar);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("flashcards.filter.list"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    buildChoices(column);
    column->addSpacing(4);
    column->addWidget(sectionTitle(flashcardsText("Tags")));
    tagSearch_ = new QLineEdit;
    tagSearch_->setObjectName(QStringLiteral("flashcards.filter.tagSearch"));
    tagSearch_->setPlaceholderText(flashcardsText("Filter tags…"));
    connect(tagSearch_, &QLineEdit::textChanged, this, [this] { showTags(); });
    column->addWidget(sorvelFieldStyle(tagSearch_));
    tagList_ = new QWidget(body);
    tagList_->setObjectName(QStringLiteral("flashcards.filter.tags"));
    tagRows_ = new QVBoxLayout(tagList_);
    tagRows_->setContentsMargins(0, 0, 0, 0);
    tagRows_->setSpacing(2);
    column->addWidget(tagList_);
    // This row stands beside tagList_, not inside it, so a tag search does not hide it. It shares
    // the tags binding with the real tags, under the key from untaggedTag().
    if (const qint64 untagged = FlashcardTagFilter::untaggedCount(inputs_.items); untagged > 0) {
        column->addWidget(filterRow(
            QStringLiteral("flashcards.filter.noTags"), [this] { return inputs_.tags.get().contains(untaggedTag()); }, {}, {},
            flashcardsText("No tags"), untagged, [this] { toggleTag(untaggedTag()); }));
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("flashcards.filter.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Must come after body has been put into the scroll area and that into the sheet: refresh
    // drops rows that are not inside the sheet, so an earlier call would lose the file and status
    // rows and their marks would stop changing.
    showTags();
}

// Makes one choice row and registers it for refresh. The mark starts as an empty circle whatever
// the binding holds, so refresh has to run after rows are added. The count is turned into fixed
// text here and does not follow later changes.
SorvelButton* FlashcardBrowseFilterSheet::filterRow(const QString& name, std::function<bool()> selected, const QString& symbol,
                                                    const ThemeColor& symbolColor, const QString& title, qint64 count,
                                                    std::function<void()> tap)
{
    auto* button = new SorvelButton(QString(), SorvelPressedRowButtonStyle{}, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAccessibleName(title);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    const auto body = flashcardsFont(TextStyle::body, Weight::regular);
    auto* mark = new SymbolView(QStringLiteral("circle"), body, C::textTertiary());
    row->addWidget(mark);
    if (!symbol.isEmpty())
        row->addWidget(new SymbolView(symbol, body, symbolColor));
    // The stretch gives the title the spare width, which pushes the counts to the right edge.
    row->addWidget(new ThemedText(title, body, C::textPrimary()), 1);
    row->addSpacing(10);
    row->addWidget(new ThemedText(LocaleText::count(count), body, C::textSecondary()));
    button->setContent(content);
    // The whole width of the list takes the row's taps.
    button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
    // The binding decides the mark, not the button's own toggling.
    connect(button, &QAbstractButton::clicked, this, [this, tap = std::move(tap)] {
        // The binding has to be written first, because refresh reads it back. All rows are
        // refreshed, not just the tapped one, since choosing a file also has to unmark the one
        // chosen before.
        tap();
        refresh();
    });
    // The row holds the button through a QPointer, which turns null when the button is deleted.
    // The mark is a plain pointer, so it may be used only once the button is known to be there.
    rows_.append({button, mark, std::move(selected)});
    return button;
}

void FlashcardBrowseFilterSheet::buildChoices(QVBoxLayout* column)
{
    const QList<FlashcardListItem>& items = inputs_.items;
    // With no file or a single one there is nothing to choose between, so the section is left out.
    if (inputs_.files.size() >= 2) {
        column->addWidget(sectionTitle(flashcardsText("File")));
        column->addWidget(filterRow(
            QStringLiteral("flashcards.filter.allFiles"), [this] { return !inputs_.file.get(); }, {}, {}, flashcardsText("All files"),
            items.size(), [this] { inputs_.file.set(std::nullopt); }));
        for (qsizetype i = 0; i < inputs_.files.size(); ++i) {
            const FlashcardShelfTile& tile = inputs_.files[i];
            // Goes through all the cards once per file, whatever filter is chosen: 5 files and
            // 1000 cards make 5000 tests while the sheet is built.
            const qint64 count = std::count_if(items.cbegin(), items.cend(),
                                               [&](const FlashcardListItem& item) { return containsCard(tile.scope, item); });
            // The object name carries the position in files, so it moves to another file when
            // their order differs. The handlers copy the scope, as tile is only a reference local
            // to this loop.
            column->addWidget(filterRow(
                QStringLiteral("flashcards.filter.file.%1").arg(i), [this, scope = tile.scope] { return inputs_.file.get() == scope; },
                {}, {}, tile.name, count, [this, scope = tile.scope] {
                    // At most one file is held. With A chosen, a tap on A goes back to all files
                    // and a tap on B replaces A with B.
                    inputs_.file.set(inputs_.file.get() == scope ? std::nullopt : std::optional(scope));
                }));
        }
        column->addSpacing(4);
    }
    column->addWidget(sectionTitle(flashcardsText("Status")));
    static const char* const names[] = {"new", "due", "done", "buried", "suspended"};
    for (const FlashcardBucketStyle style : {FlashcardBucketStyle::new_, FlashcardBucketStyle::due, FlashcardBucketStyle::done,
                                             FlashcardBucketStyle::suspended, FlashcardBucketStyle::buried}) {
        // A status without cards still gets its row, with a count of 0.
        const qint64 count = std::count_if(items.cbegin(), items.cend(), [style](const FlashcardListItem& item) { return item.status == style; });
        column->addWidget(filterRow(QStringLiteral("flashcards.filter.status.") + QLatin1String(names[int(style)]),
                                    [this, style] { return inputs_.statuses.get().contains(style); }, symbolName(style),
                                    listStatusColor(style), flashcardBucketTitle(style), count, [this, style] {
                                        QSet<FlashcardBucketStyle> next = inputs_.statuses.get();
                                        // remove returns true if the status was in the set, so it
                                        // is inserted only when it was missing: from {due},
                                        // tapping due gives {} and tapping done gives {due, done}.
                                        if (!next.remove(style))
                                            next.insert(style);
                                        inputs_.statuses.set(next);
                                    }));
    }
}

// Changes a copy and writes the whole set back in one step. Only this one tag is added or removed;
// toggling a parent does not touch the ids of the tags under it.
void FlashcardBrowseFilterSheet::toggleTag(const QString& tag)
{
    QSet<QString> next = inputs_.tags.get();
    if (!next.remove(tag))
        next.insert(tag);
    inputs_.tags.set(next);
}

// Builds a node and, by recursion, everything under it. The returned widget has no parent yet, so
// the caller must add it to a layout. Closed branches get their rows too, so opening one only has
// to show them.
QWidget* FlashcardBrowseFilterSheet::tagNode(const FlashcardTagNode& node, int depth)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    // The nested containers have no margins of their own, so the indent does not add up over the
    // levels: depth 2 stands in by 40 pixels, not by 20 + 40.
    line->setContentsMargins(depth * outlineIndent, 0, 0, 0);
    line->setSpacing(0);
    const bool branch = node.children && !node.children->isEmpty();
    if (branch) {
        auto* disclosure = new SorvelButton(QString(), SorvelGhostButtonStyle{}, holder);
        disclosure->setObjectName(QStringLiteral("flashcards.filter.tagDisclosure.") + node.id);
        disclosure->setFixedWidth(disclosureWidth);
        // The id is copied into the handlers, which can outlive the node they were made from.
        connect(disclosure, &QAbstractButton::clicked, this, [this, id = node.id] { toggleBranch(id); });
        line->addWidget(disclosure);
        auto* children = new QWidget(holder);
        auto* childRows = new QVBoxLayout(children);
        childRows->setContentsMargins(0, 0, 0, 0);
        childRows->setSpacing(2);
        for (const FlashcardTagNode& child : *node.children)
            childRows->addWidget(tagNode(child, depth + 1));
        // Lets toggleBranch find both widgets by tag id. Plain pointers are enough because the
        // outline is built once and then kept.
        branches_.insert(node.id, {children, disclosure});
        line->addWidget(filterRow(
            QStringLiteral("flashcards.filter.tag.") + node.id, [this, id = node.id] { return inputs_.tags.get().contains(id); }, {},
            {}, node.name, node.count, [this, id = node.id] { toggleTag(id); }),
            1);
        column->addLayout(line);
        column->addWidget(children);
        // expanded_ is still empty when the outline is built, so branches start closed.
        const bool open = expanded_.contains(node.id);
        children->setVisible(open);
        disclosure->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        disclosure->setAccessibleName(open ? flashcardsText("Hide the tags under %1").arg(node.name)
                                           : flashcardsText("Show the tags under %1").arg(node.name));
        return holder;
    }
    // Takes the place of the disclosure button, so a leaf and a branch of the same depth line up:
    // at depth 1 both rows start at 20 + 28 = 48.
    line->addSpacing(disclosureWidth);
    line->addWidget(filterRow(
        QStringLiteral("flashcards.filter.tag.") + node.id, [this, id = node.id] { return inputs_.tags.get().contains(id); }, {}, {},
        node.name, node.count, [this, id = node.id] { toggleTag(id); }),
        1);
    column->addLayout(line);
    return holder;
}

void FlashcardBrowseFilterSheet::toggleBranch(const QString& id)
{
    const auto branch = branches_.constFind(id);
    // Only tags with children have an entry, so the id of a leaf is ignored.
    if (branch == branches_.cend())
        return;
    const bool open = !expanded_.contains(id);
    if (open)
        expanded_.insert(id);
    else
        expanded_.remove(id);
    branch->children->setVisible(open);
    branch->disclosure->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    // The last part of the path: "Biology::Cells" gives "Cells", and an id without the separator
    // is used whole.
    const QString name = id.section(QStringLiteral("::"), -1);
    branch->disclosure->setAccessibleName(open ? flashcardsText("Hide the tags under %1").arg(name)
                                               : flashcardsText("Show the tags under %1").arg(name));
}

void FlashcardBrowseFilterSheet::showTags()
{
    // The outline and the matches are made once, each row keyed by its tag: a query shows the rows
    // it matches, in their order, and hides the rest.
    if (!outline_) {
        outline_ = new QWidget(tagList_);
        auto* nodes = new QVBoxLayout(outline_);
        nodes->setContentsMargins(0, 0, 0, 0);
        nodes->setSpacing(2);
        for (const FlashcardTagNode& node : FlashcardTagNode::tree(inputs_.items))
            nodes->addWidget(tagNode(node, 0));
        // Counts the top-level nodes only, which is enough to tell whether the outline has
        // anything to show.
        outlineRows_ = nodes->count();
        tagRows_->addWidget(outline_);
        // A query's matches, a row per tag, kept while the tag matches.
        matches_ = new SorvelKeyedBox(Qt::Vertical, tagList_);
        matches_->setSpacing(2);
        tagRows_->addWidget(matches_);
    }
    const QString query = tagSearch_->text();
    // Spaces alone count as no search, but a real query is passed on untrimmed.
    const bool searching = !query.trimmed().isEmpty();
    const QList<FlashcardTagNode> matched = searching ? FlashcardTagFilter::matchingNodes(inputs_.items, query) : QList<FlashcardTagNode>();
    matches_->setRows(matched, [](const FlashcardTagNode& node) { return node.id; }, [this](const FlashcardTagNode& node) {
        // A tag can have a row here and another in the outline. Both read and write the same
        // binding, so their marks agree. This list has no nesting to show a tag's place, so the
        // title comes from displayPath instead of the node's name.
        return filterRow(QStringLiteral("flashcards.filter.tag.") + node.id, [this, id = node.id] { return inputs_.tags.get().contains(id); },
                         {}, {}, FlashcardTagFilter::displayPath(node.id), node.count, [this, id = node.id] { toggleTag(id); });
    });
    outline_->setVisible(!searching);
    matches_->setVisible(searching);
    // An empty list is hidden altogether, whether the search matched nothing or the cards have no
    // tags.
    tagList_->setVisible(searching ? !matched.isEmpty() : outlineRows_ > 0);
    // Gives newly made matches their marks and takes the rows that have gone out of rows_.
    refresh();
}

void FlashcardBrowseFilterSheet::refresh()
{
    // Has to run before the loop, which uses the button and the mark unchecked. A row whose button
    // is deleted or outside the sheet is dropped for good and does not come back by itself.
    rows_.removeIf([this](const Row& row) { return !row.button || !isAncestorOf(row.button); });
    for (const Row& row : std::as_const(rows_)) {
        const bool selected = row.selected();
        // Also undoes the toggle a checkable button makes on its own click: tapping "All files"
        // while it is chosen unchecks it, and this checks it again because the predicate still
        // holds.
        row.button->setChecked(selected);
        row.mark->setSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        row.mark->setColor(selected ? C::accentText() : C::textTertiary());
    }
    // Any one of the three filters is enough to make clearing possible; the tag search text does
    // not count.
    clear_->setEnabled(inputs_.file.get() || !inputs_.statuses.get().isEmpty() || !inputs_.tags.get().isEmpty());
}

} // namespace sorvel

#include "moc_FlashcardBrowseFilterSheet.cpp"
