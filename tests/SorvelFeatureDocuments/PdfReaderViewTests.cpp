/*
 * Drives a real reader widget with keys, mouse and wheel and checks what it reports through its
 * callbacks. A fixture writes a 40-page PDF, shows the reader at a fixed size and collects the
 * reports in lists, which the tests compare with the action just taken. Callbacks report pages
 * counted from 1, while the reader's own calls take and return indexes counted from 0. Targets and
 * ranges may be set before the document path, which is what opens the file.
 */
#include "ViewerFakes.h"

#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The constructor leaves the document unopened, so that a test can first set a target page or a
// tracked range. Reports add up over a whole test; the last element is the current state, except
// for the pages on screen, where each report replaces the one before.
struct PdfReaderTest : ::testing::Test {
    PdfReaderTest()
    {
        path = writePdf(dir.filePath(QStringLiteral("book.pdf")), 40);
        reader = std::make_unique<PdfReaderView>(PdfReaderView::Callbacks{
            .onDocumentLoaded = [this](const QString& p, qint64 count) { loaded.append({p, count}); },
            .onVisiblePageChanged = [this](qint64 page) { pages.append(page); },
            .onTrackedRangeProgressChange = [this](double fraction) { progress.append(fraction); },
            .onTrackedPagesOnScreen = [this](const QList<qint64>& shown) { onScreen = shown; },
            .onSelectionChanged = [this](const std::optional<PdfSelectionExcerpt>& s) { selections.append(s); },
        });
        reader->resize(400, 600);
        reader->show();
        // Waits until the window is exposed, so that input and geometry apply to a window that is
        // really shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(reader.get()));
    }

    // Null when the reader holds no scroll area, which is why some tests assert it before sending
    // keys.
    QAbstractScrollArea* column() const { return reader->findChild<QAbstractScrollArea*>(); }
    void press(Qt::Key key) { QTest::keyClick(column(), key); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<PdfReaderView> reader;
    QList<std::pair<QString, qint64>> loaded;
    QList<qint64> pages;
    QList<double> progress;
    QList<qint64> onScreen;
    QList<std::optional<PdfSelectionExcerpt>> selections;
};

} // namespace

TEST_F(PdfReaderTest, ReportsPagesWhilePagingByKeysAndJumps)
{
    ASSERT_TRUE(column()) << "the reading media plugin is loaded";
    // Index 4 is page 5. As it is set before the path, the reader has to open there without first
    // reporting page 1.
    reader->setTargetPageIndex(4);
    reader->setDocumentPath(path);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].second, 40);
    EXPECT_EQ(pages, QList<qint64>({5})) << "opened at the target page, reported once";
    EXPECT_EQ(reader->currentPageIndex(), 4);

    reader->setDocumentPath(path);
    EXPECT_EQ(loaded.size(), 1) << "the same file is not opened again";

    press(Qt::Key_Home);
    EXPECT_EQ(pages.back(), 1);
    // The checks compare directions instead of exact pages, since how far one press scrolls
    // depends on the view's height.
    for (int k = 0; k < 6; ++k)
        press(Qt::Key_PageDown);
    EXPECT_GT(pages.back(), 1);
    const qint64 after = pages.back();
    press(Qt::Key_PageUp);
    EXPECT_LT(pages.back(), after);
    press(Qt::Key_End);
    EXPECT_EQ(pages.back(), 40);

    // Out-of-range targets are ignored; a paused reader reports no page until it resumes.
    reader->setTargetPageIndex(40);
    reader->setTargetPageIndex(-1);
    EXPECT_EQ(reader->currentPageIndex(), 39);
    reader->setTrackingPaused(true);
    // The reader does move to index 9 while paused. The report of page 10 is held back and arrives
    // on resuming.
    reader->showPage(9);
    EXPECT_EQ(pages.back(), 40);
    reader->setTrackingPaused(false);
    EXPECT_EQ(pages.back(), 10);
    // Goes over the whole history of the test, including the ignored targets and the pause.
    for (qsizetype k = 1; k < pages.size(); ++k)
        EXPECT_NE(pages[k], pages[k - 1]) << "a page is reported once per change";
}

TEST_F(PdfReaderTest, ProgressRunsFromTheRangesTopToItsBottom)
{
    // The range is given in pages counted from 1, so showPage(5) below shows page 6, in the middle
    // of pages 5 to 7, and showPage(20) is past its end.
    reader->setTrackedPageRange(std::pair<qint64, qint64>(5, 7));
    reader->setDocumentPath(path);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.back(), 0.0) << "the range starts below the view";
    EXPECT_TRUE(onScreen.isEmpty());
    reader->showPage(5);
    EXPECT_GT(progress.back(), 0.0);
    EXPECT_LT(progress.back(), 1.0);
    EXPECT_TRUE(onScreen.contains(6));
    reader->showPage(20);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(onScreen.isEmpty());

    // A range past the end ends with the document; one turned around counts as its first page.
    reader->setTrackedPageRange(std::pair<qint64, qint64>(39, 90));
    reader->showPage(0);
    EXPECT_EQ(progress.back(), 0.0);
    press(Qt::Key_End);
    EXPECT_EQ(progress.back(), 1.0);
    reader->setTrackedPageRange(std::pair<qint64, qint64>(3, 1));
    EXPECT_TRUE(onScreen.isEmpty() || onScreen == QList<qint64>({3}));

    // The arguments are the range's top and bottom in the view and the view's height. Progress is
    // the share of the range above the view's lower edge: with the top at -100 and the bottom at
    // 1900, (900 + 100) / 2000 = 0.5. A range without height has no progress.
    EXPECT_EQ(PdfReaderView::trackedProgress(900, 2900, 900), 0.0);
    EXPECT_EQ(PdfReaderView::trackedProgress(-1100, 900, 900), 1.0);
    EXPECT_EQ(PdfReaderView::trackedProgress(-100, 1900, 900), 0.5);
    EXPECT_FALSE(PdfReaderView::trackedProgress(5, 5, 9));
}

TEST_F(PdfReaderTest, ADragSelectsTheTextOfItsPageAndCtrlCCopiesIt)
{
    reader->setDocumentPath(path);
    reader->showPage(2);
    QWidget* viewport = column()->viewport();
    // The scroll position is subtracted below to turn column coordinates into viewport
    // coordinates.
    const int top = column()->verticalScrollBar()->value();
    // The fixture's pages are A4, their text one line in the top left corner: a drag that begins
    // in the margin and ends past the line still selects it.
    const QSizeF a4(595.276, 841.89);
    const double width = viewport->width() - 24;
    const double scale = width / a4.width();
    // The third page lies below two pages, with 12 pixels of space before each one. In a viewport
    // 400 wide, the page is 376 wide, the scale about 0.632 and the page about 532 high, so its
    // top is at 12 + 2 * 544, roughly 1100.
    const QRectF page(12, 12 + 2 * (a4.height() * scale + 12), width, a4.height() * scale);
    // Takes points measured from the page's top left corner and scales them, so the positions
    // below hold for other viewport widths too.
    const auto at = [&](double x, double y) {
        return QPoint(qRound(page.left() + x * scale), qRound(page.top() - top + y * scale));
    };
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at(30, 43));
    QTest::mouseMove(viewport, at(80, 43));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at(150, 43));
    ASSERT_FALSE(selections.isEmpty());
    // Checks that the last report holds a selection before the lines below look into it.
    ASSERT_TRUE(selections.back());
    EXPECT_EQ(selections.back()->pageNumber, 3);
    EXPECT_EQ(selections.back()->selectedText, QStringLiteral("Page 3 of the book"));
    EXPECT_EQ(selections.back()->selectedText, selections.back()->selectedText.trimmed());
    // The selected line is all the text on the page, so nothing can precede it.
    EXPECT_TRUE(selections.back()->contextBefore.isEmpty());

    QTest::keyClick(column(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Page 3 of the book"));

    // A click elsewhere clears it, reported once.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(400, 700));
    EXPECT_EQ(selections.back(), std::nullopt);
    EXPECT_FALSE(reader->selection());
}

// The zoom keys of a document window and Ctrl with the wheel zoom the pages in and out by steps,
// Ctrl+0 fits them to the width again; the page read stays the page shown, and a page wider than
// the view can be scrolled to its far side.
TEST_F(PdfReaderTest, TheZoomKeysAndCtrlWithTheWheelZoomThePages)
{
    ASSERT_TRUE(column()) << "the reading media plugin is loaded";
    reader->setTargetPageIndex(4);
    reader->setDocumentPath(path);
    // Measured before any zooming; every expected width below is a multiple of it.
    const double fitted = reader->pageRectInView(4).width();
    ASSERT_GT(fitted, 0);
    // Asks for the page rectangle anew at every call, since each zoom step changes it.
    const auto width = [&] { return reader->pageRectInView(reader->currentPageIndex()).width(); };
    const struct {
        const char* keys;
        QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses;
        // The cases build on one another, each starting at the zoom the last one left. From 1.1,
        // two presses lead over 1.25 to 1.5; after the reset, one step down gives 0.9. The final
        // reset brings the wheel part back to the fitted width.
        double scale; // of the fitted width, after the presses
    } cases[] = {
        {"Ctrl+plus", {{Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier}}, 1.1},
        {"Ctrl+= twice", {{Qt::Key_Equal, Qt::ControlModifier}, {Qt::Key_Equal, Qt::ControlModifier}}, 1.5},
        {"Ctrl+0", {{Qt::Key_0, Qt::ControlModifier}}, 1.0},
        {"Ctrl+minus", {{Qt::Key_Minus, Qt::ControlModifier}}, 0.9},
        {"Ctrl+0 again", {{Qt::Key_0, Qt::ControlModifier}}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const auto& [key, modifiers] : c.presses)
            QTest::keyClick(column(), key, modifiers);
        EXPECT_NEAR(width(), fitted * c.scale, 1.5);
        EXPECT_EQ(reader->currentPageIndex(), 4) << "the page read moved";
    }
    // Ctrl with the wheel, two notches in about the pointer, then one out.
    const auto wheel = [&](int notches) {
        const QPoint at = column()->viewport()->rect().center();
        QWheelEvent event(at, column()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(column()->viewport(), &event);
    };
    wheel(2);
    EXPECT_NEAR(width(), fitted * 1.25, 1.5);
    wheel(-1);
    EXPECT_NEAR(width(), fitted * 1.1, 1.5);
    EXPECT_EQ(reader->currentPageIndex(), 4);
    // Wider than the view, the page scrolls sideways to its far edge.
    QTest::keyClick(column(), Qt::Key_Equal, Qt::ControlModifier);
    // The second press takes the page from 1.25 to 1.5 times the fitted width, clearly wider than
    // the view.
    QTest::keyClick(column(), Qt::Key_Equal, Qt::ControlModifier);
    QScrollBar* across = column()->horizontalScrollBar();
    // Without room to scroll, the check of the far edge below would prove nothing.
    ASSERT_GT(across->maximum(), 0);
    across->setValue(across->maximum());
    // Read after scrolling, because the rectangle is relative to the view and moves with the
    // scroll position.
    const QRectF page = reader->pageRectInView(reader->currentPageIndex());
    EXPECT_LE(page.right(), column()->viewport()->width()) << "the far edge of the page cannot be reached";
}
