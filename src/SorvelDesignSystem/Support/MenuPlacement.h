#pragma once

#include <QPoint>

class QMenu;
class QWidget;

namespace sorvel {

// Opens `menu` at `wanted` (global coordinates, its top-left corner) moved the least that keeps
// it inside the window of `anchor`: a menu opened near the window's right or bottom edge opens to
// the left or above instead of running past it (the screen may be wider than the window). An
// anchor in a sheet keeps the menu inside that sheet along each side it fits in.
void popupInsideWindow(QMenu* menu, const QWidget* anchor, QPoint wanted);

// Where `popupInsideWindow` puts a menu of `size` (for the tests and for menus shown otherwise).
QPoint positionInsideWindow(const QWidget* anchor, QPoint wanted, QSize size);

// Where a row's own menu opens: under the row, its trailing edge at the row's trailing end, where
// the row shows its value (a row is wider than its menu; a narrower button opens it under itself).
QPoint menuUnderRowValue(const QWidget* row, QSize size);

// From now on every menu that comes on screen, however it was opened, is moved as
// `popupInsideWindow` places it, inside the window of the widget it belongs to (a submenu: the
// window its first menu belongs to); a row's own menu opens under its value
// (`menuUnderRowValue`); one opened by a key comes with its first entry that can be chosen current.
// Themed widgets install it as they are made.
void keepMenusInsideTheirWindows();

} // namespace sorvel
