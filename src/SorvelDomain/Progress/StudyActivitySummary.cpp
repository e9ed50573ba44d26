/*
 * Reads, writes and hashes the study summary through three constant field tables, one each for the
 * streak, a day and the whole reply. The functions below merely hand their table to the shared
 * JSON helpers, so a change to the format is made in the tables. The reply's table reaches the
 * other two through the nested types' own fromJson and toJson, and an error in a nested value
 * therefore fails the whole read.
 */
#include "SorvelDomain/Progress/StudyActivitySummary.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The table pairs keys with members and states no relation between them: `current`, `best` and the
// two flags are taken as sent and not checked against one another.
constexpr auto streakFields = json::fields(
    json::required("current", &StudyActivityResponse::Streak::current),
    json::required("best", &StudyActivityResponse::Streak::best),
    json::required("activeToday", &StudyActivityResponse::Streak::activeToday),
    json::required("atRisk", &StudyActivityResponse::Streak::atRisk),
    json::required("missesLeftInWindow", &StudyActivityResponse::Streak::missesLeftInWindow));

// `effortPoints` is a double and may carry a fraction, while `minutes` is an integer: 12.5 reads
// as points but as minutes fails the day, and with it the summary.
constexpr auto dayFields = json::fields(
    json::required("date", &StudyActivityResponse::Day::date),
    json::required("effortPoints", &StudyActivityResponse::Day::effortPoints),
    json::required("minutes", &StudyActivityResponse::Day::minutes),
    json::required("active", &StudyActivityResponse::Day::active));

// Required means that the key must be there, not that the list must hold something: "days": []
// reads as a summary without days, while a reply lacking "days" fails.
constexpr auto responseFields = json::fields(
    json::required("today", &StudyActivityResponse::today),
    json::required("timeZone", &StudyActivityResponse::timeZone),
    json::required("weeklyTarget", &StudyActivityResponse::weeklyTarget),
    json::required("streak", &StudyActivityResponse::streak),
    json::required("days", &StudyActivityResponse::days));
} // namespace

StudyActivityResponse::Streak StudyActivityResponse::Streak::fromJson(const QJsonValue& value)
{
    return json::decodeFields(streakFields, value);
}

QJsonValue StudyActivityResponse::Streak::toJson() const { return json::encodeFields(streakFields, *this); }

StudyActivityResponse::Day StudyActivityResponse::Day::fromJson(const QJsonValue& value)
{
    return json::decodeFields(dayFields, value);
}

QJsonValue StudyActivityResponse::Day::toJson() const { return json::encodeFields(dayFields, *this); }

StudyActivityResponse StudyActivityResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(responseFields, value);
}

QJsonValue StudyActivityResponse::toJson() const { return json::encodeFields(responseFields, *this); }

size_t qHash(const StudyActivityResponse::Streak& streak, size_t seed)
{
    return json::hashFields(streakFields, streak, seed);
}

size_t qHash(const StudyActivityResponse::Day& day, size_t seed) { return json::hashFields(dayFields, day, seed); }

// Uses the same table as the JSON functions, so a member added there enters the hash as well. The
// order of `days` counts, as it does for operator==.
size_t qHash(const StudyActivityResponse& response, size_t seed)
{
    return json::hashFields(responseFields, response, seed);
}

} // namespace sorvel
