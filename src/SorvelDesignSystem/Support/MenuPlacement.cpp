#include "SorvelDesignSystem/Support/MenuPlacement.h"

#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <optional>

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
    // A menu of a sheet's control lies over that sheet, moved the least, as far as it fits in it,
    // not over the screen dimmed around it.
    if (const QWidget* surface = KeyboardConventions::surfaceOf(KeyboardConventions::layerAround(anchor))) {
        const QRect sheet = QRect(surface->mapToGlobal(QPoint(0, 0)), surface->size()) & inside;
        if (size.width() <= sheet.width())
            at.setX(std::clamp(at.x(), sheet.left(), sheet.right() + 1 - size.width()));
        if (size.height() <= sheet.height())
            at.setY(std::clamp(at.y(), sheet.top(), sheet.bottom() + 1 - size.height()));
    }
    return at;
}

QPoint menuUnderRowValue(const QWidget* row, QSize size)
{
    const QPoint leading = row->mapToGlobal(QPoint(0, row->height()));
    if (row->layoutDirection() == Qt::RightToLeft)
        return leading;
    return QPoint(leading.x() + row->width() - size.width(), leading.y());
}

void popupInsideWindow(QMenu* menu, const QWidget* anchor, QPoint wanted)
{
    menu->ensurePolished();
    menu->popup(positionInsideWindow(anchor, wanted, menu->sizeHint()));
}

namespace {

// A row that opens its own menu (a label at its leading side, its value at its trailing side)
// is wider than the menu: Qt would open it under the row's leading end, away from the value.
bool opens(const QWidget* widget, const QMenu* menu)
{
    const auto* tool = qobject_cast<const QToolButton*>(widget);
    const auto* push = qobject_cast<const QPushButton*>(widget);
    return (tool && tool->menu() == menu) || (push && push->menu() == menu);
}

std::optional<QPoint> underItsValue(const QWidget* owner, const QMenu* menu)
{
    // The menu may belong to the row's box rather than to the row.
    const QWidget* button = opens(owner, menu) ? owner : nullptr;
    for (const QAbstractButton* child : owner->findChildren<QAbstractButton*>())
        if (!button && opens(child, menu))
            button = child;
    if (!button || button->width() <= menu->width())
        return std::nullopt;
    return menuUnderRowValue(button, menu->size());
}

QAction* firstChoosable(const QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    return nullptr;
}

// On the application: a menu coming on screen is moved inside the window it belongs to.
class MenusInsideWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched); menu && menu->isWindow()) {
                const QWidget* owner = menu->parentWidget();
                while (owner && qobject_cast<const QMenu*>(owner->window()))
                    owner = owner->window()->parentWidget();
                if (owner) {
                    const QPoint wanted = underItsValue(owner, menu).value_or(menu->pos());
                    const QPoint inside = positionInsideWindow(owner, wanted, menu->size());
                    if (inside != menu->pos())
                        menu->move(inside);
                }
                // Opened by a key, its first entry that can be chosen is current, as a menu bar's
                // menu opened by a key is, so the next Return chooses it rather than only
                // highlighting it. It shows first, then goes Down as the learner would: Qt opens
                // the submenu of an entry made current otherwise.
                if (!menu->activeAction() && !KeyboardConventions::lastInputWasAClick() && firstChoosable(menu)) {
                    const bool handled = static_cast<QObject*>(menu)->event(event);
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                    QCoreApplication::sendEvent(menu, &down);
                    return handled;
                }
            }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepMenusInsideTheirWindows()
{
    static QPointer<MenusInsideWindows> watch;
    if (watch || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    watch = new MenusInsideWindows(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace sorvel
