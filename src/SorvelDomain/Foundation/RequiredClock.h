#pragma once

#include "SorvelDomain/Foundation/Clock.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// The clock a struct of inputs must be given. It has no default, so a designated initialiser that
// leaves it out does not compile, where a plain shared_ptr member would stay empty (or fall back to
// the system clock and let a test sleep for real). Reads like the shared pointer it holds.
class RequiredClock {
public:
    template <class C>
        requires std::is_convertible_v<C*, Clock*>
    RequiredClock(std::shared_ptr<C> clock) : clock_(std::move(clock))
    {
        Q_ASSERT(clock_);
    }

    Clock* operator->() const { return clock_.get(); }
    Clock& operator*() const { return *clock_; }
    operator const std::shared_ptr<Clock>&() const { return clock_; }
    const std::shared_ptr<Clock>& shared() const { return clock_; }

private:
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
