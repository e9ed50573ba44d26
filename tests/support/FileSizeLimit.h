#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace sorvel::testing {

// While it lives, no file of this process may grow past `bytes`: a full volume, in effect. A write
// beyond the limit fails with EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) {
            ADD_FAILURE() << "getrlimit failed";
            return;
        }
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        if (!active_)
            ADD_FAILURE() << "setrlimit failed";
    }
    ~FileSizeLimit()
    {
        if (active_)
            ::setrlimit(RLIMIT_FSIZE, &previous_);
        if (previousSignal_ != SIG_ERR)
            ::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = SIG_ERR;
    bool active_ = false;
};

} // namespace sorvel::testing
