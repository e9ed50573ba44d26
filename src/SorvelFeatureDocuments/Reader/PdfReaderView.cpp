/*
 * Wraps the PDF surface supplied by the reading media and turns its raw signals into the host's
 * reports on page, tracked range and selection. The surface and the private code count pages from
 * 0, while the reports to the host count from 1. Page and range reports wait for loaded_, which is
 * set once a document has opened; selection reports do not. Page changes, whether scrolled or
 * asked for, pass through reportPosition, where lastPage_ drops repeats. Without reading media
 * there is no surface, and a notice takes its place.
 */
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureContracts/Media/ReadingMedia.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace sorvel {

PdfReaderView::PdfReaderView(Callbacks callbacks, QWidget* parent) : QWidget(parent), callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("reader.pdf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (ReadingMedia* media = ReadingMedia::shared()) {
        surface_ = media->makePdfSurface(this);
        layout->addWidget(surface_->widget());
        setFocusProxy(surface_->widget());
        // A reader opens to be read, wherever it opens (a plan reading, a file from Documents):
        // the keyboard starts on its pages, where Page Down turns them, not on the bar around it.
        KeyboardConventions::markLanding(surface_->widget());
        // The surface's widget gets the key presses, so Home and End can be caught only by
        // filtering its events.
        surface_->widget()->installEventFilter(this);
        surface_->setCurrentPageChanged([this](int page) {
            if (loaded_)
                reportPosition(page);
        });
        surface_->setViewChanged([this] {
            if (loaded_)
                reportTrackedRange();
        });
        // The selection handed over is ignored: reportSelection reads it again through
        // selection(), so the host gets the same trimmed, 1-based form from both.
        surface_->setSelectionChanged([this](const auto&) { reportSelection(); });
    } else {
        // Without its PDF part the program cannot draw a page: the screen says so rather than
        // staying blank.
        auto* notice = new ThemedText(unavailableNotice(), [] { return Theme::Typography::subheadline().font(); },
                                      Theme::Colors::textSecondary(), this);
        notice->setObjectName(QStringLiteral("reader.pdf.unavailable"));
        notice->setAlignment(Qt::AlignCenter);
        layout->addWidget(notice, 0, Qt::AlignCenter);
    }
}

QString PdfReaderView::unavailableNotice()
{
    return QCoreApplication::translate("PdfReader", "PDF pages can't be shown: this copy of Sorvel is missing its PDF "
                                                    "reader. Install Sorvel again, or start it from its build.");
}

// The handlers capture this, so they are replaced by empty ones before any member goes; a signal
// raised while the surface is torn down then finds nobody to call.
PdfReaderView::~PdfReaderView()
{
    if (surface_) {
        surface_->setCurrentPageChanged({});
        surface_->setViewChanged({});
        surface_->setSelectionChanged({});
    }
}

QWidget* PdfReaderView::pagesWidget() const { return surface_ ? surface_->widget() : nullptr; }

bool PdfReaderView::eventFilter(QObject* watched, QEvent* event)
{
    // Home and End keep to the pages of the reading (the task's first and last page), as the
    // learner reads them; with Ctrl they go to the document's start and end.
    if (event->type() == QEvent::KeyPress && surface_ && watched == surface_->widget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto indices = trackedIndices();
        // Only the bare keys are taken. With a modifier, or when no tracked page lies in the
        // document, the event goes on to the surface's own handling.
        if (indices && key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            showPage(key->key() == Qt::Key_Home ? indices->first : indices->second);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRectF PdfReaderView::pageRectInView(qint64 pageIndex) const
{
    if (!surface_ || pageIndex < 0 || pageIndex >= pageCount())
        return {};
    // Page rectangles are in document coordinates, so the visible corner is subtracted: a page top
    // at 1500 with the view starting at 1200 stands at y 300. A page above the view gets a
    // negative y.
    return surface_->pageRect(int(pageIndex)).translated(-surface_->visibleRect().topLeft());
}

void PdfReaderView::setDocumentPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    // Forgetting the last page lets the new document report its first position even when the index
    // is the same as before, and without a scroll direction.
    lastPage_ = -1;
    // Must precede load(): page and range signals raised during loading are then dropped, and
    // pageCount() reads 0. It stays false when the file does not open.
    loaded_ = false;
    if (!surface_)
        return;
    // Reports wait until the document is whole: its count first, then its page.
    const bool opened = surface_->load(path);
    loaded_ = opened;
    if (!opened)
        return;
    if (callbacks_.onDocumentLoaded)
        callbacks_.onDocumentLoaded(path, surface_->pageCount());
    // A target set before the document was open is applied here, since showPage ignores every
    // index until then. The target is kept for later documents too; one that does not fit falls
    // back to the page the surface is on.
    if (targetPageIndex_ && *targetPageIndex_ >= 0 && *targetPageIndex_ < pageCount())
        showPage(*targetPageIndex_);
    else
        reportPosition(surface_->currentPage());
    reportTrackedRange();
}

void PdfReaderView::setTargetPageIndex(std::optional<qint64> pageIndex)
{
    targetPageIndex_ = pageIndex;
    // The page already current is not jumped to again, so the place within it is kept. An empty
    // target moves nothing.
    if (pageIndex && *pageIndex != currentPageIndex())
        showPage(*pageIndex);
}

void PdfReaderView::setTrackedPageRange(std::optional<std::pair<qint64, qint64>> range)
{
    if (range == trackedRange_)
        return;
    trackedRange_ = range;
    if (loaded_)
        reportTrackedRange();
}

void PdfReaderView::setTrackingPaused(bool paused)
{
    if (paused == trackingPaused_)
        return;
    // Has to change before the report below, which reportPosition would otherwise drop. Pages
    // passed during the pause are not made up for: only the page current at the end of it is
    // reported.
    trackingPaused_ = paused;
    if (!paused && loaded_)
        reportPosition(surface_->currentPage());
}

qint64 PdfReaderView::pageCount() const { return surface_ && loaded_ ? surface_->pageCount() : 0; }

qint64 PdfReaderView::currentPageIndex() const { return surface_ ? surface_->currentPage() : 0; }

void PdfReaderView::showPage(qint64 pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    surface_->jump(int(pageIndex));
    // The jump may already have reported this page through the surface's signal; reportPosition
    // then drops the second report as a repeat.
    reportPosition(int(pageIndex));
}

void PdfReaderView::reportPosition(int pageIndex)
{
    if (trackingPaused_ || pageIndex == lastPage_ || pageIndex < 0)
        return;
    // A direction needs an earlier page to compare with, so the first report after opening has
    // none. It is sent before the page number: going from index 4 to 2 reports up, then page 3.
    if (lastPage_ >= 0 && callbacks_.onScrollDirectionChanged)
        callbacks_.onScrollDirectionChanged(pageIndex > lastPage_ ? PdfReaderScrollDirection::down
                                                                  : PdfReaderScrollDirection::up);
    lastPage_ = pageIndex;
    if (callbacks_.onVisiblePageChanged)
        callbacks_.onVisiblePageChanged(pageIndex + 1);
}

// Clamps the 1-based range to the document and makes it 0-based. With 8 pages, 3 to 10 becomes 2
// and 7, 0 to 2 becomes 0 and 1, and 5 to 3 becomes 4 and 4; 12 to 15 lies past the end and gives
// none. Without an open document the count is 0, so last is -1 and the result is none as well.
std::optional<std::pair<int, int>> PdfReaderView::trackedIndices() const
{
    if (!trackedRange_)
        return std::nullopt;
    const auto [start, end] = *trackedRange_;
    const qint64 first = std::max<qint64>(start, 1) - 1;
    const qint64 last = std::min(pageCount(), std::max(end, start)) - 1;
    if (first >= pageCount() || last < 0 || last < first)
        return std::nullopt;
    return std::pair(int(first), int(last));
}

std::optional<double> PdfReaderView::trackedProgress(double top, double bottom, double edge)
{
    if (top == bottom)
        return std::nullopt;
    // From top 100 to bottom 1100, an edge at 600 gives 0.5 and one at 1400 is held at 1.
    return std::clamp((edge - top) / (bottom - top), 0.0, 1.0);
}

void PdfReaderView::reportTrackedRange()
{
    // Without a progress callback no pages-on-screen report is made either.
    if (!callbacks_.onTrackedRangeProgressChange || !surface_)
        return;
    const auto indices = trackedIndices();
    if (!indices)
        return;
    const auto [first, last] = *indices;
    // A last page before the first counts as the first, as in trackedIndices, so both agree on the
    // range.
    const qint64 upper = std::max(trackedRange_->second, trackedRange_->first);
    QList<qint64> onScreen;
    for (const int page : surface_->visiblePages()) {
        const qint64 number = page + 1;
        if (number >= trackedRange_->first && number <= upper)
            onScreen.append(number);
    }
    if (callbacks_.onTrackedPagesOnScreen)
        callbacks_.onTrackedPagesOnScreen(onScreen);
    const auto progress = trackedProgress(surface_->pageRect(first).top(), surface_->pageRect(last).bottom(),
                                          surface_->visibleRect().bottom());
    if (progress && callbacks_.onTrackedRangeProgressChange)
        callbacks_.onTrackedRangeProgressChange(*progress);
}

std::optional<PdfSelectionExcerpt> PdfReaderView::selection() const
{
    const auto selected = surface_ ? surface_->selection() : std::nullopt;
    if (!selected)
        return std::nullopt;
    // A selection of nothing but white space becomes none, so the host never gets an excerpt with
    // empty text.
    const QString text = text::trimmed(selected->text);
    if (text.isEmpty())
        return std::nullopt;
    return PdfSelectionExcerpt{.selectedText = text, .pageNumber = selected->firstPage + 1};
}

void PdfReaderView::reportSelection()
{
    // Selections are reported also while page tracking is paused.
    if (callbacks_.onSelectionChanged)
        callbacks_.onSelectionChanged(selection());
}

} // namespace sorvel
