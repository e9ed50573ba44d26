/*
 * Builds the sheet's widgets once in the constructor and refills them in render() each time the
 * model emits changed(). The buttons only call the model's confirm() and close(); what follows
 * comes back through that signal. The model is held by a guarded pointer and tested before use, so
 * the sheet can outlive it. The undo toast at the end works differently: it takes its offer and
 * sending state when constructed and has no way to update them.
 */
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::text;
using StatusCardViews::label;

} // namespace

// With no files of the class the whole panel is hidden and its old texts stay unread in place; the
// next count of 1 or more replaces them before they matter.
void AddAllToPlanSheet::ClassRow::set(qint64 count, const QString& titleText, const QString& detailText) const
{
    panel->setVisible(count >= 1);
    if (count < 1)
        return;
    title->setText(titleText);
    detail->setText(detailText);
    // Joins both texts into one name, as in "2 question banks, Practiced as question sets."
    row->setAccessibleName(titleText + QStringLiteral(", ") + detailText);
}

// Returns the panel and the row inside it separately: set() hides the panel, so that its frame
// goes too, but puts the accessible name on the row. The texts start empty and are filled by
// set().
AddAllToPlanSheet::ClassRow AddAllToPlanSheet::classRow(const QString& symbol)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new SymbolView(symbol, [] { return Typography::font(Typography::TextStyle::callout); },
                                Colors::textSecondary());
    icon->setObjectName(symbol);
    // Aligned to the top, so the symbol stays beside the title when the detail takes several
    // lines.
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    ThemedText* title = label(QString(), Typography::TextStyle::subheadline, Colors::textPrimary(), Typography::Weight::semibold);
    ThemedText* detail = label(QString(), Typography::TextStyle::footnote, Colors::textSecondary());
    texts->addWidget(title);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    return {sorvelPanel(row, 10), title, detail, row};
}

// A null model is allowed: nothing is connected, render() returns at once and the buttons do
// nothing.
AddAllToPlanSheet::AddAllToPlanSheet(AddAllToPlanModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the scroll area, so long texts can wrap instead of
    // being cut off sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    confirm_ = new SorvelButton(text("Add to plan", "plan.addAllToPlan.confirm"), SorvelPrimaryButtonStyle{});
    confirm_->setObjectName(QStringLiteral("plan.addAllToPlan.confirm"));
    connect(confirm_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->confirm();
    });
    cancel_ = new SorvelButton(text("Cancel", "plan.addAllToPlan.cancel"), SorvelSecondaryButtonStyle{});
    cancel_->setObjectName(QStringLiteral("plan.addAllToPlan.cancel"));
    // Closing lowers the model's isPresented(); the sheet doesn't hide itself, that is left to
    // whoever shows it.
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->close();
    });
    // Built once and set in place as the model changes: the buttons and the texts stay where they are.
    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    title_ = label(QString(), Typography::TextStyle::headline, Colors::textPrimary());
    title_->setObjectName(QStringLiteral("plan.addAllToPlan.title"));
    body->addWidget(title_);

    checking_ = new QWidget;
    checking_->setObjectName(QStringLiteral("plan.addAllToPlan.checking"));
    auto* line = new QHBoxLayout(checking_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    // Kept in a variable because the line's accessible name has to match the words on screen.
    const QString caption = text("Checking your files…", "plan.addAllToPlan.checking");
    line->addWidget(label(caption, Typography::TextStyle::subheadline, Colors::textSecondary()), 1);
    checking_->setAccessibleName(caption);
    body->addWidget(checking_);

    rows_ = new QWidget;
    rows_->setObjectName(QStringLiteral("plan.addAllToPlan.rows"));
    auto* list = new QVBoxLayout(rows_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    banks_ = classRow(QStringLiteral("checklist"));
    readings_ = classRow(QStringLiteral("book"));
    list->addWidget(banks_.panel);
    list->addWidget(readings_.panel);
    body->addWidget(rows_);

    note_ = label(QString(), Typography::TextStyle::footnote, Colors::textSecondary());
    note_->setObjectName(QStringLiteral("plan.addAllToPlan.note"));
    body->addWidget(note_);

    column_->addWidget(body_);
    column_->addWidget(confirm_);
    column_->addWidget(cancel_);
    // Takes up spare height, so the texts and buttons stay together at the top of a tall sheet.
    column_->addStretch(1);
    if (model_)
        connect(model_, &AddAllToPlanModel::changed, this, &AddAllToPlanSheet::render);
    // The model may have been opened before this sheet existed, so the first state is drawn
    // without waiting for a signal.
    render();
}

// Safe to run any number of times for the same state: the texts are set again and the button's
// content is rebuilt, not added to.
void AddAllToPlanSheet::render()
{
    if (!model_)
        return;
    const qint64 rowCount = model_->rows().size();
    title_->setText(AddAllToPlanTexts::sheetTitle(rowCount));
    const bool checking = model_->checking();
    checking_->setVisible(checking);
    rows_->setVisible(!checking);
    // While the check runs the split can still change, so the class rows stay hidden and keep
    // their old counts. Afterwards 5 rows with 2 banks give 3 readings; with 5 banks the readings
    // count is 0 and that row disappears.
    if (!checking) {
        const qint64 banks = model_->questionBankCount();
        banks_.set(banks, AddAllToPlanTexts::bankCountText(banks), AddAllToPlanTexts::bankHowText(banks));
        const qint64 readings = rowCount - banks;
        readings_.set(readings, AddAllToPlanTexts::readingCountText(readings), AddAllToPlanTexts::readingHowText(readings));
    }
    note_->setText(AddAllToPlanTexts::noteText(rowCount));

    // Mirrors two of the conditions under which the model's confirm() refuses, so a press that
    // would do nothing isn't offered.
    confirm_->setEnabled(!model_->saving() && !model_->checking());
    // The old content is taken off the button before it is deleted, so the button isn't left
    // pointing at a dead widget. This also removes the spinner once saving ends.
    if (QWidget* previous = confirm_->content()) {
        confirm_->setContent(nullptr);
        delete previous;
    }
    if (model_->saving()) {
        auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, Colors::onAccent());
        spinner->setObjectName(QStringLiteral("plan.addAllToPlan.saving"));
        auto* labelRow = new QWidget;
        auto* line = new QHBoxLayout(labelRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        // This stretch and the one after the label share the spare width and keep the spinner and
        // words centred.
        line->addStretch(1);
        line->addWidget(spinner);
        line->addWidget(label(text("Add to plan", "plan.addAllToPlan.confirm"), Typography::TextStyle::subheadline,
                              Colors::onAccent(), Typography::Weight::semibold));
        line->addStretch(1);
        confirm_->setContent(labelRow);
    }
}

// Either the spinner or the button is built, not both. While sending, undoButton() therefore
// returns null and callers have to test it.
AddAllToPlanUndoToast::AddAllToPlanUndoToast(AddAllToPlanUndo undo, bool sending, std::function<void()> onUndo,
                                             QWidget* parent)
    : QWidget(parent)
{
    QWidget* action = nullptr;
    if (sending) {
        action = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
        action->setObjectName(QStringLiteral("plan.addAllToPlan.undoSending"));
    } else {
        undoButton_ = new SorvelButton(text("Undo", "plan.addAllToPlan.undo"), SorvelTextButtonStyle{});
        undoButton_->setObjectName(QStringLiteral("plan.addAllToPlan.undo"));
        // The callback moves into the connection, which lives as long as the button; an empty one
        // is accepted and a click then does nothing.
        connect(undoButton_, &QAbstractButton::clicked, this, [onUndo = std::move(onUndo)] {
            if (onUndo)
                onUndo();
        });
        action = undoButton_;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelToast(undo.message, action));
}

} // namespace sorvel

#include "moc_AddAllToPlanSheet.cpp"
