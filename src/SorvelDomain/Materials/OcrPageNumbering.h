#pragma once

#include "SorvelDomain/Materials/OcrBundle.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace sorvel {

// The label of each page of an OCR document: the PDF's own page numbers when the OCR page indices
// can be trusted, plain positions (1, 2, 3 ...) otherwise.
struct OcrPageNumbering {
    // One label per OCR page, in page order, counted from 1.
    QList<qint64> pageNumbers{};
    bool isTrustworthy = false;

    // From each page's index as the OCR service reports it (counted from 0; none when the page has
    // no usable index) and the PDF's page count when known. The indices are trusted when there are
    // pages, every one has an index of 0 or more, they strictly increase, and either they equal the
    // positions (no page count) or they stay below a positive page count.
    static OcrPageNumbering make(const QList<std::optional<qint64>>& pageIndices, std::optional<qint64> pdfPageCount);
    // The same for the pages of an OCR document.
    static OcrPageNumbering make(const QList<OcrPage>& pages, std::optional<qint64> pdfPageCount);

    // The smallest positive label at or above `target`, else the largest positive one; none when
    // there is no positive label.
    std::optional<qint64> nearestPageNumber(qint64 target) const;

    static OcrPageNumbering fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcrPageNumbering&) const = default;
};

} // namespace sorvel
