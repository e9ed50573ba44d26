#include "SorvelDomain/Quiz/QuizQuestion.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizQuestion QuizQuestion::fromJson(const QJsonValue& value)
{
    return {.json = json::decode<QJsonObject>(value)};
}

QString QuizQuestion::id() const
{
    return json.value(QStringLiteral("id")).toString();
}

std::optional<QList<qint64>> QuizQuestion::sourcePageIndices() const
{
    return json::Reader(json).lenient<QList<qint64>>("sourcePageIndices");
}

std::optional<QString> QuizQuestion::cognitiveLevel() const
{
    return json::Reader(json).lenient<QString>("cognitiveLevel");
}

std::optional<QuizQuestion::LongAnswer> QuizQuestion::longAnswer() const
{
    if (json.value(QStringLiteral("correctAnswer")).isString() || json.value(QStringLiteral("correctAnswers")).isArray())
        return std::nullopt;
    const json::Reader in(json);
    std::optional<QuestionRubric> rubric;
    if (const QJsonValue raw = json.value(QStringLiteral("rubric")); raw.isObject())
        rubric = QuestionRubric{raw.toObject()};
    return LongAnswer{.id = id(),
                      .question = json.value(QStringLiteral("question")).toString(),
                      .scoreCount = in.lenient<qint64>(QStringLiteral("scoreCount")),
                      .modelAnswer = in.lenient<QString>(QStringLiteral("modelAnswer")),
                      .rubric = std::move(rubric)};
}

} // namespace sorvel
