/*
 * Relays study events and activity reads to `base`; `limit` and `timeZone` go through as given, so
 * zero, negative or empty values are the inner repository's to interpret.
 */
#include "SorvelDomain/Repositories/ForwardingStudyActivityRepository.h"

namespace sorvel {

void ForwardingStudyActivityRepository::recordEvent(const StudyActivityEvent& event)
{
    base->recordEvent(event);
}

QList<StudyActivityEvent> ForwardingStudyActivityRepository::loadRecentEvents(qint64 limit)
{
    return base->loadRecentEvents(limit);
}

StudyActivityResponse ForwardingStudyActivityRepository::fetchStudyActivity(const QString& timeZone)
{
    return base->fetchStudyActivity(timeZone);
}

} // namespace sorvel
