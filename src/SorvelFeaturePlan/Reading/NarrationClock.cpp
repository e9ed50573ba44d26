/*
 * Each setter stores the new value before it emits changed(), so listeners read the current one,
 * and an equal value emits nothing, which spares a redraw.
 */
#include "SorvelFeaturePlan/Reading/NarrationClock.h"

namespace sorvel {

void NarrationClock::setElapsedMs(qint64 value)
{
    if (std::exchange(elapsedMs_, value) != value)
        emit changed();
}

void NarrationClock::setTrackedProgress(double value)
{
    if (std::exchange(trackedProgress_, value) != value)
        emit changed();
}

void NarrationClock::setAtFinishLine(bool value)
{
    if (std::exchange(isAtFinishLine_, value) != value)
        emit changed();
}

} // namespace sorvel

#include "moc_NarrationClock.cpp"
