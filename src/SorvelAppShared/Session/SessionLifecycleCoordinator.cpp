#include "SorvelAppShared/Session/SessionLifecycleCoordinator.h"

#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QPointer>
#include <algorithm>

namespace sorvel {

namespace {
void logFailure(const char* event, const std::exception_ptr& error)
{
    Log::error(QString::fromLatin1(event), {{QStringLiteral("error"), errorDescription(error)}});
}

// Runs `call` on the coordinator's thread while it lives and the posting task was not cancelled.
template <class Call>
void postToCoordinator(const QPointer<SessionLifecycleCoordinator>& self, Call call)
{
    const auto token = currentCancellationToken();
    if (!self)
        return;
    postCall(self.data(), [self, token, call = std::move(call)]() mutable {
        if (self && !(token && token->isCancelled()))
            call(*self);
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

SessionLifecycleCoordinator::~SessionLifecycleCoordinator() { taskBag_.cancelAll(); }

void SessionLifecycleCoordinator::bootstrap()
{
    if (didBootstrap_)
        return;
    didBootstrap_ = true;
    startUserStateListener();
    runBootstrapSequence();
}

void SessionLifecycleCoordinator::runBootstrapSequence()
{
    // The account bootstrap first; its failure is only logged. Then the registration, the tutor
    // bootstrap and the realtime connection side by side.
    taskBag_.add(runTask(
        this,
        [account = accountRepository_] {
            try {
                account->bootstrapAccount(std::nullopt);
            } catch (const CancellationError&) {
                throw;
            } catch (...) {
                logFailure("account.bootstrap.failed", std::current_exception());
            }
        },
        [this] {
            taskBag_.add(runTask(
                this, [account = accountRepository_] { account->registerSession(); }, [] {},
                [](const std::exception_ptr& error) { logFailure("account.session.register.failed", error); }));
            if (tovoRepository_) {
                taskBag_.add(runTask(
                    this, [tovo = tovoRepository_] { return tovo->fetchBootstrap(); },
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
    if (isDemoMode_ || didTeardown_ || userStateListener_)
        return;
    userStateListenerAttachedAt_ = clock_->uptime();

    const QPointer<SessionLifecycleCoordinator> self(this);
    auto onUpdate = [self](const QList<ProcessingGeneration>& generations) {
        postToCoordinator(self, [generations](SessionLifecycleCoordinator& coordinator) {
            coordinator.handleUserStateSnapshot(generations);
        });
    };
    auto onFailure = [self](const std::exception& error) {
        Log::error(QStringLiteral("userState.listen.failed"), {{QStringLiteral("error"), errorDescription(error)}});
        postToCoordinator(self, [](SessionLifecycleCoordinator& coordinator) { coordinator.scheduleUserStateListenerRetry(); });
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
    didStartRollOffLoop_ = true;
    taskBag_.add(runDetached([self, clock = clock_, interval = timing_.rollOffInterval] {
        for (;;) {
            clock->sleep(interval);
            checkCancellation();
            postToCoordinator(self, [](SessionLifecycleCoordinator& coordinator) { coordinator.rollOff(); });
        }
    }));
}

void SessionLifecycleCoordinator::handleUserStateSnapshot(const QList<ProcessingGeneration>& generations)
{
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
    const std::chrono::nanoseconds delay = retryDelay_;
    retryDelay_ = std::min(2 * delay, timing_.listenerRetryCeiling);
    taskBag_.add(runTask(
        this, [clock = clock_, delay] { clock->sleep(delay); }, [this] { startUserStateListener(); },
        [](const std::exception_ptr&) {}));
}

void SessionLifecycleCoordinator::rollOff()
{
    const QDateTime now = clock_->now();
    const qint64 maxAgeMs = timing_.maxGenerationAgeSeconds * 1000;
    QList<ProcessingGeneration> kept;
    for (const ProcessingGeneration& generation : std::as_const(processingGenerations_)) {
        // A generation that started in the future stays.
        if (generation.startedAt.msecsTo(now) <= maxAgeMs)
            kept << generation;
    }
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
    didTeardown_ = true;
    if (userStateListener_) {
        userStateListener_->cancel();
        userStateListener_.reset();
    }
    publish({});
    if (callbacks_.onTovoProfileUpdated)
        callbacks_.onTovoProfileUpdated(std::nullopt);
    if (tovoRealtimeClient_)
        runDetached([client = tovoRealtimeClient_] { client->stop(); });
    taskBag_.cancelAll();
}

} // namespace sorvel
