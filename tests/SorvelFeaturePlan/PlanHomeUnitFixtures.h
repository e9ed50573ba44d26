#pragma once

#include "PlanHomeFixture.h"

#include <atomic>

namespace sorvel::testing {

// The scripted plan repository that also saves focuses and counts the Book map's reads (and how
// many plan reads came before the first of them).
class CountingPlanRepository final : public ScriptedPlanRepository {
public:
    StudyFocuses saveStudyFocuses(const QString&, const StudyFocusesWrite&) override { return StudyFocuses{}; }
    CoverageUnitsResponse fetchCoverageUnits(const QString&) override
    {
        if (++coverageReads == 1)
            readsBeforeFirstMap = readCount();
        return CoverageUnitsResponse{};
    }
    std::atomic<int> coverageReads = 0;
    std::atomic<int> readsBeforeFirstMap = -1;
};

// A practice task the plan home starts on the server before opening it.
inline SubjectPlanTask practiceTask(const QString& id)
{
    SubjectPlanTask task = planTask(id, PlanTaskKindCase::practice_set);
    task.launcher = SubjectPlanTaskLauncher{};
    task.launcher->kind = QStringLiteral("practice");
    task.launcher->fileHash = QStringLiteral("f1");
    return task;
}

// A reading task over pages of a file: it opens in the reader.
inline SubjectPlanTask readingTaskWithFile(const QString& id)
{
    SubjectPlanTask task = planTask(id, PlanTaskKindCase::read_section);
    PlanTaskSourceRef source;
    source.fileHash = QStringLiteral("f1");
    source.pageStart = 1;
    task.sourceRefs = {source};
    return task;
}

} // namespace sorvel::testing
