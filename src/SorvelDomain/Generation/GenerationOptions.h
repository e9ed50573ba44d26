#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QString>
#include <optional>

namespace sorvel {

// Which part of a file a generation request draws on.
enum class GenerationScopeMode { semantic, whole, chapter };
SORVEL_ENUM_STRINGS(GenerationScopeMode, {GenerationScopeMode::semantic, "semantic"},
                    {GenerationScopeMode::whole, "whole"}, {GenerationScopeMode::chapter, "chapter"})

// Lenient reading of a free-text scope: trimmed, lower-cased; anything else is no scope.
std::optional<GenerationScopeMode> parseGenerationScopeMode(const std::optional<QString>& text);

// Which kind of material to make; any other tool name the back end sends is kept verbatim.
struct GenerationTool {
    enum class Kind { flashcards, quiz, studyGuide, unknown };
    Kind kind = Kind::unknown;
    // The carried text of an unknown tool; empty for the known ones.
    QString unknownText;

    static GenerationTool flashcards() { return {Kind::flashcards, {}}; }
    static GenerationTool quiz() { return {Kind::quiz, {}}; }
    static GenerationTool studyGuide() { return {Kind::studyGuide, {}}; }
    static GenerationTool unknown(QString text) { return {Kind::unknown, std::move(text)}; }
    // Exact, case-sensitive; never fails.
    static GenerationTool fromRaw(const QString& raw);
    QString rawValue() const;

    static GenerationTool fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return rawValue(); }
    bool operator==(const GenerationTool&) const = default;
};

// Options of a generation plan the tutor proposes in the chat; every field optional.
struct IntentPlanOptions {
    struct Flashcards {
        std::optional<bool> copyVerbatim;
        std::optional<bool> useKeywordGen;
        std::optional<bool> isBiteSizeMode;
        std::optional<bool> makeClozeCards;

        static Flashcards fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Flashcards&) const = default;
    };
    struct Quiz {
        std::optional<QString> quizName;
        std::optional<qint64> questionCount;
        std::optional<QString> answerMode;
        std::optional<bool> copyVerbatim;

        static Quiz fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Quiz&) const = default;
    };
    struct StudyGuide {
        std::optional<bool> copyVerbatim;

        static StudyGuide fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const StudyGuide&) const = default;
    };

    // Free text, read with parseGenerationScopeMode.
    std::optional<QString> scope;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<QString> promptInjection;
    std::optional<QString> language;
    std::optional<Flashcards> flashcards;
    std::optional<Quiz> quiz;
    std::optional<StudyGuide> studyGuide;

    // Every field absent.
    static IntentPlanOptions defaults() { return {}; }

    static IntentPlanOptions fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const IntentPlanOptions&) const = default;
};

size_t qHash(const GenerationTool& tool, size_t seed = 0);

} // namespace sorvel
