/*
 * Checks how a book map is built from coverage units, outlines, contents rows and page counts, and
 * how it is then searched and picked from. Small makers fill plain records, BookMapModel::build
 * turns a BookMapInput into a map, and describe writes a mapped file as one line, so a whole
 * layout can be compared as text. The early tests try the steps beneath build on their own, such
 * as search keys, page offsets and contents spans; later ones hand a built map to the filter and
 * selection calls. The last test uses seeded random input and checks placement and totals instead
 * of fixed answers. PDF pages count from 0, and both ends of a page range belong to it.
 */
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Library/BookMap.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace sorvel;

namespace {

using Source = BookMapChapterSource;
// Serves twice: describe prints it as "open", and the tests use it to push page sums to the edge
// of qint64.
constexpr qint64 maxPage = std::numeric_limits<qint64>::max();

// The title is "T " plus the id, so a search for "t focus" or a chapter named after its unit can
// be foreseen from the id alone. The map state is set to new_ because a unit without one makes the
// map's progressKnown false; tests that want that case reset it themselves.
CoverageUnit unit(const char* id, qint64 start, qint64 end, QList<QString> headings = {},
                  CoverageUnitKind kind = CoverageUnitKind::tocSection)
{
    CoverageUnit u;
    u.id = QString::fromUtf8(id);
    u.kind = kind;
    u.title = QStringLiteral("T ") + u.id;
    u.headingPath = std::move(headings);
    u.pageStart = start;
    u.pageEnd = end;
    u.mapState = CoverageMapState::new_;
    return u;
}

// A missing outline and an outline with no groups are different inputs, so the default is an empty
// optional, not an empty list.
CoverageUnitsFile file(const char* hash, QList<CoverageUnit> units, std::optional<QList<CoverageOutlineGroup>> outline = {})
{
    CoverageUnitsFile f;
    f.fileHash = QString::fromUtf8(hash);
    f.units = std::move(units);
    f.outline = std::move(outline);
    return f;
}

// The PDF page comes second here because nearly every row needs one, while the record itself lists
// title, printed page, level, PDF page. Mixing up the two orders still compiles, since both pages
// are optional integers.
BookMapContentsRow row(const char* title, std::optional<qint64> pdf, qint64 level = 1,
                       std::optional<qint64> printed = std::nullopt)
{
    return {QString::fromUtf8(title), printed, level, pdf};
}

// "id 'title' start-end: row row | ..." with "open" for the largest page and "-" for none.
QString describe(const BookMapFile& f)
{
    // The absent page is tested first, as the later branches read the value.
    const auto page = [](const std::optional<qint64>& p) {
        return !p ? QStringLiteral("-") : *p == maxPage ? QStringLiteral("open") : QString::number(*p);
    };
    QStringList chapters;
    for (const BookMapChapter& c : f.chapters) {
        QStringList rows;
        for (const BookMapRow& r : c.rows)
            rows << r.id;
        // The texts go into one arg call, which fills the markers in a single pass; with chained
        // calls a title holding "%3" would have its own text replaced.
        chapters << QStringLiteral("%1 '%2' %3-%4: %5").arg(c.id, c.title, page(c.startPage), page(c.endPage), rows.join(' '));
    }
    return chapters.join(QStringLiteral(" | "));
}

// Sets just these three fields. Planner, due ids, titles and scope stay as BookMapInput makes
// them, and a test changes them afterwards.
BookMapInput inputOf(QList<CoverageUnitsFile> files, QList<BookMapFileContents> contents = {},
                     QMap<QString, qint64> pageCounts = {})
{
    BookMapInput input;
    input.files = std::move(files);
    input.contents = std::move(contents);
    input.pageCounts = std::move(pageCounts);
    return input;
}

} // namespace

TEST(BookMapRecords, ContentsRowsFromAFirstLook)
{
    using Row = SetFileFirstLook::Row;
    SetFileFirstLook look;
    look.book = SetFileFirstLook::Book{};
    // Each row tries one rule: a title is trimmed and a blank one drops its row; level 2 stays
    // while 0, 3 and a missing level become 1; a PDF page stays if it lies in the book. With 100
    // pages the last page is 99, so Anatomy keeps 99 while Bones at 100 and Joints at -1 keep
    // their rows but lose their pages.
    look.book->rows = QList<Row>{
        {QStringLiteral("  Anatomy \n"), 1, 0, 99}, {QStringLiteral(" \n "), 2, 2, 3}, {QStringLiteral("Bones"), 3, 2, 100},
        {QStringLiteral("Joints"), 4, 3, -1},       {QStringLiteral("Skin"), 5, std::nullopt, 0},
        {QStringLiteral("Hair"), 6, 1, std::nullopt},
    };
    look.pageCount = 100;
    const QList<BookMapContentsRow> expected{row("Anatomy", 99, 1, 1), row("Bones", std::nullopt, 2, 3),
                                             row("Joints", std::nullopt, 1, 4), row("Skin", 0, 1, 5),
                                             row("Hair", std::nullopt, 1, 6)};
    EXPECT_EQ(BookMapModel::contentsRows(look), expected);
    // Without a count the upper bound goes but the lower one holds: Bones gets its 100 back and
    // Joints at -1 still has no page. The blank row is gone, so Bones is at index 1 and Joints at
    // 2.
    look.pageCount.reset(); // any page of 0 or more stays
    EXPECT_EQ(BookMapModel::contentsRows(look)[2].pdfPage, std::nullopt);
    EXPECT_EQ(BookMapModel::contentsRows(look)[1].pdfPage, 100);
    EXPECT_TRUE(BookMapModel::contentsRows(SetFileFirstLook{}).isEmpty());
}

TEST(BookMapRecords, SearchKeysChipsCountsAndEquality)
{
    // One side writes its first accent as a separate combining mark and the other its second, so
    // the keys agree only if composed and decomposed letters fold alike.
    EXPECT_EQ(BookMapModel::searchKey(QStringLiteral("U\u0308ber  \u00C9COLE")), BookMapModel::searchKey("\u00FCber  e\u0301cole"));
    // The key keeps spaces at the ends; trimming a query is left to the filter.
    EXPECT_EQ(BookMapModel::searchKey(QStringLiteral(" \u00DCber ")), " uber ");
    for (const QString& text : {QStringLiteral("Ǆ ΣΑΣ ﬁ"), QStringLiteral("İ\u20DD한")})
        EXPECT_EQ(BookMapModel::searchKey(text), text::foldedForSearch(text)); // the ICU-checked library key
    EXPECT_EQ(BookMapRow("u", "Ça Va", 2, CoverageMapState::new_, false, {}, {}, false, false, {}, {}, {}).searchKey(), "ca va");

    QStringList raws;
    for (const BookMapChip chip : BookMapModel::chips())
        raws << toRaw(chip);
    // The order counts as well as the names, since the count check below works from each chip's
    // place in this list.
    EXPECT_EQ(raws, (QStringList{"all", "due", "inFocus", "notStarted", "held"}));
    EXPECT_EQ(fromRaw<BookMapChip>(u"notStarted"), BookMapChip::notStarted);
    EXPECT_EQ(fromRaw<BookMapChip>(u"All"), std::nullopt);
    EXPECT_EQ(fromRaw<BookMapNote>(u"noContentsYet"), BookMapNote::noContentsYet);
    EXPECT_EQ(fromRaw<BookMapChapterSource>(u"flat"), Source::flat);
    // Falling values give each chip a number of its own: notStarted is at index 3, so its count
    // must be 5 - 3 = 2. A chip wired to the wrong field would show at once.
    const BookMapCounts counts{5, 4, 3, 2, 1};
    for (const BookMapChip chip : BookMapModel::chips())
        EXPECT_EQ(counts.count(chip), 5 - qint64(BookMapModel::chips().indexOf(chip)));

    // Six rows in five states, of which just the read one is due. The unknown row adds to the
    // total but to no state, so the state counts come to 2 + 1 + 1 + 1 = 5 of 6.
    QList<BookMapRow> rows;
    for (const CoverageMapState state : {CoverageMapState::new_, CoverageMapState::new_, CoverageMapState::read,
                                         CoverageMapState::checked, CoverageMapState::solid, CoverageMapState::unknown})
        rows.append(BookMapRow("u", "t", 2, state, state == CoverageMapState::read, {}, {}, false, false, {}, {}, {}));
    EXPECT_EQ(BookMapModel::summarize(rows), (BookMapSummary{6, 2, 1, 1, 1, 1}));

    BookMapInput a = inputOf({file("h", {unit("u", 0, 1)})});
    BookMapInput b = a;
    EXPECT_EQ(a, b);
    b.dueUnitIds.insert("u");
    EXPECT_NE(a, b);
}

TEST(BookMapRecords, SearchFormsAreMadeWhenFirstReadAndFollowTheTitle)
{
    BookMapRow row("u", "R\u00E9sum\u00E9", 2, CoverageMapState::new_, false, {}, {}, false, false, {}, {}, {});
    const BookMapRow unread = row; // copied before any search
    EXPECT_EQ(row.searchKey(), "resume");
    const BookMapRow read = row;
    EXPECT_EQ(unread.searchKey(), "resume");
    EXPECT_EQ(read.searchKey(), "resume");
    EXPECT_EQ(unread, read); // the stored form takes no part in equality
    // The form of the old title has been made by now, so one kept without regard to the title
    // would still give "resume".
    row.title = QStringLiteral("\u00C9tude");
    EXPECT_EQ(row.searchKey(), "etude");
    BookMapChapter chapter;
    chapter.title = QStringLiteral("Ça");
    EXPECT_EQ(chapter.searchKey(), "ca");

    // Many searches of one map at once agree on every form.
    const BookMapRow shared("s", "\u00DCBER \u00C9COLE", 2, CoverageMapState::new_, false, {}, {}, false, false, {}, {}, {});
    // Sized before any thread starts and not resized after, so each thread can write its own
    // element without a lock. The strings are read once every thread has been joined.
    std::vector<QString> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Each thread copies the
    // shared row and searches both, so copying can meet another thread's first read; the result is
    // the copy's form followed by the shared row's.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = BookMapRow(shared).searchKey() + shared.searchKey(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& form : seen)
        EXPECT_EQ(form, "uber ecoleuber ecole");
}

TEST(BookMapBuilder, PageOffsetAndContentsSpans)
{
    // The first row with both pages decides: B gives 8 - 1 = 7, and C, which would give 17, is not
    // asked. A has no printed page and is passed over.
    EXPECT_EQ(BookMapModel::pageOffset({row("A", 4), row("B", 8, 1, 1), row("C", 20, 1, 3)}), 7);
    EXPECT_EQ(BookMapModel::pageOffset({row("A", 4), row("B", std::nullopt, 1, 3)}), std::nullopt);
    // The lowest offset that a page of 0 and the largest printed page can give; it still fits the
    // integer, so it must not be refused as an overflow.
    EXPECT_EQ(BookMapModel::pageOffset({row("A", 0, 1, maxPage)}), -maxPage);
    EXPECT_EQ(BookMapModel::pageOffset({row("A", maxPage, 1, -5)}), std::nullopt); // past the integers
    EXPECT_EQ(BookMapModel::printedPage(10, 7), 3);
    // Page 7 less offset 7 is 0, and printed pages start at 1, so there is none to show.
    EXPECT_EQ(BookMapModel::printedPage(7, 7), std::nullopt);
    EXPECT_EQ(BookMapModel::printedPage(10, std::nullopt), std::nullopt);
    // Taking away a negative offset adds, and the sum passes the largest integer; the answer is no
    // page, not a wrapped number.
    EXPECT_EQ(BookMapModel::printedPage(maxPage, -maxPage), std::nullopt);

    // Chapter rows end before the next chapter row, section rows before the next row of either level.
    const QList<BookMapContentsRow> rows{row("1", 10), row("1.1", 10, 2), row("1.2", 14, 2), row("x", std::nullopt, 2),
                                         row("2", 20), row("2.1", 19, 2), row("3", 30)};
    // Each span prints as index:start-end with "-" for a missing page, so "3:---" is row 3 with
    // neither page and "6:30--" a last row whose end is open.
    const auto describeSpans = [&](std::optional<qint64> pageCount) {
        QStringList out;
        for (const auto& span : BookMapModel::contentsSpans(rows, pageCount))
            out << QStringLiteral("%1:%2-%3").arg(span.index).arg(span.start ? QString::number(*span.start) : "-",
                                                                 span.end ? QString::number(*span.end) : "-");
        return out.join(' ');
    };
    // Row 0 is a chapter, so it skips 1.1 and 1.2 and ends before "2", at 19. Row 1 ends before
    // 1.2, at 13. Row 2 looks past "x", which has no page, and ends at 19 too. The last row runs
    // to the last page, 40 - 1 = 39.
    EXPECT_EQ(describeSpans(40), "0:10-19 1:10-13 2:14-19 3:--- 4:20-29 5:19-29 6:30-39");
    EXPECT_EQ(describeSpans(std::nullopt), "0:10-19 1:10-13 2:14-19 3:--- 4:20-29 5:19-29 6:30--");
    // Ten pages would end the last row at 9, before its start, so the end is raised to 30 and the
    // span keeps one page.
    EXPECT_EQ(describeSpans(10), "0:10-19 1:10-13 2:14-19 3:--- 4:20-29 5:19-29 6:30-30");
}

TEST(BookMapBuilder, ChaptersFromOutlineContentsHeadingsOrNone)
{
    // Four frames for the first case. Part C gets no unit and is dropped, and unit c, which starts
    // at 35 in Part D but runs to 50, stretches that chapter's end from 39 to 50.
    const QList<CoverageOutlineGroup> outline{{"Part A", 0, 9}, {"Part B", 10, 19}, {"Part C", 20, 29}, {"Part D", 30, 39}};
    // Intro and Cells start exactly where outline groups do and so lend them their titles; Tissues
    // at 25 falls inside a group and renames nothing. Used as the source of chapters, the level 1
    // rows give frames at 0, 10 and 25, and Cells 2 opens none.
    const QList<BookMapContentsRow> contents{row("Intro", 0), row("Cells", 10, 1, 1), row("Cells 2", 12, 2),
                                             row("Tissues", 25, 1, 16)};
    // A case names the source it expects as well as the chapters, since two sources can lay out
    // the same units alike. Sources are tried in turn: an outline with the single group "Only"
    // gives way to contents, and contents with the single row "Only chapter" give way to headings.
    // Chapter ids come from the hash and start page, with ~2, ~3 added when chapters share a
    // start, as with the three that begin at page 4.
    const struct Case {
        const char* name;
        CoverageUnitsFile file;
        QList<BookMapContentsRow> contents;
        QMap<QString, qint64> pageCounts;
        Source source;
        const char* chapters;
    } cases[] = {
        {"outline; a contents row at a group's start names it; an empty frame goes",
         file("h", {unit("a", 1, 2), unit("b", 12, 13), unit("c", 35, 50), unit("d", 3, 4)}, outline), contents, {},
         Source::outline, "h:p0 'Intro' 0-9: a d | h:p10 'Cells' 10-19: b | h:p30 'Part D' 30-50: c"},
        {"a unit past every frame joins the last; the last frame's end keeps the larger page",
         file("h", {unit("a", 5, 5), unit("b", 60, 61)}, QList<CoverageOutlineGroup>{{"X", 0, 9}, {"Y", 10, 99}}), {}, {},
         Source::outline, "h:p0 'X' 0-9: a | h:p10 'Y' 10-99: b"},
        {"outline ends need not grow: the first frame reaching a start takes the unit",
         file("h", {unit("a", 5, 5), unit("b", 12, 12)}, QList<CoverageOutlineGroup>{{"X", 0, 20}, {"Y", 10, 11}}), {}, {},
         Source::outline, "h:p0 'X' 0-20: a b"},
        {"contents without a page count: the last frame is open and ends at the largest section end",
         file("h", {unit("a", 0, 3), unit("b", 11, 12), unit("c", 26, 80), unit("d", 12, 14)},
              QList<CoverageOutlineGroup>{{"Only", 0, 5}}),
         contents, {}, Source::contents, "h:p0 'Intro' 0-9: a | h:p10 'Cells' 10-24: b d | h:p25 'Tissues' 25-80: c"},
        {"contents with a page count",
         file("h", {unit("a", 0, 3), unit("c", 26, 30)}), contents, {{"h", 100}}, Source::contents,
         "h:p0 'Intro' 0-9: a | h:p25 'Tissues' 25-99: c"},
        {"headings A, A, B, A; an empty heading takes the unit's title; ids stay unique",
         file("h", {unit("a1", 4, 6, {" A "}), unit("a2", 7, 9, {"A", "sub"}), unit("b", 4, 5, {"B"}),
                    unit("a3", 4, 4, {"A"}), unit("n", 11, 12, {" "})}),
         {row("Only chapter", 3)}, {}, Source::headings,
         "h:p4 'A' 4-9: a1 a2 | h:p4~2 'B' 4-5: b | h:p4~3 'A' 4-4: a3 | h:p11 'T n' 11-12: n"},
        {"a question-bank unit inside a run of one heading leaves the run whole",
         file("h", {unit("a1", 4, 6, {"A"}), unit("q", 90, 99, {"Q"}, CoverageUnitKind::questionSection),
                    unit("a2", 7, 9, {"A"}), unit("b", 10, 11, {"B"})}),
         {}, {}, Source::headings, "h:p4 'A' 4-9: a1 a2 | h:p10 'B' 10-11: b"},
        {"no headings: one untitled chapter", file("h", {unit("a", 8, 9), unit("b", 2, 3)}), {}, {}, Source::flat,
         "h:p8 '' 8-9: a b"},
        {"one heading throughout is flat too", file("h", {unit("a", 8, 9, {"A"}), unit("b", 2, 3, {"A"})}), {}, {},
         Source::flat, "h:p8 '' 8-9: a b"},
        {"question-bank units alone make no chapter",
         file("h", {unit("q", 1, 2, {}, CoverageUnitKind::questionSection)}), {}, {}, Source::flat, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contents entry is there even when the case has no rows, so an empty list must act
        // like no contents.
        const BookMap map = BookMapModel::build(inputOf({c.file}, {{"h", c.contents}}, c.pageCounts));
        ASSERT_EQ(map.files.size(), 1);
        EXPECT_EQ(map.files[0].chapterSource, c.source);
        EXPECT_EQ(describe(map.files[0]), QString::fromUtf8(c.chapters));
    }
}

TEST(BookMapBuilder, RowsTitlesBanksAndNotes)
{
    CoverageUnit flagged = unit("f", 12, 14);
    // An unknown map state falls back on the status, so this completed unit must come out as
    // checked.
    flagged.mapState = CoverageMapState::unknown;
    flagged.status = CoverageUnitStatus::completed;
    flagged.held = CoverageUnitHold{CoverageUnitHoldKind::buried, QStringLiteral("2026-05-01")};
    flagged.finishBy = QStringLiteral("2026-06-01");
    flagged.focusIds = {QStringLiteral("focus")};
    CoverageUnit started = unit("s", 2, 3);
    // With no map state at all the row counts as new_, though its status is started, and the map
    // can no longer claim to know the progress.
    started.mapState.reset();
    started.status = CoverageUnitStatus::started;
    // Two of the three bank units count as done, one through its status and one through its solid
    // state. That makes the bank 2 of 3, and none of them appears among the chapter rows or in the
    // counts.
    CoverageUnit bankDone = unit("q1", 20, 21, {}, CoverageUnitKind::questionSection);
    bankDone.mapState = CoverageMapState::unknown;
    bankDone.status = CoverageUnitStatus::read;
    CoverageUnit bankSolid = unit("q2", 22, 23, {}, CoverageUnitKind::questionSection);
    bankSolid.mapState = CoverageMapState::solid;
    CoverageUnit bankOpen = unit("q3", 24, 25, {}, CoverageUnitKind::questionSection);
    CoverageUnitsFile f = file("h", {flagged, started, bankDone, bankSolid, bankOpen});
    // A blank served title counts as none, which lets the title from the input's list through.
    f.fileTitle = QStringLiteral("  ");

    // The row ties PDF page 10 to printed page 5, an offset of 5, so the unit starting at 12
    // prints as 7. A lone contents row is too few to make chapters, yet it is enough to keep the
    // note away.
    BookMapInput input = inputOf({f}, {{"h", {row("Preface", 10, 1, 5)}}});
    input.titles = {{"h", "Listed title"}};
    input.plannerOn = true;
    input.dueUnitIds = {"f"};
    input.todayUnitIds = {"f", "s"};
    const BookMap on = BookMapModel::build(input);
    const BookMapFile& mapped = on.files[0];
    EXPECT_EQ(mapped.title, "Listed title");
    EXPECT_TRUE(mapped.plannerOn);
    EXPECT_EQ(mapped.bank, (BookMapBank{2, 3}));
    EXPECT_EQ(mapped.note, std::nullopt); // the file has contents rows
    const BookMapRow& row0 = mapped.chapters[0].rows[0];
    EXPECT_EQ(row0, BookMapRow("f", "T f", 1, CoverageMapState::checked, true, flagged.held, flagged.finishBy, true, true,
                               7, 12, 14));
    EXPECT_EQ(mapped.chapters[0].rows[1].state, CoverageMapState::new_);
    EXPECT_EQ(mapped.chapters[0].rows[1].printedPage, std::nullopt); // page 2 would print as -3
    // Two rows in all, since the bank stays out. The flagged unit supplies due, in focus and held,
    // and the started one is the unit not begun.
    EXPECT_EQ(on.counts, (BookMapCounts{2, 1, 1, 1, 1}));
    EXPECT_EQ(mapped.chapters[0].summary, (BookMapSummary{2, 1, 0, 1, 0, 1}));
    EXPECT_FALSE(on.progressKnown); // one unit has no map state

    // Planner off for the file: no flag whatever the unit says.
    const std::function<void(BookMapInput&)> offs[] = {[](BookMapInput& i) { i.plannerOn = false; },
                                                       [](BookMapInput& i) { i.excludedFileHashes = {"h"}; }};
    for (const auto& change : offs) {
        // Each switch works on a fresh copy, so either must turn the flags off without the other's
        // help.
        BookMapInput off = input;
        change(off);
        const BookMap map = BookMapModel::build(off);
        EXPECT_FALSE(map.files[0].plannerOn);
        EXPECT_EQ(map.files[0].chapters[0].rows[0],
                  BookMapRow("f", "T f", 1, CoverageMapState::checked, false, {}, {}, false, false, 7, 12, 14));
        // Due, focus and held fall to 0 with the planner off, but the total and the unstarted
        // count stay: they tell of reading progress, not of plans.
        EXPECT_EQ(map.counts, (BookMapCounts{2, 0, 0, 1, 0}));
    }

    // Without contents rows a file grouped by headings or flat notes it; its served title wins.
    f.fileTitle = QStringLiteral(" Served \n");
    // Built without contents rows, so the missing contents are noted now. The served title is
    // trimmed and needs no entry in the list of titles.
    const BookMap bare = BookMapModel::build(inputOf({f}));
    EXPECT_EQ(bare.files[0].title, "Served");
    EXPECT_EQ(bare.files[0].note, BookMapNote::noContents);
    EXPECT_EQ(BookMapModel::build(inputOf({file("x", {unit("q", 1, 1, {}, CoverageUnitKind::questionSection)})}))
                  .files[0]
                  .note,
              std::nullopt);
    // The state unknown is enough for progressKnown; what cleared it above was the missing state.
    // The unit inside f is a copy made earlier and does not change here.
    started.mapState = CoverageMapState::unknown;
    EXPECT_TRUE(BookMapModel::build(inputOf({file("x", {started})})).progressKnown);
    EXPECT_TRUE(BookMapModel::build(BookMapInput{}).progressKnown);
}

TEST(BookMapBuilder, FilesKnownOnlyByTheirContentsAndScope)
{
    // Lead comes first at level 2, with no chapter to sit under, so it opens one itself. Part has
    // no page and takes its id from its place in the list, c2, and Again starts on Lead's page and
    // gets the ~2.
    const QList<BookMapContentsRow> contents{row("Lead", 3, 2, 1),     row("Lead.1", 4, 2),  row("Part", std::nullopt),
                                             row("Part.1", std::nullopt, 2), row("Part.2", 9, 2), row("Again", 3)};
    // Covers each way a file can be known: u has units, w has contents rows alone, empty has a
    // coverage file without units, and n is just a hash with an empty contents list. The second
    // entry for w must not replace or extend the first.
    BookMapInput input = inputOf({file("u", {unit("a", 0, 1)}), file("empty", {})},
                                 {{"w", contents}, {"w", {row("ignored", 0)}}, {"u", {}}, {"empty", {}}, {"n", {}}},
                                 {{"w", 12}});
    input.titles = {{"w", "Waiting"}};
    input.plannerOn = true;
    const BookMap map = BookMapModel::build(input);
    QStringList hashes;
    for (const BookMapFile& f : map.files)
        hashes << f.fileHash;
    // The file with units comes first, then the others in the order of the contents entries.
    EXPECT_EQ(hashes, (QStringList{"u", "w", "empty", "n"}));
    const BookMapFile& w = map.files[1];
    EXPECT_EQ(w.chapterSource, Source::wait);
    EXPECT_EQ(w.note, BookMapNote::waiting);
    EXPECT_EQ(w.title, "Waiting");
    // The planner is on for the input, but a file that has no units yet has nothing to plan.
    EXPECT_FALSE(w.plannerOn);
    // Lead ends at 3 because Lead.1 starts at 4, and Again, the last row, runs to 12 - 1 = 11. Row
    // ids use the place in the contents list, so the numbers taken by chapters are skipped: r1,
    // then r3 and r4.
    EXPECT_EQ(describe(w), "w:p3 'Lead' 3-3: w:r1 | w:c2 'Part' ---: w:r3 w:r4 | w:p3~2 'Again' 3-11: ");
    EXPECT_EQ(w.chapters[1].rows[0], BookMapRow("w:r3", "Part.1", 2, CoverageMapState::unknown, false, {}, {}, false,
                                                false, std::nullopt, std::nullopt, std::nullopt));
    // Lead.1 starts at 4; Part and Part.1 have no pages, so the next page to stop at is 9, from
    // Part.2.
    EXPECT_EQ(w.chapters[0].rows[0].pageEnd, 8);
    EXPECT_EQ(w.chapters[1].summary, (BookMapSummary{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(map.files[2].chapterSource, Source::none);
    EXPECT_EQ(map.files[2].note, BookMapNote::noContentsYet);
    EXPECT_TRUE(map.files[2].chapters.isEmpty());
    // One unit in u and the three contents rows of w that are not chapters.
    EXPECT_EQ(map.counts.all, 4);
    EXPECT_EQ(map.counts.notStarted, 1); // contents rows are unknown, not unstarted

    // A file built alone must equal the same file from the whole map, ids and summaries included.
    input.scope = BookMapScope::file("w");
    EXPECT_EQ(BookMapModel::build(input).files, QList<BookMapFile>{w});
    input.scope = BookMapScope::file("u");
    ASSERT_EQ(BookMapModel::build(input).files.size(), 1);
    EXPECT_EQ(BookMapModel::build(input).files[0].chapterSource, Source::flat);
    // A hash that no file has gives an empty map, not the whole one.
    input.scope = BookMapScope::file("gone");
    EXPECT_TRUE(BookMapModel::build(input).files.isEmpty());
}

TEST(BookMapFilter, ChipsAndSearch)
{
    CoverageUnit due = unit("due", 1, 1, {"Élan vital"});
    due.title = QStringLiteral("Cœur");
    CoverageUnit held = unit("held", 2, 2, {"Élan vital"});
    held.held = CoverageUnitHold{CoverageUnitHoldKind::suspended, std::nullopt};
    held.mapState = CoverageMapState::read;
    CoverageUnit focus = unit("focus", 3, 3, {"Other"});
    focus.focusIds = {"f"};
    focus.mapState = CoverageMapState::solid;
    BookMapInput input = inputOf({file("h", {due, held, focus, unit("q", 9, 9, {}, CoverageUnitKind::questionSection)})},
                                 {{"w", {row("Empty chapter", 0), row("Élan", 4)}}});
    input.plannerOn = true;
    input.dueUnitIds = {"due"};
    const BookMap map = BookMapModel::build(input);
    // Without a bank here, the check below that filtered files carry none would prove nothing.
    ASSERT_TRUE(map.files[0].bank);

    const auto shown = [&](BookMapChip chip, const char* query) {
        // The count is of rows, not chapters: " ELAN " gives 2 for due and held although the
        // rowless chapter Élan is listed too. A chapter whose title matches keeps the rows the
        // chip allows; otherwise a row needs a match in its own title. Under a chip other than
        // all, a chapter without rows is not shown, so notStarted with "empty" gives "0 ".
        const auto [files, count] = BookMapModel::filtered(map, chip, QString::fromUtf8(query));
        QStringList out;
        for (const BookMapFile& f : files) {
            EXPECT_EQ(f.bank, std::nullopt);
            for (const BookMapChapter& c : f.chapters) {
                QStringList rows;
                for (const BookMapRow& r : c.rows)
                    rows << r.id;
                out << c.title + ":" + rows.join(',');
            }
        }
        return QStringLiteral("%1 %2").arg(count).arg(out.join(' '));
    };
    const struct {
        BookMapChip chip;
        const char* query;
        const char* expected;
    } cases[] = {
        {BookMapChip::due, "", "1 Élan vital:due"},
        {BookMapChip::held, " \n", "1 Élan vital:held"},
        {BookMapChip::inFocus, "", "1 Other:focus"},
        {BookMapChip::notStarted, "", "1 Élan vital:due"},
        {BookMapChip::all, "COEUR", "0 "}, // œ is a letter of its own
        {BookMapChip::all, "CŒUR", "1 Élan vital:due"},
        {BookMapChip::all, " ELAN ", "2 Élan vital:due,held Élan:"},
        {BookMapChip::due, "elan", "1 Élan vital:due"},
        {BookMapChip::notStarted, "empty", "0 "},
        {BookMapChip::all, "t focus", "1 Other:focus"},
        {BookMapChip::held, "other", "0 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.chip, c.query), QString::fromUtf8(c.expected)) << toRaw(c.chip).toStdString() << " " << c.query;

    // All and an empty query: the map's own files and count.
    const auto [all, count] = BookMapModel::filtered(map, BookMapChip::all, QStringLiteral("  "));
    // Holds for the bank as well: an unfiltered map keeps it, while a filtered file drops it.
    EXPECT_EQ(all, map.files);
    EXPECT_EQ(count, map.counts.all);
    // A kept chapter keeps its summary of every row.
    const auto [dueOnly, dueCount] = BookMapModel::filtered(map, BookMapChip::due, {});
    EXPECT_EQ(dueOnly[0].chapters[0].summary.total, 2);
}

TEST(BookMapSelection, OpenChaptersPicksAndSpans)
{
    // Makes one chapter for each unit by giving every unit its own heading and ten pages, so unit
    // 2 sits in chapter h:p20. The optional change runs before the units are copied into the
    // input.
    const auto chapters = [](int count, std::function<void(QList<CoverageUnit>&)> change = {}) {
        QList<CoverageUnit> units;
        for (int i = 0; i < count; ++i) {
            // The number's byte array is a temporary, which lives until the end of this statement;
            // unit copies the text before then.
            units.append(unit(QByteArray::number(i).constData(), i * 10, i * 10 + 9, {QString::number(i)}));
            // Read units give a chapter no reason to open, so what opens in the cases below comes
            // from the number of chapters or from the change.
            units.last().mapState = CoverageMapState::read;
        }
        if (change)
            change(units);
        return inputOf({file("h", units)});
    };
    // Up to three chapters open together even when fully read; the fourth in the next check closes
    // them all.
    EXPECT_EQ(BookMapModel::openChapterIds(BookMapModel::build(chapters(3))), (QSet<QString>{"h:p0", "h:p10", "h:p20"}));
    EXPECT_TRUE(BookMapModel::openChapterIds(BookMapModel::build(chapters(4))).isEmpty());
    // Chapters 2 and 3 both hold a unit that is unknown or new, and just the first of them opens,
    // as the place to go on from.
    EXPECT_EQ(BookMapModel::openChapterIds(BookMapModel::build(chapters(4, [](auto& u) {
                  u[2].mapState = CoverageMapState::unknown;
                  u[3].mapState = CoverageMapState::new_;
              }))),
              QSet<QString>{"h:p20"});
    BookMapInput planned = chapters(5, [](auto& u) {
        u[1].focusIds = {"f"};
        u[4].mapState = CoverageMapState::new_;
    });
    // Needed for both the due id and the focus id, since flags are dropped while the planner is
    // off. The three open chapters then have three reasons: focus at 10, due at 30, and the first
    // new unit at 40.
    planned.plannerOn = true;
    planned.dueUnitIds = {"3"};
    const BookMap map = BookMapModel::build(planned);
    EXPECT_EQ(BookMapModel::openChapterIds(map), (QSet<QString>{"h:p10", "h:p30", "h:p40"}));

    BookMapInput withWaiting = chapters(2);
    // Adds a file that has contents but no units or page count: its one chapter, w:p0, has no end
    // page, and its row w:r1 stands for no unit.
    withWaiting.contents = {{"w", {row("W", 0), row("W.1", 1, 2)}}};
    const BookMap both = BookMapModel::build(withWaiting);
    // The picks come back in map order whatever the order of the set. The contents row, the
    // chapter id and the unknown id are left out.
    EXPECT_EQ(BookMapModel::pickedRowIds(both, {"1", "w:r1", "h:p0", "0", "nope"}), (QList<QString>{"0", "1"}));
    EXPECT_EQ(BookMapModel::chapterSpans(both, {"h:p10", "w:p0", "1"}),
              (QList<BookMapSpan>{{"h", 10, 19}})); // w's chapter has no end page
    // Gives the chapters that are not named, and w's is missing here too because a span needs an
    // end page.
    EXPECT_EQ(BookMapModel::chapterSpansExcept(both, {"h:p10"}), (QList<BookMapSpan>{{"h", 0, 9}}));
}

// Random files, outlines, contents and headings: every section unit lands in one chapter of its
// file, chapter ids are unique in the map, the summaries and counts add up, and no page
// arithmetic overflows at the ends of the integers.
TEST(BookMapBuilder, RandomMapsKeepEveryUnitOnce)
{
    // A fixed seed makes a failing round come back on the next run of the same build. Another
    // compiler may give different rounds, as the order in which call arguments draw their numbers
    // is not fixed.
    std::mt19937 random(7421);
    const auto pick = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    // One page in ten lies within 3 of the largest integer, to strain the arithmetic; the rest
    // fall in 0 to 60, so that units, frames and rows often meet.
    const auto page = [&] { return pick(0, 9) == 0 ? maxPage - pick(0, 3) : pick(0, 60); };
    // Adds without overflow by comparing before the sum: with a two below the largest page and b =
    // 5 the result is the largest page. It relies on b being 0 or more.
    const auto plus = [](qint64 a, qint64 b) { return a > maxPage - b ? maxPage : a + b; };
    for (int round = 0; round < 400; ++round) {
        BookMapInput input;
        input.plannerOn = pick(0, 1);
        const int fileCount = int(pick(1, 3));
        for (int f = 0; f < fileCount; ++f) {
            const QString hash = QStringLiteral("f%1").arg(f);
            CoverageUnitsFile coverage;
            coverage.fileHash = hash;
            for (qint64 u = pick(0, 12); u > 0; --u) {
                const qint64 start = page();
                // Four units in five end at or after their start. The fifth takes any end from 0
                // to 60, possibly before its start, and must still be placed. Headings are drawn
                // from three letters, so runs of one heading and its later return are both common.
                CoverageUnit one = unit(QStringLiteral("%1-%2").arg(hash).arg(u).toUtf8().constData(), start,
                                        pick(0, 4) ? plus(start, pick(0, 5)) : pick(0, 60),
                                        pick(0, 2) ? QList<QString>{QString(QChar(char16_t(u'A' + pick(0, 2))))}
                                                   : QList<QString>{},
                                        pick(0, 5) ? CoverageUnitKind::tocSection : CoverageUnitKind::questionSection);
                coverage.units.append(one);
            }
            // A third of the files get an outline, and it may hold no groups. Group starts are
            // drawn freely, so frames can overlap or come out of order.
            if (pick(0, 2) == 0) {
                coverage.outline = QList<CoverageOutlineGroup>{};
                for (qint64 g = pick(0, 4); g > 0; --g) {
                    const qint64 start = page();
                    coverage.outline->append({QStringLiteral("G%1").arg(g), start, pick(0, 1) ? plus(start, pick(0, 20)) : page()});
                }
            }
            QList<BookMapContentsRow> rows;
            for (qint64 r = pick(0, 6); r > 0; --r)
                rows.append(row("R", pick(0, 3) ? std::optional<qint64>(page()) : std::nullopt, pick(1, 2),
                                pick(0, 1) ? std::optional<qint64>(pick(-5, 60)) : std::nullopt));
            // Half the entries go under a hash that no coverage file has, which brings files known
            // by their contents alone into the same map.
            input.contents.append({pick(0, 1) ? hash : QStringLiteral("c%1").arg(f), rows});
            // The count is drawn without regard to the pages used above, so it can be smaller than
            // a unit's start or be the largest integer itself.
            if (pick(0, 1))
                input.pageCounts.insert(hash, pick(0, 1) ? pick(1, 80) : maxPage);
            input.files.append(coverage);
        }

        const BookMap map = BookMapModel::build(input);
        // Kept outside the loop over files, because a chapter id must be unique in the whole map
        // and not just in its file.
        QSet<QString> chapterIds;
        BookMapCounts counts;
        for (const BookMapFile& f : map.files) {
            QStringList placed;
            for (const BookMapChapter& c : f.chapters) {
                EXPECT_FALSE(chapterIds.contains(c.id)) << c.id.toStdString();
                chapterIds.insert(c.id);
                EXPECT_TRUE(c.id.startsWith(f.fileHash + ":"));
                EXPECT_EQ(c.summary, BookMapModel::summarize(c.rows));
                for (const BookMapRow& r : c.rows) {
                    placed << r.id;
                    // Counted again from the rows themselves, so the map's totals are checked
                    // against what it really holds. Units start as new_ while contents rows are
                    // unknown, so the unstarted count can be lower than the total.
                    ++counts.all;
                    counts.due += r.due;
                    counts.inFocus += r.inFocus;
                    counts.notStarted += r.state == CoverageMapState::new_;
                    counts.held += r.held.has_value();
                }
            }
            const auto coverage = std::find_if(input.files.cbegin(), input.files.cend(),
                                               [&](const CoverageUnitsFile& c) { return c.fileHash == f.fileHash; });
            // Rows of a file without units carry ids made from its contents, with no unit to
            // compare them to.
            if (coverage == input.files.cend() || coverage->units.isEmpty())
                continue;
            QStringList sections;
            for (const CoverageUnit& u : coverage->units)
                if (u.kind != CoverageUnitKind::questionSection)
                    sections << u.id;
            // Grouping may move units about, so both lists are sorted first. Comparing lists and
            // not sets catches a unit placed twice as well as one lost.
            placed.sort();
            sections.sort();
            EXPECT_EQ(placed, sections) << "round " << round;
        }
        EXPECT_EQ(map.counts, counts) << "round " << round;
        EXPECT_EQ(BookMapModel::filtered(map, BookMapChip::all, {}).second, counts.all);
        // Stops after the first bad round, since one fault would otherwise be reported in hundreds
        // of others.
        if (HasFailure())
            return;
    }
}
