#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

// Today's planned tasks across subjects for the Today card, and the toast its host shows. A reply
// that ends after a newer reload began is dropped; a failed reload keeps the reply shown and is
// logged. A toast clears itself 4 s after it came on screen, on the bundle's clock.
class TodayAcrossViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds toastLifetime{4};

    explicit TodayAcrossViewModel(const DashboardFeatureDependencies& dependencies, QObject* parent = nullptr);
    ~TodayAcrossViewModel() override;

    const std::optional<PlannerTodayResponse>& today() const { return today_; }
    const std::optional<QString>& toast() const { return toast_; }
    // Kept for the hosts' daily-time sheet; never called here.
    const std::shared_ptr<OnboardingRepository>& onboardingRepository() const { return onboardingRepository_; }

    // `done` runs when this reload ended (applied, dropped or failed).
    void reload(std::function<void()> done = {});
    // Replaces any toast; its 4 s start once its host shows it (`toastShown`).
    void showToast(const QString& message);
    void toastShown();
    // Counts the toasts posted, so that the same words posted again are shown again.
    int toastPosts() const { return toastPosts_; }

signals:
    void changed();

private:
    std::shared_ptr<PlannerHomeRepository> repository_;
    std::shared_ptr<OnboardingRepository> onboardingRepository_;
    std::shared_ptr<Clock> clock_;
    std::function<QTimeZone()> deviceTimeZone_;
    std::optional<PlannerTodayResponse> today_;
    std::optional<QString> toast_;
    qint64 readGeneration_ = 0;
    bool toastTimed_ = false;
    int toastPosts_ = 0;
    TaskHandle toastDismissTask_;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
