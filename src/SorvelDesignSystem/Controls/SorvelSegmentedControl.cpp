/*
 * Lays out exclusive buttons on a painted plate and keeps them in step with an index held in the
 * caller's binding. The binding is the one source of truth: a click goes to select, which writes
 * it, and refresh then reads it back and sets the check marks, Tab stop and landing mark from what
 * it finds. A caller that changes the value itself has to call refresh. The control paints the
 * outer plate, and the checked segment paints its own plate and text over it.
 */
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"

#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

namespace {

using Appearance = SorvelSegmentedControl::Appearance;
namespace C = Theme::Colors;

class Segment : public QAbstractButton {
public:
    Segment(const QString& title, Appearance appearance, QWidget* parent) : QAbstractButton(parent), appearance_(appearance)
    {
        setText(title);
        setCheckable(true);
        // One choice of several, as radio buttons are: the arrows move the choice along.
        setAutoExclusive(true);
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const QSizeF ideal = block().idealSize();
        // The 16 is the 8 that paintEvent leaves above and below the text. A text 18 high gives 34
        // and is raised to 44; one 40 high gives 56.
        return {int(std::ceil(ideal.width())), std::max(44, int(std::ceil(ideal.height())) + 16)};
    }
    QSize minimumSizeHint() const override { return {24, 44}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::max(44, int(block().heightForWidth(width)) + 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before any drawing, so plate and text fade together. A segment has its own painter,
        // so the opacity the control sets for its outer plate does not carry over to it.
        if (!isEnabled())
            painter.setOpacity(Theme::Controls::disabledOpacity);
        // An unchecked segment fills nothing and lets the control's plate show through.
        if (isChecked()) {
            const QPainterPath plate = continuousRoundedRect(rect(), Theme::Radius::r10);
            switch (appearance_) {
            case Appearance::inset:
                paintShadow(painter, plate, Theme::Elevation::low());
                painter.fillPath(plate, (scheme == Theme::ColorScheme::dark ? C::borderStrong() : C::surface()).resolve(scheme));
                break;
            case Appearance::bordered: painter.fillPath(plate, C::surface().resolve(scheme)); break;
            case Appearance::glass: painter.fillPath(plate, C::surface().opacity(0.72).resolve(scheme)); break;
            }
        }
        block().paint(painter, QRectF(rect()).adjusted(0, 8, 0, -8),
                      (isChecked() ? C::textPrimary() : C::textSecondary()).resolve(scheme));
    }

private:
    TextBlock block() const
    {
        using namespace Theme::Typography;
        const bool inset = appearance_ == Appearance::inset;
        TextBlock text{this->text(), inset ? Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::bold)
                                           : Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::semibold)};
        text.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        // The inset look lies in a plain row that cannot stack, so at these sizes its text stays
        // on one line and may shrink to half rather than wrap in a narrow segment.
        if (inset && ThemeEnvironment::shared().isAccessibilitySize()) {
            text.wrap = false;
            text.maximumLines = 1;
            text.minimumScale = 0.5;
        }
        return text;
    }

    Appearance appearance_;
};

} // namespace

SorvelSegmentedControl::SorvelSegmentedControl(const QStringList& titles, Binding<int> selection, Appearance appearance,
                                               QWidget* parent)
    : QWidget(parent), appearance_(appearance), selection_(std::move(selection))
{
    QLayout* layout = nullptr;
    // columns_ stays null for the inset look, which isRow() reads as standing in one row.
    if (appearance == Appearance::inset) {
        auto* row = new QHBoxLayout(this);
        row->setSpacing(0);
        layout = row;
    } else {
        columns_ = new FitLayout(FitLayout::Kind::equalColumns, this);
        layout = columns_;
    }
    layout->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new Segment(titles[i], appearance, this);
        // setChecked does not emit clicked, so refresh can set the check marks without writing to
        // the binding again.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { select(i); });
        layout->addWidget(segment);
        segments_ << segment;
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Follows the signal because the name is usually given after construction: a control named
    // "filter" gets segments "filter.0", "filter.1" and so on.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (int i = 0; i < segments_.size(); ++i)
            segments_[i]->setObjectName(name + QStringLiteral(".") + QString::number(i));
    });
    // The size hints are measured from themed fonts, so the layout has to ask for them again.
    onThemeChange(this, [this] {
        for (QAbstractButton* segment : segments_)
            segment->updateGeometry();
    });
    refresh();
}

bool SorvelSegmentedControl::isRow() const { return !columns_ || columns_->isRow(); }

void SorvelSegmentedControl::select(int index)
{
    // The click has already checked its segment. Reading the binding back afterwards puts the
    // check mark where the stored value says, even if the binding did not take the index.
    selection_.set(index);
    refresh();
}

void SorvelSegmentedControl::refresh()
{
    // A value of -1 matches no segment, so the loop below leaves them all unchecked while the Tab
    // stop falls to segment 0.
    const int selected = selection_.get();
    // The chosen segment is the control's one Tab stop (the first while none is chosen): Tab
    // rings the choice, and the arrows go on from it.
    const int stop = selected >= 0 && selected < segments_.size() ? selected : 0;
    // The keyboard on the control's one stop stays on it as the stop moves (a choice read after
    // the control showed): it is the same place to the learner, whichever segment it is.
    QAbstractButton* heldStop = nullptr;
    // The focus policies are still those of the last refresh, so StrongFocus picks out the old
    // stop. A segment that has just been focused by a click still has ClickFocus and is passed
    // over, as the keyboard is already there.
    for (QAbstractButton* segment : segments_)
        if (segment->hasFocus() && segment->focusPolicy() == Qt::StrongFocus)
            heldStop = segment;
    const KeyboardConventions::KeyboardBefore keyboard(heldStop);
    for (int i = 0; i < segments_.size(); ++i) {
        QAbstractButton* segment = segments_[i];
        // An exclusive segment is not unchecked by hand: none may be chosen.
        segment->setAutoExclusive(false);
        // With exclusivity off, checking one segment does not uncheck another, so the loop visits
        // them all. Going from 2 to 0, segment 0 is checked first and segment 2 is cleared on its
        // own turn.
        segment->setChecked(i == selected);
        segment->setAutoExclusive(true);
        // ClickFocus takes the other segments out of the Tab order but still lets the mouse focus
        // them.
        segment->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
        if (landing_)
            KeyboardConventions::markLanding(segment, i == stop);
    }
    // In an empty control heldStop is null, so segments_[stop] is not reached; value() also gives
    // null rather than failing on a bad index.
    if (heldStop && heldStop != segments_.value(stop))
        keyboard.handTo(segments_[stop]);
    update();
}

void SorvelSegmentedControl::markLanding()
{
    // Stays set, so later refreshes move the landing mark along with the Tab stop.
    landing_ = true;
    refresh();
}

void SorvelSegmentedControl::paintEvent(QPaintEvent*)
{
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(Theme::Controls::disabledOpacity);
    const QRectF bounds = rect();
    switch (appearance_) {
    case Appearance::bordered: {
        // The half-pixel inset keeps the outline's outer half from being clipped at the widget's
        // edge.
        const QPainterPath shape = continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::r12);
        painter.fillPath(shape, C::surfaceMuted().resolve(scheme));
        painter.strokePath(shape, outlinePen(C::border().resolve(scheme)));
        break;
    }
    case Appearance::glass:
        SorvelGlassSurfaceStyle{SorvelShape::roundedRect(Theme::Radius::r12), C::surfaceGlass(), false,
                                SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::clear}
            .paint(painter, bounds, ThemeEnvironment::shared().reduceTransparency());
        break;
    case Appearance::inset:
        painter.fillPath(continuousRoundedRect(bounds, Theme::Radius::r12), C::backgroundSunken().resolve(scheme));
        break;
    }
}

} // namespace sorvel
