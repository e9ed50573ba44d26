/*
 * Tests the book map list from its texts and pick rules up to a live widget worked by mouse, keys
 * and typing. unitOf, sampleMap and chaptersOf make small maps, mostly through
 * BookMapModel::build, and results are read back from the item model's lines, the toolbar state
 * and the filtered content. Picks leave through a callback and take effect when the new set is
 * given back with setPick. Typed searches take effect after a wait, so tests watch needle before
 * they look at rows.
 */
#include "DesignSystemTesting.h"

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapToolbar.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace sorvel {
namespace {

using BookMapBrowserTest = testing::DesignSystemTest;
using Kind = SorvelBookMapItemModel::Kind;
using testing::processEventsUntil;

// Makes a section of one page whose state is read unless told otherwise, so a map's unread rows
// stand out where it is built. An empty heading list gives a row outside any chapter.
CoverageUnit unitOf(const char* id, qint64 page, QList<QString> headings, CoverageMapState state = CoverageMapState::read)
{
    CoverageUnit unit;
    unit.id = QString::fromUtf8(id);
    unit.kind = CoverageUnitKind::tocSection;
    unit.title = QStringLiteral("Section ") + unit.id;
    unit.headingPath = std::move(headings);
    unit.pageStart = page;
    unit.pageEnd = page;
    unit.mapState = state;
    return unit;
}

// A file in four heading chapters (the third holds the first unread row) and a flat file.
BookMap sampleMap()
{
    BookMapInput input;
    CoverageUnitsFile chaptered;
    chaptered.fileHash = QStringLiteral("h");
    chaptered.fileTitle = QStringLiteral("Anatomy");
    // Chapter ids join the file hash and the chapter's first page, so the two sections under "C"
    // on pages 3 and 4 form "h:p3".
    chaptered.units = {unitOf("a", 1, {"A"}), unitOf("b", 2, {"B"}), unitOf("c", 3, {"C"}, CoverageMapState::new_),
                       unitOf("c2", 4, {"C"}), unitOf("d", 5, {"D"})};
    // The accents are there for the search test, which must find this row by typing plain
    // "resume".
    chaptered.units[0].title = QStringLiteral("R\u00E9sum\u00E9");
    CoverageUnitsFile flat;
    // No title is set here; the browser then shows the heading "Document" for this file.
    flat.fileHash = QStringLiteral("f");
    flat.units = {unitOf("x", 1, {}), unitOf("y", 2, {})};
    input.files = {chaptered, flat};
    return BookMapModel::build(input);
}

// One file whose chapters ("Chapter <n>", ids "k:p<first page>") hold `sizes` rows each ("Topic
// <chapter>.<row>"); the first chapter's first row is not read yet, so the map opens that chapter.
BookMap chaptersOf(QList<int> sizes, bool plannerOn = false)
{
    BookMapInput input;
    input.plannerOn = plannerOn;
    CoverageUnitsFile file;
    file.fileHash = QStringLiteral("k");
    file.fileTitle = QStringLiteral("Book");
    // Pages run on across chapters, so an id depends on the sizes before it: {3, 5} gives "k:p0"
    // and "k:p3", and {3, 5, 1, 1} adds "k:p8" and "k:p9". Changing a size in a test moves the ids
    // of the chapters after it.
    int page = 0;
    for (int c = 0; c < sizes.size(); ++c)
        for (int r = 0; r < sizes[c]; ++r, ++page) {
            CoverageUnit unit = unitOf(qPrintable(QStringLiteral("u%1_%2").arg(c).arg(r)), page,
                                       {QStringLiteral("Chapter %1").arg(c)});
            unit.title = QStringLiteral("Topic %1.%2").arg(c).arg(r);
            // Every other row keeps the read state from unitOf, so the not started filter leaves
            // exactly this one.
            if (c == 0 && r == 0)
                unit.mapState = CoverageMapState::new_;
            file.units.append(unit);
        }
    input.files = {file};
    return BookMapModel::build(input);
}

// Lists the top level only, as "kind:text". Rows inside a chapter appear as a count after a slash,
// so "chapter:C/2" is a chapter with two rows, whether it is open or closed.
QStringList topLines(const SorvelBookMapItemModel& lines)
{
    QStringList out;
    for (int i = 0; i < lines.rowCount(); ++i) {
        const QModelIndex at = lines.index(i, 0);
        const QString kind = lines.kind(at) == Kind::heading   ? "heading"
                             : lines.kind(at) == Kind::note    ? "note"
                             : lines.kind(at) == Kind::chapter ? "chapter"
                             : lines.kind(at) == Kind::row     ? "row"
                                                               : "bank";
        out << kind + ":" + at.data().toString() +
                   (lines.kind(at) == Kind::chapter ? QStringLiteral("/%1").arg(lines.rowCount(at)) : QString());
    }
    return out;
}

// Walks the content behind the lines, not what is on screen, so rows of closed chapters are
// included while rows removed by a search or a chip are not.
QStringList rowIds(const SorvelBookMapBrowser& browser)
{
    QStringList ids;
    for (const BookMapFile& file : browser.lines()->content().files)
        for (const BookMapChapter& chapter : file.chapters)
            for (const BookMapRow& row : chapter.rows)
                ids << row.id;
    return ids;
}

// The optional point is measured from the line's top left corner; without it the click lands in
// the middle. The line must be laid out and inside the viewport, so its chapter has to be open and
// the browser shown first.
void clickLine(SorvelBookMapBrowser& browser, const QModelIndex& index, std::optional<QPoint> at = std::nullopt)
{
    SorvelBookMapTree* tree = browser.tree();
    const QRect rect = tree->lineRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at ? rect.topLeft() + *at : rect.center());
}

// ---- texts ----

TEST_F(BookMapBrowserTest, RowTagsStatesAndPages)
{
    // Weekday and month names come from the locale, so it is fixed here to keep "Tue, Mar 5" the
    // same on every machine.
    const testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    BookMapRow row("r", "Cells", 2, CoverageMapState::read, true, CoverageUnitHold{{}, QString("2024-03-05")},
                   QString("2024-03-09"), true, true, std::nullopt, 0, 1);
    const QList<SorvelBookMapText::Tag> tags = SorvelBookMapText::tags(row, QTimeZone::utc());
    // The order of the tags is part of the expectation, as the accessible value joins them in this
    // order. Only the "today" tag has its last member set.
    EXPECT_EQ(tags, (QList<SorvelBookMapText::Tag>{{"today", "Today", true},
                                                   {"held", "Held until Tue, Mar 5", false},
                                                   {"by", "By Mar 9", false},
                                                   {"focus", "In focus", false}}));
    // Being due is not a tag: it joins the state with a middle dot, and the tags follow after
    // commas.
    EXPECT_EQ(SorvelBookMapText::rowAccessibleValue(row, tags),
              "Read \u00B7 Due, Today, Held until Tue, Mar 5, By Mar 9, In focus");

    // A hold without a day, whatever its kind; a day key that does not split into three numbers.
    row.held = CoverageUnitHold{CoverageUnitHold::Kind::buried, std::nullopt};
    row.finishBy = QStringLiteral("2024-13");
    // With both flags off, just the hold and the finish day are left. The hold reads "Suspended"
    // for want of a day, and the malformed key is shown as it stands.
    row.inToday = row.inFocus = false;
    EXPECT_EQ(SorvelBookMapText::tags(row, QTimeZone::utc()),
              (QList<SorvelBookMapText::Tag>{{"held", "Suspended", false}, {"by", "By 2024-13", false}}));

    // An unknown state contributes no word of its own: with due it reads "Due", without it the
    // label is empty. Without tags the accessible value must equal the label, with no stray comma.
    const struct {
        CoverageMapState state;
        bool due;
        const char* label;
    } states[] = {{CoverageMapState::new_, false, "New"},         {CoverageMapState::read, true, "Read \u00B7 Due"},
                  {CoverageMapState::checked, false, "Checked"},  {CoverageMapState::solid, false, "Solid"},
                  {CoverageMapState::unknown, true, "Due"},       {CoverageMapState::unknown, false, ""}};
    for (const auto& c : states) {
        BookMapRow plain("p", "P", 2, c.state, c.due, {}, {}, false, false, {}, {}, {});
        EXPECT_EQ(SorvelBookMapText::stateLabel(plain), c.label);
        EXPECT_EQ(SorvelBookMapText::rowAccessibleValue(plain, {}), c.label);
    }

    // The printed number wins and is shown unchanged, so 12 beats the start page 40. The start
    // page counts from zero, so 0 becomes "p. 1"; with neither there is no label.
    const struct {
        std::optional<qint64> printed, start;
        std::optional<QString> label;
    } pages[] = {{std::nullopt, 0, "p. 1"}, {12, 40, "p. 12"}, {std::nullopt, std::nullopt, std::nullopt}};
    for (const auto& c : pages)
        EXPECT_EQ(SorvelBookMapText::pageLabel(c.printed, c.start), c.label);
    EXPECT_EQ(SorvelBookMapText::pickLabel(SorvelBookMapPickMark::off), "Left out");
    EXPECT_EQ(SorvelBookMapText::pickLabel(SorvelBookMapPickMark::on), "In plan");
    // A partly picked chapter uses the same words as a fully picked one.
    EXPECT_EQ(SorvelBookMapText::pickLabel(SorvelBookMapPickMark::mixed), "In plan");
}

TEST_F(BookMapBrowserTest, ChapterSummaryBarAndHeaderValues)
{
    // The 5 read in the sentence takes in the checked and solid sections as well: 3 + 1 + 1. The
    // bar splits them again, each with its share of 48 px: 1/12 is 4 px and 3/12 is 12 px.
    const BookMapSummary summary{12, 7, 3, 1, 1, 2};
    EXPECT_EQ(SorvelBookMapText::chapterSummary(summary), "12 sections \u00B7 5 read \u00B7 2 due");
    const auto segments = SorvelBookMapText::barSegments(summary, 48);
    EXPECT_DOUBLE_EQ(segments[0], 4);  // solid
    EXPECT_DOUBLE_EQ(segments[1], 4);  // checked
    EXPECT_DOUBLE_EQ(segments[2], 12); // read
    EXPECT_EQ(SorvelBookMapText::chapterSummary({4, 0, 0, 0, 0, 0}), std::nullopt) << "every section unknown";
    // An empty summary has no total to divide by, so the widths must come out as zero.
    EXPECT_EQ(SorvelBookMapText::barSegments({}, 48), (std::array<qreal, 3>{0, 0, 0}));

    SorvelBookMapChapterHeader header;
    header.chapter.title = QStringLiteral("Cells");
    // Four sections without a known state give no summary text, which leaves "Collapsed" or
    // "Expanded" as the whole value.
    header.chapter.summary = {4, 0, 0, 0, 0, 0};
    header.chapter.rows = {BookMapRow("r", "R", 2, CoverageMapState::unknown, false, {}, {}, false, false, {}, {}, {})};
    EXPECT_EQ(header.accessibleLabel(), "Cells");
    EXPECT_EQ(header.accessibleValue(), "Collapsed");
    header.expanded = true;
    EXPECT_EQ(header.accessibleValue(), "Expanded");
    SorvelBookMapChapterHeader empty = header;
    // With no rows there is nothing to open, so the value is empty even though expanded is still
    // true.
    empty.chapter.rows.clear();
    EXPECT_EQ(empty.accessibleValue(), "");

    // Equality leaves the actions out but not whether there is a pick button.
    SorvelBookMapChapterHeader picked = header;
    picked.pickMark = SorvelBookMapPickMark::mixed;
    SorvelBookMapChapterHeader withButton = picked;
    withButton.hasPick = true;
    EXPECT_FALSE(picked == withButton);
    EXPECT_TRUE(withButton == withButton);
    // The flag puts the pick's words into the label, after the title.
    picked.includeLabels = true;
    EXPECT_EQ(picked.accessibleLabel(), "Cells, In plan");
}

// ---- toolbar ----

TEST_F(BookMapBrowserTest, ToolbarChipsCountLineAndClear)
{
    // The "all" chip leaves its count out, while the others show theirs even when it is 0.
    const struct {
        BookMapChip chip;
        qint64 count;
        const char* title;
    } titles[] = {{BookMapChip::all, 9, "All"},
                  {BookMapChip::due, 0, "Due (0)"},
                  {BookMapChip::inFocus, 3, "In focus (3)"},
                  {BookMapChip::notStarted, 4, "Not started (4)"},
                  {BookMapChip::held, 1, "Held (1)"}};
    for (const auto& c : titles)
        EXPECT_EQ(SorvelBookMapToolbar::chipTitle(c.chip, c.count), c.title);
    // Both halves are optional: the dot appears only between two present parts, and with neither
    // there is no line at all instead of an empty one.
    const struct {
        std::optional<qint64> shown, picked;
        std::optional<QString> line;
    } lines[] = {{12, 3, "12 of 40 sections \u00B7 3 selected"},
                 {12, std::nullopt, "12 of 40 sections"},
                 {std::nullopt, 3, "3 selected"},
                 {std::nullopt, std::nullopt, std::nullopt}};
    for (const auto& c : lines)
        EXPECT_EQ(SorvelBookMapToolbar::countLine(c.shown, 40, c.picked), c.line);

    SorvelBookMapToolbar toolbar;
    SorvelBookMapToolbar::State state;
    state.chips = {BookMapChip::all};
    state.chip = BookMapChip::all;
    state.counts.due = 2;
    state.offersExpandAll = true; // without Collapse all neither is drawn
    toolbar.setState(state);
    toolbar.show();
    // Hidden controls still exist and can be found by name, so the checks ask whether each would
    // show within the toolbar.
    EXPECT_FALSE(toolbar.findChild<QAbstractButton*>("bookMap.filter.all")->isVisibleTo(&toolbar)) << "one chip: no row";
    EXPECT_FALSE(toolbar.findChild<QAbstractButton*>("bookMap.expandAll")->isVisibleTo(&toolbar));
    // The same toolbar takes a second state, which must bring the chip row back and move the
    // checked mark to "due".
    state.chips = {BookMapChip::all, BookMapChip::due};
    state.chip = BookMapChip::due;
    toolbar.setState(state);
    auto* due = toolbar.findChild<QAbstractButton*>("bookMap.filter.due");
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(due->isVisibleTo(&toolbar));
    EXPECT_TRUE(due->isChecked());
    EXPECT_EQ(due->text(), "Due (2)");

    QSignalSpy edits(&toolbar, &SorvelBookMapToolbar::queryEdited);
    QSignalSpy chips(&toolbar, &SorvelBookMapToolbar::chipChosen);
    auto* clear = toolbar.findChild<QAbstractButton*>("bookMap.search.clear");
    EXPECT_FALSE(clear->isVisibleTo(&toolbar));
    QTest::keyClick(toolbar.searchField(), Qt::Key_C);
    EXPECT_TRUE(clear->isVisibleTo(&toolbar));
    clear->click();
    EXPECT_EQ(toolbar.searchField()->text(), "");
    // One edit comes from the typed letter and one from Clear, which reports the empty text like
    // any other edit.
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits.last().first().toString(), "");
    EXPECT_TRUE(chips.isEmpty()) << "clearing the search keeps the chip";
    EXPECT_EQ(toolbar.state().chip, BookMapChip::due);
}

// ---- picking ----

TEST_F(BookMapBrowserTest, PickMarksAndTogglesFollowTheShownRows)
{
    // Collects every set a pick reports. The checks take entries off the end, so a later isEmpty
    // proves that nothing was reported since the last one taken.
    QList<QSet<QString>> changes;
    // The callback only records. The pick does not change its own selection, which is why the test
    // assigns selected by hand before the second toggle.
    const auto pickOf = [&](QSet<QString> selected, SorvelBookMapPick::Granularity granularity) {
        return SorvelBookMapPick{granularity, std::move(selected), [&](const QSet<QString>& ids) { changes << ids; }};
    };
    const BookMap map = chaptersOf({3, 5});
    const BookMapFile& file = map.files[0];
    SorvelBookMapPick pick = pickOf({"u0_1"}, SorvelBookMapPick::Granularity::section);
    EXPECT_EQ(pick.chapterMark(file.chapters[0], file), SorvelBookMapPickMark::mixed);
    // One of three rows is picked, so the chapter is mixed, and toggling a mixed chapter fills it
    // up instead of clearing it.
    pick.toggleChapter(file.chapters[0], file);
    EXPECT_EQ(changes.takeLast(), (QSet<QString>{"u0_0", "u0_1", "u0_2"})) << "the whole set, once";
    pick.selected = {"u0_0", "u0_1", "u0_2"};
    // With all three picked, the same call goes the other way and reports an empty set.
    pick.toggleChapter(file.chapters[0], file);
    EXPECT_EQ(changes.takeLast(), QSet<QString>{});
    pick.apply({}, true);
    EXPECT_EQ(changes.takeLast(), pick.selected) << "also when nothing changes";

    // A search that leaves two of the second chapter's five rows.
    SorvelBookMapBrowser browser(map, SorvelBookMapMode::pick, "p", QTimeZone::utc(),
                                 pickOf({"u1_1"}, SorvelBookMapPick::Granularity::section));
    BookMap searched = map;
    // The shown chapter holds u1_1 and u1_3. One of these two is picked, so it is mixed, and the
    // toggle adds u1_3 while leaving the three hidden rows unpicked.
    searched.files[0].chapters[1].rows = {map.files[0].chapters[1].rows[1], map.files[0].chapters[1].rows[3]};
    EXPECT_EQ(browser.pick()->chapterMark(searched.files[0].chapters[1], searched.files[0]), SorvelBookMapPickMark::mixed);
    browser.pick()->toggleChapter(searched.files[0].chapters[1], searched.files[0]);
    EXPECT_EQ(changes.takeLast(), (QSet<QString>{"u1_1", "u1_3"}));

    // Chapters: only those with both pages have a box; waiting files have no row boxes.
    SorvelBookMapPick chapters = pickOf({}, SorvelBookMapPick::Granularity::chapter);
    BookMapChapter open = file.chapters[0];
    // Removing the end page takes the box away, so the mark is absent, not off, and toggling the
    // chapter reports nothing.
    open.endPage.reset();
    EXPECT_EQ(chapters.chapterMark(open, file), std::nullopt);
    EXPECT_EQ(chapters.rowMark(file.chapters[0].rows[0], file), std::nullopt);
    chapters.toggleChapter(open, file);
    EXPECT_TRUE(changes.isEmpty());
    BookMapFile waiting = file;
    // The same pick gave boxes for this file a moment ago; the chapter source alone takes them
    // away, for the mark and for the toggle.
    waiting.chapterSource = BookMapChapterSource::wait;
    EXPECT_EQ(pick.rowMark(file.chapters[0].rows[0], waiting), std::nullopt);
    pick.toggleRow(file.chapters[0].rows[0], waiting);
    EXPECT_TRUE(changes.isEmpty());
}

// ---- the browser ----

TEST_F(BookMapBrowserTest, FilesChaptersAndFlatRows)
{
    QList<QString> opened;
    // The callback receives the file along with the row, and the test records both, so a row
    // opened with the wrong file would show up in the list.
    SorvelBookMapBrowser browser(sampleMap(), SorvelBookMapMode::browse, QStringLiteral("s1"), QTimeZone::utc(),
                                 std::nullopt, [&](const BookMapFile& file, const BookMapRow& row) {
                                     opened << file.fileHash + "/" + row.id;
                                 });
    EXPECT_EQ(browser.objectName(), "bookMap.browser.s1");
    EXPECT_EQ(browser.tree()->objectName(), "bookMap");
    EXPECT_EQ(browser.tree()->accessibleName(), "Sections");
    // This reference is used again after setMap below, so the browser has to keep one model object
    // for its whole life and refill it, not replace it.
    SorvelBookMapItemModel& lines = *browser.lines();
    // Four chapters: only the first with an unread row opens; the flat file's rows sit at the top.
    EXPECT_EQ(topLines(lines), (QStringList{"heading:Anatomy", "note:No contents page found. Sections follow the headings in the file.",
                                            "chapter:A/1", "chapter:B/1", "chapter:C/2", "chapter:D/1", "heading:Document",
                                            "note:No contents page found. Sections follow the headings in the file.",
                                            "row:Section x", "row:Section y"}));
    // Chapter C starts on page 3 and holds the one new section, which makes "h:p3" the default.
    EXPECT_EQ(browser.openChapters(), QSet<QString>{"h:p3"});
    EXPECT_TRUE(browser.tree()->isExpanded(lines.chapterIndex("h:p3")));
    EXPECT_FALSE(browser.tree()->isExpanded(lines.chapterIndex("h:p1")));
    // Indentation tells a row inside a chapter from one standing directly under its file.
    EXPECT_TRUE(lines.rowLine(lines.rowIndex("c2")).indented);
    EXPECT_FALSE(lines.rowLine(lines.rowIndex("y")).indented);
    EXPECT_EQ(lines.rowIndex("c2").data(SorvelBookMapItemModel::identifierRole), "bookMap.row.c2");
    EXPECT_EQ(lines.rowIndex("c2").data(Qt::AccessibleDescriptionRole), "Read");
    EXPECT_EQ(lines.chapterIndex("h:p3").data(Qt::AccessibleDescriptionRole), "Expanded");

    // Header taps open and close; row taps open the row with its file, by mouse and by key.
    browser.resize(420, 700);
    browser.show();
    // Clicks are aimed at line positions, so the window has to be up and laid out before the first
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // The chapter is opened first because row "a" has no place on screen while it is closed.
    clickLine(browser, lines.chapterIndex("h:p1"));
    EXPECT_TRUE(browser.isChapterExpanded("h:p1"));
    clickLine(browser, lines.rowIndex("a"));
    browser.tree()->setFocus();
    // Return acts on the current line, and the row in the flat file must report that file's hash,
    // "f".
    browser.tree()->setCurrentIndex(lines.rowIndex("y"));
    QTest::keyClick(browser.tree(), Qt::Key_Return);
    EXPECT_EQ(opened, (QList<QString>{"h/a", "f/y"}));
    browser.tree()->setCurrentIndex(lines.chapterIndex("h:p1"));
    QTest::keyClick(browser.tree(), Qt::Key_Left);
    EXPECT_FALSE(browser.isChapterExpanded("h:p1"));
    // A second press must not toggle the chapter open again: Left closes and never opens.
    QTest::keyClick(browser.tree(), Qt::Key_Left);
    EXPECT_FALSE(browser.isChapterExpanded("h:p1")) << "Left on a closed chapter changes nothing";

    // A single file has no heading.
    BookMap one = sampleMap();
    // Removing the flat file leaves one file, so the list starts with the note where the heading
    // stood.
    one.files.removeLast();
    browser.setMap(one);
    EXPECT_EQ(lines.kind(lines.index(0, 0)), Kind::note);
}

TEST_F(BookMapBrowserTest, OpenChaptersAreStoredAsV1Lines)
{
    // Declared before the store, so the folder outlives everything that writes into it.
    QTemporaryDir folder;
    const auto preferences = std::make_shared<UserDefaultsStore>(folder.filePath("prefs.json"));
    // The preference key is the browser's openKey "s" behind a fixed prefix.
    const PreferenceKey key{"bookMap.open.s"};
    // Each call builds a new browser over the same store, which plays the part of leaving the map
    // and coming back.
    const auto browserOf = [&](BookMap map) {
        return std::make_unique<SorvelBookMapBrowser>(SorvelBookMapBrowser::Inputs{
            .map = std::move(map), .openKey = "s", .timeZone = QTimeZone::utc(), .preferences = preferences});
    };
    // Nothing stored: three chapters all open, four or more by the map's default.
    EXPECT_EQ(browserOf(chaptersOf({1, 1, 1}))->openChapters(), (QSet<QString>{"k:p0", "k:p1", "k:p2"}));
    EXPECT_EQ(browserOf(sampleMap())->openChapters(), QSet<QString>{"h:p3"});
    // Building a browser must not write, or the default of the moment would be frozen as if the
    // user had chosen it.
    EXPECT_FALSE(preferences->string(key)) << "the default is never written by itself";

    auto browser = browserOf(chaptersOf({1, 1, 1, 1}));
    // The default already has "k:p0" open, and the two taps add to it. The stored lines come out
    // sorted, not in the order of the taps.
    browser->tapChapter("k:p3");
    browser->tapChapter("k:p1");
    EXPECT_EQ(preferences->string(key), "v1\nk:p0\nk:p1\nk:p3");
    browser->collapseAll();
    // A header with no ids means that everything was closed, which is not the same as nothing
    // stored: the next browser must not fall back to its default.
    EXPECT_EQ(preferences->string(key), "v1");
    EXPECT_TRUE(browserOf(chaptersOf({1, 1, 1, 1}))->openChapters().isEmpty()) << "closed stays closed";
    browser->expandAll();
    EXPECT_EQ(preferences->string(key), "v1\nk:p0\nk:p1\nk:p2\nk:p3");

    // Another format falls back to the default; unknown ids open nothing and stay until the next write.
    for (const QString& stored : {QStringLiteral("k:p2\nk:p3"), QStringLiteral("V1\nk:p2"), QString()}) {
        // The first value has no version line, the second has a capital V, and the third is a null
        // string.
        preferences->setString(key, stored);
        EXPECT_EQ(browserOf(chaptersOf({1, 1, 1, 1}))->openChapters(), QSet<QString>{"k:p0"}) << stored.toStdString();
    }
    // The blank line is skipped and "gone" matches no chapter. It is still carried in the open
    // set, so the tap on "k:p0" writes it back, sorted among the others, without the blank line.
    preferences->setString(key, "v1\n\ngone\nk:p2");
    auto kept = browserOf(chaptersOf({1, 1, 1, 1}));
    EXPECT_TRUE(kept->isChapterExpanded("k:p2"));
    kept->tapChapter("k:p0");
    EXPECT_EQ(preferences->string(key), "v1\ngone\nk:p0\nk:p2");
    EXPECT_EQ(SorvelBookMapBrowser::openFromStored("v1"), QSet<QString>{});
}

TEST_F(BookMapBrowserTest, SearchFollowsTypingAfter120MillisecondsOnTheClock)
{
    const auto clock = std::make_shared<ManualClock>();
    // Set before the browser exists, so its search wait sleeps on this clock and time moves only
    // when the test advances it.
    ThemeEnvironment::shared().setClock(clock);
    SorvelBookMapBrowser browser(sampleMap(), SorvelBookMapMode::browse, "s", QTimeZone::utc());
    browser.show();
    QLineEdit* search = browser.toolbar()->searchField();
    EXPECT_EQ(search->objectName(), "bookMap.search");
    EXPECT_EQ(search->placeholderText(), "Search sections");
    // The wait of the last keystroke, once the earlier (cancelled) ones have ended.
    const auto lastWait = [&] {
        // Each keystroke starts a wait and cancels the one before, so six letters may leave
        // sleepers that are still finishing. The count must reach 1 and still be 1 after
        // everything has settled; otherwise advancing the clock could wake the wrong wait.
        const bool one = processEventsUntil([&] { return clock->sleeperCount() == 1; });
        sorvel::testing::settleOrFail();
        return one && clock->sleeperCount() == 1;
    };
    QTest::keyClicks(search, "resume");
    // The query follows the field at once, while the needle, which does the filtering, is still
    // empty.
    EXPECT_EQ(browser.query(), "resume");
    EXPECT_TRUE(browser.needle().isEmpty());
    ASSERT_TRUE(lastWait());
    // Stops one millisecond short and settles, so that a search running early would show; the next
    // step of 1 ms completes the 120.
    clock->advance(std::chrono::milliseconds(119));
    sorvel::testing::settleOrFail();
    EXPECT_TRUE(browser.needle().isEmpty()) << "not before 120 ms";
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return browser.needle() == "resume"; }));
    // Accents are ignored in the match, so "resume" finds the section titled with them and nothing
    // else.
    EXPECT_EQ(rowIds(browser), QStringList{"a"}) << "Résumé";
    EXPECT_EQ(browser.toolbar()->state().shown, 1);

    const auto searchFor = [&](const QString& text) {
        browser.setQuery(text);
        // An empty query takes effect without a wait, so waiting for a sleeper here would find
        // none.
        if (!text.isEmpty()) {
            lastWait();
            clock->advance(std::chrono::milliseconds(120));
            processEventsUntil([&] { return browser.needle() == text; });
        }
    };
    searchFor("RESUME");
    // Case is ignored as well: the capitals give the same single row.
    EXPECT_EQ(rowIds(browser), QStringList{"a"});
    // A word only in a chapter's title keeps all its rows.
    browser.setMap(chaptersOf({2, 3}));
    // No row title contains these words, as rows are called "Topic 1.0" and so on. The match on
    // the chapter title keeps its three rows, and the other chapter disappears.
    searchFor("chapter 1");
    EXPECT_EQ(rowIds(browser), (QStringList{"u1_0", "u1_1", "u1_2"}));
    browser.setMap(sampleMap());
    // Clearing applies at once.
    searchFor("");
    EXPECT_TRUE(browser.needle().isEmpty());
    // Five sections in the chaptered file and two in the flat one.
    EXPECT_EQ(rowIds(browser).size(), 7);

    // Only spaces: nothing is filtered, but it counts as a search.
    searchFor("   ");
    EXPECT_EQ(rowIds(browser).size(), 7);
    EXPECT_TRUE(browser.isFiltering());
    EXPECT_TRUE(browser.isChapterExpanded("h:p1")) << "every chapter with rows is open";
    // While filtering, the open state is decided by the search, so the tap must neither close the
    // chapter nor be remembered for later.
    browser.tapChapter("h:p1");
    EXPECT_TRUE(browser.isChapterExpanded("h:p1")) << "header taps change nothing";
    EXPECT_FALSE(browser.toolbar()->state().offersExpandAll);
    // The user's own open set is untouched by the search that opened everything for the moment.
    EXPECT_EQ(browser.openChapters(), QSet<QString>{"h:p3"});
}

TEST_F(BookMapBrowserTest, ChipsPerModeAndTheNoMatchState)
{
    BookMap planned = chaptersOf({2, 2}, true);
    // The row and the count are changed by hand after the build, so both must be kept in step.
    planned.files[0].chapters[0].rows[0].due = true;
    planned.counts.due = 1;
    BookMap waiting = planned;
    waiting.files[0].chapterSource = BookMapChapterSource::wait;
    const auto all = BookMapModel::chips();
    const QList<BookMapChip> two{BookMapChip::all, BookMapChip::notStarted};
    // The full set of chips needs browse mode with the planner on; picking sections, or browsing
    // without the planner, leaves two. Picking whole chapters, wait mode and a map whose files are
    // all waiting have neither chips nor a shown count.
    const struct {
        const char* name;
        BookMap map;
        SorvelBookMapMode mode;
        std::optional<SorvelBookMapPick> pick;
        QList<BookMapChip> chips;
        bool counts;
    } cases[] = {{"browse, planner on", planned, SorvelBookMapMode::browse, {}, all, true},
                 {"browse, planner off", chaptersOf({2, 2}), SorvelBookMapMode::browse, {}, two, true},
                 {"pick", planned, SorvelBookMapMode::pick, SorvelBookMapPick{}, two, true},
                 {"pick chapters", planned, SorvelBookMapMode::pick,
                  SorvelBookMapPick{SorvelBookMapPick::Granularity::chapter}, {}, false},
                 {"every file waiting", waiting, SorvelBookMapMode::browse, {}, {}, false},
                 {"wait mode", planned, SorvelBookMapMode::wait, {}, {}, false}};
    for (const auto& c : cases) {
        SorvelBookMapBrowser browser(c.map, c.mode, "m", QTimeZone::utc(), c.pick);
        EXPECT_EQ(browser.chips(), c.chips) << c.name;
        EXPECT_EQ(browser.toolbar()->state().shown.has_value(), c.counts) << c.name;
    }

    SorvelBookMapBrowser browser(planned, SorvelBookMapMode::browse, "m", QTimeZone::utc());
    browser.show();
    auto* due = browser.findChild<QAbstractButton*>("bookMap.filter.due");
    ASSERT_NE(due, nullptr);
    QTest::mouseClick(due, Qt::LeftButton);
    // The chip takes effect with the click, without the wait that typing has.
    EXPECT_EQ(browser.chip(), BookMapChip::due);
    EXPECT_EQ(rowIds(browser), QStringList{"u0_0"});
    EXPECT_TRUE(browser.findChild<QAbstractButton*>("bookMap.filter.due")->isChecked());
    // A chip alone counts as filtering, so collapsing is not offered.
    EXPECT_FALSE(browser.toolbar()->state().offersCollapseAll);
    // No new sections: nothing matches; Clear brings the whole map back at once.
    QTest::mouseClick(browser.findChild<QAbstractButton*>("bookMap.filter.notStarted"), Qt::LeftButton);
    // The due row is also the one unread row of this map, so the second chip shows the same row;
    // the typed text is what empties the list.
    EXPECT_EQ(rowIds(browser), QStringList{"u0_0"});
    QTest::keyClicks(browser.toolbar()->searchField(), "zzz");
    ASSERT_TRUE(processEventsUntil([&] { return browser.needle() == "zzz"; }));
    EXPECT_EQ(browser.chip(), BookMapChip::notStarted);
    QWidget* noMatch = browser.findChild<QWidget*>("bookMap.noMatch");
    // The message takes the place of the list: exactly one of the two is showing.
    EXPECT_TRUE(noMatch->isVisibleTo(&browser));
    EXPECT_FALSE(browser.tree()->isVisibleTo(&browser));
    QTest::mouseClick(browser.findChild<QAbstractButton*>("bookMap.clear"), Qt::LeftButton);
    // Clear here resets chip, query and field together, unlike the toolbar's own clear button,
    // which keeps the chip.
    EXPECT_EQ(browser.chip(), BookMapChip::all);
    EXPECT_EQ(browser.query(), "");
    EXPECT_EQ(browser.toolbar()->searchField()->text(), "");
    EXPECT_EQ(rowIds(browser).size(), 4);
    EXPECT_FALSE(noMatch->isVisibleTo(&browser));
}

TEST_F(BookMapBrowserTest, WaitModeSearchBoxChapterPagesNotesBankAndNotice)
{
    // Chapters known only by their contents, while the file is prepared.
    const auto waitingMap = [](int chapters, int sections) {
        // Filled in by hand, not by BookMapModel::build, so the summary and the total count have
        // to be set here too. Chapters are ten pages long, which makes chapter 1 "w:p10" with
        // pages 10 to 19, and all sections go into the first chapter, so at least one chapter is
        // needed.
        BookMap map;
        BookMapFile file;
        file.fileHash = "w";
        file.chapterSource = BookMapChapterSource::wait;
        file.note = BookMapNote::waiting;
        for (int c = 0; c < chapters; ++c) {
            BookMapChapter chapter;
            chapter.id = QStringLiteral("w:p%1").arg(c * 10);
            chapter.title = QStringLiteral("Part %1").arg(c);
            chapter.startPage = c * 10;
            chapter.endPage = c * 10 + 9;
            file.chapters.append(chapter);
        }
        for (int s = 0; s < sections; ++s)
            file.chapters[0].rows.append(BookMapRow(QStringLiteral("w:r%1").arg(s), "S", 2, CoverageMapState::unknown,
                                                    false, {}, {}, false, false, {}, s, s));
        file.chapters[0].summary = BookMapModel::summarize(file.chapters[0].rows);
        map.counts.all = sections;
        map.files = {file};
        map.progressKnown = false;
        return map;
    };
    // These two lines mark the threshold: with ten chapters, 30 sections show no search box and 31
    // do.
    EXPECT_FALSE(SorvelBookMapBrowser(waitingMap(10, 30), SorvelBookMapMode::wait, "w", QTimeZone::utc()).showsSearch());
    EXPECT_TRUE(SorvelBookMapBrowser(waitingMap(10, 31), SorvelBookMapMode::wait, "w", QTimeZone::utc()).showsSearch());

    QList<BookMapRow> opened;
    const auto onOpen = [&](const BookMapFile&, const BookMapRow& row) { opened << row; };
    BookMap map = waitingMap(3, 1);
    // Chapter "w:p20" loses its start page, so it cannot be opened as pages; the tap further down
    // must do nothing.
    map.files[0].chapters[2].startPage.reset();
    SorvelBookMapBrowser browser(map, SorvelBookMapMode::wait, "w", QTimeZone::utc(), std::nullopt, onOpen);
    browser.tapChapter("w:p10");
    ASSERT_EQ(opened.size(), 1);
    // In wait mode a tap hands the chapter over as if it were a row: its own id and title, level
    // 1, no progress, and its pages 10 to 19.
    EXPECT_EQ(opened[0], BookMapRow("w:p10", "Part 1", 1, CoverageMapState::unknown, false, {}, {}, false, false,
                                    std::nullopt, 10, 19));
    browser.tapChapter("w:p20"); // no start page
    // The same tap in browse mode opens or closes the chapter and does not call the callback, so
    // the count stays at 1.
    SorvelBookMapBrowser(map, SorvelBookMapMode::browse, "w", QTimeZone::utc(), std::nullopt, onOpen).tapChapter("w:p10");
    EXPECT_EQ(opened.size(), 1);
    const QModelIndex note = browser.lines()->index(0, 0);
    EXPECT_EQ(note.data(SorvelBookMapItemModel::identifierRole), "bookMap.note.w");
    EXPECT_EQ(note.data().toString(), "Sections and their progress show when the file is ready.");
    EXPECT_FALSE(browser.findChild<QWidget*>("bookMap.behind")->isVisibleTo(&browser)) << "not while waiting";
    // The same map in browse mode does show the notice, so it is the mode that hides it above.
    SorvelBookMapBrowser behind(map, SorvelBookMapMode::browse, "w", QTimeZone::utc());
    EXPECT_TRUE(behind.findChild<QWidget*>("bookMap.behind")->isVisibleTo(&behind));

    // A bank of nothing shows an empty bar; its line goes while filtering.
    BookMap banked = chaptersOf({2, 2});
    banked.files[0].bank = BookMapBank{0, 0};
    SorvelBookMapBrowser bank(banked, SorvelBookMapMode::browse, "b", QTimeZone::utc());
    // The bank is drawn as well as read, because a bar for 0 of 0 has no total to divide by.
    bank.resize(400, 400);
    (void)render(bank);
    const QModelIndex last = bank.lines()->index(bank.lines()->rowCount() - 1, 0);
    EXPECT_EQ(last.data(SorvelBookMapItemModel::identifierRole), "bookMap.bank.k");
    EXPECT_EQ(last.data().toString(), "0 of 0 question sets done");
    bank.setChip(BookMapChip::notStarted);
    EXPECT_FALSE(topLines(*bank.lines()).join(",").contains("bank:"));
}

TEST_F(BookMapBrowserTest, PickingByMouseUnderAFilter)
{
    QList<QSet<QString>> changes;
    // This object is kept and changed later: the browser reports a new set, and the test plays the
    // embedder by storing it here and calling setPick.
    SorvelBookMapPick pick{SorvelBookMapPick::Granularity::section, {"u0_0"},
                           [&](const QSet<QString>& ids) { changes << ids; }};
    // Four chapters, so only the first one starts open. The open callback fails the test, since in
    // pick mode a click on a row must pick and not open.
    SorvelBookMapBrowser browser(chaptersOf({3, 5, 1, 1}), SorvelBookMapMode::pick, "p", QTimeZone::utc(), pick,
                                 [&](const BookMapFile&, const BookMapRow&) { ADD_FAILURE() << "a pick never opens"; });
    browser.resize(420, 700);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    EXPECT_EQ(browser.toolbar()->state().pickCount, 1);
    SorvelBookMapItemModel& lines = *browser.lines();
    const QModelIndex first = lines.chapterIndex("k:p0");
    // One of the chapter's three rows is picked, which the model shows as a partial check.
    EXPECT_EQ(first.data(Qt::CheckStateRole), Qt::PartiallyChecked);
    ASSERT_TRUE(browser.isChapterExpanded("k:p0"));
    clickLine(browser, lines.rowIndex("u0_1"));
    // The report holds the old selection plus the clicked row, as a full set and not as a
    // difference.
    EXPECT_EQ(changes.takeLast(), (QSet<QString>{"u0_0", "u0_1"}));
    EXPECT_TRUE(browser.isChapterExpanded("k:p0")) << "a row tap leaves the chapter open";

    // The embedder passes the new set back: only the lines whose values changed are redrawn (the
    // chapter stays mixed).
    const auto redrawnBy = [&](QSet<QString> selected) {
        // The spy is made anew for each call, so it sees the signals of this one setPick. Each
        // signal is named by its first index, so the list shows one id per changed line.
        QSignalSpy redrawn(&lines, &QAbstractItemModel::dataChanged);
        pick.selected = std::move(selected);
        browser.setPick(pick);
        QStringList changed;
        for (const QList<QVariant>& signal : redrawn)
            changed << signal.first().toModelIndex().data(SorvelBookMapItemModel::identifierRole).toString();
        return changed;
    };
    // The chapter was mixed with one row and is still mixed with two, so its header has nothing
    // new to draw.
    EXPECT_EQ(redrawnBy({"u0_0", "u0_1"}), QStringList{"bookMap.row.u0_1"});
    EXPECT_EQ(browser.toolbar()->state().pickCount, 2);
    // Giving the same set again must not redraw anything.
    EXPECT_EQ(redrawnBy({"u0_0", "u0_1"}), QStringList{});

    // The header's box picks; the rest of the header opens and closes.
    const QRect header = browser.tree()->lineRect(first);
    // The box is worked out for a header at the origin, so its centre is already relative to the
    // line, as clickLine expects.
    const QRectF box = *lines.headerLine(first).pickRect(QRectF(0, 0, header.width(), header.height()));
    clickLine(browser, first, box.center().toPoint());
    EXPECT_EQ(changes.takeLast(), (QSet<QString>{"u0_0", "u0_1", "u0_2"})) << "a mixed chapter picks all";
    // The third row completes the chapter, so this time the header goes from mixed to checked and
    // is redrawn together with the row.
    EXPECT_EQ(redrawnBy({"u0_0", "u0_1", "u0_2"}), (QStringList{"bookMap.chapter.k:p0", "bookMap.row.u0_2"}));
    clickLine(browser, first, box.center().toPoint());
    EXPECT_EQ(changes.takeLast(), QSet<QString>{}) << "all three were on";
    // This point is 30 px in from the right edge, away from the box, so the click closes the
    // chapter and reports no pick.
    clickLine(browser, first, QPoint(header.width() - 30, header.height() / 2));
    EXPECT_FALSE(browser.isChapterExpanded("k:p0"));
    EXPECT_TRUE(changes.isEmpty());

    // Under a search the chapter's box counts and toggles the shown rows only.
    browser.setPick(SorvelBookMapPick{SorvelBookMapPick::Granularity::section, {"u1_1"},
                                      [&](const QSet<QString>& ids) { changes << ids; }});
    browser.setChip(BookMapChip::notStarted); // every row is read: nothing shown
    browser.setChip(BookMapChip::all);
    browser.setQuery("Topic 1.1");
    ASSERT_TRUE(processEventsUntil([&] { return browser.needle() == "Topic 1.1"; }));
    EXPECT_EQ(rowIds(browser), QStringList{"u1_1"});
    // "Topic 1.1" leaves one of the chapter's five rows, and that one is picked, so the box is
    // fully checked although the four hidden rows are not.
    EXPECT_EQ(lines.chapterIndex("k:p3").data(Qt::CheckStateRole), Qt::Checked);
    browser.tapChapterPick("k:p3");
    // The shown row was on, so the toggle removes it and reports an empty set.
    EXPECT_EQ(changes.takeLast(), QSet<QString>{});
}

TEST_F(BookMapBrowserTest, TheTopChaptersHeaderIsPinnedAndTakesClicks)
{
    // Eighty rows cannot fit into 500 px, so there is something to scroll.
    SorvelBookMapBrowser browser(chaptersOf({40, 40}), SorvelBookMapMode::browse, "pin", QTimeZone::utc());
    browser.resize(420, 500);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    browser.expandAll();
    SorvelBookMapTree* tree = browser.tree();
    // At the top the chapter's own header is still in view, so no copy of it is pinned.
    EXPECT_FALSE(tree->pinnedHeader()) << "nothing scrolled yet";
    // Row 20 of the first chapter at the top edge pushes that chapter's header out of view, which
    // is when it gets pinned.
    tree->scrollTo(browser.lines()->rowIndex("u0_20"), QAbstractItemView::PositionAtTop);
    const auto pinned = tree->pinnedHeader();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->chapter, browser.lines()->chapterIndex("k:p0"));
    EXPECT_EQ(pinned->rect.top(), 0);
    (void)render(browser); // draws the pinned header over the rows
    // The point lies inside the pinned header with a scrolled row beneath it, so the click must be
    // taken before it reaches the line lookup for rows.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(200, pinned->rect.height() / 2));
    EXPECT_FALSE(browser.isChapterExpanded("k:p0")) << "the click reached the pinned chapter, not the row under it";
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A search that matches nothing in a tall browser: the search field keeps its height, and the
// sentence and its Clear stand on one line right under the toolbar.
TEST_F(BookMapBrowserTest, NoMatchInATallBrowserStretchesNothing)
{
    SorvelBookMapBrowser browser(chaptersOf({2, 2}), SorvelBookMapMode::browse, "m", QTimeZone::utc());
    browser.resize(480, 700);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    // The field's parent is measured, as it is the frame around the text field that a stretched
    // layout would make taller.
    QWidget* field = browser.toolbar()->findChild<QWidget*>("bookMap.search")->parentWidget();
    const int before = field->height();
    QTest::keyClicks(browser.toolbar()->searchField(), "zzz");
    ASSERT_TRUE(processEventsUntil([&] { return browser.needle() == "zzz"; }));
    QWidget* noMatch = browser.findChild<QWidget*>("bookMap.noMatch");
    ASSERT_TRUE(processEventsUntil([&] { return noMatch->isVisible(); }));
    // Visibility can change before the layout has run, so the positions are read only after
    // everything has settled.
    sorvel::testing::settleOrFail();
    EXPECT_EQ(field->height(), before) << "the search field keeps its height";
    // The gap is the message's top minus the toolbar's bottom edge, y plus height, and may be 12
    // px at most.
    EXPECT_LE(noMatch->y() - (browser.toolbar()->y() + browser.toolbar()->height()), 12) << "right under the toolbar";
    auto* sentence = noMatch->findChild<ThemedText*>();
    auto* clear = noMatch->findChild<QAbstractButton*>("bookMap.clear");
    ASSERT_TRUE(sentence && clear);
    // The centres may differ by 2 px, which leaves room for rounding between two widgets of
    // different heights.
    EXPECT_NEAR(sentence->geometry().center().y(), clear->geometry().center().y(), 2) << "on one line";
}

// Made before it is placed, as a sheet makes it, a list as tall as its lines is measured again at
// the width it is given: its note wraps to that width and no band stays under it or the list.
TEST_F(BookMapBrowserTest, AListAsTallAsItsLinesFollowsTheWidthItIsGiven)
{
    BookMap map = chaptersOf({3});
    map.files[0].note = BookMapNote::noContents;
    QWidget holder;
    // The holder owns the layout and, once added, the browser, so neither is deleted by hand.
    auto* column = new QVBoxLayout(&holder);
    auto* browser = new SorvelBookMapBrowser(map, SorvelBookMapMode::pick, "w", QTimeZone::utc(),
                                             SorvelBookMapPick{SorvelBookMapPick::Granularity::section, {}, {}});
    // Turns the inner scrolling off before the browser is placed, so its height has to follow its
    // lines.
    browser->setScrollsItself(false);
    column->addWidget(browser);
    // The stretch takes up the spare height of the holder. Without it the layout could pull the
    // browser taller and hide a wrong height of its own.
    column->addStretch(1);
    holder.resize(560, 900);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    SorvelBookMapTree* tree = browser->tree();
    const auto lines = [&] {
        // Adds up the heights the view gives each top line and the lines inside it. The map has a
        // single chapter, which starts open, so its three rows are part of the sum.
        int sum = 0;
        for (int i = 0; i < browser->lines()->rowCount(); ++i) {
            const QModelIndex line = browser->lines()->index(i, 0);
            sum += tree->visualRect(line).height();
            for (int j = 0; j < browser->lines()->rowCount(line); ++j)
                sum += tree->visualRect(browser->lines()->index(j, 0, line)).height();
        }
        return sum;
    };
    // The second width comes after the list was already measured at the first, so a height kept
    // from before would be caught.
    for (const int width : {560, 900}) {
        holder.resize(width, 900);
        sorvel::testing::settleOrFail();
        SCOPED_TRACE(width);
        const QModelIndex note = browser->lines()->index(0, 0);
        ASSERT_EQ(browser->lines()->kind(note), Kind::note);
        // Two lines of the caption font and 8 px to spare: a note still wrapped for a much
        // narrower width would be taller.
        EXPECT_LE(tree->visualRect(note).height(), 2 * QFontMetrics(Theme::Typography::caption().font()).height() + 8)
            << "the note on one or two lines at " << tree->viewport()->width() << " px";
        // Equality is checked in both directions: a larger height would leave an empty band below,
        // a smaller one would cut lines off.
        EXPECT_EQ(tree->height(), lines()) << "as tall as its lines";
    }
}

} // namespace
} // namespace sorvel
