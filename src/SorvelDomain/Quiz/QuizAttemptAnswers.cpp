#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QString QuizAttemptUserAnswer::displayText() const
{
    if (const auto* options = std::get_if<Options>(&value))
        return QStringList(options->ids).join(QLatin1Char('\n'));
    return std::get<Text>(value).text;
}

QuizAttemptAnswerRecord QuizAttemptAnswerRecord::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

} // namespace sorvel
