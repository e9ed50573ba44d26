#pragma once

#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QWidget>

namespace sorvel {

class DailyStudyTimeControl;
class SorvelSegmentedControl;

// How much the learner studies a day, across all subjects, and on how many days a week: the daily
// study time control over the draft's hours and the study-day segments (3 to 7) over its days. The
// Custom entry stays open while the step that holds the block lives.
class DailyTimeSection : public QWidget {
    Q_OBJECT
public:
    explicit DailyTimeSection(OnboardingStepContext context, QWidget* parent = nullptr);

    void refresh();
    DailyStudyTimeControl* dailyTime() const { return time_; }
    SorvelSegmentedControl* studyDays() const { return days_; }

private:
    OnboardingStepContext context_;
    bool customOpen_ = false;
    DailyStudyTimeControl* time_;
    SorvelSegmentedControl* days_;
};

} // namespace sorvel
