// The preparation panel over the flow: which rows may retry, the row actions, the warm-up card and
// the banner of what blocks the step.
#include "OnboardingScreenFixture.h"

#include "SorvelFeatureOnboarding/Materials/MaterialPreparationPanel.h"

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;

namespace {

// Starts from the fixture's ready record and overwrites the ingest state alone, so a failed or
// processing record here still carries the other fields of a ready one.
SetFile withState(const QString& hash, SetFileIngestState state)
{
    SetFile file = OnboardingFlowTest::readyRecord(hash);
    file.ingestState = state;
    return file;
}

class OnboardingPanel : public OnboardingScreenTest {
protected:
    // The fakes read these members at call time, not at setup, so a test changes what the model
    // sees by changing the members and refreshing again.
    OnboardingPanel()
    {
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([this](const QString&) {
            // Pairs with the locks in prepare() and serve(), so a fetch copies either the whole
            // old list or the whole new one.
            std::lock_guard lock(mutex);
            return records;
        });
        // Unlike the records, the quizzes have no lock here, so a test fills them before it starts
        // a refresh.
        ON_CALL(*quizzes, listQuizzes(_)).WillByDefault([this](const QString&) { return listed; });
        ON_CALL(*quizzes, readQuiz(_, _)).WillByDefault([this](const QString&, const QString& id) {
            for (const Quiz& quiz : listed)
                if (quiz.id == id)
                    return quiz;
            // An id that is not listed ends in a network error rather than an empty quiz.
            throw SorvelError::network();
        });
    }

    // The model with a batch of the given hashes (none: not sent), its records read once.
    void prepare(const QList<std::optional<QString>>& hashes, QList<SetFile> served)
    {
        {
            std::lock_guard lock(mutex);
            records = std::move(served);
        }
        // A new model for each call, so a case in a loop carries nothing over from the case
        // before.
        model = makeModel();
        OnboardingDraft start;
        start.setFirstUploadedSetId(QStringLiteral("set-1"));
        QList<OnboardingMaterialFile> batch;
        // A missing hash is passed on as missing and only the file name falls back to
        // "unsent.pdf"; that is how the tests stage a file that was not sent.
        for (const auto& hash : hashes)
            batch << stagedFile(hash.value_or(QStringLiteral("unsent")) + QStringLiteral(".pdf"), hash);
        start.setMaterialBatch(batch);
        model->setDraft(start);
        // Runs the refresh to its end, so the rows and the batch status can be checked as soon as
        // prepare() returns.
        finish(model->refreshPreparation());
    }
    // Needs prepare() first, because the panel is built on a plain pointer to the model made
    // there.
    MaterialPreparationPanel* panel()
    {
        auto* shownPanel = show(new MaterialPreparationPanel(model.get()));
        settle();
        return shownPanel;
    }
    // Changes only what the next fetch answers; the model shows it after another
    // refreshPreparation().
    void serve(QList<SetFile> served)
    {
        std::lock_guard lock(mutex);
        records = std::move(served);
    }

    std::mutex mutex;
    QList<SetFile> records;
    QList<Quiz> listed;
    std::unique_ptr<Model> model;
};

// Two things decide: the file must not be ready, and either its record or its index must have
// failed. A processing record with index status "failed" may retry, while a ready record with the
// same index status may not.
TEST_F(OnboardingPanel, OnlyAFileNotReadyWhoseReadingFailedMayRetry)
{
    const struct {
        const char* name;
        QList<SetFile> records;
        QString indexStatus;
        bool retries;
    } cases[] = {
        {"no record", {}, {}, false},
        {"processing", {withState("h1", SetFileIngestState::processing)}, {}, false},
        {"failed", {withState("h1", SetFileIngestState::failed)}, {}, true},
        {"processing with a failed index", {withState("h1", SetFileIngestState::processing)}, "failed", true},
        {"ready with a failed index", {withState("h1", SetFileIngestState::ready)}, "failed", false},
    };
    for (const auto& [name, served, indexStatus, retries] : cases) {
        SCOPED_TRACE(name);
        // The status is captured by value because the handler stays set on the fake after this
        // pass of the loop. An empty status stands for no ingest progress at all.
        setFiles->onIngest = [indexStatus](const QString&) {
            UploadIngestProgress progress;
            progress.indexStatus = indexStatus;
            return indexStatus.isEmpty() ? std::nullopt : std::optional(progress);
        };
        prepare({QStringLiteral("h1")}, served);
        EXPECT_EQ(MaterialPreparationPanel::canRetryIndexing(*model, QStringLiteral("h1")), retries);
        EXPECT_EQ(MaterialPreparationPanel::fileRows(*model).value(0).canRetryIndexing, retries);
    }
    prepare({std::nullopt}, {});
    EXPECT_FALSE(MaterialPreparationPanel::fileRows(*model).value(0).canRetryIndexing) << "an unsent file has nothing to retry";
}

// The chooser opens once and brings no file, so the old entry must survive: the batch still holds
// h1, nothing is uploaded, and the row still offers Replace.
TEST_F(OnboardingPanel, ACancelledReplacementKeepsTheFailedRow)
{
    prepare({QStringLiteral("h1")}, {withState("h1", SetFileIngestState::failed)});
    panel();
    ASSERT_NE(shown(QStringLiteral("onboarding.materials.remove")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.replace")));
    EXPECT_EQ(chooser->openings, 1);
    settle();
    ASSERT_EQ(model->draft().materialBatch().size(), 1);
    EXPECT_EQ(model->draft().materialBatch().first().fileHash, QStringLiteral("h1"));
    EXPECT_EQ(uploads->log.count(QStringLiteral("upload")), 0);
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.replace")), nullptr);
}

// A title alone does not raise the banner. With h1 processing and a second file unsent, the status
// has a title but no detail and the banner stays away; with h1 failed a detail appears and the
// banner with it.
TEST_F(OnboardingPanel, TheBannerShowsOnlyAReasonWithADetail)
{
    prepare({QStringLiteral("h1"), std::nullopt}, {withState("h1", SetFileIngestState::processing)});
    panel();
    ASSERT_TRUE(model->batchDecisionStatus().title.has_value());
    EXPECT_FALSE(model->batchDecisionStatus().detail.has_value());
    EXPECT_EQ(shown(QStringLiteral("onboarding.materials.decision")), nullptr);

    prepare({QStringLiteral("h1")}, {withState("h1", SetFileIngestState::failed)});
    window.reset();
    panel();
    ASSERT_TRUE(model->batchDecisionStatus().detail.has_value());
    EXPECT_NE(shown(QStringLiteral("onboarding.materials.decision")), nullptr);
}

// Walks the card through four states: shown for a processing file with a quiz, gone once that file
// has a first look, back when the first look is taken away, and gone again after Later.
TEST_F(OnboardingPanel, TheWarmupCardGoesAfterLaterAndWhileAFileHasAFirstLook)
{
    Quiz quiz;
    quiz.id = QStringLiteral("warmup:a");
    quiz.name = QStringLiteral("Cells warm-up");
    quiz.fileHash = QStringLiteral("h1");
    quiz.questions = QList<QuizQuestion>{QuizQuestion{}};
    listed = {quiz};
    prepare({QStringLiteral("h1")}, {withState("h1", SetFileIngestState::processing)});
    ASSERT_TRUE(model->warmupQuiz());
    auto* shownPanel = panel();
    ASSERT_NE(shown(QStringLiteral("onboarding.materials.warmup")), nullptr);

    SetFile looked = withState("h1", SetFileIngestState::processing);
    looked.firstLook = SetFileFirstLook{};
    serve({looked});
    // The order matters: the model reads the new records first, then the panel redraws from the
    // model, then pending layout and events settle before the lookup.
    finish(model->refreshPreparation());
    shownPanel->refresh();
    settle();
    EXPECT_EQ(shown(QStringLiteral("onboarding.materials.warmup")), nullptr) << "the first look comes first";

    // Taking the first look away brings the card back, so Later can be clicked and the last check
    // can only pass because of Later.
    serve({withState("h1", SetFileIngestState::processing)});
    finish(model->refreshPreparation());
    shownPanel->refresh();
    settle();
    ASSERT_TRUE(click(QStringLiteral("readyNow.later")));
    EXPECT_TRUE(model->warmupLater());
    shownPanel->refresh();
    settle();
    EXPECT_EQ(shown(QStringLiteral("onboarding.materials.warmup")), nullptr);
}

// A ready file gets no accessory for a failure or an error. Otherwise one of three things is
// enough: a failed status, no study source, or an error the model holds for that row's id.
TEST_F(OnboardingPanel, RowActionsOnlyForAFileThatCannotGoOnAsItIs)
{
    // Every upload fails, so the transfer leaves an error in the model under the staged file's own
    // id.
    uploads->onUpload = [](const QString&, const std::optional<QString>&, const UploadProgressHandler&) -> UploadedPdf {
        throw SorvelError::network(QStringLiteral("offline"));
    };
    prepare({std::nullopt}, {});
    finish(model->transferMaterials());
    const QUuid failedId = model->draft().materialBatch().first().id;
    ASSERT_TRUE(model->materialErrors().contains(failedId));

    // Starts from the default status and applies one change, so each case below names just what
    // differs from a file on its way.
    const auto status = [](std::function<void(MaterialPreparationStatus&)> change) {
        MaterialPreparationStatus result;
        change(result);
        return result;
    };
    const struct {
        const char* name;
        bool withError;
        MaterialPreparationStatus status;
        bool accessory;
    } cases[] = {
        {"on its way", false, status([](auto&) {}), false},
        {"failed", false, status([](auto& s) { s.failed = true; }), true},
        {"failed but ready", false, status([](auto& s) { s.failed = s.fileReady = true; }), false},
        {"no study source", false, status([](auto& s) { s.studySource = false; }), true},
        {"an error, not ready", true, status([](auto&) {}), true},
        {"a stale error of a ready file", true, status([](auto& s) { s.fileReady = true; }), false},
    };
    for (const auto& [name, withError, rowStatus, accessory] : cases) {
        SorvelFilePreparationFile row;
        // Errors are looked up in the model by row id. Reusing the failed file's id gives the row
        // that error, and a fresh id matches none.
        row.id = withError ? failedId : QUuid::createUuid();
        row.status = rowStatus;
        EXPECT_EQ(MaterialPreparationPanel::wantsAccessory(*model, row), accessory) << name;
    }
}

} // namespace
