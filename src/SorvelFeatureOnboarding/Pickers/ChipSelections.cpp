/*
 * Lets the learner pick one value from a list of chips, laid out either as a full-width column or
 * as a grid whose column count follows its width. The chosen value lives behind the binding: a
 * click writes to it, and refresh reads it back to style the chips. Setting options first tries to
 * reword the existing chips; if the values differ, it discards them, builds new ones, lays them
 * out, links them into the Tab order and refreshes. The chip list and the option list are matched
 * by index, so they must change together.
 */
#include "SorvelFeatureOnboarding/Pickers/ChipSelections.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QResizeEvent>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The chip of both pickers: label over an optional second line, and a check mark while chosen.
class ChipOption : public OnboardingChoiceCard {
public:
    explicit ChipOption(const ChipChoice& choice)
        : OnboardingChoiceCard({.fill = C::surface(),
                                .selectedFill = C::accent(),
                                .stroke = C::border(),
                                .selectedStroke = C::accent(),
                                .radius = 10,
                                .padding = 16})
    {
        auto* texts = new QWidget;
        column_ = new QVBoxLayout(texts);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(2);
        label_ = onboardingLabel(choice.label, TextStyle::callout, Weight::medium, C::textPrimary());
        column_->addWidget(label_);
        contentLayout()->setSpacing(8);
        contentLayout()->addWidget(texts, 1);
        check_ = new SymbolView(QStringLiteral("checkmark.circle.fill"), onboardingFont(TextStyle::callout), C::onAccent());
        contentLayout()->addWidget(check_, 0, Qt::AlignVCenter);
        // show needs column_ and label_, and restyle needs check_ as well, so both run once the
        // parts exist; restyle comes second to reach a subtitle that show has just made.
        show(choice);
        restyle(false);
    }

    // The same chip shows new words: it stays where it is, the keyboard on it stays too.
    void show(const ChipChoice& choice)
    {
        setText(choice.label);
        // The visible words sit in child labels, so the button gets a name of its own: "Biology"
        // with the subtitle "Year 1" becomes "Biology, Year 1".
        setAccessibleName(choice.subtitle ? choice.label + QStringLiteral(", ") + *choice.subtitle : choice.label);
        label_->setText(choice.label);
        // The second line is made when first needed and then kept: a chip that loses its subtitle
        // hides the label, and one that regains it shows the same label again.
        if (choice.subtitle && !subtitle_) {
            subtitle_ = onboardingLabel(*choice.subtitle, TextStyle::footnote, Weight::regular, C::textSecondary());
            column_->addWidget(subtitle_);
        }
        if (subtitle_) {
            if (choice.subtitle)
                subtitle_->setText(*choice.subtitle);
            subtitle_->setVisible(choice.subtitle.has_value());
        }
    }

    void restyle(bool selected)
    {
        setSelected(selected);
        label_->setFontSource(onboardingFont(TextStyle::callout, selected ? Weight::semibold : Weight::medium));
        label_->setColor(selected ? C::onAccent() : C::textPrimary());
        if (subtitle_)
            subtitle_->setColor(selected ? C::onAccent().opacity(0.8) : C::textSecondary());
        // A hidden widget takes no room in a layout, so the texts get the check mark's width while
        // the chip is not chosen.
        check_->setVisible(selected);
    }

private:
    QVBoxLayout* column_ = nullptr;
    ThemedText* label_ = nullptr;
    ThemedText* subtitle_ = nullptr;
    SymbolView* check_ = nullptr;
};

bool sameValues(const QList<ChipChoice>& left, const QList<ChipChoice>& right)
{
    // Order and length count, labels do not: [a, b] against [b, a] is a mismatch. With both ends
    // given, lists of unequal length compare as different without reading past the shorter one.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const ChipChoice& a, const ChipChoice& b) { return a.value == b.value; });
}

// The chips of the same values take the new words in place.
bool showInPlace(const QList<OnboardingChoiceCard*>& chips, QList<ChipChoice>& shown, const QList<ChipChoice>& options)
{
    if (chips.isEmpty() || !sameValues(options, shown))
        return false;
    // The cast holds because makeChips puts nothing but ChipOption in these lists. Equal values
    // also mean that each click handler, which keeps its own copy of the value, still fits its
    // chip.
    for (qsizetype i = 0; i < chips.size(); ++i)
        static_cast<ChipOption*>(chips[i])->show(options[i]);
    shown = options;
    return true;
}

// Chips made after the picker joined its window would come last in Tab's order: they take the
// picker's own place, after the Tab stop before it.
void chainInPlace(QWidget* owner, const QList<OnboardingChoiceCard*>& chips)
{
    if (chips.isEmpty() || !owner->window())
        return;
    QWidget* before = owner->previousInFocusChain();
    // The focus chain is a ring, so walking back ends at the picker itself if no other Tab stop is
    // found. The picker's own descendants are skipped, since discarded chips may still be among
    // them.
    while (before != owner && (owner->isAncestorOf(before) || !(before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    if (before == owner || before == owner->window())
        return;
    // Each call puts its second widget right after its first: a stop B and chips c1, c2, c3 become
    // B, c1, c2, c3.
    QWidget::setTabOrder(before, chips.first());
    for (qsizetype i = 1; i < chips.size(); ++i)
        QWidget::setTabOrder(chips[i - 1], chips[i]);
}

QList<OnboardingChoiceCard*> makeChips(QWidget* owner, const QList<ChipChoice>& options,
                                       const Binding<std::optional<QString>>& selection)
{
    QList<OnboardingChoiceCard*> chips;
    for (const ChipChoice& choice : options) {
        auto* chip = new ChipOption(choice);
        // The binding and the value are captured by copy, so the handler does not depend on the
        // options list outliving this loop.
        QObject::connect(chip, &QAbstractButton::clicked, owner, [selection, value = choice.value] { selection.set(value); });
        chips << chip;
    }
    return chips;
}

void restyle(const QList<OnboardingChoiceCard*>& chips, const QList<ChipChoice>& options, const std::optional<QString>& chosen)
{
    // No choice, or a value not among the options, leaves all chips unmarked.
    for (qsizetype i = 0; i < chips.size(); ++i)
        static_cast<ChipOption*>(chips[i])->restyle(chosen && *chosen == options[i].value);
}

void discard(QList<OnboardingChoiceCard*>& chips)
{
    // A chip may be in the middle of its own click.
    for (OnboardingChoiceCard* chip : std::exchange(chips, {})) {
        // Deletion waits for the event loop, so the old chip is hidden now to keep it from showing
        // beside its replacements.
        chip->hide();
        chip->deleteLater();
    }
}

// One choice of several: one Tab stop, entered on the chosen chip, the arrows moving the choice.
void makeChipsOneChoice(QWidget* chips)
{
    KeyboardConventions::makeChoicesOneTabStop(chips, [](const QWidget* member) {
        const auto* chip = qobject_cast<const OnboardingChoiceCard*>(member);
        return chip && chip->isChecked();
    });
}

} // namespace

FullWidthChipSelection::FullWidthChipSelection(Binding<std::optional<QString>> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
}

void FullWidthChipSelection::setOptions(const QList<ChipChoice>& options)
{
    if (showInPlace(chips_, options_, options)) {
        // Still needed after a rewording: a subtitle made just now has the unselected colour even
        // on the chosen chip.
        refresh();
        return;
    }
    discard(chips_);
    options_ = options;
    chips_ = makeChips(this, options_, selection_);
    for (OnboardingChoiceCard* chip : chips_)
        layout()->addWidget(chip);
    // Must follow the layout step, which makes the chips children of the picker: setTabOrder
    // refuses widgets of different windows.
    chainInPlace(this, chips_);
    makeChipsOneChoice(this);
    refresh();
}

void FullWidthChipSelection::refresh() { restyle(chips_, options_, selection_.get()); }

ChipSelectionGrid::ChipSelectionGrid(Binding<std::optional<QString>> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection))
{
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(spacing);
    grid_->setVerticalSpacing(spacing);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// n columns need n minimum widths and n - 1 gaps, hence one spacing added to the width. With a
// minimum of 100 and a spacing of 10, say, 210 gives 220 / 110 = 2 and 209 gives 1. The floor of 1
// also keeps place and heightForWidth from dividing by zero.
int ChipSelectionGrid::columnsForWidth(int width) { return std::max(1, (width + spacing) / (minimumColumnWidth + spacing)); }

void ChipSelectionGrid::setOptions(const QList<ChipChoice>& options)
{
    if (showInPlace(chips_, options_, options)) {
        refresh();
        return;
    }
    discard(chips_);
    options_ = options;
    chips_ = makeChips(this, options_, selection_);
    // Uses the width the picker has now; resizeEvent moves the chips if a later width calls for
    // another count.
    place(columnsForWidth(width()));
    chainInPlace(this, chips_);
    makeChipsOneChoice(this);
    refresh();
}

void ChipSelectionGrid::refresh() { restyle(chips_, options_, selection_.get()); }

void ChipSelectionGrid::place(int columns)
{
    columns_ = columns;
    for (OnboardingChoiceCard* chip : chips_)
        grid_->removeWidget(chip);
    // A grid layout does not drop columns once used: going from 3 to 2, the third would keep its
    // stretch and hold empty space.
    for (int column = 0; column < grid_->columnCount(); ++column)
        grid_->setColumnStretch(column, 0);
    // Fills row by row: with 2 columns, the fifth chip (index 4) goes to row 2, column 0.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        grid_->addWidget(chips_[i], int(i) / columns, int(i) % columns);
    for (int column = 0; column < columns; ++column)
        grid_->setColumnStretch(column, 1);
    updateGeometry();
}

int ChipSelectionGrid::heightForWidth(int width) const
{
    // Without chips there is no first one to measure, and zero rows would give a negative height
    // below.
    if (chips_.isEmpty())
        return 0;
    const int columns = columnsForWidth(width);
    // Rounds up so that a part-filled row counts: 5 chips in 2 columns give (5 + 1) / 2 = 3 rows,
    // with 2 gaps between them.
    const int rows = int((chips_.size() + columns - 1) / columns);
    const int chipHeight = chips_.first()->sizeHint().height();
    return rows * chipHeight + (rows - 1) * spacing;
}

QSize ChipSelectionGrid::sizeHint() const
{
    // The narrowest width at which columnsForWidth gives two columns.
    const int width = 2 * minimumColumnWidth + spacing;
    return {width, heightForWidth(width)};
}

void ChipSelectionGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Chips are placed again only when the count changes, so an ordinary resize does not trigger
    // another geometry update from place.
    if (const int columns = columnsForWidth(event->size().width()); columns != columns_)
        place(columns);
}

} // namespace sorvel

#include "moc_ChipSelections.cpp"
