/*
 * Checks how a page's markdown is cut into runs of text and tables, and how a table's caption, id
 * and cells are read. The shape helper flattens the segments of a page into strings, so one list
 * of cases can compare whole pages. The second test covers what those strings leave out, then
 * calls the two cell helpers directly.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// "T:<markdown>" for a text run, "table:<headers>/<rows>" for a table, in order.
QStringList shape(const QList<OcrMarkdownContentSegment>& segments)
{
    QStringList shapes;
    for (qsizetype k = 0; k < segments.size(); ++k) {
        EXPECT_EQ(segments[k].id(), k) << "ids count text and tables together";
        if (const auto* text = segments[k].text()) {
            shapes << QStringLiteral("T:") + text->markdown;
        } else {
            // A segment without text is taken to be a table, so table() must not be null here.
            const auto& table = segments[k].table()->exhibit;
            QStringList rows;
            for (const QStringList& row : table.rows)
                rows << row.join(u',');
            shapes << QStringLiteral("table:") + table.headers.join(u',') + u'/' + rows.join(u';');
        }
    }
    return shapes;
}

} // namespace

TEST(OcrMarkdownSegments, CutsAPageIntoTextAndTables)
{
    // A table needs at least two header cells and a separator row of the same width with three or
    // more hyphens in each cell; otherwise its lines stay text. Blank lines alone make no segment,
    // while spaces on a single line are kept. In the aligned case the line Intro and the empty
    // line after it are joined by one newline, and the line break before the table belongs to
    // neither segment.
    const struct {
        const char* name;
        QString markdown;
        QStringList segments;
    } cases[] = {
        {"empty", QString(), {}},
        {"spaces on one line", QStringLiteral("   "), {QStringLiteral("T:   ")}},
        {"pipes on one line", QStringLiteral("| A | B |"), {QStringLiteral("T:| A | B |")}},
        {"blank lines only", QStringLiteral("\n\n\n"), {}},
        {"a table", QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |"), {QStringLiteral("table:A,B/1,2")}},
        {"aligned separators between text",
         QStringLiteral("Intro\n\n| A | B |\n|:---|---:|\nOutro"),
         {QStringLiteral("T:Intro\n"), QStringLiteral("table:A,B/"), QStringLiteral("T:Outro")}},
        {"one header cell", QStringLiteral("| A |\n|---|\n| 1 |"), {QStringLiteral("T:| A |\n|---|\n| 1 |")}},
        {"two hyphens", QStringLiteral("A | B\n-- | ---"), {QStringLiteral("T:A | B\n-- | ---")}},
        {"a hyphen between colons", QStringLiteral("A | B\n:-: | ---"), {QStringLiteral("T:A | B\n:-: | ---")}},
        {"separator of another width", QStringLiteral("A | B | C\n--- | ---"), {QStringLiteral("T:A | B | C\n--- | ---")}},
        {"a blank line ends a table",
         QStringLiteral("A | B\n--- | ---\n1 | 2\n\n3 | 4\n--- | ---"),
         {QStringLiteral("table:A,B/1,2"), QStringLiteral("table:3,4/")}},
        {"pipe lines after a table join it",
         QStringLiteral("A | B\n--- | ---\nC | D\n--- | ---"),
         {QStringLiteral("table:A,B/C,D;---,---")}},
        {"escapes", QStringLiteral("A | B\n--- | ---\na \\| b | \\$5 \\% \\_x"), {QStringLiteral("table:A,B/a | b,$5 % \\_x")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(ocrMarkdownSegments(c.markdown, 3)), c.segments) << c.name;
}

TEST(OcrMarkdownSegments, TableIdsCaptionsAndCells)
{
    const QString table = QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |");
    const auto segments = ocrMarkdownSegments(table, 4);
    ASSERT_EQ(segments.size(), 1);
    const OcrMarkdownTableExhibit& exhibit = segments[0].table()->exhibit;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tbl-[0-9a-f]{8}-p4$")).match(exhibit.imageId).hasMatch()) << exhibit.imageId.toStdString();
    EXPECT_EQ(exhibit.contentMarkdown, table);
    EXPECT_FALSE(exhibit.caption);

    // The id keeps to the table's words: spaces do not move it, a cell's text does; pages below 1
    // count as 1.
    const auto idOf = [](const QString& markdown, qint64 page) {
        // The first segment must be a table, so the markdown passed in has to open with one.
        return ocrMarkdownSegments(markdown, page).front().table()->exhibit.imageId;
    };
    EXPECT_EQ(idOf(QStringLiteral("|  A   | B |\n|---|---|\n| 1 |   2 |  "), 4), exhibit.imageId);
    EXPECT_NE(idOf(QStringLiteral("| A | B |\n|---|---|\n| 1 | 3 |"), 4), exhibit.imageId);
    EXPECT_TRUE(idOf(table, 0).endsWith(QStringLiteral("-p1")));
    EXPECT_EQ(idOf(table, 0), idOf(table, 1));

    const auto captioned =
        ocrMarkdownSegments(QStringLiteral("**Table 2: Rates of growth**\n| A | B |\n|---|---|\n| 1 | 2 |"), 1);
    // The caption line stays a text segment of its own, and the table gets its words without the
    // asterisks.
    ASSERT_EQ(captioned.size(), 2);
    EXPECT_EQ(captioned[1].table()->exhibit.caption, QStringLiteral("Table 2: Rates of growth"));
    const auto notCaption = ocrMarkdownSegments(QStringLiteral("Figure: none\n| A | B |\n|---|---|"), 1);
    EXPECT_FALSE(notCaption.back().table()->exhibit.caption);

    // Outer pipes are borders and empty inner cells count: "a||b" gives three cells, while "||"
    // loses both pipes and leaves one empty cell.
    EXPECT_EQ(ocrTableRowCells(QStringLiteral("a||b")), QStringList({"a", "", "b"}));
    EXPECT_EQ(ocrTableRowCells(QStringLiteral("| a | b |")), QStringList({"a", "b"}));
    EXPECT_EQ(ocrTableRowCells(QStringLiteral("||")), QStringList({""}));
    EXPECT_EQ(ocrTableCellText(QStringLiteral(" \\*x\\$ ")), QStringLiteral("\\*x$"));
    // The first backslash is followed by another, which is no escape, so it stays; the second one
    // and the pipe become a pipe. A backslash at the very end has nothing to escape and stays too.
    EXPECT_EQ(ocrTableCellText(QStringLiteral("\\\\|a\\%\\")), QStringLiteral("\\|a%\\"));
}
