/*
 * Shows today's tasks across subjects as a keyed list that is updated in place. setModel turns the
 * model into lines, each a task or the divider, and hands them to the keyed box, which gets a new
 * TodayAcrossRow for a new task and calls set on one that stays. The rows point at the card's
 * inputs_, so their menu and start button reach the card's callbacks with the row as last set. The
 * footnotes are made when first needed and afterwards only shown or hidden.
 */
#include "SorvelFeatureDashboard/Cards/TodayAcrossCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/LatePart.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardMenuButton.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

using DashboardText::localized;
using DashboardText::fontOf;

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using T::TextStyle;
using T::Weight;

namespace {

// The left margin of 16 is the same as the rows' own, so the note starts where their text does.
ThemedText* footnote(const QString& text, const QString& name, QWidget* parent)
{
    auto* note = new ThemedText(text, [] { return T::caption().font(); }, C::textSecondary(), parent);
    note->setObjectName(name);
    note->setContentsMargins(16, 6, 16, 6);
    return note;
}

} // namespace

// One task's row, its parts made once and set from the row it shows.
class TodayAcrossRow : public QWidget {
public:
    // Builds the lasting parts with empty text and leaves the filling to set at the end, so the
    // first fill and later updates take one path. The object names come from taskId_, which is
    // fixed here, so a row must keep to one task for its whole life; the card's task keys see to
    // that. inputs is kept as a pointer and has to outlive the row.
    TodayAcrossRow(const TodayAcrossModel::Row& row, const TodayAcrossCard::Inputs* inputs, QWidget* parent)
        : QWidget(parent), inputs_(inputs), taskId_(row.item.taskId)
    {
        setObjectName(QStringLiteral("dashboard.today.row.") + taskId_);
        // The 44 of the check or the start button plus the margins of 6 above and below come to
        // exactly 56, so a change of status does not alter this minimum.
        setMinimumHeight(56);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 6, 8, 6);
        line->setSpacing(12);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        top_ = new QHBoxLayout;
        top_->setSpacing(6);
        subject_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), this);
        subject_->setObjectName(QStringLiteral("dashboard.today.subject.") + taskId_);
        subject_->setMaximumLines(1);
        top_->addWidget(subject_, 1);
        carried_ = SorvelLatePart<ThemedText>(top_, [id = taskId_](QWidget* parent) {
            auto* carried = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary(), parent);
            carried->setObjectName(QStringLiteral("dashboard.today.carried.") + id);
            carried->setWrap(false);
            return carried;
        });
        texts->addLayout(top_);
        title_ = new ThemedText(QString(), fontOf(TextStyle::callout, Weight::semibold), C::textPrimary(), this);
        title_->setObjectName(QStringLiteral("dashboard.today.title.") + taskId_);
        title_->setMaximumLines(2);
        texts->addWidget(title_);
        // Only the text column has a stretch factor: it takes the spare width, while the minutes
        // and the controls after it keep their own size.
        line->addLayout(texts, 1);

        minutes_ = new ThemedText(QString(), fontOf(TextStyle::footnote, Weight::semibold), C::textSecondary(), this);
        minutes_->setObjectName(QStringLiteral("dashboard.today.minutes.") + taskId_);
        minutes_->setWrap(false);
        line->addWidget(minutes_);

        // Decided once, when the row is built: without onAsk there is no menu button and menu_
        // stays null, which set checks before naming it.
        if (inputs_->onAsk) {
            menu_ = makeDashboardMenuButton(
                QStringLiteral("plan.task.menu.") + taskId_, QString(), TextStyle::footnote,
                [this](QMenu* menu) {
                    QAction* ask = menu->addAction(localized("Ask about this task", "planPanel.task.ask"));
                    ask->setObjectName(QStringLiteral("plan.task.ask.") + taskId_);
                    // row_ is read when the action fires, not when the menu is built, so onAsk
                    // receives the task as it was last set.
                    connect(ask, &QAction::triggered, this, [this] { inputs_->onAsk(row_); });
                },
                this);
            line->addWidget(menu_);
        }

        // One of the three shows at a time: each is made when it first does.
        check_ = SorvelLatePart<SymbolView>(line, [id = taskId_](QWidget* parent) {
            auto* check = new SymbolView(QStringLiteral("checkmark"), fontOf(TextStyle::footnote, Weight::bold), C::accentText(), parent);
            check->setObjectName(QStringLiteral("dashboard.today.done.") + id);
            // The symbol has no text of its own, so the name is what tells a screen reader that
            // the task is done.
            check->setAccessibleName(localized("Done today"));
            check->setFixedSize(44, 44);
            return check;
        });
        skipped_ = SorvelLatePart<ThemedText>(line, [id = taskId_](QWidget* parent) {
            auto* skipped = new ThemedText(localized("Skipped"), [] { return T::footnote().font(); }, C::textSecondary(), parent);
            skipped->setObjectName(QStringLiteral("dashboard.today.skipped.") + id);
            skipped->setWrap(false);
            skipped->setMinimumHeight(44);
            skipped->setAlignment(Qt::AlignCenter);
            return skipped;
        });
        // This maker captures the row itself and not just the id, because the click needs inputs_
        // and the current row_. The button's accessible name is left to set, since the title can
        // change.
        start_ = SorvelLatePart<SorvelButton>(line, [this](QWidget* parent) {
            auto* start = new SorvelButton(QString(), [](const SorvelButton&) {
                ButtonLook look;
                look.textStyle = TextStyle::footnote;
                look.weight = Weight::bold;
                look.labelColor = C::accentText();
                look.fixedSize = QSizeF(44, 44);
                look.fill = C::accentTint();
                look.shape = SorvelShape::circle();
                look.padding = QMarginsF(4, 4, 4, 4);
                return look;
            }, parent);
            start->setSymbol(QStringLiteral("play.fill"));
            start->setObjectName(QStringLiteral("dashboard.today.start.") + taskId_);
            connect(start, &QAbstractButton::clicked, this, [this] {
                if (inputs_->onStart)
                    inputs_->onStart(row_);
            });
            return start;
        });
        set(row);
    }

    // Brings every part in line with the given row. An equal row returns at once, except on the
    // first call, when row_ is only default-built and may not be compared with. Until row_ is
    // assigned further down it still holds the former values, which the lane test needs.
    void set(const TodayAcrossModel::Row& row)
    {
        const bool first = !shown_;
        if (!first && row == row_)
            return;
        const PlannerTodayItem& item = row.item;
        // The chip shows no control: one of another lane takes its place.
        if (first || item.lane != row_.item.lane) {
            auto* chip = new PlanLaneChip(item.lane, this);
            if (lane_) {
                // replaceWidget returns the old layout item, which the caller must delete, and
                // leaves the old chip alive. The chip is therefore removed separately, once
                // control is back in the event loop.
                delete top_->replaceWidget(lane_, chip);
                lane_->deleteLater();
            } else {
                // On the first call the subject is already in the layout, so the chip has to be
                // inserted at the front to stand before it.
                top_->insertWidget(0, chip);
            }
            lane_ = chip;
        }
        row_ = row;
        shown_ = true;
        subject_->setText(item.subjectTitle);
        const std::optional<QString> carried = row.carriedFrom ? TodayAcrossModel::carriedLabel(*row.carriedFrom) : std::nullopt;
        // The text is written after setShown because the label may only just have been made, and
        // it is made empty.
        if (ThemedText* shown = carried_.setShown(carried.has_value()))
            shown->setText(*carried);
        const bool done = item.status.value == PlanTaskStatusCase::done;
        title_->setText(item.title);
        // Font and colour are set for both cases, so a task that goes from done back to open loses
        // its done look.
        title_->setFontSource(fontOf(TextStyle::callout, Weight::semibold, done));
        title_->setColor(done ? C::textSecondary() : C::textPrimary());
        minutes_->setText(TodayAcrossModel::minutesLabel(item.minutes));
        if (menu_)
            menu_->setAccessibleName(localized("More options for %1", "planPanel.task.menu").arg(item.title));
        const bool skipped = item.status.value == PlanTaskStatusCase::skipped;
        // A status is a single value, so done and skipped cannot both hold. Any status other than
        // these two gets the start button, and exactly one of the three parts shows.
        check_.setShown(done);
        skipped_.setShown(skipped);
        if (SorvelButton* start = start_.setShown(!done && !skipped))
            start->setAccessibleName(localized("Start: %1").arg(item.title));
    }

private:
    // The address of the card's own member. It stays the same through setModel, which assigns only
    // the model inside it, so the callbacks remain reachable.
    const TodayAcrossCard::Inputs* inputs_;
    QString taskId_;
    TodayAcrossModel::Row row_;
    bool shown_ = false;
    QHBoxLayout* top_;
    // Null until the first set, which tells that call to insert the chip rather than replace one.
    QWidget* lane_ = nullptr;
    ThemedText* subject_;
    SorvelLatePart<ThemedText> carried_;
    ThemedText* title_;
    ThemedText* minutes_;
    QWidget* menu_ = nullptr;
    SorvelLatePart<SymbolView> check_;
    SorvelLatePart<ThemedText> skipped_;
    SorvelLatePart<SorvelButton> start_;
};

TodayAcrossCard::TodayAcrossCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("dashboard.today"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* trailing = new QWidget(this);
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    // The "…" draws nothing round itself at rest: the time keeps clear of the ring round it.
    trailingRow->setSpacing(KeyboardConventions::ringReach());
    meta_ = new ThemedText(QString(), fontOf(TextStyle::footnote, Weight::semibold), C::textSecondary(), trailing);
    meta_->setObjectName(QStringLiteral("dashboard.today.meta"));
    meta_->setWrap(false);
    trailingRow->addWidget(meta_, 0, Qt::AlignVCenter);
    // Kept in a local because the button has a second use below: it takes the keyboard when the
    // list runs empty.
    QWidget* menu = makeDashboardMenuButton(
        QStringLiteral("dashboard.today.menu"), localized("More options for Today"), TextStyle::body,
        [this](QMenu* menu) {
            QAction* budget = menu->addAction(localized("Daily time across subjects…"));
            budget->setObjectName(QStringLiteral("dashboard.today.budget"));
            connect(budget, &QAction::triggered, this, [this] {
                // Tested when the entry is chosen, so the menu has the same entry whether or not
                // the callback was given.
                if (inputs_.onDailyTime)
                    inputs_.onDailyTime();
            });
        },
        trailing);
    trailingRow->addWidget(menu, 0, Qt::AlignVCenter);
    column->addWidget(new SorvelSectionHeader(localized("Today"), trailing, this));

    group_ = new SorvelRowGroup(std::nullopt, this);
    rows_ = new SorvelKeyedBox(Qt::Vertical, group_);
    // With no task left that takes the keyboard, the card's own menu.
    rows_->setEmptyStop(menu);
    column->addWidget(group_);
    // Fills the new card the same way as a later update. The model passed is the card's own, so
    // the first assignment in setModel assigns it to itself.
    setModel(inputs_.model);
}

// Makes the note the first time it is wanted, then only changes its visibility. part refers to the
// card's member, so the new pointer is stored there and make does not run again. A note that was
// never wanted stays null.
void TodayAcrossCard::note(ThemedText*& part, bool shown, const std::function<ThemedText*()>& make)
{
    if (shown && !part)
        part = make();
    if (part)
        part->setVisible(shown);
}

// Can be called with each new model: the notes come first, then the lines, and last the group's
// order, which needs to know which notes exist by then.
void TodayAcrossCard::setModel(const TodayAcrossModel& model)
{
    inputs_.model = model;
    meta_->setText(TodayAcrossModel::plannedLabel(model.planned, model.cap));
    note(anyOrder_, model.anyOrder, [this] {
        return footnote(localized("Any order. Skipping one blocks nothing."), QStringLiteral("dashboard.today.anyOrder"), group_);
    });
    note(truncated_, model.truncated, [this] {
        return footnote(localized("Some subjects are not in this list. Open them below."), QStringLiteral("dashboard.today.truncated"), group_);
    });
    // The tasks keyed by task, the divider before the first task past the cap: a task that stays
    // is set in place, and the keyboard on one that goes goes on to the row in its place.
    // Each line is a task, or the divider (none).
    using Line = std::optional<TodayAcrossModel::Row>;
    QList<Line> lines;
    // One place more than there are tasks, for the divider.
    lines.reserve(model.rows.size() + 1);
    bool cutPlaced = false;
    for (const TodayAcrossModel::Row& row : model.rows) {
        // exchange runs only for a row marked as starting the overflow and gives false the first
        // time, so further marked rows add no second divider and the "cut" key stays unique. Rows
        // A, B and a marked C become A, B, divider, C.
        if (row.startsOverflow && !std::exchange(cutPlaced, true))
            lines.append(std::nullopt);
        lines.append(row);
    }
    // The "task:" prefix keeps a task whose id happens to be "cut" apart from the divider. It also
    // lets the updater at the end read the line without a test: a TodayAcrossRow is made only for
    // a line that holds a task, and its key never stands for the divider.
    rows_->setRows(
        lines, [](const Line& line) -> QString { return line ? QStringLiteral("task:") + line->item.taskId : QStringLiteral("cut"); },
        [this](const Line& line) -> QWidget* {
            if (line)
                return new TodayAcrossRow(*line, &inputs_, rows_);
            auto* cut = new ThemedText(localized("If you have more time"), fontOf(TextStyle::caption, Weight::bold), C::textSecondary(), rows_);
            cut->setObjectName(QStringLiteral("dashboard.today.cut"));
            cut->setContentsMargins(16, 6, 16, 6);
            // The divider is an ordinary label, so the description is what marks it as a heading
            // for assistive tools.
            cut->setAccessibleDescription(localized("Heading"));
            return cut;
        },
        SorvelKeyedPiece::updateByType([](TodayAcrossRow& row, const Line& line) { row.set(*line); }));
    // The list comes first and the notes follow in a fixed order. A note that is hidden at present
    // stays in the order; only one that was never made is left out.
    QList<QWidget*> order{rows_};
    for (ThemedText* line : {anyOrder_, truncated_})
        if (line)
            order << line;
    group_->setRows(order);
}

} // namespace sorvel

#include "moc_TodayAcrossCard.cpp"
