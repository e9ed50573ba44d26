/*
 * Paints a rounded panel afresh from its stored look on each paint, so a new colour or theme needs
 * only a repaint, while a column layout holds the content.
 */
#include "SorvelFeatureSettings/Views/FilledPanel.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

FilledPanel::FilledPanel(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(look_.padding, look_.padding, look_.padding, look_.padding);
    onThemeChange(this, [this] { update(); });
}

void FilledPanel::setFill(ThemeColor fill)
{
    look_.fill = std::move(fill);
    update();
}

void FilledPanel::setOutline(std::optional<ThemeColor> outline)
{
    look_.outline = std::move(outline);
    update();
}

void FilledPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline's pen straddles its path, so the path moves in by half a pixel; on the very edge
    // the outer half of the line would be cut off.
    const qreal inset = look_.outline ? 0.5 : 0;
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), look_.radius);
    painter.fillPath(shape, look_.fill.current());
    if (look_.outline) {
        painter.setPen(outlinePen(look_.outline->current()));
        painter.drawPath(shape);
    }
}

} // namespace sorvel
