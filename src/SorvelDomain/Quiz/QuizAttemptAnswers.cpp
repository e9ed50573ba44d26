#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>

namespace sorvel {

QString QuizAttemptUserAnswer::displayText() const
{
    if (const auto* options = std::get_if<Options>(&value))
        return QStringList(options->ids).join(QLatin1Char('\n'));
    return std::get<Text>(value).text;
}

QuizAttemptUserAnswer QuizAttemptUserAnswer::fromJson(const QJsonValue& value)
{
    if (value.isArray()) {
        QList<QString> ids;
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isString())
                return text(QString());
            ids.append(element.toString());
        }
        return options(std::move(ids));
    }
    return text(value.isString() ? value.toString() : QString());
}

QJsonValue QuizAttemptUserAnswer::toJson() const
{
    if (const auto* chosen = std::get_if<Options>(&value))
        return json::encode(chosen->ids);
    return std::get<Text>(value).text;
}

QuizAttemptAnswerRecord QuizAttemptAnswerRecord::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

} // namespace sorvel
