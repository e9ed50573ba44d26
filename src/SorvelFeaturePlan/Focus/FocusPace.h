#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"

#include <QList>
#include <QString>
#include <optional>

// The focus bar's words: each focus's chip and the line forecasting when each focus, and
// everything else, is done at the plan's pace.
namespace sorvel {

struct FocusPacePart {
    // The focus id, or "rest".
    QString key{};
    QString text{};
    // The forecast misses the focus's finish-by day.
    bool late = false;
    bool operator==(const FocusPacePart&) const = default;
};

namespace FocusPace {

QList<FocusPacePart> paceParts(const QList<StudyFocus>& focuses,
                               const std::optional<SubjectPlanSnapshot::CoverageProjection>& projection,
                               const FocusCalendar& calendar);
// Rich text: "At this pace: " and the parts joined by "; "; a late part is a bold span in
// `lateColor` (a CSS colour). Every part's text is escaped. Nothing for no parts.
std::optional<QString> paceLine(const QList<FocusPacePart>& parts, const QString& lateColor);
QString spokenPace(const QList<FocusPacePart>& parts);
QString chipText(const StudyFocus& focus, const FocusCalendar& calendar);

} // namespace FocusPace

} // namespace sorvel
