/*
 * Shows the day's minutes and progress bar in a lead, with the host's widget below it. The
 * constructor and setGlance() use the same two static functions, so value and tone follow one
 * rule.
 */
#include "SorvelFeaturePlan/TaskList/TodayPlanCard.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"

#include <QVBoxLayout>

namespace sorvel {

TodayPlanCard::TodayPlanCard(Glance glance, QWidget* doneToday, QWidget* parent) : QWidget(parent), doneToday_(doneToday)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* bar = new SorvelProgressBar(progressValue(glance.minutesDone, glance.minutesPlanned), progressTone(glance.today));
    lead_ = new PlanPeekLead(glance.minutesText, glance.progressLine, bar, this);
    stack->addWidget(lead_);
    // doneToday may be null; the card then consists of the lead alone.
    if (doneToday_)
        stack->addWidget(doneToday_);
}

void TodayPlanCard::setGlance(const Glance& glance)
{
    lead_->titleText()->setText(glance.minutesText);
    // The lead may have no detail text, and the progress line is then not shown.
    if (lead_->detailText())
        lead_->detailText()->setText(glance.progressLine);
    lead_->progressBar()->setValue(progressValue(glance.minutesDone, glance.minutesPlanned));
    lead_->progressBar()->setTone(progressTone(glance.today));
}

// 30 of 60 gives 0.5, 90 of 60 gives 1.5, and 5 of 0 gives 5.0 instead of a division by zero.
double TodayPlanCard::progressValue(qint64 minutesDone, qint64 minutesPlanned)
{
    return double(minutesDone) / double(minutesPlanned < 2 ? 1 : minutesPlanned);
}

// A target of 0 keeps the brand tone even though nothing remains, so a day without a target does
// not look finished.
SorvelProgressBar::Tone TodayPlanCard::progressTone(const SubjectPlanSnapshot::Today& today)
{
    return today.remainingEffortPoints <= 0 && today.targetEffortPoints > 0 ? SorvelProgressBar::Tone::done
                                                                            : SorvelProgressBar::Tone::brand;
}

} // namespace sorvel

#include "moc_TodayPlanCard.cpp"
