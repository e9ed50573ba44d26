#pragma once

#include <QString>

namespace sorvel {

// The narration's time text: "elapsed / length", or a hint before a narration is loaded.
namespace NarrationTimeLabel {

// "mm:ss" under an hour, "h:mm:ss" from an hour on; a negative time reads 00:00.
QString format(qint64 milliseconds);
QString text(qint64 elapsedMs, qint64 durationMs, bool isGenerating);
// The whole percentage of a progress fraction, 0 to 100.
int percentage(double progress);

} // namespace NarrationTimeLabel

} // namespace sorvel
