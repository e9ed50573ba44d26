#pragma once

#include "../DocumentStores/StoreTestSupport.h"
#include "../Rest/RestTestSupport.h"
#include "ManualPacingClock.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "support/LoopbackPlannerServer.h"

#include <QJsonArray>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace sorvel::testing {

// A live plan repository over the loopback planner server and an in-memory document database,
// paced on the manual clock. Watches are kept per user process-wide, so every test has its own uid.
class PlanWatchTest : public DocumentStoreTest {
protected:
    RestHarness h;
    LoopbackPlannerServer planner{h.api, h.clock};
    ManualPacingClock time;
    std::shared_ptr<PlanReadLedger> ledger = std::make_shared<PlanReadLedger>(time.clock().now);
    std::shared_ptr<PlannerCompletionPhaseRegistry> phases = std::make_shared<PlannerCompletionPhaseRegistry>();
    QString uid = nextUid();
    std::shared_ptr<LiveSubjectPlanRepository> repository = makeRepository(uid);

    static QString nextUid()
    {
        static std::atomic<int> counter{0};
        return QStringLiteral("watch-user-%1").arg(++counter);
    }

    std::shared_ptr<LiveSubjectPlanRepository> makeRepository(const QString& user)
    {
        PlanAPI api{h.service()};
        api.currentTimeZoneId = [] { return QStringLiteral("UTC"); };
        // Failures are the watches' to handle, not retried on the REST service's clock.
        api.rest.transientRetryBackoffNanoseconds.clear();
        api.rest.readinessGateBackoffNanoseconds.clear();
        api.planReadRetryDelayOverrideNanoseconds = std::chrono::nanoseconds(0);
        return std::make_shared<LiveSubjectPlanRepository>(
            api, user,
            LiveSubjectPlanRepositoryEnvironment{
                .hostedServices = &app, .completionPhases = phases, .pacingClock = time.clock(), .ledger = ledger});
    }

    // The server's plan of the subject at this planner-inputs revision.
    void putPlan(const QString& setId, qint64 inputsRevision)
    {
        QJsonObject snapshot = LoopbackPlannerServer::snapshot(setId, QJsonArray{LoopbackPlannerServer::task("t1")});
        snapshot.insert("inputsRevision", inputsRevision);
        planner.putPlan(setId, snapshot);
    }

    // The server changes the subject's live planner state.
    void announce(const QString& setId, qint64 projectionRevision, qint64 inputsRevision, qint64 resetGeneration = 0)
    {
        put(plannerStateDocumentPath(uid, setId),
            {{"projectionRevision", integer(projectionRevision)},
             {"progressResetGeneration", integer(resetGeneration)},
             {"authoritativePlanResetGeneration", integer(resetGeneration)},
             {"authoritativePlanInputsRevision", integer(inputsRevision)}});
    }

    std::size_t requestsTo(const std::string& suffix) const
    {
        std::size_t count = 0;
        for (const LoopbackRequest& request : h.api.requests())
            if (request.path.size() >= suffix.size() && request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++count;
        return count;
    }
    std::size_t planReads() const { return requestsTo("/plan"); }

    // The worker reports the end of a read right after handing its element on; give it that moment
    // before the consumer goes away.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
};

// Polls until `condition` holds (real time, at most 30 s, against a hang only).
inline bool eventuallyTrue(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The next element within a few seconds of real time (the read runs on a worker).
template <class T>
std::optional<T> nextElement(const Channel<T>& stream)
{
    return stream.next(std::chrono::seconds(5));
}

} // namespace sorvel::testing
