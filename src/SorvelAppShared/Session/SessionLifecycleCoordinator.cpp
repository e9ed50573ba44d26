/*
 * Keeps one signed-in user's background work going on the worker pool and brings its results back
 * to the coordinator's own thread. bootstrap() starts two independent strands: the account
 * sequence, and the state listener, whose snapshots flow through handleUserStateSnapshot to
 * publish and the session's callback. A failing listener goes through
 * scheduleUserStateListenerRetry back to startUserStateListener. Results, listener calls and the
 * roll-off pass one gate, deliveries_, and the tasks that must stop share one bag, so teardown
 * closes the first and cancels the second.
 */
#include "SorvelAppShared/Session/SessionLifecycleCoordinator.h"

#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Task.h"

#include <algorithm>
#include <type_traits>

namespace sorvel {

namespace {
void logFailure(const char* event, const std::exception_ptr& error)
{
    Log::error(QString::fromLatin1(event), {{QStringLiteral("error"), errorDescription(error)}});
}

// Pooled work and the listener's thread reach the coordinator only through its gate, never through
// a pointer check of their own: closing the gate (teardown, destruction) waits for a post under
// way, so nothing is posted to a coordinator that is gone, and a call posted earlier is dropped when
// it arrives after the close. A call whose posting task was cancelled is dropped too.
template <class Call>
void postToCoordinator(const std::shared_ptr<ListenerGate>& gate, SessionLifecycleCoordinator* coordinator, Call call)
{
    // Read here, on the posting thread, where the current token is the running task's; on the
    // coordinator's thread it would no longer be. A call may come without a token, hence the null
    // check below.
    const auto token = currentCancellationToken();
    gate->deliver([&] {
        postCall(coordinator, [gate, coordinator, token, call = std::move(call)]() mutable {
            if (!gate->isClosed() && !(token && token->isCancelled()))
                call(*coordinator);
        });
    });
}

// Runs `work` on the worker pool; `onSuccess` (with the result, if any) or `onFailure` runs on the
// coordinator's thread through its gate. A cancelled task delivers nothing.
template <class Work, class OnSuccess, class OnFailure>
TaskHandle runThroughGate(const std::shared_ptr<ListenerGate>& gate, SessionLifecycleCoordinator* coordinator, Work work,
                          OnSuccess onSuccess, OnFailure onFailure)
{
    return runDetached([gate, coordinator, work = std::move(work), onSuccess = std::move(onSuccess),
                        onFailure = std::move(onFailure)]() mutable {
        using Result = std::invoke_result_t<Work&>;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                postToCoordinator(gate, coordinator, [onSuccess](SessionLifecycleCoordinator&) mutable { onSuccess(); });
            } else {
                // Held by shared pointer, so copying the posted call does not copy the result;
                // onSuccess gets it by move.
                auto result = std::make_shared<Result>(work());
                postToCoordinator(gate, coordinator, [onSuccess, result](SessionLifecycleCoordinator&) mutable {
                    onSuccess(std::move(*result));
                });
            }
            return;
        } catch (const CancellationError&) {
            throw; // ends the task without an outcome
        } catch (...) {
            error = std::current_exception();
        }
        postToCoordinator(gate, coordinator, [onFailure, error](SessionLifecycleCoordinator&) mutable { onFailure(error); });
    });
}
} // namespace

SessionLifecycleCoordinator::SessionLifecycleCoordinator(AuthenticatedIdentity user, bool isDemoMode,
                                                         std::shared_ptr<AccountRepository> accountRepository,
                                                         std::shared_ptr<TovoRepository> tovoRepository,
                                                         std::shared_ptr<TovoRealtimeClientProtocol> tovoRealtimeClient,
                                                         UserStateListenerFactory userStateListenerFactory,
                                                         Callbacks callbacks, std::shared_ptr<Clock> clock, Timing timing,
                                                         QObject* parent)
    : QObject(parent), user_(std::move(user)), isDemoMode_(isDemoMode), accountRepository_(std::move(accountRepository)),
      tovoRepository_(std::move(tovoRepository)), tovoRealtimeClient_(std::move(tovoRealtimeClient)),
      userStateListenerFactory_(std::move(userStateListenerFactory)), callbacks_(std::move(callbacks)),
      clock_(std::move(clock)), timing_(timing), retryDelay_(timing.listenerRetryBase)
{
}

SessionLifecycleCoordinator::~SessionLifecycleCoordinator()
{
    // The gate closes before the tasks are cancelled: from then on no pooled task can post to this
    // object, even one that is slow to notice its cancellation.
    deliveries_->close();
    taskBag_.cancelAll();
}

void SessionLifecycleCoordinator::bootstrap()
{
    if (didBootstrap_)
        return;
    didBootstrap_ = true;
    // Does not wait for the account sequence, so running generations can show while the account
    // bootstrap is still under way.
    startUserStateListener();
    runBootstrapSequence();
}

void SessionLifecycleCoordinator::runBootstrapSequence()
{
    // The account bootstrap first; its failure is only logged. Then the registration, the tutor
    // bootstrap and the realtime connection side by side.
    taskBag_.add(runThroughGate(
        deliveries_, this,
        [account = accountRepository_] {
            // Swallowing the failure here makes the task count as a success, so the second stage
            // runs even after a failed account bootstrap. A cancellation is passed on instead and
            // stops the sequence.
            try {
                account->bootstrapAccount(std::nullopt);
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                logFailure("account.bootstrap.failed", std::current_exception());
            }
        },
        [this] {
            // This stage runs on the coordinator's thread, where it may use the members and add to
            // taskBag_. Registration, tutor bootstrap and connection are separate tasks, so one
            // failing leaves the others running.
            taskBag_.add(runThroughGate(
                deliveries_, this, [account = accountRepository_] { account->registerSession(); }, [] {},
                [](const std::exception_ptr& error) { logFailure("account.session.register.failed", error); }));
            if (tovoRepository_) {
                taskBag_.add(runThroughGate(
                    deliveries_, this, [tovo = tovoRepository_] { return tovo->fetchBootstrap(); },
                    [this](const TovoBootstrapResponse& reply) {
                        if (callbacks_.onTovoProfileUpdated)
                            callbacks_.onTovoProfileUpdated(reply.profile);
                    },
                    [](const std::exception_ptr& error) { logFailure("tovo.bootstrap.failed", error); }));
            }
            if (tovoRealtimeClient_)
                taskBag_.add(runDetached([client = tovoRealtimeClient_] { client->start(); }));
        },
        [](const std::exception_ptr&) {}));
}

void SessionLifecycleCoordinator::startUserStateListener()
{
    // The retry comes back through here, so a delay that ends while a listener is already attached
    // does not attach a second one.
    if (isDemoMode_ || didTeardown_ || userStateListener_)
        return;
    userStateListenerAttachedAt_ = clock_->uptime();

    auto onUpdate = [gate = deliveries_, self = this](const QList<ProcessingGeneration>& generations) {
        postToCoordinator(gate, self, [generations](SessionLifecycleCoordinator& coordinator) {
            coordinator.handleUserStateSnapshot(generations);
        });
    };
    // Reached from the listener and, when the factory throws, from the attach itself; both ways
    // the retry is posted through the gate rather than called directly.
    auto onFailure = [gate = deliveries_, self = this](const std::exception& error) {
        Log::error(QStringLiteral("userState.listen.failed"), {{QStringLiteral("error"), errorDescription(error)}});
        postToCoordinator(gate, self, [](SessionLifecycleCoordinator& coordinator) { coordinator.scheduleUserStateListenerRetry(); });
    };
    try {
        userStateListener_ = userStateListenerFactory_(user_.uid, onUpdate, onFailure);
    } catch (const std::exception& error) {
        onFailure(error);
        return;
    }
    // No listener: the document database is not configured, which is no failure and not retried.
    if (!userStateListener_ || didStartRollOffLoop_)
        return;
    // Stays set for the coordinator's lifetime: a listener attached by a retry finds the loop
    // already running and must not start another.
    didStartRollOffLoop_ = true;
    taskBag_.add(runDetached([gate = deliveries_, self = this, clock = clock_, interval = timing_.rollOffInterval] {
        for (;;) {
            clock->sleep(interval);
            checkCancellation();
            postToCoordinator(gate, self, [](SessionLifecycleCoordinator& coordinator) { coordinator.rollOff(); });
        }
    }));
}

void SessionLifecycleCoordinator::handleUserStateSnapshot(const QList<ProcessingGeneration>& generations)
{
    // Only a snapshot resets the delay: with the default timing, one arriving 60 s after the
    // attach brings it back to 2 s, one at 59 s leaves it as grown.
    if (userStateListenerAttachedAt_ && clock_->uptime() - *userStateListenerAttachedAt_ >= timing_.listenerHealthyAfter)
        retryDelay_ = timing_.listenerRetryBase;
    publish(generations);
}

void SessionLifecycleCoordinator::scheduleUserStateListenerRetry()
{
    if (didTeardown_)
        return;
    if (userStateListener_) {
        userStateListener_->cancel();
        userStateListener_.reset();
    }
    userStateListenerAttachedAt_.reset();
    // This wait uses the delay as it stands and the next gets the doubled one: 2, 4, 8, 16, 32,
    // then min(64, 60) = 60 s from there on.
    const std::chrono::nanoseconds delay = retryDelay_;
    retryDelay_ = std::min(2 * delay, timing_.listenerRetryCeiling);
    taskBag_.add(runThroughGate(
        deliveries_, this, [clock = clock_, delay] { clock->sleep(delay); }, [this] { startUserStateListener(); },
        [](const std::exception_ptr&) {}));
}

void SessionLifecycleCoordinator::rollOff()
{
    const QDateTime now = clock_->now();
    // With the default 3600 s the limit is 3,600,000 ms: a generation exactly that old stays, one
    // a millisecond older goes.
    const qint64 maxAgeMs = timing_.maxGenerationAgeSeconds * 1000;
    QList<ProcessingGeneration> kept;
    for (const ProcessingGeneration& generation : std::as_const(processingGenerations_)) {
        // A generation that started in the future stays.
        if (generation.startedAt.msecsTo(now) <= maxAgeMs)
            kept << generation;
    }
    // Publishing an unchanged list at each interval would make the session signal a change that is
    // none.
    if (kept != processingGenerations_)
        publish(std::move(kept));
}

void SessionLifecycleCoordinator::publish(QList<ProcessingGeneration> generations)
{
    processingGenerations_ = std::move(generations);
    if (callbacks_.onProcessingGenerationsUpdated)
        callbacks_.onProcessingGenerationsUpdated(processingGenerations_);
}

void SessionLifecycleCoordinator::teardown()
{
    // The attach and the retry are public and can be called directly, past the closed gate; this
    // flag is what stops them then.
    didTeardown_ = true;
    // Nothing reaches the coordinator afterwards, not even what is on its way.
    deliveries_->close();
    if (userStateListener_) {
        userStateListener_->cancel();
        userStateListener_.reset();
    }
    // Called directly, since the closed gate would drop it. The session thereby empties its list
    // and, below, its profile.
    publish({});
    if (callbacks_.onTovoProfileUpdated)
        callbacks_.onTovoProfileUpdated(std::nullopt);
    // Kept out of taskBag_, which is cancelled next, because the stop must still run. It holds the
    // client itself, so it does not need the coordinator.
    if (tovoRealtimeClient_)
        runDetached([client = tovoRealtimeClient_] { client->stop(); });
    taskBag_.cancelAll();
}

} // namespace sorvel
