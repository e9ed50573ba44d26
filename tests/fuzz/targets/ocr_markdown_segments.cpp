// My copy's page splitter over any text (UTF-16): segments are numbered in order, text runs are
// never blank, every table has a header of two cells or more and a valid exhibit id, the pieces
// come from the page in order, and the page's plain text and My copy search never fail on it.
#include "FeatureFuzzSupport.h"

#include "SorvelFeatureDocuments/OcrReader/OcrHighlights.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QRegularExpression>

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    const QString markdown = fuzz::utf16(data, size);
    const auto segments = ocrMarkdownSegments(markdown, qint64(size % 7) - 2);
    FUZZ_CHECK(ocrMarkdownSegments(markdown, qint64(size % 7) - 2) == segments);
    static const QRegularExpression tableId(QStringLiteral("^tbl-[0-9a-f]{8}-p[1-9][0-9]*$"));
    qsizetype from = 0;
    for (qsizetype k = 0; k < segments.size(); ++k) {
        FUZZ_CHECK(segments[k].id() == k);
        QString piece;
        if (const auto* text = segments[k].text()) {
            // Blank only as the whole of a one-line page.
            FUZZ_CHECK(!text::isBlank(text->markdown) || (segments.size() == 1 && text->markdown == markdown));
            piece = text->markdown;
        } else {
            const auto& table = segments[k].table()->exhibit;
            FUZZ_CHECK(table.headers.size() >= 2);
            FUZZ_CHECK(tableId.match(table.imageId).hasMatch());
            piece = table.contentMarkdown;
        }
        const qsizetype at = markdown.indexOf(piece, from);
        FUZZ_CHECK(at >= 0);
        from = at + piece.size();
    }
    const QString plain = ocrPlainText(markdown);
    (void)ocrSearchExcerpt(plain, markdown.left(8));
    OcrPage page;
    page.markdown = markdown;
    (void)searchOcrPages({page}, {1}, markdown.left(4), 50);
    for (const auto& [start, end] : OcrHighlights::searchMatches(plain, markdown.left(3)))
        FUZZ_CHECK(start >= 0 && start < end && end <= plain.size());
    if (const auto range = OcrHighlights::narrationRange(plain, markdown.mid(markdown.size() / 2)))
        FUZZ_CHECK(range->first >= 0 && range->first < range->second && range->second <= plain.size());
    return 0;
}
