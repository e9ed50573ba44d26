#pragma once

#include "SorvelData/DocumentDatabase/ListenerGate.h"
#include "SorvelData/DocumentStores/UserStateListener.h"
#include "SorvelDomain/Chat/TovoProfile.h"
#include "SorvelDomain/Core/AuthenticatedIdentity.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The fixed timing of a session's background work.
struct SessionLifecycleTiming {
    std::chrono::nanoseconds rollOffInterval = std::chrono::seconds(60);
    qint64 maxGenerationAgeSeconds = 3600;
    std::chrono::nanoseconds listenerRetryBase = std::chrono::seconds(2);
    std::chrono::nanoseconds listenerRetryCeiling = std::chrono::seconds(60);
    // Attached this long, a listener's next failure waits the base delay again.
    std::chrono::nanoseconds listenerHealthyAfter = std::chrono::seconds(60);
};

// The background work of one signed-in user for as long as the session lives: the one-time
// bootstrap (account bootstrap, then session registration, tutor bootstrap and the realtime
// connection side by side), the watch of the user's state document with retries on growing waits
// (2, 4, ... 60 s; back to 2 s once a listener has stayed attached for 60 s), the periodic roll-off
// of generations running too long, and the orderly teardown of it all. Lives on the GUI thread;
// results reach the session only through the two callbacks. Every wait runs on the injected clock.
class SessionLifecycleCoordinator : public QObject {
    Q_OBJECT
public:
    using UserStateListenerFactory = std::function<std::unique_ptr<UserStateListener>(
        const QString& uid, UserStateListener::UpdateHandler onUpdate, UserStateListener::FailureHandler onFailure)>;

    using Timing = SessionLifecycleTiming;

    struct Callbacks {
        std::function<void(const QList<ProcessingGeneration>&)> onProcessingGenerationsUpdated;
        std::function<void(const std::optional<TovoProfile>&)> onTovoProfileUpdated;
    };

    // `tovoRepository` and `tovoRealtimeClient` may be null (the demo session has no realtime client).
    SessionLifecycleCoordinator(AuthenticatedIdentity user, bool isDemoMode, std::shared_ptr<AccountRepository> accountRepository,
                                std::shared_ptr<TovoRepository> tovoRepository,
                                std::shared_ptr<TovoRealtimeClientProtocol> tovoRealtimeClient,
                                UserStateListenerFactory userStateListenerFactory, Callbacks callbacks,
                                std::shared_ptr<Clock> clock, Timing timing = {}, QObject* parent = nullptr);
    ~SessionLifecycleCoordinator() override;

    // Once: attaches the user-state listener and starts the bootstrap sequence.
    void bootstrap();
    // Attaches the listener unless demo, torn down or attached; the first attach starts the roll-off.
    void startUserStateListener();
    // Drops the listener and attaches again after the current delay, which doubles up to the ceiling.
    void scheduleUserStateListenerRetry();
    // Stops everything and clears what the session shows; nothing restarts afterwards.
    void teardown();

    bool didBootstrap() const { return didBootstrap_; }
    bool didTeardown() const { return didTeardown_; }
    bool hasUserStateListener() const { return bool(userStateListener_); }
    std::chrono::nanoseconds nextRetryDelay() const { return retryDelay_; }
    const QList<ProcessingGeneration>& processingGenerations() const { return processingGenerations_; }
    const TaskBag& taskBag() const { return taskBag_; }

private:
    void runBootstrapSequence();
    void handleUserStateSnapshot(const QList<ProcessingGeneration>& generations);
    void rollOff();
    void publish(QList<ProcessingGeneration> generations);

    AuthenticatedIdentity user_;
    bool isDemoMode_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<TovoRepository> tovoRepository_;
    std::shared_ptr<TovoRealtimeClientProtocol> tovoRealtimeClient_;
    UserStateListenerFactory userStateListenerFactory_;
    Callbacks callbacks_;
    std::shared_ptr<Clock> clock_;
    Timing timing_;

    bool didBootstrap_ = false;
    bool didTeardown_ = false;
    bool didStartRollOffLoop_ = false;
    std::unique_ptr<UserStateListener> userStateListener_;
    std::optional<std::chrono::nanoseconds> userStateListenerAttachedAt_;
    std::chrono::nanoseconds retryDelay_;
    QList<ProcessingGeneration> processingGenerations_;
    // The one way pooled work and the listener reach the coordinator; closed by teardown and
    // destruction.
    std::shared_ptr<ListenerGate> deliveries_ = std::make_shared<ListenerGate>();
    // Declared last, so its tasks are cancelled before anything they reach goes away.
    TaskBag taskBag_;
};

} // namespace sorvel
