#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/SupportRepository.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// The poll scheduler of the support conversation.
struct SupportPollingState {
    qint64 failureCount = 0;
    bool isForeground = true;
    bool isInFlight = false;
    bool isRunning = false;
    bool wantsImmediateRead = false;
    std::chrono::seconds baseInterval{60};

    // The base interval (at least one second), doubled per failure from the second one on, up to
    // sixteen times, never beyond 300 seconds.
    std::chrono::seconds backoffDelay() const;
    // Ends the read in flight; the delay of the next read, or nothing when polling is off or paused.
    std::optional<std::chrono::seconds> finishRead(bool succeeded, bool cancelled);

    bool operator==(const SupportPollingState&) const = default;
};

// The support conversation, shared by every place that shows it during one session. While a host
// shows something of it (the settings section, the floating launcher) it reads the thread on the
// worker pool, every closedPollingInterval, backing off after failures, and pauses while the
// application is in the background. The thread and the staff presence feed the unread badges.
class SupportViewModel : public QObject {
    Q_OBJECT
public:
    SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                     std::chrono::seconds openPollingInterval, std::shared_ptr<Clock> clock = nullptr,
                     QObject* parent = nullptr);
    ~SupportViewModel() override;

    // Never below one second.
    std::chrono::seconds closedPollingInterval() const { return closedPollingInterval_; }
    std::chrono::seconds openPollingInterval() const { return openPollingInterval_; }
    int hostCount() const { return hostOwnerCount_; }
    const SupportPollingState& pollingState() const { return pollingState_; }
    bool isAppActive() const { return pollingState_.isForeground; }

    const std::optional<SupportThread>& thread() const { return thread_; }
    const QList<SupportMessage>& messages() const { return messages_; }
    const SupportPresence& adminPresence() const { return adminPresence_; }
    bool isInitialLoading() const { return isInitialLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<QString>& readErrorMessage() const { return readErrorMessage_; }

    // Nothing below one unread message, "99+" above 99.
    std::optional<QString> unreadBadge() const;
    QString supportAccessibilityLabel() const;

    // A host came on screen; every host passes true. The first one starts polling at once.
    void hostAppeared(bool appActive);
    // One host fewer (never below zero); the last one stops polling.
    void hostDisappeared();
    // Foreground or background, while a host is registered: the background cancels the waiting
    // poll; the foreground reads at once (or right after the read in flight).
    void setAppActive(bool active);
    // Sign-out: no host shows the conversation any more, and the scheduled poll and read stop.
    void resetForSignOut();

signals:
    void changed();

private:
    void schedulePoll(std::chrono::seconds delay);
    void beginRead();
    void finishRead(bool succeeded, bool cancelled);
    void stopPolling();

    std::shared_ptr<SupportRepository> repository_;
    std::shared_ptr<Clock> clock_;
    std::chrono::seconds closedPollingInterval_;
    std::chrono::seconds openPollingInterval_;
    SupportPollingState pollingState_;
    int hostOwnerCount_ = 0;
    bool shouldShowInitialLoadingOnNextRead_ = true;
    std::optional<SupportThread> thread_;
    QList<SupportMessage> messages_;
    SupportPresence adminPresence_;
    bool isInitialLoading_ = false;
    bool isRefreshing_ = false;
    std::optional<QString> readErrorMessage_;
    TaskHandle scheduledPollTask_;
    TaskHandle readTask_;
};

} // namespace sorvel
