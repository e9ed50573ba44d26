/*
 * Builds the rows of a list, the rounded cards that group them and the headers above sections, and
 * works out which cards the keyboard can cross row by row. A row assembles icon, texts, chevron
 * and trailing control once, then setters change those widgets in place and a theme change
 * rearranges them through relayout. A group paints its own background and dividers from the
 * current geometry of its rows on every paint, so nothing about the lines is stored. Its fill is
 * its own or comes from the nearest ancestor that carries one as a dynamic property. Keyed boxes
 * and lazy columns standing inside a group count as their inner rows, both for dividers and for
 * the keyboard.
 */
#include "SorvelDesignSystem/Lists/SorvelListRow.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

namespace {

// The key of the dynamic property that carries a fill, kept as an int; a widget on which it was
// not set yields an invalid QVariant, which is how "no choice here" is told apart from a choice.
const char* const fillProperty = "sorvelRowGroupFill";

// The main part of a row as a button: a pressed highlight behind it and nothing else.
class ListRowMainButton : public QAbstractButton {
public:
    explicit ListRowMainButton(QWidget* parent) : QAbstractButton(parent) {}
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Needs a layout, unlike the size hints above: hasHeightForWidth answers false without one,
    // and SorvelListRow installs the layout straight after making the button.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The highlight shows only while the button is held down; at rest nothing is drawn, so the
        // group's background shows through.
        if (!isDown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), Theme::Radius::r10), C::hoverOverlay().current());
    }
};

} // namespace

void sorvelSetRowGroupFill(QWidget* widget, SorvelRowGroupFill fill)
{
    widget->setProperty(fillProperty, int(fill));
    widget->update();
}

// Walks from the widget itself up through its parents and takes the first fill it meets. With a
// page set to muted and a panel inside it set to surface, a widget in the panel gets surface and
// its neighbour outside the panel gets muted; with none set on the way up, the answer is surface.
SorvelRowGroupFill sorvelRowGroupFill(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(fillProperty);
        if (value.isValid())
            return SorvelRowGroupFill(value.toInt());
    }
    return SorvelRowGroupFill::surface;
}

SorvelRowGroup::SorvelRowGroup(std::optional<SorvelRowGroupFill> fill, QWidget* parent)
    : QWidget(parent), explicitFill_(fill)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The callback has nothing to do because paintEvent asks for the current colours each time it
    // runs.
    onThemeChange(this, [] {});
}

void SorvelRowGroup::addRow(QWidget* row)
{
    rows_ << row;
    layout()->addWidget(row);
}

// Rows left out of the new list are taken from the layout but neither hidden nor deleted here;
// they remain children of the group until their owner deals with them.
void SorvelRowGroup::setRows(const QList<QWidget*>& rows)
{
    // Only the layout's items go: a row that stays keeps its widget, its state and the keyboard.
    while (QLayoutItem* item = layout()->takeAt(0))
        delete item;
    rows_.clear();
    for (QWidget* row : rows) {
        // Reparenting hides a widget and takes the keyboard from it, so a row that is already a
        // child must skip it.
        if (row->parentWidget() != this)
            row->setParent(this);
        addRow(row);
        // A child that joins a parent already on screen stays hidden until it is shown. A row that
        // was explicitly hidden is left that way.
        if (isVisible() && !row->testAttribute(Qt::WA_WState_ExplicitShowHide))
            row->show();
    }
}

QVBoxLayout* SorvelRowGroup::column() const { return static_cast<QVBoxLayout*>(layout()); }

// Gives the rows still alive and still in the layout: a deleted row reads as null here, and one
// taken out of the layout has index -1.
QList<QWidget*> SorvelRowGroup::rows() const
{
    QList<QWidget*> rows;
    for (const QPointer<QWidget>& row : rows_)
        if (row && layout()->indexOf(row.data()) >= 0)
            rows << row.data();
    return rows;
}

// The search starts at the parent, so a fill set as a property on the group itself reaches groups
// nested in it but not its own background. Without an explicit fill the answer is looked up anew
// each time, and so follows a change of parent or of an ancestor's property.
SorvelRowGroupFill SorvelRowGroup::effectiveFill() const
{
    return explicitFill_.value_or(sorvelRowGroupFill(parentWidget()));
}

// One line above each shown row except the first, one pixel high, inset by 16 on the left and
// running to the row's right edge. A second row at left 0, top 56 and width 300 gives the line
// (16, 56, 284, 1). Hidden and deleted rows leave `first` alone, so the topmost shown row has no
// line even when others precede it in the list.
QList<QRectF> SorvelRowGroup::dividerRects() const
{
    QList<QRectF> rects;
    bool first = true;
    const auto divideAbove = [&](const QRect& frame) {
        if (!first)
            rects << QRectF(frame.left() + 16, frame.top(), frame.width() - 16, 1);
        first = false;
    };
    for (const QPointer<QWidget>& row : rows_) {
        if (!row || row->isHidden())
            continue;
        // A column that makes its rows as they come into view is divided between the rows it
        // made; those not made yet are out of view.
        // A box of keyed rows is divided between its rows shown.
        if (auto* box = qobject_cast<const SorvelKeyedBox*>(row.data())) {
            // The inner rows' geometry is relative to the box; adding the box's position brings it
            // into the group's coordinates, in which the lines are painted.
            for (QWidget* made : box->rows())
                if (!made->isHidden())
                    divideAbove(made->geometry().translated(box->pos()));
            continue;
        }
        if (auto* lazy = qobject_cast<const SorvelLazyColumn*>(row.data())) {
            const QList<QWidget*> made = lazy->madeRows();
            const QList<qsizetype> indexes = lazy->madeIndexes();
            for (qsizetype i = 0; i < made.size(); ++i) {
                // The first made row may have unmade rows above it, so it counts as the group's
                // first only at index 0. With rows 5 to 8 made, row 5 gets a line too. The two
                // lists are read in parallel and must keep the same order.
                first = first && indexes.at(i) == 0;
                if (!made.at(i)->isHidden())
                    divideAbove(made.at(i)->geometry().translated(lazy->pos()));
            }
            continue;
        }
        divideAbove(row->geometry());
    }
    return rects;
}

void SorvelRowGroup::paintEvent(QPaintEvent*)
{
    // A group that is one row laid out in its own column has no rows of its own, but shows.
    if (rows_.isEmpty() && layout()->isEmpty())
        return;
    // Decided once per paint and used for both the background and the divider colour, which have
    // to match.
    const bool muted = effectiveFill() == SorvelRowGroupFill::muted;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect(), Theme::Radius::r14);
    painter.fillPath(shape, (muted ? C::surfaceMuted() : C::surface()).current());
    // Clipping to a curve is dear; a group of one row has no divider to keep inside it.
    const QList<QRectF> dividers = dividerRects();
    if (dividers.isEmpty())
        return;
    painter.setClipPath(shape);
    const QColor divider = (muted ? C::border().opacity(0.7) : C::surfaceSelected()).current();
    for (const QRectF& line : dividers)
        painter.fillRect(line, divider);
}

namespace {

// The widget comes back without a parent; the caller must place it in the icon tile, which then
// owns it. A progress icon ignores the name.
QWidget* pictureOf(const SorvelRowIcon& icon)
{
    if (icon.kind == SorvelRowIcon::Kind::progress)
        return new ActivityIndicator(ActivityIndicator::Size::small, C::masteryLevel3());
    return new SymbolView(icon.name, [] { return Theme::Typography::font(TextStyle::body); }, C::textSecondary());
}

} // namespace

SorvelListRow::SorvelListRow(SorvelListRowContent content, QWidget* parent)
    : QWidget(parent), trailing_(content.trailing), titleLineLimit_(content.titleLineLimit)
{
    const auto& [icon, title, meta, titleLineLimit, combinesText, showsChevron, identifier, onOpen, trailing] = content;
    // Has to be read before the move below: `onOpen` is a reference into `content`, and is left
    // unspecified once the callback has gone into the click handler.
    const bool opens = bool(onOpen);
    if (opens) {
        auto* button = new ListRowMainButton(this);
        connect(button, &QAbstractButton::clicked, this, [onOpen = std::move(content.onOpen)] { onOpen(); });
        main_ = button;
    } else {
        main_ = new QWidget(this);
    }
    auto* mainLayout = new QHBoxLayout(main_);
    mainLayout->setContentsMargins(0, 4, 0, 4);
    mainLayout->setSpacing(12);
    // Together with the 6 above and below in the outer layout, 44 makes the row's minimum of 56
    // set further down.
    main_->setMinimumHeight(44);
    if (icon) {
        picture_ = pictureOf(*icon);
        iconBox_ = new IconTile(picture_, C::surfaceMuted(), Theme::Radius::r10, main_);
        mainLayout->addWidget(iconBox_, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column_ = column;
    column->setSpacing(0);
    title_ = new ThemedText(title, [] { return Theme::Typography::font(TextStyle::callout, Design::default_, Weight::semibold); }, C::textPrimary(), main_);
    column->addWidget(title_);
    if (meta) {
        meta_ = new ThemedText(*meta, [] { return footnote().font(); }, C::textSecondary(), main_);
        column->addWidget(meta_);
    }
    mainLayout->addLayout(column, 1);
    // On the line of the icon and the chevron when the row is taller than its texts.
    mainLayout->setAlignment(column, Qt::AlignVCenter);
    if (showsChevron) {
        mainLayout->addWidget(new SymbolView(QStringLiteral("chevron.right"),
                                             [] { return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::semibold); },
                                             C::textSecondary().opacity(0.6), main_),
                              0, Qt::AlignVCenter);
    }
    // A row that opens is one button, so it is named by all its texts; one that doesn't is named
    // as a whole only when the content asks for it.
    speaksWhole_ = opens || combinesText;
    nameForAccessibility();
    if (identifier)
        main_->setObjectName(*identifier);

    arrangement_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    arrangement_->setContentsMargins(16, 6, 8, 6);
    arrangement_->addWidget(main_, 1);
    if (trailing_)
        arrangement_->addWidget(trailing_, 0);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    onThemeChange(this, [this] { relayout(); });
}

// Names the main part "title, meta", or by the title alone when there is no meta or it is hidden.
// It tests isHidden rather than isVisible so that the name is right before the row is on screen.
// The setters call it last, after the labels have their new text and visibility.
void SorvelListRow::nameForAccessibility()
{
    if (!speaksWhole_)
        return;
    const bool metaShown = meta_ && !meta_->isHidden();
    main_->setAccessibleName(metaShown ? title_->text() + QStringLiteral(", ") + meta_->text() : title_->text());
}

void SorvelListRow::setTitle(const QString& title)
{
    if (title_->text() == title)
        return;
    title_->setText(title);
    nameForAccessibility();
}

// The label is made the first time a meta arrives and kept from then on: an empty optional clears
// and hides it, and a later text shows the same widget again. Clearing a row that had no meta adds
// nothing.
void SorvelListRow::setMeta(const std::optional<QString>& meta)
{
    if (meta && !meta_) {
        meta_ = new ThemedText(*meta, [] { return footnote().font(); }, C::textSecondary(), main_);
        column_->addWidget(meta_);
    } else if (meta_) {
        meta_->setText(meta.value_or(QString()));
        meta_->setVisible(meta.has_value());
    }
    nameForAccessibility();
}

// Changes the picture of a row built with an icon; a row built without one has no tile to put it
// in and stays as it is. Symbol to symbol renames the existing widget and progress to progress
// leaves the running indicator alone, so only a change of kind makes a new widget.
void SorvelListRow::setIcon(const SorvelRowIcon& icon)
{
    if (!iconBox_ || !picture_)
        return;
    if (auto* symbol = qobject_cast<SymbolView*>(picture_); symbol && icon.kind == SorvelRowIcon::Kind::symbol) {
        symbol->setSymbol(icon.name);
        return;
    }
    if (qobject_cast<ActivityIndicator*>(picture_) && icon.kind == SorvelRowIcon::Kind::progress)
        return;
    QWidget* fresh = pictureOf(icon);
    // The layout hands back the item that held the old picture: it is ours to delete.
    delete iconBox_->layout()->replaceWidget(picture_, fresh);
    // Only after the swap: the layout needs the old picture to find the place the new one takes.
    delete picture_;
    picture_ = fresh;
    fresh->show();
}

bool SorvelListRow::isStacked() const { return arrangement_->direction() == QBoxLayout::TopToBottom; }

// At accessibility sizes the trailing part goes under the texts, the icon is hidden to leave them
// the width, and the title's line limit gives way to 0. A title limited to 2 lines gets 2 at
// ordinary sizes and 0 at accessibility sizes; one without a limit gets 0 in both.
void SorvelListRow::relayout()
{
    const bool accessibility = ThemeEnvironment::shared().isAccessibilitySize();
    // One layout whose direction changes, so the parts keep their identity and state.
    arrangement_->setDirection(accessibility ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    arrangement_->setSpacing(accessibility ? 4 : 12);
    // Stacked, the leading alignment keeps the trailing part at its own width instead of
    // stretching it across the row.
    if (trailing_)
        arrangement_->setAlignment(trailing_, accessibility ? Qt::AlignLeading : Qt::AlignVCenter);
    if (iconBox_)
        iconBox_->setVisible(!accessibility);
    title_->setMaximumLines(accessibility ? 0 : titleLineLimit_.value_or(0));
}

SorvelSectionHeader::SorvelSectionHeader(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent)
{
    layout_ = new FitLayout(FitLayout::Kind::spread, this);
    layout_->setContentsMargins(4, 0, 4, 0);
    layout_->setSpacing(12);
    layout_->setOverhang(10);
    auto* titleText = new ThemedText(title, [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::bold); },
                                     C::textSecondary(), this);
    layout_->addWidget(titleText);
    if (trailing)
        layout_->addWidget(trailing);
    setMinimumHeight(24);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A policy built from the two directions alone does not say that the height depends on the
    // width, so this is added before it is set.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool SorvelSectionHeader::isRow() const { return layout_->isRow(); }

// Finds the visible groups under `root`, itself included, that show at least two rows with exactly
// one Tab stop each, that stop being a plain button. Three rows with one button each qualify; give
// one of them a second button, or a text field, and the whole group drops out. The answer holds
// for the rows as they are at the call.
QList<SorvelRowGroup*> sorvelRowGroupsTabbedRowByRow(QWidget* root)
{
    QList<SorvelRowGroup*> groups = root->findChildren<SorvelRowGroup*>();
    if (auto* self = qobject_cast<SorvelRowGroup*>(root))
        groups.prepend(self);
    // A row's Tab stops; one that holds a value (a field, a toggle, a menu of choices) marks the
    // row as a form's.
    const auto oneActingStop = [](QWidget* row) {
        // findChildren leaves out the row itself, which may be the button.
        QList<QWidget*> stops = row->findChildren<QWidget*>();
        stops.prepend(row);
        QList<QWidget*> taken;
        // A widget with a focus proxy hands the keyboard on to another, so counting it as well
        // would make one stop look like two.
        for (QWidget* stop : std::as_const(stops))
            if ((stop->focusPolicy() & Qt::TabFocus) && stop->isVisibleTo(row->window()) && !stop->focusProxy())
                taken << stop;
        if (taken.size() != 1)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(taken.first());
        // A checkable button holds a value, and a field is no button at all; either rules the row
        // out.
        if (!button || button->isCheckable())
            return false;
        const auto* tool = qobject_cast<QToolButton*>(button);
        const auto* push = qobject_cast<QPushButton*>(button);
        return !(tool && tool->menu()) && !(push && push->menu());
    };
    QList<SorvelRowGroup*> found;
    for (SorvelRowGroup* group : std::as_const(groups)) {
        if (!group->isVisible())
            continue;
        // A keyed list standing as one of the group's rows is divided between its own rows, and
        // the keyboard crosses those.
        QList<QWidget*> shown;
        for (QWidget* row : group->rows()) {
            if (!row->isVisibleTo(group))
                continue;
            if (const auto* box = qobject_cast<const SorvelKeyedBox*>(row))
                shown << box->rows();
            else if (const auto* lazy = qobject_cast<const SorvelLazyColumn*>(row))
                shown << lazy->madeRows();
            else
                shown << row;
        }
        // Counted after boxes and columns are opened up, so a group whose single row is a lazy
        // column with 12 made rows counts 12.
        qsizetype rows = 0;
        bool eachOne = true;
        for (QWidget* row : std::as_const(shown))
            if (row->isVisibleTo(group)) {
                ++rows;
                eachOne = eachOne && oneActingStop(row);
            }
        if (rows >= 2 && eachOne)
            found << group;
    }
    return found;
}

} // namespace sorvel
