#include "SorvelFeatureFlashcards/BrowseActions/WallTime.h"

#include <algorithm>

namespace sorvel {

std::optional<QDateTime> resolveWallTime(QDate day, QTime time, const QTimeZone& zone)
{
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC; the moment it names is that minus the offset in force.
    const QDateTime wall(day, time, QTimeZone::utc());
    const int offsets[] = {zone.offsetFromUtc(wall.addSecs(-86400)), zone.offsetFromUtc(wall),
                           zone.offsetFromUtc(wall.addSecs(86400))};
    std::optional<QDateTime> first;
    for (const int offset : offsets) {
        const QDateTime candidate = wall.addSecs(-offset);
        if (zone.offsetFromUtc(candidate) == offset && (!first || candidate < *first))
            first = candidate;
    }
    if (first)
        return first->toTimeZone(zone);

    // In a gap: the clock jumps from before the wall time to after it. The jump lies between the
    // wall time read with the later offset and with the earlier one; find its second.
    const auto [low, high] = std::minmax_element(std::begin(offsets), std::end(offsets));
    if (*low == *high)
        return std::nullopt;
    qint64 before = wall.addSecs(-*high).toSecsSinceEpoch(); // still the earlier offset
    qint64 after = wall.addSecs(-*low).toSecsSinceEpoch();   // already the later one
    const auto laterOffsetAt = [&, later = *high](qint64 seconds) {
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())) == later;
    };
    if (laterOffsetAt(before) || !laterOffsetAt(after))
        return std::nullopt;
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (laterOffsetAt(middle) ? after : before) = middle;
    }
    return QDateTime::fromSecsSinceEpoch(after, QTimeZone::utc()).toTimeZone(zone);
}

} // namespace sorvel
