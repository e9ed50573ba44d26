#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Quitting.h"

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

// Runs a call whose effect the server keeps (a subject made, a preparation asked again, the
// reminder preferences) under a token of its own: neither a cancelled flow nor a released model
// cuts it off midway, only a quit. The flow's next step on the model still ends a cancelled flow.
template <class Work>
decltype(auto) outOfCancellation(Work&& work)
{
    const UntilQuitScope own;
    return std::forward<Work>(work)();
}

} // namespace sorvel
