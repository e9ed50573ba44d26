/*
 * Draws a button with a symbol above a caption and reports the size a layout should give it.
 * sizeHint and paintEvent use the same two fonts and the same paddings, so a change to one has to
 * be carried over to the other. Colours are looked up at paint time, so a theme or enabled change
 * needs no more than a repaint.
 */
#include "SorvelFeatureDocuments/Viewer/ToolbarToggleButton.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace sorvel {

namespace {

using namespace Theme::Typography;

QFont symbolFont() { return font(TextStyle::title3, Design::default_, Weight::semibold); }
QFont labelFont() { return font(TextStyle::caption2, Design::default_, Weight::semibold); }

} // namespace

ToolbarToggleButton::ToolbarToggleButton(const QString& systemImage, const QString& label, QWidget* parent)
    : QAbstractButton(parent), systemImage_(systemImage)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    onThemeChange(this, [this] { update(); });
}

QSize ToolbarToggleButton::sizeHint() const
{
    const QFontMetricsF symbol(symbolFont());
    const QFontMetricsF label(labelFont());
    // The caption gets 8 pixels of room, with 56 as the least width: a caption 40 wide gives
    // max(56, 48) = 56, one 70 wide gives 78.
    const qreal width = std::max(56.0, label.horizontalAdvance(text()) + 8);
    return QSizeF(width, 6 + symbol.height() + 2 + label.height() + 6).toSize();
}

void ToolbarToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = (isEnabled() ? Theme::Colors::textPrimary() : Theme::Colors::textTertiary()).current();
    const QFontMetricsF symbol(symbolFont());
    const qreal side = symbol.height();
    const QRectF symbolRect((width() - side) / 2, 6, side, side);
    IconProvider::paint(painter, symbolRect, systemImage_, colour);
    painter.setFont(labelFont());
    painter.setPen(colour);
    // At the hinted height this leaves the caption its own height plus the bottom 6. In a shorter
    // button the symbol keeps its size and the caption loses the room.
    painter.drawText(QRectF(0, symbolRect.bottom() + 2, width(), height() - symbolRect.bottom() - 2),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

void ToolbarToggleButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace sorvel
