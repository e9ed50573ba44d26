#pragma once

#include <QWidget>

namespace sorvel {

class MotionTimeline;

// One capsule per step sharing the width, those up to the current step filled; the fill moves to a
// new step over 0.2 s.
class OnboardingProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingProgressBar(QWidget* parent = nullptr);

    void setSteps(int currentStep, int totalSteps);
    int currentStep() const { return current_; }
    int totalSteps() const { return total_; }
    // Whether the capsule at `index` is drawn filled (once the move has arrived).
    bool isFilled(int index) const { return index <= current_; }

    QSize sizeHint() const override { return {200, 4}; }
    QSize minimumSizeHint() const override { return {0, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int current_ = 0;
    int total_ = 0;
    MotionTimeline* fill_;
};

} // namespace sorvel
