/*
 * Converts one subject's planner home summary to and from JSON and answers the questions a view
 * asks of it: progress labels, the tasks still to do, how to launch one, and whether the exam date
 * is over. Field tables drive reading, writing and hashing for the summary and its four nested
 * parts. The other methods derive their answers from the decoded members on each call and store
 * nothing, so they follow any change made to the summary.
 */
#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QCoreApplication>
#include <QSet>
#include <limits>

namespace sorvel {

using PlanDecoding::lenientNumberOrZero;

namespace {

// Counts of today's tasks; a sum past the integer range shows the largest count instead of
// wrapping round.
qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // qAddOverflow returns true when the sum does not fit. That needs two operands of the same
    // sign, so the sign of a picks the limit.
    if (!qAddOverflow(a, b, &sum))
        return sum;
    return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

using Summary = PlannerHomeSubjectSummary;

namespace {
// The figures accept loosely typed or missing numbers through lenientNumberOrZero, so a figure
// that was not sent can't be told from a real 0 afterwards.
constexpr auto todayFields = json::fields(
    json::custom("targetEffortPoints", &Summary::Today::targetEffortPoints, &lenientNumberOrZero),
    json::custom("completedEffortPoints", &Summary::Today::completedEffortPoints, &lenientNumberOrZero),
    json::custom("remainingEffortPoints", &Summary::Today::remainingEffortPoints, &lenientNumberOrZero),
    json::custom("recommendedMinutes", &Summary::Today::recommendedMinutes, &lenientNumberOrZero),
    json::value("onPace", &Summary::Today::onPace),
    json::custom("progressPercent", &Summary::Today::progressPercent, &lenientNumberOrZero),
    json::custom("completedTaskCount", &Summary::Today::completedTaskCount, &lenientNumberOrZero),
    json::custom("totalTaskCount", &Summary::Today::totalTaskCount, &lenientNumberOrZero),
    json::custom("todoTaskCount", &Summary::Today::todoTaskCount, &lenientNumberOrZero),
    json::optional("description", &Summary::Today::description),
    json::value("sourceTitles", &Summary::Today::sourceTitles));
} // namespace

Summary::Today Summary::Today::fromJson(const json::Value& value)
{
    return json::decodeFields(todayFields, json::Reader(value));
}

QJsonValue Summary::Today::toJson() const
{
    return json::encodeFields(todayFields, *this);
}

namespace {
// Each figure may be absent and then stays absent instead of becoming 0, so "unknown" and "nothing
// left" remain distinct. The pace object itself is required by the summary.
constexpr auto paceFields = json::fields(
    json::optional("daysRemaining", &Summary::Pace::daysRemaining),
    json::optional("effortPointsRemaining", &Summary::Pace::effortPointsRemaining),
    json::optional("requiredEffortPerStudyDay", &Summary::Pace::requiredEffortPerStudyDay));
} // namespace

Summary::Pace Summary::Pace::fromJson(const json::Value& value)
{
    return json::decodeFields(paceFields, json::Reader(value));
}

QJsonValue Summary::Pace::toJson() const
{
    return json::encodeFields(paceFields, *this);
}

namespace {
// Unlike today's figures, these four are required, so a summary whose coverage lacks one of them
// fails to decode.
constexpr auto coverageFields = json::fields(
    json::required("totalUnits", &Summary::Coverage::totalUnits),
    json::required("coveredUnits", &Summary::Coverage::coveredUnits),
    json::required("completedUnits", &Summary::Coverage::completedUnits),
    json::required("progressPercent", &Summary::Coverage::progressPercent));
} // namespace

Summary::Coverage Summary::Coverage::fromJson(const json::Value& value)
{
    return json::decodeFields(coverageFields, json::Reader(value));
}

QJsonValue Summary::Coverage::toJson() const
{
    return json::encodeFields(coverageFields, *this);
}

namespace {
// Only the weak skill count must be present; the other three can be absent without failing the
// summary.
constexpr auto masteryFields = json::fields(
    json::optional("overallMastery", &Summary::Mastery::overallMastery),
    json::optional("overallReadiness", &Summary::Mastery::overallReadiness),
    json::required("weakSkillCount", &Summary::Mastery::weakSkillCount),
    json::optional("atRiskSkillCount", &Summary::Mastery::atRiskSkillCount));
} // namespace

Summary::Mastery Summary::Mastery::fromJson(const json::Value& value)
{
    return json::decodeFields(masteryFields, json::Reader(value));
}

QJsonValue Summary::Mastery::toJson() const
{
    return json::encodeFields(masteryFields, *this);
}

namespace {
constexpr auto summaryFields = json::fields(
    json::required("subjectId", &Summary::subjectId),
    json::required("title", &Summary::title),
    json::optional("updatedAt", &Summary::updatedAt),
    json::required("hasPlan", &Summary::hasPlan),
    json::optional("planState", &Summary::planState),
    json::optional("planDate", &Summary::planDate),
    json::optional("planStatus", &Summary::planStatus),
    json::optional("activePhase", &Summary::activePhase),
    json::optional("nextAssessmentDate", &Summary::nextAssessmentDate),
    json::optional("lastActivityDate", &Summary::lastActivityDate),
    json::required("needsMaterialReview", &Summary::needsMaterialReview),
    json::required("today", &Summary::today),
    json::required("pace", &Summary::pace),
    json::required("coverage", &Summary::coverage),
    json::required("mastery", &Summary::mastery),
    json::optional("nextTask", &Summary::nextTask),
    json::required("previewTasks", &Summary::previewTasks),
    json::optional("pendingTasks", &Summary::pendingTasks),
    json::optional("planRevision", &Summary::planRevision),
    json::optional("coverageRevision", &Summary::coverageRevision),
    json::optional("artifactRevision", &Summary::artifactRevision),
    json::optional("projectionRevision", &Summary::projectionRevision),
    json::optional("progressResetGeneration", &Summary::progressResetGeneration),
    json::optional("progressResetAt", &Summary::progressResetAt));
} // namespace

Summary Summary::fromJson(const json::Value& value)
{
    return json::decodeFields(summaryFields, json::Reader(value));
}

QJsonValue Summary::toJson() const
{
    return json::encodeFields(summaryFields, *this);
}

// Gives no label without a plan, so a caller can tell that apart from a plan with no tasks today.
std::optional<QString> Summary::progressLabel() const
{
    if (!hasPlan)
        return std::nullopt;
    // The second number is done plus to do, not totalTaskCount: 2 done and 3 to do read as "2 / 5
    // today". The saturating sum keeps extreme served counts from wrapping to a negative number.
    const qint64 done = today.completedTaskCount;
    return QCoreApplication::translate("Plan", "%1 / %2 today")
        .arg(done)
        .arg(saturatingSum(done, today.todoTaskCount));
}

// Uses the same two numbers as progressLabel in a longer wording, so a change to the counting has
// to be made in both.
std::optional<QString> Summary::doneTodayLabel() const
{
    if (!hasPlan)
        return std::nullopt;
    const qint64 done = today.completedTaskCount;
    return QCoreApplication::translate("Plan", "%1 of %2 tasks done today")
        .arg(done)
        .arg(saturatingSum(done, today.todoTaskCount));
}

QList<PlannerHomeTaskSummary> Summary::todoTasks() const
{
    QList<PlannerHomeTaskSummary> source;
    // The pending list wins whenever it is present, even if empty; next and preview tasks are then
    // ignored.
    if (pendingTasks) {
        source = *pendingTasks;
    } else {
        // The next task goes first so that it leads the result and its copy is the one kept when
        // the previews repeat it.
        if (nextTask)
            source.append(*nextTask);
        source.append(previewTasks);
    }
    QList<PlannerHomeTaskSummary> kept;
    QSet<QString> seen;
    for (PlannerHomeTaskSummary& task : source) {
        // The status is tested before the id is remembered, so a finished entry does not hide a
        // later to-do entry with the same id.
        if (task.status.value != PlanTaskStatusCase::todo || seen.contains(task.id))
            continue;
        // The id must be stored before the task is moved from in the next step. The move is fine
        // for the summary itself, because source is a local copy.
        seen.insert(task.id);
        kept.append(std::move(task));
    }
    return kept;
}

// Compares the distinct to-do tasks at hand with the served count. A next task and two other
// previews against a count of 5 give 3, so the answer is false and the list is only a part.
bool Summary::listsAllTodoTasks() const
{
    return todoTasks().size() == today.todoTaskCount;
}

// Looks for launch data on the given task first, then on the next task and the previews with the
// same id, since a task taken from the pending list may carry none.
std::optional<PlannerHomeTaskLaunch> Summary::launch(const PlannerHomeTaskSummary& task) const
{
    if (task.launch)
        return task.launch;
    // A match on the next task ends the search even when it has no launch data; the previews are
    // not asked then.
    if (nextTask && nextTask->id == task.id)
        return nextTask->launch;
    for (const PlannerHomeTaskSummary& preview : previewTasks)
        if (preview.id == task.id)
            return preview.launch;
    return std::nullopt;
}

// The exam day itself does not count as passed, as the comparison is strict. It is made against
// the plan's date and not the device clock, and without a plan or either date the answer is false.
bool Summary::examDatePassed() const
{
    return hasPlan && nextAssessmentDate && planDate && *nextAssessmentDate < *planDate;
}

size_t qHash(const Summary::Today& t, size_t seed)
{
    return json::hashFields(todayFields, t, seed);
}

size_t qHash(const Summary::Pace& p, size_t seed)
{
    return json::hashFields(paceFields, p, seed);
}

size_t qHash(const Summary::Coverage& c, size_t seed)
{
    return json::hashFields(coverageFields, c, seed);
}

size_t qHash(const Summary::Mastery& m, size_t seed)
{
    return json::hashFields(masteryFields, m, seed);
}

// Uses the table that fromJson and toJson use, so a member missing there would be left out of the
// hash as well.
size_t qHash(const Summary& s, size_t seed)
{
    return json::hashFields(summaryFields, s, seed);
}

} // namespace sorvel
