#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

namespace {
const QString setIdKey = QStringLiteral("setId");
const QString quizIdKey = QStringLiteral("quizId");
const QString planTaskIdKey = QStringLiteral("planTaskId");
const QString artifactSpecHashKey = QStringLiteral("artifactSpecHash");
} // namespace

QuizProgressSnapshot QuizProgressSnapshot::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    QJsonObject state = in.object();
    for (const QString& key : {setIdKey, quizIdKey, planTaskIdKey, artifactSpecHashKey})
        state.remove(key);
    return {.setId = in.lenientValue<QString>(setIdKey, QString()),
            .quizId = in.lenientValue<QString>(quizIdKey, QString()),
            .planTaskId = in.lenient<QString>(planTaskIdKey),
            .artifactSpecHash = in.lenient<QString>(artifactSpecHashKey),
            .state = state};
}

QJsonValue QuizProgressSnapshot::toJson() const
{
    return json::Writer(state)
        .set(setIdKey, setId)
        .set(quizIdKey, quizId)
        .setIfPresent(planTaskIdKey, planTaskId)
        .setIfPresent(artifactSpecHashKey, artifactSpecHash)
        .value();
}

} // namespace sorvel
