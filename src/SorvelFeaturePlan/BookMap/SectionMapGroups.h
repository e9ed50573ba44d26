#pragma once

#include "SorvelDomain/Library/BookMap.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <optional>

// The values the Book map, its section sheet, the section holds and the focus editor share: files
// grouped with their sections in study order, the picked section, and the texts of a section.
namespace sorvel {

// One file of the subject: its sections (tiles) in unit order and its question-bank sections.
struct SectionMapGroup {
    QString fileHash{};
    QString title{};
    QList<CoverageUnit> tiles{};
    QList<CoverageUnit> bankUnits{};
    std::optional<QString> sourceId{};
    std::optional<CoverageDoneBy> doneBy{};

    // Tiles, then bank units.
    QList<CoverageUnit> units() const { return tiles + bankUnits; }

    // Files without units give no group; the title is the file name, else the served title, else
    // "Document".
    static QList<SectionMapGroup> groups(const QList<CoverageUnitsFile>& files, const QHash<QString, QString>& fileNames);
    // By unit sequence; units without one after those with one, by start page; ties keep their order.
    static QList<CoverageUnit> sortedUnits(const QList<CoverageUnit>& units);
    // Trimmed; with `stripExtension`, a short alphanumeric ending after the last dot is dropped.
    static std::optional<QString> cleanFileName(const std::optional<QString>& name, bool stripExtension);

    bool operator==(const SectionMapGroup&) const = default;
};

// The section whose sheet is open, with its file.
struct SectionMapSelection {
    CoverageUnit unit{};
    QString fileHash{};
    QString fileTitle{};
    bool operator==(const SectionMapSelection&) const = default;
};

// The two faces of the plan screen.
enum class PlanView { today, map };

// The Book map's input for the whole subject.
BookMapInput bookMapInputForSubject(const QList<CoverageUnitsFile>& files, const QList<SetFile>& setFiles,
                                    const QList<SubjectPlanTask>& tasks, const QSet<QString>& dueUnitIds,
                                    bool plannerOn);

QSet<QString> taskUnitIds(const SubjectPlanTask& task);
// The first open reading task over exactly this one section.
std::optional<SubjectPlanTask> readTaskForUnit(const QString& unitId, const QList<SubjectPlanTask>& tasks);
// The first open quiz task generated over sections that include this one.
std::optional<SubjectPlanTask> quizTaskForUnit(const QString& unitId, const QList<SubjectPlanTask>& tasks);
QSet<QString> todayUnitIdsForTasks(const QList<SubjectPlanTask>& tasks);

enum class MapStateLabel { new_, read, checked, solid, suspended };
QString mapStateLabel(MapStateLabel state);
QString sectionStateText(const CoverageUnit& unit, const QTimeZone& zone);
QString sectionStateLine(const CoverageUnit& unit, const QTimeZone& zone, bool due);
// "p. 5" or "pp. 5–8" (one-based).
QString sectionPageLabel(const CoverageUnit& unit);
// Every zero-based page of the section, at least one.
QList<qint64> sectionPageIndices(const CoverageUnit& unit);
// Whether the section counts as read (the same rule that gives its Read or Checked label).
bool sectionIsRead(const CoverageUnit& unit);
bool plannerOnForFile(const BookMap& map, const QString& fileHash);

} // namespace sorvel
