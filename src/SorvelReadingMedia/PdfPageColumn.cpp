/*
 * Lays the pages of a PDF out in one scrolling column and draws them, with zoom, text selection
 * and copying. relayout() turns the view's width and the zoom into one rectangle per page, in
 * column coordinates that the scroll bars shift into the viewport. Resizing, scrolling, jumping
 * and zooming end in viewMoved(), which asks for missing renders, repaints and tells listeners.
 * Renders arrive later through a signal and are stored by page number, provided their width still
 * fits. The selection is kept in page points, which pagePointAt() derives from the mouse and
 * paintEvent() scales back, so it survives a change of zoom.
 */
#include "SorvelReadingMedia/PdfPageColumn.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfSelection>
#include <QScrollBar>

namespace sorvel {

namespace {

// Pages kept rendered beyond the shown ones, on each side.
constexpr int keptAround = 2;

// Qt PDF finds a character only within a few points of the point asked, and beside a line's end it
// may find one in its middle: a drag that starts or ends beside the text (a margin, after a line's
// end, between lines) is taken from the nearest point on a line of text.
QPointF ontoText(const QList<QPolygonF>& characters, QPointF point)
{
    // Stays null when the page has no characters; the point is then returned as it came.
    const QRectF* nearest = nullptr;
    double distance = std::numeric_limits<double>::max();
    // The document gives a box per character, in reading order; boxes that share most of their
    // height make a line.
    QList<QRectF> boxes;
    for (const QPolygonF& polygon : characters) {
        const QRectF box = polygon.boundingRect();
        if (!boxes.isEmpty()) {
            QRectF& line = boxes.back();
            // A line from 100 to 112 and a box from 102 to 112 share 10, more than half of the
            // smaller height of 10, so they join. A box from 114 to 126 shares -2 and starts a new
            // line. Comparing with the last line alone relies on the reading order.
            const double shared = std::min(line.bottom(), box.bottom()) - std::max(line.top(), box.top());
            if (shared > 0.5 * std::min(line.height(), box.height())) {
                line = line.united(box);
                continue;
            }
        }
        boxes.append(box);
    }
    for (const QRectF& box : boxes) {
        const double away = point.y() < box.top() ? box.top() - point.y() : std::max(0.0, point.y() - box.bottom());
        if (away < distance) {
            distance = away;
            nearest = &box;
        }
    }
    if (!nearest)
        return point;
    // Half a point inside the edges, so that the point falls on a character. For a box under one
    // point wide or high the inner std::max keeps the upper bound from dropping below the lower,
    // which std::clamp does not allow.
    return QPointF(std::clamp(point.x(), nearest->left() + 0.5, std::max(nearest->left() + 0.5, nearest->right() - 0.5)),
                   std::clamp(point.y(), nearest->top() + 0.5, std::max(nearest->top() + 0.5, nearest->bottom() - 0.5)));
}

QPdfSelection selectBetween(QPdfDocument& document, int page, QPointF from, QPointF to)
{
    const QList<QPolygonF> lines = document.getAllText(page).bounds();
    // The points moved onto the text are tried first; if they give no valid selection, the points
    // as dragged are tried.
    QPdfSelection selection = document.getSelection(page, ontoText(lines, from), ontoText(lines, to));
    if (!selection.isValid())
        selection = document.getSelection(page, from, to);
    return selection;
}

// The middle of the left edge of the page's first character, or of the right edge of its last.
std::optional<QPointF> lineEnd(QPdfDocument& document, int page, bool last)
{
    // A page without text has no ends, and updateSelection() then skips it.
    const QList<QPolygonF> lines = document.getAllText(page).bounds();
    if (lines.isEmpty())
        return std::nullopt;
    const QRectF line = (last ? lines.back() : lines.front()).boundingRect();
    return last ? QPointF(line.right() - 0.5, line.center().y()) : QPointF(line.left() + 0.5, line.center().y());
}

} // namespace

PdfPageColumn::PdfPageColumn(QWidget* parent)
    : QAbstractScrollArea(parent), document_(std::make_unique<QPdfDocument>()), renderer_(new QPdfPageRenderer(this))
{
    setObjectName(QStringLiteral("reader.pdf.pages"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Only a page zoomed past the width brings one.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
    // Pages are rendered on another thread and come back through pageRendered, so painting does
    // not wait for them.
    renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
    renderer_->setDocument(document_.get());
    connect(renderer_, &QPdfPageRenderer::pageRendered, this,
            [this](int page, QSize size, const QImage& image, QPdfDocumentRenderOptions, quint64) {
                // A late render of an older width leaves the newer request marked as pending, so
                // it is not asked for twice.
                if (pendingWidth_.value(page, -1) == size.width())
                    pendingWidth_.remove(page);
                // A render for a width the column no longer has is dropped.
                const QRectF rect = pageRect(page);
                // A page 600 wide at a pixel ratio of 1.5 wants 900 pixels, so an image of 800
                // left from an earlier layout is refused. The rounding matches toSize() in
                // requestVisiblePages(); otherwise good renders could be turned away.
                if (rect.isEmpty() || qRound(rect.width() * devicePixelRatioF()) != size.width())
                    return;
                images_.insert(page, image);
                viewport()->update();
            });
}

PdfPageColumn::~PdfPageColumn()
{
    // The renderer goes before the document it reads.
    delete renderer_;
    renderer_ = nullptr;
    document_.reset();
}

bool PdfPageColumn::load(const QString& path)
{
    // Both are keyed by page number alone, so entries of the previous document would pass for
    // pages of the new one.
    images_.clear();
    pendingWidth_.clear();
    clearSelection();
    document_->load(path);
    // A file that fails to load is closed again, which leaves a column of no pages; relayout() and
    // viewMoved() still run to clear the old view.
    const bool ready = document_->status() == QPdfDocument::Status::Ready;
    if (!ready)
        document_->close();
    // Reset before relayout() so that it does not scroll to the old document's page, and so that
    // viewMoved() announces the new first page even if its number is the same.
    lastCurrentPage_ = -1;
    relayout();
    verticalScrollBar()->setValue(0);
    // Called directly because setting a scroll bar to the value it already has scrolls nothing.
    viewMoved();
    return ready;
}

int PdfPageColumn::pageCount() const { return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0; }

// View units per page point: a page of 612 points drawn 918 wide gives 1.5. An unknown page gives
// 1.0, so callers can divide by the result.
double PdfPageColumn::scale(int page) const
{
    const QSizeF points = pointSizes_.value(page);
    return points.width() > 0 ? pages_.value(page).width() / points.width() : 1.0;
}

void PdfPageColumn::relayout()
{
    const int count = pageCount();
    // Read first, because changing the scroll bars' ranges below can scroll the view and so change
    // lastCurrentPage_.
    const int keptPage = lastCurrentPage_;
    // The pages share one width whatever their own size; at zoom 1 it fills the view between the
    // margins. The floor of 50 keeps it positive in a very narrow view.
    const double width = std::max(50.0, viewport()->width() - 2 * margin) * zoom_;
    contentWidth_ = count > 0 ? width + 2 * margin : 0;
    // Narrower than the view, the column stands in its middle.
    const double left = std::max(margin, (viewport()->width() - width) / 2);
    pages_.clear();
    pointSizes_.clear();
    double y = margin;
    for (int page = 0; page < count; ++page) {
        // A size that cannot be read is replaced, since the height below is divided by the page's
        // width.
        QSizeF points = document_->pagePointSize(page);
        if (points.width() <= 0 || points.height() <= 0)
            points = QSizeF(612, 792);
        // Keeps the page's proportions: 612 by 792 points at a width of 918 become 1188 high.
        const double height = points.height() * width / points.width();
        pointSizes_.append(points);
        pages_.append(QRectF(left, y, width, height));
        y += height + spacing;
    }
    // The loop leaves a spacing after the last page, which is exchanged here for the bottom
    // margin.
    contentHeight_ = count > 0 ? y - spacing + margin : 0;
    QScrollBar* across = horizontalScrollBar();
    across->setPageStep(viewport()->width());
    // The range is what does not fit: content 1000 wide in a view of 800 scrolls from 0 to 200,
    // and narrower content not at all.
    across->setRange(0, std::max(0, qRound(contentWidth_ - viewport()->width())));
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, qRound(contentHeight_ - viewport()->height())));
    // A new width keeps the page that was shown.
    if (keptPage >= 0 && keptPage < count)
        bar->setValue(qRound(pages_[keptPage].top() - margin));
}

QRectF PdfPageColumn::pageRect(int page) const { return pages_.value(page); }

// In column coordinates, the same as pages_, so the two can be compared directly.
QRectF PdfPageColumn::visibleRect() const
{
    return QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

// Finds the step nearest the current zoom and moves from there, stopping at either end of
// zoomSteps. A positive count zooms in as long as the steps are in ascending order.
double PdfPageColumn::zoomStepFrom(int steps) const
{
    constexpr qsizetype count = std::size(zoomSteps);
    qsizetype at = 0;
    for (qsizetype i = 1; i < count; ++i)
        if (std::abs(zoomSteps[i] - zoom_) < std::abs(zoomSteps[at] - zoom_))
            at = i;
    return zoomSteps[std::clamp<qsizetype>(at + steps, 0, count - 1)];
}

// The zoom asked for is rounded to the nearest entry of zoomSteps. Without an anchor the middle of
// the view is held still.
void PdfPageColumn::setZoom(double zoom, std::optional<QPoint> anchor)
{
    double nearest = zoomSteps[0];
    for (const double step : zoomSteps)
        if (std::abs(step - zoom) < std::abs(nearest - zoom))
            nearest = step;
    // With no pages there is nothing to lay out; the zoom is stored and the next load() uses it.
    if (pages_.isEmpty()) {
        zoom_ = nearest;
        return;
    }
    // An unchanged step must not throw the finished renders away.
    if (nearest == zoom_)
        return;
    // The point of the page under the anchor stays under it.
    const QPoint at = anchor.value_or(viewport()->rect().center());
    // Has to be read before the zoom changes, while the page rectangles still match what is on
    // screen.
    const std::optional<PagePoint> held = pagePointAt(at);
    zoom_ = nearest;
    images_.clear();
    pendingWidth_.clear();
    relayout();
    if (held) {
        // Replaces the position relayout() chose. With the page's left edge at 20, a held point at
        // 100 and a new scale of 1.5, the point lies at 170; for an anchor at 60 the bar goes to
        // 110. Near the ends the bars' ranges cut this short.
        const QRectF& rect = pages_[held->page];
        const double s = scale(held->page);
        horizontalScrollBar()->setValue(qRound(rect.left() + held->point.x() * s - at.x()));
        verticalScrollBar()->setValue(qRound(rect.top() + held->point.y() * s - at.y()));
    }
    // The renders were dropped above, so pages must be requested even if neither bar moved.
    viewMoved();
}

QList<int> PdfPageColumn::visiblePages() const
{
    QList<int> shown;
    const QRectF visible = visibleRect();
    // Pages run downwards, so the first one starting below the view ends the search. A page that
    // merely touches an edge does not count as shown.
    for (int page = 0; page < pages_.size(); ++page) {
        if (pages_[page].bottom() > visible.top() && pages_[page].top() < visible.bottom())
            shown.append(page);
        else if (pages_[page].top() >= visible.bottom())
            break;
    }
    return shown;
}

int PdfPageColumn::currentPage() const
{
    if (pages_.isEmpty())
        return 0;
    const double centre = visibleRect().center().y();
    int nearest = 0;
    double distance = std::numeric_limits<double>::max();
    for (int page = 0; page < pages_.size(); ++page) {
        const QRectF& rect = pages_[page];
        // The gap under a page belongs to that page. The nearest edge below decides when the
        // middle of the view lies above the first page or beyond the last.
        if (centre >= rect.top() && centre <= rect.bottom() + spacing)
            return page;
        const double away = std::min(std::abs(rect.top() - centre), std::abs(rect.bottom() - centre));
        if (away < distance) {
            distance = away;
            nearest = page;
        }
    }
    return nearest;
}

// A page number out of range is ignored.
void PdfPageColumn::jump(int page)
{
    if (page < 0 || page >= pages_.size())
        return;
    verticalScrollBar()->setValue(qRound(pages_[page].top() - margin));
    // Needed when the bar was already there and no scroll follows. If it did scroll, this second
    // pass finds the renders pending and the current page already announced.
    viewMoved();
}

void PdfPageColumn::viewMoved()
{
    requestVisiblePages();
    viewport()->update();
    emit viewChanged();
    // currentPage() gives 0 for an empty column too, so the check on pages_ keeps a page that does
    // not exist from being announced. The new page is stored before the signal, so a slot that
    // jumps from it compares against the right one.
    const int page = currentPage();
    if (page != lastCurrentPage_ && !pages_.isEmpty()) {
        lastCurrentPage_ = page;
        emit currentPageChanged(page);
    }
}

void PdfPageColumn::requestVisiblePages()
{
    const QList<int> shown = visiblePages();
    if (shown.isEmpty())
        return;
    // With pages 4 and 5 shown, pages 2 to 7 are kept, cut to those the document has.
    const int first = std::max(0, shown.front() - keptAround);
    const int last = std::min(int(pages_.size()) - 1, shown.back() + keptAround);
    // Pages far from the shown part give their memory back.
    for (auto it = images_.begin(); it != images_.end();) {
        if (it.key() < first || it.key() > last)
            it = images_.erase(it);
        else
            ++it;
    }
    const double ratio = devicePixelRatioF();
    // The shown pages first, then their neighbours.
    QList<int> order = shown;
    for (int page = first; page <= last; ++page) {
        if (!order.contains(page))
            order.append(page);
    }
    for (const int page : order) {
        // Renders are sized in device pixels: a page 600 wide on a screen with ratio 2 is asked
        // for at 1200.
        const QSize size = (pages_[page].size() * ratio).toSize();
        // Skips a page already rendered or requested at this width. This runs on each scroll, so
        // the same pages would otherwise be requested again and again.
        if (size.isEmpty() || images_.value(page).width() == size.width() || pendingWidth_.value(page, -1) == size.width())
            continue;
        pendingWidth_.insert(page, size.width());
        renderer_->requestPage(page, size);
    }
}

void PdfPageColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const double top = verticalScrollBar()->value();
    const QColor selectionColour = [&] {
        QColor colour = palette().color(QPalette::Highlight);
        colour.setAlphaF(0.35);
        return colour;
    }();
    const double left = horizontalScrollBar()->value();
    for (const int page : visiblePages()) {
        // From column to viewport coordinates. The white sheet stands in for the page until its
        // render arrives.
        const QRectF target = pages_[page].translated(-left, -top);
        painter.fillRect(target, Qt::white);
        const QImage image = images_.value(page);
        if (!image.isNull())
            painter.drawImage(target, image);
        const auto bounds = selectionBounds_.constFind(page);
        if (bounds == selectionBounds_.constEnd())
            continue;
        // Selection polygons are in page points, so the painter is moved to the page's corner and
        // scaled; restoring it keeps the next page unaffected.
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(scale(page), scale(page));
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectionColour);
        for (const QPolygonF& polygon : *bounds)
            painter.drawPolygon(polygon);
        painter.restore();
    }
}

void PdfPageColumn::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The pages need their new rectangles before renders are requested. Images of the old width
    // stay and are drawn stretched until the new ones come.
    relayout();
    viewMoved();
}

// Qt calls this when a scroll bar's value changes. The distances are not needed, as painting reads
// the positions from the bars.
void PdfPageColumn::scrollContentsBy(int, int)
{
    viewMoved();
}

void PdfPageColumn::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy)) {
        // The key is used up even with nothing selected, and the clipboard then keeps what it had.
        if (selection_)
            QGuiApplication::clipboard()->setText(selection_->text);
        return;
    }
    // The zoom keys of a document window: plus with or without Shift (Ctrl+=), minus, and 0.
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            setZoom(zoomStepFrom(1));
            return;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            setZoom(zoomStepFrom(-1));
            return;
        case Qt::Key_0:
            setZoom(1.0);
            return;
        default:
            break;
        }
    }
    // Other keys held with Ctrl arrive here as well, so Ctrl+Home acts like Home. The bars limit
    // the value to their range, so paging past an end stops there.
    switch (event->key()) {
    case Qt::Key_PageDown:
        bar->setValue(bar->value() + bar->pageStep());
        return;
    case Qt::Key_PageUp:
        bar->setValue(bar->value() - bar->pageStep());
        return;
    case Qt::Key_Home:
        bar->setValue(bar->minimum());
        return;
    case Qt::Key_End:
        bar->setValue(bar->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void PdfPageColumn::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return QAbstractScrollArea::wheelEvent(event);
    // A notch is a step; a touchpad's small turns add up to one.
    zoomWheel_ += event->angleDelta().y();
    // A step is 120 units: turns of 50, 50 and 50 give nothing, nothing, then one step with 30
    // left over. Division rounds towards zero, so -150 gives one step back and leaves -30.
    const int steps = zoomWheel_ / QWheelEvent::DefaultDeltasPerStep;
    zoomWheel_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        setZoom(zoomStepFrom(steps), event->position().toPoint());
    // Accepted even when no step came of it, so a small turn does not scroll a parent widget
    // instead.
    event->accept();
}

std::optional<PdfPageColumn::PagePoint> PdfPageColumn::pagePointAt(const QPoint& viewportPoint) const
{
    if (pages_.isEmpty())
        return std::nullopt;
    const QPointF at(viewportPoint.x() + horizontalScrollBar()->value(), viewportPoint.y() + verticalScrollBar()->value());
    int page = int(pages_.size()) - 1;
    for (int k = 0; k < pages_.size(); ++k) {
        // The gap between two pages is split in the middle, each half going to the nearer page. A
        // point below them all goes to the last page.
        if (at.y() < pages_[k].bottom() + spacing / 2) {
            page = k;
            break;
        }
    }
    const QRectF& rect = pages_[page];
    const double s = scale(page);
    const QSizeF points = pointSizes_[page];
    const QPointF point((at.x() - rect.left()) / s, (at.y() - rect.top()) / s);
    // A point in a margin is moved to the page's edge, so a drag may begin or end outside the
    // paper; the result is empty just for a column without pages.
    return PagePoint{page, QPointF(std::clamp(point.x(), 0.0, points.width()), std::clamp(point.y(), 0.0, points.height()))};
}

void PdfPageColumn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    dragStart_ = pagePointAt(event->position().toPoint());
    // Remembered before clearing, so that a press with nothing selected announces no change.
    const bool had = selection_.has_value();
    clearSelection();
    if (had)
        emit selectionChanged();
}

void PdfPageColumn::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragStart_ || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    // The selection follows the drag on screen, while selectionChanged waits for the button's
    // release.
    if (const auto at = pagePointAt(event->position().toPoint()))
        updateSelection(*dragStart_, *at);
}

void PdfPageColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragStart_ || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    if (const auto at = pagePointAt(event->position().toPoint()))
        updateSelection(*dragStart_, *at);
    dragStart_.reset();
    // A drag that selected nothing stays silent; the press has already announced the loss of an
    // earlier selection.
    if (selection_)
        emit selectionChanged();
}

void PdfPageColumn::updateSelection(const PagePoint& from, const PagePoint& to)
{
    // Puts the two ends in reading order by page and then by height, so dragging upwards selects
    // the same text as dragging downwards.
    const bool forwards = from.page < to.page || (from.page == to.page && from.point.y() <= to.point.y());
    const PagePoint& first = forwards ? from : to;
    const PagePoint& last = forwards ? to : from;
    selectionBounds_.clear();
    QStringList texts;
    for (int page = first.page; page <= last.page; ++page) {
        QPdfSelection part = document_->getAllText(page);
        // Dragging from page 2 to page 4 takes page 2 from the start point to its last line, page
        // 3 whole, and page 4 from its first line to the end point. Within one page both points
        // come from the drag.
        if (page == first.page || page == last.page) {
            // A page the drag only enters or leaves counts from its first or to its last line.
            const auto start = page == first.page ? std::optional(first.point) : lineEnd(*document_, page, false);
            const auto end = page == last.page ? std::optional(last.point) : lineEnd(*document_, page, true);
            if (!start || !end)
                continue;
            part = selectBetween(*document_, page, *start, *end);
        }
        if (!part.isValid() || part.text().isEmpty())
            continue;
        texts.append(part.text());
        selectionBounds_.insert(page, part.bounds());
    }
    // The page recorded is the lowest one that gave text, which may come after the page where the
    // drag began if that one had none.
    if (texts.isEmpty())
        selection_.reset();
    else
        selection_ = Selection{texts.join(u'\n'), selectionBounds_.isEmpty() ? first.page : *std::min_element(
                                                                                    selectionBounds_.keyBegin(),
                                                                                    selectionBounds_.keyEnd())};
    viewport()->update();
}

// Emits nothing; mousePressEvent() announces the change itself when there was a selection.
void PdfPageColumn::clearSelection()
{
    selection_.reset();
    selectionBounds_.clear();
    viewport()->update();
}

} // namespace sorvel
