#include "SorvelAppShared/Session/StudyDayTurns.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The study day turns at 04:00 local time while the session runs: the road hears it once per turn,
// as one change of every subject's day, never before the turn, and nothing once the session went.
TEST(StudyDayTurns, TheRoadHearsEachTurnOfTheStudyDayOnce)
{
    ensureCoreApplication();
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid()) << "the system's zone data is missing";
    // 03:59:30 in Berlin on Sunday 3 January 2027: still Saturday's study day.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2027, 1, 3), QTime(3, 59, 30), berlin));
    const auto road = SorvelDomainEventCenter::make();
    QList<SorvelDomainEvent> heard;
    QObject listener;
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    auto turns = std::make_unique<StudyDayTurns>(clock, [berlin] { return berlin; }, road);
    EXPECT_EQ(turns->studyDay(), QStringLiteral("2027-01-02"));

    ASSERT_TRUE(clock->waitForSleepers(1));
    EXPECT_EQ(clock->requestedSleeps(), QList<std::chrono::nanoseconds>{30s}) << "it waits for 04:00, no longer";
    clock->advance(29s);
    EXPECT_EQ(clock->sleeperCount(), 1) << "woken before 04:00";
    clock->advance(1s);
    ASSERT_TRUE(processEventsUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QList<SorvelDomainEvent>{SorvelDomainEvent::studyDayTurned()});
    EXPECT_EQ(turns->studyDay(), QStringLiteral("2027-01-03"));
    EXPECT_TRUE(heard.first().touches(SorvelDomainEvent::Area::planProgress, QStringLiteral("any-subject")))
        << "the turn is every subject's";

    // A day later, in one jump of the clock (a machine woken from sleep): one more turn.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(24h);
    ASSERT_TRUE(processEventsUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(turns->studyDay(), QStringLiteral("2027-01-04"));
    ASSERT_TRUE(clock->waitForSleepers(1));
    const qsizetype waits = clock->requestedSleeps().size();
    clock->advance(1h);
    // Woken within the same study day, it waits again and says nothing.
    ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() > waits && clock->sleeperCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 2) << "an hour of the same day is no turn";

    turns.reset();
    EXPECT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; })) << "the wait goes with the session";
}

} // namespace
