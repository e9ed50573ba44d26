/*
 * Paints an occlusion figure with QPainter: the picture, or a muted frame without one, then its
 * masks in list order. setFigure stores both parts and asks for a new layout and paint; sizes
 * follow from the aspect ratio, and figureRect fits that shape into the widget. Masks hold their
 * boxes as fractions of the figure, so maskRect places them at whatever size it has, and painting
 * and the answer tag both go through it.
 */
#include "SorvelFeatureFlashcards/CardRendering/OcclusionCardFace.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QUrl>

namespace sorvel {

namespace A = Theme::Annotations;

OcclusionCardFace::OcclusionCardFace(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("card.occlusionFace"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    onThemeChange(this, [this] { update(); });
}

void OcclusionCardFace::setFigure(OcclusionCardHTML::ReadFigure figure, QImage image)
{
    figure_ = std::move(figure);
    image_ = std::move(image);
    // The preferred height depends on the figure's shape, so the layout has to ask again; a
    // repaint alone would keep the old height.
    updateGeometry();
    update();
}

QImage OcclusionCardFace::pictureAt(const QString& address)
{
    // The address splits at its first comma: the part before it must end in ";base64" and the rest
    // is decoded. No comma, or another encoding, gives a null image.
    if (address.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = address.indexOf(u',');
        if (comma < 0 || !address.left(comma).endsWith(QLatin1String(";base64")))
            return {};
        return QImage::fromData(QByteArray::fromBase64(address.mid(comma + 1).toLatin1()));
    }
    const QUrl url(address);
    return url.isLocalFile() ? QImage(url.toLocalFile()) : QImage();
}

double OcclusionCardFace::aspect() const
{
    if (figure_.width > 0 && figure_.height > 1)
        return double(figure_.width) / figure_.height;
    if (!image_.isNull() && image_.height() > 0)
        return double(image_.width()) / image_.height();
    // With no usable size from either source, 4:3 stands in, so a width of 480 gives a height of
    // 360.
    return 4.0 / 3.0;
}

int OcclusionCardFace::heightForWidth(int width) const { return int(std::ceil(width / aspect())); }

QSize OcclusionCardFace::sizeHint() const { return {480, heightForWidth(480)}; }

QRectF OcclusionCardFace::figureRect() const
{
    // As wide as the face, unless that is taller than the face: then as tall, centred.
    QSizeF size(width(), width() / aspect());
    // A 4:3 figure in a face of 400 by 200 would be 300 high, so it becomes about 267 by 200, with
    // about 67 free on either side.
    if (size.height() > height())
        size = QSizeF(height() * aspect(), height());
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF OcclusionCardFace::maskRect(const OcclusionCardHTML::ReadFigure::Mask& mask) const
{
    const QRectF figure = figureRect();
    // On a figure 400 wide whose left edge is at 10, a box with x 0.25 and w 0.5 starts at 110 and
    // is 200 wide.
    return QRectF(figure.left() + mask.box.x * figure.width(), figure.top() + mask.box.y * figure.height(),
                  mask.box.w * figure.width(), mask.box.h * figure.height());
}

QFont OcclusionCardFace::tagFont() const
{
    return Theme::Typography::font(Theme::Typography::TextStyle::caption, Theme::Typography::Design::default_,
                                   Theme::Typography::Weight::semibold);
}

std::optional<QRectF> OcclusionCardFace::answerTagRect(const OcclusionCardHTML::ReadFigure::Mask& mask) const
{
    if (!mask.target || !mask.revealed || mask.label.trimmed().isEmpty())
        return std::nullopt;
    const QRectF box = maskRect(mask);
    const QFontMetricsF metrics(tagFont());
    // The 12 is the padding of 6 on either side that paintEvent takes off again; a label too long
    // for 320 is elided there.
    const qreal width = std::min<qreal>(metrics.horizontalAdvance(mask.label) + 12, 320);
    const qreal height = std::max<qreal>(18, metrics.height() + 2);
    // In a face 200 high, a box ending at 190 would put an 18-high tag at 194 to 212, so the tag
    // moves above the box. With no room there either, it stays below and is cut off.
    QRectF tag(box.left(), box.bottom() + 4, width, height);
    if (tag.bottom() > this->height() && box.top() - 4 - height >= 0)
        tag.moveBottom(box.top() - 4);
    return tag;
}

void OcclusionCardFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF figure = figureRect();
    if (image_.isNull())
        painter.fillPath(continuousRoundedRect(figure, 8), Theme::Colors::surfaceMuted().current());
    else
        painter.drawImage(figure, image_);
    QFont badgeFont = Theme::Typography::font(Theme::Typography::TextStyle::caption2, Theme::Typography::Design::default_,
                                              Theme::Typography::Weight::semibold);
    for (const OcclusionCardHTML::ReadFigure::Mask& mask : figure_.masks) {
        const QRectF box = maskRect(mask);
        if (mask.revealed && !mask.target)
            continue;
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        if (!mask.revealed) {
            // Opaque, as the card's page draws it: a covered label must not show through.
            QColor cover = A::maskFill().current();
            cover.setAlphaF(1.0);
            painter.fillPath(shape, cover);
            painter.strokePath(shape, QPen(A::maskStroke().current(), 1));
        } else {
            painter.fillPath(shape, A::marker().opacity(0.1).current());
        }
        if (!mask.target)
            continue;
        painter.strokePath(shape, QPen(A::marker().current(), 2));
        // The asked mask's mark at its trailing edge: "?" until the answer shows, then a tick.
        const QRectF badge(box.right() - 8, box.center().y() - 8, 16, 16);
        QPainterPath round;
        round.addEllipse(badge);
        painter.fillPath(round, A::marker().current());
        // This pen also colours the text of the answer's tag below.
        painter.setPen(A::markerText().current());
        painter.setFont(badgeFont);
        painter.drawText(badge, Qt::AlignCenter, mask.revealed ? QStringLiteral("\u2713") : QStringLiteral("?"));
        // The answer the card holds, which the picture under the mask may print otherwise.
        if (const std::optional<QRectF> tag = answerTagRect(mask)) {
            QPainterPath tagShape;
            tagShape.addRoundedRect(*tag, 4, 4);
            painter.fillPath(tagShape, A::marker().current());
            painter.setFont(tagFont());
            const QRectF inside = tag->adjusted(6, 0, -6, 0);
            painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft,
                             QFontMetricsF(tagFont()).elidedText(mask.label, Qt::ElideRight, inside.width()));
            painter.setFont(badgeFont);
        }
    }
}

} // namespace sorvel
