#include "SorvelDomain/Plan/PlannerHome.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

PlannerHomeFocusGate PlannerHomeFocusGate::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.date = in.required<QString>("date"),
            .eligible = in.required<bool>("eligible"),
            .eligibleSubjectCount = in.required<qint64>("eligibleSubjectCount"),
            .completedTaskCountToday = in.required<qint64>("completedTaskCountToday"),
            .remainingEffortPoints = in.required<qint64>("remainingEffortPoints"),
            .fullEffortSatisfied = in.required<bool>("fullEffortSatisfied")};
}

QJsonValue PlannerHomeFocusGate::toJson() const
{
    return json::Writer()
        .set("date", date)
        .set("eligible", eligible)
        .set("eligibleSubjectCount", eligibleSubjectCount)
        .set("completedTaskCountToday", completedTaskCountToday)
        .set("remainingEffortPoints", remainingEffortPoints)
        .set("fullEffortSatisfied", fullEffortSatisfied)
        .value();
}

size_t qHash(const PlannerHomeFocusGate& g, size_t seed)
{
    return qHashMulti(seed, g.date, g.eligible, g.eligibleSubjectCount, g.completedTaskCountToday,
                      g.remainingEffortPoints, g.fullEffortSatisfied);
}

PlannerHomeTotals PlannerHomeTotals::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    const auto count = [&](const char* key) {
        return PlanDecoding::decodeLenientNumber(QString::fromLatin1(key), in.object()).value_or(0);
    };
    return {.subjectCount = count("subjectCount"),
            .plannedSubjectCount = count("plannedSubjectCount"),
            .todoTaskCount = count("todoTaskCount"),
            .completedTaskCount = count("completedTaskCount"),
            .targetEffortPoints = count("targetEffortPoints"),
            .completedEffortPoints = count("completedEffortPoints"),
            .remainingEffortPoints = count("remainingEffortPoints"),
            .recommendedMinutes = count("recommendedMinutes"),
            .onPaceSubjectCount = count("onPaceSubjectCount"),
            .atRiskSubjectCount = count("atRiskSubjectCount"),
            .blockedSubjectCount = count("blockedSubjectCount")};
}

QJsonValue PlannerHomeTotals::toJson() const
{
    return json::Writer()
        .set("subjectCount", subjectCount)
        .set("plannedSubjectCount", plannedSubjectCount)
        .set("todoTaskCount", todoTaskCount)
        .set("completedTaskCount", completedTaskCount)
        .set("targetEffortPoints", targetEffortPoints)
        .set("completedEffortPoints", completedEffortPoints)
        .set("remainingEffortPoints", remainingEffortPoints)
        .set("recommendedMinutes", recommendedMinutes)
        .set("onPaceSubjectCount", onPaceSubjectCount)
        .set("atRiskSubjectCount", atRiskSubjectCount)
        .set("blockedSubjectCount", blockedSubjectCount)
        .value();
}

size_t qHash(const PlannerHomeTotals& t, size_t seed)
{
    return qHashMulti(seed, t.subjectCount, t.plannedSubjectCount, t.todoTaskCount, t.completedTaskCount,
                      t.targetEffortPoints, t.completedEffortPoints, t.remainingEffortPoints, t.recommendedMinutes,
                      t.onPaceSubjectCount, t.atRiskSubjectCount, t.blockedSubjectCount);
}

PlannerHomeResponse PlannerHomeResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.focusGate = in.optional<PlannerHomeFocusGate>("focusGate"),
            .date = in.required<QString>("date"),
            .timeZone = in.required<QString>("timeZone"),
            .generatedAt = in.required<QString>("generatedAt"),
            .nextSubjectId = in.optional<QString>("nextSubjectId"),
            .totals = in.required<PlannerHomeTotals>("totals"),
            .subjects = in.required<QList<PlannerHomeSubjectSummary>>("subjects"),
            .planRevision = in.optional<qint64>("planRevision"),
            .coverageRevision = in.optional<qint64>("coverageRevision"),
            .artifactRevision = in.optional<qint64>("artifactRevision"),
            .projectionRevision = in.optional<qint64>("projectionRevision")};
}

QJsonValue PlannerHomeResponse::toJson() const
{
    return json::Writer()
        .setIfPresent("focusGate", focusGate)
        .set("date", date)
        .set("timeZone", timeZone)
        .set("generatedAt", generatedAt)
        .setIfPresent("nextSubjectId", nextSubjectId)
        .set("totals", totals)
        .set("subjects", subjects)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("coverageRevision", coverageRevision)
        .setIfPresent("artifactRevision", artifactRevision)
        .setIfPresent("projectionRevision", projectionRevision)
        .value();
}

size_t qHash(const PlannerHomeResponse& r, size_t seed)
{
    return qHashMulti(seed, hashOptional(r.focusGate), r.date, r.timeZone, r.generatedAt,
                      hashOptional(r.nextSubjectId), r.totals, r.subjects, hashOptional(r.planRevision),
                      hashOptional(r.coverageRevision), hashOptional(r.artifactRevision),
                      hashOptional(r.projectionRevision));
}

} // namespace sorvel
