#include "SorvelDomain/Plan/PlannerPlanVersion.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

PlannerPlanVersion PlannerPlanVersion::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.optional<qint64>("version"),
            .subjectId = in.required<QString>("subjectId"),
            .date = in.required<QString>("date"),
            .asOf = in.required<QString>("asOf"),
            .planRevision = in.optional<qint64>("planRevision"),
            .projectionRevision = in.optional<qint64>("projectionRevision"),
            .inputsRevision = in.optional<qint64>("inputsRevision"),
            .artifactRevision = in.optional<qint64>("artifactRevision"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt")};
}

QJsonValue PlannerPlanVersion::toJson() const
{
    return json::Writer()
        .setIfPresent("version", version)
        .set("subjectId", subjectId)
        .set("date", date)
        .set("asOf", asOf)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("projectionRevision", projectionRevision)
        .setIfPresent("inputsRevision", inputsRevision)
        .setIfPresent("artifactRevision", artifactRevision)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .setIfPresent("progressResetAt", progressResetAt)
        .value();
}

size_t qHash(const PlannerPlanVersion& v, size_t seed)
{
    return qHashMulti(seed, hashOptional(v.version), v.subjectId, v.date, v.asOf, hashOptional(v.planRevision),
                      hashOptional(v.projectionRevision), hashOptional(v.inputsRevision),
                      hashOptional(v.artifactRevision), hashOptional(v.progressResetGeneration),
                      hashOptional(v.progressResetAt));
}

} // namespace sorvel
