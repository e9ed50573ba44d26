#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>

namespace sorvel {

namespace {

constexpr std::chrono::seconds intervalFloor{1};
constexpr std::chrono::seconds backoffCeiling{300};

QString localized(const char* text) { return QCoreApplication::translate("Support", text); }

// Every message of both lists once (a later one with the same id wins), oldest first.
QList<SupportMessage> mergeMessages(const QList<SupportMessage>& current, const QList<SupportMessage>& incoming)
{
    QList<SupportMessage> merged;
    QHash<QString, qsizetype> indexById;
    for (const QList<SupportMessage>* list : {&current, &incoming}) {
        for (const SupportMessage& message : *list) {
            const auto found = indexById.constFind(message.id);
            if (found != indexById.cend()) {
                merged[*found] = message;
            } else {
                indexById.insert(message.id, merged.size());
                merged.append(message);
            }
        }
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const SupportMessage& a, const SupportMessage& b) { return a.createdAt < b.createdAt; });
    return merged;
}

} // namespace

std::chrono::seconds SupportPollingState::backoffDelay() const
{
    std::chrono::seconds delay = std::max(baseInterval, intervalFloor);
    if (failureCount > 0) {
        delay *= qint64(1) << (std::min<qint64>(failureCount, 5) - 1);
        delay = std::min(delay, backoffCeiling);
    }
    return delay;
}

std::optional<std::chrono::seconds> SupportPollingState::finishRead(bool succeeded, bool cancelled)
{
    if (!isInFlight)
        return std::nullopt;
    isInFlight = false;
    if (!cancelled)
        failureCount = succeeded ? 0 : failureCount + 1;
    if (!isRunning || !isForeground)
        return std::nullopt;
    if (wantsImmediateRead) {
        wantsImmediateRead = false;
        return std::chrono::seconds(0);
    }
    return backoffDelay();
}

SupportViewModel::SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                                   std::chrono::seconds openPollingInterval, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), clock_(clock ? std::move(clock) : Clock::system()),
      closedPollingInterval_(std::max(closedPollingInterval, intervalFloor)),
      openPollingInterval_(std::max(openPollingInterval, intervalFloor))
{
    pollingState_.baseInterval = closedPollingInterval_;
}

SupportViewModel::~SupportViewModel()
{
    scheduledPollTask_.cancel();
    readTask_.cancel();
}

std::optional<QString> SupportViewModel::unreadBadge() const
{
    const qint64 unread = thread_ ? thread_->unreadForUser : 0;
    if (unread < 1)
        return std::nullopt;
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

QString SupportViewModel::supportAccessibilityLabel() const
{
    const qint64 unread = thread_ ? thread_->unreadForUser : 0;
    QString label = unread < 1 ? localized("Support chat") : localized("Support chat, %1 new messages").arg(unread);
    if (adminPresence_.isOnline)
        label = localized("%1, support is online").arg(label);
    return label;
}

void SupportViewModel::hostAppeared(bool appActive)
{
    if (hostOwnerCount_++ == 0) {
        shouldShowInitialLoadingOnNextRead_ = true;
        if (!pollingState_.isRunning) {
            pollingState_.isForeground = appActive;
            pollingState_.isRunning = true;
            if (appActive)
                schedulePoll(std::chrono::seconds(0));
        }
    }
    emit changed();
}

void SupportViewModel::hostDisappeared()
{
    if (hostOwnerCount_ <= 0)
        return;
    if (--hostOwnerCount_ == 0)
        stopPolling();
    emit changed();
}

void SupportViewModel::setAppActive(bool active)
{
    if (hostOwnerCount_ <= 0)
        return;
    pollingState_.isForeground = active;
    if (!active) {
        scheduledPollTask_.cancel();
        scheduledPollTask_ = {};
    } else if (pollingState_.isRunning) {
        if (pollingState_.isInFlight) {
            pollingState_.wantsImmediateRead = true;
        } else {
            pollingState_.wantsImmediateRead = false;
            schedulePoll(std::chrono::seconds(0));
        }
    }
    emit changed();
}

void SupportViewModel::resetForSignOut()
{
    hostOwnerCount_ = 0;
    stopPolling();
    emit changed();
}

void SupportViewModel::schedulePoll(std::chrono::seconds delay)
{
    scheduledPollTask_.cancel();
    scheduledPollTask_ = runTask(
        this,
        [clock = clock_, delay] {
            if (delay > std::chrono::seconds(0))
                clock->sleep(delay);
        },
        [this] { beginRead(); }, [](const std::exception_ptr&) {});
}

void SupportViewModel::beginRead()
{
    scheduledPollTask_ = {};
    if (!pollingState_.isRunning || !pollingState_.isForeground || pollingState_.isInFlight)
        return;
    pollingState_.isInFlight = true;
    isRefreshing_ = true;
    isInitialLoading_ = shouldShowInitialLoadingOnNextRead_ && messages_.isEmpty();
    shouldShowInitialLoadingOnNextRead_ = false;
    emit changed();
    readTask_ = runTask(
        this, [repository = repository_] { return repository->fetchThread(); },
        [this](const SupportSnapshot& snapshot) {
            thread_ = snapshot.thread;
            messages_ = snapshot.thread ? mergeMessages(messages_, snapshot.messages) : snapshot.messages;
            adminPresence_ = snapshot.adminPresence;
            readErrorMessage_.reset();
            finishRead(true, false);
        },
        [this](const std::exception_ptr& error) {
            if (isError<CancellationError>(error)) {
                finishRead(false, true);
                return;
            }
            readErrorMessage_ = FeatureLog::userMessage(error);
            finishRead(false, false);
        });
}

void SupportViewModel::finishRead(bool succeeded, bool cancelled)
{
    isRefreshing_ = false;
    isInitialLoading_ = false;
    readTask_ = {};
    const std::optional<std::chrono::seconds> delay = pollingState_.finishRead(succeeded, cancelled);
    emit changed();
    if (delay)
        schedulePoll(*delay);
}

void SupportViewModel::stopPolling()
{
    pollingState_.baseInterval = closedPollingInterval_;
    pollingState_.isRunning = false;
    pollingState_.wantsImmediateRead = false;
    scheduledPollTask_.cancel();
    scheduledPollTask_ = {};
    // A cancelled read delivers nothing: it ends here, counting neither as success nor failure.
    if (readTask_.isValid()) {
        readTask_.cancel();
        readTask_ = {};
        pollingState_.finishRead(false, true);
    }
    isRefreshing_ = false;
    isInitialLoading_ = false;
}

} // namespace sorvel
