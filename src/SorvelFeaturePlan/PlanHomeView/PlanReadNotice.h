#pragma once

#include "SorvelFeaturePlan/PlanReadPresentation.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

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

    // Shows how the newest read went, in place.
    void setPresentation(const PlanReadPresentation& presentation);

    static Kind kind(const PlanReadPresentation& presentation);
    Kind shownKind() const { return kind_; }
    // None unless the notice offers it now.
    SorvelButton* retryButton() const { return kind_ == Kind::couldNotRefresh ? retry_ : nullptr; }

private:
    Kind kind_;
    std::function<void()> onRetry_;
    QVBoxLayout* layout_ = nullptr;
    QList<QWidget*> refreshing_;
    QWidget* callout_ = nullptr;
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
