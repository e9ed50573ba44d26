#include "SorvelDomain/Quiz/QuizQuestion.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizQuestion QuizQuestion::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

} // namespace sorvel
