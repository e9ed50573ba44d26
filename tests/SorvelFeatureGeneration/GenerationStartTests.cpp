/*
 * Checks what starting a generation sends, records and reports. The fixture joins the view model
 * to the live repository and a loopback server, so its tests compare real request bodies, then the
 * messages and the pending records in the store. The GenerationFlowModel tests use fakes alone,
 * because they need to hold or fail a call at a chosen moment, to check double starts, overlapping
 * section loads and the file picked after a load. In both groups work finishes asynchronously, so
 * a test waits on a model flag before it reads results.
 */
#include "GenerationFlowFakes.h"

#include "SorvelData/APIs/ApiTestSupport.h"
#include "SorvelData/Repositories/GenerationRepositories.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using VM = GenerationFlowViewModel;

namespace {

// The sheet's model over the live generation repository talking to a loopback server.
class GenerationStartTest : public ::testing::Test {
protected:
    // Only the generation repository is live; the file list and the other services stay fakes.
    // Each call replaces the answer of the shared file fake, so a second model in one test can
    // have other files, while the pending store is shared between them.
    std::unique_ptr<VM> model(QList<SetFile> files = {setFile("a", "Notes.pdf")}, bool importing = false)
    {
        ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(files));
        auto made = std::make_unique<VM>(VM::Inputs{.dependencies = fakes.dependencies(live),
                                                    .setId = "s1",
                                                    .importQuestions = importing,
                                                    .pendingStore = &store});
        made->loadFiles();
        EXPECT_TRUE(processEventsUntil([&] { return !made->isLoadingFiles(); }));
        return made;
    }

    // Starts, waits for the outcome and answers the body sent (nothing when none was).
    std::optional<std::string> run(VM& vm, void (VM::*submit)())
    {
        h.api.clearRequests();
        vm.updateScope();
        (vm.*submit)();
        EXPECT_TRUE(processEventsUntil([&] { return !vm.isSubmitting(); }));
        // An empty answer means the model refused on its own and the server was never asked, which
        // is how tests tell a local refusal from one by the server.
        if (h.api.requestCount() == 0)
            return std::nullopt;
        return compactBody(h.last());
    }

    // The order of these members matters: live is built from h.service(), so h must be constructed
    // before it and destroyed after it.
    ApiServer h;
    std::shared_ptr<LiveGenerationRepository> live = std::make_shared<LiveGenerationRepository>(GenerationAPI{h.service()});
    GenerationFakes fakes;
    PendingGenerationsStore store{nullptr, Clock::system()};
};

} // namespace

TEST_F(GenerationStartTest, FlashcardBodies)
{
    h.reply(200, R"({"runId":"r1"})");
    auto vm = model();
    // With untouched options the optional fields are absent, not null: no pageIndices,
    // promptInjection or makeClozeCards. The bodies are compared as text with their keys in
    // alphabetical order, so a new field belongs at its sorted place in the expected string.
    EXPECT_EQ(run(*vm, &VM::submitFlashcards),
              R"({"copyVerbatim":false,"fileHash":"a","flashcardSetId":"s1","isBiteSizeMode":true,"mode":"whole","reasoningTier":"pro","useKeywordGen":false})");
    EXPECT_EQ(vm->successMessage(), "Flashcard generation started.");
    ASSERT_EQ(store.records("s1", PendingGenerationKind::flashcards).size(), 1);
    EXPECT_EQ(store.records("s1", PendingGenerationKind::flashcards)[0].label, "Notes.pdf");

    // Copying verbatim forces bite-size cards and turns cloze cards off; the pages travel in the scope.
    vm->setFlashcardsCopyVerbatim(true);
    // Switched off on purpose: the body must still say true for isBiteSizeMode, because the
    // verbatim option overrides it when the request is made.
    vm->setFlashcardsBiteSize(false);
    vm->setReasoningTier(VM::ReasoningTier::fast);
    vm->setPromptInjection("  Focus on enzymes \n");
    vm->setScopeChoice(VM::ScopeChoice::pages);
    // Typed pages 2 to 3 travel as the indices 1 and 2. The mode stays "whole" even so;
    // pageIndices alone narrows the scope.
    vm->setPageSelectionText("2-3");
    EXPECT_EQ(run(*vm, &VM::submitFlashcards),
              R"({"copyVerbatim":true,"fileHash":"a","flashcardSetId":"s1","isBiteSizeMode":true,"makeClozeCards":false,"mode":"whole","pageIndices":[1,2],"promptInjection":"Focus on enzymes","reasoningTier":"fast","useKeywordGen":false})");
}

TEST_F(GenerationStartTest, QuizAndImportBodies)
{
    h.reply(200, R"({"quizId":"q1"})");
    auto vm = model();
    vm->setQuizCognitivePreset(VM::CognitivePreset::thinking);
    vm->setScopeChoice(VM::ScopeChoice::pages);
    vm->setPageSelectionText(QString::fromUtf8("1–3, 5"));
    EXPECT_EQ(run(*vm, &VM::submitQuiz),
              R"({"fileHash":"a","flashcardSetId":"s1","intent":"generate","mode":"whole","pageIndices":[0,1,2,4],"reasoningTier":"pro","settings":{"answerMode":"single","difficulty":"calibrated","grouped":false,"questionCount":20,"questionFormat":"shortAnswer","revealMode":"afterSubmit","targetCognitiveMix":{"knowledge":1,"thinking":2,"understanding":1},"targetGroupSize":3}})");
    EXPECT_EQ(vm->successMessage(), "Quiz generation started.");
    EXPECT_EQ(store.records("s1", PendingGenerationKind::quiz).size(), 1);

    // An import sends the intent, subject, scope, strength, reveal mode and pages only; its record
    // is the tracked one.
    vm->setImportQuestions(true);
    // The reveal mode must reach the body, while the prompt and the difficulty set next must not.
    // They are given values here so that a leak would show in the comparison.
    vm->setQuizRevealMode(VM::QuizRevealMode::onSelect);
    vm->setPromptInjection("ignored");
    vm->setQuizDifficulty(VM::QuizDifficulty::stretch);
    const auto body = run(*vm, &VM::submitQuiz);
    ASSERT_TRUE(body);
    QJsonObject sent = json::parseOrThrow(QByteArray::fromStdString(*body)).toObject();
    // take checks the request id and removes it in one step. What is left has a fixed content and
    // can be compared as one string.
    EXPECT_FALSE(sent.take("requestId").toString().isEmpty());
    EXPECT_EQ(json::toCompactJson(sent),
              R"({"fileHash":"a","flashcardSetId":"s1","intent":"import","mode":"whole","pageIndices":[0,1,2,4],"reasoningTier":"pro","settings":{"copyVerbatim":true,"revealMode":"onSelect"}})");
    EXPECT_EQ(vm->successMessage(), "Question import started.");
    const auto quizRecords = store.records("s1", PendingGenerationKind::quiz);
    // The store still holds the record of the generation above, so the import adds exactly one.
    // Being at index 1, it is the later of the two.
    ASSERT_EQ(quizRecords.size(), 2);
    EXPECT_TRUE(quizRecords[1].request.has_value()) << "tracked, not a second placeholder";

    // Invalid pages stop a generation and an import alike, before anything is sent.
    for (const bool importing : {false, true}) {
        vm->setImportQuestions(importing);
        // A range that runs backwards parses to no pages.
        vm->setPageSelectionText("9-2");
        EXPECT_EQ(run(*vm, &VM::submitQuiz), std::nullopt);
        EXPECT_EQ(vm->errorMessage(), "Enter valid PDF page numbers.");
    }
}

TEST_F(GenerationStartTest, ATypedCountBeyondThirtyTwoBitsIsSentAsTyped)
{
    h.reply(200, R"({"quizId":"q1"})");
    auto vm = model();
    vm->setQuizQuestionCountChoice(VM::QuestionCountChoice::custom());
    // The first count exceeds a signed 32-bit integer, the second is the largest signed 64-bit
    // value, and the third fits neither and falls back to 1.
    for (const auto& [typed, sent] : {std::pair{"3000000000", "3000000000"}, std::pair{"9223372036854775807", "9223372036854775807"},
                                      std::pair{"99999999999999999999", "1"}}) {
        vm->setQuizCustomQuestionCountText(typed);
        const auto body = run(*vm, &VM::submitQuiz);
        ASSERT_TRUE(body);
        // Searching the raw text keeps each digit: read as a double, 9223372036854775807 would
        // round to 9223372036854775808. The comma after the number matters as well, since without
        // it the expected 1 would also match 10 or 12.
        EXPECT_NE(body->find(std::string(R"("questionCount":)") + sent + ","), std::string::npos) << *body;
    }
}

TEST_F(GenerationStartTest, StudyGuideBodiesAndAGuideWithoutAFile)
{
    h.reply(200, R"({"documentId":"d1","studyGuideId":"g1"})");
    ON_CALL(*fakes.uploads, fetchOutlines).WillByDefault(::testing::Return(QList<PdfChapter>{chapter("ch1", "Cells", 3, 9)}));
    auto vm = model();
    // The section scope must be chosen before loadChapters, because under another scope that call
    // clears the sections and loads none.
    vm->setScopeChoice(VM::ScopeChoice::chapter);
    vm->loadChapters();
    // No section is picked by hand. The load selects the first one listed, which is where the
    // "ch1" in the body comes from.
    ASSERT_TRUE(processEventsUntil([&] { return !vm->chapters().isEmpty(); }));
    vm->setStudyGuideCopyVerbatim(true);
    const auto body = run(*vm, &VM::submitStudyGuide);
    ASSERT_TRUE(body);
    QJsonObject sent = json::parseOrThrow(QByteArray::fromStdString(*body)).toObject();
    // The key is dropped so that the remaining fields can be compared as fixed text.
    sent.remove("idempotencyKey");
    EXPECT_EQ(json::toCompactJson(sent),
              R"({"chapterId":"ch1","copyVerbatim":true,"fileHash":"a","flashcardSetId":"s1","mode":"chapter","reasoningTier":"pro"})");
    EXPECT_EQ(vm->successMessage(), "Study guide generation started.");
    ASSERT_EQ(store.records("s1", PendingGenerationKind::studyGuide).size(), 1);
    // With a section scope the record is labelled with the section's title, where a whole-file
    // start uses the file name.
    EXPECT_EQ(store.records("s1", PendingGenerationKind::studyGuide)[0].label, "Cells");

    auto noFile = model({setFile("", "Loose.pdf")});
    EXPECT_EQ(run(*noFile, &VM::submitStudyGuide), std::nullopt);
    EXPECT_EQ(noFile->errorMessage(), "Study guides require a PDF scope.");
    EXPECT_FALSE(noFile->successMessage());
}

TEST_F(GenerationStartTest, ARefusedImportLeavesNoRecord)
{
    h.reply(422, R"({"error":"No questions in this file"})");
    auto vm = model({setFile("a", "Notes.pdf")}, true);
    // A body was sent, so the refusal comes from the server, and its error text is what the user
    // gets to read.
    EXPECT_TRUE(run(*vm, &VM::submitQuiz));
    EXPECT_EQ(vm->errorMessage(), "No questions in this file");
    EXPECT_FALSE(vm->successMessage());
    // Called without arguments, records covers more than one set and kind, so a record filed
    // elsewhere would be noticed too.
    EXPECT_TRUE(store.records().isEmpty());
}

TEST(GenerationFlowModel, ADoubleStartSendsOnce)
{
    GenerationFakes fakes;
    PendingGenerationsStore store{nullptr, Clock::system()};
    ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(QList<SetFile>{setFile("a", "A.pdf")}));
    VM vm({.dependencies = fakes.dependencies(), .setId = "s1", .pendingStore = &store});
    vm.loadFiles();
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isLoadingFiles(); }));
    // Holding the first call keeps the model submitting while the second submit arrives. Without
    // the hold the first could finish early, and the second would then be a legitimate new start.
    fakes.generation->hold = true;
    vm.updateScope();
    vm.submitFlashcards();
    vm.submitFlashcards();
    ASSERT_TRUE(processEventsUntil([&] { return fakes.generation->calls == 1; }));
    fakes.generation->release();
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isSubmitting(); }));
    // A wrongly sent second call could still be queued at this point. Letting the events settle
    // gives it time to show up before the calls are counted.
    settleOrFail();
    EXPECT_EQ(fakes.generation->calls, 1);
    EXPECT_EQ(store.records().size(), 1);

    // A failed start keeps the scope and options and reports the user's sentence.
    fakes.generation->error = [] { throw ServerRejectionError(503, "Busy"); };
    // updateScope is not called again: this start relies on the scope built for the first one,
    // which a successful start leaves in place.
    vm.submitFlashcards();
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isSubmitting(); }));
    EXPECT_TRUE(vm.errorMessage());
    // The success message of the first start must be gone, so that it does not stand beside the
    // new error.
    EXPECT_FALSE(vm.successMessage());
    EXPECT_TRUE(vm.scope());
}

TEST(GenerationFlowModel, SectionLoadsKeepTheNewestAndTheChosenSection)
{
    GenerationFakes fakes;
    ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig)
        .WillByDefault(::testing::Return(QList<SetFile>{setFile("a", "A.pdf", 10, 2), setFile("b", "B.pdf", 10, 1)}));
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<bool> firstAsked = false;
    // For file "a" the handler blocks until the test releases it, while the test goes on handling
    // events. It therefore has to run on another thread, which is why firstAsked is atomic and
    // released is guarded by the mutex.
    ON_CALL(*fakes.uploads, fetchOutlines).WillByDefault([&](const QString&, const QString& file) {
        if (file == "a") {
            firstAsked = true;
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return released; });
            return QList<PdfChapter>{chapter("old", "Old", 1, 2)};
        }
        return QList<PdfChapter>{chapter("x", "X", 1, 4), chapter("ch2", "Two", 5, 9)};
    });
    PendingGenerationsStore store{nullptr, Clock::system()};
    VM vm({.dependencies = fakes.dependencies(), .setId = "s1", .pendingStore = &store});
    vm.loadFiles();
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isLoadingFiles(); }));
    vm.setScopeChoice(VM::ScopeChoice::chapter);
    // Chosen before any section is loaded, and second in the list of "b", so keeping it can be
    // told apart from falling back to the first section, "x".
    vm.setSelectedChapterId("ch2");
    vm.loadChapters();
    // The file may only change once the request for "a" is really under way; otherwise there would
    // be no old answer to drop.
    ASSERT_TRUE(processEventsUntil([&] { return firstAsked.load(); }));
    EXPECT_TRUE(vm.isLoadingChapters());

    // The file changes while its sections load: the old answer is dropped without a word.
    vm.setSelectedFileHash("b");
    vm.loadChapters();
    // The flag falls while the request for "a" is still blocked, so it follows the newest load
    // only.
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isLoadingChapters(); }));
    {
        // The flag is set under the mutex so that the waiting thread cannot miss the wake-up
        // between testing its condition and going to sleep.
        std::lock_guard lock(mutex);
        released = true;
    }
    wake.notify_all();
    // Gives the late answer for "a" time to arrive. If it were taken, the list would hold one
    // section instead of two.
    settleOrFail();
    EXPECT_EQ(vm.chapters().size(), 2);
    EXPECT_EQ(vm.selectedChapterId(), "ch2") << "the chosen section is still listed";
    EXPECT_FALSE(vm.errorMessage());

    // Leaving the section scope clears the sections and keeps the choice.
    vm.setScopeChoice(VM::ScopeChoice::whole);
    vm.loadChapters();
    // No wait is needed here: the list is empty as soon as loadChapters returns.
    EXPECT_TRUE(vm.chapters().isEmpty());
    EXPECT_EQ(vm.selectedChapterId(), "ch2");
    // A choice that is no longer listed gives way to the first section.
    vm.setScopeChoice(VM::ScopeChoice::chapter);
    vm.setSelectedChapterId("gone");
    vm.loadChapters();
    ASSERT_TRUE(processEventsUntil([&] { return !vm.isLoadingChapters(); }));
    EXPECT_EQ(vm.selectedChapterId(), "x");
}

TEST(GenerationFlowModel, FileLoadsSettleTheSelection)
{
    struct Case {
        const char* name;
        QList<SetFile> files;
        std::optional<QString> preselected;
        std::optional<QString> selected;
        std::optional<QString> error;
    } cases[] = {
        {"newest", {setFile("o", "o.pdf", 1, 1), setFile("n", "n.pdf", 1, 3)}, std::nullopt, "n", std::nullopt},
        {"only decks", {setFile("d", "x.apkg")}, std::nullopt, std::nullopt, std::nullopt},
        {"only processing", {setFile("p", "p.pdf", 1, 1, SetFileIngestState::processing)}, std::nullopt, std::nullopt, std::nullopt},
        {"preselected processing", {setFile("p", "p.pdf", 1, 1, SetFileIngestState::processing)}, "p", "p",
         "The selected source is unavailable. Choose a source to continue."},
    };
    // Fakes, store and model are made anew for each row, so no selection or message carries over.
    // The trace puts the row's name into a failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenerationFakes fakes;
        ON_CALL(*fakes.files, fetchSetFilesWithPlanConfig).WillByDefault(::testing::Return(c.files));
        PendingGenerationsStore store{nullptr, Clock::system()};
        VM vm({.dependencies = fakes.dependencies(), .setId = "s1", .preselectedFileHash = c.preselected, .pendingStore = &store});
        vm.loadFiles();
        ASSERT_TRUE(processEventsUntil([&] { return !vm.isLoadingFiles(); }));
        // A preselected file that is still processing stays selected and brings an error, while
        // the same file without a preselection leaves the selection empty and reports nothing.
        EXPECT_EQ(vm.selectedFileHash(), c.selected);
        EXPECT_EQ(vm.errorMessage(), c.error);
    }
}
