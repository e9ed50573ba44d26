#pragma once

#include <QTemporaryDir>
#include <QString>

namespace sorvel::testing {

// A temporary directory that exists for the test's lifetime.
QString makeTempDir(QTemporaryDir& dir);

} // namespace sorvel::testing
