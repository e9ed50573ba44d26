#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QJsonArray>
#include <cmath>

namespace sorvel {

std::optional<qint64> OcrPageNumbering::pageIndex(const QJsonValue& value)
{
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        qsizetype start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
        if (start == text.size())
            return std::nullopt;
        for (qsizetype i = start; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9')
                return std::nullopt;
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return parsed;
    }
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::round(number) != number || number < -9.2e18 || number > 9.2e18)
        return std::nullopt;
    return qint64(number);
}

OcrPageNumbering OcrPageNumbering::make(const QList<std::optional<qint64>>& pageIndices,
                                        std::optional<qint64> pdfPageCount)
{
    bool trusted = !pageIndices.isEmpty() && (!pdfPageCount || *pdfPageCount > 0);
    for (qsizetype k = 0; trusted && k < pageIndices.size(); ++k) {
        const auto& index = pageIndices[k];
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

OcrPageNumbering OcrPageNumbering::forDocument(const QJsonObject& document, std::optional<qint64> pdfPageCount)
{
    QList<std::optional<qint64>> indices;
    const QJsonArray pages = document.value(QLatin1String("pages")).toArray();
    indices.reserve(pages.size());
    for (const QJsonValue& page : pages)
        indices.append(pageIndex(page.toObject().value(QLatin1String("index"))));
    return make(indices, pdfPageCount);
}

std::optional<qint64> OcrPageNumbering::nearestPageNumber(qint64 target) const
{
    std::optional<qint64> atOrAbove;
    std::optional<qint64> largest;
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
