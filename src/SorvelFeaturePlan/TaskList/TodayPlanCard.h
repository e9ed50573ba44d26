#pragma once

#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QWidget>

namespace sorvel {

class PlanPeekLead;

// Today's study for one subject: minutes done of minutes planned, the line on what is left, a bar
// that turns to its done tone once today's target is reached, and the host's list of the tasks done
// today under it. The glance figures and texts come from the host.
class TodayPlanCard : public QWidget {
    Q_OBJECT
public:
    struct Glance {
        QString minutesText;  // minutes done of minutes planned
        QString progressLine; // what is left, or why the day is paused
        qint64 minutesDone = 0;
        qint64 minutesPlanned = 0;
        SubjectPlanSnapshot::Today today;
    };

    TodayPlanCard(Glance glance, QWidget* doneToday, QWidget* parent = nullptr);
    // Shows a new day's figures in place.
    void setGlance(const Glance& glance);

    // Minutes done over minutes planned, a plan under two minutes dividing by one; not clamped.
    static double progressValue(qint64 minutesDone, qint64 minutesPlanned);
    // Done once nothing remains of a positive target.
    static SorvelProgressBar::Tone progressTone(const SubjectPlanSnapshot::Today& today);

    PlanPeekLead* lead() const { return lead_; }
    QWidget* doneToday() const { return doneToday_; }

private:
    PlanPeekLead* lead_ = nullptr;
    QWidget* doneToday_ = nullptr;
};


} // namespace sorvel
