#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Which subject the next-study-move widget shows, and the link it opens. Pure.
namespace NextStudyMoveWidgetSubjectSelector {

struct Selection {
    PlannerHomeSubjectSummary subject{};
    // "Next up", "Most used", "Recent" or "Subject", localised.
    QString reason{};
};

// The server's proposal when it names a subject of the reply; else the subject with the most recent
// events (ties: the latest event); else the one with the latest activity stamp (last activity,
// update or next exam; the first in reply order on ties); else the first subject. Nothing without
// subjects. A subject id that repeats counts once, its first summary.
std::optional<Selection> select(const PlannerHomeResponse& home, const QList<StudyActivityEvent>& events);

// A quiz to take: a launcher that generates one, or a kind answered as a quiz.
bool isQuizTask(const PlannerHomeTaskSummary& task);

// "sorvel://subjects/<id>?tab=…" with the next task, its reset generation, file, page (from 1) and
// topic when there are ones; ids and values are percent-encoded.
QString routeURLString(const PlannerHomeSubjectSummary& subject, const std::optional<PlannerHomeTaskSummary>& nextTask);

} // namespace NextStudyMoveWidgetSubjectSelector

} // namespace sorvel
