#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

#include <QCoreApplication>
#include <QSet>
#include <limits>

namespace sorvel {

namespace {

qint64 lenientCount(const json::Reader& in, const char* key)
{
    return PlanDecoding::decodeLenientNumber(QString::fromLatin1(key), in.object()).value_or(0);
}

// Counts of today's tasks; a sum past the integer range shows the largest count instead of
// wrapping round.
qint64 saturatingSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

using Summary = PlannerHomeSubjectSummary;

Summary::Today Summary::Today::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.targetEffortPoints = lenientCount(in, "targetEffortPoints"),
            .completedEffortPoints = lenientCount(in, "completedEffortPoints"),
            .remainingEffortPoints = lenientCount(in, "remainingEffortPoints"),
            .recommendedMinutes = lenientCount(in, "recommendedMinutes"),
            .onPace = in.value<bool>("onPace", false),
            .progressPercent = lenientCount(in, "progressPercent"),
            .completedTaskCount = lenientCount(in, "completedTaskCount"),
            .totalTaskCount = lenientCount(in, "totalTaskCount"),
            .todoTaskCount = lenientCount(in, "todoTaskCount"),
            .description = in.optional<QString>("description"),
            .sourceTitles = in.value<QList<QString>>("sourceTitles", {})};
}

QJsonValue Summary::Today::toJson() const
{
    return json::Writer()
        .set("targetEffortPoints", targetEffortPoints)
        .set("completedEffortPoints", completedEffortPoints)
        .set("remainingEffortPoints", remainingEffortPoints)
        .set("recommendedMinutes", recommendedMinutes)
        .set("onPace", onPace)
        .set("progressPercent", progressPercent)
        .set("completedTaskCount", completedTaskCount)
        .set("totalTaskCount", totalTaskCount)
        .set("todoTaskCount", todoTaskCount)
        .setIfPresent("description", description)
        .set("sourceTitles", sourceTitles)
        .value();
}

Summary::Pace Summary::Pace::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.daysRemaining = in.optional<qint64>("daysRemaining"),
            .effortPointsRemaining = in.optional<qint64>("effortPointsRemaining"),
            .requiredEffortPerStudyDay = in.optional<qint64>("requiredEffortPerStudyDay")};
}

QJsonValue Summary::Pace::toJson() const
{
    return json::Writer()
        .setIfPresent("daysRemaining", daysRemaining)
        .setIfPresent("effortPointsRemaining", effortPointsRemaining)
        .setIfPresent("requiredEffortPerStudyDay", requiredEffortPerStudyDay)
        .value();
}

Summary::Coverage Summary::Coverage::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.totalUnits = in.required<qint64>("totalUnits"),
            .coveredUnits = in.required<qint64>("coveredUnits"),
            .completedUnits = in.required<qint64>("completedUnits"),
            .progressPercent = in.required<qint64>("progressPercent")};
}

QJsonValue Summary::Coverage::toJson() const
{
    return json::Writer()
        .set("totalUnits", totalUnits)
        .set("coveredUnits", coveredUnits)
        .set("completedUnits", completedUnits)
        .set("progressPercent", progressPercent)
        .value();
}

Summary::Mastery Summary::Mastery::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.overallMastery = in.optional<double>("overallMastery"),
            .overallReadiness = in.optional<double>("overallReadiness"),
            .weakSkillCount = in.required<qint64>("weakSkillCount"),
            .atRiskSkillCount = in.optional<qint64>("atRiskSkillCount")};
}

QJsonValue Summary::Mastery::toJson() const
{
    return json::Writer()
        .setIfPresent("overallMastery", overallMastery)
        .setIfPresent("overallReadiness", overallReadiness)
        .set("weakSkillCount", weakSkillCount)
        .setIfPresent("atRiskSkillCount", atRiskSkillCount)
        .value();
}

Summary Summary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.subjectId = in.required<QString>("subjectId"),
            .title = in.required<QString>("title"),
            .updatedAt = in.optional<QString>("updatedAt"),
            .hasPlan = in.required<bool>("hasPlan"),
            .planState = in.optional<QString>("planState"),
            .planDate = in.optional<QString>("planDate"),
            .planStatus = in.optional<SubjectPlanStatus>("planStatus"),
            .activePhase = in.optional<SubjectPlanPhase>("activePhase"),
            .nextAssessmentDate = in.optional<QString>("nextAssessmentDate"),
            .lastActivityDate = in.optional<QString>("lastActivityDate"),
            .needsMaterialReview = in.required<bool>("needsMaterialReview"),
            .today = in.required<Today>("today"),
            .pace = in.required<Pace>("pace"),
            .coverage = in.required<Coverage>("coverage"),
            .mastery = in.required<Mastery>("mastery"),
            .nextTask = in.optional<PlannerHomeTaskSummary>("nextTask"),
            .previewTasks = in.required<QList<PlannerHomeTaskSummary>>("previewTasks"),
            .pendingTasks = in.optional<QList<PlannerHomeTaskSummary>>("pendingTasks"),
            .planRevision = in.optional<qint64>("planRevision"),
            .coverageRevision = in.optional<qint64>("coverageRevision"),
            .artifactRevision = in.optional<qint64>("artifactRevision"),
            .projectionRevision = in.optional<qint64>("projectionRevision"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt")};
}

QJsonValue Summary::toJson() const
{
    return json::Writer()
        .set("subjectId", subjectId)
        .set("title", title)
        .setIfPresent("updatedAt", updatedAt)
        .set("hasPlan", hasPlan)
        .setIfPresent("planState", planState)
        .setIfPresent("planDate", planDate)
        .setIfPresent("planStatus", planStatus)
        .setIfPresent("activePhase", activePhase)
        .setIfPresent("nextAssessmentDate", nextAssessmentDate)
        .setIfPresent("lastActivityDate", lastActivityDate)
        .set("needsMaterialReview", needsMaterialReview)
        .set("today", today)
        .set("pace", pace)
        .set("coverage", coverage)
        .set("mastery", mastery)
        .setIfPresent("nextTask", nextTask)
        .set("previewTasks", previewTasks)
        .setIfPresent("pendingTasks", pendingTasks)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("coverageRevision", coverageRevision)
        .setIfPresent("artifactRevision", artifactRevision)
        .setIfPresent("projectionRevision", projectionRevision)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .setIfPresent("progressResetAt", progressResetAt)
        .value();
}

std::optional<QString> Summary::progressLabel() const
{
    if (!hasPlan)
        return std::nullopt;
    const qint64 done = today.completedTaskCount;
    return QCoreApplication::translate("Plan", "%1 / %2 today")
        .arg(done)
        .arg(saturatingSum(done, today.todoTaskCount));
}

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
    if (pendingTasks) {
        source = *pendingTasks;
    } else {
        if (nextTask)
            source.append(*nextTask);
        source.append(previewTasks);
    }
    QList<PlannerHomeTaskSummary> kept;
    QSet<QString> seen;
    for (PlannerHomeTaskSummary& task : source) {
        if (task.status.value != PlanTaskStatusCase::todo || seen.contains(task.id))
            continue;
        seen.insert(task.id);
        kept.append(std::move(task));
    }
    return kept;
}

bool Summary::listsAllTodoTasks() const
{
    return todoTasks().size() == today.todoTaskCount;
}

std::optional<PlannerHomeTaskLaunch> Summary::launch(const PlannerHomeTaskSummary& task) const
{
    if (task.launch)
        return task.launch;
    if (nextTask && nextTask->id == task.id)
        return nextTask->launch;
    for (const PlannerHomeTaskSummary& preview : previewTasks)
        if (preview.id == task.id)
            return preview.launch;
    return std::nullopt;
}

bool Summary::examDatePassed() const
{
    return hasPlan && nextAssessmentDate && planDate && *nextAssessmentDate < *planDate;
}

size_t qHash(const Summary::Today& t, size_t seed)
{
    return qHashMulti(seed, t.targetEffortPoints, t.completedEffortPoints, t.remainingEffortPoints,
                      t.recommendedMinutes, t.onPace, t.progressPercent, t.completedTaskCount, t.totalTaskCount,
                      t.todoTaskCount, hashOptional(t.description), t.sourceTitles);
}

size_t qHash(const Summary::Pace& p, size_t seed)
{
    return qHashMulti(seed, hashOptional(p.daysRemaining), hashOptional(p.effortPointsRemaining),
                      hashOptional(p.requiredEffortPerStudyDay));
}

size_t qHash(const Summary::Coverage& c, size_t seed)
{
    return qHashMulti(seed, c.totalUnits, c.coveredUnits, c.completedUnits, c.progressPercent);
}

size_t qHash(const Summary::Mastery& m, size_t seed)
{
    return qHashMulti(seed, hashOptional(m.overallMastery), hashOptional(m.overallReadiness), m.weakSkillCount,
                      hashOptional(m.atRiskSkillCount));
}

size_t qHash(const Summary& s, size_t seed)
{
    seed = qHashMulti(seed, s.subjectId, s.title, hashOptional(s.updatedAt), s.hasPlan, hashOptional(s.planState),
                      hashOptional(s.planDate), hashOptional(s.planStatus), hashOptional(s.activePhase),
                      hashOptional(s.nextAssessmentDate), hashOptional(s.lastActivityDate));
    seed = qHashMulti(seed, s.needsMaterialReview, s.today, s.pace, s.coverage, s.mastery, hashOptional(s.nextTask),
                      s.previewTasks, hashOptional(s.pendingTasks));
    return qHashMulti(seed, hashOptional(s.planRevision), hashOptional(s.coverageRevision),
                      hashOptional(s.artifactRevision), hashOptional(s.projectionRevision),
                      hashOptional(s.progressResetGeneration), hashOptional(s.progressResetAt));
}

} // namespace sorvel
