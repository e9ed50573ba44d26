/*
 * Shows the map as a tree whose open chapter keeps its header at the top edge while its rows
 * scroll beneath. `pinnedHeader` works out that header afresh from the scroll position, and
 * painting, hit testing and mouse handling all go through it, so they agree on where it is. Taps
 * and keys are reported as signals with the line's index; the view does not open or close chapters
 * itself.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapDelegate.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace sorvel {

namespace {

// Null for a missing model or one of another class, a proxy included. The view then has no pinned
// header and handles keys like a plain tree.
const SorvelBookMapItemModel* bookMapModel(const QAbstractItemModel* model)
{
    return dynamic_cast<const SorvelBookMapItemModel*>(model);
}

} // namespace

SorvelBookMapTree::SorvelBookMapTree(QWidget* parent) : QTreeView(parent), delegate_(new SorvelBookMapDelegate(this))
{
    setItemDelegate(delegate_);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    // Switches off the tree's own opening by mouse, so that a tap has one effect only, through
    // `lineClicked`.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    // The pinned header needs pixel steps: it is pushed out gradually by the one below.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAllColumnsShowFocus(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

std::optional<SorvelBookMapTree::Pinned> SorvelBookMapTree::pinnedHeader() const
{
    const SorvelBookMapItemModel* model = bookMapModel(this->model());
    if (!model)
        return std::nullopt;
    // The line at the viewport's top edge decides the chapter. It may be a row or the header
    // itself, half scrolled away.
    const QModelIndex top = indexAt(QPoint(1, 0));
    const QModelIndex chapter = model->chapterOf(top);
    if (!chapter.isValid() || !model->isExpanded(chapter))
        return std::nullopt;
    const QRect own = visualRect(chapter);
    // At 0 or below, the real header is still fully in place and needs no copy.
    if (own.top() >= 0)
        return std::nullopt;
    QRect rect(0, 0, viewport()->width(), own.height());
    // The next chapter's header pushes it out as it arrives.
    const QModelIndex next = model->index(chapter.row() + 1, 0);
    if (next.isValid()) {
        const QRect nextRect = visualRect(next);
        // With a header 60 high and the next one at 40, the top becomes -20, so the two just
        // touch.
        if (nextRect.top() < rect.height())
            rect.moveTop(nextRect.top() - rect.height());
    }
    return Pinned{chapter, rect};
}

QModelIndex SorvelBookMapTree::lineAt(const QPoint& point) const
{
    // The pinned header covers other lines, so it is asked first; `indexAt` would give the row
    // beneath it.
    if (const auto pinned = pinnedHeader(); pinned && pinned->rect.contains(point))
        return pinned->chapter;
    return indexAt(point);
}

QRect SorvelBookMapTree::lineRect(const QModelIndex& index) const
{
    // The real header lies above the viewport, while this is where it is drawn.
    if (const auto pinned = pinnedHeader(); pinned && pinned->chapter == index)
        return pinned->rect;
    return visualRect(index);
}

void SorvelBookMapTree::paintEvent(QPaintEvent* event)
{
    // The lines come first, so that the header is painted over them.
    QTreeView::paintEvent(event);
    const auto pinned = pinnedHeader();
    if (!pinned)
        return;
    QPainter painter(viewport());
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    const bool hovered = viewport()->underMouse() && pinned->rect.contains(mouse);
    const bool focused = hasFocus() && currentIndex() == pinned->chapter;
    delegate_->paintLine(painter, QRectF(pinned->rect), pinned->chapter, hovered, focused);
}

void SorvelBookMapTree::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A persistent index follows its line if the model changes between press and release, and
    // turns invalid if the line is removed.
    pressed_ = event->button() == Qt::LeftButton ? QPersistentModelIndex(lineAt(point)) : QPersistentModelIndex();
    // The base class would take the covered row as the one pressed, so it is not called here.
    if (pressed_.isValid() && pinnedHeader() && pinnedHeader()->rect.contains(point)) {
        setCurrentIndex(pressed_);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void SorvelBookMapTree::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex released = lineAt(point);
    // A press that ends on another line is no tap.
    const bool tapped = event->button() == Qt::LeftButton && pressed_.isValid() && released == pressed_;
    pressed_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
    // The position is relative to the line as drawn: with a header pushed to -20, a tap at y 30 is
    // reported as y 50.
    if (tapped)
        emit lineClicked(released, point - lineRect(released).topLeft());
}

void SorvelBookMapTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more tap.
    mousePressEvent(event);
}

void SorvelBookMapTree::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const SorvelBookMapItemModel* model = bookMapModel(this->model());
    if (current.isValid() && model) {
        switch (event->key()) {
        case Qt::Key_Space:
            // Space picks only on a header that shows a pick button; elsewhere it acts like
            // Return.
            if (model->kind(current) == SorvelBookMapItemModel::Kind::chapter &&
                model->headerLine(current).showsPickButton()) {
                emit pickActivated(current);
                event->accept();
                return;
            }
            [[fallthrough]];
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit lineActivated(current);
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (model->kind(current) == SorvelBookMapItemModel::Kind::chapter) {
                const bool opens = event->key() == Qt::Key_Right;
                // Emits only if the chapter has rows and is not yet as the key asks: Right on an
                // open chapter does nothing, but the key still counts as handled.
                if (!model->chapter(current).rows.isEmpty() && model->isExpanded(current) != opens)
                    emit lineActivated(current);
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void SorvelBookMapTree::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    const int width = viewport()->width();
    // Only the width affects wrapping. It is stored before the layout, so a nested resize to the
    // same width ends here.
    if (width == measuredWidth_)
        return;
    measuredWidth_ = width;
    // The view keeps each line's height from when it was first laid out: a note wrapped at the width
    // of a list not yet placed stays as tall as it was there.
    doItemsLayout();
    // Sent after the layout, so listeners read the new heights.
    emit linesRemeasured();
}

} // namespace sorvel
