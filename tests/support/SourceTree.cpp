/*
 * Returns the source folder's path, fixed when this is compiled.
 */
#include "support/SourceTree.h"

namespace sorvel::testing {

QString sourceTreeDirectory() { return QStringLiteral(SORVEL_SOURCE_TREE_DIR); }

} // namespace sorvel::testing
