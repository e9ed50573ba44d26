/*
 * Puts the daily study hours and the weekly study days on one column, each control bound to the
 * draft through the step's context. The section keeps no copy of either amount: the bindings read
 * the draft when a control asks, and write a change straight back through edit(). After the draft
 * changes elsewhere, refresh() has the controls read it again.
 */
#include "SorvelFeatureOnboarding/Steps/DailyTimeSection.h"

#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
} // namespace

// The bindings below capture this and reach the draft through context_, so the controls must not
// outlive the section; as its child widgets they don't.
DailyTimeSection::DailyTimeSection(OnboardingStepContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(onboardingLabel(onboardingText("How much can you study a day?"), TextStyle::title, Weight::bold, C::textPrimary()));
    // Two bindings drive this control: the first carries the hours in the draft, the second
    // whether the custom entry is open, which lives in customOpen_ and never reaches the draft.
    time_ = new DailyStudyTimeControl(
        Binding<std::optional<double>>{
            [this] { return std::optional(context_.read().targetStudyHoursPerDay); },
            [this](const std::optional<double>& hours) {
                // An absent amount leaves the draft's, which always has one.
                if (hours)
                    context_.edit([&](OnboardingDraft& draft) { draft.targetStudyHoursPerDay = *hours; });
            },
        },
        Binding<bool>{[this] { return customOpen_; }, [this](const bool& open) { customOpen_ = open; }});
    time_->setObjectName(QStringLiteral("onboarding.dailyTime"));
    column->addWidget(time_);
    column->addWidget(onboardingLabel(onboardingText("Your total for all subjects. We plan up to this much each day. You can change it later."),
                                      TextStyle::footnote, Weight::regular, C::textSecondary()));
    column->addWidget(onboardingLabel(onboardingText("Study days per week"), TextStyle::subheadline, Weight::semibold, C::textPrimary()));
    // The segments come from the domain's list of choices, so a change there reaches this control
    // without an edit here. Each label is the bare number, 5 giving "5".
    QList<qint64> choices(weeklyStudyDayChoices.begin(), weeklyStudyDayChoices.end());
    days_ = SorvelSegmentedControl::make<qint64>(
        choices, [](const qint64& days) { return QString::number(days); },
        Binding<qint64>{[this] { return context_.read().weeklyStudyDays; },
                        [this](const qint64& days) { context_.edit([&](OnboardingDraft& draft) { draft.weeklyStudyDays = days; }); }},
        SorvelSegmentedControl::Appearance::bordered);
    days_->setObjectName(QStringLiteral("onboarding.studyDays"));
    days_->setAccessibleName(onboardingText("Study days per week"));
    column->addWidget(days_);
}

void DailyTimeSection::refresh()
{
    time_->refresh();
    days_->refresh();
}

} // namespace sorvel

#include "moc_DailyTimeSection.cpp"
