#pragma once

#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

class QWidget;

namespace sorvel {

// What the plan screen adds to the Book map: a done-by note per section, the sections due for
// review and the action views of a selected section. The focuses make its notes
// (Focus/FocusMapDecor.h).
struct SectionMapDecor {
    QHash<QString, QString> sectionNotes{};
    QSet<QString> due{};
    // Makes the action views for a selection (owned by the caller's layout), or none.
    std::function<QWidget*(const SectionMapSelection&)> actions{};
};

} // namespace sorvel
