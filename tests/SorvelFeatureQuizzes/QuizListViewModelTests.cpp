/*
 * Drives the quiz list's view model without a view, against scripted replies and a real pending
 * store. A test seeds records and scripts replies, builds the model through the fixture, then
 * starts an operation and spins the event loop until its completion has run. The assertions read
 * both sides: what the model exposes and what is left in the store, which belongs to the fixture
 * and outlives the model. Overlapping or abandoned operations are held open with promises or a
 * gate, so the test fixes the order in which they are answered.
 */
#include "QuizzesFakes.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"
#include "support/Gate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace quiz_list_view_model_tests {

namespace {

const QString setId = QStringLiteral("set-1");

Quiz quiz(const QString& id)
{
    Quiz q;
    q.id = id;
    q.settings.questionCount = 3;
    return q;
}

// The request is what makes a record retryable; the last test takes it away to get a record that
// cannot be started again. Without an error the record stands for a running import, with one for a
// failed import.
PendingGenerationRecord importRecord(const QString& id, std::optional<QString> error = std::nullopt)
{
    QuizGenerationRequest request;
    request.intent = QStringLiteral("import");
    request.setId = setId;
    request.quizName = id;
    return {.id = id, .setId = setId, .kind = PendingGenerationKind::quiz, .label = QStringLiteral("Import ") + id,
            .request = request, .error = std::move(error)};
}

// Answers quiz starts with a failure of the given status, or succeeds without a new id.
class FailingGeneration final : public GenerationRepository {
public:
    explicit FailingGeneration(std::optional<qint64> status) : status_(status) {}
    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override { return {}; }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest&) override
    {
        // The gate comes before the outcome, so a held start has already arrived while its refusal
        // is still to come. The pointer is read here without a lock, so it has to be set before
        // the retry begins.
        if (held)
            held->pass();
        if (status_)
            throw HttpFailure(*status_);
        return {};
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override { return {}; }
    // Holds each start until the test opens it; none: the server answers at once.
    std::shared_ptr<Gate> held;

private:
    std::optional<qint64> status_;
};

class QuizListModel : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // Replaces the fixture's model, so a reference from an earlier call must not be used after the
    // next one. The store and the quizzes repository are the fixture's and carry over. Tests that
    // start no generation leave the generation repository null.
    QuizListViewModel& model(std::shared_ptr<GenerationRepository> generation = nullptr)
    {
        model_ = std::make_unique<QuizListViewModel>(QuizListInputs{
            .dependencies = {.quizzesRepository = repository, .generationRepository = std::move(generation)},
            .setId = setId,
            .pendingStore = &store,
        });
        return *model_;
    }

    // Turns an operation with a completion callback into a blocking one. If the completion is not
    // called, the assertion fails here, but it ends only this helper: the calling test goes on.
    void run(const std::function<void(std::function<void()>)>& operation)
    {
        bool done = false;
        operation([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    // Marks each failed record with "!", so a single comparison covers which records are left,
    // their order and whether each one failed: "running" is still going, "bare!" has failed.
    QStringList storedIds() const
    {
        QStringList ids;
        for (const auto& record : store.records(setId, PendingGenerationKind::quiz))
            ids << record.id + (record.error ? QStringLiteral("!") : QString());
        return ids;
    }

    std::shared_ptr<ScriptedQuizzesRepository> repository = std::make_shared<ScriptedQuizzesRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PendingGenerationsStore store{nullptr, clock};
    // The model is given a raw pointer to the store, so it is declared after it: members are
    // destroyed in reverse order and the model goes first.
    std::unique_ptr<QuizListViewModel> model_;
};

} // namespace

TEST_F(QuizListModel, StatusPassActsOnEachRunningImportInTurn)
{
    // Seven records, one for each outcome: "ready" and "gone" leave the store, "failed" and "bare"
    // get an error, "down" stays and is marked unavailable, "running" stays as it is, and "old" is
    // skipped.
    store.setRecords({importRecord(QStringLiteral("ready")), importRecord(QStringLiteral("failed")),
                      importRecord(QStringLiteral("bare")), importRecord(QStringLiteral("gone")),
                      importRecord(QStringLiteral("down")), importRecord(QStringLiteral("running")),
                      importRecord(QStringLiteral("old"), QStringLiteral("Earlier failure"))});
    // The test never loads the list itself, so this reply can only be taken by the reload that
    // "ready" sets off.
    repository->lists = {{QList<Quiz>{quiz(QStringLiteral("new"))}}};
    repository->statuses = {
        {QStringLiteral("ready"), {QuizImportRequestStatus{.status = QStringLiteral("ready")}}},
        {QStringLiteral("failed"), {QuizImportRequestStatus{.status = QStringLiteral("failed"),
                                                           .error = QStringLiteral("Scanned pages only."),
                                                           .reason = QuizImportFailureReason::noExistingQuestions}}},
        {QStringLiteral("bare"), {QuizImportRequestStatus{.status = QStringLiteral("failed")}}},
        {QStringLiteral("gone"), {std::make_exception_ptr(HttpFailure(404))}},
        {QStringLiteral("down"), {std::make_exception_ptr(HttpFailure(500))}},
        {QStringLiteral("running"), {QuizImportRequestStatus{.status = QStringLiteral("pending")}}},
    };
    QuizListViewModel& list = model();
    run([&](auto done) { list.refreshImportStatus(done); });

    // Records that already failed are not asked about; a ready import reloads the list.
    EXPECT_EQ(repository->statusCallsSoFar(), (QList<QString>{"ready", "failed", "bare", "gone", "down", "running"}));
    EXPECT_EQ(repository->listCalls.load(), 1);
    EXPECT_EQ(list.quizzes().size(), 1);
    // A 404 says the import no longer exists, so "gone" is dropped like a finished one. A 500 says
    // nothing about the import, so "down" stays without an error.
    EXPECT_EQ(storedIds(), (QStringList{"failed!", "bare!", "down", "running", "old!"}));
    const auto records = store.records(setId, PendingGenerationKind::quiz);
    EXPECT_EQ(records.at(0).error, QStringLiteral("Scanned pages only."));
    EXPECT_EQ(records.at(0).failureReason, QuizImportFailureReason::noExistingQuestions);
    // The reply for "bare" had no text of its own, so the model supplies a general message.
    EXPECT_EQ(records.at(1).error, QStringLiteral("Could not import these questions."));
    EXPECT_EQ(list.importStatusUnavailable(), (QSet<QString>{"down"}));

    // A later answer clears the unavailable mark, whatever the status says.
    repository->statuses[QStringLiteral("down")] = {QuizImportRequestStatus{.status = QStringLiteral("pending")}};
    run([&](auto done) { list.refreshImportStatus(done); });
    EXPECT_TRUE(list.importStatusUnavailable().isEmpty());
    EXPECT_EQ(storedIds(), (QStringList{"failed!", "bare!", "down", "running", "old!"}));
}

TEST_F(QuizListModel, TheNewerOfTwoOverlappingLoadsWinsWhicheverAnswersFirst)
{
    std::promise<void> releaseOlder;
    std::promise<void> releaseNewer;
    // Each reply waits on its own future, so the test decides which one arrives first.
    repository->lists = {{QList<Quiz>{quiz(QStringLiteral("older"))}, releaseOlder.get_future().share()},
                         {QList<Quiz>{quiz(QStringLiteral("newer"))}, releaseNewer.get_future().share()}};
    QuizListViewModel& list = model();
    bool olderDone = false, newerDone = false;
    list.load([&] { olderDone = true; });
    // Replies are taken in call order. The second load may start only once the first has reached
    // the repository, or the two could take each other's reply.
    ASSERT_TRUE(processEventsUntil([&] { return repository->listCalls.load() == 1; }));
    list.load([&] { newerDone = true; });
    ASSERT_TRUE(processEventsUntil([&] { return repository->listCalls.load() == 2; }));

    releaseNewer.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return newerDone; }));
    // The older read is still held at this point: the loading state follows the newest load and
    // does not wait for one that has been overtaken.
    EXPECT_FALSE(list.isLoading());
    ASSERT_EQ(list.quizzes().size(), 1);
    EXPECT_EQ(list.quizzes().first().id, "newer");

    releaseOlder.set_value();
    // The overtaken load still calls its completion, so its caller is not left waiting; only its
    // result is dropped.
    ASSERT_TRUE(processEventsUntil([&] { return olderDone; }));
    EXPECT_EQ(list.quizzes().first().id, "newer");
}

TEST_F(QuizListModel, AFailedLoadKeepsTheEarlierListAndTheNextLoadClearsTheMessage)
{
    // One reply for each of the three loads below, in order: a list, a failure, a list.
    repository->lists = {{QList<Quiz>{quiz(QStringLiteral("a"))}}, {std::make_exception_ptr(std::runtime_error("offline"))},
                         {QList<Quiz>{quiz(QStringLiteral("b"))}}};
    QuizListViewModel& list = model();
    run([&](auto done) { list.load(done); });
    run([&](auto done) { list.load(done); });
    EXPECT_EQ(list.quizzes().first().id, "a");
    ASSERT_TRUE(list.errorMessage());
    EXPECT_FALSE(list.errorMessage()->isEmpty());
    run([&](auto done) { list.load(done); });
    EXPECT_FALSE(list.errorMessage());
    EXPECT_EQ(list.quizzes().first().id, "b");
}

TEST_F(QuizListModel, ARetryRefusedAfterTheListClosedStillLeavesItsFailedRow)
{
    store.setRecords({importRecord(QStringLiteral("r1"), QStringLiteral("Failed before"))});
    auto refusing = std::make_shared<FailingGeneration>(400);
    refusing->held = std::make_shared<Gate>();
    model(refusing).retryImport(store.records().first());
    // The retry has to be in flight before the model is destroyed. Without this wait the reset
    // could come first, and the test would not cover a refusal that arrives after the model is
    // gone.
    ASSERT_TRUE(refusing->held->waitForArrivals(1));
    // The learner leaves the list before the server refuses.
    model_.reset();
    refusing->held->open();
    ASSERT_TRUE(processEventsUntil([&] { return storedIds() == QStringList{QStringLiteral("r1!")}; }));
    // The store also held "r1!" before the retry, so the ids alone prove little. The changed
    // message shows that the refusal was written after the model had gone.
    EXPECT_NE(store.records().first().error, QStringLiteral("Failed before"));
}

TEST_F(QuizListModel, AFailedRetryMarksTheFreshRecordOrRestoresTheOldOne)
{
    // A failure that is no refusal leaves the fresh record running: its status is unknown.
    store.setRecords({importRecord(QStringLiteral("r1"), QStringLiteral("Failed before"))});
    QuizListViewModel& transient = model(std::make_shared<FailingGeneration>(503));
    run([&](auto done) { transient.retryImport(store.records().first(), done); });
    ASSERT_EQ(store.records().size(), 1);
    EXPECT_FALSE(store.records().first().error);
    // The id is read from the store because the running record is the one the retry made, not
    // necessarily "r1".
    EXPECT_EQ(transient.importStatusUnavailable(), (QSet<QString>{store.records().first().id}));

    // A refusal drops the fresh record; the old one comes back with the new message.
    store.setRecords({importRecord(QStringLiteral("r2"), QStringLiteral("Failed before"))});
    // Destroys the model behind the earlier reference and starts with a new one, so nothing the
    // 503 marked can show up in the checks below.
    QuizListViewModel& refused = model(std::make_shared<FailingGeneration>(400));
    run([&](auto done) { refused.retryImport(store.records().first(), done); });
    ASSERT_EQ(store.records().size(), 1);
    EXPECT_EQ(store.records().first().id, "r2");
    EXPECT_TRUE(store.records().first().error);
    EXPECT_NE(store.records().first().error, QStringLiteral("Failed before"));
    EXPECT_TRUE(refused.importStatusUnavailable().isEmpty());

    // A generation record has no request to start again.
    PendingGenerationRecord generation = importRecord(QStringLiteral("g"), QStringLiteral("x"));
    generation.request.reset();
    store.setRecords({generation});
    // The completion has to be called even though nothing is started, or the helper would fail.
    // The record must come out equal in every compared field, its old error included.
    run([&](auto done) { refused.retryImport(generation, done); });
    EXPECT_EQ(store.records(), QList<PendingGenerationRecord>{generation});
}

}  // namespace quiz_list_view_model_tests
