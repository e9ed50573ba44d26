#include "SorvelDomain/Onboarding/OnboardingRecords.h"

#include <QJsonArray>

namespace sorvel {

namespace {

std::optional<QString> stringMember(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

std::optional<QString> OnboardingAnswers::firstUploadedSetId() const
{
    return stringMember(json, QStringLiteral("firstUploadedSetId"));
}

QList<QString> OnboardingAnswers::upcomingExamDates() const
{
    QList<QString> dates;
    for (const QJsonValue& exam : json.value(QStringLiteral("upcomingExams")).toArray())
        if (const auto date = stringMember(exam.toObject(), QStringLiteral("examDate")))
            dates.append(*date);
    return dates;
}

std::optional<QString> OnboardingAnswers::reviewStartDate() const
{
    return stringMember(json, QStringLiteral("reviewStartDate"));
}

std::optional<OnboardingAnswers> OnboardingResponse::answers() const
{
    const QJsonValue value = json.value(QStringLiteral("answers"));
    return value.isObject() ? std::optional(OnboardingAnswers{value.toObject()}) : std::nullopt;
}

} // namespace sorvel
