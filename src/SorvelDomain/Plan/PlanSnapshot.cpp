#include "SorvelDomain/Plan/PlanSnapshot.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <limits>

namespace sorvel {

SubjectPlanSnapshot SubjectPlanSnapshot::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.subjectId = in.required<QString>("subjectId"),
            .asOf = in.required<QString>("asOf"),
            .date = in.required<QString>("date"),
            .timeZone = in.required<QString>("timeZone"),
            .lastActivityDate = in.optional<QString>("lastActivityDate"),
            .nextAssessmentDate = in.optional<QString>("nextAssessmentDate"),
            .planStatus = in.optional<SubjectPlanStatus>("planStatus"),
            .milestones = in.optional<Milestones>("milestones"),
            .today = in.required<Today>("today"),
            .pace = in.required<Pace>("pace"),
            .todayInPlainLanguage = in.optional<TodayPlainLanguage>("todayInPlainLanguage"),
            .mastery = in.required<Mastery>("mastery"),
            .coverage = in.required<Coverage>("coverage"),
            .phaseTransition = in.optional<PhaseTransition>("phaseTransition"),
            .scopeTransition = in.optional<ScopeTransition>("scopeTransition"),
            .paceDriftImpact = in.optional<PaceDriftImpact>("paceDriftImpact"),
            .nextSessionPreview = in.optional<NextSessionPreview>("nextSessionPreview"),
            .tasks = in.required<QList<SubjectPlanTask>>("tasks"),
            .weakTopics = in.required<QList<SubjectPlanWeakTopic>>("weakTopics"),
            .planRevision = in.optional<qint64>("planRevision"),
            .coverageRevision = in.optional<qint64>("coverageRevision"),
            .artifactRevision = in.optional<qint64>("artifactRevision"),
            .projectionRevision = in.optional<qint64>("projectionRevision"),
            .inputsRevision = in.optional<qint64>("inputsRevision"),
            .plannerInputRevision = in.optional<qint64>("plannerInputRevision"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt"),
            .serverGeneratedAt = in.optional<QString>("serverGeneratedAt"),
            .coverageProjection = in.optional<CoverageProjection>("coverageProjection"),
            .reviewWeekday = PlanDecoding::decodeServedWeekday(QStringLiteral("reviewWeekday"), in),
            .reviewSchedule = in.optional<ReviewSchedule>("reviewSchedule")};
}

QJsonValue SubjectPlanSnapshot::toJson() const
{
    return json::Writer()
        .set("subjectId", subjectId)
        .set("asOf", asOf)
        .set("date", date)
        .set("timeZone", timeZone)
        .setIfPresent("lastActivityDate", lastActivityDate)
        .setIfPresent("nextAssessmentDate", nextAssessmentDate)
        .setIfPresent("planStatus", planStatus)
        .setIfPresent("milestones", milestones)
        .set("today", today)
        .set("pace", pace)
        .setIfPresent("todayInPlainLanguage", todayInPlainLanguage)
        .set("mastery", mastery)
        .set("coverage", coverage)
        .setIfPresent("phaseTransition", phaseTransition)
        .setIfPresent("scopeTransition", scopeTransition)
        .setIfPresent("paceDriftImpact", paceDriftImpact)
        .setIfPresent("nextSessionPreview", nextSessionPreview)
        .set("tasks", tasks)
        .set("weakTopics", weakTopics)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("coverageRevision", coverageRevision)
        .setIfPresent("artifactRevision", artifactRevision)
        .setIfPresent("projectionRevision", projectionRevision)
        .setIfPresent("inputsRevision", inputsRevision)
        .setIfPresent("plannerInputRevision", plannerInputRevision)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .setIfPresent("progressResetAt", progressResetAt)
        .setIfPresent("serverGeneratedAt", serverGeneratedAt)
        .setIfPresent("coverageProjection", coverageProjection)
        .setServed("reviewWeekday", reviewWeekday.toServed())
        .setIfPresent("reviewSchedule", reviewSchedule)
        .value();
}

size_t qHash(const SubjectPlanSnapshot& s, size_t seed)
{
    seed = qHashMulti(seed, s.subjectId, s.asOf, s.date, s.timeZone);
    seed = qHash(hashOptional(s.lastActivityDate), seed);
    seed = qHash(hashOptional(s.nextAssessmentDate), seed);
    seed = qHash(hashOptional(s.planStatus), seed);
    seed = qHash(hashOptional(s.milestones), seed);
    seed = qHashMulti(seed, s.today, s.pace);
    seed = qHash(hashOptional(s.todayInPlainLanguage), seed);
    seed = qHashMulti(seed, s.mastery, s.coverage);
    seed = qHash(hashOptional(s.phaseTransition), seed);
    seed = qHash(hashOptional(s.scopeTransition), seed);
    seed = qHash(hashOptional(s.paceDriftImpact), seed);
    seed = qHash(hashOptional(s.nextSessionPreview), seed);
    seed = qHashMulti(seed, s.tasks, s.weakTopics);
    seed = qHash(hashOptional(s.planRevision), seed);
    seed = qHash(hashOptional(s.coverageRevision), seed);
    seed = qHash(hashOptional(s.artifactRevision), seed);
    seed = qHash(hashOptional(s.projectionRevision), seed);
    seed = qHash(hashOptional(s.inputsRevision), seed);
    seed = qHash(hashOptional(s.plannerInputRevision), seed);
    seed = qHash(hashOptional(s.progressResetGeneration), seed);
    seed = qHash(hashOptional(s.progressResetAt), seed);
    seed = qHash(hashOptional(s.serverGeneratedAt), seed);
    seed = qHash(hashOptional(s.coverageProjection), seed);
    seed = qHash(s.reviewWeekday, seed);
    return qHash(hashOptional(s.reviewSchedule), seed);
}

// ---- local edits ----

// The local edits mirror what the server is expected to do with a completion or skip, so the
// screens show it before the next snapshot arrives. The figures come from the server and may be
// anything, so the arithmetic saturates instead of overflowing.
namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

qint64 notNegative(qint64 value) { return value < 0 ? 0 : value; }

// The first task the id names. The list is searched without detaching it, so a snapshot that
// shares its tasks with another copy is copied only when a task is edited.
SubjectPlanTask* findTask(QList<SubjectPlanTask>& tasks, const QString& taskId)
{
    const PlanTaskIdentityKeys wanted = PlanTaskIdentity::parse(taskId);
    if (wanted.isEmpty())
        return nullptr;
    const QList<SubjectPlanTask>& shared = tasks;
    for (qsizetype i = 0; i < shared.size(); ++i)
        if (!PlanTaskIdentity::isDisjoint(shared[i].identityKeys(), wanted))
            return &tasks[i];
    return nullptr;
}

bool isStatus(const SubjectPlanTask& task, PlanTaskStatusCase status) { return task.status.value == status; }

} // namespace

void SubjectPlanSnapshot::adjustTodayProgress(qint64 effortPointsChange, qint64 minutesChange)
{
    today.completedEffortPoints = notNegative(saturatingAdd(today.completedEffortPoints, effortPointsChange));
    today.remainingEffortPoints =
        notNegative(saturatingAdd(today.targetEffortPoints, saturatingNegate(today.completedEffortPoints)));
    today.onPace = today.completedEffortPoints >= today.targetEffortPoints;
    if (today.doneMinutes)
        today.doneMinutes = notNegative(saturatingAdd(*today.doneMinutes, minutesChange));
}

void SubjectPlanSnapshot::applyLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                               std::optional<qint64> earnedEffortPoints)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task)
        return;
    const qint64 points = earnedEffortPoints.value_or(task->earnedEffortPoints.value_or(task->effortPoints));
    const bool wasDone = isStatus(*task, PlanTaskStatusCase::done);
    const QString completedText = formatInternetDateTime(completedAt, DateTimePrecision::milliseconds);
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    task->completedAt = completedText;
    task->earnedEffortPoints = notNegative(points);
    lastActivityDate = completedText.left(10);
    if (wasDone)
        adjustTodayProgress(0, 0);
    else
        adjustTodayProgress(*task->earnedEffortPoints, task->recommendedMinutes);
}

void SubjectPlanSnapshot::applyLocalSkip(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task)
        return;
    const bool wasDone = isStatus(*task, PlanTaskStatusCase::done);
    const qint64 pointsBack = wasDone ? notNegative(task->earnedEffortPoints.value_or(0)) : 0;
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::skipped);
    task->earnedEffortPoints = 0;
    if (wasDone)
        adjustTodayProgress(-pointsBack, saturatingNegate(task->recommendedMinutes));
    else
        adjustTodayProgress(0, 0);
}

void SubjectPlanSnapshot::revertLocalCompletion(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task || !isStatus(*task, PlanTaskStatusCase::done))
        return;
    const qint64 pointsBack = notNegative(task->earnedEffortPoints.value_or(0));
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task->completedAt.reset();
    task->earnedEffortPoints.reset();
    adjustTodayProgress(-pointsBack, saturatingNegate(task->recommendedMinutes));
}

void SubjectPlanSnapshot::revertLocalSkip(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task || !isStatus(*task, PlanTaskStatusCase::skipped))
        return;
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task->earnedEffortPoints.reset();
}

SubjectPlanSnapshot SubjectPlanSnapshot::applyingLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                                                 std::optional<qint64> earnedEffortPoints) const
{
    SubjectPlanSnapshot copy = *this;
    copy.applyLocalCompletion(taskId, completedAt, earnedEffortPoints);
    return copy;
}

SubjectPlanSnapshot SubjectPlanSnapshot::applyingLocalSkip(const QString& taskId) const
{
    SubjectPlanSnapshot copy = *this;
    copy.applyLocalSkip(taskId);
    return copy;
}

} // namespace sorvel
