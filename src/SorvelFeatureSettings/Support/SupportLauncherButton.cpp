/*
 * Draws the bubble and turns mouse and key input into either the action or a new docking place.
 * Press, move and release feed dragChanged and dragEnded with the offset from the press point; a
 * drop is stored as a side and a fraction of the height, from which restingCentre works the
 * position out again. Moves of the widget go through place(), which reads displayedCentre, so a
 * drag location overrides the stored place until it is reset. View model changes arrive in
 * refresh, which renames the button and repaints it.
 */
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelFeatureSettings/Support/SupportHostRegistration.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// The 32-point bubble sits centred in this square, so a strip of 6 on each side of it takes
// presses too.
constexpr int hitSize = 44;
constexpr qreal half = SupportLauncherButton::bubbleSize / 2;

} // namespace

SupportLauncherButton::SupportLauncherButton(SupportViewModel& viewModel, QSizeF containerSize, qreal bottomInset,
                                             std::function<void()> action, std::shared_ptr<PreferencesStore> preferences,
                                             QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel), containerSize_(containerSize), bottomInset_(bottomInset),
      action_(std::move(action)), preferences_(std::move(preferences)),
      shadow_(sorvelShadow(this, Theme::Elevation::medium())), glide_(new WidgetGlide(this)),
      lift_(new MotionTimeline(0, this))
{
    setObjectName(QStringLiteral("support.launcher"));
    setFixedSize(hitSize, hitSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(QCoreApplication::translate("Support", "Opens your private support conversation. Drag to reposition."));
    connect(lift_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
    registration_ = new SupportHostRegistration(viewModel, this);
    connect(&viewModel, &SupportViewModel::changed, this, &SupportLauncherButton::refresh);
    onThemeChange(this, [this] { update(); });
    refresh();
    place(false);
}

// The last host going away tells the view model, which tells this button: it must still be whole.
SupportLauncherButton::~SupportLauncherButton() { delete registration_; }

void SupportLauncherButton::setContainer(QSizeF containerSize, qreal bottomInset)
{
    if (containerSize == containerSize_ && bottomInset == bottomInset_)
        return;
    containerSize_ = containerSize;
    bottomInset_ = bottomInset;
    // During a drag this keeps the bubble at its drag location, which place() prefers; otherwise
    // the bubble jumps, without a glide, to its resting place in the new area.
    place(false);
}

// Keeps a centre between the top margin and the controls below. With a height of 600 and an inset
// of 80 the range is 28 to 504; an inset under 12 gives way to the edge margin. In an area too
// short for both, the top wins: a height of 40 gives a maxY of 12, which is raised to 28.
qreal SupportLauncherButton::clampY(qreal y) const
{
    const qreal minY = edgeMargin + half;
    const qreal maxY = containerSize_.height() - std::max(edgeMargin, bottomInset_) - half;
    return std::max(minY, std::min(y, std::max(minY, maxY)));
}

QPointF SupportLauncherButton::restingCentre() const
{
    // Only the stored value "left" docks left; a missing or different value means right. In an
    // area 400 wide the centre is at 28 or 372.
    const bool left = preferences_ && preferences_->string(PreferenceKey{dockSideKey()}) == QStringLiteral("left");
    const qreal width = containerSize_.width();
    const qreal x = left ? half + edgeMargin : std::max(half, width - edgeMargin - half);
    // With nothing stored the fraction is 1.0, the full height, which clampY then pulls up to the
    // lowest allowed place.
    const qreal fraction = preferences_ ? preferences_->number(PreferenceKey{dockTopPercentKey()}).value_or(1.0) : 1.0;
    return {x, clampY(fraction * containerSize_.height())};
}

QPointF SupportLauncherButton::displayedCentre() const { return dragLocation_.value_or(restingCentre()); }

std::optional<QString> SupportLauncherButton::badgeText() const
{
    return viewModel_ ? viewModel_->unreadBadge() : std::nullopt;
}

bool SupportLauncherButton::showsPresence() const { return viewModel_ && viewModel_->adminPresence().isOnline; }

void SupportLauncherButton::refresh()
{
    // Once the view model is gone the old name stays, but the repaint still drops the badge and
    // the dot, since both need the model.
    if (viewModel_)
        setAccessibleName(viewModel_->supportAccessibilityLabel());
    update();
}

void SupportLauncherButton::place(bool animated)
{
    const QPointF centre = displayedCentre();
    // The glide moves the widget's top-left corner, half the hit size from the centre: a centre at
    // x 372 gives 350.
    const QPoint target(qRound(centre.x() - hitSize / 2.0), qRound(centre.y() - hitSize / 2.0));
    if (animated)
        glide_->glideTo(target, MotionCurve::spring(0.36, 0.78));
    else
        glide_->jumpTo(target);
}

void SupportLauncherButton::dragChanged(QPointF translation)
{
    // An offset of (4, 4) is about 5.7 long and still a tap; (5, 4) is about 6.4 and starts a
    // drag. From then on the flag holds until the release, so moving back to the press point does
    // not make it a tap again.
    if (!isDragging_ && std::hypot(translation.x(), translation.y()) > dragThreshold) {
        isDragging_ = true;
        shadow_->setShadow(Theme::Elevation::high());
        lift_->animateTo(1, MotionCurve::spring(0.18, 0.7));
    }
    if (!isDragging_)
        return;
    // The translation is the whole way from the press point, so it is added to the resting place;
    // adding it to the last drag location would count earlier moves again.
    const QPointF resting = restingCentre();
    const qreal width = containerSize_.width();
    // A dragged bubble may touch the side edges, without the margin it keeps at rest: 16 to 384 in
    // a width of 400. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    const qreal x = std::clamp(resting.x() + translation.x(), half, std::max(half, width - half));
    dragLocation_ = QPointF(x, clampY(resting.y() + translation.y()));
    place(false);
}

void SupportLauncherButton::dragEnded(QPointF translation)
{
    if (isDragging_) {
        const qreal width = containerSize_.width();
        const qreal height = containerSize_.height();
        // The height is a divisor below. Without a usable area or preferences nothing is stored,
        // and the bubble returns to its former place.
        if (width > 0 && height > 0 && preferences_) {
            const QPointF resting = restingCentre();
            const qreal dropX = resting.x() + translation.x();
            // The clamped height is stored, not the raw one: with a height of 600 and an inset of
            // 80, a drop at 550 becomes 504 and is kept as 0.84.
            const qreal dropY = clampY(resting.y() + translation.y());
            preferences_->setString(PreferenceKey{dockSideKey()}, dropX >= width / 2 ? QStringLiteral("right") : QStringLiteral("left"));
            preferences_->setNumber(PreferenceKey{dockTopPercentKey()}, std::clamp(dropY / height, 0.0, 1.0));
        }
        // Cleared after the new place is stored, so that displayedCentre falls back to
        // restingCentre and the final glide heads for the new dock.
        dragLocation_.reset();
    } else {
        dragLocation_.reset();
        // The action may take this button off screen; nothing of it is used afterwards.
        if (action_)
            action_();
    }
    if (isDragging_)
        lift_->animateTo(0, MotionCurve::spring(0.18, 0.7));
    isDragging_ = false;
    shadow_->setShadow(Theme::Elevation::medium());
    place(true);
    update();
}

void SupportLauncherButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Grows the drawing about its own centre, up to 1.12 times at a lift of 1; the widget's size
    // and hit area stay the same.
    if (const qreal scale = 1 + 0.12 * lift_->value(); scale != 1) {
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const QRectF bubble(centre.x() - half, centre.y() - half, bubbleSize, bubbleSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(C::selection().current());
    painter.drawEllipse(bubble);
    // The theme's fonts are sized in pixels (their point size is unset): the symbol takes a glyph's
    // size of that font, as a symbol beside a text does.
    const qreal glyph = T::font(T::TextStyle::callout, T::Design::default_, T::Weight::medium).pixelSize() * 1.15;
    IconProvider::paint(painter, QRectF(centre.x() - glyph / 2, centre.y() - glyph / 2, glyph, glyph),
                        QStringLiteral("bubble.right"), C::onTint().current());
    if (showsPresence()) {
        painter.setPen(QPen(C::background().current(), 2));
        painter.setBrush(C::success().current());
        painter.drawEllipse(QRectF(bubble.right() - 10, bubble.bottom() - 10, 10, 10));
    }
    if (const std::optional<QString> badge = badgeText()) {
        QFont font = T::font(T::TextStyle::caption2, T::Design::default_, T::Weight::bold);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(*badge);
        // The capsule's right edge is fixed, so a longer badge grows to the left: a text 6 wide
        // keeps the minimum of 21, a text 20 wide gives 32.
        const qreal width = std::max<qreal>(21, textWidth + 12);
        const QRectF capsule(bubble.right() + 7 - width, bubble.top() - 7, width, 21);
        QPainterPath path;
        path.addRoundedRect(capsule, 10.5, 10.5);
        painter.setPen(QPen(C::background().current(), 2));
        painter.setBrush(C::danger().current());
        painter.drawPath(path);
        if (textWidth > capsule.width() - 12)
            font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * 0.8))));
        painter.setFont(font);
        painter.setPen(C::dangerInk().current());
        painter.drawText(capsule, Qt::AlignCenter, *badge);
    }
}

void SupportLauncherButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Global coordinates are needed because the widget follows the pointer; a position relative to
    // the widget would shift with each move.
    pressAt_ = event->globalPosition();
    event->accept();
}

void SupportLauncherButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressAt_)
        return;
    dragChanged(event->globalPosition() - *pressAt_);
    event->accept();
}

void SupportLauncherButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressAt_ || event->button() != Qt::LeftButton)
        return;
    // The press is cleared before dragEnded runs, so the action it may call finds no press
    // pending.
    const QPointF translation = event->globalPosition() - *std::exchange(pressAt_, std::nullopt);
    event->accept();
    dragEnded(translation);
}

void SupportLauncherButton::keyPressEvent(QKeyEvent* event)
{
    // The keyboard calls the action directly and leaves the drag state alone; other keys go on to
    // QWidget.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (action_)
            action_();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace sorvel
