#pragma once

#include <QWidget>

namespace sorvel {

class DashboardViewModel;
class SorvelButton;
class SorvelCallout;

// "Couldn't load your plan" with the failure's sentence and Retry, which refreshes the dashboard
// and waits while it loads. The host removes the card once the model holds no message.
class DashboardPlanErrorCard : public QWidget {
    Q_OBJECT
public:
    DashboardPlanErrorCard(const QString& message, DashboardViewModel* viewModel, QWidget* parent = nullptr);
    SorvelButton* retryButton() const { return retry_; }
    // The next failure's sentence in place: Retry, and the keyboard on it, stay.
    void setMessage(const QString& message);

private:
    DashboardViewModel* viewModel_;
    SorvelButton* retry_ = nullptr;
    SorvelCallout* callout_ = nullptr;
};

} // namespace sorvel
