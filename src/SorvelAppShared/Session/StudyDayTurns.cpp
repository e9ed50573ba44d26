#include "SorvelAppShared/Session/StudyDayTurns.h"

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <algorithm>
#include <chrono>

namespace sorvel {

namespace {

// The next moment after `now` at which the study day begins (04:00 local), a moment that exists
// on daylight-saving change days too.
QDateTime nextTurn(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime local = now.toTimeZone(zone);
    QDate day = local.date();
    for (int step = 0; step < 3; ++step, day = day.addDays(1)) {
        const QDateTime turn(day, QTime(PlannerStudyDay::dayStartHour, 0), zone);
        if (turn.isValid() && turn > now)
            return turn;
    }
    return now.addSecs(3600);
}

} // namespace

StudyDayTurns::StudyDayTurns(std::shared_ptr<Clock> clock, std::function<QTimeZone()> zone,
                             std::shared_ptr<SorvelDomainEventCenter> road, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), zone_(std::move(zone)), road_(std::move(road))
{
    day_ = PlannerStudyDay::dayKey(clock_->now(), zone_());
    waitForTheTurn();
}

StudyDayTurns::~StudyDayTurns() { wait_.cancel(); }

void StudyDayTurns::waitForTheTurn()
{
    const QDateTime now = clock_->now();
    // At most an hour at a time: a wall clock set forward or a machine woken from sleep is seen
    // within the hour.
    const qint64 untilTurn = std::clamp<qint64>(now.msecsTo(nextTurn(now, zone_())), 1, 3'600'000);
    wait_ = runTask(
        this, [clock = clock_, untilTurn] { clock->sleep(std::chrono::milliseconds(untilTurn)); }, [this] { woke(); },
        // Only the session's end cuts the wait short, and nothing waits on after it.
        "session.studyDayTurns.wait");
}

void StudyDayTurns::woke()
{
    const QString day = PlannerStudyDay::dayKey(clock_->now(), zone_());
    if (day != day_) {
        day_ = day;
        if (road_)
            road_->post(SorvelDomainEvent::studyDayTurned());
    }
    waitForTheTurn();
}

} // namespace sorvel
