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

// The delivery mark under the learner's newest message.
enum class SupportReadReceipt { sent, read };

// The length check of the composer's draft, counted in UTF-16 code units as typed.
struct SupportDraftState {
    qsizetype length = 0;
    bool canSend = false;
    bool isOverLimit = false;
    // "4012/4000".
    QString characterCountText;
    // Only while over the limit.
    std::optional<QString> limitMessage;

    static SupportDraftState of(const QString& draft, qsizetype limit, bool isSending);
    bool operator==(const SupportDraftState&) const = default;
};

// The support conversation, shared by every place that shows it during one session. While a host
// shows something of it (the settings section, the floating launcher, the conversation screen) it
// reads the thread on the worker pool, every closedPollingInterval, backing off after failures, and
// pauses while the application is in the background. While a viewer (the conversation screen) is
// registered it reads every openPollingInterval and marks unread messages read. Sends go out one at
// a time; a message shows only once the server stored it.
class SupportViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype messageLimit = 4000;

    SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                     std::chrono::seconds openPollingInterval, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~SupportViewModel() override;

    // Never below one second.
    std::chrono::seconds closedPollingInterval() const { return closedPollingInterval_; }
    std::chrono::seconds openPollingInterval() const { return openPollingInterval_; }
    int hostCount() const { return hostOwnerCount_; }
    int viewerCount() const { return conversationVisibilityCount_; }
    const SupportPollingState& pollingState() const { return pollingState_; }
    bool isAppActive() const { return pollingState_.isForeground; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

    const std::optional<SupportThread>& thread() const { return thread_; }
    const QList<SupportMessage>& messages() const { return messages_; }
    const SupportPresence& adminPresence() const { return adminPresence_; }
    bool isInitialLoading() const { return isInitialLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool isSending() const { return isSending_; }
    const std::optional<QString>& readErrorMessage() const { return readErrorMessage_; }
    const std::optional<QString>& sendErrorMessage() const { return sendErrorMessage_; }
    const QString& draft() const { return draft_; }

    // Nothing below one unread message, "99+" above 99.
    std::optional<QString> unreadBadge() const;
    QString supportAccessibilityLabel() const;
    // No error, no message yet, and a first read running or a thread that has messages.
    bool showsLoadingPlaceholder() const;
    // Only the newest message of the learner has one: read once the staff's read mark reaches it.
    std::optional<SupportReadReceipt> receipt(const SupportMessage& message) const;
    SupportDraftState draftState() const;
    // The send error, else the draft's over-limit text.
    std::optional<QString> composerNotice() const;
    static QString presenceText(const SupportPresence& presence, const QDateTime& now);

    // A host came on screen; every host passes true. The first one starts polling at once.
    void hostAppeared(bool appActive);
    // One host fewer (never below zero); the last one stops polling.
    void hostDisappeared();
    // The conversation screen came on screen, after registering as a host: polls at the open
    // interval, marks unread messages read and reads at once.
    void conversationAppeared();
    // Before the screen unregisters as a host; the last viewer restores the closed interval.
    void conversationDisappeared();
    // Foreground or background, while a host is registered: the background cancels the waiting
    // poll; the foreground reads at once (or right after the read in flight).
    void setAppActive(bool active);
    // Sign-out: no host shows the conversation any more, and the scheduled poll and read stop.
    void resetForSignOut();

    // Clears the read error and reads at once (or right after the read in flight).
    void retryRead();
    void setDraft(const QString& draft);
    void clearSendError();
    // Sends the draft without the white space around it; the outcome arrives as state.
    void send();

signals:
    void changed();

private:
    void schedulePoll(std::chrono::seconds delay);
    void requestImmediateRead();
    void beginRead();
    void finishRead(bool succeeded, bool cancelled);
    void stopPolling();
    void markRead();
    qint64 unreadForUser() const;

    std::shared_ptr<SupportRepository> repository_;
    std::shared_ptr<Clock> clock_;
    std::chrono::seconds closedPollingInterval_;
    std::chrono::seconds openPollingInterval_;
    SupportPollingState pollingState_;
    int hostOwnerCount_ = 0;
    int conversationVisibilityCount_ = 0;
    bool shouldShowInitialLoadingOnNextRead_ = true;
    std::optional<SupportThread> thread_;
    QList<SupportMessage> messages_;
    SupportPresence adminPresence_;
    bool isInitialLoading_ = false;
    bool isRefreshing_ = false;
    bool isSending_ = false;
    std::optional<QString> readErrorMessage_;
    std::optional<QString> sendErrorMessage_;
    QString draft_;
    TaskHandle scheduledPollTask_;
    TaskHandle readTask_;
    TaskHandle markReadTask_;
    TaskHandle sendTask_;
};

} // namespace sorvel
