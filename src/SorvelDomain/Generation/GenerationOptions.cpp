/*
 * Moves the tool name and the options of a proposed generation plan between JSON and C++ values.
 * Each options struct has one field table that its fromJson and toJson both hand to the json
 * helpers, so a key is spelled once for both directions. The plan's own table lists the three
 * per-tool structs as optional fields beside the plain text ones. The scope stays text in the
 * plan, and parseGenerationScopeMode turns it into a mode as a separate step.
 */
#include "SorvelDomain/Generation/GenerationOptions.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>

namespace sorvel {

// For example, " Chapter " is trimmed and lower-cased to "chapter" and gives the chapter mode,
// while absent or blank text returns before any lookup.
std::optional<GenerationScopeMode> parseGenerationScopeMode(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString word = text::trimmed(*text).toLower();
    if (word.isEmpty())
        return std::nullopt;
    return fromRaw<GenerationScopeMode>(word);
}

// "quiz" gives the quiz kind with no carried text. "Quiz" matches none of the names and becomes an
// unknown tool carrying "Quiz", which rawValue later hands back unchanged.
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

// The reverse of fromRaw. The names must stay spelled as they are there, or a known tool written
// to JSON would read back as unknown.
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

// Hashes the same two members that operator== compares, so equal tools get equal hashes, as QHash
// requires.
size_t qHash(const GenerationTool& tool, size_t seed)
{
    return qHashMulti(seed, int(tool.kind), tool.unknownText);
}

namespace {
// A new member needs an entry in its struct's table: without one it is neither read nor written,
// though operator== would still compare it.
constexpr auto flashcardsFields = json::fields(
    json::optional("copyVerbatim", &IntentPlanOptions::Flashcards::copyVerbatim),
    json::optional("useKeywordGen", &IntentPlanOptions::Flashcards::useKeywordGen),
    json::optional("isBiteSizeMode", &IntentPlanOptions::Flashcards::isBiteSizeMode),
    json::optional("makeClozeCards", &IntentPlanOptions::Flashcards::makeClozeCards));
} // namespace

IntentPlanOptions::Flashcards IntentPlanOptions::Flashcards::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardsFields, value);
}

QJsonValue IntentPlanOptions::Flashcards::toJson() const
{
    return json::encodeFields(flashcardsFields, *this);
}

namespace {
constexpr auto quizFields = json::fields(
    json::optional("quizName", &IntentPlanOptions::Quiz::quizName),
    json::optional("questionCount", &IntentPlanOptions::Quiz::questionCount),
    json::optional("answerMode", &IntentPlanOptions::Quiz::answerMode),
    json::optional("copyVerbatim", &IntentPlanOptions::Quiz::copyVerbatim));
} // namespace

IntentPlanOptions::Quiz IntentPlanOptions::Quiz::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizFields, value);
}

QJsonValue IntentPlanOptions::Quiz::toJson() const
{
    return json::encodeFields(quizFields, *this);
}

namespace {
constexpr auto studyGuideFields = json::fields(
    json::optional("copyVerbatim", &IntentPlanOptions::StudyGuide::copyVerbatim));
} // namespace

IntentPlanOptions::StudyGuide IntentPlanOptions::StudyGuide::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyGuideFields, value);
}

QJsonValue IntentPlanOptions::StudyGuide::toJson() const
{
    return json::encodeFields(studyGuideFields, *this);
}

namespace {
constexpr auto intentPlanOptionsFields = json::fields(
    json::optional("scope", &IntentPlanOptions::scope),
    json::optional("chapterId", &IntentPlanOptions::chapterId),
    json::optional("query", &IntentPlanOptions::query),
    json::optional("promptInjection", &IntentPlanOptions::promptInjection),
    json::optional("language", &IntentPlanOptions::language),
    json::optional("flashcards", &IntentPlanOptions::flashcards),
    json::optional("quiz", &IntentPlanOptions::quiz),
    json::optional("studyGuide", &IntentPlanOptions::studyGuide));
} // namespace

IntentPlanOptions IntentPlanOptions::fromJson(const QJsonValue& value)
{
    return json::decodeFields(intentPlanOptionsFields, value);
}

QJsonValue IntentPlanOptions::toJson() const
{
    return json::encodeFields(intentPlanOptionsFields, *this);
}

} // namespace sorvel
