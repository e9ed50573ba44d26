#include "SorvelDomain/Plan/PlannerPlanVersion.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlannerPlanVersion PlannerPlanVersion::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.version = in.optional<qint64>("version"_L1),
            .subjectId = in.required<QString>("subjectId"_L1),
            .date = in.required<QString>("date"_L1),
            .asOf = in.required<QString>("asOf"_L1),
            .planRevision = in.optional<qint64>("planRevision"_L1),
            .projectionRevision = in.optional<qint64>("projectionRevision"_L1),
            .inputsRevision = in.optional<qint64>("inputsRevision"_L1),
            .artifactRevision = in.optional<qint64>("artifactRevision"_L1),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"_L1),
            .progressResetAt = in.optional<QString>("progressResetAt"_L1)};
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
