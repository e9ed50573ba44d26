/*
 * Maps planner tasks and their launch data to and from JSON, and hashes them, from one constant
 * field table per type. Decoding, encoding and hashing take the same table, so the three agree on
 * which members exist and how their keys are spelled. A task's nested launch goes through its own
 * type, so both tables shape the JSON of one task.
 */
#include "SorvelDomain/Plan/PlannerHomeTask.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
// A launch missing activityId, offer or quizId does not decode; artifactSpecHash may be absent.
constexpr auto plannerHomeTaskLaunchFields = json::fields(
    json::required("activityId", &PlannerHomeTaskLaunch::activityId),
    json::required("offer", &PlannerHomeTaskLaunch::offer),
    json::required("quizId", &PlannerHomeTaskLaunch::quizId),
    json::optional("artifactSpecHash", &PlannerHomeTaskLaunch::artifactSpecHash));
} // namespace

PlannerHomeTaskLaunch PlannerHomeTaskLaunch::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerHomeTaskLaunchFields, json::Reader(value));
}

QJsonValue PlannerHomeTaskLaunch::toJson() const
{
    return json::encodeFields(plannerHomeTaskLaunchFields, *this);
}

size_t qHash(const PlannerHomeTaskLaunch& l, size_t seed)
{
    return json::hashFields(plannerHomeTaskLaunchFields, l, seed);
}

namespace {
// The required entries point at plain members and the optional ones at std::optional members; keep
// the two in step when a member changes. A new member without an entry would be lost in a JSON
// round trip, while the defaulted operator== would still compare it.
constexpr auto plannerHomeTaskSummaryFields = json::fields(
    json::required("id", &PlannerHomeTaskSummary::id),
    json::required("title", &PlannerHomeTaskSummary::title),
    json::optional("subtitle", &PlannerHomeTaskSummary::subtitle),
    json::required("kind", &PlannerHomeTaskSummary::kind),
    json::required("status", &PlannerHomeTaskSummary::status),
    json::required("recommendedMinutes", &PlannerHomeTaskSummary::recommendedMinutes),
    json::required("effortPoints", &PlannerHomeTaskSummary::effortPoints),
    json::optional("sourceTitle", &PlannerHomeTaskSummary::sourceTitle),
    json::optional("fileHash", &PlannerHomeTaskSummary::fileHash),
    json::optional("pageStart", &PlannerHomeTaskSummary::pageStart),
    json::optional("pageEnd", &PlannerHomeTaskSummary::pageEnd),
    json::optional("launcher", &PlannerHomeTaskSummary::launcher),
    json::optional("deepLink", &PlannerHomeTaskSummary::deepLink),
    json::optional("artifactStatus", &PlannerHomeTaskSummary::artifactStatus),
    json::optional("taskRevision", &PlannerHomeTaskSummary::taskRevision),
    json::optional("planRevision", &PlannerHomeTaskSummary::planRevision),
    json::optional("launch", &PlannerHomeTaskSummary::launch));
} // namespace

PlannerHomeTaskSummary PlannerHomeTaskSummary::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerHomeTaskSummaryFields, json::Reader(value));
}

QJsonValue PlannerHomeTaskSummary::toJson() const
{
    return json::encodeFields(plannerHomeTaskSummaryFields, *this);
}

// Translates at the moment of the call, so a label fetched earlier does not follow a later change
// of language.
QString PlannerHomeTaskSummary::kindLabel() const
{
    switch (kind.value) {
    case PlanTaskKindCase::read_section:
        return QCoreApplication::translate("Plan", "Reading");
    case PlanTaskKindCase::review_flashcards:
        return QCoreApplication::translate("Plan", "Flashcards");
    // Four kinds share one word: a practice_set and a thinking_check both read "Quiz", so the
    // label cannot be used to tell kinds apart.
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
    case PlanTaskKindCase::practice_set:
        return QCoreApplication::translate("Plan", "Quiz");
    case PlanTaskKindCase::chat_reflection:
        return QCoreApplication::translate("Plan", "Chat");
    // An unknown kind leaves the switch for the general word below. With no default label, a
    // compiler can warn when a new kind has no case.
    case PlanTaskKindCase::unknown:
        break;
    }
    return QCoreApplication::translate("Plan", "Task");
}

size_t qHash(const PlannerHomeTaskSummary& t, size_t seed)
{
    return json::hashFields(plannerHomeTaskSummaryFields, t, seed);
}

} // namespace sorvel
