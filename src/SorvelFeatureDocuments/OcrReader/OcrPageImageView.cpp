/*
 * Shows one figure of a page, or a placeholder while it loads or when it cannot be had, with a
 * bookmark over its corner. The constructor starts the fetch through runTask; the callbacks store
 * the outcome, then ask for a new layout and a repaint. heightForWidth and paintEvent read the
 * state from image_ and unavailable_: an image, a failure, or neither while loading. Changing the
 * saved exhibits does not fetch again.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrPageImageView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/OcrReader/OcrExhibitBookmarkButton.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace sorvel {

namespace {

constexpr int loadingHeight = 96;
constexpr int placeholderHeight = 72;
constexpr qreal cornerRadius = 14;

} // namespace

OcrPageImageView::OcrPageImageView(Input input, QWidget* parent) : QWidget(parent), input_(std::move(input))
{
    setObjectName(QStringLiteral("reader.myCopy.image"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setSavedExhibits(input_.exhibit, input_.savedExhibits);
    fetch();
}

// The callbacks write to this view's members, so the task is cancelled before those are destroyed.
OcrPageImageView::~OcrPageImageView() { task_.cancel(); }

void OcrPageImageView::fetch()
{
    // Without a usable address the view is unavailable from the start and no task runs.
    if (!input_.url || !input_.source.fetcher || !input_.source.accepts(*input_.url)) {
        unavailable_ = true;
        return;
    }
    task_ = runTask(
        this, [source = input_.source, url = *input_.url] { return source.fetch(url); },
        [this](QImage image) {
            image_ = std::move(image);
            // fetch reports a bad reply as a null image, so that ends in the same state as an
            // exception.
            unavailable_ = image_.isNull();
            // The height changes from the loading height to the image's own, so the parent's
            // layout has to ask again; update() alone would repaint at the old size.
            updateGeometry();
            update();
        },
        [this](std::exception_ptr) {
            unavailable_ = true;
            updateGeometry();
            update();
        });
}

void OcrPageImageView::setSavedExhibits(const std::optional<SavedExhibit>& exhibit,
                                        const std::optional<OcrSavedExhibitsContext>& context)
{
    input_.exhibit = exhibit;
    input_.savedExhibits = context;
    // Both are needed for a bookmark. If either is missing, an existing button is hidden and kept
    // for a later call.
    if (exhibit && context) {
        if (!bookmark_)
            bookmark_ = new OcrExhibitBookmarkButton(*exhibit, *context, this);
        else
            bookmark_->setExhibit(*exhibit, *context);
        bookmark_->show();
        placeBookmark();
    } else if (bookmark_) {
        bookmark_->hide();
    }
}

int OcrPageImageView::heightForWidth(int width) const
{
    if (!image_.isNull() && image_.width() > 0)
        return int(std::ceil(double(width) * image_.height() / image_.width()));
    return unavailable_ ? placeholderHeight : loadingHeight;
}

QSize OcrPageImageView::sizeHint() const { return QSize(320, heightForWidth(320)); }

void OcrPageImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBookmark();
}

void OcrPageImageView::placeBookmark()
{
    if (!bookmark_)
        return;
    const QSize size = bookmark_->sizeHint();
    // The button is in no layout, so it is placed by hand here and again after each resize. In a
    // view 320 wide, a button 32 wide starts at x = 280.
    bookmark_->setGeometry(width() - size.width() - 8, 8, size.width(), size.height());
    bookmark_->raise();
}

void OcrPageImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (!image_.isNull()) {
        // The clip rounds the corners. The image is stretched over the whole widget, so it is
        // undistorted only at the height heightForWidth gives.
        painter.setClipPath(shape);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), image_);
        return;
    }
    if (!unavailable_) {
        // Loading: three dots in the middle of the room the image will take.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::Colors::textTertiary().current());
        // In a view 320 wide the dots are centred at x = 148, 160 and 172.
        for (int k = -1; k <= 1; ++k)
            painter.drawEllipse(QPointF(width() / 2.0 + k * 12, height() / 2.0), 3, 3);
        return;
    }
    painter.fillPath(shape, Theme::Colors::surfaceMuted().current());
    const QColor colour = Theme::Colors::textSecondary().current();
    const QString label = QCoreApplication::translate("Documents", "Image unavailable");
    const QFont font = Theme::Typography::footnote().font();
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const qreal side = 18;
    // Centres icon, gap of 6 and label as one group: at width 320 with a label 100 wide, the icon
    // starts at 98 and the text at 122.
    const qreal left = (width() - side - 6 - textWidth) / 2;
    IconProvider::paint(painter, QRectF(left, (height() - side) / 2, side, side), QStringLiteral("photo.badge.exclamationmark"),
                        colour);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(left + side + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace sorvel
