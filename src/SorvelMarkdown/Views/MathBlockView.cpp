/*
 * Shows one formula, either as an image from the shared typesetting engine or as its source text.
 * The constructor looks in the engine's cache and requests a render only on a miss; the engine's
 * signal later leads back to the same cache lookup. Sizing and painting both branch on whether an
 * image is held, so an arriving image must also renew the geometry.
 */
#include "SorvelMarkdown/Views/MathBlockView.h"

#include "SorvelMarkdown/Views/MathMetrics.h"

#include <QPainter>

namespace sorvel {

using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The initialisers depend on the member order in the class: request_ reads latex_, key_ is
// computed from request_, and foregroundColor is moved from only after request_ has used it.
MathBlockView::MathBlockView(QString latex, TextStyle style, QColor foregroundColor, MarkdownTheme theme, QWidget* parent)
    : QWidget(parent), latex_(std::move(latex)),
      request_{latex_, MathMetrics::displayPointSize(style), foregroundColor, true, devicePixelRatioF()},
      key_(MathTypesetter::cacheKey(request_)),
      sourceFont_(theme.fontFor(style, Design::monospaced, Weight::regular)),
      foregroundColor_(std::move(foregroundColor))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(latex_);
    // The engine is shared, so the signal also reports other views' formulas; the key picks out
    // this one.
    connect(&MathTypesetEngine::shared(), &MathTypesetEngine::rendered, this, [this](const QString& key) {
        if (key == key_ && !rendered_)
            refresh();
    });
    refresh();
    if (!rendered_)
        MathTypesetEngine::shared().request({request_});
}

void MathBlockView::refresh()
{
    rendered_ = MathTypesetEngine::shared().cached(request_);
    updateGeometry();
    update();
}

QRectF MathBlockView::sourceRect(int width) const
{
    // The height of 1e6 leaves room for any number of wrapped lines, and the width is kept at 1 or
    // more.
    return QFontMetricsF(sourceFont_).boundingRect(QRectF(0, 0, std::max(1, width), 1e6),
                                                    Qt::AlignLeading | Qt::TextWrapAnywhere, latex_);
}

int MathBlockView::heightForWidth(int width) const
{
    return rendered_ ? int(std::ceil(rendered_->size().height())) : int(std::ceil(sourceRect(width).height()));
}

QSize MathBlockView::sizeHint() const
{
    if (rendered_)
        return rendered_->size().toSize() + QSize(1, 1);
    const QRectF rect = QFontMetricsF(sourceFont_).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeading, latex_);
    return rect.size().toSize() + QSize(1, 1);
}

QSize MathBlockView::minimumSizeHint() const
{
    return {1, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

void MathBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (rendered_) {
        const QSizeF size = rendered_->size();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 200 wide image in a 300 wide view starts at x = 50; one wider than the view gets a
        // negative x and loses both edges equally.
        painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, 0), size), rendered_->image);
        return;
    }
    painter.setFont(sourceFont_);
    painter.setPen(foregroundColor_);
    painter.drawText(QRectF(0, 0, width(), height()), Qt::AlignLeading | Qt::AlignTop | Qt::TextWrapAnywhere, latex_);
}

} // namespace sorvel
