#pragma once

#include "SorvelMarkdown/Math/LatexSandbox.h"

#include <optional>
#include <string>

namespace sorvel::testing {

// Why the tests that run TeX cannot run in this build, if they cannot.
inline std::optional<std::string> texSkipReason()
{
#if defined(__SANITIZE_THREAD__)
    // TeX runs as a child process started from a worker thread. ThreadSanitizer does not follow a
    // child started from a threaded process: it loses the order of the joins and locks that come
    // after and reports races that cannot happen.
    return "ThreadSanitizer cannot follow the TeX children started from the threaded tests";
#else
    if (!LatexSandbox::toolsAvailable())
        return "latex and dvipng are not installed (scripts/install-deps installs them)";
    return std::nullopt;
#endif
}

} // namespace sorvel::testing
