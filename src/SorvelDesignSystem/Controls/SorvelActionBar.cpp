/*
 * Builds a bar of a summary, an optional accessory and a start button inside a centred glass
 * panel, and rearranges it when the text size crosses into the accessibility range. The
 * constructor assembles the widgets once; relayout() then switches between a single row and a
 * stacked column, moving the accessory into a scroll area for the latter. Resizing, moving and
 * relayout all end in measure(), which sets that area's height from the bar's place in its window.
 * The panel is in no layout, so panelRect() serves both to place it and to answer the size
 * queries.
 */
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/ChromeBars.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

namespace {

// What a summary that opens something looks like; padding and minimum size are added where the
// button is made.
ButtonLook summaryLook()
{
    ButtonLook look;
    look.setsFont = false;
    look.shape = SorvelShape::roundedRect(Theme::Radius::r18);
    look.pressedFill = C::hoverOverlay();
    look.fillsWhilePressedOnly = true;
    look.fullWidth = true;
    return look;
}

} // namespace

SorvelActionBar::SorvelActionBar(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    // Summary: icon tile, text column, chevron when it opens something.
    auto* summaryContent = new QWidget;
    auto* summaryRow = new QHBoxLayout(summaryContent);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(10);
    // Without an icon no tile is made, so relayout() tests the pointer before hiding it; the meta
    // line is treated the same way.
    if (inputs_.icon) {
        iconTile_ = new IconTile(new SymbolView(*inputs_.icon,
                                                [] { return Theme::Typography::font(TextStyle::body, Design::default_, Weight::semibold); },
                                                C::accentText()),
                                 C::accentTint(), Theme::Radius::r12, summaryContent);
        summaryRow->addWidget(iconTile_, 0, Qt::AlignVCenter);
    }
    // At the row's middle, as the icon tile beside it is.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch(1);
    title_ = new ThemedText(inputs_.title, [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::bold); },
                            C::textPrimary(), summaryContent);
    texts->addWidget(title_);
    if (inputs_.meta) {
        meta_ = new ThemedText(*inputs_.meta, [] { return caption().font(); }, C::textSecondary(), summaryContent);
        texts->addWidget(meta_);
    }
    texts->addStretch(1);
    summaryRow->addLayout(texts, 1);
    if (inputs_.onOpen) {
        summaryRow->addWidget(new SymbolView(QStringLiteral("chevron.right"),
                                             [] { return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::semibold); },
                                             C::textSecondary().opacity(0.6), summaryContent),
                              0, Qt::AlignVCenter);
        auto* button = new SorvelButton(QString(), SorvelButton::LookSource([](const SorvelButton&) {
            ButtonLook look = summaryLook();
            // The same padding and minimum height as the plain summary in the other branch, so a
            // bar's row measures alike whether or not it opens anything.
            look.padding = QMarginsF(4, 2, 4, 2);
            look.minimumSize = QSizeF(0, 44);
            return look;
        }));
        button->setContent(summaryContent);
        // Connected only when onOpen is set, so it is called without a test, unlike onAction.
        connect(button, &QAbstractButton::clicked, this, [this] { inputs_.onOpen(); });
        if (inputs_.openIdentifier)
            button->setObjectName(*inputs_.openIdentifier);
        summary_ = button;
    } else {
        summary_ = new QWidget;
        auto* padded = new QVBoxLayout(summary_);
        padded->setContentsMargins(4, 2, 4, 2);
        padded->addWidget(summaryContent);
        summary_->setMinimumHeight(44);
        summary_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Set on whichever widget was made; the button's own title is empty, so it has no other text
    // to be announced by.
    summary_->setAccessibleName(spokenSummary());

    // Start button.
    start_ = new SorvelButton(inputs_.actionTitle, SorvelButton::LookSource([this](const SorvelButton&) {
        ButtonLook look;
        look.weight = Weight::bold;
        look.labelColor = C::onAccent();
        look.maximumLines = 1;
        look.padding = QMarginsF(20, 0, 20, 0);
        look.minimumSize = QSizeF(76, 44);
        // Asked each time the look is taken, so the button's stretching follows the text size
        // without a new look being set.
        look.expands = startStretches();
        look.shape = SorvelShape::roundedRect(Theme::Radius::r20);
        look.fill = C::tint();
        look.hitsShapeOnly = true;
        look.shadow = Theme::Elevation::accentGlow();
        look.pressedScale = 0.95;
        look.dims = true;
        return look;
    }));
    start_->setAccessibleName(inputs_.actionAccessibilityLabel.value_or(inputs_.actionTitle));
    start_->setObjectName(inputs_.actionIdentifier);
    connect(start_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onAction)
            inputs_.onAction();
    });

    // Panel content: the row, the accessory region, the start button below when asked.
    content_ = new QWidget;
    stack_ = new QVBoxLayout(content_);
    stack_->setContentsMargins(8, 6, 6, 6);
    stack_->setSpacing(0);
    row_ = new QBoxLayout(QBoxLayout::LeftToRight);
    row_->addWidget(summary_, 1);
    if (!inputs_.actionBelow)
        row_->addWidget(start_, 0, Qt::AlignVCenter);
    // Adding the row to the content's layout also makes the summary and the start button children
    // of content_; until here they have no parent.
    stack_->addLayout(row_);
    // The accessory's scroll area shows at accessibility text sizes only; a bar without an
    // accessory makes it at the first of them, as most bars never need it.
    if (inputs_.accessory) {
        // Made before the accessory is added, which fixes the stack's order: row 0, scroll area 1,
        // accessory 2. relayout() relies on that index to put the accessory back.
        makeAccessoryArea();
        stack_->addWidget(inputs_.accessory);
    }
    if (inputs_.actionBelow) {
        stack_->addSpacing(6);
        stack_->addWidget(start_);
    }
    content_->setMinimumHeight(int(Theme::Navigation::actionBarMinHeight));

    panel_ = new SorvelGlassSurfaceModifier(
        content_, {SorvelShape::roundedRect(Theme::Radius::r26), C::surfaceGlass(), false,
                   SorvelGlassFallback::color(C::surface()), SorvelGlassVariant::regular},
        this);
    sorvelFloatingOverlayAnchor(panel_);
    // The bar has no layout of its own, so a parent layout asks heightForWidth() only because the
    // size policy says so.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    onThemeChange(this, [this] { relayout(); });
}

void SorvelActionBar::makeAccessoryArea()
{
    scroll_ = new QScrollArea(content_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scrollContent_ = new QWidget;
    scrollContent_->setAutoFillBackground(false);
    auto* scrollColumn = new QVBoxLayout(scrollContent_);
    scrollColumn->setContentsMargins(0, 0, 0, 0);
    scrollColumn->setSpacing(0);
    scroll_->setWidget(scrollContent_);
    // Under the summary's row. The area takes no focus, so its place in the focus chain is no
    // stop of the keyboard's; an accessory's, made with the area, keeps its place.
    stack_->insertWidget(1, scroll_);
}

QWidget* SorvelActionBar::panel() const { return panel_; }

// A third of the distance from the window's top to the bar's bottom, less the row and the button,
// but at least 44 and never more than the accessory needs. With the bottom at 900, a row of 60 and
// no button below, 240 is left for an accessory of 400; with the bottom at 240 the 20 left become
// 44, while an accessory of 30 gets 30.
qreal SorvelActionBar::accessoryAreaHeight(qreal barBottom, qreal rowHeight, qreal actionHeight, qreal accessoryHeight)
{
    return std::min(std::max(barBottom / 3 - rowHeight - actionHeight, 44.0), accessoryHeight);
}

// Title and meta as one phrase, "Title, meta". The meta is spoken at accessibility sizes too,
// where relayout() hides it.
QString SorvelActionBar::spokenSummary() const
{
    return inputs_.meta ? inputs_.title + QStringLiteral(", ") + *inputs_.meta : inputs_.title;
}

// Read from the row itself, so it tells the arrangement last applied by relayout().
bool SorvelActionBar::isStacked() const { return row_->direction() == QBoxLayout::TopToBottom; }

bool SorvelActionBar::startStretches() const
{
    return inputs_.actionBelow || ThemeEnvironment::shared().isAccessibilitySize();
}

void SorvelActionBar::relayout()
{
    const bool accessibility = ThemeEnvironment::shared().isAccessibilitySize();
    row_->setDirection(accessibility ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row_->setSpacing(accessibility ? 6 : 8);
    // Only a button inside the row has an alignment there. An empty alignment lets it fill the
    // column's width when stacked; centred, it keeps its own height beside the summary.
    if (!inputs_.actionBelow)
        row_->setAlignment(start_, accessibility ? Qt::Alignment() : Qt::AlignVCenter);
    if (iconTile_)
        iconTile_->setVisible(!accessibility);
    if (meta_)
        meta_->setVisible(!accessibility);
    title_->setMaximumLines(accessibility ? 2 : 0);
    title_->setMinimumScale(accessibility ? 0.85 : 1.0);
    // Also reached without an accessory; the area is then empty and measure() gives it a height of
    // 0.
    if (accessibility && !scroll_)
        makeAccessoryArea();
    // The accessory keeps its identity: it moves between the stack and the scroll area.
    if (inputs_.accessory) {
        // Moved only when its parent is not already the right one, so a theme change that keeps
        // the text size class leaves it in place.
        if (accessibility && inputs_.accessory->parentWidget() != scrollContent_) {
            scrollContent_->layout()->addWidget(inputs_.accessory);
        } else if (!accessibility && inputs_.accessory->parentWidget() != content_) {
            stack_->insertWidget(2, inputs_.accessory);
        }
    }
    if (scroll_)
        scroll_->setVisible(accessibility);
    // Before updateGeometry(), so the scroll area has its new height when the parent layout asks
    // for the bar's size again.
    measure();
    updateGeometry();
}

// Leaves 16 on each side until the panel reaches its maximum width, then centres it: a bar 320
// wide gives the panel at most 288, starting at 16. A bar narrower than 32 gives a panel of width
// 0 rather than a negative one.
QRect SorvelActionBar::panelRect(int width) const
{
    const int available = std::max(0, width - 32);
    const int panelWidth = std::min(available, int(Theme::Navigation::actionBarMaxWidth));
    const int wanted = panel_->hasHeightForWidth() ? panel_->heightForWidth(panelWidth) : panel_->sizeHint().height();
    const int panelHeight = std::max(int(Theme::Navigation::actionBarMinHeight), wanted);
    return {(width - panelWidth) / 2, 0, panelWidth, panelHeight};
}

QSize SorvelActionBar::sizeHint() const
{
    // The 32 are the side margins panelRect() takes off again, so at this width the panel has
    // exactly its maximum width.
    const int width = int(Theme::Navigation::actionBarMaxWidth) + 32;
    return {width, heightForWidth(width)};
}

// The panel sits at the bar's top, so the extra 10 are empty space beneath it.
int SorvelActionBar::heightForWidth(int width) const { return panelRect(width).height() + 10; }

void SorvelActionBar::resizeEvent(QResizeEvent*)
{
    // Placed before measuring, because the row's height is read from the layout inside the panel.
    panel_->setGeometry(panelRect(width()));
    measure();
}

// The bar's bottom in the window counts towards the accessory area's height, so a move without a
// resize must measure again.
void SorvelActionBar::moveEvent(QMoveEvent*) { measure(); }

void SorvelActionBar::measure()
{
    const qreal barBottom = window() ? mapTo(window(), QPoint(0, height())).y() : height();
    const QRect rowRect = row_->geometry();
    const qreal rowHeight = rowRect.height();
    // scrollContent_ exists whenever there is an accessory, since the constructor makes the area
    // for it.
    const qreal accessoryHeight = inputs_.accessory ? scrollContent_->sizeHint().height() : 0;
    const qreal actionHeight = inputs_.actionBelow ? start_->sizeHint().height() + 6 : 0;
    // Compared before the kept values are overwritten. Outside accessibility sizes the accessory
    // is not in the scroll area, so its height there is left out of the comparison.
    const bool changed = barBottom != barBottom_ || rowHeight != rowHeight_ || actionHeight != actionHeight_ ||
                         (ThemeEnvironment::shared().isAccessibilitySize() && accessoryHeight != accessoryHeight_);
    barBottom_ = barBottom;
    rowHeight_ = rowHeight;
    actionHeight_ = actionHeight;
    if (ThemeEnvironment::shared().isAccessibilitySize())
        accessoryHeight_ = accessoryHeight; // kept while the area is not shown
    if (scroll_)
        scroll_->setFixedHeight(int(accessoryAreaHeight(barBottom_, rowHeight_, actionHeight_, accessoryHeight_)));
    // Only on a change: updateGeometry() can lead to another resize and so back here, and
    // unchanged values end that round.
    if (changed)
        updateGeometry();
}

} // namespace sorvel
