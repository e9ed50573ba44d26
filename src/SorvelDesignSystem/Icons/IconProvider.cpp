#include "SorvelDesignSystem/Icons/IconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

static void initSymbols() { Q_INIT_RESOURCE(symbols); }

namespace sorvel::IconProvider {

namespace {
QString resourcePath(const QString& name)
{
    static const bool loaded = (initSymbols(), true);
    Q_UNUSED(loaded)
    return QStringLiteral(":/sorvel/symbols/%1.svg").arg(name);
}
} // namespace

QStringList symbolNames()
{
    resourcePath(QString());
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/sorvel/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names << file.chopped(4);
    return names;
}

QIcon icon(const QString& name)
{
    const auto make = [&name] {
        const QString path = resourcePath(name);
        return QFile::exists(path) ? QIcon(path) : QIcon();
    };
    // An icon reads and parses its SVG when made, and screens ask for the same few again and again
    // (each menu, button and row): the GUI thread keeps those it made.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return make();
    static QHash<QString, QIcon> made;
    auto found = made.find(name);
    if (found != made.end())
        return found.value();
    // They go while the application is still there.
    if (made.isEmpty())
        qAddPostRoutine([] { made.clear(); });
    return made.insert(name, make()).value();
}

QPixmap pixmap(const QString& name, const QSizeF& size, const QColor& color, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const QSize pixels = (size * devicePixelRatio).toSize().expandedTo(QSize(1, 1));
    // Every paint of a row asks again: the SVG is read and drawn once per look.
    const QString key = QStringLiteral("sorvel.symbol|%1|%2x%3|%4|%5")
                            .arg(name)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    // The cache is the GUI thread's only.
    const bool caches = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    QPixmap cached;
    if (caches && QPixmapCache::find(key, &cached))
        return cached;
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF fitted = renderer.defaultSize().scaled(pixels, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2), fitted));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    if (caches)
        QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const QPixmap glyph = pixmap(name, rect.size(), color, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    if (!glyph.isNull())
        painter.drawPixmap(rect.topLeft(), glyph);
}

} // namespace sorvel::IconProvider
