// The OCR records over any JSON: the signed-URL reply, the document and the bundle read from the
// bytes (through a parsed tree) exactly as from Qt's value, errors included; what they read writes
// back and reads the same; the page numbering labels every page and its nearest page is one of them.
#include "FuzzSupport.h"

#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include <QTimeZone>

using namespace sorvel;

namespace {

// Decodes the same input from the bytes and from the parsed value and demands one outcome: equal
// records, or errors with the same path and description. Answers the record, or nothing when both
// roads refuse it.
template <class Record>
std::optional<Record> bothRoads(const QByteArray& bytes, const QJsonValue& value)
{
    std::optional<Record> fromBytes;
    QString bytesError;
    try {
        fromBytes = json::decodeBytes<Record>(bytes);
    } catch (const DecodingError& error) {
        bytesError = error.codingPath() + u'|' + error.debugDescription();
    }
    try {
        const Record read = Record::fromJson(json::Value(value));
        // An empty optional equals no record, so a refusal by the byte road alone fails here.
        FUZZ_CHECK(fromBytes == read);
        FUZZ_CHECK(fuzz::survivesJson(read));
        return read;
    } catch (const DecodingError& error) {
        FUZZ_CHECK(!fromBytes && bytesError == error.codingPath() + u'|' + error.debugDescription());
        return std::nullopt;
    }
}

void checkNumbering(const QList<OcrPage>& pages, std::optional<qint64> pdfPageCount)
{
    const OcrPageNumbering numbering = OcrPageNumbering::make(pages, pdfPageCount);
    FUZZ_CHECK(numbering.pageNumbers.size() == pages.size());
    for (qsizetype k = 0; k < numbering.pageNumbers.size(); ++k) {
        FUZZ_CHECK(numbering.pageNumbers[k] > 0);
        // Trusted numbers rise strictly and stay within the page count when one is given;
        // otherwise pages are simply numbered 1, 2, 3. A count of 0 with at least one page
        // therefore rules trust out, as no positive number fits.
        if (numbering.isTrustworthy) {
            FUZZ_CHECK(k == 0 || numbering.pageNumbers[k] > numbering.pageNumbers[k - 1]);
            FUZZ_CHECK(!pdfPageCount || numbering.pageNumbers[k] <= *pdfPageCount);
        } else {
            FUZZ_CHECK(numbering.pageNumbers[k] == k + 1);
        }
    }
    // The targets include 0, which lies below every page number, and the largest qint64, where
    // careless distance arithmetic would overflow.
    for (const qint64 target : {qint64(0), qint64(7), std::numeric_limits<qint64>::max()}) {
        const std::optional<qint64> nearest = numbering.nearestPageNumber(target);
        FUZZ_CHECK(nearest.has_value() == !pages.isEmpty());
        FUZZ_CHECK(!nearest || numbering.pageNumbers.contains(*nearest));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    const std::optional<QJsonValue> value = json::parse(bytes);
    if (!value)
        return 0;
    // The same JSON is tried as three records in turn, and a refusal by one does not stop the
    // next.
    if (const auto info = bothRoads<OcrSignedURLInfo>(bytes, *value)) {
        const OcrBundle refreshed = OcrBundle{}.refreshed(*info);
        FUZZ_CHECK(refreshed.expiresAt == info->expiresAt);
        // Measured from the epoch with 300 seconds passed in. A lifetime exists exactly when there
        // are image URLs, and it is never negative, even for an expiry before the epoch.
        const auto lifetime = refreshed.remainingImageUrlLifetime(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()),
                                                                  std::chrono::seconds(300));
        FUZZ_CHECK(lifetime.has_value() == !refreshed.imageUrls.isEmpty());
        FUZZ_CHECK(!lifetime || lifetime->count() >= 0);
    }
    if (const auto document = bothRoads<OcrDocument>(bytes, *value)) {
        checkNumbering(document->pages, std::nullopt);
        checkNumbering(document->pages, document->pages.size());
        checkNumbering(document->pages, 0);
    }
    // With eleven pages or more, strictly rising positive numbers cannot stay within 10, so the
    // plain numbering must be used.
    if (const auto bundle = bothRoads<OcrBundle>(bytes, *value))
        checkNumbering(bundle->document.pages, 10);
    return 0;
}
