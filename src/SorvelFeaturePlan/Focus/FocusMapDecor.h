#pragma once

#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelFeaturePlan/BookMap/SectionMapDecor.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace sorvel {

// The Book map's decor with notes for the sections not read yet: their own done-by, else their
// file's finish-by day from the focuses, else their forecast; question-bank sections get none.
SectionMapDecor makeSectionMapDecor(const QList<CoverageUnitsFile>& files, const std::optional<StudyFocuses>& focuses,
                                    const QTimeZone& zone);

// The focuses that do not hold the section yet, in their order.
QList<StudyFocus> menuFocuses(const std::optional<StudyFocuses>& focuses, const CoverageUnit& unit,
                              const QString& sourceId);

} // namespace sorvel
