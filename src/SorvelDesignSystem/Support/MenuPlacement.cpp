#include "SorvelDesignSystem/Support/MenuPlacement.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace sorvel {

QPoint positionInsideWindow(const QWidget* anchor, QPoint wanted, QSize size)
{
    const QWidget* window = anchor->window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = wanted;
    // Past the right edge it ends at the point asked for instead, and never past the left edge.
    if (at.x() + size.width() > inside.right() + 1)
        at.setX(std::max(inside.left(), std::min(wanted.x(), inside.right() + 1) - size.width()));
    if (at.y() + size.height() > inside.bottom() + 1)
        at.setY(std::max(inside.top(), std::min(wanted.y(), inside.bottom() + 1) - size.height()));
    at.setX(std::max(at.x(), inside.left()));
    at.setY(std::max(at.y(), inside.top()));
    return at;
}

void popupInsideWindow(QMenu* menu, const QWidget* anchor, QPoint wanted)
{
    menu->ensurePolished();
    menu->popup(positionInsideWindow(anchor, wanted, menu->sizeHint()));
}

} // namespace sorvel
