/*
 * Checks how OCR pages get their page numbers, how a PDF view URL is read, and which failures
 * reach the report sink. Page numbering turns zero-based indices into one-based numbers, or counts
 * from 1 when the indices don't fit the PDF. The report test uses the shared sink, so it installs
 * a handler, sends its reports and then clears the handler with its ticket.
 */
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(OcrPageNumbering, TrustsIndicesOnlyWhenTheyFitThePdf)
{
    struct Case {
        QList<std::optional<qint64>> indices;
        std::optional<qint64> pageCount;
        QList<qint64> numbers;
        bool trusted;
    };
    // Indices 2, 5, 9 become pages 3, 6, 10 when the PDF has 10 pages. With 9 pages, or no known
    // count, they fall back to 1, 2, 3 and are marked untrusted. A repeated index, a missing one
    // or a page count of 0 also causes the fallback, which still gives one number per page.
    const Case cases[] = {
        {{}, std::nullopt, {}, false},
        {{0, 1, 2}, std::nullopt, {1, 2, 3}, true},
        {{2, 5, 9}, 10, {3, 6, 10}, true},
        {{2, 5, 9}, std::nullopt, {1, 2, 3}, false},
        {{2, 5, 9}, 9, {1, 2, 3}, false},
        {{0, 0, 1}, std::nullopt, {1, 2, 3}, false},
        {{0, std::nullopt}, 5, {1, 2}, false},
        {{0, 1}, 0, {1, 2}, false},
    };
    for (const Case& c : cases) {
        const auto numbering = OcrPageNumbering::make(c.indices, c.pageCount);
        EXPECT_EQ(numbering.pageNumbers, c.numbers);
        EXPECT_EQ(numbering.isTrustworthy, c.trusted);
    }
}

TEST(OcrPageNumbering, NumbersTheDocumentsPages)
{
    // The three spellings read as 2, 5 and 9, so the results match the table above.
    const auto document = json::decodeBytes<OcrDocument>(R"({"pages":[{"index":" 2\n"},{"index":5.0},{"index":"+9"}]})");
    EXPECT_EQ(OcrPageNumbering::make(document.pages, 10), (OcrPageNumbering{.pageNumbers = {3, 6, 10}, .isTrustworthy = true}));
    EXPECT_EQ(OcrPageNumbering::make(document.pages, 9), (OcrPageNumbering{.pageNumbers = {1, 2, 3}, .isTrustworthy = false}));
}

TEST(OcrPageNumbering, NearestPageNumber)
{
    const OcrPageNumbering numbering{.pageNumbers = {3, 6, 10}, .isTrustworthy = true};
    // 5 lies one away from 6 and two away from 3.
    EXPECT_EQ(numbering.nearestPageNumber(5), 6);
    EXPECT_EQ(numbering.nearestPageNumber(6), 6);
    // Requests beyond either end settle on the last or first known page.
    EXPECT_EQ(numbering.nearestPageNumber(11), 10);
    EXPECT_EQ(numbering.nearestPageNumber(0), 3);
    // Numbers below 1 are not pages: 0 is only one away from 1, yet there is no answer.
    EXPECT_FALSE((OcrPageNumbering{.pageNumbers = {0, -1}}).nearestPageNumber(1));
}

TEST(PdfViewUrl, OnlyTheUrlIsRequired)
{
    const auto minimal = PdfViewUrl::fromJson(QJsonObject{{"url", "https://x/a.pdf"}});
    EXPECT_EQ(minimal, PdfViewUrl{.url = QStringLiteral("https://x/a.pdf")});
    EXPECT_EQ(minimal.toJson(), QJsonValue(QJsonObject{{"url", "https://x/a.pdf"}}));
    const QJsonObject full{{"url", "u"}, {"storagePath", "p"}, {"expiresAt", 5}, {"fingerprint", "f"},
                           {"fileName", "n"}, {"contentType", "application/pdf"}};
    EXPECT_EQ(PdfViewUrl::fromJson(full).toJson(), QJsonValue(full));
    // The other keys can't make up for a missing url.
    EXPECT_THROW(PdfViewUrl::fromJson(QJsonObject{{"fileName", "n"}}), DecodingError);
}

TEST(ClientFailureReport, ReportsCleanedFailuresOnceAndNeverCancellations)
{
    QList<ClientFailureReport> received;
    // The handler captures received by reference, so it must be cleared before this list goes out
    // of scope.
    const quint64 ticket = clientFailureReportSink().install([&](const ClientFailureReport& r) { received.append(r); });
    const auto error = std::make_exception_ptr(CodedError(QStringLiteral("Narration"), 3, QStringLiteral("a\nb\tc")));
    // The 11 characters repeated 28 times make 308, just enough to show the cut to 300.
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), error, QStringLiteral("Try again. ").repeated(28),
                                QStringLiteral("s"));
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), std::make_exception_ptr(CancellationError()),
                                QStringLiteral("m"));
    // The last argument marks a report to be sent once. The second call with the same word is
    // dropped, and so is the cancellation, so four calls leave two reports.
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), error, QStringLiteral("m"), {}, {}, {}, {},
                                QStringLiteral("once"));
    ClientFailureReport::report(QStringLiteral("f"), QStringLiteral("r"), error, QStringLiteral("m"), {}, {}, {}, {},
                                QStringLiteral("once"));
    // Clearing comes before the ASSERT, which can leave the test early and would otherwise leave a
    // handler pointing at a dead list.
    clientFailureReportSink().clear(ticket);
    ASSERT_EQ(received.size(), 2);
    // The newline and tab in the error text each become a space.
    EXPECT_EQ(received[0].message, QStringLiteral("a b c"));
    EXPECT_EQ(received[0].userMessage.size(), 300);
    EXPECT_EQ(received[0].name, QStringLiteral("Narration"));
    EXPECT_EQ(received[0].code, QStringLiteral("3"));
    EXPECT_EQ(received[0].setId, QStringLiteral("s"));
}
