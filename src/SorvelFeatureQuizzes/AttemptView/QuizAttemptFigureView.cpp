/*
 * Draws one quiz figure as a rounded frame with a spinner, a failure glyph or the image inside,
 * and paints masks above the image when the question has them. Both constructors end in build(),
 * which makes the children and calls refresh(). Showing the widget asks the view model to resolve
 * the hash; a later refresh() copies the address to the image widget. place() then shows the one
 * child that look() picks, and heightForWidth() follows the same look, so a change of state needs
 * both a new placement and updateGeometry().
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptFigureView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptFigures.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "moc_QuizAttemptFigureView.cpp"

#include <QPainter>
#include <QPainterPath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using QuizViews::text;

constexpr int glyphHeight = 96;

// Flat caps, mitred joins and a limit of 10 replace QPen's defaults of square caps, bevelled joins
// and a limit of 2.
QPen outline(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Paints over the image: the masks of a masked figure.
class PaintedOverlay : public QWidget {
public:
    // The masks need a child widget of their own: a parent paints before its children, so masks
    // drawn in the view's paintEvent() would end up beneath the image.
    PaintedOverlay(std::function<void(QPainter&)> paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The painter starts at the overlay's own corner. place() gives the overlay the view's
        // full rectangle, which is why paintMasks() can measure with the view's rect().
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

} // namespace

QuizAttemptFigureView::QuizAttemptFigureView(QuizAttemptViewModel* model, QuizFigure figure, QuizImageSource source,
                                             QWidget* parent)
    : QWidget(parent), model_(model), hash_(figure.hash.value_or(QString()))
{
    // A missing size, or one below 1, leaves the aspect empty; heightForWidth() then takes the
    // proportions from the loaded image.
    if (figure.width && figure.height && *figure.width >= 1 && *figure.height >= 1)
        aspect_ = double(*figure.width) / double(*figure.height);
    setObjectName(QStringLiteral("quiz.figure.") + hash_);
    setAccessibleName(figure.alt.value_or(text("Figure")));
    build(std::move(source));
}

QuizAttemptFigureView::QuizAttemptFigureView(QuizAttemptViewModel* model, QuizOcclusion occlusion, bool revealed,
                                             QuizImageSource source, QWidget* parent)
    : QWidget(parent), model_(model), hash_(occlusion.figure.hash.toLower()), ownMaximumHeight_(420), maximumHeight_(420), revealed_(revealed)
{
    // A height below 1 counts as 1, so this never divides by zero. A width of 0 gives aspect 0,
    // which heightForWidth() and paintMasks() both treat as unknown.
    aspect_ = double(occlusion.figure.width) / double(std::max<qint64>(occlusion.figure.height, 1));
    setObjectName(QStringLiteral("quiz.maskedFigure.") + hash_);
    setAccessibleName(occlusion.figure.alt.value_or(text("Figure with masked labels")));
    // Moved only after the hash, size and alt text have been read, and before build(), which
    // creates the overlay only if occlusion_ is set.
    occlusion_ = std::move(occlusion);
    build(std::move(source));
}

void QuizAttemptFigureView::build(QuizImageSource source)
{
    spinner_ = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary(), this);
    glyph_ = new SymbolView(
        QStringLiteral("photo.badge.exclamationmark"), [] { return Theme::Typography::title2().font(); },
        Colors::textSecondary(), this);
    image_ = new QuizRemoteImage(std::move(source), QString(), this);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The end of a load can change look() and, when no aspect was given, the height too, so the
    // parent layout has to ask again.
    connect(image_, &QuizRemoteImage::loadEnded, this, [this] {
        place();
        updateGeometry();
        update();
    });
    if (occlusion_)
        overlay_ = new PaintedOverlay([this](QPainter& painter) { paintMasks(painter); }, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refresh();
}

QuizAttemptFigureView::Look QuizAttemptFigureView::look() const
{
    // Once an address is known only the image widget decides; the model's list of failed hashes is
    // consulted just while there is none.
    if (shownUrl_) {
        if (image_->hasImage())
            return Look::image;
        return image_->hasFailed() ? Look::failed : Look::loading;
    }
    if (model_ && model_->figures().failedFigureHashes().contains(hash_))
        return Look::failed;
    return Look::loading;
}

void QuizAttemptFigureView::setRevealed(bool revealed)
{
    if (revealed_ == revealed)
        return;
    revealed_ = revealed;
    if (overlay_)
        overlay_->update();
}

void QuizAttemptFigureView::refresh()
{
    if (!model_)
        return;
    const auto& urls = model_->figures().figureURLByHash();
    const auto found = urls.constFind(hash_);
    const std::optional<QUrl> url = found == urls.cend() ? std::nullopt : std::optional<QUrl>(*found);
    // Only a changed address reaches the image widget, so repeated refreshes do not set the same
    // one again. When the address disappears the old picture stays loaded, but look() no longer
    // returns image and place() hides it.
    if (url != shownUrl_) {
        shownUrl_ = url;
        if (url)
            image_->setUrl(url);
    }
    place();
    updateGeometry();
    update();
}

void QuizAttemptFigureView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A plain figure without a hash asks for nothing; a masked one always asks.
    if (model_ && (occlusion_ || !hash_.isEmpty()))
        model_->figures().loadFigure(hash_);
}

void QuizAttemptFigureView::setMaximumFigureHeight(int height)
{
    // The limit stays between 1 and the figure's own maximum: with a maximum of 360, a request for
    // 500 gives 360 and a request for 0 gives 1.
    const int limited = std::clamp(height, 1, ownMaximumHeight_);
    if (limited == maximumHeight_)
        return;
    maximumHeight_ = limited;
    updateGeometry();
    place();
    update();
}

// Divides the width by the aspect and caps the result. With a maximum of 360, width 480 and aspect
// 1.5 give 320, while aspect 0.5 gives 960, cut to 360. A failed figure, or one of unknown shape,
// takes the fixed glyph height.
int QuizAttemptFigureView::heightForWidth(int width) const
{
    const Look current = look();
    if (current == Look::failed)
        return glyphHeight;
    std::optional<double> aspect = aspect_;
    if (!aspect && current == Look::image && image_->heightForWidth(width) > 0)
        aspect = double(width) / double(image_->heightForWidth(width));
    if (!aspect || *aspect <= 0)
        return glyphHeight;
    int height = int(double(width) / *aspect);
    return std::clamp(height, 1, maximumHeight_);
}

QSize QuizAttemptFigureView::sizeHint() const
{
    const int width = 480;
    return QSize(width, heightForWidth(width));
}

void QuizAttemptFigureView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void QuizAttemptFigureView::place()
{
    const Look current = look();
    spinner_->setVisible(current == Look::loading);
    glyph_->setVisible(current == Look::failed);
    image_->setVisible(current == Look::image);
    const QRect area = rect();
    const QSize spinner = spinner_->sizeHint();
    spinner_->setGeometry(QRect(area.center() - QPoint(spinner.width() / 2, spinner.height() / 2), spinner));
    const int side = QFontMetrics(Theme::Typography::title2().font()).height();
    glyph_->setGeometry(QRect(area.center() - QPoint(side / 2, side / 2), QSize(side, side)));
    image_->setGeometry(area);
    if (overlay_) {
        overlay_->setGeometry(area);
        // Keeps the masks above the image in the stacking order after each placement.
        overlay_->raise();
    }
}

void QuizAttemptFigureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(frame, Colors::surfaceMuted().current());
}

void QuizAttemptFigureView::paintMasks(QPainter& painter) const
{
    // The masks sit on the image's own rectangle within the frame.
    QRectF area = rect();
    // The height cap can make the frame wider than the picture, so the picture's rectangle is
    // worked out again. In a 400 by 360 frame, aspect 2 gives 400 by 200, starting 80 down; aspect
    // 0.5 would need a height of 800, so it becomes 180 by 360, starting 110 in.
    if (aspect_ && *aspect_ > 0) {
        QSizeF fitted(area.width(), area.width() / *aspect_);
        if (fitted.height() > area.height())
            fitted = QSizeF(area.height() * *aspect_, area.height());
        area = QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    const QColor marker = Theme::Annotations::marker().current();
    // Opaque, as a card's mask is: a covered label must not show through.
    QColor cover = Theme::Annotations::maskFill().current();
    cover.setAlphaF(1.0);
    for (const auto& mask : QuizAttemptLooks::maskLooks(*occlusion_, revealed_)) {
        // Mask positions and sizes are fractions of the picture: x 0.25 on a picture 400 wide
        // starts 100 from its left edge.
        const QRectF box(area.left() + mask.x * area.width(), area.top() + mask.y * area.height(),
                         mask.w * area.width(), mask.h * area.height());
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        if (mask.covered)
            painter.fillPath(shape, cover);
        else if (mask.target)
            painter.fillPath(shape, Theme::Annotations::marker().opacity(0.1).current());
        if (mask.target)
            painter.strokePath(shape, outline(marker, 2));
        else if (mask.covered)
            painter.strokePath(shape, outline(Theme::Annotations::maskStroke().current(), 1));
        // The halo path lies 3 outside the box and its pen is 3 wide, so it covers the band from
        // 1.5 to 4.5 beyond the edge.
        if (mask.target && mask.covered) {
            QPainterPath halo;
            halo.addRoundedRect(box.adjusted(-3, -3, 3, 3), 4, 4);
            painter.strokePath(halo, outline(Theme::Annotations::marker().opacity(0.18).current(), 3));
        }
        if (mask.badge) {
            // The badge circle is centred on the middle of the box's right edge, so half of it
            // hangs outside.
            const QRectF badge(box.right() - 8, box.center().y() - 8, 16, 16);
            // The text pen of an earlier badge is still set on the painter here and would
            // otherwise outline this circle.
            painter.setPen(Qt::NoPen);
            painter.setBrush(marker);
            painter.drawEllipse(badge);
            painter.setPen(Theme::Annotations::markerText().current());
            painter.setFont(Theme::Typography::font(Theme::Typography::TextStyle::caption2,
                                                    Theme::Typography::Design::default_,
                                                    Theme::Typography::Weight::semibold));
            painter.drawText(badge, Qt::AlignCenter, *mask.badge);
        }
    }
}

} // namespace sorvel

