/*
 * Reads, writes and hashes the planner home reply and its two smaller parts, the focus gate and
 * the totals. Each type has one constexpr table that pairs JSON keys with members, and its
 * fromJson, toJson and qHash all go through that table, so the three work on the same set of
 * fields. How a missing or oddly typed value is treated is chosen row by row in the tables, not in
 * the methods.
 */
#include "SorvelDomain/Plan/PlannerHome.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using PlanDecoding::lenientNumberOrZero;

namespace {
// A member added to the struct needs a row here too. Without one it would keep its default after a
// read and be left out of both the JSON and the hash, while the defaulted operator== would still
// compare it.
constexpr auto plannerHomeFocusGateFields = json::fields(
    json::required("date", &PlannerHomeFocusGate::date),
    json::required("eligible", &PlannerHomeFocusGate::eligible),
    json::required("eligibleSubjectCount", &PlannerHomeFocusGate::eligibleSubjectCount),
    json::required("completedTaskCountToday", &PlannerHomeFocusGate::completedTaskCountToday),
    json::required("remainingEffortPoints", &PlannerHomeFocusGate::remainingEffortPoints),
    json::required("fullEffortSatisfied", &PlannerHomeFocusGate::fullEffortSatisfied));
} // namespace

PlannerHomeFocusGate PlannerHomeFocusGate::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerHomeFocusGateFields, json::Reader(value));
}

QJsonValue PlannerHomeFocusGate::toJson() const
{
    return json::encodeFields(plannerHomeFocusGateFields, *this);
}

// Hashes through the table only members that operator== compares as well, so equal gates get equal
// hashes for the same seed.
size_t qHash(const PlannerHomeFocusGate& g, size_t seed)
{
    return json::hashFields(plannerHomeFocusGateFields, g, seed);
}

namespace {
constexpr auto plannerHomeTotalsFields = json::fields(
    json::custom("subjectCount", &PlannerHomeTotals::subjectCount, &lenientNumberOrZero),
    json::custom("plannedSubjectCount", &PlannerHomeTotals::plannedSubjectCount, &lenientNumberOrZero),
    json::custom("todoTaskCount", &PlannerHomeTotals::todoTaskCount, &lenientNumberOrZero),
    json::custom("completedTaskCount", &PlannerHomeTotals::completedTaskCount, &lenientNumberOrZero),
    json::custom("targetEffortPoints", &PlannerHomeTotals::targetEffortPoints, &lenientNumberOrZero),
    json::custom("completedEffortPoints", &PlannerHomeTotals::completedEffortPoints, &lenientNumberOrZero),
    json::custom("remainingEffortPoints", &PlannerHomeTotals::remainingEffortPoints, &lenientNumberOrZero),
    json::custom("recommendedMinutes", &PlannerHomeTotals::recommendedMinutes, &lenientNumberOrZero),
    json::custom("onPaceSubjectCount", &PlannerHomeTotals::onPaceSubjectCount, &lenientNumberOrZero),
    json::custom("atRiskSubjectCount", &PlannerHomeTotals::atRiskSubjectCount, &lenientNumberOrZero),
    json::custom("blockedSubjectCount", &PlannerHomeTotals::blockedSubjectCount, &lenientNumberOrZero));
} // namespace

PlannerHomeTotals PlannerHomeTotals::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerHomeTotalsFields, json::Reader(value));
}

QJsonValue PlannerHomeTotals::toJson() const
{
    return json::encodeFields(plannerHomeTotalsFields, *this);
}

size_t qHash(const PlannerHomeTotals& t, size_t seed)
{
    return json::hashFields(plannerHomeTotalsFields, t, seed);
}

namespace {
// The totals key is required although the counts inside it are lenient: a reply without it fails,
// one with an empty totals object does not. The focus gate, the next subject and the four
// revisions are optional, which keeps "not sent" apart from 0 or an empty id.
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

PlannerHomeResponse PlannerHomeResponse::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerHomeResponseFields, json::Reader(value));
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
