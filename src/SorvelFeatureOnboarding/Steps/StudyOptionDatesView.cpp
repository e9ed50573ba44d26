/*
 * Shows the chosen study options by subject and edits the dates they share: the goal date, the day
 * readings finish and the daily time. The draft behind in_.context holds all the answers, and the
 * finish day is kept there as reviewStartDate. refresh() copies the draft into the widgets with
 * the date editor's signals blocked, while a change made in the editor goes the other way through
 * setReadingFinish(). The static helpers work out the question and the allowed days from a draft
 * alone.
 */
#include "SorvelFeatureOnboarding/Steps/StudyOptionDatesView.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelFeatureOnboarding/Steps/DailyTimeSection.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The day depends on the zone: 23:30 UTC on 1 March is already 2 March in a zone two hours ahead.
QDate dayOf(const QDateTime& moment, const QTimeZone& zone) { return moment.toTimeZone(zone).date(); }
} // namespace

StudyOptionDatesView::StudyOptionDatesView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("onboarding.studyDates"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    header->addWidget(onboardingLabel(onboardingText("Set up your study plans"), TextStyle::title, Weight::bold, C::textPrimary()));
    header->addWidget(onboardingLabel(onboardingText("Each study option gets its own subject and complete document set. "
                                                     "The dates below apply to all selected options."),
                                      TextStyle::subheadline, Weight::regular, C::textSecondary()));
    subjects_ = new QVBoxLayout;
    subjects_->setSpacing(10);
    header->addLayout(subjects_);
    auto* change = new SorvelButton(onboardingText("Change study options"), SorvelTextButtonStyle{});
    change->setObjectName(QStringLiteral("onboarding.studyOptions.change"));
    connect(change, &QAbstractButton::clicked, this, [this] {
        // Calling an unset std::function throws, so without a handler the button does nothing.
        if (in_.onChangeOptions)
            in_.onChangeOptions();
    });
    header->addWidget(change, 0, Qt::AlignLeading);
    column->addLayout(header);

    goalDate_ = new OnboardingGoalDateView(in_.context, goalQuestion(in_.context.read()));
    column->addWidget(goalDate_);

    auto* finish = new QWidget;
    auto* finishColumn = new QVBoxLayout(finish);
    finishColumn->setContentsMargins(0, 0, 0, 0);
    finishColumn->setSpacing(6);
    auto* finishRow = new QHBoxLayout;
    const QString finishLabel = onboardingText("Finish all readings by");
    finishRow->addWidget(onboardingLabel(finishLabel, TextStyle::subheadline, Weight::semibold, C::textPrimary()), 1);
    readingFinish_ = new QDateEdit;
    readingFinish_->setObjectName(QStringLiteral("onboarding.studyOptions.readingFinish"));
    readingFinish_->setAccessibleName(finishLabel);
    SorvelCalendar::useIn(readingFinish_);
    // dateChanged also fires when code sets the date, not only when the learner does. That is why
    // refresh() blocks the editor's signals before it fills it.
    connect(readingFinish_, &QDateEdit::dateChanged, this, &StudyOptionDatesView::setReadingFinish);
    finishRow->addWidget(readingFinish_);
    finishColumn->addLayout(finishRow);
    suggestion_ = onboardingLabel(onboardingText("Suggested: a fifth of your runway is kept for review. Change it if you like."),
                                  TextStyle::footnote, Weight::regular, C::textSecondary(), QStringLiteral("onboarding.studyOptions.suggested"));
    finishColumn->addWidget(suggestion_);
    // The panel around the row and its hint is kept as a member, so refresh() can hide both
    // together when there is no day to choose.
    finishPanel_ = sorvelPanel(finish, 16);
    column->addWidget(finishPanel_);

    dailyTime_ = new DailyTimeSection(in_.context);
    column->addWidget(dailyTime_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    refresh();
}

QString StudyOptionDatesView::goalQuestion(const OnboardingDraft& draft)
{
    // One selection, or none, asks for the exam; from two on the wording is the target date, as
    // one date then serves several options.
    return draft.studyOptionSelections.size() >= 2 ? onboardingText("When is your target date?") : onboardingText("When is your exam?");
}

std::optional<std::pair<QDate, QDate>> StudyOptionDatesView::readingFinishRange(const OnboardingDraft& draft, const QDateTime& now,
                                                                                const QTimeZone& zone)
{
    // Both ends are allowed days. With today 10 May, an exam on 20 May gives 11 to 20 May and one
    // on 11 May leaves that single day. An exam on 10 May gives no range, and neither does a
    // missing exam date.
    const QDate lower = dayOf(startOfTomorrow(now, zone), zone);
    const std::optional<QDateTime> exam = parseDateKey(draft.primaryExamDate(), zone);
    if (!exam)
        return std::nullopt;
    const QDate upper = dayOf(*exam, zone);
    if (upper < lower)
        return std::nullopt;
    return std::pair{lower, upper};
}

void StudyOptionDatesView::setReadingFinish(QDate day)
{
    // The same zone is used to find the start of the day and to write the key. With two zones the
    // key could name a neighbouring day: midnight on 5 June two hours ahead of UTC is still 4 June
    // in UTC.
    const QString key = formatDateKey(day.startOfDay(in_.context.zone), in_.context.zone);
    in_.context.edit([&](OnboardingDraft& draft) { draft.reviewStartDate = key; });
    // A day the learner picked is no longer the suggested one; clearing the flag makes the next
    // refresh() hide the hint.
    in_.context.edit([](OnboardingDraft& draft) { draft.reviewStartDateIsSuggested = false; });
}

void StudyOptionDatesView::refresh()
{
    const OnboardingDraft draft = in_.context.read();
    const QDateTime now = in_.context.now();
    QStringList subjects;
    for (const OnboardingStudySelection& selection : draft.studyOptionSelections)
        subjects << selection.option.subjectName;
    // The labels are rebuilt only when the names or their order changed, so an ordinary refresh
    // leaves them in place.
    if (subjects != shownSubjects_) {
        shownSubjects_ = subjects;
        // takeAt() hands over the layout item, and deleting the item doesn't delete its widget, so
        // both are deleted here. The loop ends when the emptied layout returns null.
        while (QLayoutItem* item = subjects_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& subject : subjects)
            subjects_->addWidget(onboardingLabel(subject, TextStyle::headline, Weight::semibold, C::textPrimary(),
                                                 QStringLiteral("onboarding.studyOptions.subject")));
    }
    goalDate_->setTitle(goalQuestion(draft));
    goalDate_->refresh();

    const auto range = readingFinishRange(draft, now, in_.context.zone);
    finishPanel_->setVisible(range.has_value());
    if (range) {
        // Setting the range can move the current date and setting the date changes it. Unblocked,
        // either would run setReadingFinish(), store a day the learner never picked and clear the
        // suggested flag.
        const QSignalBlocker quiet(readingFinish_);
        // The range goes first, because the editor holds its date within the range in force and
        // the old one might not admit the new day.
        readingFinish_->setDateRange(range->first, range->second);
        const std::optional<QDateTime> chosen = parseDateKey(draft.reviewStartDate, in_.context.zone);
        // Without a stored day the editor shows the first allowed one, but the draft stays unset
        // until the learner changes it.
        readingFinish_->setDate(chosen ? dayOf(*chosen, in_.context.zone) : range->first);
    }
    suggestion_->setVisible(draft.reviewStartDateIsSuggested);
    // The section shows only if the answers worked out from the draft contain a study budget; it
    // is refreshed even while hidden, so it is up to date when it appears.
    dailyTime_->setVisible(draft.makeAnswers(now, in_.context.zone).studyBudget.has_value());
    dailyTime_->refresh();
}

} // namespace sorvel

#include "moc_StudyOptionDatesView.cpp"
