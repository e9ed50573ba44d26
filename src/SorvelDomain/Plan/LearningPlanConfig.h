#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The plan settings of one subject. Only the dates and the time zone that the set-files calendar
// reads are carried so far; the other settings join as their readers arrive.
struct LearningPlanConfig {
    // Day key: the day by which the required material should have been covered.
    std::optional<QString> reviewStartDate;
    // Day key of the exam.
    std::optional<QString> examDate;
    // Identifier of the subject's time zone in the time-zone database.
    std::optional<QString> timeZone;

    static LearningPlanConfig fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LearningPlanConfig&) const = default;
};

size_t qHash(const LearningPlanConfig& config, size_t seed = 0);

} // namespace sorvel
