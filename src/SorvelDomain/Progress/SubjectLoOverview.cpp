/*
 * Reads, writes and hashes the overview and its nested modules and objectives through one
 * constexpr field table per type. Decoding, encoding and hashing of a type walk the same table, so
 * the three cannot disagree about a name or a member. Equality does not use the tables: it is
 * defaulted in the header and compares every member. A new member therefore has to be entered in
 * its table as well, or two overviews could differ in a value that is never read, written or
 * hashed.
 */
#include "SorvelDomain/Progress/SubjectLoOverview.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The two page bounds are optional one by one, so code that needs a span has to test both.
constexpr auto objectiveFields = json::fields(
    json::required("loId", &SubjectLoOverview::Objective::loId),
    json::required("text", &SubjectLoOverview::Objective::text),
    json::required("commandWord", &SubjectLoOverview::Objective::commandWord),
    json::required("mastery", &SubjectLoOverview::Objective::mastery),
    json::required("masteryMeasured", &SubjectLoOverview::Objective::masteryMeasured),
    json::optional("pageStart", &SubjectLoOverview::Objective::pageStart),
    json::optional("pageEnd", &SubjectLoOverview::Objective::pageEnd));
} // namespace

SubjectLoOverview::Objective SubjectLoOverview::Objective::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectiveFields, value);
}

QJsonValue SubjectLoOverview::Objective::toJson() const
{
    return json::encodeFields(objectiveFields, *this);
}

namespace {
// An absent avgMastery stays absent instead of turning into 0, which keeps "no average" apart from
// an average of 0.
constexpr auto overviewModuleFields = json::fields(
    json::required("moduleId", &SubjectLoOverview::Module::moduleId),
    json::optional("moduleLabel", &SubjectLoOverview::Module::moduleLabel),
    json::optional("sourceLabel", &SubjectLoOverview::Module::sourceLabel),
    json::optional("fileHash", &SubjectLoOverview::Module::fileHash),
    json::optional("ordinal", &SubjectLoOverview::Module::ordinal),
    json::optional("pageStart", &SubjectLoOverview::Module::pageStart),
    json::optional("pageEnd", &SubjectLoOverview::Module::pageEnd),
    json::required("loCount", &SubjectLoOverview::Module::loCount),
    json::required("measuredLoCount", &SubjectLoOverview::Module::measuredLoCount),
    json::optional("avgMastery", &SubjectLoOverview::Module::avgMastery),
    json::required("los", &SubjectLoOverview::Module::los));
} // namespace

SubjectLoOverview::Module SubjectLoOverview::Module::fromJson(const QJsonValue& value)
{
    return json::decodeFields(overviewModuleFields, value);
}

QJsonValue SubjectLoOverview::Module::toJson() const
{
    return json::encodeFields(overviewModuleFields, *this);
}

namespace {
// An overview without modules still has to carry the "modules" key with an empty list, since
// leaving it out fails the decoding.
constexpr auto subjectLoOverviewFields = json::fields(
    json::required("moduleCount", &SubjectLoOverview::moduleCount),
    json::required("loCount", &SubjectLoOverview::loCount),
    json::required("measuredLoCount", &SubjectLoOverview::measuredLoCount),
    json::required("modules", &SubjectLoOverview::modules));
} // namespace

SubjectLoOverview SubjectLoOverview::fromJson(const QJsonValue& value)
{
    return json::decodeFields(subjectLoOverviewFields, value);
}

QJsonValue SubjectLoOverview::toJson() const
{
    return json::encodeFields(subjectLoOverviewFields, *this);
}

// The table names only members that the defaulted equality compares, so equal objectives get equal
// hashes for the same seed.
size_t qHash(const SubjectLoOverview::Objective& objective, size_t seed)
{
    return json::hashFields(objectiveFields, objective, seed);
}

size_t qHash(const SubjectLoOverview::Module& module, size_t seed)
{
    return json::hashFields(overviewModuleFields, module, seed);
}

size_t qHash(const SubjectLoOverview& overview, size_t seed)
{
    return json::hashFields(subjectLoOverviewFields, overview, seed);
}

} // namespace sorvel
