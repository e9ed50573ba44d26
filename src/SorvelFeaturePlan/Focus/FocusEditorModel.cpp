/*
 * Holds the rules of the focus editor as functions that take values and return new ones, with no
 * state between calls. A draft is seeded from a saved focus or a target, changed by the toggling
 * and picking functions, turned into a full list of focuses by inputs, and checked by saveCheck.
 * Selected unit ids and stored page ranges are two forms of the same choice: members goes from ids
 * to ranges, and selection goes back. Both find a group's source through groupSourceId and skip
 * groups without one.
 */
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include <algorithm>
#include <limits>

namespace sorvel {

QString FocusEditorTarget::id() const
{
    if (focusId)
        return *focusId;
    // A new focus is identified by its units in their given order: "a" and "b" give "new:a,b",
    // while the reverse order gives another id.
    return QStringLiteral("new:") + unitIds.join(QLatin1Char(','));
}

namespace FocusEditorModel {

namespace {

const QString& trimmedOrEmpty(const QString& text, QString& storage)
{
    storage = text.trimmed();
    return storage;
}

// A missing limit is open and both limits are inclusive. Only the unit's first page decides: a
// member of pages 5 to 10 covers a unit of 8 to 14 but not one of 3 to 6.
bool coversFirstPage(const StudyFocusMember& member, const QString& sourceId, qint64 pageStart)
{
    return member.sourceId == sourceId && (!member.start || pageStart >= *member.start)
        && (!member.end || *member.end >= pageStart);
}

QStringList unitIdsOf(const QList<CoverageUnit>& units)
{
    QStringList ids;
    for (const CoverageUnit& unit : units)
        ids.append(unit.id);
    return ids;
}

} // namespace

QString clampTitle(const QString& name)
{
    // Cut only between characters, so neither a surrogate pair nor a combining sequence or an
    // emoji sequence is split.
    return text::prefixGraphemesWithinUtf16(name, maximumTitleUnits);
}

// Nullopt means that no sources are known, so callers filter nothing. An empty set means that none
// of the known sources is study material, so callers filter out everything.
std::optional<QSet<QString>> studyableSourceIds(const QList<StudyFocusSource>& sources)
{
    if (sources.isEmpty())
        return std::nullopt;
    QSet<QString> ids;
    for (const StudyFocusSource& source : sources)
        if (source.isStudyMaterial())
            ids.insert(source.id);
    return ids;
}

// The group's own source id wins; otherwise the first source with the same file hash is used.
std::optional<QString> groupSourceId(const SectionMapGroup& group, const QList<StudyFocusSource>& sources)
{
    if (group.sourceId)
        return group.sourceId;
    for (const StudyFocusSource& source : sources)
        if (source.fileHash == group.fileHash)
            return source.id;
    return std::nullopt;
}

// The second value is how many groups were left out: 5 groups with 3 kept give 2. Groups without a
// source are left out as well, unless the source list is empty.
std::pair<QList<SectionMapGroup>, qsizetype> groupsInPlan(const QList<SectionMapGroup>& groups,
                                                          const QList<StudyFocusSource>& sources)
{
    const auto studyable = studyableSourceIds(sources);
    if (!studyable)
        return {groups, 0};
    QList<SectionMapGroup> kept;
    for (const SectionMapGroup& group : groups) {
        const auto sourceId = groupSourceId(group, sources);
        if (sourceId && studyable->contains(*sourceId))
            kept.append(group);
    }
    return {kept, groups.size() - kept.size()};
}

FileCheck fileCheck(const SectionMapGroup& group, const QSet<QString>& selected)
{
    const QList<CoverageUnit> units = group.units();
    const auto picked = std::count_if(units.cbegin(), units.cend(),
                                      [&](const CoverageUnit& unit) { return selected.contains(unit.id); });
    // Tested first so that a group without units is empty; comparing 0 picked with 0 units would
    // call it full.
    if (picked == 0)
        return FileCheck::empty;
    return picked == units.size() ? FileCheck::full : FileCheck::partial;
}

QList<StudyFocusMember> members(const QList<SectionMapGroup>& groups, const QSet<QString>& selected,
                                const QList<StudyFocusSource>& sources, const QStringList& fileOrder)
{
    QList<SectionMapGroup> ordered = groups;
    // Files follow the order in which they were picked. Those not in fileOrder share the largest
    // key, and the stable sort keeps them as given: groups A, B, C with only B in fileOrder become
    // B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [&](const SectionMapGroup& a, const SectionMapGroup& b) {
        auto key = [&](const SectionMapGroup& group) {
            const qsizetype at = fileOrder.indexOf(group.fileHash);
            return at < 0 ? std::numeric_limits<qsizetype>::max() : at;
        };
        return key(a) < key(b);
    });
    QList<StudyFocusMember> result;
    for (const SectionMapGroup& group : ordered) {
        const auto sourceId = groupSourceId(group, sources);
        if (!sourceId)
            continue;
        switch (fileCheck(group, selected)) {
        case FileCheck::empty:
            break;
        case FileCheck::full:
            // A fully picked file is stored without page limits, so it stands for the whole source
            // and not for the pages its units have now.
            result.append({*sourceId, std::nullopt, std::nullopt});
            break;
        case FileCheck::partial: {
            std::optional<StudyFocusMember> run;
            // Neighbouring picked tiles merge into one range. With tiles 1-4, 5-9 and 10-12,
            // picking the first two gives 1-9, while picking the first and last gives 1-4 and
            // 10-12, because the gap closes the run. This relies on the tiles being in page order.
            for (const CoverageUnit& tile : group.tiles) {
                if (!selected.contains(tile.id)) {
                    if (run)
                        result.append(*std::exchange(run, std::nullopt));
                    continue;
                }
                if (!run)
                    run = StudyFocusMember{*sourceId, tile.pageStart, tile.pageEnd};
                else
                    run->end = std::max(*run->end, tile.pageEnd);
            }
            if (run)
                result.append(*run);
            break;
        }
        }
    }
    return result;
}

// Finds the units that stored members stand for by each unit's first page. A range that ends in
// the middle of a unit therefore selects all of it, and turning the result back into members can
// widen the range.
QSet<QString> selection(const QList<SectionMapGroup>& groups, const QList<StudyFocusMember>& members,
                        const QList<StudyFocusSource>& sources)
{
    QSet<QString> selected;
    for (const SectionMapGroup& group : groups) {
        const auto sourceId = groupSourceId(group, sources);
        if (!sourceId)
            continue;
        for (const CoverageUnit& unit : group.units())
            if (std::any_of(members.cbegin(), members.cend(), [&](const StudyFocusMember& member) {
                    return coversFirstPage(member, *sourceId, unit.pageStart);
                }))
                selected.insert(unit.id);
    }
    return selected;
}

// Nullopt tells the caller that the unit's first page is already covered and nothing needs adding.
// Otherwise the unit's pages go at the end as a member of their own, not merged with a neighbour.
std::optional<QList<StudyFocusMember>> adding(const CoverageUnit& unit, const QString& sourceId,
                                              const QList<StudyFocusMember>& members)
{
    for (const StudyFocusMember& member : members)
        if (coversFirstPage(member, sourceId, unit.pageStart))
            return std::nullopt;
    QList<StudyFocusMember> result = members;
    result.append({sourceId, unit.pageStart, unit.pageEnd});
    return result;
}

Write inputs(const FocusEditorDraft& draft, const std::optional<StudyFocus>& editing, const QList<StudyFocus>& focuses,
             const QList<SectionMapGroup>& groups, const QList<StudyFocusSource>& sources)
{
    QString storage;
    QString title = trimmedOrEmpty(draft.title, storage);
    if (title.isEmpty()) {
        // A blank title is taken from the first group with a picked unit, in the order of groups
        // and not in the order of picking. If nothing is picked it stays empty, and saveCheck
        // refuses it.
        for (const SectionMapGroup& group : groups)
            if (fileCheck(group, draft.selected) != FileCheck::empty) {
                title = clampTitle(group.title);
                break;
            }
    }
    const QList<StudyFocusMember> picked = members(groups, draft.selected, sources, draft.fileOrder);

    StudyFocusInput input{std::nullopt, title, draft.finishBy, draft.order, picked};
    if (editing) {
        input.id = editing->id;
        // While the sections are untouched, the saved members are written back instead of being
        // computed from the selection, so editing only the title cannot change the page ranges.
        // Members whose source is no longer study material are still dropped.
        if (!draft.picked) {
            const auto studyable = studyableSourceIds(sources);
            input.members.clear();
            for (const StudyFocusMember& member : editing->members)
                if (!studyable || studyable->contains(member.sourceId))
                    input.members.append(member);
        }
    }

    // The list holds all focuses, not just the edited one, which takes its old place so that the
    // order is kept. A new focus, or an edited one no longer in the list, goes to the end.
    Write write{{}, input};
    bool replaced = false;
    for (const StudyFocus& focus : focuses) {
        if (editing && focus.id == editing->id && !replaced) {
            write.inputs.append(input);
            replaced = true;
        } else {
            write.inputs.append(focus.asInput());
        }
    }
    if (!replaced)
        write.inputs.append(input);
    return write;
}

// Gives the full list that remains; an id that is not there leaves it complete.
QList<StudyFocusInput> removing(const QString& focusId, const QList<StudyFocus>& focuses)
{
    QList<StudyFocusInput> inputs;
    for (const StudyFocus& focus : focuses)
        if (focus.id != focusId)
            inputs.append(focus.asInput());
    return inputs;
}

FocusEditorDraft seed(const std::optional<StudyFocus>& editing, const FocusEditorTarget& target,
                      const QList<SectionMapGroup>& groupsInPlan, const QList<StudyFocusSource>& sources)
{
    FocusEditorDraft draft;
    // A saved focus takes precedence over the target, whose unit ids only serve to start a new
    // one.
    if (editing) {
        draft.title = editing->title;
        draft.finishBy = editing->finishBy;
        draft.order = editing->order;
        draft.selected = selection(groupsInPlan, editing->members, sources);
    } else {
        draft.selected = QSet<QString>(target.unitIds.cbegin(), target.unitIds.cend());
    }
    return draft;
}

FocusEditorDraft togglingFile(FocusEditorDraft draft, const SectionMapGroup& group)
{
    const QStringList ids = unitIdsOf(group.units());
    // A partly picked file is completed first and only a full one is cleared. Clearing leaves the
    // file in fileOrder, so picking it again gives it its earlier place.
    if (fileCheck(group, draft.selected) != FileCheck::full) {
        for (const QString& id : ids)
            draft.selected.insert(id);
        if (!draft.fileOrder.contains(group.fileHash))
            draft.fileOrder.append(group.fileHash);
    } else {
        for (const QString& id : ids)
            draft.selected.remove(id);
    }
    draft.picked = true;
    return draft;
}

// The picked set is the whole new choice for this group, and only the difference is applied: with
// a and b selected, picking b and c removes a and adds c. Selections in other groups stay.
FocusEditorDraft pickingSections(FocusEditorDraft draft, const SectionMapGroup& group, const QSet<QString>& picked)
{
    QSet<QString> current;
    for (const CoverageUnit& tile : group.tiles)
        if (draft.selected.contains(tile.id))
            current.insert(tile.id);
    const QSet<QString> removed = current - picked;
    const QSet<QString> added = picked - current;
    // Confirming without a change must not set picked, or inputs would replace the saved page
    // ranges with computed ones.
    if (removed.isEmpty() && added.isEmpty())
        return draft;
    draft.selected -= removed;
    draft.selected += added;
    if (!added.isEmpty() && !draft.fileOrder.contains(group.fileHash))
        draft.fileOrder.append(group.fileHash);
    draft.picked = true;
    return draft;
}

FocusEditorDraft togglingOpen(FocusEditorDraft draft, const QString& fileHash)
{
    // QSet::remove returns whether the value was there, so one call both closes an open file and
    // detects a closed one.
    if (!draft.openFiles.remove(fileHash))
        draft.openFiles.insert(fileHash);
    return draft;
}

// Returns the code of the first rule broken, or nullopt when the write may go ahead. The count
// covers the whole list, including the focus being saved.
std::optional<QString> saveCheck(const Write& write, const std::optional<StudyFocus>& editing,
                                 const FocusCalendar& calendar)
{
    if (write.inputs.size() > maximumFocuses)
        return QStringLiteral("too_many_focuses");
    const QString name = write.input.title.trimmed();
    if (name.isEmpty() || name.size() > maximumTitleUnits)
        return QStringLiteral("title_invalid");
    if (write.input.members.isEmpty())
        return QStringLiteral("focus_empty");
    // An unchanged finish day is not checked again, so a focus whose day has passed can still be
    // renamed. Days are compared as keys, which must sort in calendar order.
    if (const auto& date = write.input.finishBy; date && (!editing || editing->finishBy != date)) {
        if (*date < calendar.studyDate)
            return QStringLiteral("finish_by_past");
        if (calendar.examDate && *calendar.examDate < *date)
            return QStringLiteral("finish_by_after_exam");
    }
    return std::nullopt;
}

QString defaultFinishBy(const FocusCalendar& calendar)
{
    // A week ahead, but not after the exam and not before the study day. From study day 10 the
    // result is 17; an exam on 14 makes it 14, and one on 8 is raised back to 10.
    QString day = dayKeyByAddingDays(calendar.studyDate, 7, calendar.timeZone).value_or(calendar.studyDate);
    if (calendar.examDate && *calendar.examDate < day)
        day = *calendar.examDate;
    if (day < calendar.studyDate)
        day = calendar.studyDate;
    return day;
}

std::pair<QDateTime, QDateTime> dateRange(const FocusCalendar& calendar, const QDateTime& now)
{
    const QDateTime lower = parseDayKey(calendar.studyDate, calendar.timeZone).value_or(now);
    std::optional<QDateTime> exam;
    if (calendar.examDate)
        exam = parseDayKey(*calendar.examDate, calendar.timeZone);
    const QDateTime upper = exam.value_or(QDateTime(QDate(9999, 12, 31), QTime(12, 0), calendar.timeZone));
    // The upper end is lifted to the lower one when the exam lies before the study day, so the
    // range is never reversed.
    return {lower, upper < lower ? lower : upper};
}

} // namespace FocusEditorModel

} // namespace sorvel
