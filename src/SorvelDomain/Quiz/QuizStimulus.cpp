#include "SorvelDomain/Quiz/QuizStimulus.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizStimulus QuizStimulus::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

QuizQuestionGroup QuizQuestionGroup::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

} // namespace sorvel
