#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// Where a suggested-change card takes its time from: the wall time of `clock` for comparisons, and
// its monotonic sleep for waiting, so a change of the wall time is caught on the next pass.
struct ChatActionCardClock {
    std::shared_ptr<Clock> clock;
};

// Keeps a card's "now" current without ticking: sleeps until just past the proposal's next instant
// that changes what the card shows (its expiry, retry time, end of the undo window), then moves
// "now" there and waits for the following one. Becoming active moves "now" to the present at once.
// Lives on the GUI thread; the wait runs on the worker pool and ends with this object.
class ChatActionCardTime final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds margin{50};
    static constexpr std::chrono::hours longestSleep{24};

    ChatActionCardTime(ChatActionCardClock clock, std::function<QDateTime()> now,
                       std::function<void(const QDateTime&)> setNow, QObject* parent = nullptr);
    ~ChatActionCardTime() override;

    // A new proposal; the wait starts again when its next instant differs.
    void setCard(const std::optional<ChatActionProposal>& card);
    // The window became active.
    void sceneBecameActive();
    // Stops the wait (the card left the screen) or starts it again.
    void setRunning(bool running);
    bool isWaiting() const { return wait_.isValid() && !wait_.isFinished(); }

    // The earliest of the proposal's expiry, retry time and undo end that lies strictly after `now`.
    static std::optional<QDateTime> nextDeadline(const ChatActionProposal& card, const QDateTime& now);
    // Blocks until the clock's time is past `deadline` (plus the margin) and returns that time;
    // sleeps at most a day at a time and reads the time again after each sleep. Nothing when
    // cancelled. Runs on the worker pool.
    static std::optional<QDateTime> sleepPastDeadline(const QDateTime& deadline, Clock& clock);

private:
    void restart();

    ChatActionCardClock clock_;
    std::function<QDateTime()> now_;
    std::function<void(const QDateTime&)> setNow_;
    std::optional<ChatActionProposal> card_;
    std::optional<QDateTime> waitingFor_;
    bool running_ = true;
    TaskHandle wait_;
};

} // namespace sorvel
