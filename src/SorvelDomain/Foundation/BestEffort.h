#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <exception>
#include <utility>

namespace sorvel {

namespace detail {
// Writes "<name>.failed" with the error's description to the log.
void logBestEffortFailure(const char* name, const std::exception_ptr& error);
} // namespace detail

// A step whose failure must not stop its caller: a clean-up, a report, a cache write. Its failure is
// logged once under the step's name ("<name>.failed") and swallowed; CancellationError passes
// through, so a cancelled flow still ends. This replaces `catch (...) {}`:
//
//     bestEffort("plan.journal.discard", [&] { journal_.discardRecordsBeforeReset(setId, generation); });
template <class Step>
void bestEffort(const char* name, Step&& step)
{
    try {
        std::forward<Step>(step)();
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        detail::logBestEffortFailure(name, std::current_exception());
    }
}

} // namespace sorvel
