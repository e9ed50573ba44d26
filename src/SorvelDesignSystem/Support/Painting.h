#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <functional>

class QPainter;
class QPixmap;
class QWidget;

namespace sorvel {

// A rounded rectangle with continuous (curvature-smoothed) corners; the corner radius is limited
// to half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);

// The outline pen of every control: butt caps, miter joins, miter limit 10, no dash.
QPen outlinePen(const QColor& color, qreal width = 1.0);

// Fill and outline (outlinePen) continuousRoundedRect(frame, radius), drawing exactly the pixels
// painter.fillPath and drawPath would, faster where the painter draws with antialiasing straight
// onto pixels.
void fillContinuousRoundedRect(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color);
void strokeContinuousRoundedRect(QPainter& painter, const QRectF& frame, qreal radius, const QColor& color);

// Paints `content` about the rectangle's centre at `scale` (the pressed look), leaving layout alone.
void scaleAboutCentre(QPainter& painter, const QRectF& rect, qreal scale);

// `widget` and its children on a transparent picture of its own, at `devicePixelRatio` (none for a
// widget without area): what an
// effect draws of its widget. Qt's own source picture (QGraphicsEffect::sourcePixmap) is kept and
// drawn again by the next drawSource, where the widget lay in that picture, so our effects draw
// this one instead.
QPixmap effectPicture(QWidget& widget, qreal devicePixelRatio);

// Whether an effect on `widget` may let it paint straight into the window it paints (drawSource):
// only while nothing inside it draws an effect of its own, which Qt would begin a second painter on
// the window for ("A paint device can only be painted by one painter at a time").
bool paintsStraightIntoWindow(const QWidget& widget, const QPainter& painter);

// Text laid out the way the controls need: wrapped or on one line, at most some lines (the last
// one elided), shrinking to a minimum scale before it is cut, with optional letter tracking.
struct TextBlock {
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignTop;
    bool wrap = true;
    int maximumLines = 0; // 0: no limit
    qreal minimumScale = 1.0;
    qreal tracking = 0;

    // The width of the text on one line (at most its widest hard line) and its height.
    QSizeF idealSize() const;
    qreal heightForWidth(qreal width) const;
    // Whether at `width` a line is left out or elided, so the whole text is not shown.
    bool isCut(qreal width) const;
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

private:
    QFont fittedFont(qreal width) const;
};

} // namespace sorvel

namespace sorvel {
namespace Theme::Elevation {
struct Shadow;
}
// A soft drop shadow of a shape painted directly (for shapes inside a control, where a widget
// effect would shadow the whole control).
void paintShadow(QPainter& painter, const QPainterPath& shape, const Theme::Elevation::Shadow& shadow);
} // namespace sorvel
