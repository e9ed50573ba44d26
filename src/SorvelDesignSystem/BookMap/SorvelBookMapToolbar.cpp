/*
 * Builds the search box, chip strip and count line once, then refreshes them from the `State`
 * handed to `setState`. The learner's actions leave as signals. Typed or cleared text is written
 * to `state_.query` before its signal, while a clicked chip is not stored: the chips keep showing
 * `state_.chip` until the next `setState` brings another. Chip buttons are rebuilt only when the
 * list of chips changes; otherwise their text and checked state are updated in place.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapToolbar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString mapTr(const char* text, const char* key) { return QCoreApplication::translate("BookMap", text, key); }

// The search field's rounded muted box.
class SearchBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is looked up at each paint, so a repaint is enough to follow the theme.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 12), C::surfaceMuted().current());
    }
};

} // namespace

SorvelBookMapToolbar::SorvelBookMapToolbar(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(10);

    searchBox_ = new SearchBox(this);
    searchBox_->setMinimumHeight(44);
    auto* searchRow = new QHBoxLayout(searchBox_);
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->setSpacing(10);
    auto* glass = new SymbolView(QStringLiteral("magnifyingglass"), [] { return T::subheadline().font(); }, C::textSecondary(),
                                 searchBox_);
    glass->setAccessibleName(QString());
    searchRow->addWidget(glass);
    search_ = new QLineEdit(searchBox_);
    search_->setObjectName(QStringLiteral("bookMap.search"));
    const QString placeholder = mapTr("Search sections", "bookMap.browser.search");
    search_->setPlaceholderText(placeholder);
    search_->setAccessibleName(placeholder);
    search_->setFrame(false);
    // Without this macOS draws its own focus ring around the frameless field, inside the rounded
    // box.
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    KeyboardConventions::clearsOnEscape(search_);
    searchRow->addWidget(search_, 1);
    clear_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.labelColor = C::textSecondary();
        look.minimumSize = QSizeF(44, 44);
        look.textStyle = T::TextStyle::subheadline;
        return look;
    }, searchBox_);
    clear_->setSymbol(QStringLiteral("xmark.circle.fill"));
    clear_->setObjectName(QStringLiteral("bookMap.search.clear"));
    clear_->setAccessibleName(mapTr("Clear", "bookMap.browser.clear"));
    clear_->hide();
    searchRow->addWidget(clear_);
    column->addWidget(searchBox_);
    // The palette holds plain colours already resolved for one theme, so they have to be set again
    // when the theme changes.
    onThemeChange(search_, [this] {
        search_->setFont(T::subheadline().font());
        QPalette palette = search_->palette();
        palette.setColor(QPalette::Text, C::textPrimary().current());
        palette.setColor(QPalette::PlaceholderText, C::placeholder().current());
        search_->setPalette(palette);
    });
    // `textEdited` fires for the learner's typing but not for `setText`, so a query set by
    // `setState` is not reported back as an edit. The query is stored before the signal, so a
    // listener that calls `state()` or hands the same text back finds field and state in
    // agreement.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.query = text;
        clear_->setVisible(!text.isEmpty());
        emit queryEdited(text);
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // `clear()` does not fire `textEdited`, so the handler above does not run. The stored
        // query, the button and the signal are therefore dealt with here.
        search_->clear();
        state_.query.clear();
        clear_->hide();
        emit queryEdited(QString());
    });

    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget grows to the viewport when the chips are narrower, and keeps its minimum
    // width when they are wider, which is what makes the strip scroll. Both scroll bars are off,
    // so nothing takes height from the 44-point strip.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    chipStrip_ = scroller;
    auto* chips = new QWidget(scroller);
    chips->setAutoFillBackground(false);
    chipRow_ = new QHBoxLayout(chips);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(6);
    // This stretch stays the last item of the row and keeps the chips to the left. `renderChips`
    // counts on it being there.
    chipRow_->addStretch();
    scroller->setWidget(chips);
    scroller->setFixedHeight(44);
    column->addWidget(scroller);

    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(16);
    count_ = new ThemedText(QString(), [] {
        QFont font = T::caption().font();
        return font;
    }, C::textSecondary(), this);
    count_->setObjectName(QStringLiteral("bookMap.count"));
    count_->setWrap(false);
    countRow->addWidget(count_, 0, Qt::AlignVCenter);
    countRow->addStretch(1);
    expandAll_ = new SorvelButton(mapTr("Expand all", "bookMap.browser.expandAll"), SorvelTextButtonStyle{}, this);
    expandAll_->setObjectName(QStringLiteral("bookMap.expandAll"));
    collapseAll_ = new SorvelButton(mapTr("Collapse all", "bookMap.browser.collapseAll"), SorvelTextButtonStyle{}, this);
    collapseAll_->setObjectName(QStringLiteral("bookMap.collapseAll"));
    countRow->addWidget(expandAll_);
    countRow->addWidget(collapseAll_);
    column->addLayout(countRow);
    connect(expandAll_, &QAbstractButton::clicked, this, &SorvelBookMapToolbar::expandAllRequested);
    connect(collapseAll_, &QAbstractButton::clicked, this, &SorvelBookMapToolbar::collapseAllRequested);

    // Brings the new widgets in line with the default state: no chips, no count and neither expand
    // nor collapse, so all of these start hidden. It comes last because it touches every widget
    // built above.
    setState(State{});
}

void SorvelBookMapToolbar::setState(const State& state)
{
    // Must be compared before `state_` is overwritten on the next line, or no difference would
    // ever be found.
    const bool chipsChanged = state.chips != state_.chips || state.counts != state_.counts || state.chip != state_.chip;
    state_ = state;
    searchBox_->setVisible(state_.showsSearch);
    // Setting the text moves the cursor to the end and drops the selection and undo history. Equal
    // text is left alone, so a state that arrives while the learner types in the middle of a word
    // does not disturb the field.
    if (search_->text() != state_.query)
        search_->setText(state_.query);
    clear_->setVisible(!state_.query.isEmpty());
    if (chipsChanged || chipsShown_ != state_.chips)
        renderChips();
    // A single chip offers no choice, so the strip appears from two chips on.
    chipStrip_->setVisible(state_.chips.size() >= 2);
    const auto line = countLine(state_.shown, state_.counts.all, state_.pickCount);
    count_->setText(line.value_or(QString()));
    count_->setVisible(line.has_value());
    // One offer alone shows neither button.
    const bool both = state_.offersExpandAll && state_.offersCollapseAll;
    expandAll_->setVisible(both);
    collapseAll_->setVisible(both);
}

// Keeps `chipButtons_` parallel to `chipsShown_`, and both in the order of `state_.chips`; the
// update loop at the end relies on this when it uses one index for button and chip.
void SorvelBookMapToolbar::renderChips()
{
    // The same chips are updated in place: a click is still being handled by one of them.
    if (chipsShown_ != state_.chips) {
        // Stops at one item to leave the trailing stretch in place.
        while (chipRow_->count() > 1) {
            QLayoutItem* item = chipRow_->takeAt(0);
            if (QWidget* widget = item->widget()) {
                // The button may be the one whose click led here, so it is hidden at once but
                // deleted only after control is back in the event loop.
                widget->hide();
                widget->deleteLater();
            }
            // `takeAt` passes the layout item to the caller. Deleting it does not delete the
            // widget it held.
            delete item;
        }
        chipButtons_.clear();
        chipsShown_ = state_.chips;
        int at = 0;
        for (const BookMapChip chip : state_.chips) {
            // The look depends on the button's own checked state, so `setChecked` is all it takes
            // to switch between the accent and the muted colours.
            auto* button = new SorvelButton(QString(), [](const SorvelButton& self) {
                ButtonLook look;
                look.textStyle = T::TextStyle::footnote;
                look.weight = T::Weight::semibold;
                look.labelColor = self.isChecked() ? C::accentText() : C::textSecondary();
                look.fill = self.isChecked() ? C::accentTint() : C::surfaceMuted();
                look.shape = SorvelShape::capsuleShape();
                look.padding = QMarginsF(16, 0, 16, 0);
                look.minimumSize = QSizeF(0, 44);
                return look;
            }, chipStrip_);
            button->setObjectName(QStringLiteral("bookMap.filter.") + chipIdentifier(chip));
            button->setCheckable(true);
            // The chip is captured by value, since the loop variable is gone by the time of a
            // click.
            connect(button, &QAbstractButton::clicked, this, [this, chip] {
                // A checkable button has already flipped itself when `clicked` arrives. Clicking
                // the chip in force would leave it unchecked; this call checks it again from
                // `state_.chip`.
                renderChips(); // the toolbar shows the browser's chip, not the click's toggle
                emit chipChosen(chip);
            });
            chipRow_->insertWidget(at++, button);
            chipButtons_.append(button);
        }
    }
    for (qsizetype i = 0; i < chipButtons_.size(); ++i) {
        const BookMapChip chip = state_.chips.at(i);
        chipButtons_[i]->setText(chipTitle(chip, state_.counts.count(chip)));
        chipButtons_[i]->setChecked(chip == state_.chip);
        chipButtons_[i]->update();
    }
}

QString SorvelBookMapToolbar::chipTitle(BookMapChip chip, qint64 count)
{
    switch (chip) {
    case BookMapChip::all:
        return mapTr("All", "bookMap.filter.all");
    case BookMapChip::due:
        return mapTr("Due (%1)", "bookMap.filter.due").arg(count);
    case BookMapChip::inFocus:
        return mapTr("In focus (%1)", "bookMap.filter.inFocus").arg(count);
    case BookMapChip::notStarted:
        return mapTr("Not started (%1)", "bookMap.filter.notStarted").arg(count);
    case BookMapChip::held:
        return mapTr("Held (%1)", "bookMap.filter.held").arg(count);
    }
    // Reached only by a value outside the enumerators. With no default case, the compiler can warn
    // when a new chip is not handled.
    return {};
}

std::optional<QString> SorvelBookMapToolbar::countLine(std::optional<qint64> shown, qint64 all,
                                                       std::optional<qint64> pickCount)
{
    std::optional<QString> shownPart;
    if (shown)
        shownPart = mapTr("%1 of %2 sections", "bookMap.browser.count").arg(*shown).arg(all);
    std::optional<QString> pickedPart;
    if (pickCount)
        pickedPart = mapTr("%1 selected", "bookMap.pick.selected").arg(*pickCount);
    // With 3 shown of 12 and 2 picked the line reads "3 of 12 sections · 2 selected". If only one
    // part exists it stands alone, and with neither the result is empty and `setState` hides the
    // label.
    if (shownPart && pickedPart)
        return *shownPart + QStringLiteral(" \u00B7 ") + *pickedPart;
    return shownPart ? shownPart : pickedPart;
}

// Not translated, because the buttons' object names are built from it, such as
// "bookMap.filter.focus".
QString SorvelBookMapToolbar::chipIdentifier(BookMapChip chip)
{
    switch (chip) {
    case BookMapChip::all:
        return QStringLiteral("all");
    case BookMapChip::due:
        return QStringLiteral("due");
    case BookMapChip::inFocus:
        return QStringLiteral("focus");
    case BookMapChip::notStarted:
        return QStringLiteral("notStarted");
    case BookMapChip::held:
        return QStringLiteral("held");
    }
    return {};
}

} // namespace sorvel
