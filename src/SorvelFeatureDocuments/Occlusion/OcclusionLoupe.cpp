/*
 * Works out which strip of a figure surrounds a label and its join partners, and paints that strip
 * enlarged. set() stores the new content, recomputes the crop from the label's and partners' boxes
 * and asks for a repaint; paintEvent then maps the figure's fractions through that crop to widget
 * pixels. Picture and outlines go through the same mapping, so a change to one must be made to the
 * other or the boxes drift off their labels.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionLoupe.h"

#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionKeyBadge.h"

#include <QBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sorvel {

// Boxes and result are fractions of the figure, so pixel shapes enter through the aspect a. For a
// 1000 by 500 figure (a = 2) and a box 0.1 wide and 0.05 high, h is the larger of 0.11 and 0.096,
// and w = 0.11 * 2.6 / 2 = 0.143: 143 by 55 pixels.
OcclusionLoupeCrop OcclusionLoupeCrop::make(const QList<OcclusionBox>& boxes, double width, double height)
{
    const OcclusionBox u = OcclusionJoinRules::unionBox(boxes);
    const double a = width / std::max(height, 1.0);
    double h = std::max(u.h * 2.2, u.w * a * 1.25 / stripAspect);
    h = std::max(h, 0.08);
    double w = h * stripAspect / a;
    // A strip wider than the figure takes its full width and a lower height: with a = 2, h = 0.9
    // would give w = 1.17, so w becomes 1 and h 0.77.
    if (w > 1) {
        w = 1;
        h = std::min(a / stripAspect, 1.0);
    } else if (h > 1) {
        h = 1;
        w = std::min(stripAspect / a, 1.0);
    }
    // Centred on the boxes, then pushed back inside: with w = 0.143, a box from 0.9 to 1.0 would
    // start the strip at 0.8785, and the clamp makes that 0.857. The inner max keeps the upper
    // bound from falling below 0, which std::clamp requires.
    const double x = std::clamp(u.x + u.w / 2 - w / 2, 0.0, std::max(1 - w, 0.0));
    const double y = std::clamp(u.y + u.h / 2 - h / 2, 0.0, std::max(1 - h, 0.0));
    return {x, y, w, h};
}

OcclusionLoupe::OcclusionLoupe(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, OcclusionLabel label,
                               QList<OcclusionLabel> partners, bool plain, QWidget* parent)
    : QWidget(parent), figure_(std::move(figure)), image_(std::move(image)), label_(std::move(label)),
      partners_(std::move(partners)), plain_(plain)
{
    setObjectName(QStringLiteral("occlusion.loupe"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The spinner is placed by hand: a layout of its own would give the strip the spinner's
    // height instead of its own, and the card would grow under the pointer once the picture came.
    spinner_ = new PulsingRingsIndicator(this);
    set(figure_, image_, label_, partners_);
}

// Takes its arguments by value, so the constructor can pass the members themselves: they are
// copied before being assigned.
void OcclusionLoupe::set(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, OcclusionLabel label,
                         QList<OcclusionLabel> partners)
{
    figure_ = std::move(figure);
    image_ = std::move(image);
    label_ = std::move(label);
    partners_ = std::move(partners);
    QList<OcclusionBox> boxes = label_.boxes();
    for (const OcclusionLabel& partner : std::as_const(partners_))
        boxes += partner.boxes();
    crop_ = OcclusionLoupeCrop::make(boxes, double(figure_.width), double(figure_.height));
    spinner_->setVisible(!image_);
    update();
}

void OcclusionLoupe::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    {
        const QSize size = spinner_->sizeHint();
        spinner_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }
}

int OcclusionLoupe::heightForWidth(int width) const
{
    // Rounded up so the strip is not narrowed by a missing pixel: 340 wide gives 130.8, so 131.
    return int(std::ceil(width / OcclusionLoupeCrop::stripAspect));
}

QSize OcclusionLoupe::sizeHint() const
{
    return {340, heightForWidth(340)};
}

void OcclusionLoupe::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The widget may have another shape than the strip, so the largest 2.6 to 1 frame is centred
    // in it.
    const QSizeF fittedSize = QSizeF(OcclusionLoupeCrop::stripAspect, 1).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF frame(QPointF((width() - fittedSize.width()) / 2, (height() - fittedSize.height()) / 2), fittedSize);
    painter.setClipPath(continuousRoundedRect(frame, 10));
    painter.fillRect(frame, Theme::Colors::surfaceMuted().current());
    const OcclusionLoupeCrop& c = crop_;
    // Guards the divisions below; a figure of width 0 ends up with a crop of height 0 and shows
    // just the muted ground.
    if (c.w <= 0 || c.h <= 0)
        return;
    const double wv = frame.width(), hv = frame.height();
    // The whole picture is scaled so that the crop fills the frame: with w = 0.143 and a frame 340
    // wide it is drawn about 2378 wide, starting about 2038 left of the frame, and the clip hides
    // the rest.
    if (image_)
        painter.drawImage(QRectF(frame.left() - wv * c.x / c.w, frame.top() - hv * c.y / c.h, wv / c.w, hv / c.h),
                          image_->image);
    const auto outline = [&](const OcclusionBox& b) {
        return QRectF(frame.left() + (b.x - c.x) / c.w * wv, frame.top() + (b.y - c.y) / c.h * hv, b.w / c.w * wv,
                      b.h / c.h * hv);
    };
    QPen pen(Theme::Annotations::marker().current(), plain_ ? 1.5 : 2.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    for (const OcclusionBox& box : label_.boxes())
        painter.drawRect(outline(box));
    for (qsizetype i = 0; i < partners_.size(); ++i) {
        const QList<OcclusionBox> boxes = partners_[i].boxes();
        for (qsizetype j = 0; j < boxes.size(); ++j) {
            QPen partnerPen(Theme::Colors::tint().current(), 1.5);
            partnerPen.setCapStyle(Qt::FlatCap);
            partnerPen.setJoinStyle(Qt::MiterJoin);
            partnerPen.setMiterLimit(10);
            if (j == 0)
                partnerPen.setDashPattern({4 / 1.5, 3 / 1.5});
            painter.setPen(partnerPen);
            const QRectF rect = outline(boxes[j]);
            painter.drawRect(rect);
            if (j == 0)
                OcclusionKeyBadge::paint(painter, rect.topLeft() - QPointF(8, 8),
                                         i == 0 ? QStringLiteral("J") : QStringLiteral("K"));
        }
    }
}

} // namespace sorvel

#include "moc_OcclusionLoupe.cpp"
