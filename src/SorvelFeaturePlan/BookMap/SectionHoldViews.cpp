/*
 * Shows the controls that bury, suspend or date a section, and the line that reports or undoes it.
 * SectionHoldActions owns the buttons; its menu and its date sheet both end in run(), which looks
 * the section up again and passes the action to the holds view model. Changes in that model come
 * back through refresh(), which updates the buttons and rebuilds the line beneath them when its
 * state differs. The menu, sheet and toast classes keep no link to the model and report through
 * the callbacks they are given.
 */
#include "SorvelFeaturePlan/BookMap/SectionHoldViews.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Buttons/SorvelMenuButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Foundation/PartChange.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString holdTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("SectionHolds", text, comment);
}

// Knows the counts 1 and 3; any other number reads as "Next week". A new count among the target's
// bury choices needs its own label here.
QString dayCountLabel(qint64 days)
{
    if (days == 1)
        return holdTr("Tomorrow");
    if (days == 3)
        return holdTr("In 3 days");
    return holdTr("Next week");
}

} // namespace

// ---- date sheet ----

SectionDateSheet::SectionDateSheet(SectionDatePick pick, const SectionHoldTarget& target,
                                   std::function<void(const QString&)> onPick, std::function<void()> onClose,
                                   const QDateTime& now, QWidget* parent)
    : QWidget(parent)
    , range_(SectionDateRange::make(pick, target, now))
    , onPick_(std::move(onPick))
    , onClose_(std::move(onClose))
    , calendar_(new SorvelCalendar(this))
{
    // The range was worked out once, in the initialiser list, from the target and time passed in.
    // It does not follow later changes while the sheet is open.
    setObjectName(QStringLiteral("map.date.content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(footnoteLabel(pick == SectionDatePick::bury ? holdTr("It stays out of your plan until then.")
                                                             : holdTr("Its readings and quizzes go first until then."), QString(), this));
    calendar_->setObjectName(QStringLiteral("map.date.picker"));
    calendar_->setAccessibleName(holdTr("Pick a date"));
    calendar_->setDateRange(range_.lower, range_.upper);
    // make() has already clamped this day into the range set on the line above.
    calendar_->setSelectedDate(range_.firstDay);
    SorvelCalendar::markLanding(calendar_);
    layout->addWidget(calendar_);
    // At most one of the two notes appears, since this flag is set only for a bury and the other
    // only for a finish-by day. That is why they can share an object name.
    if (range_.cappedByReviewStart) {
        auto* note = footnoteLabel(holdTr("Start dates stop at your review start. Suspend to keep it out longer."), QString(), this);
        note->setObjectName(QStringLiteral("map.date.capped"));
        layout->addWidget(note);
    }
    // Why the last days cannot be picked.
    if (range_.cappedByExam) {
        auto* note = footnoteLabel(holdTr("Finish-by days run up to your exam on %1.")
                                       .arg(LocaleText::shortDate(range_.upper)),
                                   QString(), this);
        note->setObjectName(QStringLiteral("map.date.capped"));
        layout->addWidget(note);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new SorvelButton(holdTr("Cancel"), SorvelSecondaryButtonStyle{}, this);
    cancel->setObjectName(QStringLiteral("map.date.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    auto* saveButton = new SorvelButton(holdTr("Save"), SorvelPrimaryButtonStyle{}, this);
    saveButton->setObjectName(QStringLiteral("map.date.save"));
    saveButton->setDefault(true);
    connect(saveButton, &QAbstractButton::clicked, this, &SectionDateSheet::save);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    layout->addStretch();
}

QString SectionDateSheet::title(SectionDatePick pick, const SectionHoldTarget& target)
{
    const QString name = target.name();
    return pick == SectionDatePick::bury ? holdTr("Start %1 on").arg(name) : holdTr("Finish %1 by").arg(name);
}

void SectionDateSheet::save()
{
    const QString key = SectionDateRange::dayKey(calendar_->selectedDate());
    // The pick is reported before the sheet is closed, because closing dismisses the sheet that
    // holds this widget.
    if (onPick_)
        onPick_(key);
    if (onClose_)
        onClose_();
}

// ---- menu ----

void SectionHoldMenu::populate(QMenu* menu, const SectionHoldTarget& target,
                               const std::function<void(const SectionHoldAction&)>& onAction,
                               const std::function<void()>& onPickStart)
{
    // The entries are chosen from the state at this moment and do not change afterwards, so the
    // caller has to fill the menu again each time it opens.
    const SetFileSchedule schedule = target.schedule();
    const bool buriedAhead = target.isBuriedIntoFuture();
    // Each connection is tied to the top menu, even for entries of the submenu. The action is
    // returned so that the caller can turn it off.
    auto add = [&](QMenu* into, const QString& text, const QString& name, std::function<void()> call) {
        QAction* action = into->addAction(text);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, menu, std::move(call));
        return action;
    };
    // A suspended section gets no bury entries; it has to be resumed first.
    if (!schedule.isSuspended) {
        QMenu* bury = menu->addMenu(buriedAhead ? holdTr("Change date…") : holdTr("Bury"));
        bury->setObjectName(QStringLiteral("map.hold.bury"));
        // The submenu and the entry that opens it are separate objects, so both get the name.
        bury->menuAction()->setObjectName(QStringLiteral("map.hold.bury"));
        bury->addSection(holdTr("Bury until"));
        // A choice of 3 days reads "In 3 days — " and its date, and is named "map.hold.bury.3".
        // The day is copied into the callback because `choice` is gone by the time the entry is
        // clicked.
        for (const SectionBuryChoice& choice : target.buryChoices())
            add(bury, dayCountLabel(choice.days) + QStringLiteral(" — ") + target.dateLabel(choice.day),
                QStringLiteral("map.hold.bury.%1").arg(choice.days), [onAction, day = choice.day] {
                    onAction(SectionHoldAction::bury(day));
                });
        // Holds a day only when no start date fits. The picker entry is then turned off, and a
        // disabled line below it gives the reason.
        const auto limit = target.buryLimitIfNoneFits();
        add(bury, holdTr("Start on…"), QStringLiteral("map.hold.bury.pick"), onPickStart)->setEnabled(!limit);
        if (limit)
            bury->addAction(holdTr("No start date fits: it must be after today and no later than %1.")
                                .arg(target.dateLabel(*limit)))
                ->setEnabled(false);
        // Disabled because it is a line of information and not a choice.
        bury->addAction(holdTr("Comes back at 4:00 AM, the study-day start."))->setEnabled(false);
    }
    // Exactly one of the three entries is added. Suspension is tested first, so a section both
    // suspended and buried offers "Resume", not "Unbury".
    if (schedule.isSuspended)
        add(menu, holdTr("Resume"), QStringLiteral("map.hold.resume"), [onAction] { onAction(SectionHoldAction::resume()); });
    else if (buriedAhead)
        add(menu, holdTr("Unbury"), QStringLiteral("map.hold.unbury"), [onAction] { onAction(SectionHoldAction::unbury()); });
    else
        add(menu, holdTr("Suspend"), QStringLiteral("map.hold.suspend"),
            [onAction] { onAction(SectionHoldAction::suspend()); });
    // Stands outside the tests above, so a suspended section can have its dates cleared too.
    if (schedule.finishBy || buriedAhead)
        add(menu, holdTr("Clear dates"), QStringLiteral("map.hold.clear"),
            [onAction] { onAction(SectionHoldAction::clearDates()); });
}

// ---- undo toast ----

SectionHoldUndoToast::SectionHoldUndoToast(const SectionHoldUndo& undo, bool sending, std::function<void()> onUndo,
                                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map.hold.undoToast"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* message = footnoteLabel(undo.message, QString(), this);
    message->setObjectName(QStringLiteral("map.hold.undoMessage"));
    layout->addWidget(message, 1);
    // Without a control, which happens when the hold has no inverse and nothing is being sent, the
    // message stands alone.
    if (QWidget* shown = control(undo, sending, std::move(onUndo)))
        layout->addWidget(shown);
}

QWidget* SectionHoldUndoToast::control(const SectionHoldUndo& undo, bool sending, std::function<void()> onUndo)
{
    // Tested before the inverse, so progress shows for as long as the undo is being sent and it
    // cannot be clicked a second time.
    if (sending) {
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("map.hold.undoProgress"));
        // Minimum and maximum both 0 make Qt show a busy bar without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(48);
        return progress;
    }
    if (!undo.inverse)
        return nullptr;
    auto* button = new SorvelButton(holdTr("Undo"), SorvelTextButtonStyle{});
    button->setObjectName(QStringLiteral("map.hold.undo"));
    QObject::connect(button, &QAbstractButton::clicked, button, [onUndo = std::move(onUndo)] {
        if (onUndo)
            onUndo();
    });
    return button;
}

// ---- actions ----

SectionHoldActions::SectionHoldActions(SectionHoldsViewModel* holds, SectionMapSelection selection,
                                       QList<CoverageUnitsFile> files, SetFileStudyCalendar calendar,
                                       bool finishByAllowed, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent)
    , holds_(holds)
    , selection_(std::move(selection))
    , files_(std::move(files))
    , calendar_(std::move(calendar))
    , finishByAllowed_(finishByAllowed)
    , clock_(std::move(clock))
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("map.holdActions"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    // Has to come before refresh(), which uses the row, the Hold button and the line's slot made
    // there.
    build();
    onPartChanged(
        holds, this,
        [holds] {
            // The parts of the model that this view watches. State that refresh() or refreshLine()
            // newly depends on must be added here, or a change to it will not update the view.
            return std::tuple(holds->saving(), holds->undo(), holds->undoSending(), holds->toast(), holds->sources(),
                              holds->isGateMissing());
        },
        [this] { refresh(); });
    refresh();
}

// The target is looked up when the action runs, not when the menu or sheet opened, so the action
// applies to the section as it is now. If there is no target any more, nothing is sent.
void SectionHoldActions::run(const SectionHoldAction& action)
{
    if (!holds_)
        return;
    if (const auto target = holds_->target(selection_, files_, calendar_))
        holds_->apply(action, *target);
}

void SectionHoldActions::openDateSheet(SectionDatePick pick)
{
    if (!holds_)
        return;
    const auto target = holds_->target(selection_, files_, calendar_);
    if (!target)
        return;
    // One date sheet at a time: another pick takes the place of the one up.
    dateSheet_.end();
    // The content reports the day and asks to be closed through these two callbacks. They use
    // dateSheet_, which is assigned only below; that works because they run on a later click, not
    // during construction.
    auto* content = new SectionDateSheet(
        pick, *target,
        [this, pick](const QString& day) {
            // The same sheet serves both dates, so the pick it was opened with decides which
            // action the day becomes.
            run(pick == SectionDatePick::bury ? SectionHoldAction::bury(day) : SectionHoldAction::finishBy(day));
        },
        [this] { dateSheet_.dismiss(); }, clock_->now());
    dateContent_ = content;
    dateSheet_ = presentTitledSheet(this, QStringLiteral("map.date"), SectionDateSheet::title(pick, *target), content, {},
                                    SorvelSheetClose::inContent);
}

void SectionHoldActions::build()
{
    row_ = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    // Without finish-by days the button is not made at all, which is why refresh() tests date_
    // before using it.
    if (finishByAllowed_) {
        date_ = new SorvelButton(holdTr("Set a date", "Map sheet action: a finish-by date for this section"),
                                 SorvelSecondaryButtonStyle{}, row_);
        date_->setSymbol(QStringLiteral("calendar.badge.clock"));
        date_->setObjectName(QStringLiteral("map.action.date"));
        connect(date_, &QAbstractButton::clicked, this, [this] { openDateSheet(SectionDatePick::finishBy); });
        // Off while a write runs: the row holds the keyboard for it meanwhile.
        KeyboardConventions::keepKeyboardWhileOff(date_);
        rowLayout->addWidget(date_);
    }
    hold_ = new SorvelMenuButton(holdTr("Hold", "Map sheet menu: bury or suspend this section"), SorvelSecondaryButtonStyle{},
                                 row_);
    hold_->setSymbol(QStringLiteral("pause.circle"));
    hold_->setObjectName(QStringLiteral("map.action.hold"));
    KeyboardConventions::keepKeyboardWhileOff(hold_);
    menu_ = hold_->menu();
    menu_->setObjectName(QStringLiteral("map.hold.menu"));
    // Filled anew each time it opens, so its entries match the section's present state. With no
    // target it stays empty.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        menu_->clear();
        if (const auto target = holds_ ? holds_->target(selection_, files_, calendar_) : std::nullopt)
            SectionHoldMenu::populate(
                menu_, *target,
                [this](const SectionHoldAction& a) {
                    // Once the menu is done with the key or click that chose the entry: the write
                    // turns Hold off, and the menu, Hold's own, with it.
                    QMetaObject::invokeMethod(this, [this, a] { run(a); }, Qt::QueuedConnection);
                },
                [this] { openDateSheet(SectionDatePick::bury); });
    });
    rowLayout->addWidget(hold_);
    rowLayout->addStretch();
    layout_->addWidget(row_);
    // The Undo line and the hold's notice take a line kept for them under the buttons: the sheet
    // rests on the window's bottom edge, and a line that came would raise its top and everything
    // on it, and drop them again as it went.
    lineSlot_ = new QWidget(this);
    auto* slot = new QVBoxLayout(lineSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    // A throwaway button gives the height to keep free, so the space follows the style and font of
    // the real Undo button.
    lineSlot_->setMinimumHeight(SorvelButton(holdTr("Undo"), SorvelTextButtonStyle{}).sizeHint().height());
    layout_->addWidget(lineSlot_);
}

void SectionHoldActions::refresh()
{
    if (!holds_)
        return;
    // Hides just the buttons. The line below has its own slot, so an undo or notice can still show
    // when the section has no target.
    row_->setVisible(holds_->target(selection_, files_, calendar_).has_value());
    // Runs before the buttons are turned off below, because it may hand the keyboard to Hold and a
    // disabled widget cannot take the focus.
    refreshLine();
    // Both kinds of write turn the buttons off, so no second action can start from them while a
    // hold is being saved or its undo sent.
    const bool on = !holds_->saving() && !holds_->undoSending();
    if (date_)
        date_->setEnabled(on);
    hold_->setEnabled(on);
}

void SectionHoldActions::refreshLine()
{
    // Everything the line is drawn from. It is compared with the state last drawn to tell whether
    // the widget can stay.
    const LineState state{holds_->undo(), holds_->undoSending(), holds_->toast()};
    // The line's time runs from when the learner can see it.
    const auto seen = [holds = holds_] {
        if (!holds)
            return;
        // An undo comes before a notice here, in the same order as the line is built below, so the
        // model hears about the one actually on screen.
        if (holds->undo())
            holds->undoShown();
        else
            holds->toastShown();
    };
    // An unchanged line keeps its widget, and with it the keyboard if it is there. A visible one
    // is reported as seen again, as this refresh brings no new showing to report it.
    if (line_ && state == lineState_) {
        if (line_->isVisible())
            seen();
        return;
    }
    // Stored before the widget is replaced, so a later refresh with the same state finds it equal
    // and leaves the new line alone.
    lineState_ = state;
    // Undo that goes with its line (sent, or the notice that replaced it) hands the keyboard to
    // Hold, the control the line told of, before Hold is turned off for the write.
    if (line_ && hold_->isVisible())
        KeyboardConventions::KeyboardBefore(line_).handTo(hold_);
    QWidget* line = nullptr;
    if (const auto& undo = holds_->undo()) {
        // The callbacks hold the model, not this view, and check it first because it may be gone
        // when they run.
        line = new SectionHoldUndoToast(*undo, holds_->undoSending(), [holds = holds_] {
            if (holds)
                holds->sendUndo();
        }, lineSlot_);
        KeyboardConventions::holdWhileReached(line, [holds = holds_](bool held) {
            if (holds)
                holds->holdUndo(held);
        });
    } else if (const auto& toast = holds_->toast()) {
        line = footnoteLabel(*toast, QString(), lineSlot_);
        line->setObjectName(QStringLiteral("map.hold.toast"));
    }
    // The old line goes only now, after the keyboard was handed on above; discarding it first
    // would lose the focus with it.
    if (line_)
        discardWidget(line_);
    line_ = line;
    // With neither undo nor notice there is no line, and the slot keeps its height empty.
    if (line_) {
        // Registered before the line is placed and shown, so that its first appearance is the one
        // reported.
        KeyboardConventions::whenOnScreen(line_, seen);
        lineSlot_->layout()->addWidget(line_);
        // A child given to a parent already on screen is not visible at once, so it is shown here.
        // In a hidden slot it appears together with the slot.
        if (lineSlot_->isVisible())
            line_->show();
    }
}

} // namespace sorvel

#include "moc_SectionHoldViews.cpp"
