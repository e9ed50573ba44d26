/*
 * Builds coverage units, files, tasks and failures for the book map tests, and a plan repository
 * answered by scripts. The builders fill in plain defaults and check nothing, so a test can also
 * make reversed or negative page ranges. Each repository override first notes the call under a
 * mutex and then returns what its script gives, while tests read copies of the notes from their
 * own thread. The scripts themselves are not locked, so a test sets them before the calls that use
 * them can start.
 */
#pragma once

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <functional>
#include <mutex>

namespace sorvel::testing {

// Pages are zero-based and both ends are included, so 4 to 7 covers four pages, which the labels
// show as 5 to 8. Without a map state, the state text is drawn from the status alone.
inline CoverageUnit unitOf(const QString& id, qint64 start, qint64 end,
                           std::optional<CoverageMapState> state = std::nullopt,
                           CoverageUnitStatus status = CoverageUnitStatus::notStarted)
{
    CoverageUnit unit;
    unit.id = id;
    unit.kind = CoverageUnitKind::tocSection;
    unit.title = QStringLiteral("Section ") + id;
    unit.pageStart = start;
    unit.pageEnd = end;
    unit.estimatedMinutes = 10;
    unit.mapState = state;
    unit.status = status;
    return unit;
}

// Differs from unitOf only in its kind, which is what keeps it out of a group's tiles.
inline CoverageUnit bankUnitOf(const QString& id, qint64 start, qint64 end)
{
    CoverageUnit unit = unitOf(id, start, end);
    unit.kind = CoverageUnitKind::questionSection;
    return unit;
}

// The title is built from the hash, so a test can tell by it whether a group's title came from the
// file or from somewhere else.
inline CoverageUnitsFile fileOf(const QString& hash, QList<CoverageUnit> units, std::optional<QString> sourceId = std::nullopt)
{
    CoverageUnitsFile file;
    file.fileHash = hash;
    file.sourceId = std::move(sourceId);
    file.fileTitle = QStringLiteral("File ") + hash;
    file.units = std::move(units);
    return file;
}

// All ids go into a single source ref, which is there even when the list is empty. Without a
// launcher the field stays unset, which sets a plain quiz apart from one to be generated.
inline SubjectPlanTask taskOf(const QString& id, PlanTaskKindCase kind, QList<QString> unitIds,
                              PlanTaskStatusCase status = PlanTaskStatusCase::todo, std::optional<QString> launcher = {})
{
    SubjectPlanTask task;
    task.id = id;
    task.kind = PlanTaskKind::of(kind);
    task.status = PlanTaskStatus::of(status);
    PlanTaskSourceRef ref;
    ref.kind = QStringLiteral("coverage_unit");
    ref.coverageUnitIds = std::move(unitIds);
    task.sourceRefs = {ref};
    if (launcher) {
        SubjectPlanTaskLauncher l;
        l.kind = *launcher;
        task.launcher = l;
    }
    return task;
}

inline QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

// A failure that carries an HTTP status.
class StatusError : public Error, public HTTPStatusProviding {
public:
    // The status may be empty, for a failure that has no HTTP status to report.
    explicit StatusError(std::optional<qint64> status) : Error(QStringLiteral("HTTP failure")), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    std::optional<qint64> status_;
};

// The plan repository's focus, section and coverage routes answered by scripts (run on the
// worker pool), recording what was sent.
class BookMapPlanRepository : public ::testing::NiceMock<SubjectPlanRepositoryMock> {
public:
    // The default scripts answer with empty values, so a test replaces only the routes it cares
    // about. A script that throws makes the call fail, and the call has been noted by then.
    std::function<StudyFocuses()> readFocuses = [] { return StudyFocuses{}; };
    std::function<StudyFocuses(const StudyFocusesWrite&)> writeFocuses = [](const StudyFocusesWrite&) {
        return StudyFocuses{};
    };
    std::function<QList<SectionScheduleSource>()> readSections = [] { return QList<SectionScheduleSource>{}; };
    std::function<QList<SectionScheduleSource>(const QList<SectionSchedulePatch>&)> writeSections =
        [](const QList<SectionSchedulePatch>&) { return QList<SectionScheduleSource>{}; };
    std::function<CoverageUnitsResponse()> readCoverage = [] { return CoverageUnitsResponse{}; };

    StudyFocuses fetchStudyFocuses(const QString&) override
    {
        // The lock is released before the script runs, so a script that blocks doesn't hold up a
        // test reading the counts. A count of 1 therefore means that the call has begun, not that
        // it was answered.
        count([&] { ++focusReads; });
        return readFocuses();
    }
    StudyFocuses saveStudyFocuses(const QString&, const StudyFocusesWrite& write) override
    {
        count([&] { focusWrites.append(write); });
        return writeFocuses(write);
    }
    QList<SectionScheduleSource> fetchSectionSchedules(const QString&) override
    {
        count([&] { ++sectionReads; });
        return readSections();
    }
    QList<SectionScheduleSource> saveSectionSchedule(const QString&, const QList<SectionSchedulePatch>& patches) override
    {
        count([&] { sectionWrites.append(patches); });
        return writeSections(patches);
    }
    CoverageUnitsResponse fetchCoverageUnits(const QString&) override
    {
        count([&] { ++coverageReads; });
        return readCoverage();
    }

    int focusReadCount() { return locked<int>([&] { return focusReads; }); }
    QList<StudyFocusesWrite> focusWriteList() { return locked<QList<StudyFocusesWrite>>([&] { return focusWrites; }); }
    int sectionReadCount() { return locked<int>([&] { return sectionReads; }); }
    QList<QList<SectionSchedulePatch>> sectionWriteList()
    {
        return locked<QList<QList<SectionSchedulePatch>>>([&] { return sectionWrites; });
    }

private:
    // T has to be named at each call, because it can't be deduced from a lambda passed as
    // std::function. The result is copied while the lock is held, so later calls don't change a
    // list the test already has. The mutex is not recursive: the function passed in must not call
    // another locked method.
    template <class T>
    T locked(const std::function<T()>& read)
    {
        std::lock_guard lock(mutex_);
        return read();
    }
    void count(const std::function<void()>& change)
    {
        std::lock_guard lock(mutex_);
        change();
    }
    std::mutex mutex_;
    int focusReads = 0;
    QList<StudyFocusesWrite> focusWrites;
    int sectionReads = 0;
    QList<QList<SectionSchedulePatch>> sectionWrites;
    int coverageReads = 0;
};

} // namespace sorvel::testing
