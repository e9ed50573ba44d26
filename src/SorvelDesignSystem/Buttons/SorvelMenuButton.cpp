#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"

#include <QMenu>

namespace sorvel {

SorvelMenuButton::SorvelMenuButton(const QString& title, SorvelButtonStyle style, QWidget* parent)
    : SorvelButton(title, std::move(style), parent), menu_(new QMenu(this))
{
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

} // namespace sorvel

#include "moc_SorvelMenuButton.cpp"
