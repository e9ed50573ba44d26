/*
 * Keeps one support conversation up to date by a chain of timed reads and turns their results into
 * state that views read again after changed(). Hosts switch the chain on and off, viewers choose
 * its interval, and SupportPollingState decides from each finished read when the next one is due.
 * The loop runs from schedulePoll() through beginRead() to finishRead() and back to
 * schedulePoll(). Sending and marking read run as tasks of their own beside the loop, but they
 * update the same thread and messages.
 */
#include "SorvelFeatureSettings/Support/SupportViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

constexpr std::chrono::seconds intervalFloor{1};
constexpr std::chrono::seconds backoffCeiling{300};

// Qt finds a translation by the context "Support" together with the source text, so rewording a
// literal passed here also detaches its existing translations.
QString localized(const char* text) { return QCoreApplication::translate("Support", text); }

QString overLimitText(qsizetype length, qsizetype limit)
{
    return localized("Too long — %1 chars (max %2). Trim it down.").arg(length).arg(limit);
}

bool isTimeout(const std::exception_ptr& error)
{
    bool timedOut = false;
    inspectError(error, [&](const std::exception& failure) {
        // The pointer form of the cast gives null for an exception that does not implement the
        // transport interface, and such an error then counts as no timeout.
        const auto* transport = dynamic_cast<const TransportErrorProviding*>(&failure);
        timedOut = transport && transport->transportErrorCode() == TransportErrorCode::timedOut;
    });
    return timedOut;
}

// Every message of both lists once (a later one with the same id wins), oldest first; messages of
// one instant by id, so a read and a send of the same pair always list them alike.
QList<SupportMessage> mergeMessages(const QList<SupportMessage>& current, const QList<SupportMessage>& incoming)
{
    QList<SupportMessage> merged;
    QHash<QString, qsizetype> indexById;
    for (const QList<SupportMessage>* list : {&current, &incoming}) {
        for (const SupportMessage& message : *list) {
            const auto found = indexById.constFind(message.id);
            if (found != indexById.cend()) {
                // Replacing in place keeps the stored indexes valid, since entries are only
                // appended until the sort. With a and b present and a newer b and c incoming, the
                // result holds a, the newer b, and c.
                merged[*found] = message;
            } else {
                indexById.insert(message.id, merged.size());
                merged.append(message);
            }
        }
    }
    std::sort(merged.begin(), merged.end(), [](const SupportMessage& a, const SupportMessage& b) {
        // std::sort does not keep equal elements in order, so the id is needed to settle equal
        // times.
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
    });
    return merged;
}

} // namespace

std::chrono::seconds SupportPollingState::backoffDelay() const
{
    std::chrono::seconds delay = std::max(baseInterval, intervalFloor);
    if (failureCount > 0) {
        // The exponent is failureCount - 1, capped at 4. From a base of 60 seconds, one failure
        // still gives 60, two give 120, three give 240, and the fourth would give 480 but is cut
        // to 300.
        delay *= qint64(1) << (std::min<qint64>(failureCount, 5) - 1);
        delay = std::min(delay, backoffCeiling);
    }
    return delay;
}

std::optional<std::chrono::seconds> SupportPollingState::finishRead(bool succeeded, bool cancelled)
{
    // A second end for the same read stops here, so one read cannot change the failure count
    // twice.
    if (!isInFlight)
        return std::nullopt;
    isInFlight = false;
    // A cancelled read says nothing about the server, so it neither raises the count nor clears
    // earlier failures.
    if (!cancelled)
        failureCount = succeeded ? 0 : failureCount + 1;
    if (!isRunning || !isForeground)
        return std::nullopt;
    // A request that arrived during the read takes precedence over the backoff, even after a
    // failure. The flag is used up here, so it causes one extra read and not a run of them.
    if (wantsImmediateRead) {
        wantsImmediateRead = false;
        return std::chrono::seconds(0);
    }
    return backoffDelay();
}

SupportDraftState SupportDraftState::of(const QString& draft, qsizetype limit, bool isSending)
{
    SupportDraftState state;
    state.length = draft.size();
    state.isOverLimit = state.length > limit;
    state.characterCountText = QString::number(state.length) + QLatin1Char('/') + QString::number(limit);
    if (state.isOverLimit)
        state.limitMessage = overLimitText(state.length, limit);
    // A draft of white space alone has a length above zero but still cannot be sent, which matches
    // the empty check after trimming in send().
    state.canSend = !state.isOverLimit && !isSending && !text::isBlank(draft);
    return state;
}

SupportViewModel::SupportViewModel(std::shared_ptr<SupportRepository> repository, std::chrono::seconds closedPollingInterval,
                                   std::chrono::seconds openPollingInterval, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), clock_(std::move(clock)),
      closedPollingInterval_(std::max(closedPollingInterval, intervalFloor)),
      openPollingInterval_(std::max(openPollingInterval, intervalFloor))
{
    // Without a viewer the closed interval applies; conversationAppeared() swaps in the open one.
    pollingState_.baseInterval = closedPollingInterval_;
}

SupportViewModel::~SupportViewModel()
{
    // The callbacks of these tasks use this object, so they are cancelled before its members go
    // away.
    scheduledPollTask_.cancel();
    readTask_.cancel();
    markReadTask_.cancel();
    sendTask_.cancel();
}

qint64 SupportViewModel::unreadForUser() const { return thread_ ? thread_->unreadForUser : 0; }

std::optional<QString> SupportViewModel::unreadBadge() const
{
    const qint64 unread = unreadForUser();
    if (unread < 1)
        return std::nullopt;
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

// Builds the label in two steps, each wrapping the previous text: three unread messages with staff
// online give "Support chat, 3 new messages, support is online".
QString SupportViewModel::supportAccessibilityLabel() const
{
    const qint64 unread = unreadForUser();
    QString label = unread < 1 ? localized("Support chat") : localized("Support chat, %1 new messages").arg(unread);
    if (adminPresence_.isOnline)
        label = localized("%1, support is online").arg(label);
    return label;
}

bool SupportViewModel::showsLoadingPlaceholder() const
{
    return !readErrorMessage_ && messages_.isEmpty() && (isInitialLoading_ || (thread_ && thread_->messageCount > 0));
}

std::optional<SupportReadReceipt> SupportViewModel::receipt(const SupportMessage& message) const
{
    if (message.role != SupportRole::user)
        return std::nullopt;
    // Searching from the back finds the newest message because mergeMessages() leaves the list
    // oldest first.
    const auto newest = std::find_if(messages_.crbegin(), messages_.crend(),
                                     [](const SupportMessage& m) { return m.role == SupportRole::user; });
    if (newest == messages_.crend() || newest->id != message.id)
        return std::nullopt;
    const bool read = thread_ && thread_->adminLastReadAt && *thread_->adminLastReadAt >= message.createdAt;
    return read ? SupportReadReceipt::read : SupportReadReceipt::sent;
}

SupportDraftState SupportViewModel::draftState() const { return SupportDraftState::of(draft_, messageLimit, isSending_); }

std::optional<QString> SupportViewModel::composerNotice() const
{
    return sendErrorMessage_ ? sendErrorMessage_ : draftState().limitMessage;
}

QString SupportViewModel::presenceText(const SupportPresence& presence, const QDateTime& now)
{
    if (presence.isOnline)
        return localized("Online now");
    if (!presence.lastSeenAt)
        return localized("Offline");
    const qint64 seconds = presence.lastSeenAt->secsTo(now);
    // A last-seen time slightly ahead of the local clock gives negative seconds and also lands
    // here. Further down the divisions round down: 3599 seconds read as 59m and 90000 seconds as
    // 1d.
    if (seconds < 60)
        return localized("Last online just now");
    if (seconds < 3600)
        return localized("Last online %1m ago").arg(seconds / 60);
    if (seconds < 86400)
        return localized("Last online %1h ago").arg(seconds / 3600);
    if (seconds < 604800)
        return localized("Last online %1d ago").arg(seconds / 86400);
    return localized("Last online %1").arg(LocaleText::shortDate(presence.lastSeenAt->toLocalTime().date()));
}

void SupportViewModel::hostAppeared(bool appActive)
{
    if (hostOwnerCount_++ == 0) {
        shouldShowInitialLoadingOnNextRead_ = true;
        if (!pollingState_.isRunning) {
            pollingState_.isForeground = appActive;
            pollingState_.isRunning = true;
            // A host that appears in the background only marks polling as running; the first read
            // then waits for setAppActive(true).
            if (appActive)
                schedulePoll(std::chrono::seconds(0));
        }
    }
    emit changed();
}

void SupportViewModel::hostDisappeared()
{
    // A surplus call, for instance after resetForSignOut() has already zeroed the count, ends here
    // and cannot push it negative.
    if (hostOwnerCount_ <= 0)
        return;
    if (--hostOwnerCount_ == 0)
        stopPolling();
    emit changed();
}

void SupportViewModel::conversationAppeared()
{
    if (conversationVisibilityCount_++ == 0) {
        // The interval changes before the read is requested, so the delay computed when that read
        // ends already uses the open interval. The waiting poll was timed for the closed interval
        // and is dropped.
        pollingState_.baseInterval = openPollingInterval_;
        scheduledPollTask_.cancel();
        scheduledPollTask_ = {};
        if (unreadForUser() > 0)
            markRead();
        requestImmediateRead();
    }
    emit changed();
}

void SupportViewModel::conversationDisappeared()
{
    if (conversationVisibilityCount_ <= 0)
        return;
    if (--conversationVisibilityCount_ == 0) {
        pollingState_.baseInterval = closedPollingInterval_;
        scheduledPollTask_.cancel();
        scheduledPollTask_ = {};
        // The wait at the open interval is replaced by one at the closed interval. With a read in
        // flight nothing is scheduled here, because its finishRead() picks up the new base
        // interval itself.
        if (pollingState_.isRunning && pollingState_.isForeground && !pollingState_.isInFlight)
            schedulePoll(pollingState_.backoffDelay());
    }
    emit changed();
}

void SupportViewModel::setAppActive(bool active)
{
    if (hostOwnerCount_ <= 0)
        return;
    pollingState_.isForeground = active;
    // Only the waiting poll is cancelled. A read already in flight may finish and update the
    // state, but SupportPollingState::finishRead() then returns no delay, so the chain rests until
    // the foreground returns.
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

void SupportViewModel::retryRead()
{
    readErrorMessage_.reset();
    // This shows the loading state again only if no message has been loaded yet; beginRead()
    // checks both.
    shouldShowInitialLoadingOnNextRead_ = true;
    requestImmediateRead();
    emit changed();
}

void SupportViewModel::setDraft(const QString& draft)
{
    // Unchanged text emits nothing, so a changed() handler that writes the same draft back does
    // not start another round.
    if (draft == draft_)
        return;
    draft_ = draft;
    emit changed();
}

void SupportViewModel::clearSendError()
{
    if (!sendErrorMessage_)
        return;
    sendErrorMessage_.reset();
    emit changed();
}

void SupportViewModel::send()
{
    const QString text = text::trimmed(draft_);
    if (isSending_ || text.isEmpty())
        return;
    // Measured after trimming, so this length can be smaller than the one draftState() shows for
    // the text as typed.
    if (text.size() > messageLimit) {
        sendErrorMessage_ = overLimitText(text.size(), messageLimit);
        emit changed();
        return;
    }
    // The draft is remembered as typed, untrimmed, so the success callback can tell whether it was
    // edited while the message was on its way.
    const QString sentDraft = draft_;
    isSending_ = true;
    sendErrorMessage_.reset();
    emit changed();
    sendTask_ = runTask(
        this, [repository = repository_, text] { return repository->sendMessage(text); },
        [this, sentDraft](const SupportSendResult& result) {
            thread_ = result.thread;
            // The stored message is merged rather than appended, so a read that already delivered
            // it does not make it appear twice.
            messages_ = mergeMessages(messages_, {result.message});
            if (conversationVisibilityCount_ > 0 && unreadForUser() > 0)
                markRead();
            // Text typed during the send differs from sentDraft and is kept.
            if (draft_ == sentDraft)
                draft_.clear();
            isSending_ = false;
            sendTask_ = {};
            emit changed();
        },
        [this](const std::exception_ptr& error) {
            // After a timeout the message may or may not have been stored, so the text asks for a
            // refresh first, as a blind resend could post it twice. In both cases the draft stays
            // untouched.
            sendErrorMessage_ = isTimeout(error)
                ? localized("The server did not confirm delivery. Refresh the thread before you send again.")
                : localized("The message did not send. Your text is still available. %1").arg(FeatureLog::userMessage(error));
            isSending_ = false;
            sendTask_ = {};
            emit changed();
        });
}

void SupportViewModel::markRead()
{
    // The handle doubles as the busy flag, so both callbacks must clear it; otherwise no later
    // call would get past this line.
    if (markReadTask_.isValid())
        return;
    markReadTask_ = runTask(
        this, [repository = repository_] { repository->markRead(); },
        [this] {
            markReadTask_ = {};
            if (thread_) {
                // The local count drops at once, so the badge clears without waiting for the next
                // read. After a failure it stays, and the next read that finds unread messages
                // with a viewer present tries again.
                thread_->unreadForUser = 0;
                emit changed();
            }
        },
        [this](const std::exception_ptr&) { markReadTask_ = {}; });
}

void SupportViewModel::requestImmediateRead()
{
    if (pollingState_.isRunning && pollingState_.isForeground && !pollingState_.isInFlight) {
        pollingState_.wantsImmediateRead = false;
        schedulePoll(std::chrono::seconds(0));
    } else {
        // The request is only noted while a read is in flight or polling is off or paused;
        // SupportPollingState::finishRead() turns it into a zero delay.
        pollingState_.wantsImmediateRead = true;
    }
}

void SupportViewModel::schedulePoll(std::chrono::seconds delay)
{
    // Cancelling first keeps a single wait pending, so repeated requests replace one another
    // instead of starting parallel chains.
    scheduledPollTask_.cancel();
    scheduledPollTask_ = runTask(
        this,
        [clock = clock_, delay] {
            if (delay > std::chrono::seconds(0))
                clock->sleep(delay);
        },
        [this] { beginRead(); }, "support.read.wait");
}

void SupportViewModel::beginRead()
{
    scheduledPollTask_ = {};
    // The state is checked again when the wait ends, since it is this moment, not the time of
    // scheduling, that decides whether a read may start.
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
            // Merging keeps a message that send() added even if this snapshot was taken before it.
            // When the server reports no thread, the snapshot's list replaces the local one.
            messages_ = snapshot.thread ? mergeMessages(messages_, snapshot.messages) : snapshot.messages;
            adminPresence_ = snapshot.adminPresence;
            readErrorMessage_.reset();
            if (conversationVisibilityCount_ > 0 && unreadForUser() >= 1)
                markRead();
            finishRead(true, false);
        },
        [this](const std::exception_ptr& error) {
            // Must come before the general case: a cancellation shows no error text and leaves the
            // failure count alone.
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
    // The polling state is settled before changed() goes out, so listeners see the read as ended,
    // and the next poll is scheduled only after that.
    const std::optional<std::chrono::seconds> delay = pollingState_.finishRead(succeeded, cancelled);
    emit changed();
    if (delay)
        schedulePoll(*delay);
}

void SupportViewModel::stopPolling()
{
    // Viewers are dropped along with the hosts; a later conversationDisappeared() from one of them
    // then stops at its guard.
    conversationVisibilityCount_ = 0;
    pollingState_.baseInterval = closedPollingInterval_;
    // Cleared before the read is ended below, so that finishRead() returns no delay and nothing
    // gets scheduled again.
    pollingState_.isRunning = false;
    pollingState_.wantsImmediateRead = false;
    scheduledPollTask_.cancel();
    scheduledPollTask_ = {};
    // A cancelled read delivers nothing: it ends here, counting neither as success nor failure.
    if (readTask_.isValid()) {
        readTask_.cancel();
        readTask_ = {};
        // Without this call isInFlight would stay set and beginRead() would refuse every read
        // after the next host appears.
        pollingState_.finishRead(false, true);
    }
    isRefreshing_ = false;
    isInitialLoading_ = false;
}

} // namespace sorvel
