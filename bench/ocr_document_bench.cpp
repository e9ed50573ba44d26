// Cost of reading the OCR document of a 500-page book (what opening a file's text version does)
// beside parsing the same bytes with Qt alone. Both sides start from the bytes and end with their
// result destroyed: the OCR records on one side, Qt's document on the other.
//
// Processor time of this thread, the two kinds alternating within each round; min / median / max
// of the per-round ratios.
//
// Usage: ocr_document_bench [rounds [decodes per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Materials/OcrBundle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

using bench::keep;

namespace {

constexpr int pageCount = 500;

// Pages as the OCR service writes them: a page of markdown, a figure on every third page, the index
// as a number (and on some pages as text).
QByteArray ocrDocument()
{
    QJsonArray pages;
    for (int k = 0; k < pageCount; ++k) {
        QString markdown = QStringLiteral("## Section %1\n\n").arg(k);
        for (int line = 0; line < 24; ++line)
            markdown += QStringLiteral("Line %1 of page %2: the cell membrane regulates what enters and leaves; "
                                       "see *Figure %2* and $E = mc^2$.\n")
                            .arg(line)
                            .arg(k);
        QJsonArray images;
        if (k % 3 == 0)
            images.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("img-%1-0.jpeg").arg(k)},
                                      {QStringLiteral("topLeftX"), 102},
                                      {QStringLiteral("topLeftY"), 240.5},
                                      {QStringLiteral("bottomRightX"), 880},
                                      {QStringLiteral("bottomRightY"), 911.25}});
        pages.append(QJsonObject{{QStringLiteral("index"), k % 10 == 0 ? QJsonValue(QString::number(k)) : QJsonValue(k)},
                                 {QStringLiteral("markdown"), markdown},
                                 {QStringLiteral("images"), images},
                                 {QStringLiteral("dimensions"),
                                  QJsonObject{{QStringLiteral("dpi"), 200}, {QStringLiteral("height"), 2200},
                                              {QStringLiteral("width"), 1700}}}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("pages"), pages},
                                     {QStringLiteral("model"), QStringLiteral("ocr-1")}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const QByteArray bytes = ocrDocument();
    if (json::decodeBytes<OcrDocument>(bytes).pages.size() != pageCount)
        return 1;

    const bench::Interleaved decode = bench::interleavedCpu(
        rounds, repeats, [&] { keep(json::decodeBytes<OcrDocument>(bytes)); }, [&] { keep(QJsonDocument::fromJson(bytes)); });

    std::printf("%d pages, %lld bytes; %d rounds of %d calls per kind, processor time\n\n", pageCount,
                static_cast<long long>(bytes.size()), rounds, repeats);
    std::printf("%-58s %s\n", "ratio against QJsonDocument::fromJson of the same bytes", "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("decode from bytes (parse, records, destruction)", decode);
    return 0;
}
