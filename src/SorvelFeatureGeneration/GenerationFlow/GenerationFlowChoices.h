#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Generation/GenerationOptions.h"
#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

struct PdfChapter;

// The job one generation sheet runs; fixed for the sheet's life.
enum class GenerationFlowTool { flashcards, quiz, studyGuide };
SORVEL_ENUM_STRINGS(GenerationFlowTool, {GenerationFlowTool::flashcards, "flashcards"}, {GenerationFlowTool::quiz, "quiz"},
                    {GenerationFlowTool::studyGuide, "studyGuide"})

// What a generation sheet offers to choose, with the words it shows for each: pure, no state. The
// sheet's model takes these names as its own (GenerationFlowViewModel::ScopeChoice).
struct GenerationFlowChoices {
    enum class ScopeChoice { whole, pages, chapter, semantic };
    enum class QuizQuestionFormat { shortAnswer, mcq };
    enum class QuizAnswerMode { single, multiple, mixed };
    enum class QuizRevealMode { afterSubmit, onSelect };
    enum class QuizDifficulty { supportive, calibrated, stretch };
    enum class CognitivePreset { automatic, balanced, knowledge, understanding, thinking };
    enum class ReasoningTier { fast, pro };

    // A preset count, or the typed one.
    struct QuestionCountChoice {
        std::optional<int> preset{};
        static QuestionCountChoice of(int count) { return {count}; }
        static QuestionCountChoice custom() { return {}; }
        bool isCustom() const { return !preset; }
        bool operator==(const QuestionCountChoice&) const = default;
    };

    // What the next start works on; `label` names it in the pending rows.
    struct Scope {
        std::optional<QString> fileHash{};
        std::optional<QString> sourceSetDocumentId{};
        std::optional<GenerationScopeMode> mode{};
        std::optional<QString> chapterId{};
        std::optional<QString> query{};
        std::optional<qint64> topK{};
        QString label{};
        bool operator==(const Scope&) const = default;
    };

    static QList<ScopeChoice> allScopeChoices();
    static QList<QuestionCountChoice> allQuestionCounts();
    static QList<CognitivePreset> allCognitivePresets();
    static QString title(ScopeChoice choice);
    static QString title(QuestionCountChoice choice);
    static QString title(QuizQuestionFormat format);
    static QString title(QuizAnswerMode mode);
    static QString title(QuizRevealMode mode);
    static QString title(QuizDifficulty difficulty);
    static QString title(CognitivePreset preset);
    static QString title(ReasoningTier tier);
    static QString note(QuizRevealMode mode);
    static QString note(QuizDifficulty difficulty);
    static QString note(CognitivePreset preset);
    // The relative weights a preset asks for; nothing for the automatic one.
    static std::optional<CognitiveMix> mix(CognitivePreset preset);
    // Zero-based page indices as one-based runs: 0, 1, 2, 4 give "1–3, 5".
    static QString pageText(QList<qint64> indices);
    // The reverse of pageText for a file of `pageCount` pages: "1-3, 5" (or "1–3") gives 0, 1, 2, 4;
    // an empty list for text that names no valid page.
    static QList<qint64> typedPageIndices(const QString& typed, qint64 pageCount);
    // The typed custom question count: at least 1, with no upper bound; 1 for text that is no whole
    // number of 64 bits.
    static qint64 typedQuestionCount(const QString& typed);
    // A section with its pages: "Cells (3–9)".
    static QString rangeLabel(const PdfChapter& chapter);
};

SORVEL_ENUM_STRINGS(GenerationFlowChoices::ScopeChoice, {GenerationFlowChoices::ScopeChoice::whole, "whole"},
                    {GenerationFlowChoices::ScopeChoice::pages, "pages"},
                    {GenerationFlowChoices::ScopeChoice::chapter, "chapter"},
                    {GenerationFlowChoices::ScopeChoice::semantic, "semantic"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::QuizQuestionFormat,
                    {GenerationFlowChoices::QuizQuestionFormat::shortAnswer, "shortAnswer"},
                    {GenerationFlowChoices::QuizQuestionFormat::mcq, "mcq"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::QuizAnswerMode, {GenerationFlowChoices::QuizAnswerMode::single, "single"},
                    {GenerationFlowChoices::QuizAnswerMode::multiple, "multiple"},
                    {GenerationFlowChoices::QuizAnswerMode::mixed, "mixed"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::QuizRevealMode,
                    {GenerationFlowChoices::QuizRevealMode::afterSubmit, "afterSubmit"},
                    {GenerationFlowChoices::QuizRevealMode::onSelect, "onSelect"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::QuizDifficulty,
                    {GenerationFlowChoices::QuizDifficulty::supportive, "supportive"},
                    {GenerationFlowChoices::QuizDifficulty::calibrated, "calibrated"},
                    {GenerationFlowChoices::QuizDifficulty::stretch, "stretch"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::CognitivePreset,
                    {GenerationFlowChoices::CognitivePreset::automatic, "auto"},
                    {GenerationFlowChoices::CognitivePreset::balanced, "balanced"},
                    {GenerationFlowChoices::CognitivePreset::knowledge, "knowledge"},
                    {GenerationFlowChoices::CognitivePreset::understanding, "understanding"},
                    {GenerationFlowChoices::CognitivePreset::thinking, "thinking"})
SORVEL_ENUM_STRINGS(GenerationFlowChoices::ReasoningTier, {GenerationFlowChoices::ReasoningTier::fast, "fast"},
                    {GenerationFlowChoices::ReasoningTier::pro, "pro"})

} // namespace sorvel
