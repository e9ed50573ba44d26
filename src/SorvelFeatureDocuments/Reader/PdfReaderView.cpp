#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include "SorvelFeatureContracts/Media/ReadingMedia.h"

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
        surface_->setCurrentPageChanged([this](int page) { reportPosition(page); });
    }
}

PdfReaderView::~PdfReaderView()
{
    if (surface_)
        surface_->setCurrentPageChanged({});
}

void PdfReaderView::setDocumentPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    lastPage_ = -1;
    if (surface_ && surface_->load(path) && callbacks_.onDocumentLoaded)
        callbacks_.onDocumentLoaded(path, surface_->pageCount());
    if (targetPageIndex_)
        showPage(*targetPageIndex_);
}

void PdfReaderView::setTargetPageIndex(std::optional<qint64> pageIndex)
{
    targetPageIndex_ = pageIndex;
    if (pageIndex && *pageIndex != currentPageIndex())
        showPage(*pageIndex);
}

qint64 PdfReaderView::pageCount() const { return surface_ ? surface_->pageCount() : 0; }

qint64 PdfReaderView::currentPageIndex() const { return surface_ ? surface_->currentPage() : 0; }

void PdfReaderView::showPage(qint64 pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    surface_->jump(int(pageIndex));
    reportPosition(int(pageIndex));
}

void PdfReaderView::reportPosition(int pageIndex)
{
    if (pageIndex == lastPage_ || pageIndex < 0)
        return;
    if (lastPage_ >= 0 && callbacks_.onScrollDirectionChanged)
        callbacks_.onScrollDirectionChanged(pageIndex > lastPage_ ? PdfReaderScrollDirection::down
                                                                  : PdfReaderScrollDirection::up);
    lastPage_ = pageIndex;
    const qint64 page = pageIndex + 1;
    if (callbacks_.onVisiblePageChanged)
        callbacks_.onVisiblePageChanged(page);
    if (!trackedRange_)
        return;
    const auto [first, last] = *trackedRange_;
    if (page >= first && page <= last && callbacks_.onTrackedPagesOnScreen)
        callbacks_.onTrackedPagesOnScreen({page});
    if (callbacks_.onTrackedRangeProgressChange) {
        // The range ends where the document does when the document is shorter.
        const qint64 end = std::max(first, std::min(last, pageCount()));
        const double fraction = end == first ? (page >= first ? 1.0 : 0.0) : double(page - first) / double(end - first);
        callbacks_.onTrackedRangeProgressChange(std::clamp(fraction, 0.0, 1.0));
    }
}

} // namespace sorvel
