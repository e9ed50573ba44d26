#include "SorvelDomain/Generation/GenerationRequests.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizGenerationRequest QuizGenerationRequest::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.intent = in.optional<QString>("intent"),
            .requestId = in.optional<QString>("requestId"),
            .setId = in.required<QString>("setId"),
            .scope = in.required<GenerationRequestScope>("scope"),
            .reasoningTier = in.optional<QString>("reasoningTier"),
            .chosenLanguage = in.optional<QString>("chosenLanguage"),
            .promptInjection = in.optional<QString>("promptInjection"),
            .quizName = in.optional<QString>("quizName"),
            .questionCount = in.optional<qint64>("questionCount"),
            .answerMode = in.optional<QString>("answerMode"),
            .copyVerbatim = in.optional<bool>("copyVerbatim"),
            .generationInstruction = in.optional<QString>("generationInstruction"),
            .instructionDriven = in.optional<bool>("instructionDriven"),
            .questionFormat = in.optional<QString>("questionFormat"),
            .difficulty = in.optional<QString>("difficulty"),
            .revealMode = in.optional<QString>("revealMode"),
            .grouped = in.optional<bool>("grouped"),
            .targetGroupSize = in.optional<qint64>("targetGroupSize"),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

QJsonValue QuizGenerationRequest::toJson() const
{
    return json::Writer()
        .setIfPresent("intent", intent)
        .setIfPresent("requestId", requestId)
        .set("setId", setId)
        .set("scope", scope)
        .setIfPresent("reasoningTier", reasoningTier)
        .setIfPresent("chosenLanguage", chosenLanguage)
        .setIfPresent("promptInjection", promptInjection)
        .setIfPresent("quizName", quizName)
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("answerMode", answerMode)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("generationInstruction", generationInstruction)
        .setIfPresent("instructionDriven", instructionDriven)
        .setIfPresent("questionFormat", questionFormat)
        .setIfPresent("difficulty", difficulty)
        .setIfPresent("revealMode", revealMode)
        .setIfPresent("grouped", grouped)
        .setIfPresent("targetGroupSize", targetGroupSize)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .setIfPresent("pageIndices", pageIndices)
        .value();
}

} // namespace sorvel
