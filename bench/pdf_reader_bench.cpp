// The PDF reading surface beside a bare QPdfView of the same 300-page PDF, offscreen: from opening
// the file to the first page's text on screen, then paged to the end (a page-down step at a time,
// each painted) until the last page's text is on screen. Both render off the GUI thread, so "on
// screen" is read from the painted pixels. Both sides alternate over the rounds; the ratios ours /
// bare are printed in wall-clock and processor time.
//
// Usage: pdf_reader_bench [rounds]   (default 5)
#include "BenchSupport.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "support/TestSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

constexpr int pageCount = 300;

void fail(const char* what)
{
    std::fprintf(stderr, "pdf_reader_bench: %s\n", what);
    std::exit(1);
}

QString writeBook(const QString& path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        for (int line = 0; line < 30; ++line)
            painter.drawText(400, 600 + line * 450, QStringLiteral("Page %1, line %2 of the book").arg(page + 1).arg(line));
    }
    return path;
}

// Dark pixels where text was drawn.
bool showsText(QWidget* view)
{
    const QImage shot = view->grab().toImage();
    for (int y = 0; y < shot.height(); y += 2) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 2) {
            if (qGray(line[x]) < 80)
                return true;
        }
    }
    return false;
}

template <class Show>
bench::TwoPhases run(QWidget& view, QScrollBar* bar, Show open)
{
    bench::PhaseClock clock;
    open();
    view.resize(700, 900);
    view.show();
    if (!processEventsUntil([&] { return showsText(&view); }, std::chrono::seconds(60)))
        fail("the first page never showed");
    bench::TwoPhases times;
    times.first = clock.lap();
    while (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view.repaint();
        QCoreApplication::processEvents();
    }
    if (!processEventsUntil([&] { return showsText(&view); }, std::chrono::seconds(60)))
        fail("the last page never showed");
    times.second = clock.lap();
    return times;
}

bench::TwoPhases ours(const QString& path)
{
    PdfReaderView reader({});
    auto* area = reader.findChild<QAbstractScrollArea*>();
    if (!area)
        fail("the reading media plugin is missing");
    const bench::TwoPhases times = run(reader, area->verticalScrollBar(), [&] { reader.setDocumentPath(path); });
    if (reader.currentPageIndex() < pageCount - 2)
        fail("the reader did not reach the end");
    return times;
}

bench::TwoPhases bare(const QString& path)
{
    QPdfDocument document;
    QPdfView view;
    view.setPageMode(QPdfView::PageMode::MultiPage);
    view.setZoomMode(QPdfView::ZoomMode::FitToWidth);
    const bench::TwoPhases times = run(view, view.verticalScrollBar(), [&] {
        document.load(path);
        view.setDocument(&document);
    });
    view.setDocument(nullptr);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir dir;
    const QString path = writeBook(dir.filePath(QStringLiteral("book.pdf")));
    ours(path); // warm-up: the plugin, fonts, the render thread
    bare(path);
    bench::printPhaseHeader(rounds);
    bench::compareTwoPhases(
        rounds, [&] { return ours(path); }, [&] { return bare(path); }, "open to the first page's text, 300 pages",
        "paged to the end, each step painted");
    return 0;
}
