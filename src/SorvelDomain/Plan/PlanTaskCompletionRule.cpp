/*
 * Carries a task's completion rule and its activity offer between JSON and typed values without
 * interpreting either. Each record's table drives its decoding, encoding and hashing alike.
 */
#include "SorvelDomain/Plan/PlanTaskCompletionRule.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The type is plain text, so a rule kind the client has never met still decodes. An absent
// threshold stays distinct from a threshold of zero.
constexpr auto planTaskCompletionRuleFields = json::fields(
    json::required("type", &PlanTaskCompletionRule::type),
    json::optional("targetCount", &PlanTaskCompletionRule::targetCount),
    json::optional("minAccuracy", &PlanTaskCompletionRule::minAccuracy),
    json::optional("minWordCount", &PlanTaskCompletionRule::minWordCount));
} // namespace

PlanTaskCompletionRule PlanTaskCompletionRule::fromJson(const json::Value& value)
{
    return json::decodeFields(planTaskCompletionRuleFields, json::Reader(value));
}

QJsonValue PlanTaskCompletionRule::toJson() const { return json::encodeFields(planTaskCompletionRuleFields, *this); }

size_t qHash(const PlanTaskCompletionRule& r, size_t seed)
{
    return json::hashFields(planTaskCompletionRuleFields, r, seed);
}

namespace {
// The state is taken as sent, with no check here: "Released" decodes without error but is not the
// exact "released" that admits the quiz.
constexpr auto plannerActivityOfferFields = json::fields(
    json::required("state", &PlannerActivityOffer::state),
    json::optional("activityId", &PlannerActivityOffer::activityId),
    json::optional("offer", &PlannerActivityOffer::offer));
} // namespace

PlannerActivityOffer PlannerActivityOffer::fromJson(const json::Value& value)
{
    return json::decodeFields(plannerActivityOfferFields, json::Reader(value));
}

QJsonValue PlannerActivityOffer::toJson() const { return json::encodeFields(plannerActivityOfferFields, *this); }

size_t qHash(const PlannerActivityOffer& o, size_t seed)
{
    return json::hashFields(plannerActivityOfferFields, o, seed);
}

} // namespace sorvel
