/*
 * Sizes and paints a key as tinted capsule text. The widget and the static paint share badgeSize,
 * so a badge drawn straight onto another painter, as the loupe does, comes out the same as the
 * widget.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionKeyBadge.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace sorvel {

namespace {

QFont badgeFont()
{
    return Theme::Typography::font(Theme::Typography::TextStyle::caption2, Theme::Typography::Design::default_,
                                   Theme::Typography::Weight::bold);
}

} // namespace

OcclusionKeyBadge::OcclusionKeyBadge(const QString& key, QWidget* parent) : QWidget(parent), key_(key)
{
    setFixedSize(sizeHint());
    setAccessibleName(key);
}

QSizeF OcclusionKeyBadge::badgeSize(const QString& key)
{
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(key) + 8, metrics.height()};
}

QSize OcclusionKeyBadge::sizeHint() const
{
    // toSize rounds to the nearest pixel, which can round down; the extra pixel keeps the capsule
    // whole. A badge of 15.4 by 13.3 becomes 15 by 13, then 16 by 14.
    return badgeSize(key_).toSize() + QSize(1, 1);
}

void OcclusionKeyBadge::paint(QPainter& painter, const QPointF& topLeft, const QString& key)
{
    const QRectF area(topLeft, badgeSize(key));
    // The painter may be a caller's, so its pen, font and hints are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(area), Theme::Colors::tint().current());
    painter.setFont(badgeFont());
    painter.setPen(Theme::Colors::onAccent().current());
    painter.drawText(area, Qt::AlignCenter, key);
    painter.restore();
}

void OcclusionKeyBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), key_);
}

} // namespace sorvel

#include "moc_OcclusionKeyBadge.cpp"
