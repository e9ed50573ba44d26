#pragma once

#include "SorvelMarkdown/Inline/InlineMarkdown.h"

namespace sorvel::testing {

// The runs md4c gives for the text, read as InlineMarkdown::parse reads it. `approximate` is set
// when the white space around some line break had to be guessed.
QList<InlineRun> md4cInlineReference(QStringView text, const QList<qsizetype>& objectPositions, bool& approximate);

} // namespace sorvel::testing
