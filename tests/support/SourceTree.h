#pragma once

#include <QString>

namespace sorvel::testing {

// The src/ folder of this checkout, for the checks that read the program's own sources.
QString sourceTreeDirectory();

} // namespace sorvel::testing
