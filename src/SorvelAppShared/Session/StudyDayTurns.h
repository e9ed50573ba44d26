#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class SorvelDomainEventCenter;

// The turn of the study day (04:00 local time) while the session runs, posted on the change road as
// one change of every subject's day, so every view that shows today's figures (the plan, the
// dashboard, the sidebar, the cards due) reads the new day together rather than each when it
// happens to read again. Waits on the session's clock: a test moves it past the turn. One per
// session, on the GUI thread; its wait ends with it.
class StudyDayTurns final : public QObject {
public:
    StudyDayTurns(std::shared_ptr<Clock> clock, std::function<QTimeZone()> zone, std::shared_ptr<SorvelDomainEventCenter> road,
                  QObject* parent = nullptr);
    ~StudyDayTurns() override;

    // The study day the last turn (or the start) found.
    const QString& studyDay() const { return day_; }

private:
    void waitForTheTurn();
    void woke();

    std::shared_ptr<Clock> clock_;
    std::function<QTimeZone()> zone_;
    std::shared_ptr<SorvelDomainEventCenter> road_;
    QString day_;
    TaskHandle wait_;
};

} // namespace sorvel
