#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"

#include <QList>
#include <optional>

// Planner home replies reach the dashboard from its own loads and from the live watch, so one can
// arrive after a newer one. The merge keeps each subject at its newest state and the totals equal
// to the sums over the subjects shown. Times are compared as PlannerTimestampParser reads them; an
// absent or unreadable time counts as the earliest. Subject ids are expected to be unique within a
// reply; where one repeats, its first summary counts and the later ones are dropped.
namespace sorvel {

// The reply to hold from now on, given the one held and the one that just arrived. Never fails.
PlannerHomeResponse mergePlannerHome(const std::optional<PlannerHomeResponse>& current, const PlannerHomeResponse& incoming);

// The totals of a list of subjects: counts of subjects, planned, on pace, at risk and blocked
// ones, and the sums of today's figures (stopping at the 64-bit limits rather than wrapping).
PlannerHomeTotals plannerHomeTotals(const QList<PlannerHomeSubjectSummary>& subjects);

// A subject's revisions, projection first, then artifact, coverage and plan; an absent one is the
// smallest 64-bit value.
QList<qint64> revisionVector(const PlannerHomeSubjectSummary& summary);

// Whether `b` comes before `a` in lexicographic order: at the first difference b is smaller, or b
// is a proper prefix of a.
bool revisionVectorPrecedes(const QList<qint64>& a, const QList<qint64>& b);

// A plan task the learner finished or skipped on this device, of a subject on a study day, that a
// planner home reply may not know yet.
struct PlannerHomeLocalOutcome {
    QString subjectId;
    QString taskId;
    bool skipped = false;
    QString day;
    bool operator==(const PlannerHomeLocalOutcome&) const = default;
};

// Whether the summary still lists the task as to do (pending, next or preview task).
bool listsAsTodo(const PlannerHomeSubjectSummary& summary, const QString& taskId);

// The summary with the outcome laid over it while it still lists the task as to do: the task leaves
// the pending, preview and next tasks; a finished one counts as done with its effort points, a
// skipped one leaves today's count (as the subject's plan lays a skip over its own tasks, the target
// keeps its points). Otherwise the summary unchanged.
PlannerHomeSubjectSummary applyingLocalOutcome(const PlannerHomeSubjectSummary& summary, const QString& taskId, bool skipped);

// The reply with every outcome of its day laid over its subject, and the totals summed again.
PlannerHomeResponse applyingLocalOutcomes(const PlannerHomeResponse& home, const QList<PlannerHomeLocalOutcome>& outcomes);

} // namespace sorvel
