/*
 * Turns the state of a generation sheet into the words it shows: a list of recipe rows, the label
 * and value for a row, a spoken summary and the notices beneath. Nothing is cached, so a caller
 * asks again after the view model reports a change. The rows are chosen first, from the tool, the
 * scope choice and the question options; labels, values and object names are then looked up row by
 * row. The notices follow the same scope choice, and take over where a row is left out, as for a
 * file without sections.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationRecipe.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

// Without an installed translation Qt hands back the English source, so these literals are also
// the fallback wording.
QString text(const char* source) { return QCoreApplication::translate("Generation", source); }

using VM = GenerationFlowViewModel;

} // namespace

// Other tools show just the scope rows, while a quiz puts its own rows around them. A
// multiple-choice quiz over chosen pages gives count, format, correct, scope, pages, difficulty,
// reveal; the same scope for flashcards gives scope, pages.
QList<GenerationRecipe::Row> GenerationRecipe::rows() const
{
    QList<Row> scopePart{Row::scope};
    switch (viewModel.scopeChoice()) {
    case VM::ScopeChoice::whole:
        break;
    case VM::ScopeChoice::pages:
        scopePart << Row::pages;
        break;
    case VM::ScopeChoice::chapter:
        // The row stays during the load, even while the list is empty, and goes once a finished
        // load found nothing. GenerationNotices::of then says so in its place.
        if (viewModel.isLoadingChapters() || !viewModel.chapters().isEmpty())
            scopePart << Row::section;
        break;
    case VM::ScopeChoice::semantic:
        // An import cannot be scoped by a concept, so there is no field to fill in; the scope
        // notice asks for another choice instead.
        if (!(tool == GenerationFlowTool::quiz && viewModel.importQuestions()))
            scopePart << Row::concept_;
        break;
    }
    if (tool != GenerationFlowTool::quiz)
        return scopePart;
    // An import leaves out count, format, correct and difficulty, and keeps reveal whatever the
    // question format is.
    if (viewModel.importQuestions())
        return scopePart << Row::reveal;
    const bool mcq = viewModel.quizQuestionFormat() == VM::QuizQuestionFormat::mcq;
    QList<Row> rows{Row::count, Row::format};
    if (mcq)
        rows << Row::correct;
    rows << scopePart << Row::difficulty;
    if (mcq)
        rows << Row::reveal;
    return rows;
}

QString GenerationRecipe::sourceTitle() const
{
    const std::optional<SetFile> file = viewModel.selectedFile();
    return file ? file->fileName : text("Choose a source");
}

QString GenerationRecipe::value(Row row) const
{
    switch (row) {
    case Row::count:
        return VM::title(viewModel.quizQuestionCountChoice());
    case Row::format:
        return VM::title(viewModel.quizQuestionFormat());
    case Row::correct:
        return VM::title(viewModel.quizAnswerMode());
    case Row::scope:
        return VM::title(viewModel.scopeChoice());
    case Row::pages:
        return viewModel.pageSelectionText();
    case Row::concept_:
        return viewModel.semanticQuery();
    case Row::section: {
        const auto& chapters = viewModel.chapters();
        const auto& id = viewModel.selectedChapterId();
        // Both no selection and an id that is not in the current list end at the prompt to choose
        // a section.
        const auto found = std::find_if(chapters.cbegin(), chapters.cend(),
                                        [&id](const PdfChapter& chapter) { return id && chapter.id == *id; });
        return found == chapters.cend() ? text("Choose a section") : VM::rangeLabel(*found);
    }
    case Row::difficulty:
        return VM::title(viewModel.quizDifficulty());
    case Row::reveal:
        return VM::title(viewModel.quizRevealMode());
    }
    return {};
}

QString GenerationRecipe::difficultyNote() const
{
    // The starting value equals the calibrated one, so the share is defined whichever way the
    // switch goes. A supportive quiz reads 0.8, shown as 80 percent.
    double share = 0.65;
    switch (viewModel.quizDifficulty()) {
    case VM::QuizDifficulty::supportive:
        share = 0.8;
        break;
    case VM::QuizDifficulty::calibrated:
        share = 0.65;
        break;
    case VM::QuizDifficulty::stretch:
        share = 0.5;
        break;
    }
    return text("About %1 correct").arg(formatPercent(share));
}

QString GenerationRecipe::accessibilitySummary() const
{
    // With no file and the pages scope holding "3-5", the first line is "Choose a source" and the
    // last is "Pages, 3-5".
    QStringList lines{sourceTitle()};
    for (const Row row : rows())
        lines << label(row) + QStringLiteral(", ") + value(row);
    return lines.join(u'\n');
}

bool GenerationRecipe::showsSourcePicker() const
{
    // A single eligible file that is already selected needs no menu. A single one not yet selected
    // does, since it still has to be picked; with no eligible files there is nothing to open.
    const QList<SetFile> eligible = viewModel.eligibleFiles();
    if (eligible.size() > 1)
        return true;
    return !eligible.isEmpty() && !viewModel.selectedFile();
}

QString GenerationRecipe::label(Row row)
{
    switch (row) {
    case Row::count:
        return text("Questions");
    case Row::format:
        return text("Format");
    case Row::correct:
        return text("Correct answers");
    case Row::scope:
        return text("Covers");
    case Row::pages:
        return text("Pages");
    case Row::concept_:
        return text("Concept");
    case Row::section:
        return text("Section");
    case Row::difficulty:
        return text("Difficulty");
    case Row::reveal:
        return text("Show answers");
    }
    return {};
}

QString GenerationRecipe::identifier(Row row)
{
    // The two typed fields get the "field" prefix and the rest "row", so difficulty becomes
    // "generation.row.difficulty". The suffix comes from the enum's string table, so a change
    // there renames the control.
    switch (row) {
    case Row::pages:
        return QStringLiteral("generation.field.pages");
    case Row::concept_:
        return QStringLiteral("generation.field.concept");
    default:
        return QStringLiteral("generation.row.") + toRaw(row);
    }
}

GenerationNotices GenerationNotices::of(const GenerationFlowViewModel& viewModel, GenerationFlowTool tool)
{
    GenerationNotices notices;
    switch (viewModel.scopeChoice()) {
    case VM::ScopeChoice::whole:
        break;
    case VM::ScopeChoice::pages: {
        // A missing list and an empty one are treated alike: no usable page yet.
        if (!viewModel.parsedPageIndices().value_or(QList<qint64>{}).isEmpty())
            break;
        const QString& typed = viewModel.pageSelectionText();
        // Text still being typed ("3-", "1, ") gets the gentle hint; text that cannot be pages the firm one.
        const bool typing = typed.isEmpty() || QStringLiteral("-\u2013, ").contains(typed.back());
        notices.scope = typing ? text("Use PDF page numbers.") : text("Enter valid PDF page numbers.");
        break;
    }
    case VM::ScopeChoice::chapter:
        // Waiting for the load to end keeps this notice from flashing up while sections are still
        // being read.
        if (!viewModel.isLoadingChapters() && viewModel.chapters().isEmpty())
            notices.scope = text("No sections found for this file yet.");
        break;
    case VM::ScopeChoice::semantic:
        if (tool == GenerationFlowTool::quiz && viewModel.importQuestions())
            notices.scope = text("Choose Whole PDF, pages, or a section to import existing questions.");
        break;
    }
    if (tool == GenerationFlowTool::quiz)
        if (const auto count = viewModel.importableQuestionCount())
            notices.priorImport =
                text("You already imported this file's questions (%1 questions). Importing again makes a second copy.")
                    .arg(QLocale().toString(*count));
    notices.error = viewModel.errorMessage();
    return notices;
}

QString generationActionTitle(GenerationFlowTool tool, bool importQuestions)
{
    // The import flag changes the words for a quiz and is ignored for the other tools.
    switch (tool) {
    case GenerationFlowTool::flashcards:
        return text("Make Flashcards");
    case GenerationFlowTool::quiz:
        return importQuestions ? text("Import questions") : text("Create quiz");
    case GenerationFlowTool::studyGuide:
        return text("Make study guide");
    }
    return {};
}

QString generationSheetTitle(GenerationFlowTool tool)
{
    switch (tool) {
    case GenerationFlowTool::flashcards:
        return text("Make Flashcards");
    case GenerationFlowTool::quiz:
        return text("Make Quizzes");
    case GenerationFlowTool::studyGuide:
        return text("Study guide");
    }
    return {};
}

} // namespace sorvel
