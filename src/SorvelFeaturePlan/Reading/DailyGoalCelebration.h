#pragma once

#include "SorvelDomain/Plan/PlanTask.h"

#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelButton;
class ThemedText;
struct SubjectPlanSnapshot;

// The celebration of a completion that took the learner across today's target.
struct DailyGoalCelebration {
    qint64 targetMinutes = 0;
    qint64 doneMinutes = 0;
    std::optional<SubjectPlanTask> nextTask{};

    bool operator==(const DailyGoalCelebration&) const = default;

    // Today's minutes of the plan, with the task "Keep going" offers.
    static DailyGoalCelebration of(const SubjectPlanSnapshot& snapshot, std::optional<SubjectPlanTask> nextTask);
    // "<done> / <target> min today".
    QString todayProgressText() const;
    // "+<minutes> min toward today's plan".
    static QString minutesTowardPlanText(qint64 minutes);
};

// The celebration's card, on its own surface.
class DailyGoalCelebrationCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card over the whole reading screen: trophy, "DAILY GOAL", "You hit your target!", today's
// minutes, "Keep going" to the next task (only with one) and "Back to home". Only its buttons
// close it. Its backdrop is a scrim of its own (darker, with a glow), which dims the page on purpose.
class DailyGoalCelebrationView : public SorvelScrim {
    Q_OBJECT
public:
    DailyGoalCelebrationView(std::function<void()> onKeepGoing, std::function<void()> onBackHome,
                             QWidget* parent = nullptr);
    void present(const DailyGoalCelebration& celebration, qint64 taskMinutes);
    SorvelButton* keepGoingButton() const { return keepGoing_; }
    SorvelButton* backHomeButton() const { return backHome_; }
    QString progressText() const;
    // "+<minutes> min toward today's plan".
    QString towardText() const;
    QString upNextText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedText* progress_;
    ThemedText* toward_;
    ThemedText* upNext_;
    SorvelButton* keepGoing_;
    SorvelButton* backHome_;
    bool prominentHome_ = true;
};

} // namespace sorvel
