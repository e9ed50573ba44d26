/*
 * Checks the option side of GenerationFlowViewModel: parsing raw values, page text and question
 * counts, settling the scope and the file, and deriving recipe rows and notices from them. Most
 * tests build a Loaded, which feeds a file list through a fake and waits for the load, then set
 * options on the model and read the derived values straight back. No generation is started here.
 * Within a test the order of setter calls matters, because later expectations build on choices
 * that earlier lines left in the model.
 */
#include "GenerationFlowFakes.h"

#include "SorvelFeatureGeneration/GenerationFlow/GenerationRecipe.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;
using VM = GenerationFlowViewModel;
using Row = GenerationRecipe::Row;

namespace {

// A model over fakes whose files are already loaded.
struct Loaded {
    // The fake's answer has to be in place before loadFiles, because the load begins there and the
    // tests expect a settled file list afterwards. Dependencies, set id and store are overwritten
    // in whatever inputs the caller passes. A load that does not end is reported with EXPECT,
    // since gtest's fatal ASSERT cannot be used in a constructor.
    explicit Loaded(QList<SetFile> files = {setFile("a", "Notes.pdf")}, VM::Inputs inputs = {})
    {
        inputs.dependencies = fakes.dependencies();
        inputs.setId = "s1";
        inputs.pendingStore = &store;
        model = std::make_unique<VM>(std::move(inputs));
        ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(files));
        model->loadFiles();
        EXPECT_TRUE(processEventsUntil([&] { return !model->isLoadingFiles(); }));
    }

    // The declaration order matters: model receives a raw pointer to store and dependencies made
    // from fakes, so it comes last and is destroyed first, while both still exist.
    GenerationFakes fakes;
    PendingGenerationsStore store{nullptr, Clock::system()};
    std::unique_ptr<VM> model;
};

} // namespace

TEST(GenerationOptions, RawValuesMatchExactly)
{
    EXPECT_EQ(fromRaw<VM::QuizQuestionFormat>(u"shortAnswer"), VM::QuizQuestionFormat::shortAnswer);
    EXPECT_EQ(fromRaw<VM::CognitivePreset>(u"auto"), VM::CognitivePreset::automatic);
    EXPECT_EQ(fromRaw<GenerationFlowTool>(u"studyGuide"), GenerationFlowTool::studyGuide);
    EXPECT_EQ(fromRaw<GenerationRecipe::Row>(u"concept"), Row::concept_);
    // Near misses in case, separator or trailing space. Matching neither folds case nor trims, so
    // "Auto" is not "auto" and "afterSubmit " fails because of its last character.
    for (const char16_t* text : {u"ShortAnswer", u"short_answer", u"MCQ", u"study_guide", u"Auto", u"afterSubmit "}) {
        EXPECT_FALSE(fromRaw<VM::QuizQuestionFormat>(text));
        EXPECT_FALSE(fromRaw<GenerationFlowTool>(text));
        EXPECT_FALSE(fromRaw<VM::CognitivePreset>(text));
        EXPECT_FALSE(fromRaw<VM::QuizRevealMode>(text));
    }
    const auto counts = VM::allQuestionCounts();
    ASSERT_EQ(counts.size(), 5);
    EXPECT_EQ(counts[1], VM::QuestionCountChoice::of(20));
    EXPECT_TRUE(counts.last().isCustom());
    // The automatic preset has no mix of its own: the answer is empty, not some neutral mix.
    EXPECT_FALSE(VM::mix(VM::CognitivePreset::automatic));
    EXPECT_EQ(VM::mix(VM::CognitivePreset::understanding), (CognitiveMix{1, 2, 1}));
}

TEST(GenerationOptions, PageTextOnATenPageFile)
{
    // Typed numbers count from 1 and the expected indices from 0, so "1-3, 5" becomes 0, 1, 2, 4.
    // Repeats merge and the result is sorted: " 7 ,7, 6-7" gives 5, 6. One bad part voids the
    // whole text, so "9-11" gives nothing on ten pages and is not cut down to 9 and 10.
    struct Case {
        const char16_t* typed;
        QList<qint64> pages;
    } cases[] = {
        {u"1-3, 5", {0, 1, 2, 4}}, {u"1\u20133", {0, 1, 2}}, {u"3 - 5", {2, 3, 4}}, {u"+2", {1}},
        {u" 7 ,7, 6-7", {5, 6}},   {u"10", {9}},             {u"5-3", {}},         {u"0", {}},
        {u"1,,2", {}},             {u"1,", {}},              {u"1-", {}},          {u"-2", {}},
        {u"1--2", {}},             {u"1-2-3", {}},           {u"abc", {}},         {u"2a", {}},
        {u"", {}},                 {u"12", {}},              {u"9-11", {}},        {u"1\n", {}},
    };
    Loaded loaded;
    VM& model = *loaded.model;
    EXPECT_FALSE(model.parsedPageIndices()) << "only the pages scope parses";
    model.setScopeChoice(VM::ScopeChoice::pages);
    for (const Case& c : cases) {
        model.setPageSelectionText(QString::fromUtf16(c.typed));
        // Invalid text must give a list that is present but empty. An optional without a value
        // would not equal the empty list in the table, which keeps "nothing valid" apart from the
        // "not parsed" answer checked before the loop.
        EXPECT_EQ(model.parsedPageIndices(), c.pages) << model.pageSelectionText().toStdString();
    }

    // No file, or no page count: nothing is valid.
    Loaded unknownCount({setFile("a", "Notes.pdf", std::nullopt)});
    // Without a page count there is no upper bound to check against, so even page 1 is refused.
    unknownCount.model->setScopeChoice(VM::ScopeChoice::pages);
    unknownCount.model->setPageSelectionText("1");
    EXPECT_EQ(unknownCount.model->parsedPageIndices(), QList<qint64>{});
    Loaded none(QList<SetFile>{});
    none.model->setScopeChoice(VM::ScopeChoice::pages);
    none.model->setPageSelectionText("1");
    EXPECT_EQ(none.model->parsedPageIndices(), QList<qint64>{});
}

TEST(GenerationOptions, CustomCountsAndPageRuns)
{
    Loaded loaded;
    VM& model = *loaded.model;
    EXPECT_EQ(model.effectiveQuestionCount(), 20);
    model.setQuizQuestionCountChoice(VM::QuestionCountChoice::custom());
    // A count beyond 32 bits is sent as typed; one beyond 64 bits is no number.
    const std::pair<const char*, qint64> counts[] = {
        {"0", 1},           {"-3", 1},   {"abc", 1}, {"", 1}, {" 12 ", 12}, {"1000", 1000}, {"+4", 4},
        {"2147483648", 2147483648LL}, {"1234567890123456", 1234567890123456LL},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", 1}, {"1\n2", 1},
        // Spaces and tabs are trimmed, a line break of any kind makes the text no count.
        {"\u3000 12\t", 12}, {"12\u2028", 1}, {"\v12", 1}};
    // Text that is no number and numbers below 1 both fall back to 1, as "abc", "0" and "-3" show.
    // Large counts are not capped: "1000" stays 1000.
    for (const auto& [typed, count] : counts) {
        model.setQuizCustomQuestionCountText(typed);
        EXPECT_EQ(model.effectiveQuestionCount(), count) << typed;
    }
    // The reverse of page parsing: indices are sorted, neighbours joined into runs and 1 is added,
    // so 4, 0, 2, 1 becomes the runs 0 to 2 and 4, written "1–3, 5". The dash is an en dash, which
    // the parser reads too.
    EXPECT_EQ(VM::pageText({4, 0, 2, 1}), QString::fromUtf8("1–3, 5"));
    EXPECT_EQ(VM::pageText({7}), "8");
}

TEST(GenerationOptions, APrefilledRequestChoosesTheScope)
{
    // Page indices outrank the mode: the first row asks for chapter mode, but its pages win and
    // the chapter id is dropped. An empty page list counts as no pages, so in the third row the
    // mode decides.
    struct Case {
        std::optional<QList<qint64>> pages;
        std::optional<GenerationScopeMode> mode;
        VM::ScopeChoice choice;
        QString text;
        std::optional<QString> chapter;
    } cases[] = {
        {QList<qint64>{0, 1, 2, 4}, GenerationScopeMode::chapter, VM::ScopeChoice::pages, QString::fromUtf8("1–3, 5"), std::nullopt},
        {std::nullopt, GenerationScopeMode::chapter, VM::ScopeChoice::chapter, "", "ch2"},
        {QList<qint64>{}, GenerationScopeMode::whole, VM::ScopeChoice::whole, "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each request carries a chapter id and a count of 50, so a row also shows when these are
        // ignored: the id is taken only with the chapter scope, the count in none of the rows.
        QuizGenerationRequest request{.setId = "s1", .questionCount = 50, .pageIndices = c.pages};
        request.scope.fileHash = "f9";
        request.scope.mode = c.mode;
        request.scope.chapterId = "ch2";
        // No dependencies are supplied and nothing is loaded, so the values checked below have to
        // be in place once the constructor returns.
        VM model({.setId = "s1", .prefilledRequest = request});
        EXPECT_EQ(model.scopeChoice(), c.choice);
        EXPECT_EQ(model.pageSelectionText(), c.text);
        EXPECT_EQ(model.selectedChapterId(), c.chapter);
        EXPECT_EQ(model.selectedFileHash(), "f9");
        EXPECT_EQ(model.effectiveQuestionCount(), 20) << "nothing else is taken over";
    }
    // This request names no file, so the preselected hash stands.
    VM preselected({.setId = "s1", .preselectedFileHash = "p", .prefilledRequest = QuizGenerationRequest{.setId = "s1"}});
    EXPECT_EQ(preselected.selectedFileHash(), "p");
}

TEST(GenerationOptions, CanSubmitAndScopeChoices)
{
    Loaded loaded;
    VM& model = *loaded.model;
    struct Case {
        VM::ScopeChoice choice;
        bool importing;
        const char* pages;
        const char* query;
        bool can;
    } cases[] = {
        {VM::ScopeChoice::whole, false, "", "", true},
        {VM::ScopeChoice::pages, false, "2-4", "", true},
        {VM::ScopeChoice::pages, false, "2-", "", false},
        {VM::ScopeChoice::semantic, false, "", "  ", false},
        {VM::ScopeChoice::semantic, false, "", "osmosis", true},
        {VM::ScopeChoice::semantic, true, "", "osmosis", false},
        {VM::ScopeChoice::chapter, false, "", "", false},
    };
    // Each row sets all four inputs, so nothing carries over from the row before. The last row
    // leaves the chapter scope chosen with import off, and the check after the loop relies on
    // that.
    for (const Case& c : cases) {
        model.setScopeChoice(c.choice);
        model.setImportQuestions(c.importing);
        model.setPageSelectionText(c.pages);
        model.setSemanticQuery(c.query);
        EXPECT_EQ(model.canSubmit(), c.can) << toRaw(c.choice).toStdString() << " " << c.pages << c.query;
    }
    // Only the missing section id held the last row back. No section list has been loaded, so the
    // id alone is enough.
    model.setSelectedChapterId("ch1");
    EXPECT_TRUE(model.canSubmit());

    model.setImportQuestions(true);
    model.setScopeChoice(VM::ScopeChoice::semantic);
    // Import takes the semantic scope out of the offered list without moving the current choice.
    // The model can therefore hold a choice it does not offer, and canSubmit has to refuse that
    // pair, as the table above checks.
    EXPECT_EQ(model.availableScopeChoices(), (QList<VM::ScopeChoice>{VM::ScopeChoice::whole, VM::ScopeChoice::pages, VM::ScopeChoice::chapter}));
    EXPECT_EQ(model.scopeChoice(), VM::ScopeChoice::semantic) << "the choice itself stays";
    model.setImportQuestions(false);
    EXPECT_EQ(model.availableScopeChoices(), VM::allScopeChoices());

    // Without a selected file only a built scope allows a start.
    Loaded empty(QList<SetFile>{});
    EXPECT_FALSE(empty.model->canSubmit());
}

TEST(GenerationOptions, EligibleFilesAndTheirNotes)
{
    // The last number orders the files, highest first. The deck (9) and the file still processing
    // (8) are left out although they would lead, and "Cards.APKG" shows that the extension's case
    // does not matter. A failed file stays eligible. "old" and "tie" share the 1; a case-sensitive
    // name sort would put "B2.pdf" before "b.pdf".
    Loaded loaded({setFile("old", "b.pdf", 12, 1), setFile("deck", "Cards.APKG", 3, 9),
                   setFile("busy", "c.pdf", 4, 8, SetFileIngestState::processing), setFile("new", "a.pdf", std::nullopt, 5),
                   setFile("tie", "B2.pdf", 7, 1), setFile("undated", "z.pdf", 2, 0),
                   setFile("failed", "f.pdf", 1, 2, SetFileIngestState::failed)});
    VM& model = *loaded.model;
    QStringList order;
    for (const SetFile& file : model.eligibleFiles())
        order << file.id;
    EXPECT_EQ(order, (QStringList{"new", "failed", "old", "tie", "undated"}));
    EXPECT_EQ(model.selectedFileHash(), "new") << "the newest eligible file is picked";
    // "busy" is missing from the eligible files but still counts here, so this answer cannot be
    // derived from that list.
    EXPECT_TRUE(model.hasProcessingUpload());
    // "new" has no page count, so the newest mark stands alone. The next two files show the page
    // count, with a singular for 1.
    EXPECT_EQ(model.fileNote(model.eligibleFiles()[0]), "Newest");
    EXPECT_EQ(model.fileNote(model.eligibleFiles()[1]), "1 page");
    EXPECT_EQ(model.fileNote(model.eligibleFiles()[2]), "12 pages");

    Loaded one({setFile("only", "a.pdf", 12)});
    EXPECT_EQ(one.model->fileNote(one.model->eligibleFiles()[0]), "12 pages") << "never Newest alone";
    EXPECT_FALSE(one.model->hasProcessingUpload());
    Loaded newest({setFile("n", "a.pdf", 30, 9), setFile("o", "b.pdf", std::nullopt, 1)});
    EXPECT_EQ(newest.model->fileNote(newest.model->eligibleFiles()[0]), QString::fromUtf8("Newest · 30 pages"));
    // Neither newest nor of known length: there is no note at all.
    EXPECT_FALSE(newest.model->fileNote(newest.model->eligibleFiles()[1]));
}

TEST(GenerationOptions, RecipeRowsPerTool)
{
    Loaded loaded({setFile("a", "Notes.pdf"), setFile("b", "Other.pdf", 5, 2)});
    VM& model = *loaded.model;
    auto rows = [&](GenerationFlowTool tool) { return GenerationRecipe{model, tool}.rows(); };
    EXPECT_EQ(rows(GenerationFlowTool::flashcards), QList<Row>{Row::scope});
    model.setScopeChoice(VM::ScopeChoice::pages);
    EXPECT_EQ(rows(GenerationFlowTool::studyGuide), (QList<Row>{Row::scope, Row::pages}));
    model.setQuizQuestionFormat(VM::QuizQuestionFormat::mcq);
    // Multiple choice brings the correct-answers and reveal rows; short answer, checked next,
    // drops both.
    EXPECT_EQ(rows(GenerationFlowTool::quiz),
              (QList<Row>{Row::count, Row::format, Row::correct, Row::scope, Row::pages, Row::difficulty, Row::reveal}));
    model.setQuizQuestionFormat(VM::QuizQuestionFormat::shortAnswer);
    model.setScopeChoice(VM::ScopeChoice::semantic);
    EXPECT_EQ(rows(GenerationFlowTool::quiz), (QList<Row>{Row::count, Row::format, Row::scope, Row::concept_, Row::difficulty}));
    model.setImportQuestions(true);
    // Import leaves only scope and reveal. The semantic choice still stands but loses its concept
    // row, and reveal is back although the format is still short answer.
    EXPECT_EQ(rows(GenerationFlowTool::quiz), (QList<Row>{Row::scope, Row::reveal}));
    model.setScopeChoice(VM::ScopeChoice::chapter);
    EXPECT_EQ(rows(GenerationFlowTool::flashcards), QList<Row>{Row::scope}) << "no sections known, no section row";

    model.setImportQuestions(false);
    model.setScopeChoice(VM::ScopeChoice::whole);
    model.setQuizQuestionFormat(VM::QuizQuestionFormat::mcq);
    // This recipe is kept across the setter calls below, and its count value follows them to
    // "Custom". It reads the model when asked and holds no snapshot, so the model must outlive it.
    const GenerationRecipe recipe{model, GenerationFlowTool::quiz};
    EXPECT_TRUE(recipe.showsSourcePicker());
    EXPECT_EQ(recipe.difficultyNote(), "About 65% correct");
    // The source file comes first, then one line for each row in row order, as label, comma,
    // value.
    EXPECT_EQ(recipe.accessibilitySummary(), QStringLiteral("Other.pdf\nQuestions, 20\nFormat, Multiple choice\nCorrect answers, Single\n"
                                             "Covers, Whole PDF\nDifficulty, Calibrated\nShow answers, After I submit"));
    model.setQuizQuestionCountChoice(VM::QuestionCountChoice::custom());
    model.setQuizCustomQuestionCountText("33");
    EXPECT_EQ(recipe.value(Row::count), "Custom");
    // The enumerator ends in an underscore because concept is a C++20 keyword; the identifier,
    // like the raw value, goes without it.
    EXPECT_EQ(GenerationRecipe::identifier(Row::concept_), "generation.field.concept");
}

TEST(GenerationOptions, Notices)
{
    Loaded loaded;
    VM& model = *loaded.model;
    model.setScopeChoice(VM::ScopeChoice::pages);
    // The parser rejects unfinished and wrong text alike, but the notice tells them apart. "3-"
    // can still grow into "3-5" and gets the hint, while no further typing makes "2a" valid, so it
    // gets the error.
    struct Case {
        const char16_t* typed;
        std::optional<QString> notice;
    } cases[] = {
        {u"", "Use PDF page numbers."},   {u"3-", "Use PDF page numbers."},      {u"3\u2013", "Use PDF page numbers."},
        {u"1, ", "Use PDF page numbers."}, {u"1,", "Use PDF page numbers."},      {u"abc", "Enter valid PDF page numbers."},
        {u"2a", "Enter valid PDF page numbers."}, {u"2", std::nullopt},
    };
    for (const Case& c : cases) {
        model.setPageSelectionText(QString::fromUtf16(c.typed));
        EXPECT_EQ(GenerationNotices::of(model, GenerationFlowTool::flashcards).scope, c.notice);
    }
    model.setScopeChoice(VM::ScopeChoice::chapter);
    EXPECT_EQ(GenerationNotices::of(model, GenerationFlowTool::quiz).scope, "No sections found for this file yet.");
    model.setScopeChoice(VM::ScopeChoice::semantic);
    EXPECT_FALSE(GenerationNotices::of(model, GenerationFlowTool::quiz).scope);
    model.setImportQuestions(true);
    EXPECT_EQ(GenerationNotices::of(model, GenerationFlowTool::quiz).scope,
              "Choose Whole PDF, pages, or a section to import existing questions.");
    // The same model gives no scope notice for flashcards, since the import option concerns the
    // quiz tool only.
    EXPECT_FALSE(GenerationNotices::of(model, GenerationFlowTool::flashcards).scope);

    Quiz imported;
    // The hash is that of the selected file and the intent marks the quiz as an import; the 12
    // reappears in the notice text below.
    imported.id = "q";
    imported.fileHash = "a";
    imported.settings.intent = "import";
    imported.questionCount = 12;
    loaded.fakes.quizzes->imported = {imported};
    model.loadImportedQuestionCounts();
    ASSERT_TRUE(processEventsUntil([&] { return !model.importedQuestionCounts().isEmpty(); }));
    EXPECT_EQ(GenerationNotices::of(model, GenerationFlowTool::quiz).priorImport,
              "You already imported this file's questions (12 questions). Importing again makes a second copy.");
    // The loaded counts stay in the model, yet the notice needs both the quiz tool and the import
    // option; taking away either one removes it.
    EXPECT_FALSE(GenerationNotices::of(model, GenerationFlowTool::flashcards).priorImport);
    model.setImportQuestions(false);
    EXPECT_FALSE(GenerationNotices::of(model, GenerationFlowTool::quiz).priorImport);
}
