/*
 * Draws short text centred in a coloured capsule, and wraps that capsule in a chip that takes its
 * wording and colour from a task's lane. Measuring and painting build the same text block from the
 * stored text, so the size asked of the layout and the drawn text agree. A new text changes both
 * size and drawing, while a new style changes colours alone, which are looked up at paint time.
 * The chip settles its content once, in its constructor: it either holds a badge or hides itself.
 */
#include "SorvelDesignSystem/Controls/SorvelBadge.h"

#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

namespace C = Theme::Colors;

SorvelBadge::SorvelBadge(const QString& text, Style style, QWidget* parent) : QWidget(parent), text_(text), style_(style)
{
    setAccessibleName(text);
    // Maximum lets a layout squeeze the badge below its ideal width but not stretch it; once
    // squeezed, the height comes from heightForWidth.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    onThemeChange(this, [this] { updateGeometry(); });
}

void SorvelBadge::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    // Needed beside updateGeometry, since a new text of the same size would otherwise bring no
    // repaint.
    update();
}

void SorvelBadge::setStyle(Style style)
{
    style_ = style;
    update();
}

SorvelBadge::Colors SorvelBadge::colors(Style style, Theme::ColorScheme scheme)
{
    const double o = C::tintOpacity(scheme);
    // Fill and outline are one base colour at two strengths, so these styles differ in hue but not
    // in build.
    const auto tinted = [&](const ThemeColor& text, const ThemeColor& base) {
        return Colors{text.resolve(scheme), base.opacity(o).resolve(scheme), base.opacity(0.45).resolve(scheme)};
    };
    switch (style) {
    case Style::accent: return {C::accentText().resolve(scheme), C::accentTint().resolve(scheme), Qt::transparent};
    case Style::muted: return {C::textSecondary().resolve(scheme), C::surfaceMuted().resolve(scheme), Qt::transparent};
    case Style::success: return tinted(C::successText(), C::success());
    case Style::caution: return tinted(C::warningText(), C::highlight());
    case Style::critical: return tinted(C::dangerText(), C::danger());
    case Style::info: return tinted(C::infoText(), C::info());
    }
    return {};
}

TextBlock SorvelBadge::block() const
{
    using namespace Theme::Typography;
    TextBlock text{text_, Theme::Typography::font(TextStyle::caption2, Design::default_, Weight::bold)};
    text.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    return text;
}

QSize SorvelBadge::sizeHint() const
{
    const QSizeF ideal = block().idealSize();
    // The 16 and 8 are the insets paintEvent leaves around the text, 8 at each side and 4 above
    // and below. A text of 30.2 by 13.1 gives 47 by 22; rounding up keeps it from wrapping for
    // want of a fraction.
    return {int(std::ceil(ideal.width())) + 16, int(std::ceil(ideal.height())) + 8};
}

QSize SorvelBadge::minimumSizeHint() const { return {24, sizeHint().height()}; }

int SorvelBadge::heightForWidth(int width) const { return int(block().heightForWidth(width - 16)) + 8; }

void SorvelBadge::paintEvent(QPaintEvent*)
{
    const Colors drawn = colors(style_, ThemeEnvironment::shared().colorScheme());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without the half-pixel inset the outline would be centred on the widget's edge and lose its
    // outer half to clipping.
    const QPainterPath shape = capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(shape, drawn.fill);
    block().paint(painter, QRectF(rect()).adjusted(8, 4, -8, -4), drawn.text);
    painter.strokePath(shape, outlinePen(drawn.stroke));
}

PlanLaneChip::PlanLaneChip(std::optional<PlanTaskLane> lane, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const std::optional<QString> text = lane ? title(*lane) : std::nullopt;
    // On this path badge_ stays null and no object name is set, so callers of badge() must expect
    // null.
    if (!text) {
        setVisible(false); // draws nothing and takes no room
        return;
    }
    // An unknown lane has no title and has returned above, so the final muted case below stands
    // for weak.
    const PlanTaskLaneCase known = lane->value;
    const SorvelBadge::Style style = known == PlanTaskLaneCase::new_     ? SorvelBadge::Style::accent
                                     : known == PlanTaskLaneCase::review ? SorvelBadge::Style::caution
                                                                         : SorvelBadge::Style::muted;
    badge_ = new SorvelBadge(*text, style, this);
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // never wraps or truncates
    layout->addWidget(badge_);
    setObjectName(QStringLiteral("planLane.") + toRaw(known));
}

std::optional<QString> PlanLaneChip::title(const PlanTaskLane& lane)
{
    switch (lane.value) {
    case PlanTaskLaneCase::new_:
        //: Today chip: a reading or its quick quiz on material not studied yet
        return QCoreApplication::translate("PlanLaneChip", "New", "planLane.new");
    case PlanTaskLaneCase::review:
        //: Today chip: a check on material already studied
        return QCoreApplication::translate("PlanLaneChip", "Review", "planLane.review");
    case PlanTaskLaneCase::weak:
        //: Today chip: learning objectives missed in quizzes
        return QCoreApplication::translate("PlanLaneChip", "Weak", "planLane.weak");
    case PlanTaskLaneCase::unknown: break;
    }
    return std::nullopt;
}

QSize PlanLaneChip::sizeHint() const { return badge_ ? badge_->sizeHint() : QSize(0, 0); }

} // namespace sorvel
