#pragma once

#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelButton;

// The notice under the subject header after the plan changed: a check mark, "Plan updated", a
// sentence, and a close button that runs `onDismiss`. It never hides itself; the workspace removes
// it. Each time it is shown it is announced to assistive technologies.
class PlanUpdatedBanner : public QWidget {
    Q_OBJECT
public:
    explicit PlanUpdatedBanner(std::function<void()> onDismiss, QWidget* parent = nullptr);

    SorvelButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    SorvelButton* dismiss_ = nullptr;
};

} // namespace sorvel
