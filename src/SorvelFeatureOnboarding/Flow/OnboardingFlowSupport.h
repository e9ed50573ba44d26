#pragma once

#include <exception>
#include <utility>

namespace sorvel {

// Runs one step of a flow whose failure the flow handles itself: nothing on success, else the
// error, a CancellationError included (the flow's next step on the model ends it when the flow
// itself was cancelled). The error stays on the thread that caught it.
template <class Work>
std::exception_ptr failureOf(Work&& work)
{
    try {
        std::forward<Work>(work)();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

} // namespace sorvel
