#pragma once

#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class QWidget;

namespace sorvel {

// What the plan screen adds to the Book map: a done-by note per section, the sections due for
// review and the action views of a selected section.
struct SectionMapDecor {
    QHash<QString, QString> sectionNotes{};
    QSet<QString> due{};
    // Makes the action views for a selection (owned by the caller's layout), or none.
    std::function<QWidget*(const SectionMapSelection&)> actions{};

    // Notes for the sections not read yet: their own done-by, else the file's finish-by day,
    // else their forecast; question-bank sections get none.
    static SectionMapDecor make(const QList<CoverageUnitsFile>& files, const std::optional<StudyFocuses>& focuses,
                                const QTimeZone& zone);
};

// The focuses that do not hold the section yet, in their order.
QList<StudyFocus> menuFocuses(const std::optional<StudyFocuses>& focuses, const CoverageUnit& unit,
                              const QString& sourceId);

} // namespace sorvel
