#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace sorvel {

// The tutor's chat features for one signed-in session, as the session's bootstrap reported them.
// Callers that come before the bootstrap has finished wait for it. Made empty with the session's
// tutor API; only the bootstrap and the session's teardown settle it. Safe from any thread.
class TovoCapabilitiesStore {
public:
    // The known capabilities; all false once settled without them. Blocks while unsettled; a wait
    // ends with CancellationError when the calling task is cancelled.
    ChatScopeCapabilities value() const;
    // Records the outcome of one bootstrap (nothing for a failed one, which keeps what an earlier
    // one delivered) and releases every waiting caller.
    void settleCapabilities(const std::optional<ChatScopeCapabilities>& capabilities);
    // What the last successful bootstrap delivered; never waits.
    std::optional<ChatScopeCapabilities> known() const;
    bool isSettled() const;
    // Callers blocked in value() right now.
    int waitingCount() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<ChatScopeCapabilities> known_;
    bool settled_ = false;
    mutable int waiting_ = 0;
};

} // namespace sorvel
