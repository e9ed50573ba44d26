/*
 * Puts a message and a Retry button in a callout; the button asks the view model to refresh, and
 * the model's `changed` signal decides whether it can be pressed.
 */
#include "SorvelFeatureDashboard/Cards/DashboardPlanErrorCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

DashboardPlanErrorCard::DashboardPlanErrorCard(const QString& message, DashboardViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("dashboard.error"));
    // Made before the callout and without a parent, because the callout takes it in its list
    // below.
    retry_ = new SorvelButton(QCoreApplication::translate("Dashboard", "Retry"), SorvelTextButtonStyle{});
    retry_->setObjectName(QStringLiteral("dashboard.error.retry"));
    connect(retry_, &QAbstractButton::clicked, this, [this] { viewModel_->refresh(); });
    const auto follow = [this] { retry_->setEnabled(!viewModel_->isLoading()); };
    connect(viewModel_, &DashboardViewModel::changed, this, follow);
    // The signal tells later changes only, so the state at construction is read here: a card made
    // during a load starts with Retry disabled.
    follow();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    callout_ = new SorvelCallout(message, QCoreApplication::translate("Dashboard", "Couldn't load your plan"), std::nullopt,
                                 SorvelCalloutTone::critical, {retry_}, this);
    layout->addWidget(callout_);
}

void DashboardPlanErrorCard::setMessage(const QString& message) { callout_->setMessage(message); }

} // namespace sorvel

#include "moc_DashboardPlanErrorCard.cpp"
