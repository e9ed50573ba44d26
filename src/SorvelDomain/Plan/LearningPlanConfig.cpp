#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

LearningPlanConfig LearningPlanConfig::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.reviewStartDate = in.optional<QString>("reviewStartDate"),
            .examDate = in.optional<QString>("examDate"),
            .timeZone = in.optional<QString>("timeZone")};
}

QJsonValue LearningPlanConfig::toJson() const
{
    return json::Writer()
        .setIfPresent("reviewStartDate", reviewStartDate)
        .setIfPresent("examDate", examDate)
        .setIfPresent("timeZone", timeZone)
        .value();
}

size_t qHash(const LearningPlanConfig& config, size_t seed)
{
    return qHashMulti(seed, hashOptional(config.reviewStartDate), hashOptional(config.examDate),
                      hashOptional(config.timeZone));
}

} // namespace sorvel
