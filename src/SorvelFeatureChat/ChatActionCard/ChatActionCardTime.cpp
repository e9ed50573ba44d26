/*
 * Moves a card's time forward at the instants where its contents can change. setCard,
 * sceneBecameActive and setRunning all end in restart(), which picks the next deadline and hands a
 * single wait to a worker; when the wait ends, its time goes out through setNow_ and restart()
 * looks for the following deadline. The chain rests when no deadline lies ahead.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardTime.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <algorithm>

namespace sorvel {

ChatActionCardTime::ChatActionCardTime(ChatActionCardClock clock, std::function<QDateTime()> now,
                                       std::function<void(const QDateTime&)> setNow, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), now_(std::move(now)), setNow_(std::move(setNow))
{
}

ChatActionCardTime::~ChatActionCardTime() { wait_.cancel(); }

void ChatActionCardTime::setCard(const std::optional<ChatActionProposal>& card)
{
    card_ = card;
    restart();
}

void ChatActionCardTime::sceneBecameActive()
{
    // restart() reads now_(), so the time must be moved first.
    setNow_(clock_.clock->now());
    restart();
}

void ChatActionCardTime::setRunning(bool running)
{
    running_ = running;
    restart();
}

std::optional<QDateTime> ChatActionCardTime::nextDeadline(const ChatActionProposal& card, const QDateTime& now)
{
    std::optional<QDateTime> next;
    for (const std::optional<QDateTime>& candidate :
         {card.expiresAt, card.retryAt, card.undo ? card.undo->until : std::optional<QDateTime>()}) {
        if (candidate && *candidate > now && (!next || *candidate < *next))
            next = candidate;
    }
    return next;
}

std::optional<QDateTime> ChatActionCardTime::sleepPastDeadline(const QDateTime& deadline, Clock& clock)
{
    try {
        for (;;) {
            const QDateTime t = clock.now();
            const auto remaining = std::chrono::milliseconds(t.msecsTo(deadline));
            // Only a time strictly past the deadline ends the loop, so nextDeadline will not
            // choose it again. With 100 ms left it sleeps 150 ms, finds -50 ms and returns; with
            // 30 hours left it sleeps 24 and looks again.
            if (remaining < std::chrono::milliseconds(0)) {
                checkCancellation();
                return t;
            }
            clock.sleep(std::min<std::chrono::nanoseconds>(remaining + margin, longestSleep));
        }
    } catch (const CancellationError&) {
        return std::nullopt;
    }
}

void ChatActionCardTime::restart()
{
    const std::optional<QDateTime> deadline = running_ && card_ ? nextDeadline(*card_, now_()) : std::nullopt;
    // The wait is keyed by its deadline: the same one keeps running.
    if (deadline == waitingFor_ && isWaiting())
        return;
    wait_.cancel();
    waitingFor_ = deadline;
    if (!deadline)
        return;
    // The worker gets copies of the clock pointer and the deadline, not this object.
    wait_ = runTask(
        this, [clock = clock_.clock, at = *deadline] { return sleepPastDeadline(at, *clock); },
        [this](const std::optional<QDateTime>& time) {
            if (!time)
                return;
            // Cleared before setNow_, so a restart set off from there does not take the finished
            // deadline for one still awaited.
            waitingFor_.reset();
            setNow_(*time);
            restart();
        },
        "chat.actionCard.time");
}

} // namespace sorvel

#include "moc_ChatActionCardTime.cpp"
