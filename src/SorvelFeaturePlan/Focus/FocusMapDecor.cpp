/*
 * Turns a subject's coverage units into day notes for the Book map, and picks the focuses a
 * section can still join. makeSectionMapDecor goes through the files group by group, looks up the
 * group's source among the focuses for a finish-by day, and adds a note for an unread section that
 * has a day to show. menuFocuses stands apart from it and asks FocusEditorModel about one focus at
 * a time. Both accept absent focuses: the notes then do without the file's day, and the menu list
 * is empty.
 */
#include "SorvelFeaturePlan/Focus/FocusMapDecor.h"

#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/TaskList/PlanDayLabels.h"

namespace sorvel {

namespace {

bool notReadYet(const CoverageUnit& unit)
{
    if (unit.mapState == CoverageMapState::new_)
        return true;
    // Another known map state settles it as read, whatever the status says. The status below
    // decides when the state is absent or unknown.
    if (unit.mapState && *unit.mapState != CoverageMapState::unknown)
        return false;
    return unit.status != CoverageUnitStatus::read && unit.status != CoverageUnitStatus::checked
        && unit.status != CoverageUnitStatus::completed;
}

} // namespace

SectionMapDecor makeSectionMapDecor(const QList<CoverageUnitsFile>& files, const std::optional<StudyFocuses>& focuses,
                                    const QTimeZone& zone)
{
    const QList<StudyFocusSource> sources = focuses ? focuses->sources : QList<StudyFocusSource>();
    SectionMapDecor decor;
    for (const SectionMapGroup& group : SectionMapGroup::groups(files, {})) {
        const std::optional<QString> sourceId = FocusEditorModel::groupSourceId(group, sources);
        std::optional<QString> fileFinishBy;
        // Without a source the file has no finish-by day, but its sections can still get notes
        // from their own dates.
        if (sourceId)
            for (const StudyFocusSource& source : sources)
                if (source.id == *sourceId) {
                    fileFinishBy = source.finishBy;
                    break;
                }
        for (const CoverageUnit& unit : group.tiles) {
            if (!notReadYet(unit))
                continue;
            std::optional<DoneByState> state;
            // The first match wins: a section without its own done-by, whose file has a finish-by
            // day and which also has a forecast, shows the file's day and not the forecast.
            if (unit.doneBy)
                state = DoneByState{unit.doneBy->basis == CoverageDoneByBasis::finishBy ? DoneByState::Kind::finishBy
                                                                                         : DoneByState::Kind::forecast,
                                    unit.doneBy->date};
            else if (fileFinishBy)
                state = DoneByState{DoneByState::Kind::finishBy, *fileFinishBy};
            else if (unit.forecastDate)
                state = DoneByState{DoneByState::Kind::forecast, *unit.forecastDate};
            if (state)
                decor.sectionNotes.insert(unit.id, doneByNote(zone, *state));
        }
    }
    return decor;
}

QList<StudyFocus> menuFocuses(const std::optional<StudyFocuses>& focuses, const CoverageUnit& unit,
                              const QString& sourceId)
{
    QList<StudyFocus> offered;
    if (!focuses)
        return offered;
    for (const StudyFocus& focus : focuses->focuses)
        if (FocusEditorModel::adding(unit, sourceId, focus.members))
            offered.append(focus);
    return offered;
}

} // namespace sorvel
