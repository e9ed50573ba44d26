#include "SorvelDomain/Plan/PlannerHome.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

namespace {
constexpr auto plannerHomeFocusGateFields = json::fields(
    json::required("date", &PlannerHomeFocusGate::date),
    json::required("eligible", &PlannerHomeFocusGate::eligible),
    json::required("eligibleSubjectCount", &PlannerHomeFocusGate::eligibleSubjectCount),
    json::required("completedTaskCountToday", &PlannerHomeFocusGate::completedTaskCountToday),
    json::required("remainingEffortPoints", &PlannerHomeFocusGate::remainingEffortPoints),
    json::required("fullEffortSatisfied", &PlannerHomeFocusGate::fullEffortSatisfied));
} // namespace

PlannerHomeFocusGate PlannerHomeFocusGate::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerHomeFocusGateFields, value);
}

QJsonValue PlannerHomeFocusGate::toJson() const
{
    return json::encodeFields(plannerHomeFocusGateFields, *this);
}

size_t qHash(const PlannerHomeFocusGate& g, size_t seed)
{
    return json::hashFields(plannerHomeFocusGateFields, g, seed);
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

namespace {
constexpr auto plannerHomeResponseFields = json::fields(
    json::optional("focusGate", &PlannerHomeResponse::focusGate),
    json::required("date", &PlannerHomeResponse::date),
    json::required("timeZone", &PlannerHomeResponse::timeZone),
    json::required("generatedAt", &PlannerHomeResponse::generatedAt),
    json::optional("nextSubjectId", &PlannerHomeResponse::nextSubjectId),
    json::required("totals", &PlannerHomeResponse::totals),
    json::required("subjects", &PlannerHomeResponse::subjects),
    json::optional("planRevision", &PlannerHomeResponse::planRevision),
    json::optional("coverageRevision", &PlannerHomeResponse::coverageRevision),
    json::optional("artifactRevision", &PlannerHomeResponse::artifactRevision),
    json::optional("projectionRevision", &PlannerHomeResponse::projectionRevision));
} // namespace

PlannerHomeResponse PlannerHomeResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerHomeResponseFields, value);
}

QJsonValue PlannerHomeResponse::toJson() const
{
    return json::encodeFields(plannerHomeResponseFields, *this);
}

size_t qHash(const PlannerHomeResponse& r, size_t seed)
{
    return json::hashFields(plannerHomeResponseFields, r, seed);
}

} // namespace sorvel
