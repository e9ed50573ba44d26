/*
 * Drives the preparation stage through the model alone: a test stages a batch, sets the records
 * and quizzes the fakes will serve, runs a refresh to its end and reads what the model published.
 * The refresh turns records, ingest progress, plan state and quiz listings into the files, the
 * warm-up offers and the batch's decision status. Served records are swapped under a lock and take
 * effect at the next fetch. The later tests add transfers, one of them held at a gate, and a
 * polling watch that moves only when the test advances the clock.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

namespace {

// The first look is blank; these tests depend on its being there, not on what it holds. With one
// on each file, several warm-up quizzes may be offered at once.
SetFile withFirstLook(SetFile file)
{
    file.firstLook = SetFileFirstLook{};
    return file;
}

// Differs from a ready record in its ingest state alone, and has no first look unless the test
// adds one.
SetFile processing(const QString& hash)
{
    SetFile file = OnboardingFlowTest::readyRecord(hash);
    file.ingestState = SetFileIngestState::processing;
    return file;
}

// The default name is not blank because a quiz with a blank name is passed over; a test gives its
// own name to try that.
Quiz warmup(const QString& id, const QString& hash, const QString& name = QStringLiteral("Warm-up"))
{
    Quiz quiz;
    quiz.id = id;
    quiz.name = name;
    quiz.fileHash = hash;
    quiz.questions = QList<QuizQuestion>{QuizQuestion{}};
    return quiz;
}

class OnboardingPreparationTest : public OnboardingFlowTest {
protected:
    OnboardingPreparationTest()
    {
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([this](const QString&) {
            // One entry for each fetch of the records, which is how the tests below count
            // refreshes.
            setFiles->log.add(QStringLiteral("files"));
            std::lock_guard lock(recordsMutex);
            return records;
        });
        ON_CALL(*quizzes, readQuiz(_, _)).WillByDefault([this](const QString&, const QString& id) {
            for (const Quiz& quiz : listed)
                if (quiz.id == id)
                    return quiz;
            throw SorvelError::network();
        });
        ON_CALL(*quizzes, listQuizzes(_)).WillByDefault([this](const QString&) {
            // Logged apart from the file fetches, so a test can tell a refresh that asked for the
            // quiz list from one that did not.
            listCalls.add(QStringLiteral("list"));
            return listed;
        });
    }
    // Only stages the batch. Nothing is read until the test calls refreshPreparation(), so records
    // and handlers can still be set afterwards.
    std::unique_ptr<Model> withBatch(QList<OnboardingMaterialFile> batch)
    {
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(QStringLiteral("set-1"));
        draft.setMaterialBatch(std::move(batch));
        model->setDraft(draft);
        return model;
    }
    void serve(QList<SetFile> files)
    {
        std::lock_guard lock(recordsMutex);
        records = std::move(files);
    }

    // Guards the records alone; the quiz list is set while no refresh is running.
    std::mutex recordsMutex;
    QList<SetFile> records;
    QList<Quiz> listed;
    CallLog listCalls;
};

// One failing read clears the ingest progress of the whole batch, h1's good answer included, but
// the files from the earlier refresh stay and the server's own message is kept as the error.
TEST_F(OnboardingPreparationTest, AFailingIngestReadKeepsTheFilesAndShowsWhy)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))});
    serve({readyRecord(QStringLiteral("h1")), readyRecord(QStringLiteral("h2"))});
    setFiles->onIngest = [](const QString&) { return std::optional(UploadIngestProgress{.stage = QStringLiteral("done")}); };
    finish(model->refreshPreparation());
    EXPECT_EQ(model->preparationIngest().size(), 2);
    EXPECT_TRUE(model->materialSession().filesLoaded);

    // Serving no records proves the point: the two files still there at the end can only come from
    // the first refresh.
    serve({});
    setFiles->onIngest = [](const QString& hash) -> std::optional<UploadIngestProgress> {
        if (hash == QLatin1String("h2"))
            throw SorvelError::validation(QStringLiteral("The server is busy."));
        return UploadIngestProgress{};
    };
    finish(model->refreshPreparation());
    EXPECT_TRUE(model->preparationIngest().isEmpty());
    EXPECT_EQ(model->preparationError(), QStringLiteral("The server is busy."));
    EXPECT_EQ(model->preparationFiles().size(), 2);
}

// A read that succeeds after the cancel must not count: neither the files nor the loaded flag may
// change.
TEST_F(OnboardingPreparationTest, ACancelledRefreshPublishesNothing)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))});
    serve({readyRecord(QStringLiteral("h1"))});
    Gate gate;
    setFiles->onIngest = [&](const QString&) {
        // The read succeeds even though the refresh is cancelled meanwhile.
        gate.wait();
        return std::optional<UploadIngestProgress>();
    };
    const TaskHandle refresh = model->refreshPreparation();
    // Waits until the ingest read has begun, so the cancel lands in the middle of the refresh and
    // not before it.
    ASSERT_TRUE(processEventsUntil([&] { return setFiles->log.count(QStringLiteral("ingest")) == 1; }));
    // Cancel comes before the gate opens; the other way round the refresh could finish and publish
    // first.
    refresh.cancel();
    gate.open();
    finish(refresh);
    EXPECT_TRUE(model->preparationFiles().isEmpty());
    EXPECT_FALSE(model->materialSession().filesLoaded);
}

// The comparison is case-sensitive: "Served" leaves the plan unserved, "served" turns it on.
TEST_F(OnboardingPreparationTest, ThePlanIsServedOnlyForTheExactWord)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))});
    serve({withFirstLook(readyRecord(QStringLiteral("h1")))});
    QString state = QStringLiteral("Served");
    // The state is captured by reference, so changing the word between the two refreshes is enough
    // and the handler need not be set again.
    ON_CALL(*setFiles, fetchSubjectBuildMetadata(_)).WillByDefault([&](const QString&) {
        SubjectBuildMetadata metadata;
        metadata.buildStatus = SubjectBuildStatus{};
        metadata.buildStatus->plan = SubjectBuildStatus::Facet{};
        metadata.buildStatus->plan->state = state;
        return std::optional(metadata);
    });
    finish(model->refreshPreparation());
    EXPECT_FALSE(model->planServed());
    state = QStringLiteral("served");
    finish(model->refreshPreparation());
    EXPECT_TRUE(model->planServed());
}

// Of h1's four quizzes, "quiz-1" lacks the warm-up prefix and "warmup:blank" has a name of white
// space only. "warmup:a" and "warmup:a2" both qualify, and the one listed first wins.
TEST_F(OnboardingPreparationTest, WarmupQuizzesComeFromWarmupIdsWithNamesOneAFile)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))});
    serve({withFirstLook(readyRecord(QStringLiteral("h1"))), withFirstLook(readyRecord(QStringLiteral("h2")))});
    listed = {warmup(QStringLiteral("quiz-1"), QStringLiteral("h1")), warmup(QStringLiteral("warmup:blank"), QStringLiteral("h1"), QStringLiteral(" \n")),
              warmup(QStringLiteral("warmup:a"), QStringLiteral("h1")), warmup(QStringLiteral("warmup:a2"), QStringLiteral("h1")),
              warmup(QStringLiteral("warmup:b"), QStringLiteral("h2"))};
    finish(model->refreshPreparation());
    EXPECT_EQ(model->warmupQuizzes().value(QStringLiteral("h1")).id, QStringLiteral("warmup:a"));
    EXPECT_EQ(model->warmupQuizzes().value(QStringLiteral("h2")).id, QStringLiteral("warmup:b"));
    ASSERT_TRUE(model->warmupQuiz());
    EXPECT_EQ(model->warmupQuiz()->id, QStringLiteral("warmup:a"));
    EXPECT_TRUE(model->finishedWarmupIds().isEmpty());
    EXPECT_EQ(model->warmupQuizForFile(model->draft().materialBatch()[1])->id, QStringLiteral("warmup:b"));
    // Gives back just the hashes asked about that have no quiz: h1 has one, h3 does not, and h2 is
    // not mentioned because it was not asked about.
    EXPECT_EQ(model->hashesWithoutWarmup({QStringLiteral("h1"), QStringLiteral("h3")}), QSet<QString>{QStringLiteral("h3")});

    // The file's record turns failed: its quiz is withdrawn, the one offered first too.
    SetFile failed = withFirstLook(readyRecord(QStringLiteral("h1")));
    // The first look stays on the record, so it is the failed state that withdraws the quiz.
    failed.ingestState = SetFileIngestState::failed;
    serve({failed, withFirstLook(readyRecord(QStringLiteral("h2")))});
    finish(model->refreshPreparation());
    EXPECT_FALSE(model->warmupQuizzes().contains(QStringLiteral("h1")));
    // The offer becomes empty instead of moving on to h2's quiz, although h2's record and the
    // listing are unchanged.
    EXPECT_EQ(model->warmupQuiz(), std::nullopt);
}

// Neither file has a first look, so h1's quiz alone is taken although both are listed. A second
// refresh keeps it and does not ask for the list again, hence one list call over two refreshes.
TEST_F(OnboardingPreparationTest, BeforeAFirstLookOneWarmupQuizIsOfferedAtATime)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))});
    serve({processing(QStringLiteral("h1")), processing(QStringLiteral("h2"))});
    listed = {warmup(QStringLiteral("warmup:a"), QStringLiteral("h1")), warmup(QStringLiteral("warmup:b"), QStringLiteral("h2"))};
    finish(model->refreshPreparation());
    EXPECT_EQ(model->warmupQuizzes().keys(), QStringList{QStringLiteral("h1")});
    finish(model->refreshPreparation());
    EXPECT_EQ(model->warmupQuizzes().keys(), QStringList{QStringLiteral("h1")});
    EXPECT_EQ(listCalls.calls().size(), 1);
}

// A sweep that finds nothing finished must cost no refresh, and one that finds a completed attempt
// must cause exactly one.
TEST_F(OnboardingPreparationTest, ASweepRetiresFinishedQuizzesAndRefreshesOnce)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))});
    serve({withFirstLook(readyRecord(QStringLiteral("h1")))});
    listed = {warmup(QStringLiteral("warmup:a"), QStringLiteral("h1"))};
    finish(model->refreshPreparation());
    ASSERT_TRUE(model->warmupQuiz());
    // Counted after the first refresh, so the checks below measure the sweeps alone.
    const qsizetype reads = setFiles->log.count(QStringLiteral("files"));

    finish(model->sweepFinishedWarmups());
    EXPECT_EQ(setFiles->log.count(QStringLiteral("files")), reads);

    ON_CALL(*quizzes, readAttempt(_, _, _)).WillByDefault([](const QString&, const QString&, const QuizAttemptAuthorityContext&) {
        QuizAttemptReadResult read;
        read.attempt = QuizAttemptRecord{};
        // The attempt's cursor value is what marks the quiz as finished.
        read.attempt->cursor.value = QStringLiteral("completed");
        return read;
    });
    finish(model->sweepFinishedWarmups());
    EXPECT_EQ(setFiles->log.count(QStringLiteral("files")), reads + 1);
    EXPECT_EQ(model->warmupQuiz(), std::nullopt);
    // The fake still lists this quiz, so it is the remembered id that keeps the refresh from
    // offering it again.
    EXPECT_EQ(model->finishedWarmupIds(), QSet<QString>{QStringLiteral("warmup:a")});
    EXPECT_TRUE(model->warmupQuizzes().isEmpty());
}

class OnboardingReadiness : public OnboardingPreparationTest {};

// File a fails at once while b is held in its upload. The decision about a must show already,
// without waiting for the rest of the batch.
TEST_F(OnboardingReadiness, AFailedTransferWinsOverFilesStillUploading)
{
    Gate gate;
    uploads->onUpload = [&](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) -> UploadedPdf {
        if (QFileInfo(path).fileName() == QLatin1String("a.pdf"))
            throw SorvelError::network();
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("hb"), .fileName = QStringLiteral("b.pdf")};
    };
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf")), stagedFile(QStringLiteral("c.pdf"))});
    const TaskHandle run = model->transferMaterials();
    // Two upload calls mean that a has been tried and b has begun, while c has not been sent yet.
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 2; }));
    EXPECT_EQ(model->batchDecisionStatus(),
              (Model::BatchDecisionStatus{QStringLiteral("1 file needs a decision before the next step"),
                                          QStringLiteral("Retry it, replace it, or remove it from this batch. Your other files keep their progress.")}));
    EXPECT_EQ(model->validationMessage(), QStringLiteral("1 file needs a decision before the next step"));
    // The gate has to open before finish(), which would otherwise wait on b's upload without end.
    gate.open();
    finish(run);
}

// A blocked batch has a title and is not complete; a batch with nothing to wait for has neither
// title nor detail and is marked complete. Errata alone block, but errata beside a file still
// being read do not.
TEST_F(OnboardingReadiness, TheBatchSaysWhatItWaitsFor)
{
    SetFile empty = readyRecord(QStringLiteral("h1"));
    empty.ingestState = SetFileIngestState::failed;
    // This reason takes Retry out of the advice: the detail offers only replacing or removing,
    // unlike the text for a failed transfer.
    empty.ingestFailureReason = QStringLiteral("coverage_empty_after_filtering");
    SetFile errata = readyRecord(QStringLiteral("h3"));
    errata.sourceKind = QStringLiteral("errata");
    struct Case {
        const char* name;
        QList<QString> hashes;
        QList<SetFile> records;
        Model::BatchDecisionStatus expected;
    };
    // In the first case h2 has a hash but no record, so it counts beside the failed h1 and the
    // title says 2 files.
    const QList<Case> cases{
        {"leftOutAndRemoved", {"h1", "h2"}, {empty},
         {QStringLiteral("2 files need a decision before the next step"),
          QStringLiteral("Replace it or remove it from this batch. Your other files keep their progress.")}},
        {"onlyErrata", {"h3"}, {errata},
         {QStringLiteral("Errata recognized · add study material"),
          QStringLiteral("Errata only corrects your material. Remove 1 and upload the PDF you study from.")}},
        {"errataBesideReading", {"h3", "h4"}, {errata, processing(QStringLiteral("h4"))}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<OnboardingMaterialFile> batch;
        for (const QString& hash : c.hashes)
            batch.append(stagedFile(hash + QStringLiteral(".pdf"), hash));
        const auto model = withBatch(batch);
        serve(c.records);
        // Taken after staging, so the difference below is what the refresh itself saved.
        const int saves = drafts->saves;
        finish(model->refreshPreparation());
        EXPECT_EQ(model->batchDecisionStatus(), c.expected);
        EXPECT_EQ(model->draft().materialPreparationComplete, !c.expected.title);
        EXPECT_EQ(drafts->saves, saves + (c.expected.title ? 0 : 1));
        // Asking again must not save again: the draft is written when completeness changes, not
        // each time it is worked out.
        model->syncMaterialPreparationComplete();
        EXPECT_EQ(drafts->saves, saves + (c.expected.title ? 0 : 1));
    }
}

// File b has no record either, like h2 in the case above, but this model has just sent it. So it
// counts as still being checked and not as a file that needs a decision.
TEST_F(OnboardingReadiness, AFileJustSentButNotListedYetIsStillBeingChecked)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf"))});
    finish(model->transferMaterials());
    // With no transfer running any more, the checking text can only come from b's missing record.
    ASSERT_FALSE(model->isUploadingMaterials());
    serve({processing(QStringLiteral("hash-a.pdf"))});
    finish(model->refreshPreparation());
    EXPECT_EQ(model->batchDecisionStatus(), Model::BatchDecisionStatus{QStringLiteral("Checking your files…")});
    EXPECT_FALSE(model->draft().materialPreparationComplete);
}

// The note depends on how many files are ready: with one of two, the rest join later; with none,
// reading goes on during setup; with both, there is no note.
TEST_F(OnboardingReadiness, TheContinueNoteTellsWhetherFilesAreStillRead)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"), QStringLiteral("h2"))});
    const QList<std::pair<QList<SetFile>, std::optional<QString>>> cases{
        {{readyRecord(QStringLiteral("h1")), processing(QStringLiteral("h2"))},
         QStringLiteral("You can continue · the rest join your plan when ready")},
        {{processing(QStringLiteral("h1")), processing(QStringLiteral("h2"))},
         QStringLiteral("You can continue now. We keep reading your files while you finish setup.")},
        {{readyRecord(QStringLiteral("h1")), readyRecord(QStringLiteral("h2"))}, std::nullopt},
    };
    // One model goes through all the cases, so each note must follow the newest refresh and keep
    // nothing of the one before.
    for (const auto& [files, note] : cases) {
        serve(files);
        finish(model->refreshPreparation());
        EXPECT_EQ(model->continueNote(), note);
    }
}

// The first refresh runs at 0 s and one more after every 2 s, so refresh 61 falls at exactly 120 s
// and the watch goes on. Refresh 62, at 122 s, is past the limit and the last.
TEST_F(OnboardingReadiness, TheWatchEndsTwoMinutesAfterTheBatchIsReadyOrWhenTheStepIsLeft)
{
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))});
    serve({readyRecord(QStringLiteral("h1"))});
    const TaskHandle watch = model->watchPreparation();
    const auto refreshes = [&] { return setFiles->log.count(QStringLiteral("files")); };
    // Waits for the sleeper as well as the count, so the next advance meets a watch that is
    // already asleep.
    ASSERT_TRUE(processEventsUntil([&] { return refreshes() == 1 && clock->sleeperCount() > 0; }));
    // Ready at the first pass: it polls until more than 120 s have passed.
    for (int pass = 2; pass <= 61; ++pass) {
        clock->advance(std::chrono::seconds(2));
        // Also stops waiting if the watch has ended, so ending too early shows at the isFinished
        // check below and not as a timeout.
        ASSERT_TRUE(processEventsUntil([&] { return (refreshes() == pass && clock->sleeperCount() > 0) || watch.isFinished(); }));
    }
    EXPECT_FALSE(watch.isFinished()); // exactly 120 s keeps polling
    clock->advance(std::chrono::seconds(2));
    finish(watch);
    EXPECT_EQ(refreshes(), 62);

    // A new watch refreshes at once, which makes 63, although the batch was ready long before.
    const TaskHandle second = model->watchPreparation();
    ASSERT_TRUE(processEventsUntil([&] { return refreshes() == 63 && clock->sleeperCount() > 0; }));
    // Fills in what advance() needs to leave this step, and leaves the reading schedule unanswered
    // so that the flow stops at the readings step.
    OnboardingDraft draft = model->draft();
    draft.materialPreparationComplete = true;
    draft.readingScheduleConfirmed = false;
    draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(20)}}, clock->now(), QTimeZone::utc());
    model->setDraft(draft);
    model->advance();
    ASSERT_EQ(model->currentStep(), Step::readings);
    clock->advance(std::chrono::seconds(2));
    finish(second);
    // On waking, the watch finds the step left and ends without another refresh, so the count
    // stays at 63.
    EXPECT_EQ(refreshes(), 63);
}

} // namespace
