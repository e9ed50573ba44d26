#pragma once

#include "SorvelFeaturePlan/PlanReadPresentation.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelButton;

// How the last plan read went, under the day's plan: a quiet refreshing row while a newer plan is
// fetched or built, a callout with "Try again" when the saved plan is shown but could not refresh,
// nothing otherwise.
class PlanReadNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { none, refreshing, couldNotRefresh };

    PlanReadNotice(PlanReadPresentation presentation, std::function<void()> onRetry, QWidget* parent = nullptr);

    static Kind kind(const PlanReadPresentation& presentation);
    Kind shownKind() const { return kind_; }
    SorvelButton* retryButton() const { return retry_; }

private:
    Kind kind_;
    SorvelButton* retry_ = nullptr;
};

// Shown instead of the plan once its exam date has passed: asks the learner to move the date.
class PastAssessmentStateView : public QWidget {
    Q_OBJECT
public:
    explicit PastAssessmentStateView(std::function<void()> onReschedule, QWidget* parent = nullptr);
    SorvelButton* rescheduleButton() const { return reschedule_; }

private:
    SorvelButton* reschedule_ = nullptr;
};

} // namespace sorvel
