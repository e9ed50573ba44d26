#pragma once

#include "SorvelData/Plan/PlanReadPacing.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// The pacing clock over a ManualClock: its time is the manual clock's uptime, and its timers run
// only when the test advances, each at its own deadline, in deadline order, on the advancing thread.
class ManualPacingClock {
public:
    explicit ManualPacingClock(std::shared_ptr<ManualClock> manual = std::make_shared<ManualClock>())
        : manual(std::move(manual)), state_(std::make_shared<State>())
    {
    }

    std::shared_ptr<ManualClock> manual;

    PlanBeaconReadPacer::Clock clock() const
    {
        return PlanBeaconReadPacer::Clock{
            .now = [manual = manual] { return seconds(*manual); },
            .after =
                [manual = manual, state = state_](double delay, std::function<void()> block) {
                    std::lock_guard lock(state->mutex);
                    const Key key{seconds(*manual) + delay, ++state->nextId};
                    state->timers.emplace(key, std::move(block));
                    return PlanBeaconReadPacer::Clock::Cancel([state, key] {
                        std::lock_guard lock(state->mutex);
                        state->timers.erase(key);
                    });
                },
        };
    }

    double now() const { return seconds(*manual); }

    // Moves time forward, running every timer that falls due on the way at its deadline.
    void advance(double by)
    {
        const double target = now() + by;
        for (;;) {
            std::function<void()> block;
            {
                std::lock_guard lock(state_->mutex);
                const auto first = state_->timers.begin();
                if (first == state_->timers.end() || first->first.first > target + 1e-9)
                    break;
                moveTo(first->first.first);
                block = std::move(first->second);
                state_->timers.erase(first);
            }
            block();
        }
        moveTo(target);
    }

    int pendingTimers() const
    {
        std::lock_guard lock(state_->mutex);
        return int(state_->timers.size());
    }
    // Seconds from now until the earliest timer; negative when none is pending.
    double nextTimerIn() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->timers.empty() ? -1.0 : state_->timers.begin()->first.first - now();
    }

private:
    using Key = std::pair<double, quint64>;
    struct State {
        std::mutex mutex;
        std::map<Key, std::function<void()>> timers;
        quint64 nextId = 0;
    };

    static double seconds(const Clock& clock) { return std::chrono::duration<double>(clock.uptime()).count(); }
    void moveTo(double time)
    {
        const double delta = time - now();
        if (delta > 0)
            manual->advance(std::chrono::nanoseconds(qint64(delta * 1e9 + 0.5)));
    }

    std::shared_ptr<State> state_;
};

} // namespace sorvel::testing
