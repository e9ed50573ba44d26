/*
 * Builds the bars, header and search field that surround a screen's content, and gathers what the
 * floating launcher must know about that screen. A chrome bar lies over its content by hand-set
 * geometry, and the content's margin makes up for the covered strip. The launcher's marks are
 * dynamic properties on ordinary widgets: the marking functions set them, and a later collect()
 * walks the tree and merges them. Frames of the collected anchors can then go to bottomPadding(),
 * which works on plain numbers.
 */
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;

namespace {

// The marking functions write these two properties and collectFrom() reads them, so both sides
// must use the same names.
const char* const anchorProperty = "sorvelFloatingOverlayAnchor";
const char* const immersiveProperty = "sorvelFloatingOverlayImmersive";

class ChromeBackground : public QWidget {
public:
    ChromeBackground(SorvelChromeBarModifier::Edge edge, QWidget* parent) : QWidget(parent), edge_(edge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChange(this, [] {});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor solid = (ThemeEnvironment::shared().reduceTransparency() ? C::background() : C::backgroundTranslucent()).current();
        // The clear end keeps the solid colour's red, green and blue, so only the opacity changes
        // along the fade.
        QColor clear = solid;
        clear.setAlphaF(0);
        // The cap keeps the solid part from getting a negative height. A top bar 60 high is solid
        // from 0 to 36 and fades from 36 to 60; one 16 high is all fade.
        const qreal fade = std::min<qreal>(24, height());
        const QRectF band = edge_ == SorvelChromeBarModifier::Edge::top ? QRectF(0, height() - fade, width(), fade)
                                                                        : QRectF(0, 0, width(), fade);
        const QRectF rest = edge_ == SorvelChromeBarModifier::Edge::top ? QRectF(0, 0, width(), height() - fade)
                                                                        : QRectF(0, fade, width(), height() - fade);
        painter.fillRect(rest, solid);
        QLinearGradient gradient(band.topLeft(), band.bottomLeft());
        // The gradient runs from the top of the band to its bottom for both edges, so the stops
        // swap: the solid end must touch the solid part.
        gradient.setColorAt(0, edge_ == SorvelChromeBarModifier::Edge::top ? solid : clear);
        gradient.setColorAt(1, edge_ == SorvelChromeBarModifier::Edge::top ? clear : solid);
        painter.fillRect(band, gradient);
    }

private:
    SorvelChromeBarModifier::Edge edge_;
};

// Merges depth first: the widget's own anchor, then its children in order, then its own
// preference. A hidden child or a separate window is skipped with everything below it. The test is
// isHidden(), not isVisible(), so children of a window not yet shown still count.
SorvelFloatingOverlayPreferences collectFrom(const QWidget* widget)
{
    SorvelFloatingOverlayPreferences value;
    // The QPointer turns null if the control is deleted after collection, so readers must check
    // each entry.
    if (widget->property(anchorProperty).toBool())
        value.bottomControlAnchors << QPointer<QWidget>(const_cast<QWidget*>(widget));
    for (QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && !childWidget->isHidden() && !childWidget->isWindow())
            SorvelFloatingOverlayPreferenceKey::reduce(value, collectFrom(childWidget));
    }
    // Read after the children so that a widget's own preference beats those of its descendants. An
    // unset property gives an invalid variant and leaves their value standing.
    const QVariant immersive = widget->property(immersiveProperty);
    if (immersive.isValid())
        value.isImmersive = immersive.toBool();
    return value;
}

} // namespace

SorvelChromeBarModifier::SorvelChromeBarModifier(QWidget* content, QWidget* bar, Edge edge, QWidget* parent)
    : QWidget(parent), content_(content), bar_(bar), background_(new ChromeBackground(edge, this)), edge_(edge)
{
    content_->setParent(this);
    bar_->setParent(this);
    // stackUnder() works between siblings only, so the bar must already have this widget as its
    // parent.
    background_->stackUnder(bar_);
    auto* scroll = qobject_cast<QScrollArea*>(content_);
    // Insetting the scrolled widget rather than the scroll area lets rows pass under the bar and
    // still scroll clear of it. The scroll area must have its widget before it is handed in, or
    // the area itself gets the margin.
    inset_ = scroll && scroll->widget() ? scroll->widget() : content_;
    // Kept so that place() can start from the original margins each time.
    baseMargins_ = inset_->contentsMargins();
}

QSize SorvelChromeBarModifier::sizeHint() const
{
    const QSize content = content_->sizeHint();
    return {std::max(content.width(), bar_->sizeHint().width()), content.height() + bar_->sizeHint().height()};
}

void SorvelChromeBarModifier::resizeEvent(QResizeEvent*)
{
    place();
}

void SorvelChromeBarModifier::place()
{
    // A bar whose text wraps needs its height worked out for the current width. The result is then
    // held to the bar's own limits: a wanted 40 with a minimum of 44 gives 44.
    const int wanted = bar_->hasHeightForWidth() ? bar_->heightForWidth(width()) : bar_->sizeHint().height();
    const int barHeight = std::clamp(wanted, bar_->minimumHeight(), bar_->maximumHeight());
    const QRect barRect = edge_ == Edge::top ? QRect(0, 0, width(), barHeight) : QRect(0, height() - barHeight, width(), barHeight);
    // The content takes the full area, not what the bar leaves over. With a height of 600 and a
    // bottom bar of 50, the bar starts at y 550 and a base bottom margin of 8 becomes 58.
    content_->setGeometry(rect());
    bar_->setGeometry(barRect);
    background_->setGeometry(barRect);
    // At the bottom of the stack the content can neither cover the bar nor take its clicks.
    content_->lower();
    // Starting from the current margins instead would add the bar's height again on every resize.
    QMargins margins = baseMargins_;
    if (edge_ == Edge::top)
        margins.setTop(margins.top() + barHeight);
    else
        margins.setBottom(margins.bottom() + barHeight);
    inset_->setContentsMargins(margins);
}

SorvelChromeBarModifier* sorvelTopBar(QWidget* content, QWidget* bar)
{
    return new SorvelChromeBarModifier(content, bar, SorvelChromeBarModifier::Edge::top);
}

SorvelChromeBarModifier* sorvelBottomBar(QWidget* content, QWidget* bar)
{
    return new SorvelChromeBarModifier(content, bar, SorvelChromeBarModifier::Edge::bottom);
}

namespace SorvelFloatingOverlayPreferenceKey {
SorvelFloatingOverlayPreferences defaultValue() { return {}; }

void reduce(SorvelFloatingOverlayPreferences& value, const SorvelFloatingOverlayPreferences& next)
{
    // Tests whether a preference is present, not whether it is true: a published false replaces an
    // earlier true.
    if (next.isImmersive)
        value.isImmersive = next.isImmersive;
    value.bottomControlAnchors += next.bottomControlAnchors;
}

SorvelFloatingOverlayPreferences collect(const QWidget* root) { return root ? collectFrom(root) : defaultValue(); }
} // namespace SorvelFloatingOverlayPreferenceKey

void sorvelFloatingOverlayAnchor(QWidget* control) { control->setProperty(anchorProperty, true); }

// A stored false is not the same as no mark, since it overrides any preference found below this
// screen.
void sorvelFloatingOverlayPreference(QWidget* screen) { screen->setProperty(immersiveProperty, false); }

namespace SorvelBottomControlAvoidance {
// With a container 800 high, frames starting at 740 and 700, a minimum of 16 and a spacing of 12,
// the topmost edge is 700, the overlap 100 and the result 112. Without frames the spacing does not
// count and the minimum alone applies, raised to zero if negative.
qreal bottomPadding(const QList<QRectF>& controlFrames, qreal containerHeight, qreal minimum, qreal spacing)
{
    if (controlFrames.isEmpty())
        return std::max(minimum, 0.0);
    qreal top = controlFrames.first().top();
    for (const QRectF& frame : controlFrames)
        top = std::min(top, frame.top());
    // The top is held within the container: a control wholly below it gives no overlap, one
    // starting above it gives the full height. A negative container height counts as no overlap.
    const qreal overlap = containerHeight < 0 ? 0.0 : std::max(0.0, containerHeight - std::min(std::max(top, 0.0), containerHeight));
    return std::max(minimum, overlap + std::max(spacing, 0.0));
}
} // namespace SorvelBottomControlAvoidance

SorvelFloatingHeader::SorvelFloatingHeader(QWidget* leading, const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    using namespace Theme::Typography;
    auto* stack = new QWidget;
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(16, 2, 16, 10);
    auto* titleText = new ThemedText(title, [] { return Theme::Typography::font(TextStyle::headline, Design::default_, Weight::bold); },
                                     C::textPrimary(), stack);
    titleText->setWrap(false);
    titleText->setMaximumLines(1);
    titleText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    auto* titleBox = new QWidget(stack);
    auto* titleLayout = new QHBoxLayout(titleBox);
    // Keeps the title clear of leading and trailing controls up to 52 wide, less the row's own
    // margins of zero.
    titleLayout->setContentsMargins(52, 0, 52, 0);
    titleLayout->addWidget(titleText);
    auto* row = new QWidget(stack);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    if (leading)
        rowLayout->addWidget(leading, 0, Qt::AlignVCenter);
    // The stretch holds the trailing control at the far end even when there is no leading one.
    rowLayout->addStretch(1);
    if (trailing)
        rowLayout->addWidget(trailing, 0, Qt::AlignVCenter);
    grid->addWidget(titleBox, 0, 0, Qt::AlignVCenter);
    // Shares the title's cell, so the title stays centred on the whole width whatever the controls
    // measure. The row was created later and so lies above the title.
    grid->addWidget(row, 0, 0);
    grid->setRowMinimumHeight(0, int(Theme::Controls::minTapHeight));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelGlassContainer(stack, 8));
}

QWidget* sorvelGlassBar(QWidget* content)
{
    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(10, 6, 10, 6);
    inner->addWidget(content);
    // In the clear variant the fill comes from the fallback, here the plain surface colour. The
    // padding inside belongs to the pill; the outer widget's margins hold the pill off the screen
    // edges.
    auto* glass = sorvelGlassSurface(padded, SorvelShape::roundedRect(Theme::Radius::r26), C::surfaceGlass(), false,
                                     SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::clear);
    auto* outer = new QWidget;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(16, 8, 16, 6);
    layout->addWidget(glass);
    return outer;
}

SorvelSearchable::SorvelSearchable(QWidget* content, Binding<QString> text, const std::optional<QString>& prompt, QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this))
{
    field_->setClearButtonEnabled(true);
    KeyboardConventions::clearsOnEscape(field_);
    field_->setPlaceholderText(prompt.value_or(QCoreApplication::translate("SorvelSearchable", "Search")));
    field_->setText(text.get());
    // Connected after the first setText(), so showing the initial text does not write it back to
    // the binding. The lambda copies the setter, as the parameter is gone once the constructor
    // returns.
    connect(field_, &QLineEdit::textChanged, this, [set = text.set](const QString& value) { set(value); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(field_);
    // The content takes the spare height; without content the field stands alone.
    if (content)
        layout->addWidget(content, 1);
}

SorvelSearchable* sorvelSearchable(QWidget* content, Binding<QString> text, const std::optional<QString>& prompt)
{
    return new SorvelSearchable(content, std::move(text), prompt);
}

} // namespace sorvel
