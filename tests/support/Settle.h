#pragma once

#include "SorvelDesignSystem/Support/Settling.h"

#include <gtest/gtest.h>
#include <source_location>

namespace sorvel::testing {

// Runs the events until the app is at rest: nothing in flight, queued or moving. A check that
// something did (or did not) follow waits for this rather than for a while, so it holds on a busy
// machine; the cap only guards against a hang.
// `held`: what the test itself keeps from ending (a call it answers later), not waited for.
inline void settleOrFail(Settling::Held held = Settling::Held::nothing,
                         std::source_location where = std::source_location::current())
{
    EXPECT_TRUE(Settling::settle(std::chrono::seconds(30), held))
        << where.file_name() << ":" << where.line() << " never came to rest: " << Settling::stillMoving(held).toStdString();
}

} // namespace sorvel::testing
