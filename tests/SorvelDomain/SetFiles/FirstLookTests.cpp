/*
 * Checks what a first look at a file yields for display: a contents list, a summary line, page
 * positions and a date, each derived from optional fields. The cases concentrate on limits and
 * missing data, where a method has to choose between an empty answer, a clamped one and the value
 * as it stands. The last test covers the JSON form of the look and of the question bank setting.
 */
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Row = SetFileFirstLook::Row;

// The first number is the page printed in the book, the second the page index in the PDF; the two
// are used for different things below.
Row row(std::optional<QString> title, std::optional<qint64> printed = std::nullopt, std::optional<qint64> pdf = std::nullopt)
{
    return {std::move(title), printed, std::nullopt, pdf};
}

// The book is optional and has to exist before its rows can be assigned.
SetFileFirstLook withRows(QList<Row> rows)
{
    SetFileFirstLook look;
    look.book = SetFileFirstLook::Book{};
    look.book->rows = std::move(rows);
    return look;
}

} // namespace

TEST(SetFileFirstLook, ContentsRows)
{
    // Two titled rows are too few and give an empty list, three are enough. Printed pages may
    // repeat or be absent but must not go back: 1, 5, 3 rejects the whole list, not just the last
    // row. The PDF indexes 9, 1, 0 in the second case don't affect this, and untitled rows are
    // dropped before the order is checked.
    struct Case {
        const char* name;
        QList<Row> rows;
        qsizetype kept;
    } cases[] = {
        {"blank and absent titles leave two", {row("One"), row("  "), row(std::nullopt), row("Two")}, 0},
        {"pages 1, 5, -, 5", {row("A", 1, 9), row("B", 5, 1), row("C"), row("D", 5, 0)}, 4},
        {"pages 1, 5, -, 3", {row("A", 1), row("B", 5), row("C"), row("D", 3)}, 0},
        {"untitled rows do not count for order", {row("A", 1), row(" ", 0), row("B", 2), row("C", 3)}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withRows(c.rows).contentsRows().size(), c.kept);
    }
    // All fifty rows are titled and in page order, so the cap of 40 alone shortens the list,
    // keeping rows 0 to 39.
    QList<Row> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(row(QStringLiteral(" Chapter %1 ").arg(i), i));
    const auto kept = withRows(fifty).contentsRows();
    ASSERT_EQ(kept.size(), 40);
    EXPECT_EQ(kept.first(), fifty.first()); // returned unchanged, titles untrimmed
    EXPECT_EQ(kept.last(), fifty[39]);
    EXPECT_TRUE(SetFileFirstLook().contentsRows().isEmpty());
}

TEST(SetFileFirstLook, ScannedAndSummaryLine)
{
    // Half of the inspected pages needing OCR is enough for scanned: 5 of 10 is, 4 of 10 isn't,
    // and 0 inspected pages never are. A scanned file's line leaves out its table count, and a
    // table count of 0 isn't mentioned. Without a positive page count there is no line, even
    // though the file may still count as scanned.
    struct Case {
        std::optional<qint64> pages, ocr, inspected, tables;
        bool scanned;
        std::optional<QString> line;
    } cases[] = {
        {120, 5, 10, 7, true, QStringLiteral("120 pages \u00B7 scanned PDF")},
        {48, 4, 10, 3, false, QStringLiteral("48 pages \u00B7 3 pages with tables")},
        {30, 2, 10, 4, false, QStringLiteral("30 pages \u00B7 4 pages with tables")},
        {30, 2, 10, 0, false, QStringLiteral("30 pages")},
        {12, std::nullopt, std::nullopt, std::nullopt, false, QStringLiteral("12 pages")},
        {12, 5, 0, std::nullopt, false, QStringLiteral("12 pages")},
        {0, 5, 10, 3, true, std::nullopt},
        {std::nullopt, 5, 10, 3, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SetFileFirstLook look;
        look.pageCount = c.pages;
        look.pagesNeedingOcr = c.ocr;
        look.inspectedPages = c.inspected;
        look.tablePages = c.tables;
        SCOPED_TRACE(json::toCompactJson(look.toJson()).toStdString());
        EXPECT_EQ(look.isMostlyScanned(), c.scanned);
        EXPECT_EQ(look.summaryLine(), c.line);
    }
}

TEST(SetFileFirstLook, PagesAndDates)
{
    SetFileFirstLook look;
    // The time is read as UTC with or without a fraction, .250 giving 250 ms; a date without a
    // time gives no result.
    look.at = "2024-03-09T10:15:30.250Z";
    EXPECT_EQ(look.atDate(), QDateTime(QDate(2024, 3, 9), QTime(10, 15, 30, 250), QTimeZone::utc()));
    look.at = "2024-03-09T10:15:30Z";
    EXPECT_EQ(look.atDate(), QDateTime(QDate(2024, 3, 9), QTime(10, 15, 30), QTimeZone::utc()));
    look.at = "2024-03-09";
    EXPECT_FALSE(look.atDate());

    look.book = SetFileFirstLook::Book{};
    EXPECT_FALSE(look.firstContentsPage());
    // Negative entries are skipped and the smallest remaining page wins, not the first listed, so
    // -1, 7, 3 gives 3.
    look.book->contentsPages = QList<qint64>{-1, 7, 3};
    EXPECT_EQ(look.firstContentsPage(), 3);
    look.book->contentsPages = QList<qint64>{-2};
    EXPECT_FALSE(look.firstContentsPage());

    EXPECT_EQ(look.contentStartPageIndex(), 0);
    look.pageCount = 200;
    // The start is clamped into the file: 250 of 200 pages becomes the last index, 199, and -4
    // becomes 0. With the page count unknown there is no upper limit and 250 stays.
    look.book->contentStart = 250;
    EXPECT_EQ(look.contentStartPageIndex(), 199);
    look.book->contentStart = -4;
    EXPECT_EQ(look.contentStartPageIndex(), 0);
    look.pageCount.reset();
    look.book->contentStart = 250;
    EXPECT_EQ(look.contentStartPageIndex(), 250);

    // Contents rows are refused, not clamped, when out of range. Ten pages allow indexes 0 to 9,
    // so 10 gives nothing, and the printed page 1 doesn't stand in for a missing PDF index.
    look.pageCount = 10;
    EXPECT_FALSE(look.pageIndex(row("x", 1, 10)));
    EXPECT_EQ(look.pageIndex(row("x", 1, 0)), 0);
    EXPECT_FALSE(look.pageIndex(row("x", 1, -1)));
    EXPECT_FALSE(look.pageIndex(row("x", 1)));
    look.pageCount.reset();
    EXPECT_EQ(look.pageIndex(row("x", 1, 5000)), 5000);

    EXPECT_EQ(row("x", 17).printedPageLabel(), QStringLiteral("p. 17"));
    EXPECT_FALSE(row("x").printedPageLabel());
}

TEST(SetFileFirstLook, Json)
{
    // The null tablePages reads as unset and is then left out when writing, so the output isn't a
    // copy of this input, yet decoding it again gives an equal look.
    const QJsonObject json{{"v", 2},
                           {"at", "2024-03-09T10:15:30Z"},
                           {"pageCount", 12},
                           {"tablePages", QJsonValue::Null},
                           {"book", QJsonObject{{"contentsPages", QJsonArray{1, 2}},
                                                {"studyWindow", QJsonObject{{"start", 3}}},
                                                {"rows", QJsonArray{QJsonObject{{"title", "Intro"}, {"printedPage", 1}}}}}}};
    const auto look = SetFileFirstLook::fromJson(json);
    EXPECT_FALSE(look.tablePages);
    EXPECT_EQ(look.book->studyWindow->start, 3);
    EXPECT_EQ(SetFileFirstLook::fromJson(look.toJson()), look);
    EXPECT_FALSE(look.toJson().toObject().contains("tablePages"));
    EXPECT_EQ(json::toCompactJson(SetFileFirstLook().toJson()), "{}");

    // A text value where a number belongs, three levels down in a row, fails the whole look
    // instead of dropping that row.
    EXPECT_THROW(SetFileFirstLook::fromJson(QJsonObject{{"book", QJsonObject{{"rows", QJsonArray{QJsonObject{{"level", "1"}}}}}}}),
                 DecodingError);

    // A missing mode is accepted as unset, but a present one has to match a known spelling
    // exactly, including case.
    EXPECT_FALSE(SetFileQuestionBank::fromJson(QJsonObject{}).mode);
    EXPECT_EQ(SetFileQuestionBank::fromJson(QJsonObject{{"mode", "generate"}}).mode, SetFileQuestionBank::Mode::generate);
    EXPECT_THROW(SetFileQuestionBank::fromJson(QJsonObject{{"mode", "Verbatim"}}), DecodingError);
    const SetFileQuestionBank bank{"none", SetFileQuestionBank::Mode::verbatim};
    EXPECT_EQ(json::toCompactJson(bank.toJson()), R"({"answerKey":"none","mode":"verbatim"})");
}
