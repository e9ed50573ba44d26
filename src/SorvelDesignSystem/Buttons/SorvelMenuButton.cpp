#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"

#include "SorvelDesignSystem/Support/MenuPlacement.h"

#include <QMenu>

namespace sorvel {

SorvelMenuButton::SorvelMenuButton(const QString& title, SorvelButtonStyle style, QWidget* parent)
    : SorvelButton(title, std::move(style), parent), menu_(new QMenu(this))
{
    // Inside the window, to the left or above near its edges, as the other menus open.
    connect(this, &QAbstractButton::clicked, this, [this] { popupInsideWindow(menu_, this, mapToGlobal(QPoint(0, height()))); });
}

} // namespace sorvel

#include "moc_SorvelMenuButton.cpp"
