#pragma once

#include "SorvelFeaturePlan/Narration/NarrationRecords.h"

#include <QString>

namespace sorvel {

// The narration's time text: "elapsed / length", or while the length is unknown a hint that names
// the control the panel shows in that state (the speaker before anything is loaded, play once it
// is), or the elapsed time alone while it plays.
namespace NarrationTimeLabel {

// "mm:ss" under an hour, "h:mm:ss" from an hour on; a negative time reads 00:00.
QString format(qint64 milliseconds);
QString text(qint64 elapsedMs, qint64 durationMs, const ReadingNarrationState& state, bool playing);
// The whole percentage of a progress fraction, 0 to 100.
int percentage(double progress);

} // namespace NarrationTimeLabel

} // namespace sorvel
