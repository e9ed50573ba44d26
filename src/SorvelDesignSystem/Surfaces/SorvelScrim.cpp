#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>

namespace sorvel {

SorvelScrim::SorvelScrim(QWidget* parent) : QWidget(parent) {}

QColor SorvelScrim::color()
{
    // A dark page needs more black than a light one for the dimming to show.
    QColor scrim = Theme::Colors::black().current();
    scrim.setAlphaF(ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark ? 0.5 : 0.2);
    return scrim;
}

void SorvelScrim::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), color());
}

} // namespace sorvel
