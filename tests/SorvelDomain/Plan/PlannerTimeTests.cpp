/*
 * Checks timestamp parsing, the study day that starts at 04:00 local time, and the growing delay
 * between stream resubscriptions. ManualClock is moved by hand, so no test has to wait; it gives
 * the wall time through now() and elapsed time through uptime(). The backoff keeps state, so the
 * order of its calls decides the expected values.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;

TEST(PlannerTimestampParser, ReadsWithAndWithoutFractions)
{
    // Every readable case is expressed from this instant: 12:15:30+02:00 is the same moment as
    // 10:15:30Z, and the fraction .5 means 500 ms, not 5.
    const qint64 whole = QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    struct Case {
        std::optional<QString> text;
        std::optional<qint64> ms;
    } cases[] = {
        {"2024-03-05T10:15:30.250Z", whole + 250},
        {"2024-03-05T10:15:30Z", whole},
        {"2024-03-05T12:15:30+02:00", whole},
        {"2024-03-05T12:15:30.5+02:00", whole + 500},
        {"2024-03-05", std::nullopt},
        {"2024-03-05T10:15Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_EQ(PlannerTimestampParser::parse(c.text), c.ms);
    }
}

TEST(PlannerStudyDay, TheDayStartsAtFour)
{
    const QTimeZone berlin("Europe/Berlin");
    // Stops here if the system has no data for the zone, since the cases below would then fail for
    // an unrelated reason.
    ASSERT_TRUE(berlin.isValid());
    struct Case {
        QDate date;
        QTime time;
        const char* key;
    } cases[] = {
        {{2024, 3, 5}, {3, 59}, "2024-03-04"},
        {{2024, 3, 5}, {4, 0}, "2024-03-05"},
        {{2024, 3, 5}, {23, 59}, "2024-03-05"},
        {{2024, 3, 1}, {2, 0}, "2024-02-29"},
        {{2024, 1, 1}, {0, 30}, "2023-12-31"},
        // The night the clocks go forward: 02:00-03:00 does not exist, 03:30 is still yesterday.
        {{2024, 3, 31}, {3, 30}, "2024-03-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlannerStudyDay::dayKey(QDateTime(c.date, c.time, berlin), berlin), c.key);
    }

    // The same moment is a different study day in different zones; the clock gives the moment.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(2, 30), QTimeZone::utc()));
    // 02:30 UTC is 03:30 in Berlin, still before four, but 11:30 in Tokyo.
    EXPECT_EQ(PlannerStudyDay::dayKey(clock.now(), QTimeZone::utc()), "2024-03-04");
    EXPECT_EQ(PlannerStudyDay::dayKey(clock.now(), berlin), "2024-03-04");
    EXPECT_EQ(PlannerStudyDay::dayKey(clock.now(), QTimeZone("Asia/Tokyo")), "2024-03-05");
    // Moves the clock to exactly 04:00 UTC, which already belongs to the new day; New York is at
    // 23:00 on the 4th.
    clock.advance(90min);
    EXPECT_EQ(PlannerStudyDay::dayKey(clock.now(), QTimeZone::utc()), "2024-03-05");
    EXPECT_EQ(PlannerStudyDay::dayKey(clock.now(), QTimeZone("America/New_York")), "2024-03-04");
}

TEST(StreamResubscribeBackoff, DoublesToTheCapAndStartsOverAfterAHealthyAttachment)
{
    using Seconds = StreamResubscribeBackoff::Seconds;
    StreamResubscribeBackoff backoff;
    EXPECT_EQ(backoff.pendingDelay(), 2s);
    // The argument is how long the last attachment lasted. Each call returns the pending delay and
    // then doubles it; 32 would become 64 but is capped at 60.
    for (const double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 60.0, 60.0})
        EXPECT_EQ(backoff.nextDelay(0s), Seconds(expected));
    EXPECT_EQ(backoff.pendingDelay(), 60s);

    // Exactly 60 s already counts as healthy: the call returns 2 s and leaves 4 s pending.
    EXPECT_EQ(backoff.nextDelay(60s), 2s);
    EXPECT_EQ(backoff.pendingDelay(), 4s);

    StreamResubscribeBackoff failing;
    for (int i = 0; i < 3; ++i)
        failing.nextDelay(0s);
    ASSERT_EQ(failing.pendingDelay(), 16s);
    // Just short of the threshold, so the doubling carries on from 16 s.
    EXPECT_EQ(failing.nextDelay(Seconds(59.9)), 16s);
    EXPECT_EQ(failing.pendingDelay(), 32s);

    // The owner measures the attachment on the monotonic clock.
    ManualClock clock;
    const auto subscribed = clock.uptime();
    clock.advance(61s);
    EXPECT_EQ(failing.nextDelay(clock.uptime() - subscribed), 2s);
}
