/*
 * Draws the design system's small leaf widgets: text, symbols, tiles and a spinner. Each keeps its
 * colour as a ThemeColor and resolves it while painting, so no painted colour is stored. Fonts
 * come from a callback that is asked again on a theme change, and the result is kept as a text
 * block's font or as a symbol's side. Text measuring, cutting and painting all go through one text
 * block, so size hints, tooltip and drawing work from the same settings. Setters change that state
 * first, then ask for a new layout, a repaint or both.
 */
#include "SorvelDesignSystem/Support/ThemedText.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTimerEvent>
#include <cmath>

namespace sorvel {

ThemedText::ThemedText(const QString& text, FontSource font, ThemeColor color, QWidget* parent)
    : QWidget(parent), fontSource_(std::move(font)), color_(std::move(color))
{
    block_.text = text;
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    onThemeChange(this, [this] { refresh(); });
}

void ThemedText::refresh()
{
    block_.font = fontSource_();
    updateGeometry();
}

void ThemedText::setText(const QString& text)
{
    // Setting the same text again costs no layout pass and no repaint, so callers may set it
    // freely.
    if (block_.text == text)
        return;
    block_.text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ThemedText::setColor(ThemeColor color)
{
    color_ = std::move(color);
    update();
}

void ThemedText::setFontSource(FontSource font)
{
    fontSource_ = std::move(font);
    refresh();
    update();
}

void ThemedText::setAlignment(Qt::Alignment alignment)
{
    // Horizontal flags alone leave this false: AlignRight keeps the placement by row, while
    // AlignCenter names a vertical place and turns it off.
    verticalChosen_ = alignment & Qt::AlignVertical_Mask;
    block_.alignment = alignment;
    update();
}

void ThemedText::setWrap(bool wrap)
{
    block_.wrap = wrap;
    updateGeometry();
}

void ThemedText::setMaximumLines(int lines)
{
    block_.maximumLines = lines;
    updateGeometry();
}

void ThemedText::setGivesWay(bool givesWay)
{
    givesWay_ = givesWay;
    updateGeometry();
}

void ThemedText::setMinimumScale(qreal scale)
{
    block_.minimumScale = scale;
    updateGeometry();
}

void ThemedText::setTracking(qreal tracking)
{
    block_.tracking = tracking;
    updateGeometry();
}

// The contents margins are the text's padding: a caller sets them for room around the text, so
// they count in every size and the text is laid out and drawn inside them.
QSize ThemedText::sizeHint() const
{
    const QMargins m = contentsMargins();
    return block_.idealSize().toSize().grownBy(m);
}

QSize ThemedText::minimumSizeHint() const
{
    // Only a one-line text that may neither shrink nor give way insists on its whole width.
    if (!block_.wrap && block_.minimumScale >= 1.0 && !givesWay_)
        return sizeHint();
    const QMargins m = contentsMargins();
    const QSize ideal = block_.idealSize().toSize();
    // The least width is 24 or the text's own, whichever is smaller, plus padding: with 8 on each
    // side, a text 200 wide asks 40 and one 10 wide asks 26. The height is not reduced.
    return QSize(std::min(ideal.width(), 24), ideal.height()).grownBy(m);
}

int ThemedText::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(block_.heightForWidth(width - m.left() - m.right())) + m.top() + m.bottom();
}

// A row gives each text its whole height, where it centres a part of a fixed size.
bool ThemedText::standsInRow() const
{
    // Null when no layout holds the text or when it is no box layout (a grid, say); the lines then
    // start at the top.
    const auto* row = qobject_cast<const QBoxLayout*>(layoutHolding(this));
    return row && (row->direction() == QBoxLayout::LeftToRight || row->direction() == QBoxLayout::RightToLeft);
}

QRect ThemedText::linesRect() const
{
    const QRect box = contentsRect();
    const int used = int(std::ceil(block_.heightForWidth(box.width())));
    if (used >= box.height())
        return box;
    const Qt::Alignment vertical = block_.alignment & Qt::AlignVertical_Mask;
    const bool centred = verticalChosen_ ? bool(vertical & Qt::AlignVCenter) : standsInRow();
    // With a box 40 high and lines taking 18, centred lines start at 11, bottom ones at 22 and
    // others at 0.
    const int top = centred ? (box.height() - used) / 2 : verticalChosen_ && (vertical & Qt::AlignBottom) ? box.height() - used : 0;
    return QRect(box.left(), box.top() + top, box.width(), used);
}

bool ThemedText::isCut() const { return block_.isCut(contentsRect().width()); }

bool ThemedText::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isCut())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), block_.text, this);
        else
            QToolTip::hideText();
        // Taking the event even when nothing is cut keeps Qt from offering it to the parent, whose
        // tooltip would then show over this text.
        return true;
    }
    return QWidget::event(event);
}

void ThemedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A chosen alignment places the lines in the whole box, as it always has.
    block_.paint(painter, verticalChosen_ ? contentsRect() : linesRect(), color_.current());
}

SymbolView::SymbolView(const QString& name, std::function<QFont()> font, ThemeColor color, QWidget* parent)
    : QWidget(parent), name_(name), font_(std::move(font)), color_(std::move(color))
{
    // Follows the font only while no one has set another size: a caller's size (a touch target, a
    // badge) stays through a change of appearance.
    onThemeChange(this, [this] {
        const QSize followed(followedSide_, followedSide_);
        // Zero means no side has been taken yet, so the check is skipped. Both limits are compared
        // because setFixedSize sets both: a caller who changed either one keeps that size.
        if (followedSide_ && (minimumSize() != followed || maximumSize() != followed))
            return;
        // A font of 20 pixels gives a side of 23. The source must give a font sized in pixels,
        // since pixelSize is -1 for one sized in points.
        followedSide_ = int(std::lround(font_().pixelSize() * 1.15));
        setFixedSize(followedSide_, followedSide_);
    });
}

void SymbolView::setSymbol(const QString& name)
{
    name_ = name;
    update();
}

void SymbolView::setColor(ThemeColor color)
{
    color_ = std::move(color);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    IconProvider::paint(painter, rect(), name_, color_.current());
}

IconTile::IconTile(QWidget* content, ThemeColor fill, qreal radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), radius_(radius)
{
    setFixedSize(36, 36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of the tile, which then deletes it.
    layout->addWidget(content, 0, Qt::AlignCenter);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillContinuousRoundedRect(painter, rect(), radius_, fill_.current());
}

ActivityIndicator::ActivityIndicator(Size size, ThemeColor color, QWidget* parent)
    : QWidget(parent), size_(size), color_(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ActivityIndicator::sizeHint() const { return size_ == Size::small ? QSize(16, 16) : QSize(32, 32); }

void ActivityIndicator::showEvent(QShowEvent*)
{
    // A second show without a hide between must not start another timer, as the first one's id
    // would be lost and it could not be stopped.
    if (!timer_)
        timer_ = startTimer(50);
}

void ActivityIndicator::hideEvent(QHideEvent*)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

void ActivityIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_)
        update();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr int spokes = 8;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(ThemeEnvironment::shared().clock()->uptime());
    // The leading spoke comes from the clock and not from counted ticks, so late ticks don't slow
    // the ring. It moves on every 100 ms: at 1250 ms it is 12 % 8 = 4.
    const int lead = int((elapsed.count() / 100) % spokes);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal outer = std::min(box.width(), box.height()) / 2;
    const qreal inner = outer * 0.45;
    QColor color = color_.current();
    painter.translate(box.center());
    for (int i = 0; i < spokes; ++i) {
        // Adding the spoke count keeps the remainder from going negative. With lead 2, spoke 2 has
        // age 0, spoke 1 age 1 and spoke 3 age 7, the faintest at 0.23 of the colour's alpha.
        const int age = (lead - i + spokes) % spokes;
        QColor spoke = color;
        spoke.setAlphaF(color.alphaF() * (1.0 - 0.11 * age));
        painter.setPen(QPen(spoke, std::max(1.5, outer * 0.22), Qt::SolidLine, Qt::RoundCap));
        // Stopping one short of the radius leaves room for the round cap, which reaches past the
        // line's end by half the pen's width.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer + 1));
        // Rotations add up from the centre set above, so spoke i stands at i times 45 degrees.
        painter.rotate(360.0 / spokes);
    }
}

} // namespace sorvel
