#pragma once

#include "SorvelDomain/Progress/StudyActivitySummary.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include <QList>
#include <QString>

namespace sorvel {

// Recording and reading study-activity events and the server's activity summary. May block; never
// call it on the GUI thread.
class StudyActivityRepository {
public:
    virtual ~StudyActivityRepository() = default;

    // Keeps the event on the device and, for a signed-in learner, remotely. Never fails: a failed
    // remote write is logged and sent again later.
    virtual void recordEvent(const StudyActivityEvent& event) = 0;
    // The most recent events, at most `limit`.
    virtual QList<StudyActivityEvent> loadRecentEvents(qint64 limit) = 0;
    // The server's summary for the learner in the time zone with this identifier. Default: not
    // configured ("Study activity").
    virtual StudyActivityResponse fetchStudyActivity(const QString& timeZone);
};

} // namespace sorvel
