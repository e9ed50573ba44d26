// My copy of a document beside a plain QTextBrowser holding the same text, offscreen, at 250, 500
// and 1,000 pages: from handing over the document (its page numbering is worked out on the GUI
// thread, as the viewer does when the bundle arrives) to its first paint, then a jump to the page
// four fifths in to the next paint (the viewer hands the same content over again with the page; the
// bare side moves its cursor to that page's heading). The reader gets the bookmarks context the
// viewer gives it when exhibits can be saved. Both sides draw in the program's own style and fonts
// and alternate over the rounds; the ratios ours / bare are printed in wall-clock and processor
// time.
//
// Usage: my_copy_bench [rounds] [pages...]   (default 9 rounds of 250 500 1000)
#include "BenchSupport.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"

#include <QApplication>
#include <QLocale>
#include <QTextBrowser>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "my_copy_bench: %s\n", what);
    std::exit(1);
}

OcrBundle book(int pageCount)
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

OcrSavedExhibitsContext bookmarks()
{
    const auto stored = [](const SavedExhibit&, std::function<void(bool)> done) { done(true); };
    return {.flashcardSetId = QStringLiteral("bench"),
            .fileHash = QStringLiteral("hash"),
            .fileName = QStringLiteral("Biology.pdf"),
            .imageUrlsExpireAt = 0,
            .savedIds = {},
            .pendingIds = {},
            .save = stored,
            .remove = stored,
            .updateNote = [](const SavedExhibit&, const std::optional<QString>&, std::function<void(bool)> done) { done(true); }};
}

bench::TwoPhases ours(const OcrBundle& bundle, qint64 target)
{
    bench::PhaseClock clock;
    OcrReaderView reader;
    reader.resize(700, 900);
    reader.show();
    OcrReaderView::Content content{.bundle = bundle,
                                   .numbering = OcrPageNumbering::make(bundle.document.pages, std::nullopt),
                                   .savedExhibits = bookmarks()};
    reader.setContent(content);
    reader.repaint();
    bench::TwoPhases times;
    times.first = clock.lap();
    reader.setTargetPageNumber(target);
    reader.setContent(content);
    reader.repaint();
    times.second = clock.lap();
    if (reader.lastObservedPageNumber() != target)
        fail("the reader did not reach its page");
    return times;
}

bench::TwoPhases bare(const QString& text, qint64 target)
{
    bench::PhaseClock clock;
    QTextBrowser browser;
    browser.resize(700, 900);
    browser.show();
    browser.setPlainText(text);
    browser.repaint();
    bench::TwoPhases times;
    times.first = clock.lap();
    if (!browser.find(QStringLiteral("Section %1").arg(target)))
        fail("the bare browser lacks the page");
    browser.ensureCursorVisible();
    browser.repaint();
    times.second = clock.lap();
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's own style and fonts, as its main window gets them.
    QApplication::setStyle(new ApplicationStyle);
    ThemeEnvironment::shared().applyToApplication();
    const auto [rounds, sizes] = bench::roundsAndSizes(argc, argv, 9, {250, 500, 1000});
    const QLocale english(QLocale::English);
    bench::printPhaseHeader(rounds);
    for (const int size : sizes) {
        const OcrBundle bundle = book(size);
        const qint64 target = size * 4 / 5;
        QStringList pages;
        for (const OcrPage& page : bundle.document.pages)
            pages.append(ocrPlainText(page.markdown));
        const QString text = pages.join(QStringLiteral("\n\n"));
        ours(bundle, target); // warm-up: fonts, md4c, the layouts
        bare(text, target);
        const QByteArray first = QStringLiteral("%1 pages to the first paint").arg(english.toString(size)).toUtf8();
        const QByteArray second =
            QStringLiteral("%1 pages, a jump to page %2 to next paint").arg(english.toString(size)).arg(target).toUtf8();
        bench::compareTwoPhases(
            rounds, [&] { return ours(bundle, target); }, [&] { return bare(text, target); }, first.constData(),
            second.constData());
    }
    return 0;
}
