#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>

namespace sorvel {

PdfReaderView::PdfReaderView(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), document_(new QPdfDocument(this)), view_(new QPdfView(this))
{
    setObjectName(QStringLiteral("reader.pdf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view_->setDocument(document_);
    connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this](int page) { reportPosition(page); });
}

PdfReaderView::~PdfReaderView() { view_->pageNavigator()->disconnect(this); }

void PdfReaderView::setDocumentPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    lastPage_ = -1;
    document_->load(path);
    if (document_->status() == QPdfDocument::Status::Ready && callbacks_.onDocumentLoaded)
        callbacks_.onDocumentLoaded(path, document_->pageCount());
    if (targetPageIndex_)
        showPage(*targetPageIndex_);
}

void PdfReaderView::setTargetPageIndex(std::optional<qint64> pageIndex)
{
    targetPageIndex_ = pageIndex;
    if (pageIndex && *pageIndex != currentPageIndex())
        showPage(*pageIndex);
}

qint64 PdfReaderView::pageCount() const { return document_->pageCount(); }

qint64 PdfReaderView::currentPageIndex() const { return view_->pageNavigator()->currentPage(); }

void PdfReaderView::showPage(qint64 pageIndex)
{
    if (pageIndex < 0 || pageIndex >= document_->pageCount())
        return;
    view_->pageNavigator()->jump(int(pageIndex), QPointF(), view_->zoomFactor());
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
        const qint64 end = std::max(first, std::min(last, qint64(document_->pageCount())));
        const double fraction = end == first ? (page >= first ? 1.0 : 0.0) : double(page - first) / double(end - first);
        callbacks_.onTrackedRangeProgressChange(std::clamp(fraction, 0.0, 1.0));
    }
}

} // namespace sorvel
