#pragma once

#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The recipe of the next start, row by row, as the sheet shows it and as its submit button
// describes it; every text is read from the view model at the moment of the call.
struct GenerationRecipe {
    enum class Row { count, format, correct, scope, pages, concept_, section, difficulty, reveal };

    const GenerationFlowViewModel& viewModel;
    GenerationFlowTool tool = GenerationFlowTool::flashcards;

    QList<Row> rows() const;
    // The chosen file's name, else "Choose a source".
    QString sourceTitle() const;
    QString value(Row row) const;
    // "About 65% correct" for the chosen difficulty, in the user's locale.
    QString difficultyNote() const;
    // The source, then "label, value" per row, one a line.
    QString accessibilitySummary() const;
    // Whether the source is a menu rather than a plain line.
    bool showsSourcePicker() const;

    static QString label(Row row);
    // The object name of the row's control.
    static QString identifier(Row row);
};

SORVEL_ENUM_STRINGS(GenerationRecipe::Row, {GenerationRecipe::Row::count, "count"},
                    {GenerationRecipe::Row::format, "format"}, {GenerationRecipe::Row::correct, "correct"},
                    {GenerationRecipe::Row::scope, "scope"}, {GenerationRecipe::Row::pages, "pages"},
                    {GenerationRecipe::Row::concept_, "concept"}, {GenerationRecipe::Row::section, "section"},
                    {GenerationRecipe::Row::difficulty, "difficulty"}, {GenerationRecipe::Row::reveal, "reveal"})

// The short notices under the recipe: at most one about the scope, one about an earlier import,
// and the error line.
struct GenerationNotices {
    std::optional<QString> scope{};
    std::optional<QString> priorImport{};
    std::optional<QString> error{};

    static GenerationNotices of(const GenerationFlowViewModel& viewModel, GenerationFlowTool tool);
    bool operator==(const GenerationNotices&) const = default;
};

// The submit button's idle label.
QString generationActionTitle(GenerationFlowTool tool, bool importQuestions);
// The sheet's one name, wherever it opens: the name of the button that opens it ("Make Quizzes"
// from the quiz list, "Make Flashcards" from the shelf, "Study guide" from a file's tools).
QString generationSheetTitle(GenerationFlowTool tool);

} // namespace sorvel
