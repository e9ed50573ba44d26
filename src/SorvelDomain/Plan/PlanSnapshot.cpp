#include "SorvelDomain/Plan/PlanSnapshot.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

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

} // namespace sorvel
