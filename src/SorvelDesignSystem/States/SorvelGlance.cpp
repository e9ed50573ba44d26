/*
 * Draws glance tiles: a label, a value with an optional progress bar and sub line, and an expand
 * button in the corner. A click on the tile's surface and a click on the button end in the same
 * action. The button is not part of the layout; an empty slot in the header reserves its room, and
 * resizeEvent puts the button over that slot. A tile built from a value finds its value widget
 * again after construction, so later updates change that widget in place.
 */
#include "SorvelDesignSystem/States/SorvelGlance.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

namespace {

// The button's target is 44 by 44, far larger than the symbol, which is painted in its centre at
// the size of caption text.
class ExpandButton : public QAbstractButton {
public:
    explicit ExpandButton(QWidget* parent) : QAbstractButton(parent) { setFixedSize(44, 44); }

protected:
    // Return and Enter open the tile as Space does, as for every button of the design system.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Repeats are left out, so holding the key down opens the tile once. click() emits the
        // same signal as the mouse does.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = Theme::Typography::font(TextStyle::caption, Design::default_, Weight::semibold).pixelSize();
        IconProvider::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            QStringLiteral("arrow.up.left.and.arrow.down.right"), C::textSecondary().current());
    }
};

} // namespace

SorvelProgressBar::SorvelProgressBar(double value, Tone tone, QWidget* parent) : QWidget(parent), value_(value), tone_(tone)
{
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Nothing to recompute here: paintEvent looks its colours up on each pass.
    onThemeChange(this, [] {});
}

// Until this is called the track is painted in the muted surface colour.
void SorvelProgressBar::setTrackColor(ThemeColor color)
{
    track_ = std::move(color);
    update();
}

void SorvelProgressBar::setValue(double value)
{
    // Stored as given; fillWidth limits it when painting.
    value_ = value;
    update();
}

void SorvelProgressBar::setTone(Tone tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    update();
}

// For a track 200 wide, 0.25 gives 50, 1.4 gives 200 and -0.3 gives 0.
qreal SorvelProgressBar::fillWidth(double value, qreal trackWidth)
{
    // Checked first because comparisons with NaN are false: it would pass both limits below and
    // come out as a NaN width.
    if (std::isnan(value))
        return 0;
    const double fraction = value <= 0 ? 0.0 : value > 1 ? 1.0 : value;
    return trackWidth * fraction;
}

void SorvelProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const QPainterPath trackShape = continuousRoundedRect(track, Theme::Radius::r10);
    painter.fillPath(trackShape, track_ ? track_->current() : C::surfaceMuted().current());
    const qreal width = fillWidth(value_, track.width());
    // An empty bar shows its track alone.
    if (width <= 0)
        return;
    const ThemeColor& tone = tone_ == Tone::brand ? C::tint() : tone_ == Tone::done ? C::accentMuted() : C::masteryLevel3();
    // A short fill is narrower than the track's rounded end and would show outside it. At 0.01 of
    // 200 the fill is 2 wide, and the clip trims it to the track's outline.
    painter.setClipPath(trackShape);
    painter.fillPath(continuousRoundedRect(QRectF(track.left(), track.top(), width, track.height()), Theme::Radius::r10),
                     tone.current());
}

SorvelGlanceValue::SorvelGlanceValue(const QString& value, const std::optional<QString>& sub,
                                     const std::optional<SorvelGlanceProgress>& progress, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    value_ = new ThemedText(value, [] { return Theme::Typography::font(TextStyle::title2, Design::default_, Weight::bold); },
                            C::textPrimary(), this);
    column->addWidget(value_);
    // A part is made the first time it shows; one left out later is hidden, its padding with it.
    padded_ = new QVBoxLayout;
    padded_->setContentsMargins(0, 4, 0, 2);
    column->addLayout(padded_);
    // The stretch stands between the bar and the sub line, which set() appends after it, so the
    // sub line keeps to the bottom in a tall tile.
    column->addStretch(1);
    set(value, sub, progress);
}

// The constructor uses this too, so value_ and padded_ must exist before it runs. Later calls
// reuse the bar and the sub line once made, and an absent part is hidden, not deleted.
void SorvelGlanceValue::set(const QString& value, const std::optional<QString>& sub,
                            const std::optional<SorvelGlanceProgress>& progress)
{
    value_->setText(value);
    showsProgress_ = progress.has_value();
    if (progress && !bar_) {
        bar_ = new SorvelProgressBar(progress->value, progress->tone, this);
        padded_->addWidget(bar_);
    }
    if (progress) {
        bar_->setValue(progress->value);
        bar_->setTone(progress->tone);
    }
    if (bar_)
        bar_->setVisible(showsProgress_);
    showsSub_ = sub.has_value();
    if (sub && !sub_) {
        sub_ = new ThemedText(*sub, [] { return footnote().font(); }, C::textSecondary(), this);
        layout()->addWidget(sub_);
    }
    if (sub)
        sub_->setText(*sub);
    if (sub_)
        sub_->setVisible(showsSub_);
}

SorvelGlanceTile::SorvelGlanceTile(const QString& label, const QString& identifier, std::function<void()> action,
                                   QWidget* content, QWidget* parent)
    : QWidget(parent), action_(std::move(action))
{
    setObjectName(identifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new ThemedText(label, [] { return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::bold); },
                                     C::textSecondary(), this),
                      1, Qt::AlignVCenter);
    // The 44-point target counts as 20 high and reaches 12 into the trailing padding; the button
    // itself is placed over this slot.
    expandSlot_ = new QWidget(this);
    // 32 wide, the 44 of the button less the 12 that reach into the padding; the small height
    // keeps the header from growing to 44.
    expandSlot_->setFixedSize(44 - 12, 20);
    header->addWidget(expandSlot_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    if (content)
        column->addWidget(content, 1);
    expand_ = new ExpandButton(this);
    // The button shows a symbol and no text, so the tile's label names it.
    expand_->setAccessibleName(label);
    expand_->setObjectName(identifier + QStringLiteral(".open"));
    // The action is looked up at the click and may be empty, in which case nothing happens.
    connect(expand_, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    setMinimumHeight(108);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    onThemeChange(this, [] {});
}

// The value widget is created in the argument list of the other constructor, before there is a
// name to keep it under.
SorvelGlanceTile::SorvelGlanceTile(const QString& label, const QString& value, const std::optional<QString>& sub,
                                   const std::optional<SorvelGlanceProgress>& progress, const QString& identifier,
                                   std::function<void()> action, QWidget* parent)
    : SorvelGlanceTile(label, identifier, std::move(action), new SorvelGlanceValue(value, sub, progress), parent)
{
    // Adding the content to the layout has made it a direct child, so it can be found here by
    // type.
    value_ = findChild<SorvelGlanceValue*>(QString(), Qt::FindDirectChildrenOnly);
}

void SorvelGlanceTile::setValue(const QString& value, const std::optional<QString>& sub,
                                const std::optional<SorvelGlanceProgress>& progress)
{
    // Has an effect on a tile built from a value; one around other content has no value widget to
    // update.
    if (value_)
        value_->set(value, sub, progress);
}

void SorvelGlanceTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect slot = expandSlot_->geometry();
    // In a tile 200 wide the slot covers 154 to 186, so right() is 185 and the button starts at
    // 154 and ends at 198, 12 past the slot. For a slot at 12 and 20 high, center().y() rounds
    // down to 21; the + 1 makes up for it, so the button starts at 0 and both have their middle at
    // 22.
    expand_->move(slot.right() + 1 + 12 - 44, slot.center().y() - 22 + 1);
    // Keeps the button above the tile's content where the two overlap, so it gets the clicks
    // there.
    expand_->raise();
}

void SorvelGlanceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), Theme::Radius::r14), C::surface().current());
}

void SorvelGlanceTile::mousePressEvent(QMouseEvent* event)
{
    // The press must fall within the rounded shape: the very corner of the rectangle does not
    // count.
    pressed_ = event->button() == Qt::LeftButton &&
               continuousRoundedRect(rect(), Theme::Radius::r14).contains(event->position());
    // A press that does not count is left unaccepted, and Qt offers it to the parent.
    event->setAccepted(pressed_);
}

void SorvelGlanceTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The release is tested as well, so dragging off the tile before letting go cancels the click.
    const bool inside = continuousRoundedRect(rect(), Theme::Radius::r14).contains(event->position());
    if (pressed_ && inside && event->button() == Qt::LeftButton && action_) {
        // A click on the tile is a click on its button: the keyboard is there, so that what the
        // action opens gives it back there as it goes.
        if (expand_->isVisible() && expand_->isEnabled() && (expand_->focusPolicy() & Qt::ClickFocus))
            expand_->setFocus(Qt::MouseFocusReason);
        action_();
    }
    // Cleared on any release, so a later one without its own press does not run the action.
    pressed_ = false;
}

} // namespace sorvel
