#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"

#include <chrono>
#include <memory>

namespace sorvel {

// How long a write already on its way is given to land when the application quits. A learner who
// quits sees the window go at once; a write that takes longer is left to the next session (the
// journals keep theirs) rather than keep the program on screen.
inline constexpr std::chrono::milliseconds quitWriteWait{300};
// How long the application's destructor waits for the pool's jobs it cancelled: a job that honours
// its token ends in far less; one blocked in a call that does not is left to the exit.
inline constexpr std::chrono::milliseconds quitJobWait{200};

// Runs the calls made within it under `token` (a new one by default) instead of the calling task's:
// a call whose end must not follow its caller's cancellation (a flow's durable end, a request the
// server keeps) yet ends when the application quits, which cancels the token as it does the
// pool's running jobs.
class UntilQuitScope {
public:
    explicit UntilQuitScope(std::shared_ptr<CancellationToken> token = nullptr);
    ~UntilQuitScope();
    UntilQuitScope(const UntilQuitScope&) = delete;
    UntilQuitScope& operator=(const UntilQuitScope&) = delete;
    const std::shared_ptr<CancellationToken>& token() const { return token_; }

private:
    std::shared_ptr<CancellationToken> token_;
    CancellationScope scope_;
};

namespace detail {

// The application is quitting: the worker pool's queued jobs are dropped, the tokens of those
// running are cancelled (their sleeps, flows and blocking posts end with CancellationError), and
// they are waited for up to `bound`. True when every job ended in time. The application's
// destructor calls it; a job blocked in a call that ignores its token is left to the exit.
bool endPoolJobsForQuit(std::chrono::milliseconds bound);

} // namespace detail

} // namespace sorvel
