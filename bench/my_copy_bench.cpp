// My copy of a 500-page document beside a plain QTextBrowser holding the same text, offscreen: from
// handing over the document to its first paint, then a jump to page 400 to the next paint (the bare
// side moves its cursor to that page's heading). Wall clock, both sides alternating over the rounds;
// the ratio ours / bare is printed.
//
// Usage: my_copy_bench [rounds]   (default 5)
#include "BenchSupport.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTextBrowser>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

constexpr int pageCount = 500;

void fail(const char* what)
{
    std::fprintf(stderr, "my_copy_bench: %s\n", what);
    std::exit(1);
}

OcrBundle book()
{
    OcrBundle bundle;
    for (int page = 0; page < pageCount; ++page) {
        OcrPage ocr;
        ocr.index = page;
        QString markdown = QStringLiteral("## Section %1\n\n").arg(page + 1);
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            for (int sentence = 0; sentence < 6; ++sentence)
                markdown += QStringLiteral("Cells on page %1 divide by **mitosis** and _meiosis_, sentence %2. ")
                                .arg(page + 1)
                                .arg(sentence);
            markdown += QStringLiteral("\n\n");
        }
        if (page % 10 == 0)
            markdown += QStringLiteral("| Phase | Length |\n|---|---|\n| G1 | 11 h |\n| S | 8 h |\n");
        ocr.markdown = markdown;
        bundle.document.pages.append(ocr);
    }
    return bundle;
}

bench::TwoPhases ours(const OcrBundle& bundle)
{
    OcrPageNumbering numbering = OcrPageNumbering::make(bundle.document.pages, std::nullopt);
    QElapsedTimer timer;
    timer.start();
    OcrReaderView reader;
    reader.resize(700, 900);
    reader.show();
    reader.setContent({.bundle = bundle, .numbering = numbering});
    reader.repaint();
    bench::TwoPhases times;
    times.first = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    reader.setTargetPageNumber(400);
    reader.repaint();
    times.second = double(timer.nsecsElapsed()) / 1e6;
    if (reader.lastObservedPageNumber() != 400)
        fail("the reader did not reach page 400");
    return times;
}

bench::TwoPhases bare(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    QTextBrowser browser;
    browser.resize(700, 900);
    browser.show();
    browser.setPlainText(text);
    browser.repaint();
    bench::TwoPhases times;
    times.first = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    if (!browser.find(QStringLiteral("Section 400")))
        fail("the bare browser lacks page 400");
    browser.ensureCursorVisible();
    browser.repaint();
    times.second = double(timer.nsecsElapsed()) / 1e6;
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const OcrBundle bundle = book();
    QStringList pages;
    for (const OcrPage& page : bundle.document.pages)
        pages.append(ocrPlainText(page.markdown));
    const QString text = pages.join(QStringLiteral("\n\n"));
    ours(bundle); // warm-up: fonts, md4c, the layouts
    bare(text);
    bench::compareTwoPhases(
        rounds, [&] { return ours(bundle); }, [&] { return bare(text); }, "500 pages to the first paint (ours / bare)",
        "a jump to page 400 to the next paint (ours / bare)");
    return 0;
}
