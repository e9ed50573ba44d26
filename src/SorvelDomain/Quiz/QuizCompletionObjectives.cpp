/*
 * Reads, writes, compares and hashes the objectives of a completed quiz. Each of the four types
 * has one field table, and its functions hand that table to the shared helpers, so JSON form,
 * equality and hash cover the same fields. The tables nest through their members: the objectives
 * hold assessed entries and two optional progress values, and each progress holds a list of single
 * objectives.
 */
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

namespace sorvel {

namespace {
using Objectives = QuizCompletionObjectives;
using Objective = QuizCompletionObjectives::Progress::Objective;

// The quoted texts are the JSON keys. Renaming a member leaves the JSON form alone, while changing
// a quoted text changes what is read and written.
constexpr auto assessedFields = json::fields(json::required("loId", &Objectives::Assessed::loId),
                                             json::required("text", &Objectives::Assessed::text),
                                             json::optional("moduleLabel", &Objectives::Assessed::moduleLabel));

// The flag is required and the mastery is not, so the two can disagree. Both are stored as read,
// and knownMastery() settles whether the figure counts.
constexpr auto objectiveFields = json::fields(json::required("loId", &Objective::loId),
                                              json::optional("mastery", &Objective::mastery),
                                              json::required("masteryMeasured", &Objective::masteryMeasured),
                                              json::optional("commandWord", &Objective::commandWord),
                                              json::optional("pageStart", &Objective::pageStart),
                                              json::optional("pageEnd", &Objective::pageEnd));

constexpr auto progressFields = json::fields(json::required("los", &Objectives::Progress::los));

// Current and baseline progress are optional independently of each other, so code that takes the
// difference between them must check both first.
constexpr auto objectivesFields = json::fields(json::required("status", &Objectives::status),
                                               json::required("assessed", &Objectives::assessed),
                                               json::optional("current", &Objectives::current),
                                               json::optional("baseline", &Objectives::baseline));
} // namespace

Objectives::Assessed Objectives::Assessed::fromJson(const QJsonValue& value)
{
    return json::decodeFields(assessedFields, value);
}

QJsonValue Objectives::Assessed::toJson() const
{
    return json::encodeFields(assessedFields, *this);
}

bool Objectives::Assessed::operator==(const Assessed& other) const
{
    return json::canonicallyEqualFields(assessedFields, *this, other);
}

size_t qHash(const Objectives::Assessed& assessed, size_t seed)
{
    return json::hashCanonicalFields(assessedFields, assessed, seed);
}

std::optional<double> Objective::knownMastery() const
{
    // A mastery of 0.6 that was not measured gives nullopt, and so does a measured objective
    // without a figure. A measured 0 stays 0, which keeps "no mastery" apart from "not known".
    return masteryMeasured ? mastery : std::nullopt;
}

Objective Objective::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectiveFields, value);
}

QJsonValue Objective::toJson() const
{
    return json::encodeFields(objectiveFields, *this);
}

bool Objective::operator==(const Objective& other) const
{
    return json::canonicallyEqualFields(objectiveFields, *this, other);
}

size_t qHash(const Objective& objective, size_t seed)
{
    return json::hashCanonicalFields(objectiveFields, objective, seed);
}

Objectives::Progress Objectives::Progress::fromJson(const QJsonValue& value)
{
    return json::decodeFields(progressFields, value);
}

QJsonValue Objectives::Progress::toJson() const
{
    return json::encodeFields(progressFields, *this);
}

bool Objectives::Progress::operator==(const Progress& other) const
{
    return json::canonicallyEqualFields(progressFields, *this, other);
}

size_t qHash(const Objectives::Progress& progress, size_t seed)
{
    return json::hashCanonicalFields(progressFields, progress, seed);
}

Objectives Objectives::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectivesFields, value);
}

QJsonValue Objectives::toJson() const
{
    return json::encodeFields(objectivesFields, *this);
}

bool Objectives::operator==(const Objectives& other) const
{
    return json::canonicallyEqualFields(objectivesFields, *this, other);
}

size_t qHash(const Objectives& objectives, size_t seed)
{
    // Uses the table that operator== uses. Equal objects must hash alike, so the two functions
    // have to keep sharing it.
    return json::hashCanonicalFields(objectivesFields, objectives, seed);
}

} // namespace sorvel
