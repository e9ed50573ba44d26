/*
 * Builds one plan home view model over scripted collaborators and takes down the process-wide
 * hooks it installs, the failure report sink and the feature log path. make() copies the public
 * fields into the dependencies, so a test sets them before calling it. Tests then wait through
 * until(), which turns events until a condition holds.
 */
#include "PlanHomeFixture.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "support/Settle.h"

namespace sorvel::testing {

PlanHomeFixture::PlanHomeFixture()
{
    ensureCoreApplication();
    FeatureLog::setFilePath(folder_.filePath(QStringLiteral("featurelog.txt")));
    preferences = std::make_shared<UserDefaultsStore>(folder_.filePath(QStringLiteral("preferences.json")));
    clientFailureReportSink().install([this](const ClientFailureReport& report) {
        std::lock_guard lock(reportsMutex_);
        reports_.append(report);
    });
}

PlanHomeFixture::~PlanHomeFixture()
{
    // The model goes first, while the sink, the log file and the repository it works with are
    // still in place.
    model_.reset();
    clientFailureReportSink().clear();
    FeatureLog::flush();
    FeatureLog::setFilePath(std::nullopt);
    // Close every stream so no flow stays blocked on one.
    for (const auto& stream : repository->streams())
        stream.close();
}

PlanHomeViewModel& PlanHomeFixture::make(PlanHomeViewModel::OpenTab onOpenTab)
{
    PlanFeatureDependencies dependencies;
    dependencies.userId = userId;
    dependencies.subjectPlanRepository = repository;
    dependencies.preferences = preferences;
    dependencies.processingGenerationsProvider = generations;
    // Runs last, so a test can replace any of the dependencies set above.
    if (moreDependencies)
        moreDependencies(dependencies);
    PlanHomePlatform platform{.clock = clock};
    platform.random = std::make_shared<SeededRandom>(7);
    platform.deviceTimeZone = [zone = deviceZone] { return zone; };
    // A second make() destroys the earlier model here, and references to that model dangle from
    // then on.
    model_ = std::make_unique<PlanHomeViewModel>(dependencies, setId, std::move(onOpenTab), platform);
    return *model_;
}

bool PlanHomeFixture::until(const std::function<bool()>& condition) { return processEventsUntil(condition); }

bool PlanHomeFixture::advanceWhenSleeping(std::chrono::nanoseconds step, int count)
{
    if (!until([&] { return clock->sleeperCount() >= count; }))
        return false;
    clock->advance(step);
    return true;
}

void PlanHomeFixture::settle(Settling::Held held, std::source_location where)
{
    // Only where a test checks that nothing happens: lets steps already on their way land.
    settleOrFail(held, where);
}

QList<ClientFailureReport> PlanHomeFixture::reports() const
{
    std::lock_guard lock(reportsMutex_);
    return reports_;
}

} // namespace sorvel::testing
