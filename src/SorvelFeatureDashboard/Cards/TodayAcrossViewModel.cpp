/*
 * Reads today's plan through the repository and holds the last applied reply and one toast for the
 * host, which hears of both through `changed`. Each `reload` takes a new number, and its reply is
 * applied only while that number is the latest. A toast goes through two steps: `showToast` posts
 * it without a timer, and `toastShown` starts the timer once per post.
 */
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

namespace sorvel {

TodayAcrossViewModel::TodayAcrossViewModel(const DashboardFeatureDependencies& dependencies, QObject* parent)
    : QObject(parent), repository_(dependencies.plannerHomeRepository),
      onboardingRepository_(dependencies.onboardingRepository), clock_(dependencies.clock),
      deviceTimeZone_(dependencies.deviceTimeZone)
{
    Q_ASSERT(clock_);
}

TodayAcrossViewModel::~TodayAcrossViewModel()
{
    toastDismissTask_.cancel();
    tasks_.cancelAll();
}

void TodayAcrossViewModel::reload(std::function<void()> done)
{
    const qint64 generation = ++readGeneration_;
    const auto finish = [done] {
        if (done)
            done();
    };
    if (!repository_) {
        finish();
        return;
    }
    // Asked anew on each reload, so a device that changed zone gets the day of its new zone.
    const QTimeZone zone = deviceTimeZone_ ? deviceTimeZone_() : QTimeZone::systemTimeZone();
    tasks_.add(runTask(
        this, [repository = repository_, zone = QString::fromUtf8(zone.id())] { return repository->fetchPlannerToday(zone); },
        [this, generation, finish](const std::optional<PlannerTodayResponse>& reply) {
            // A repository without a today view answers nothing, which leaves the card as it was.
            if (reply && generation == readGeneration_) {
                // Stored and signalled before `finish`, so `done` already finds the new reply in
                // `today`.
                today_ = reply;
                emit changed();
            }
            finish();
        },
        [finish](const std::exception_ptr& error) {
            FeatureLog::Fields fields;
            inspectError(error, [&](const std::exception& failure) { fields = FeatureLog::errorFields(failure); });
            FeatureLog::info(QStringLiteral("dashboard.today.readFailed"), fields);
            finish();
        }));
}

void TodayAcrossViewModel::showToast(const QString& message)
{
    toast_ = message;
    // The old toast's timer must go first, or it would clear the new message early.
    toastDismissTask_.cancel();
    toastTimed_ = false;
    ++toastPosts_;
    emit changed();
}

void TodayAcrossViewModel::toastShown()
{
    // The learner's time runs from when they can see it.
    if (!toast_ || toastTimed_)
        return;
    // Set before the timer starts, so a second call for the same toast doesn't extend its time.
    toastTimed_ = true;
    restartExpiry<TodayAcrossViewModel>(this, tasks_, toastDismissTask_, clock_, toastLifetime, [](TodayAcrossViewModel& model) {
        model.toast_.reset();
        emit model.changed();
    });
}

} // namespace sorvel

#include "moc_TodayAcrossViewModel.cpp"
