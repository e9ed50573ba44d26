#include "SorvelDomain/Quiz/QuizSettings.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizSettings QuizSettings::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answerMode = in.required<AnswerMode>(QStringLiteral("answerMode")),
            .questionCount = in.required<qint64>(QStringLiteral("questionCount")),
            .intent = in.optional<QString>(QStringLiteral("intent")),
            .copyVerbatim = in.optional<bool>(QStringLiteral("copyVerbatim")),
            .questionFormat = in.optional<QString>(QStringLiteral("questionFormat")),
            .difficulty = in.optional<QString>(QStringLiteral("difficulty")),
            .revealMode = in.optional<QString>(QStringLiteral("revealMode")),
            .grouped = in.optional<bool>(QStringLiteral("grouped")),
            .targetGroupSize = in.optional<qint64>(QStringLiteral("targetGroupSize")),
            .targetCognitiveMix = in.optional<CognitiveMix>(QStringLiteral("targetCognitiveMix"))};
}

QJsonValue QuizSettings::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("answerMode"), answerMode)
        .set(QStringLiteral("questionCount"), questionCount)
        .setIfPresent(QStringLiteral("intent"), intent)
        .setIfPresent(QStringLiteral("copyVerbatim"), copyVerbatim)
        .setIfPresent(QStringLiteral("questionFormat"), questionFormat)
        .setIfPresent(QStringLiteral("difficulty"), difficulty)
        .setIfPresent(QStringLiteral("revealMode"), revealMode)
        .setIfPresent(QStringLiteral("grouped"), grouped)
        .setIfPresent(QStringLiteral("targetGroupSize"), targetGroupSize)
        .setIfPresent(QStringLiteral("targetCognitiveMix"), targetCognitiveMix)
        .value();
}

QuizGeneration QuizGeneration::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.mode = in.required<Mode>(QStringLiteral("mode")),
            .chapterId = in.optional<QString>(QStringLiteral("chapterId")),
            .query = in.optional<QString>(QStringLiteral("query")),
            .topK = in.optional<qint64>(QStringLiteral("topK")),
            .pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices")),
            .primaryPageIndices = in.optional<QList<qint64>>(QStringLiteral("primaryPageIndices"))};
}

QJsonValue QuizGeneration::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("mode"), mode)
        .setIfPresent(QStringLiteral("chapterId"), chapterId)
        .setIfPresent(QStringLiteral("query"), query)
        .setIfPresent(QStringLiteral("topK"), topK)
        .setIfPresent(QStringLiteral("pageIndices"), pageIndices)
        .setIfPresent(QStringLiteral("primaryPageIndices"), primaryPageIndices)
        .value();
}

QuizImportSummary QuizImportSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.unavailableFigureIds = in.optional<QList<QString>>(QStringLiteral("unavailableFigureIds")),
            .completedRetryIds = in.optional<QList<QString>>(QStringLiteral("completedRetryIds")),
            .processedPages = in.required<qint64>(QStringLiteral("processedPages")),
            .failedPageIndices = in.required<QList<qint64>>(QStringLiteral("failedPageIndices")),
            .missingAnswers = in.required<qint64>(QStringLiteral("missingAnswers"))};
}

QJsonValue QuizImportSummary::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("unavailableFigureIds"), unavailableFigureIds)
        .setIfPresent(QStringLiteral("completedRetryIds"), completedRetryIds)
        .set(QStringLiteral("processedPages"), processedPages)
        .set(QStringLiteral("failedPageIndices"), failedPageIndices)
        .set(QStringLiteral("missingAnswers"), missingAnswers)
        .value();
}

QuizAttemptPolicy QuizAttemptPolicy::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    const json::Reader in(value.toObject());
    return {.allowTestMode = in.lenient<bool>(QStringLiteral("allowTestMode")),
            .preserveAnswerOrder = in.lenient<bool>(QStringLiteral("preserveAnswerOrder"))};
}

QJsonValue QuizAttemptPolicy::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("allowTestMode"), allowTestMode)
        .setIfPresent(QStringLiteral("preserveAnswerOrder"), preserveAnswerOrder)
        .value();
}

QuizSliceLineage QuizSliceLineage::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.parentQuizId = in.required<QString>(QStringLiteral("parentQuizId"))};
}

QJsonValue QuizSliceLineage::toJson() const
{
    return json::Writer().set(QStringLiteral("parentQuizId"), parentQuizId).value();
}

} // namespace sorvel
