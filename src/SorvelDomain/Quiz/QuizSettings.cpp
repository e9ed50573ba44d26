#include "SorvelDomain/Quiz/QuizSettings.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizSettings QuizSettings::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answerMode = in.required<AnswerMode>("answerMode"),
            .questionCount = in.required<qint64>("questionCount"),
            .intent = in.optional<QString>("intent"),
            .copyVerbatim = in.optional<bool>("copyVerbatim"),
            .questionFormat = in.optional<QString>("questionFormat"),
            .difficulty = in.optional<QString>("difficulty"),
            .revealMode = in.optional<QString>("revealMode"),
            .grouped = in.optional<bool>("grouped"),
            .targetGroupSize = in.optional<qint64>("targetGroupSize"),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix")};
}

QJsonValue QuizSettings::toJson() const
{
    return json::Writer()
        .set("answerMode", answerMode)
        .set("questionCount", questionCount)
        .setIfPresent("intent", intent)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("questionFormat", questionFormat)
        .setIfPresent("difficulty", difficulty)
        .setIfPresent("revealMode", revealMode)
        .setIfPresent("grouped", grouped)
        .setIfPresent("targetGroupSize", targetGroupSize)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .value();
}

QuizGeneration QuizGeneration::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.mode = in.required<Mode>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"),
            .primaryPageIndices = in.optional<QList<qint64>>("primaryPageIndices")};
}

QJsonValue QuizGeneration::toJson() const
{
    return json::Writer()
        .set("mode", mode)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("pageIndices", pageIndices)
        .setIfPresent("primaryPageIndices", primaryPageIndices)
        .value();
}

QuizImportSummary QuizImportSummary::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.unavailableFigureIds = in.optional<QList<QString>>("unavailableFigureIds"),
            .completedRetryIds = in.optional<QList<QString>>("completedRetryIds"),
            .processedPages = in.required<qint64>("processedPages"),
            .failedPageIndices = in.required<QList<qint64>>("failedPageIndices"),
            .missingAnswers = in.required<qint64>("missingAnswers")};
}

QJsonValue QuizImportSummary::toJson() const
{
    return json::Writer()
        .setIfPresent("unavailableFigureIds", unavailableFigureIds)
        .setIfPresent("completedRetryIds", completedRetryIds)
        .set("processedPages", processedPages)
        .set("failedPageIndices", failedPageIndices)
        .set("missingAnswers", missingAnswers)
        .value();
}

QuizAttemptPolicy QuizAttemptPolicy::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    const json::Reader in(value.toObject());
    return {.allowTestMode = in.lenient<bool>("allowTestMode"),
            .preserveAnswerOrder = in.lenient<bool>("preserveAnswerOrder")};
}

QJsonValue QuizAttemptPolicy::toJson() const
{
    return json::Writer()
        .setIfPresent("allowTestMode", allowTestMode)
        .setIfPresent("preserveAnswerOrder", preserveAnswerOrder)
        .value();
}

QuizSliceLineage QuizSliceLineage::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.parentQuizId = in.required<QString>("parentQuizId")};
}

QJsonValue QuizSliceLineage::toJson() const
{
    return json::Writer().set("parentQuizId", parentQuizId).value();
}

} // namespace sorvel
