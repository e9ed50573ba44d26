#pragma once

#include <QString>
#include <QtGlobal>

namespace sorvel {

// How long a review or a quiz took, for the learner: whole seconds ("45s") under a minute, else
// whole minutes and the remaining seconds ("2m 5s"); a negative duration reads "0s".
QString reviewDurationText(qint64 milliseconds);

} // namespace sorvel
