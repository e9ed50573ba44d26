#include "SorvelDomain/Plan/LearningPlanConfig.h"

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
    return qHashMulti(seed, config.reviewStartDate.value_or(QString()), config.reviewStartDate.has_value(),
                      config.examDate.value_or(QString()), config.examDate.has_value(),
                      config.timeZone.value_or(QString()), config.timeZone.has_value());
}

} // namespace sorvel
