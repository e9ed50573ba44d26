/*
 * Supplies the generation options with their order, titles and notes, and converts between typed
 * text and the values a request uses. Titles and notes go through one helper and the "Generation"
 * translation context. Pages are zero-based indices inside and one-based numbers in text: pageText
 * adds 1 and typedPageIndices subtracts it, so the text of the first can be read back by the
 * second.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowChoices.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <set>

namespace sorvel {

namespace {

// `comment` goes to Qt as the disambiguation and takes part in the lookup, so a short source such
// as "Single" can have a translation of its own here.
QString generationText(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Generation", source, comment);
}

} // namespace

QList<GenerationFlowChoices::ScopeChoice> GenerationFlowChoices::allScopeChoices()
{
    return {ScopeChoice::whole, ScopeChoice::pages, ScopeChoice::chapter, ScopeChoice::semantic};
}

QList<GenerationFlowChoices::QuestionCountChoice> GenerationFlowChoices::allQuestionCounts()
{
    return {QuestionCountChoice::of(8), QuestionCountChoice::of(20), QuestionCountChoice::of(50),
            QuestionCountChoice::of(150), QuestionCountChoice::custom()};
}

QList<GenerationFlowChoices::CognitivePreset> GenerationFlowChoices::allCognitivePresets()
{
    return {CognitivePreset::automatic, CognitivePreset::balanced, CognitivePreset::knowledge,
            CognitivePreset::understanding, CognitivePreset::thinking};
}

QString GenerationFlowChoices::title(ScopeChoice choice)
{
    switch (choice) {
    case ScopeChoice::whole:
        return generationText("Whole PDF");
    case ScopeChoice::pages:
        return generationText("Pages");
    case ScopeChoice::chapter:
        return generationText("Sections");
    case ScopeChoice::semantic:
        return generationText("Concept-based search");
    }
    // Reached just for a value outside the enumerators; the result is then an empty string. The
    // other switches here end the same way.
    return {};
}

QString GenerationFlowChoices::title(QuestionCountChoice choice)
{
    // A choice without a preset is the custom one; a preset shows as plain digits, such as "20".
    return choice.preset ? QString::number(*choice.preset) : generationText("Custom");
}

QString GenerationFlowChoices::title(QuizQuestionFormat format)
{
    return format == QuizQuestionFormat::mcq ? generationText("Multiple choice") : generationText("Short answer");
}

QString GenerationFlowChoices::title(QuizAnswerMode mode)
{
    switch (mode) {
    case QuizAnswerMode::single:
        return generationText("Single", "Quiz option: one correct answer per question");
    case QuizAnswerMode::multiple:
        return generationText("Multi", "Quiz option: several correct answers per question");
    case QuizAnswerMode::mixed:
        return generationText("Mixed", "Quiz option: mix of one and several correct answers");
    }
    return {};
}

QString GenerationFlowChoices::title(QuizRevealMode mode)
{
    return mode == QuizRevealMode::onSelect ? generationText("As soon as I pick") : generationText("After I submit");
}

QString GenerationFlowChoices::title(QuizDifficulty difficulty)
{
    switch (difficulty) {
    case QuizDifficulty::supportive:
        return generationText("Supportive");
    case QuizDifficulty::calibrated:
        return generationText("Calibrated");
    case QuizDifficulty::stretch:
        return generationText("Stretch");
    }
    return {};
}

QString GenerationFlowChoices::title(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return generationText("Auto");
    case CognitivePreset::balanced:
        return generationText("Balanced");
    case CognitivePreset::knowledge:
        return generationText("Recall-heavy");
    case CognitivePreset::understanding:
        return generationText("Explain-heavy");
    case CognitivePreset::thinking:
        return generationText("Application-heavy");
    }
    return {};
}

QString GenerationFlowChoices::title(ReasoningTier tier)
{
    return tier == ReasoningTier::fast ? generationText("Fast", "AI strength option (faster, lighter model)") : generationText("Pro");
}

QString GenerationFlowChoices::note(QuizRevealMode mode)
{
    return mode == QuizRevealMode::onSelect ? generationText("Graded as you pick; no changing your answer.")
                                            : generationText("Pick, then submit to see if you were right.");
}

QString GenerationFlowChoices::note(QuizDifficulty difficulty)
{
    switch (difficulty) {
    case QuizDifficulty::supportive:
        return generationText("Direct questions, about 80% correct");
    case QuizDifficulty::calibrated:
        return generationText("Fair but demanding, about 65% correct");
    case QuizDifficulty::stretch:
        return generationText("Transfer and multi-step reasoning, about 50% correct");
    }
    return {};
}

QString GenerationFlowChoices::note(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return generationText("Let Sorvel balance recall, explanation, and application.");
    case CognitivePreset::balanced:
        return generationText("Even mix across recall, explanation, and application.");
    case CognitivePreset::knowledge:
        return generationText("Bias toward direct retrieval and recognition.");
    case CognitivePreset::understanding:
        return generationText("Bias toward interpretation, explanation, and comparison.");
    case CognitivePreset::thinking:
        return generationText("Bias toward transfer and multi-step reasoning.");
    }
    return {};
}

// No value for automatic means that no mix is prescribed, which differs from balanced, an explicit
// 1:1:1. The remaining presets double one of the three weights.
std::optional<CognitiveMix> GenerationFlowChoices::mix(CognitivePreset preset)
{
    switch (preset) {
    case CognitivePreset::automatic:
        return std::nullopt;
    case CognitivePreset::balanced:
        return CognitiveMix{1, 1, 1};
    case CognitivePreset::knowledge:
        return CognitiveMix{2, 1, 1};
    case CognitivePreset::understanding:
        return CognitiveMix{1, 2, 1};
    case CognitivePreset::thinking:
        return CognitiveMix{1, 1, 2};
    }
    return std::nullopt;
}

// Sorts its own copy, so the caller's list keeps its order. Indices 4, 0, 1, 2 become 0, 1, 2, 4
// and give "1–3, 5"; an empty list gives an empty string.
QString GenerationFlowChoices::pageText(QList<qint64> indices)
{
    std::sort(indices.begin(), indices.end());
    QStringList runs;
    for (qsizetype i = 0; i < indices.size();) {
        qsizetype last = i;
        // Extends the run while the next index is exactly one higher; the size test comes first to
        // keep the access in range.
        while (last + 1 < indices.size() && indices[last + 1] == indices[last] + 1)
            ++last;
        runs << (last == i ? QString::number(indices[i] + 1)
                           : QString::number(indices[i] + 1) + u'\u2013' + QString::number(indices[last] + 1));
        // Continues behind the run just written, which is why the loop header has no step.
        i = last + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// All or nothing: one bad part makes the whole result empty, so "1-3, 12" with 10 pages gives no
// pages at all, while "5, 1-3" gives 0, 1, 2, 4.
QList<qint64> GenerationFlowChoices::typedPageIndices(const QString& typed, qint64 pageCount)
{
    QString runs = typed;
    // Makes the en dash that pageText writes equal to a typed hyphen, so one split handles both.
    runs.replace(u'\u2013', u'-');
    std::set<qint64> pages;
    for (const QString& part : runs.split(u',')) {
        const QList<QStringView> pieces = text::trimmedHorizontally(part).split(u'-');
        if (pieces.size() > 2)
            return {};
        // A single number has one piece, which is both first and last, so "5" is handled as the
        // range 5 to 5.
        const auto first = text::parseDecimalInt64(text::trimmedHorizontally(pieces.first()));
        const auto last = text::parseDecimalInt64(text::trimmedHorizontally(pieces.last()));
        // Checked before the loop below, so the page count also bounds how many indices one range
        // can insert.
        if (!first || !last || *first < 1 || *last < *first || *last > pageCount)
            return {};
        for (qint64 page = *first; page <= *last; ++page)
            pages.insert(page - 1);
    }
    // The set has already sorted the indices and dropped repeats from overlapping ranges: "1-3,
    // 2-4" gives 0, 1, 2, 3.
    return QList<qint64>(pages.begin(), pages.end());
}

qint64 GenerationFlowChoices::typedQuestionCount(const QString& typed)
{
    // The request carries 64 bits: a typed count goes as it is, with no upper bound.
    const auto value = text::parseDecimalInt64(text::trimmedHorizontally(typed));
    // Text that does not parse and numbers below 1 both become 1, so the caller always gets a
    // positive count.
    if (!value || *value < 1)
        return 1;
    return *value;
}

QString GenerationFlowChoices::rangeLabel(const PdfChapter& chapter)
{
    // The three values go into one arg call, which replaces the markers in a single pass; chained
    // calls would also replace a "%2" inside a section title. The chapter's page numbers are
    // printed as they are, without the shift pageText applies.
    return generationText("%1 (%2–%3)", "Section title with its PDF page range")
        .arg(chapter.title, QString::number(chapter.startPage), QString::number(chapter.endPage));
}

} // namespace sorvel
