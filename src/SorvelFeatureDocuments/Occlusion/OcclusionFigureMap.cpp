/*
 * Draws a figure's picture, or a muted panel while there is none, with outlined boxes on top. The
 * figure's recorded width and height drive both the layout height and the drawn rectangle, and the
 * boxes are placed relative to that rectangle, so picture and marks stay aligned at any widget
 * size. The geometry helpers are static and depend only on their arguments.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureMap.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sorvel {

OcclusionFigureMap::OcclusionFigureMap(OcclusionFigure figure, std::optional<OcclusionFigureImage> image,
                                       QList<Mark> marks, QWidget* parent)
    : QWidget(parent), figure_(std::move(figure)), image_(std::move(image)), marks_(std::move(marks))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a layout ask heightForWidth, so the row height follows the figure's aspect.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void OcclusionFigureMap::set(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, QList<Mark> marks)
{
    figure_ = std::move(figure);
    image_ = std::move(image);
    marks_ = std::move(marks);
    // The new figure may have another aspect, so the layout must ask for the height again; update
    // alone would only repaint at the old size.
    updateGeometry();
    update();
}

double OcclusionFigureMap::aspect(const OcclusionFigure& figure)
{
    const double height = figure.height < 2 ? 1.0 : double(figure.height);
    const double ratio = double(figure.width) / height;
    // 800 by 400 gives 2. A width of 0 gives a ratio of 0 and falls back to a square, so callers
    // can divide by the result.
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

QRectF OcclusionFigureMap::fitted(const OcclusionFigure& figure, const QRectF& frame)
{
    // An aspect of 2 in a 300 by 300 frame gives 300 by 150, which centring places 75 below the
    // top.
    const QSizeF size = QSizeF(aspect(figure), 1).scaled(frame.size(), Qt::KeepAspectRatio);
    return {frame.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

QRectF OcclusionFigureMap::outline(const OcclusionBox& box, const QRectF& drawn)
{
    // Box values are fractions of the drawn figure: at 400 wide, x 0.25 starts 100 from the left,
    // and w 0.01 would be 4 wide but is raised to 6. The extra size grows to the right and
    // downwards.
    return {drawn.left() + drawn.width() * box.x, drawn.top() + drawn.height() * box.y,
            std::max(drawn.width() * box.w, 6.0), std::max(drawn.height() * box.h, 6.0)};
}

int OcclusionFigureMap::heightForWidth(int width) const
{
    // Rounded up so the figure is not squeezed: 320 wide at aspect 3 needs 106.67 and gets 107.
    return int(std::ceil(width / aspect(figure_)));
}

QSize OcclusionFigureMap::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void OcclusionFigureMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF drawn = fitted(figure_, QRectF(rect()));
    // Set before anything is painted, so the fill, the picture and the outlines are all cut at the
    // rounded corners.
    painter.setClipPath(continuousRoundedRect(drawn, 10));
    painter.fillRect(drawn, Theme::Colors::surfaceMuted().current());
    if (image_)
        painter.drawImage(drawn, image_->image);
    QPen pen(Theme::Annotations::marker().current(), 2.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const Mark& mark : marks_)
        painter.drawRect(outline(mark.box, drawn));
}

} // namespace sorvel

#include "moc_OcclusionFigureMap.cpp"
