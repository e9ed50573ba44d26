#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace sorvel::testing {

QString makeTempDir(QTemporaryDir& dir)
{
    EXPECT_TRUE(dir.isValid());
    return dir.path();
}

} // namespace sorvel::testing
