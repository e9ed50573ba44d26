/*
 * Labels OCR pages for display and finds the label closest to a wanted page. Trust is decided for
 * the whole list before any label is written, so one bad index turns every label into a plain
 * position.
 */
#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

OcrPageNumbering OcrPageNumbering::make(const QList<std::optional<qint64>>& pageIndices,
                                        std::optional<qint64> pdfPageCount)
{
    bool trusted = !pageIndices.isEmpty() && (!pdfPageCount || *pdfPageCount > 0);
    for (qsizetype k = 0; trusted && k < pageIndices.size(); ++k) {
        const auto& index = pageIndices[k];
        // Reading the previous index needs no check of its own, since the loop stops at the first
        // page without one.
        if (!index || *index < 0 || (k > 0 && *index <= *pageIndices[k - 1]))
            trusted = false;
        else if (pdfPageCount ? *index >= *pdfPageCount : *index != k)
            trusted = false;
    }
    OcrPageNumbering numbering{.isTrustworthy = trusted};
    numbering.pageNumbers.reserve(pageIndices.size());
    for (qsizetype k = 0; k < pageIndices.size(); ++k)
        numbering.pageNumbers.append(trusted ? *pageIndices[k] + 1 : k + 1);
    return numbering;
}

OcrPageNumbering OcrPageNumbering::make(const QList<OcrPage>& pages, std::optional<qint64> pdfPageCount)
{
    QList<std::optional<qint64>> indices;
    indices.reserve(pages.size());
    for (const OcrPage& page : pages)
        indices.append(page.index);
    return make(indices, pdfPageCount);
}

std::optional<qint64> OcrPageNumbering::nearestPageNumber(qint64 target) const
{
    std::optional<qint64> atOrAbove;
    std::optional<qint64> largest;
    // Scans every label because decoded ones need not be sorted or positive. For labels 1, 3, 6,
    // target 4 gives 6, and target 9 falls back to the largest, 6.
    for (const qint64 number : pageNumbers) {
        if (number <= 0)
            continue;
        if (number >= target && (!atOrAbove || number < *atOrAbove))
            atOrAbove = number;
        if (!largest || number > *largest)
            largest = number;
    }
    return atOrAbove ? atOrAbove : largest;
}

namespace {
constexpr auto ocrPageNumberingFields = json::fields(
    json::required("pageNumbers", &OcrPageNumbering::pageNumbers),
    json::required("isTrustworthy", &OcrPageNumbering::isTrustworthy));
} // namespace

OcrPageNumbering OcrPageNumbering::fromJson(const QJsonValue& value)
{
    return json::decodeFields(ocrPageNumberingFields, value);
}

QJsonValue OcrPageNumbering::toJson() const
{
    return json::encodeFields(ocrPageNumberingFields, *this);
}

} // namespace sorvel
