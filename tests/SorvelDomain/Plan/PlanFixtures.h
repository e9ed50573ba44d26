#pragma once

#include <QByteArray>

namespace sorvel::testing {

// A plan task and a plan snapshot with only their required keys, in the form they are written back
// (sorted keys, nested defaults spelled out), so they round-trip unchanged.
inline const QByteArray minimalTaskJson =
    R"({"cognitiveLevel":"knowledge","effortPoints":3,"id":"t1","kind":"quiz","planDate":"d",)"
    R"("recommendedMinutes":20,"sourceRefs":[],"status":"todo","subjectId":"s1","title":"T"})";

inline const QByteArray minimalSnapshotJson =
    R"({"asOf":"2025-03-04T08:00:00Z","coverage":{"completedUnits":0,"coveredUnits":0,"totalUnits":0},)"
    R"("date":"2025-03-04","mastery":{"weakSkillCount":0},"pace":{"recommendedEffortToday":0},"subjectId":"s1",)"
    R"("tasks":[],"timeZone":"Europe/Berlin","today":{"completedEffortPoints":0,"onPace":false,)"
    R"("recommendedMinutes":0,"remainingEffortPoints":0,"targetEffortPoints":0},"weakTopics":[]})";

} // namespace sorvel::testing
