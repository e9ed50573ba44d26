/*
 * Checks how markdown text is cut into blocks: headings, paragraphs, lists, quotes, code, math,
 * rules and tables. A table of short texts pins the rules one by one, and a generated text of
 * thousands of lines shows that they hold wherever lines fall. Tables get tests of their own for
 * cell shape, alignment and equality. The sharing tests copy, move and assign blocks, then change
 * or drop the source, because blocks keep stretches of its storage. The last test compares the
 * line splitter with Qt's over short texts.
 */
#include "SorvelMarkdown/Blocks/MarkdownBlock.h"
#include "SorvelMarkdown/Support/Characters.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvel {

// Has to stay in the namespace of MarkdownBlock, outside the unnamed one, for GoogleTest to find
// it by argument-dependent lookup. Items can be asked of any kind of block; one that is no list
// just prints none.
void PrintTo(const MarkdownBlock& block, std::ostream* os)
{
    *os << "{kind " << int(block.kind) << " level " << block.level << " text \"" << block.text.toStdString() << "\"";
    for (const auto& item : block.items())
        *os << " [" << item.depth << " " << item.marker.toStdString() << " " << item.text.toStdString() << "]";
    // Of a table only the header cells and the row count are printed, so two tables that differ in
    // body cells or alignments can look the same in a failure message.
    if (block.kind == MarkdownBlock::Kind::table) {
        *os << " header ";
        for (size_t c = 0; c < block.table().header().size(); ++c)
            *os << (c > 0 ? "|" : "") << block.table().header()[c].toStdString();
        *os << " rows " << block.table().rowCount();
    }
    *os << "}";
}

namespace {

using Block = MarkdownBlock;
using Align = MarkdownTable::Alignment;

// Lets a row of the table below write a list block as braces, each item being text, depth and
// marker.
Block items(QList<MarkdownListItem> list) { return Block::list(std::move(list)); }

struct Case {
    const char* name;
    QString text;
    QList<Block> blocks;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MarkdownBlockParse : public ::testing::TestWithParam<Case> {};

TEST_P(MarkdownBlockParse, GivesTheBlocks)
{
    EXPECT_EQ(Block::parse(GetParam().text), GetParam().blocks) << GetParam().name;
}

// Numbered items keep the first number and count on from it, whatever is written: "3) x\n9) y"
// gives 3. and 4. A bullet ends the count, so after "0. a\n- b" the 98 is taken as written and the
// next item becomes 99. The largest 64-bit number has no successor, so the item after it starts
// again from its own number, 1. Blank lines stay inside a paragraph but split a list.
const Case cases[] = {
    {"empty", "", {}},
    {"blank lines only", "  \n\t\n", {}},
    {"blank line keeps one paragraph", "a\n\nb", {Block::paragraph("a\n\nb")}},
    {"paragraph trimmed fully", "\n  a  \n", {Block::paragraph("a")}},
    {"underlined level 1", "Title\n===", {Block::heading(1, "Title")}},
    {"underlined joins lines", "a\nb\n---", {Block::heading(2, "a b")}},
    {"underlined after paragraph", "intro\n\nTitle\n--", {Block::paragraph("intro"), Block::heading(2, "Title")}},
    {"rule first", "---", {Block::rule()}},
    {"rule after blank", "a\n\n---", {Block::paragraph("a"), Block::rule()}},
    {"equals alone", "===", {Block::paragraph("===")}},
    {"stars and underscores", "***\n___", {Block::rule(), Block::rule()}},
    {"two stars", "**", {Block::paragraph("**")}},
    {"spaced dashes are a list", "- - -", {items({{"- -", 0, "•"}})}},
    {"seven hashes", "####### x", {Block::paragraph("####### x")}},
    {"hash without space", "#x", {Block::paragraph("#x")}},
    {"empty heading", "# ", {Block::paragraph("#")}},
    {"closing hashes kept", "## Title ##", {Block::heading(2, "Title ##")}},
    {"hash then combining mark", "#\u0301 x", {Block::paragraph("#\u0301 x")}},
    {"renumbered", "1. a\n1. b\n1. c", {items({{"a", 0, "1."}, {"b", 0, "2."}, {"c", 0, "3."}})}},
    {"parenthesis numbers", "3) x\n9) y", {items({{"x", 0, "3."}, {"y", 0, "4."}})}},
    {"markers from zero past a hundred", "0. a\n- b\n98. c\n1. d\n1. e\n9. f",
     {items({{"a", 0, "0."}, {"b", 0, "•"}, {"c", 0, "98."}, {"d", 0, "99."}, {"e", 0, "100."}, {"f", 0, "101."}})}},
    {"bullet resets count", "1. a\n- b\n1. c", {items({{"a", 0, "1."}, {"b", 0, "•"}, {"c", 0, "1."}})}},
    {"nested numbering", "1. a\n   1. b\n   2. c\n2. d",
     {items({{"a", 0, "1."}, {"b", 1, "1."}, {"c", 1, "2."}, {"d", 0, "2."}})}},
    {"depth capped at 3", "- a\n  - b\n    - c\n      - d\n        - e",
     {items({{"a", 0, "•"}, {"b", 1, "◦"}, {"c", 2, "◦"}, {"d", 3, "◦"}, {"e", 3, "◦"}})}},
    {"outdent below first", "  - a\n- b", {items({{"a", 0, "•"}, {"b", 0, "•"}})}},
    {"tab indent is depth 0", "- a\n\t- b", {items({{"a", 0, "•"}, {"b", 0, "•"}})}},
    {"continuation", "- a\n  more", {items({{"a more", 0, "•"}})}},
    {"continuations", "- a\n  b\n   c  \n- d", {items({{"a b c", 0, "•"}, {"d", 0, "•"}})}},
    {"unindented line ends list", "- a\nmore", {items({{"a", 0, "•"}}), Block::paragraph("more")}},
    {"blank line splits lists", "- a\n\n- b", {items({{"a", 0, "•"}}), items({{"b", 0, "•"}})}},
    {"number without space", "10.x", {Block::paragraph("10.x")}},
    {"number alone", "10.", {Block::paragraph("10.")}},
    {"twenty digits", "12345678901234567890. x", {Block::paragraph("12345678901234567890. x")}},
    {"leading zeros vanish", "007. x", {items({{"x", 0, "7."}})}},
    {"largest number continued", "9223372036854775807. a\n1. b",
     {items({{"a", 0, "9223372036854775807."}, {"b", 0, "1."}})}},
    {"arabic-indic digits", "\u0661. x", {Block::paragraph("\u0661. x")}},
    {"quote", "> a\n> b", {Block::quote("a\nb")}},
    {"quote removes one marker", ">> x", {Block::quote("> x")}},
    {"quote of lines", "> a\n>\n>  b \n> c", {Block::quote("a\n\nb\nc")}},
    {"quote trimmed at its ends", ">\n> a\n> b\n>", {Block::quote("a\nb")}},
    {"underlined joins three lines", " a \nb\n c\n===", {Block::heading(1, "a b c")}},
    {"empty quote", ">", {Block::paragraph(">")}},
    {"fence with language", "```swift\nlet x = 1\n```", {Block::code("let x = 1")}},
    {"fence keeps lines verbatim", "```\n  # a\n\n- b\n```after\ntail", {Block::code("  # a\n\n- b"), Block::paragraph("tail")}},
    {"unclosed fence", "```\nx", {Block::code("x")}},
    {"fence last line", "```", {Block::code("")}},
    {"math one line", "$$x^2$$", {Block::math("x^2")}},
    {"math block", "$$\nx\n$$", {Block::math("x")}},
    {"bracket math", "\\[\nx\n\\]", {Block::math("x")}},
    {"unclosed math", "$$\nx", {Block::paragraph("$$\nx")}},
    {"empty math", "$$ $$", {Block::paragraph("$$ $$")}},
    {"math holding its closer", "$$a$$b$$", {Block::paragraph("$$a$$b$$")}},
    {"empty math block falls through", "$$\n\n$$", {Block::paragraph("$$\n\n$$")}},
    {"blocks end a paragraph", "p\n- a\nq\n> b\nr\n```\nc\n```\ns\n$$x$$",
     {Block::paragraph("p"), items({{"a", 0, "•"}}), Block::paragraph("q"), Block::quote("b"), Block::paragraph("r"),
      Block::code("c"), Block::paragraph("s"), Block::math("x")}},
    {"CR stays at the line end", "a\r\n# b\r", {Block::paragraph("a"), Block::heading(1, "b\r")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownBlockParse, ::testing::ValuesIn(cases), testing::CaseName());

TEST(MarkdownBlockTable, AlignsPadsAndCuts)
{
    // The header sets the width at two: "| 1 |" is padded with an empty cell and "| x | y | z |"
    // loses its third. A second row that looks like a delimiter is plain data, since only the line
    // right below the header sets alignments. The lines before and after the table become
    // paragraphs without blank lines between.
    const auto blocks = Block::parse(u"intro\n| a | b |\n|:--|--:|\n| 1 |\n| x | y | z |\n|:-:| c |\nafter");
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0], Block::paragraph("intro"));
    EXPECT_EQ(blocks[1], Block::makeTable(MarkdownTable({"a", "b"}, {Align::leading, Align::trailing},
                                                        {{"1", ""}, {"x", "y"}, {":-:", "c"}})));
    EXPECT_EQ(blocks[2], Block::paragraph("after"));
}

// A table's cells are read by header and row, each row as wide as the header, whether the table was
// parsed or made from rows (which are cut or padded to the header).
TEST(MarkdownBlockTable, CellsByRowAndColumn)
{
    // Reads a table through its accessors into plain lists, header first. The list starts with one
    // empty row, so the header cells have a row to go to even when there are none.
    const auto cellsOf = [](const MarkdownTable& table) {
        QList<QStringList> rows{{}};
        for (const SourceText& cell : table.header())
            rows.back().append(cell.toString());
        for (qsizetype r = 0; r < table.rowCount(); ++r) {
            // Added before its cells are read, so that back() is this row and not the one before
            // it.
            rows.append(QStringList());
            for (const SourceText& cell : table.row(r))
                rows.back().append(cell.toString());
        }
        return rows;
    };
    // The row "| 4 |" is padded with two empty cells, and the 10 of the last row is cut.
    const QList<QStringList> expected = {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "", ""}, {"7", "8", "9"}};
    const auto parsed = Block::parse(u"| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 |\n| 7 | 8 | 9 | 10 |");
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(cellsOf(parsed[0].table()), expected);
    // Made from rows of the same uneven lengths, without alignments, the table must show the same
    // cells as the parsed one.
    EXPECT_EQ(cellsOf(MarkdownTable({"a", "b", "c"}, {}, {{"1", "2", "3"}, {"4"}, {"7", "8", "9", "10"}})), expected);
    EXPECT_EQ(cellsOf(MarkdownTable({"a"}, {})), QList<QStringList>{{"a"}});
    // A block that is no table still answers table(), with an empty header and no rows.
    EXPECT_EQ(cellsOf(Block::paragraph("x").table()), QList<QStringList>{{}});
}

// A copy of a table keeps its cells and alignments after the blocks and the text it was read from
// go; tables are equal only with the same cells in the same rows and the same alignments.
TEST(MarkdownBlockTable, CopiesKeepCellsAndAlignments)
{
    // The delimiter row has three cells for two columns; the third alignment is kept and counts in
    // comparisons.
    auto source = std::make_unique<QString>(QStringLiteral("| a | b |\n|:-:|--:|--|\n| 1 |\n| x | y | z |"));
    MarkdownTable copy;
    {
        const auto blocks = Block::parse(*source);
        ASSERT_EQ(blocks.size(), 1);
        // Only this copy leaves the scope: the list of blocks goes at its end, and the source
        // string is overwritten and freed after that.
        copy = blocks[0].table();
    }
    source->fill(u'q');
    source.reset();
    EXPECT_EQ(copy, MarkdownTable({"a", "b"}, {Align::center, Align::trailing, Align::leading}, {{"1"}, {"x", "y"}}));
    EXPECT_EQ(copy.row(0)[1], QString());
    EXPECT_EQ(copy.row(1)[1], QStringLiteral("y"));
    // The cells are equal here and only the surplus third alignment is absent, which is enough to
    // make the tables differ.
    EXPECT_NE(copy, MarkdownTable({"a", "b"}, {Align::center, Align::trailing}, {{"1"}, {"x", "y"}}));
    EXPECT_NE(copy, MarkdownTable({"a", "b"}, {Align::center, Align::trailing, Align::leading}, {{"1"}}));
    // Both hold the cells a and b in the same order, but one has them side by side in the header
    // and the other has b in a row below, so comparing cells without the width would not do.
    EXPECT_NE(MarkdownTable({"a", "b"}, {}), MarkdownTable({"a"}, {}, {{"b"}}));
    EXPECT_EQ(MarkdownTable(), MarkdownTable({}, {}));
}

TEST(MarkdownBlockTable, DelimiterRowRules)
{
    // Puts the given delimiter under a header of one column and returns the alignments found, or
    // an empty list when the two lines do not form a table.
    const auto alignments = [](const QString& delimiter) {
        const auto blocks = Block::parse(QStringLiteral("| a |\n") + delimiter);
        if (blocks.size() != 1 || blocks[0].kind != Block::Kind::table)
            return QList<Align>{};
        // Kept in a variable so that begin and end come from the same object.
        const MarkdownTable::Alignments found = blocks[0].table().alignments();
        return QList<Align>(found.begin(), found.end());
    };
    // Colons count only at the ends of a cell: "-:-" is accepted and reads as leading. The number
    // of delimiter cells need not match the header's single column.
    EXPECT_EQ(alignments("|:---:|--|-:-|"), (QList<Align>{Align::center, Align::leading, Align::leading}));
    EXPECT_EQ(alignments("|--:|--|--|--|"), (QList<Align>{Align::trailing, Align::leading, Align::leading, Align::leading}));
    // A cell needs a dash, may not be empty and may hold nothing but dashes and colons; one bad
    // cell keeps the lines from being a table.
    EXPECT_TRUE(alignments("|::|").isEmpty());
    EXPECT_TRUE(alignments("|--||").isEmpty());
    EXPECT_TRUE(alignments("|-x-|").isEmpty());
}

TEST(MarkdownBlockTable, WithoutDelimiterOrClosingPipe)
{
    // Lines with pipes but no delimiter row below the first stay a paragraph, pipes included.
    EXPECT_EQ(Block::parse(u"| a | b |\n| x | y |"), QList<Block>{Block::paragraph("| a | b |\n| x | y |")});
    // The line "| 2" lacks its closing pipe, so it ends the table and starts a paragraph, which
    // the list marker then ends.
    const auto blocks = Block::parse(u"| a |\n|---|\n| 1 |\n| 2\n- x");
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].table(), MarkdownTable({"a"}, {Align::leading}, {{"1"}}));
    EXPECT_EQ(blocks[1], Block::paragraph("| 2"));
    EXPECT_EQ(blocks[2], items({{"x", 0, "•"}}));
}

// A text of thousands of lines, some of hundreds of characters, with blocks of one line and of
// hundreds (a code fence, a table), and a fence left open to the end: its blocks are those its parts
// give alone, wherever their lines fall in the text.
TEST(MarkdownBlockLongText, ReadsAsItsPartsAlone)
{
    // The text and the expected blocks grow side by side. Each of the 300 rounds adds a heading, a
    // paragraph, a list, a code block and a table, and the open fence at the end makes 1501
    // blocks.
    QString text;
    QList<Block> expected;
    const auto joinedLines = [](const QStringList& lines) { return lines.join(u'\n'); };
    for (int n = 0; n < 300; ++n) {
        const QString number = QString::number(n);
        text += "# h" + number + "\n";
        expected.append(Block::heading(1, "h" + number));

        QStringList paragraph;
        // One to seven lines. In rounds divisible by five the second line, if there is one, is a
        // long one: round 5 gives it 505 characters.
        for (int k = 0; k <= n % 7; ++k)
            paragraph.append(k == 1 && n % 5 == 0 ? QString(500 + n, u'x') : "p" + number + "." + QString::number(k));
        text += joinedLines(paragraph) + "\n";
        expected.append(Block::paragraph(joinedLines(paragraph)));

        QList<MarkdownListItem> listItems;
        for (int k = 0; k <= n % 4; ++k) {
            const QString item = "i" + number + "." + QString::number(k);
            text += "- " + item + "\n";
            listItems.append({item, 0, QStringLiteral("•")});
        }
        expected.append(items(listItems));

        QStringList code;
        // The number of code lines runs from none, as in rounds 0 and 37, to 720 in round 36,
        // where 36 is multiplied by 20.
        for (int k = 0; k < (n % 37) * (n % 3 == 0 ? 20 : 1); ++k)
            code.append("c" + number + "." + QString::number(k));
        // Without code lines the closing fence follows the opening one directly, so the extra line
        // end is left out.
        text += "\n```\n" + joinedLines(code) + (code.isEmpty() ? "" : "\n") + "```\n";
        expected.append(Block::code(joinedLines(code)));

        QList<QList<SourceText>> rows;
        text += "| a" + number + " | b |\n|---|---|\n";
        // Rounds divisible by four make a table with a header and no rows; round 7 makes the
        // largest size, 3 times 150 or 450 rows.
        for (int k = 0; k < (n % 4) * (n % 50 == 7 ? 150 : 1); ++k) {
            const QString cell = "r" + QString::number(k);
            text += "| " + cell + " | s |\n";
            rows.append({SourceText(cell), "s"});
        }
        expected.append(Block::makeTable(MarkdownTable({SourceText("a" + number), "b"}, {Align::leading, Align::leading}, rows)));
    }
    QStringList open;
    for (int k = 0; k < 700; ++k)
        open.append("o" + QString::number(k));
    // No closing fence and no final line end: the code block takes all 700 lines up to the end of
    // the text.
    text += "```\n" + joinedLines(open);
    expected.append(Block::code(joinedLines(open)));

    const QList<Block> blocks = Block::parse(text);
    // The sizes have to match before the loop indexes both lists with the same k.
    ASSERT_EQ(blocks.size(), expected.size());
    // Stops at the first difference, since one block cut wrongly tends to shift those after it.
    for (qsizetype k = 0; k < blocks.size(); ++k)
        ASSERT_EQ(blocks[k], expected[k]) << "block " << k;
}

// A block copied, moved or assigned over a block of any kind holds what the block it came from holds:
// a table's cells, a list's items, or neither.
TEST(MarkdownBlockSharing, CopiesMovesAndAssignmentsKeepWhatTheBlockHolds)
{
    // The checks after the loop use places in this list: 1 is the list block, 2 and 4 are the
    // tables.
    const QList<Block> kinds = {Block::paragraph("p"), items({{"x", 0, "•"}, {"y", 1, "◦"}}),
                                Block::makeTable(MarkdownTable({"a", "b"}, {Align::center}, {{"1", "2"}})), Block::rule(),
                                Block::makeTable(MarkdownTable({"c"}, {}))};
    for (const Block& from : kinds) {
        const Block copy(from);
        EXPECT_EQ(copy, from);
        Block source(from);
        const Block moved(std::move(source));
        EXPECT_EQ(moved, from);
        // Pairs each kind with each kind as the target, its own included, so an assignment has to
        // release what the target held as well as take over the new content.
        for (const Block& over : kinds) {
            Block copied(over);
            copied = from;
            EXPECT_EQ(copied, from);
            Block assigned(over);
            Block taken(from);
            assigned = std::move(taken);
            EXPECT_EQ(assigned, from);
            // The block was just moved from; whatever it holds now, it must still accept a new
            // value.
            taken = over;
            EXPECT_EQ(taken, over);
        }
        Block self(from);
        // Self-assignment through a reference, which keeps compilers from warning about it. An
        // assignment that released the old cells or items before taking the new ones would lose
        // them here.
        const Block& alias = self;
        self = alias;
        EXPECT_EQ(self, from);
    }
    EXPECT_NE(kinds[2], kinds[4]);
    // Asking a block for content of another kind gives an empty result: a table has no items, and
    // a list has a table equal to a default one.
    EXPECT_TRUE(kinds[2].items().empty());
    EXPECT_EQ(kinds[1].table(), MarkdownTable());
}

// The blocks share the text they were read from: changing or dropping that text afterwards leaves
// them as they were, whether it came as a string or as a view of one.
TEST(MarkdownBlockSharing, BlocksKeepTheirTextsWhenTheSourceChangesOrGoes)
{
    const QList<Block> expected = {Block::heading(1, "T"), Block::paragraph("a b"), items({{"x y", 0, "•"}, {"z", 0, "•"}}),
                                   Block::code("c\n d"), Block::quote("q\nr")};
    // The first list item spans two lines and reads "x y", with one space where the source has a
    // line end and an indent, so its text is not a single stretch of the source.
    auto source = std::make_unique<QString>(QStringLiteral("# T\na b\n- x\n  y\n- z\n```\nc\n d\n```\n> q\n> r"));
    QList<Block> fromString = Block::parse(*source);
    // A view cannot keep the string's storage alive by itself, so these blocks are checked
    // separately from those read from the string.
    QList<Block> fromView = Block::parse(QStringView(*source));
    (*source)[2] = u'U';
    // Together with the write to one character before it, this changes the string while blocks
    // still refer to its earlier text; they must keep the old title "T" and not see the new line.
    source->append(QStringLiteral("\nmore"));
    EXPECT_EQ(fromString, expected);
    EXPECT_EQ(fromView, expected);
    source.reset();
    EXPECT_EQ(fromString, expected);
    EXPECT_EQ(fromView, expected);
}

// A list's items, few or many, are kept by every copy of its block: dropping the other copies and
// the text leaves them as they were.
TEST(MarkdownBlockSharing, ListItemsStayWithEveryCopyOfTheirBlock)
{
    for (const int count : {1, 5, 16, 40}) {
        QString text;
        QList<MarkdownListItem> expected;
        for (int k = 1; k <= count; ++k) {
            const QString item = QStringLiteral("item %1").arg(k);
            // Every third item gets an indented second line, which is joined to it with one space:
            // item 3 is written "3. item 3\n   more" and expected as "item 3 more".
            text += QStringLiteral("%1. %2\n").arg(k).arg(item) + (k % 3 == 0 ? QStringLiteral("   more\n") : QString());
            expected.append({k % 3 == 0 ? item + QStringLiteral(" more") : item, 0, QStringLiteral("%1.").arg(k)});
        }
        auto source = std::make_unique<QString>(text);
        auto blocks = std::make_unique<QList<Block>>(Block::parse(*source));
        ASSERT_EQ(blocks->size(), 1) << count;
        // From here on this copy is the only holder left: the source string goes first, then the
        // list with the block it was copied from.
        const Block copy = blocks->front();
        source.reset();
        blocks.reset();
        EXPECT_EQ(copy, items(expected)) << count;
        ASSERT_EQ(copy.items().size(), size_t(count));
        // Numbering starts at 1 and the lines are numbered in order, so the last marker equals the
        // count.
        EXPECT_EQ(copy.items().back().marker, QStringLiteral("%1.").arg(count));
    }
}

// A stretch of a text shares its storage, yet made into a string it is a string of its own: it
// ends in the terminating null where the stretch ends, and changing it leaves the stretch, the
// stretches beside it and the text as they were, while the text lives and after it is gone.
TEST(MarkdownBlockSharing, StretchesBecomeStringsOfTheirOwn)
{
    // Offset and size select characters of "abcdefg": 2 and 3 give "cde". An offset of 7 is still
    // valid with size 0, as it names the end.
    struct Case {
        const char* name;
        qsizetype offset, size;
    };
    const Case cases[] = {{"the start", 0, 3}, {"the middle", 2, 3}, {"the end", 4, 3}, {"all of it", 0, 7},
                          {"nothing", 3, 0}, {"nothing at the end", 7, 0}};
    // Counted storage, kept and dropped, and a literal's, which is never freed.
    enum class Storage { kept, dropped, literal };
    for (const Storage storage : {Storage::kept, Storage::dropped, Storage::literal}) {
        auto source = std::make_unique<QString>(storage == Storage::literal ? QStringLiteral("abcdefg")
                                                                             : QString::fromUtf8("abcdefg"));
        std::vector<SourceText> stretches;
        // Each stretch is cut twice, first by offset and size and then by a view of the same
        // characters, so both ways of slicing are used. The view has to point into the source's
        // own characters.
        for (const Case& c : cases)
            stretches.push_back(SourceText::slice(*source, c.offset, c.size).sliced(
                QStringView(*source).sliced(c.offset, c.size)));
        // An ordinary copy would share the source's buffer and keep it alive after the drop below,
        // which would defeat the case where the storage is meant to have no other owner than the
        // stretches.
        const QString copy(source->constData(), source->size()); // storage of its own
        if (storage == Storage::dropped)
            source.reset();
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            const QString expected = copy.sliced(c.offset, c.size);
            QString made = stretches[k].toString();
            EXPECT_EQ(made, expected) << c.name;
            // For "cde" the source holds an "f" at this place, so a string that merely pointed
            // into the shared buffer would not end in a null here.
            EXPECT_EQ(made.constData()[made.size()], QChar(u'\0')) << c.name;
            // Appending comes first because two of the stretches are empty: only then is there a
            // character at 0 to overwrite.
            made.append(u'!');
            made[0] = u'?';
            // Looks at every stretch after each change, since overlapping ones such as "abc" and
            // "cde" share characters and a write through one string could show up in another.
            for (size_t j = 0; j < std::size(cases); ++j)
                EXPECT_EQ(stretches[j], copy.sliced(cases[j].offset, cases[j].size)) << c.name << " then " << cases[j].name;
        }
        // In the dropped case the pointer is null by now.
        if (source)
            EXPECT_EQ(*source, copy);
    }
}

// Line feeds are found eight characters at a time: every place in and across those groups, one or
// several in a group, splits as Qt's split does.
TEST(MarkdownLines, SplitAtEveryLineFeedWhereverItFalls)
{
    // Shared by all the texts to avoid a new allocation for each, so it is cleared before every
    // call; otherwise lines of earlier texts, views of strings already gone, would remain in it.
    std::vector<QStringView> lines;
    for (int length = 0; length <= 17; ++length) {
        // Bit k of the pattern puts a line feed at place k: length 3 with pattern 5 is "\na\n",
        // which splits into "", "a" and "". Lengths 0 to 17 give 262143 texts in all.
        for (int pattern = 0; pattern < (1 << length); ++pattern) {
            QString text(length, u'a');
            for (int k = 0; k < length; ++k)
                if (pattern & (1 << k))
                    text[k] = u'\n';
            lines.clear();
            characters::appendLines(text, lines);
            // Qt's split keeps empty parts by default, so a text of length 0 counts as one empty
            // line, and a line feed at the end leaves an empty line after it.
            const QList<QStringView> expected = QStringView(text).split(u'\n');
            ASSERT_EQ(QList<QStringView>(lines.begin(), lines.end()), expected) << text.toStdString();
        }
    }
}

} // namespace
} // namespace sorvel
