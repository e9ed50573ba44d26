#pragma once

#include <chrono>

namespace sorvel {

// How long a write already on its way is given to land when the application quits. A learner who
// quits sees the window go at once; a write that takes longer is left to the next session (the
// journals keep theirs) rather than keep the program on screen.
inline constexpr std::chrono::milliseconds quitWriteWait{300};

namespace detail {

// The application is quitting: the worker pool's queued jobs are dropped, the tokens of those
// running are cancelled (their sleeps, flows and blocking posts end with CancellationError), and
// they are waited for up to `bound`. True when every job ended in time. The application's
// destructor calls it; a job blocked in a call that ignores its token is left to the exit.
bool endPoolJobsForQuit(std::chrono::milliseconds bound);

} // namespace detail

} // namespace sorvel
