/*
 * Turns coverage units, set files and plan tasks into the values and texts that the Book map and
 * its section sheet show. Everything here is a free or static function that works from its
 * arguments alone, so no state is kept between calls. The task lookups build on one another: the
 * ids a task names decide which reading or quiz task belongs to a section, and those matches
 * decide which sections count as today's. The text functions put a section's hold before its
 * reading state and turn zero-based pages into printed ones.
 */
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelFeaturePlan/TaskList/PlanDayLabels.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// The context matches the one SectionMapView.cpp uses, so both files draw on the same
// translations. The comment tells equal source texts apart: "Read" is a state here and a button on
// the sheet.
QString mapTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("BookMap", text, comment);
}

bool isOpen(const SubjectPlanTask& task) { return task.status.value == PlanTaskStatusCase::todo; }

} // namespace

QList<CoverageUnit> SectionMapGroup::sortedUnits(const QList<CoverageUnit>& units)
{
    QList<CoverageUnit> sorted = units;
    // Sequences 2, none, 1 come out as 1, 2, none. The middle test puts a unit with a sequence
    // ahead of one without, so start pages are compared only when neither has one.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CoverageUnit& a, const CoverageUnit& b) {
        if (a.unitSequence && b.unitSequence)
            return *a.unitSequence < *b.unitSequence;
        if (a.unitSequence || b.unitSequence)
            return bool(a.unitSequence);
        return a.pageStart < b.pageStart;
    });
    return sorted;
}

std::optional<QString> SectionMapGroup::cleanFileName(const std::optional<QString>& name, bool stripExtension)
{
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    // A blank name counts as no name, which lets callers fall back to another title.
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!stripExtension)
        return trimmed;
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    // No dot gives -1 and a leading dot gives 0; ".pdf" stays whole, since cutting there would
    // leave an empty title.
    if (dot <= 0)
        return trimmed;
    // Whole characters: an astral letter is one, a letter with its accent is one letter.
    const QList<QStringView> ending = text::graphemes(QStringView(trimmed).sliced(dot + 1));
    const auto isLetter = [](QStringView c) { return QChar::isLetter(text::firstCodePoint(c)); };
    const bool alphanumeric = std::all_of(ending.cbegin(), ending.cend(), [&](QStringView c) {
        return isLetter(c) || QChar::isNumber(text::firstCodePoint(c));
    });
    const bool hasLetter = std::any_of(ending.cbegin(), ending.cend(), isLetter);
    // "Notes.pdf" becomes "Notes", while "Chapter 1.2" stays whole because its ending "2" has no
    // letter. An ending with a space or hyphen also stays.
    if (ending.size() >= 1 && ending.size() <= 5 && alphanumeric && hasLetter)
        return trimmed.left(dot);
    return trimmed;
}

QList<SectionMapGroup> SectionMapGroup::groups(const QList<CoverageUnitsFile>& files,
                                               const QHash<QString, QString>& fileNames)
{
    QList<SectionMapGroup> groups;
    for (const CoverageUnitsFile& file : files) {
        if (file.units.isEmpty())
            continue;
        SectionMapGroup group;
        group.fileHash = file.fileHash;
        const auto named = fileNames.constFind(file.fileHash);
        // A missing or blank file name falls through to the served title, which is only trimmed
        // and keeps its ending.
        group.title = cleanFileName(named != fileNames.constEnd() ? std::optional(*named) : std::nullopt, true)
                          .value_or(cleanFileName(file.fileTitle, false).value_or(mapTr("Document")));
        // Splitting after the sort leaves both lists in study order.
        for (const CoverageUnit& unit : sortedUnits(file.units))
            (unit.kind == CoverageUnitKind::questionSection ? group.bankUnits : group.tiles).append(unit);
        group.sourceId = file.sourceId;
        group.doneBy = file.doneBy;
        groups.append(group);
    }
    return groups;
}

BookMapInput bookMapInputForSubject(const QList<CoverageUnitsFile>& files, const QList<SetFile>& setFiles,
                                    const QList<SubjectPlanTask>& tasks, const QSet<QString>& dueUnitIds,
                                    bool plannerOn)
{
    BookMapInput input;
    input.files = files;
    QSet<QString> withUnits;
    for (const CoverageUnitsFile& file : files)
        if (!file.units.isEmpty())
            withUnits.insert(file.fileHash);
    for (const SetFile& file : setFiles) {
        if (file.firstLook) {
            const QList<BookMapContentsRow> rows = BookMapModel::contentsRows(*file.firstLook);
            // Contents rows need a first look. They are passed on when the file already has units,
            // while a file still processing gets an entry even if its rows are empty.
            if ((!rows.isEmpty() && withUnits.contains(file.id)) || file.ingestState == SetFileIngestState::processing)
                input.contents.append({file.id, rows});
            // The first look's page count wins over the file's own; with neither, the file gets no
            // entry.
            if (const auto count = file.firstLook->pageCount ? file.firstLook->pageCount : file.pageCount)
                input.pageCounts.insert(file.id, *count);
        }
        if (const auto title = SectionMapGroup::cleanFileName(file.fileName, true))
            input.titles.insert(file.id, *title);
        if (file.plannerParticipation == QStringLiteral("excluded"))
            input.excludedFileHashes.insert(file.id);
    }
    input.todayUnitIds = todayUnitIdsForTasks(tasks);
    input.dueUnitIds = dueUnitIds;
    input.plannerOn = plannerOn;
    input.scope = BookMapScope::subject();
    return input;
}

// Joins the ids from the source references with the read slice's unit. Being a set, it holds a
// section named in both places once, so the exact match in readTaskForUnit still works.
QSet<QString> taskUnitIds(const SubjectPlanTask& task)
{
    QSet<QString> ids;
    for (const PlanTaskSourceRef& ref : task.sourceRefs)
        if (ref.coverageUnitIds)
            for (const QString& id : *ref.coverageUnitIds)
                ids.insert(id);
    if (task.readSlice && task.readSlice->unitId)
        ids.insert(*task.readSlice->unitId);
    return ids;
}

std::optional<SubjectPlanTask> readTaskForUnit(const QString& unitId, const QList<SubjectPlanTask>& tasks)
{
    // The whole set must equal this one id: a reading task over u1 and u2 matches neither of them.
    for (const SubjectPlanTask& task : tasks)
        if (isOpen(task) && task.kind.value == PlanTaskKindCase::read_section && taskUnitIds(task) == QSet<QString>{unitId})
            return task;
    return std::nullopt;
}

std::optional<SubjectPlanTask> quizTaskForUnit(const QString& unitId, const QList<SubjectPlanTask>& tasks)
{
    for (const SubjectPlanTask& task : tasks) {
        const auto kind = task.kind.value;
        const bool quizKind = kind == PlanTaskKindCase::quiz || kind == PlanTaskKindCase::understanding_check
            || kind == PlanTaskKindCase::thinking_check;
        // Membership is enough here, so one quiz over u1 and u2 is found for either section.
        if (isOpen(task) && quizKind && task.launcher && task.launcher->kind == QStringLiteral("generate_quiz")
            && taskUnitIds(task).contains(unitId))
            return task;
    }
    return std::nullopt;
}

// An open task's section counts only if one of the two lookups finds a task for it, the same test
// that gives the sheet its "In today's plan" line. An open reading task over two sections adds
// neither by itself.
QSet<QString> todayUnitIdsForTasks(const QList<SubjectPlanTask>& tasks)
{
    QSet<QString> ids;
    for (const SubjectPlanTask& task : tasks)
        if (isOpen(task))
            for (const QString& id : taskUnitIds(task))
                if (readTaskForUnit(id, tasks) || quizTaskForUnit(id, tasks))
                    ids.insert(id);
    return ids;
}

QString mapStateLabel(MapStateLabel state)
{
    switch (state) {
    case MapStateLabel::new_:
        return mapTr("New", "Map state: a section not read yet");
    case MapStateLabel::read:
        return mapTr("Read", "Map state: a section read but not quizzed yet");
    case MapStateLabel::checked:
        return mapTr("Checked", "Map state: a section read and quizzed");
    case MapStateLabel::solid:
        return mapTr("Solid", "Map state: a section that passed a spaced review");
    case MapStateLabel::suspended:
        return mapTr("Suspended", "Map state of a section that is out of the plan until resumed");
    }
    return {};
}

QString sectionStateText(const CoverageUnit& unit, const QTimeZone& zone)
{
    // A hold hides the reading state; without an end day it reads as Suspended.
    if (unit.held) {
        if (!unit.held->until)
            return mapStateLabel(MapStateLabel::suspended);
        return mapTr("Held until %1").arg(doneByDayLabel(*unit.held->until, zone));
    }
    switch (unit.effectiveMapState()) {
    case CoverageMapState::read:
        return mapStateLabel(MapStateLabel::read);
    case CoverageMapState::checked:
        return mapStateLabel(MapStateLabel::checked);
    case CoverageMapState::solid:
        return mapStateLabel(MapStateLabel::solid);
    // An unknown state reads as New, in line with sectionIsRead, which counts neither as read.
    case CoverageMapState::new_:
    case CoverageMapState::unknown:
        break;
    }
    return mapStateLabel(MapStateLabel::new_);
}

QString sectionStateLine(const CoverageUnit& unit, const QTimeZone& zone, bool due)
{
    const QString text = sectionStateText(unit, zone);
    if (!due)
        return text;
    return text + QStringLiteral(" · ")
        + mapTr("due for review", "Added to a section's Map state when it is due for review today");
}

QString sectionPageLabel(const CoverageUnit& unit)
{
    // Pages are stored from zero: start 4 and end 7 give "pp. 5–8". An end before the start falls
    // back to the start, giving a single page.
    const qint64 first = std::max<qint64>(unit.pageStart, 0) + 1;
    const qint64 last = std::max(unit.pageStart, unit.pageEnd) + 1;
    if (first == last)
        return mapTr("p. %1").arg(first);
    return mapTr("pp. %1–%2").arg(first).arg(last);
}

QList<qint64> sectionPageIndices(const CoverageUnit& unit)
{
    const qint64 start = std::max<qint64>(std::min(unit.pageStart, unit.pageEnd), 0);
    // The end is never below the start, so the loop runs at least once: start 4 and end 7 give 4
    // to 7, and -1 for both gives page 0.
    const qint64 end = std::max(start, unit.pageEnd);
    QList<qint64> pages;
    for (qint64 page = start; page <= end; ++page)
        pages.append(page);
    return pages;
}

// The sheet uses this to put the quiz button first. It does not look at the hold itself.
bool sectionIsRead(const CoverageUnit& unit)
{
    const CoverageMapState state = unit.effectiveMapState();
    return state == CoverageMapState::read || state == CoverageMapState::checked || state == CoverageMapState::solid;
}

// A file that is not on the map counts as off, and the sheet then gets no action views.
bool plannerOnForFile(const BookMap& map, const QString& fileHash)
{
    for (const BookMapFile& file : map.files)
        if (file.fileHash == fileHash)
            return file.plannerOn;
    return false;
}

} // namespace sorvel
