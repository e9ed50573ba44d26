/*
 * Lets the learner set the primary goal date in one of two ways, depending on what the draft
 * holds. refresh() shows the inline calendar when the date lies after today and the button
 * otherwise. A pick in the inline calendar, or "Done" in the sheet the button opens, ends in
 * setGoalDate(), the one place that writes to the draft. Days are always worked out in the
 * context's time zone.
 */
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// Shared by the inline calendar and the sheet's. It comes without a parent, so the caller has to
// place it in a panel or layout that takes it over.
QCalendarWidget* makeCalendar(const QString& title)
{
    auto* calendar = new SorvelCalendar;
    calendar->setAccessibleName(title);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    return calendar;
}

// The inline calendar lies on a scrolling step: the wheel over its days scrolls the step, as it
// does over the rest of the page, rather than turning its months under the pointer. Months turn
// by its arrows and keys.
class WheelScrollsThePage final : public QObject {
public:
    // The calendar is also the parent, so the filter is deleted with it and calendar_ stays valid
    // for as long as events arrive.
    explicit WheelScrollsThePage(QCalendarWidget* calendar) : QObject(calendar), calendar_(calendar) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // For other events this is false and they reach the days as usual. For a wheel event the
        // result of passWheelToPage() decides whether it stops here.
        return event->type() == QEvent::Wheel && passWheelToPage(calendar_, event);
    }

private:
    QCalendarWidget* calendar_;
};
} // namespace

OnboardingGoalDateView::OnboardingGoalDateView(OnboardingStepContext context, const QString& title, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), title_(title)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    heading_ = onboardingLabel(title_, TextStyle::title, Weight::bold, C::textPrimary());
    column->addWidget(heading_);

    calendar_ = makeCalendar(title_);
    calendar_->setObjectName(QStringLiteral("onboarding.goalDate.calendar"));
    // Wheel events over the days go to the viewport of the calendar's inner item view, not to the
    // calendar itself, so the filter has to sit there.
    if (auto* days = calendar_->findChild<QAbstractItemView*>())
        days->viewport()->installEventFilter(new WheelScrollsThePage(calendar_));
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { setGoalDate(context_, calendar_->selectedDate()); });
    inline_ = sorvelPanel(calendar_, 10);
    inline_->setObjectName(QStringLiteral("onboarding.goalDate"));
    column->addWidget(inline_);

    choose_ = new SorvelButton(onboardingText("Choose a date"), SorvelSecondaryButtonStyle{});
    choose_->setObjectName(QStringLiteral("onboarding.goalDate.choose"));
    choose_->setSymbol(QStringLiteral("calendar"));
    choose_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(choose_, &QAbstractButton::clicked, this, &OnboardingGoalDateView::openSheet);
    column->addWidget(choose_);

    column->addWidget(onboardingLabel(onboardingText("If you have no exam, choose the date you want to master this content by."),
                                      TextStyle::footnote, Weight::regular, C::textSecondary()));
    refresh();
}

void OnboardingGoalDateView::setTitle(const QString& title)
{
    // Past this check the new title also serves the next sheet. A sheet already open keeps the
    // heading it was built with.
    if (title == title_)
        return;
    title_ = title;
    heading_->setText(title);
    calendar_->setAccessibleName(title);
}

QDate OnboardingGoalDateView::tomorrow() const
{
    // The moment is turned into the context's zone before its date is taken, because one moment
    // can fall on two dates: midnight on 2 May at UTC+10 is still 14:00 on 1 May in UTC.
    return startOfTomorrow(context_.now(), context_.zone).toTimeZone(context_.zone).date();
}

void OnboardingGoalDateView::refresh()
{
    const OnboardingDraft draft = context_.read();
    const std::optional<QString> key = draft.primaryExamDate();
    // Today itself does not count as set. If today is 10 May, a draft with 10 May shows the
    // button, and one with 11 May shows the calendar.
    const bool dateSet = dateKeyIsAfterToday(key, context_.now(), context_.zone);
    inline_->setVisible(dateSet);
    choose_->setVisible(!dateSet);
    // Both calls below can change the selection and so emit selectionChanged, which is connected
    // to setGoalDate(). Without the blocker, merely showing the draft would write a date into it,
    // even tomorrow's when none was chosen.
    const QSignalBlocker quiet(calendar_);
    calendar_->setMinimumDate(tomorrow());
    const std::optional<QDateTime> day = parseDateKey(key, context_.zone);
    // With no day to read from the key, the hidden calendar rests on tomorrow.
    calendar_->setSelectedDate(day ? day->toTimeZone(context_.zone).date() : tomorrow());
}

void OnboardingGoalDateView::setGoalDate(const OnboardingStepContext& context, QDate day)
{
    if (!day.isValid())
        return;
    // The time is taken once, so the goal and the suggested review date are reckoned from the same
    // moment even if midnight passes in between.
    const QDateTime now = context.now();
    const QString key = formatDateKey(day.startOfDay(context.zone), context.zone);
    context.edit([&](OnboardingDraft& draft) { draft.syncPrimaryGoal(key, now, context.zone); });
    // Read again after the goal is written. A draft with materials is finished here; only one
    // without them also gets a review start date, marked as suggested, and that replaces the date
    // it had.
    if (!context.read().noMaterialsYet)
        return;
    context.edit([](OnboardingDraft& draft) { draft.reviewStartDateIsSuggested = true; });
    context.edit([&](OnboardingDraft& draft) { draft.reviewStartDate = suggestReviewStartDate(key, now, context.zone); });
}

void OnboardingGoalDateView::openSheet()
{
    // A second click while the sheet is open does nothing, so there is at most one sheet.
    if (sheet_)
        return;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* heading = onboardingLabel(title_, TextStyle::headline, Weight::semibold, C::textPrimary());
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* calendar = makeCalendar(title_);
    calendar->setObjectName(QStringLiteral("onboarding.goalDate.sheetCalendar"));
    calendar->setMinimumDate(tomorrow());
    calendar->setSelectedDate(tomorrow());
    column->addWidget(calendar);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* cancel = new SorvelButton(onboardingText("Cancel"), SorvelSecondaryButtonStyle{});
    cancel->setObjectName(QStringLiteral("onboarding.goalDate.cancel"));
    auto* done = new SorvelButton(onboardingText("Done"), SorvelPrimaryButtonStyle{});
    done->setObjectName(QStringLiteral("onboarding.goalDate.done"));
    // Nothing picked yet: the learner confirms a day they chose, not the one shown first.
    done->setEnabled(false);
    row->addWidget(cancel, 1);
    row->addWidget(done, 1);
    column->addLayout(row);
    body->setAccessibleName(title_);
    sheet_ = presentTitledSheet(this, QStringLiteral("onboarding.goalDate.sheet"), QString(), body, {}, SorvelSheetClose::inContent);

    // Connected after the calendar was set to tomorrow, so that first selection does not enable
    // "Done". Both signals are needed: clicking tomorrow, which is already selected, emits clicked
    // but not selectionChanged, while moving by keyboard changes the selection without a click.
    connect(calendar, &QCalendarWidget::selectionChanged, done, [done] { done->setEnabled(true); });
    connect(calendar, &QCalendarWidget::clicked, done, [done] { done->setEnabled(true); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { sheet_.dismiss(); });
    // The day is written before the sheet is dismissed, while the sheet's calendar still exists to
    // be read. "Cancel" only dismisses, so the draft keeps what it had.
    connect(done, &QAbstractButton::clicked, this, [this, calendar, done] {
        if (done->isEnabled())
            setGoalDate(context_, calendar->selectedDate());
        sheet_.dismiss();
    });
    // The keyboard starts in the days, so the learner can move to a date without clicking first.
    calendar->setFocus();
}

// Null while no sheet is open.
QWidget* OnboardingGoalDateView::sheet() const { return sheet_ ? sheet_->sheet() : nullptr; }

} // namespace sorvel

#include "moc_OnboardingGoalDateView.cpp"
