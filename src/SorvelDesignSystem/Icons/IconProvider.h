#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;

namespace sorvel::IconProvider {

// Every symbol is an SVG drawn for this application and bundled with it, named like the symbol
// names the screens use ("doc.text", "chevron.right"); no icon theme is needed.
QStringList symbolNames();
// A null icon for a name that is not bundled.
QIcon icon(const QString& name);
// The symbol in one colour, fitted into `size` device-independent pixels.
QPixmap pixmap(const QString& name, const QSizeF& size, const QColor& color, qreal devicePixelRatio = 1.0);
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

} // namespace sorvel::IconProvider
