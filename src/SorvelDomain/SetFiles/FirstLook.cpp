#include "SorvelDomain/SetFiles/FirstLook.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
constexpr qsizetype minimumContentsRows = 3;
constexpr qsizetype maximumContentsRows = 40;
} // namespace

std::optional<QString> SetFileFirstLook::Row::printedPageLabel() const
{
    if (!printedPage)
        return std::nullopt;
    return QCoreApplication::translate("SetFiles", "p. %1").arg(*printedPage);
}

SetFileFirstLook::Row SetFileFirstLook::Row::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.title = in.optional<QString>("title"),
            .printedPage = in.optional<qint64>("printedPage"),
            .level = in.optional<qint64>("level"),
            .pdfPage = in.optional<qint64>("pdfPage")};
}

QJsonValue SetFileFirstLook::Row::toJson() const
{
    return json::Writer()
        .setIfPresent("title", title)
        .setIfPresent("printedPage", printedPage)
        .setIfPresent("level", level)
        .setIfPresent("pdfPage", pdfPage)
        .value();
}

SetFileFirstLook::PageSpan SetFileFirstLook::PageSpan::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.start = in.optional<qint64>("start"), .end = in.optional<qint64>("end")};
}

QJsonValue SetFileFirstLook::PageSpan::toJson() const
{
    return json::Writer().setIfPresent("start", start).setIfPresent("end", end).value();
}

SetFileFirstLook::Book SetFileFirstLook::Book::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.contentStart = in.optional<qint64>("contentStart"),
            .contentsPages = in.optional<QList<qint64>>("contentsPages"),
            .studyWindow = in.optional<PageSpan>("studyWindow"),
            .rows = in.optional<QList<Row>>("rows"),
            .rowsLinked = in.optional<qint64>("rowsLinked")};
}

QJsonValue SetFileFirstLook::Book::toJson() const
{
    return json::Writer()
        .setIfPresent("contentStart", contentStart)
        .setIfPresent("contentsPages", contentsPages)
        .setIfPresent("studyWindow", studyWindow)
        .setIfPresent("rows", rows)
        .setIfPresent("rowsLinked", rowsLinked)
        .value();
}

QList<SetFileFirstLook::Row> SetFileFirstLook::contentsRows() const
{
    if (!book || !book->rows)
        return {};
    QList<Row> titled;
    for (const Row& row : *book->rows) {
        if (row.title && !text::isBlank(*row.title))
            titled.append(row);
    }
    if (titled.size() < minimumContentsRows)
        return {};
    std::optional<qint64> previous;
    for (const Row& row : titled) {
        if (!row.printedPage)
            continue;
        if (previous && *row.printedPage < *previous)
            return {};
        previous = row.printedPage;
    }
    if (titled.size() > maximumContentsRows)
        titled.resize(maximumContentsRows);
    return titled;
}

bool SetFileFirstLook::isMostlyScanned() const
{
    if (!pagesNeedingOcr || !inspectedPages || *pagesNeedingOcr <= 0 || *inspectedPages <= 0)
        return false;
    return double(*pagesNeedingOcr) / double(*inspectedPages) >= 0.5;
}

std::optional<QString> SetFileFirstLook::summaryLine() const
{
    if (!pageCount || *pageCount < 1)
        return std::nullopt;
    QString line = QCoreApplication::translate("SetFiles", "%n pages", nullptr, int(*pageCount));
    if (isMostlyScanned())
        line += QStringLiteral(" \u00B7 ") + QCoreApplication::translate("SetFiles", "scanned PDF");
    else if (tablePages && *tablePages >= 1)
        line += QStringLiteral(" \u00B7 ")
                + QCoreApplication::translate("SetFiles", "%n pages with tables", nullptr, int(*tablePages));
    return line;
}

std::optional<QDateTime> SetFileFirstLook::atDate() const
{
    if (!at)
        return std::nullopt;
    if (auto withFraction = parseInternetDateTime(*at, FractionalSeconds::required))
        return withFraction;
    return parseInternetDateTime(*at, FractionalSeconds::forbidden);
}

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
    qint64 start = std::max<qint64>(book && book->contentStart ? *book->contentStart : 0, 0);
    if (pageCount && *pageCount > 0 && start > *pageCount - 1)
        return *pageCount - 1;
    return start;
}

std::optional<qint64> SetFileFirstLook::pageIndex(const Row& row) const
{
    if (!row.pdfPage || *row.pdfPage < 0)
        return std::nullopt;
    if (pageCount && *row.pdfPage >= *pageCount)
        return std::nullopt;
    return row.pdfPage;
}

SetFileFirstLook SetFileFirstLook::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.v = in.optional<qint64>("v"),
            .at = in.optional<QString>("at"),
            .pageCount = in.optional<qint64>("pageCount"),
            .textPages = in.optional<qint64>("textPages"),
            .pagesNeedingOcr = in.optional<qint64>("pagesNeedingOcr"),
            .inspectedPages = in.optional<qint64>("inspectedPages"),
            .tablePages = in.optional<qint64>("tablePages"),
            .book = in.optional<Book>("book")};
}

QJsonValue SetFileFirstLook::toJson() const
{
    return json::Writer()
        .setIfPresent("v", v)
        .setIfPresent("at", at)
        .setIfPresent("pageCount", pageCount)
        .setIfPresent("textPages", textPages)
        .setIfPresent("pagesNeedingOcr", pagesNeedingOcr)
        .setIfPresent("inspectedPages", inspectedPages)
        .setIfPresent("tablePages", tablePages)
        .setIfPresent("book", book)
        .value();
}

SetFileQuestionBank SetFileQuestionBank::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answerKey = in.optional<QString>("answerKey"), .mode = in.optional<Mode>("mode")};
}

QJsonValue SetFileQuestionBank::toJson() const
{
    return json::Writer().setIfPresent("answerKey", answerKey).setIfPresent("mode", mode).value();
}

} // namespace sorvel
