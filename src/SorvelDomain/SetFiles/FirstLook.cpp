/*
 * Reads and writes the first-look record of an uploaded file and derives from it what can be
 * shown: contents rows, a summary line, a timestamp and page positions. Nearly everything in the
 * record is optional, so the derived values check for presence and range first and answer with
 * nothing, false or a fallback when data is missing or implausible. Contents rows are accepted or
 * rejected as a whole list, whereas page positions are checked one at a time.
 */
#include "SorvelDomain/SetFiles/FirstLook.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
// Fewer titled rows than this count as no contents list at all, while a longer list than the
// maximum is cut rather than rejected.
constexpr qsizetype minimumContentsRows = 3;
constexpr qsizetype maximumContentsRows = 40;
} // namespace

std::optional<QString> SetFileFirstLook::Row::printedPageLabel() const
{
    if (!printedPage)
        return std::nullopt;
    return QCoreApplication::translate("SetFiles", "p. %1").arg(*printedPage);
}

namespace {
// One table serves both decoding and encoding, so a key changed here changes in both directions.
constexpr auto rowFields = json::fields(
    json::optional("title", &SetFileFirstLook::Row::title),
    json::optional("printedPage", &SetFileFirstLook::Row::printedPage),
    json::optional("level", &SetFileFirstLook::Row::level),
    json::optional("pdfPage", &SetFileFirstLook::Row::pdfPage));
} // namespace

SetFileFirstLook::Row SetFileFirstLook::Row::fromJson(const QJsonValue& value)
{
    return json::decodeFields(rowFields, value);
}

QJsonValue SetFileFirstLook::Row::toJson() const
{
    return json::encodeFields(rowFields, *this);
}

namespace {
constexpr auto pageSpanFields = json::fields(
    json::optional("start", &SetFileFirstLook::PageSpan::start),
    json::optional("end", &SetFileFirstLook::PageSpan::end));
} // namespace

SetFileFirstLook::PageSpan SetFileFirstLook::PageSpan::fromJson(const QJsonValue& value)
{
    return json::decodeFields(pageSpanFields, value);
}

QJsonValue SetFileFirstLook::PageSpan::toJson() const
{
    return json::encodeFields(pageSpanFields, *this);
}

namespace {
constexpr auto bookFields = json::fields(
    json::optional("contentStart", &SetFileFirstLook::Book::contentStart),
    json::optional("contentsPages", &SetFileFirstLook::Book::contentsPages),
    json::optional("studyWindow", &SetFileFirstLook::Book::studyWindow),
    json::optional("rows", &SetFileFirstLook::Book::rows),
    json::optional("rowsLinked", &SetFileFirstLook::Book::rowsLinked));
} // namespace

SetFileFirstLook::Book SetFileFirstLook::Book::fromJson(const QJsonValue& value)
{
    return json::decodeFields(bookFields, value);
}

QJsonValue SetFileFirstLook::Book::toJson() const
{
    return json::encodeFields(bookFields, *this);
}

// Keeps rows with a visible title, then judges the list that remains; an empty result means there
// is no usable contents list.
QList<SetFileFirstLook::Row> SetFileFirstLook::contentsRows() const
{
    if (!book || !book->rows)
        return {};
    QList<Row> titled;
    for (const Row& row : *book->rows) {
        if (row.title && !text::isBlank(*row.title))
            titled.append(row);
    }
    // Counted after blank titles are dropped: five rows with three blank titles leave two, so
    // nothing is returned.
    if (titled.size() < minimumContentsRows)
        return {};
    std::optional<qint64> previous;
    for (const Row& row : titled) {
        // A row without a printed page stays in the list but takes no part in the order check.
        if (!row.printedPage)
            continue;
        // Printed pages may repeat but not go back: 1, 5, 5, 9 passes, while 1, 9, 5 discards the
        // whole list.
        if (previous && *row.printedPage < *previous)
            return {};
        previous = row.printedPage;
    }
    // Trimming comes after the order check, so a backward step beyond the fortieth row still
    // rejects the list.
    if (titled.size() > maximumContentsRows)
        titled.resize(maximumContentsRows);
    return titled;
}

bool SetFileFirstLook::isMostlyScanned() const
{
    // Both counts must be present and positive, which also rules out dividing by zero below.
    if (!pagesNeedingOcr || !inspectedPages || *pagesNeedingOcr <= 0 || *inspectedPages <= 0)
        return false;
    // The share is of inspected pages, not of the whole file. Exactly half is enough: 5 of 10
    // gives true, 4 of 10 false. Without the conversion to double, 5 / 10 would be 0.
    return double(*pagesNeedingOcr) / double(*inspectedPages) >= 0.5;
}

std::optional<QString> SetFileFirstLook::summaryLine() const
{
    if (!pageCount || *pageCount < 1)
        return std::nullopt;
    QString line = QCoreApplication::translate("SetFiles", "%Ln pages", nullptr, int(*pageCount));
    // At most one remark follows the page count, and a mostly scanned file never mentions its
    // tables.
    if (isMostlyScanned())
        line += QStringLiteral(" \u00B7 ") + QCoreApplication::translate("SetFiles", "scanned PDF");
    else if (tablePages && *tablePages >= 1)
        line += QStringLiteral(" \u00B7 ")
                + QCoreApplication::translate("SetFiles", "%Ln pages with tables", nullptr, int(*tablePages));
    return line;
}

std::optional<QDateTime> SetFileFirstLook::atDate() const
{
    if (!at)
        return std::nullopt;
    // The two formats are tried in turn, since one parse either demands fractional seconds or
    // forbids them.
    if (auto withFraction = parseInternetDateTime(*at, FractionalSeconds::required))
        return withFraction;
    return parseInternetDateTime(*at, FractionalSeconds::forbidden);
}

// Takes the lowest page rather than the first listed, as the list need not be sorted; negative
// entries are ignored, so 4, -1, 2 gives 2.
std::optional<qint64> SetFileFirstLook::firstContentsPage() const
{
    if (!book || !book->contentsPages)
        return std::nullopt;
    std::optional<qint64> first;
    for (const qint64 page : *book->contentsPages) {
        if (page >= 0 && (!first || page < *first))
            first = page;
    }
    return first;
}

qint64 SetFileFirstLook::contentStartPageIndex() const
{
    // A missing or negative start becomes 0, the first page.
    qint64 start = std::max<qint64>(book && book->contentStart ? *book->contentStart : 0, 0);
    // Page indexes count from zero, so a start of 12 in a 10-page file is pulled back to 9.
    // Without a positive page count there is no upper limit.
    if (pageCount && *pageCount > 0 && start > *pageCount - 1)
        return *pageCount - 1;
    return start;
}

// Unlike the content start, an out-of-range row is not clamped but gets no page, so it cannot lead
// to a wrong one.
std::optional<qint64> SetFileFirstLook::pageIndex(const Row& row) const
{
    if (!row.pdfPage || *row.pdfPage < 0)
        return std::nullopt;
    // In a 10-page file index 9 is the last valid one and 10 is refused; when the page count is
    // unknown, any non-negative index passes.
    if (pageCount && *row.pdfPage >= *pageCount)
        return std::nullopt;
    return row.pdfPage;
}

namespace {
constexpr auto setFileFirstLookFields = json::fields(
    json::optional("v", &SetFileFirstLook::v),
    json::optional("at", &SetFileFirstLook::at),
    json::optional("pageCount", &SetFileFirstLook::pageCount),
    json::optional("textPages", &SetFileFirstLook::textPages),
    json::optional("pagesNeedingOcr", &SetFileFirstLook::pagesNeedingOcr),
    json::optional("inspectedPages", &SetFileFirstLook::inspectedPages),
    json::optional("tablePages", &SetFileFirstLook::tablePages),
    json::optional("book", &SetFileFirstLook::book));
} // namespace

SetFileFirstLook SetFileFirstLook::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileFirstLookFields, value);
}

QJsonValue SetFileFirstLook::toJson() const
{
    return json::encodeFields(setFileFirstLookFields, *this);
}

namespace {
constexpr auto setFileQuestionBankFields = json::fields(
    json::optional("answerKey", &SetFileQuestionBank::answerKey),
    json::optional("mode", &SetFileQuestionBank::mode));
} // namespace

SetFileQuestionBank SetFileQuestionBank::fromJson(const QJsonValue& value)
{
    return json::decodeFields(setFileQuestionBankFields, value);
}

QJsonValue SetFileQuestionBank::toJson() const
{
    return json::encodeFields(setFileQuestionBankFields, *this);
}

} // namespace sorvel
