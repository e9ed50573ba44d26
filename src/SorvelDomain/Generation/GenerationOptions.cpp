#include "SorvelDomain/Generation/GenerationOptions.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QHash>

namespace sorvel {

std::optional<GenerationScopeMode> parseGenerationScopeMode(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString word = text::trimmed(*text).toLower();
    if (word.isEmpty())
        return std::nullopt;
    return fromRaw<GenerationScopeMode>(word);
}

GenerationTool GenerationTool::fromRaw(const QString& raw)
{
    if (raw == QLatin1String("flashcards"))
        return flashcards();
    if (raw == QLatin1String("quiz"))
        return quiz();
    if (raw == QLatin1String("studyGuide"))
        return studyGuide();
    return unknown(raw);
}

QString GenerationTool::rawValue() const
{
    switch (kind) {
    case Kind::flashcards:
        return QStringLiteral("flashcards");
    case Kind::quiz:
        return QStringLiteral("quiz");
    case Kind::studyGuide:
        return QStringLiteral("studyGuide");
    case Kind::unknown:
        break;
    }
    return unknownText;
}

GenerationTool GenerationTool::fromJson(const QJsonValue& value)
{
    return fromRaw(json::decode<QString>(value));
}

size_t qHash(const GenerationTool& tool, size_t seed)
{
    return qHashMulti(seed, int(tool.kind), tool.unknownText);
}

IntentPlanOptions::Flashcards IntentPlanOptions::Flashcards::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.copyVerbatim = in.optional<bool>("copyVerbatim"),
            .useKeywordGen = in.optional<bool>("useKeywordGen"),
            .isBiteSizeMode = in.optional<bool>("isBiteSizeMode"),
            .makeClozeCards = in.optional<bool>("makeClozeCards")};
}

QJsonValue IntentPlanOptions::Flashcards::toJson() const
{
    return json::Writer()
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("useKeywordGen", useKeywordGen)
        .setIfPresent("isBiteSizeMode", isBiteSizeMode)
        .setIfPresent("makeClozeCards", makeClozeCards)
        .value();
}

IntentPlanOptions::Quiz IntentPlanOptions::Quiz::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.quizName = in.optional<QString>("quizName"),
            .questionCount = in.optional<qint64>("questionCount"),
            .answerMode = in.optional<QString>("answerMode"),
            .copyVerbatim = in.optional<bool>("copyVerbatim")};
}

QJsonValue IntentPlanOptions::Quiz::toJson() const
{
    return json::Writer()
        .setIfPresent("quizName", quizName)
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("answerMode", answerMode)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .value();
}

IntentPlanOptions::StudyGuide IntentPlanOptions::StudyGuide::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.copyVerbatim = in.optional<bool>("copyVerbatim")};
}

QJsonValue IntentPlanOptions::StudyGuide::toJson() const
{
    return json::Writer().setIfPresent("copyVerbatim", copyVerbatim).value();
}

IntentPlanOptions IntentPlanOptions::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.scope = in.optional<QString>("scope"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .promptInjection = in.optional<QString>("promptInjection"),
            .language = in.optional<QString>("language"),
            .flashcards = in.optional<Flashcards>("flashcards"),
            .quiz = in.optional<Quiz>("quiz"),
            .studyGuide = in.optional<StudyGuide>("studyGuide")};
}

QJsonValue IntentPlanOptions::toJson() const
{
    return json::Writer()
        .setIfPresent("scope", scope)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("promptInjection", promptInjection)
        .setIfPresent("language", language)
        .setIfPresent("flashcards", flashcards)
        .setIfPresent("quiz", quiz)
        .setIfPresent("studyGuide", studyGuide)
        .value();
}

} // namespace sorvel
