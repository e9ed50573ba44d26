#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"

#include "SorvelDesignSystem/Theme/Colors.h"

#include <QPainter>

namespace sorvel {

SorvelScrim::SorvelScrim(QWidget* parent) : QWidget(parent) {}

QColor SorvelScrim::color()
{
    QColor scrim = Theme::Colors::black().current();
    scrim.setAlphaF(0.2);
    return scrim;
}

void SorvelScrim::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), color());
}

} // namespace sorvel
