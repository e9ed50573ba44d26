#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <optional>

// Time, effort and back-off rules the planner features share.
namespace sorvel {

namespace PlannerTimestampParser {
// Milliseconds since 1970 of a planner timestamp (internet date-time, with or without fractional
// seconds); nothing for absent, empty or unreadable text. Planner times are compared as these.
std::optional<qint64> parse(const std::optional<QString>& text);
} // namespace PlannerTimestampParser

namespace PlannerStudyDay {
// A study day begins at 04:00 local time, so late-night study counts towards the day before.
constexpr int dayStartHour = 4;
// The "yyyy-MM-dd" key of the study day `moment` belongs to in `zone` (Gregorian calendar).
QString dayKey(const QDateTime& moment, const QTimeZone& zone);
} // namespace PlannerStudyDay

// Effort points are the planner's unit of planned work (task effort, daily target, pace, drift);
// minutes count study time. The server computes them; the client carries and shows them.
namespace PlannerEffort {
constexpr int unit = 10;
} // namespace PlannerEffort

// The wait before a live plan stream is subscribed again: doubling from 2 s up to 60 s while the
// stream keeps ending quickly, back to 2 s after it stayed attached for a minute. One value per
// watching loop, used from that loop only.
class StreamResubscribeBackoff {
public:
    using Seconds = std::chrono::duration<double>;

    static constexpr Seconds initialDelay{2.0};
    static constexpr Seconds maximumDelay{60.0};
    static constexpr Seconds healthyAttachment{60.0};

    // The delay to wait now, given how long the stream that just ended stayed attached.
    Seconds nextDelay(Seconds attached);
    Seconds pendingDelay() const { return pendingDelay_; }

private:
    Seconds pendingDelay_ = initialDelay;
};

} // namespace sorvel
