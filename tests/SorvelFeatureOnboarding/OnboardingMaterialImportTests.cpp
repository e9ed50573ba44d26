/*
 * Follows picked PDFs through the onboarding import: screening by size and content, copying into
 * the staging folder, recording in the draft, and the transfer to the server. The import tests
 * compare the files under stagingRoot with the model's draft and the stored one, because a copy
 * can exist before any draft names it. The upload tests start from a batch already set on the
 * model and look at which route a file takes, through the durable coordinator or directly. Work
 * runs asynchronously, so a test either finishes the returned call or processes events until a
 * condition holds.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelFeatureOnboarding/Flow/OnboardingMaterialFiles.h"
#include "support/FileSizeLimit.h"
#include "support/HeldCall.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <atomic>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace Qt::StringLiterals;

namespace {

// The limit counts in units of 1,048,576 bytes: 500 of them are 524,288,000, the exact size given
// to Edge.pdf below.
constexpr qint64 MB = 1'048'576;

class OnboardingImport : public OnboardingFlowTest {
protected:
    // Collects bare file names from all subfolders. Two copies with one name give two entries, and
    // a missing staging folder gives an empty list. Sorting is needed because QDirIterator
    // promises no order.
    QStringList stagedFiles() const
    {
        QStringList files;
        QDirIterator it(stagingRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QFileInfo(it.next()).fileName());
        files.sort();
        return files;
    }
};

TEST_F(OnboardingImport, PicksOverFiveHundredMegabytesAreRefusedBeforeAnythingIsCopied)
{
    // Edge.pdf sits exactly on the limit and passes, while Over.pdf is one byte larger and is
    // refused. A path that does not exist gets its own message. Messages and accepted paths both
    // keep the order of the picks.
    const auto partition = Model::partitionPdfsBySize({makePdf(QStringLiteral("Atlas.pdf"), 600 * MB),
                                                       makePdf(QStringLiteral("Small.pdf"), 10 * MB),
                                                       makePdf(QStringLiteral("Edge.pdf"), 524'288'000),
                                                       makePdf(QStringLiteral("Over.pdf"), 524'288'001),
                                                       folder.filePath(QStringLiteral("missing.pdf"))});
    EXPECT_EQ(partition.messages, (QStringList{"Atlas.pdf: choose a PDF no larger than 500 MB.",
                                               "Over.pdf: choose a PDF no larger than 500 MB.",
                                               "missing.pdf: this file can't be read. Choose another PDF."}));
    QStringList accepted;
    for (const QString& path : partition.accepted)
        accepted.append(QFileInfo(path).fileName());
    EXPECT_EQ(accepted, (QStringList{"Small.pdf", "Edge.pdf"}));
    EXPECT_TRUE(stagedFiles().isEmpty());
}

// A pick named .pdf that is empty or holds no PDF is refused with its name, the others go on; the
// replacement screens a pick the same way.
TEST_F(OnboardingImport, EmptyPicksAndPicksThatAreNoPdfInsideAreRefusedByName)
{
    const QString text = folder.filePath(QStringLiteral("picked/broken notes.pdf"));
    const QString empty = folder.filePath(QStringLiteral("picked/blank.pdf"));
    // QFile::open creates no folders, so the folder has to exist before the loop writes into it.
    QDir().mkpath(folder.filePath(QStringLiteral("picked")));
    for (const auto& [path, bytes] : {std::pair{text, QByteArray("only words\n")}, std::pair{empty, QByteArray()}}) {
        // The file closes at the end of each pass, which writes out the buffered bytes before the
        // screening reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString good = makePdf(QStringLiteral("Cells.pdf"));
    const auto partition = Model::partitionPdfsBySize({text, good, empty});
    EXPECT_EQ(partition.messages, (QStringList{"broken notes.pdf: this file is not a PDF. Choose a PDF.",
                                               "blank.pdf: this file is empty. Choose a PDF with pages."}));
    EXPECT_EQ(partition.accepted, QStringList{good});
    EXPECT_EQ(OnboardingMaterialFiles::refusalOf(empty), "blank.pdf: this file is empty. Choose a PDF with pages.");
    // Three paths that end in .pdf but lead to a pipe, a dangling link and a device. Opening a
    // pipe without a writer can block for good, so the screening has to turn it down without
    // waiting on it; hadToRelease() below tells whether it did wait.
    const PicksThatAreNoFiles none(folder.filePath(QStringLiteral("picked")), QStringLiteral("fifo.pdf"),
                                   QStringLiteral("broken.pdf"), QStringLiteral("zero.pdf"));
    ASSERT_TRUE(none.made());
    for (const QString& path : {none.pipe.path(), none.dangling, none.device})
        EXPECT_EQ(OnboardingMaterialFiles::refusalOf(path),
                  QFileInfo(path).fileName() + QStringLiteral(": this file can't be read. Choose another PDF."));
    EXPECT_FALSE(none.pipe.hadToRelease()) << "the check waited on the pipe";

    // The same file twice, or a byte copy of it under another name, enters the batch once.
    const QString copy = folder.filePath(QStringLiteral("picked/Cells copy.pdf"));
    ASSERT_TRUE(QFile::copy(good, copy));
    const QString other = makePdf(QStringLiteral("Tissues.pdf"));
    // In order: Cells.pdf is taken, its byte copy is refused under the copy's own name, the blank
    // file is refused as empty, the second Cells.pdf is a repeat, and Tissues.pdf is taken because
    // its content differs.
    const auto twice = Model::partitionPdfsBySize({good, copy, empty, good, other});
    EXPECT_EQ(twice.messages, (QStringList{"Cells copy.pdf: this file is already added.",
                                           "blank.pdf: this file is empty. Choose a PDF with pages.",
                                           "Cells.pdf: this file is already added."}));
    EXPECT_EQ(twice.accepted, (QStringList{good, other}));
    // The check of a single file knows nothing of a batch, so a file refused above as a repeat has
    // no refusal here.
    EXPECT_EQ(OnboardingMaterialFiles::refusalOf(good), std::nullopt);
}

TEST_F(OnboardingImport, AFileThatIsNoPdfStopsTheWholeImport)
{
    const auto model = makeModel();
    // The suffix check ignores case, so Notes.PDF passes and is copied before Notes.docx stops the
    // run.
    finish(model->importPdfs({makePdf(QStringLiteral("Notes.PDF")), makePdf(QStringLiteral("Notes.docx"))}));
    EXPECT_EQ(model->preparationError(), QStringLiteral("Choose PDF files."));
    EXPECT_TRUE(model->draft().materialBatch().isEmpty());
    EXPECT_FALSE(model->isUploadingMaterials());
    // No save at all: the refusal leaves neither a partial batch in the model nor a write to the
    // store.
    EXPECT_EQ(drafts->saves, 0);
    // The copy made before the refusal stays on disk.
    EXPECT_EQ(stagedFiles(), QStringList{"Notes.PDF"});
}

// A copy that fails tells the learner why in one sentence: a full disk says so, with what to do.
TEST_F(OnboardingImport, ACopyOnAFullDiskSaysTheDiskIsFull)
{
    const auto model = makeModel();
    // Made before the limit applies, since the 200,000 bytes of the source are themselves above
    // it.
    const QString picked = makePdf(QStringLiteral("real450.pdf"), 200'000);
    {
        // The limit of 65,536 bytes makes the copy of 200,000 bytes fail partway. The inner braces
        // lift it again before the checks run.
        const FileSizeLimit fullVolume(64 * 1024);
        finish(model->importPdfs({picked}));
    }
    EXPECT_EQ(model->preparationError(), "Sorvel could not copy real450.pdf: the disk is full. Free some space and try again.");
    EXPECT_TRUE(model->draft().materialBatch().isEmpty());
    EXPECT_FALSE(model->isUploadingMaterials());
}

// A file's name from outside reaches the refusal sentences with no control that breaks them and no
// override that turns them around.
TEST_F(OnboardingImport, AFileNamesControlsDoNotReachTheRefusal)
{
    // The right-to-left override is dropped and the tab becomes a space. The size, one byte over
    // the limit, is there to bring about a refusal that quotes the name.
    const QString overridden = makePdf(u"Atlas\u202Efdp.exe.pdf"_s, 524'288'001);
    const QString tabbed = makePdf(u"week\t1.pdf"_s, 524'288'001);
    const auto partition = Model::partitionPdfsBySize({overridden, tabbed});
    EXPECT_EQ(partition.messages, (QStringList{u"Atlasfdp.exe.pdf: choose a PDF no larger than 500 MB."_s,
                                               u"week 1.pdf: choose a PDF no larger than 500 MB."_s}));
}

// A seeded source whose draw number `heldDraw` waits for the test: the import draws its folder
// names and ids from it, so the flow can be stopped between two copies.
class HeldRandom final : public RandomSource {
public:
    HeldRandom(int heldDraw, std::shared_ptr<HeldCall> held) : heldDraw_(heldDraw), held_(std::move(held)) {}
    // Not counted: heldDraw refers to calls of next64() on this object.
    double nextUnit() override { return seeded_.nextUnit(); }
    quint64 next64() override
    {
        // Counting starts at 1 and the hold comes before the value is drawn. With heldDraw 7, six
        // values are handed out and the seventh call waits. The equality lets later draws pass.
        // The counter is atomic because the draws happen off the test's thread, which keeps
        // polling meanwhile.
        if (++draws_ == heldDraw_)
            held_->hold();
        return seeded_.next64();
    }

private:
    const int heldDraw_;
    const std::shared_ptr<HeldCall> held_;
    std::atomic<int> draws_ = 0;
    SeededRandom seeded_{7};
};

TEST_F(OnboardingImport, CopiesTheDraftNeverRecordedGoWhenTheModelGoesFirst)
{
    const auto held = std::make_shared<HeldCall>();
    // Two draws a name: the batch folder, the first file's folder and id, then the second file's folder.
    auto model = std::make_unique<Model>(
        dependencies, [](const std::optional<OnboardingCompletionDestination>&) {},
        OnboardingViewModelServices{.clock = clock, .random = std::make_shared<HeldRandom>(7, held), .zone = QTimeZone::utc(),
                                    .stagingRoot = stagingRoot});
    model->importPdfs({makePdf(QStringLiteral("First.pdf")), makePdf(QStringLiteral("Second.pdf"))});
    ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() == 1; }));
    ASSERT_EQ(stagedFiles(), QStringList{"First.pdf"});
    // The model goes while First.pdf is on disk but in no draft. Nothing stored points at the
    // copy, so the import itself has to remove it.
    model.reset();
    EXPECT_TRUE(processEventsUntil([&] { return stagedFiles().isEmpty(); })) << "no draft holds the copy";
    EXPECT_EQ(drafts->stored, std::nullopt);
}

TEST_F(OnboardingImport, TwoPicksOfOneNameAreBothKeptAndTheDraftStartsOver)
{
    // Fills the draft with values the import must throw away, so the checks below can tell a reset
    // from a value that was never set. For example, aiStudyPlannerEnabled starts as false and must
    // come back as true.
    OnboardingDraft before;
    before.studyOptionSelections = {{.option = {.id = QStringLiteral("cfa")}}};
    before.reviewStartDate = dayKey(3);
    before.readingScheduleConfirmed = true;
    before.aiStudyPlannerEnabled = false;
    before.setUpcomingExams({{QStringLiteral("Old"), dayKey(30)}}, clock->now(), QTimeZone::utc());
    drafts->stored = before;
    const auto model = makeModel();
    const QString first = makePdf(QStringLiteral("Cell Biology.pdf"), 2048);
    QDir().mkpath(folder.filePath(QStringLiteral("other")));
    const QString second = folder.filePath(QStringLiteral("other/Cell Biology.pdf"));
    // Same name and same bytes in another folder. partitionPdfsBySize would refuse this as a
    // repeat, but importPdfs copies whatever it is given, so both files end up in the batch.
    QFile::copy(first, second);
    finish(model->importPdfs({first, second}));

    const OnboardingDraft& draft = model->draft();
    ASSERT_EQ(draft.materialBatch().size(), 2);
    // Each copy lies in a folder of its own, which keeps the second file from overwriting the
    // first.
    EXPECT_NE(draft.materialBatch()[0].localURL, draft.materialBatch()[1].localURL);
    EXPECT_EQ(draft.materialBatch()[0].byteCount, 2048);
    EXPECT_EQ(stagedFiles(), (QStringList{"Cell Biology.pdf", "Cell Biology.pdf"}));
    EXPECT_TRUE(draft.studyOptionSelections.isEmpty());
    // Two files give one schedule, named after the file name without its suffix.
    ASSERT_EQ(draft.courseSchedules.size(), 1);
    EXPECT_EQ(draft.courseSchedules.first().subjectName, QStringLiteral("Cell Biology"));
    EXPECT_TRUE(draft.upcomingExams().isEmpty());
    EXPECT_EQ(draft.reviewStartDate, std::nullopt);
    EXPECT_EQ(draft.identityGoalDate, std::nullopt);
    EXPECT_FALSE(draft.readingScheduleConfirmed);
    EXPECT_TRUE(draft.aiStudyPlannerEnabled);
    // The transfer run followed: the subject is named after the schedule and both files went up.
    EXPECT_EQ(onboarding->log.count(QStringLiteral("createSubject Cell Biology")), 1);
    EXPECT_EQ(draft.firstUploadedSetId(), QStringLiteral("set-1"));
    EXPECT_TRUE(draft.materialBatch()[0].fileHash && draft.materialBatch()[1].fileHash);
    EXPECT_FALSE(model->isUploadingMaterials());
    // The stored draft must match the model after the transfers too, file hashes included;
    // otherwise a restart would lose the uploads' results.
    EXPECT_EQ(drafts->stored->materialBatch(), draft.materialBatch());
}

TEST_F(OnboardingImport, AnImportOverABatchDoesNothing)
{
    OnboardingDraft draft;
    draft.setMaterialBatch({stagedFile(QStringLiteral("Kept.pdf"))});
    drafts->stored = draft;
    const auto model = makeModel();
    finish(model->importPdfs({makePdf(QStringLiteral("Other.pdf"))}));
    ASSERT_EQ(model->draft().materialBatch().size(), 1);
    EXPECT_EQ(model->draft().materialBatch().first().fileName, QStringLiteral("Kept.pdf"));
    // The refused import starts no transfer for the kept file either.
    EXPECT_EQ(uploads->log.calls(), QStringList{});
}

class OnboardingUpload : public OnboardingFlowTest {
protected:
    // Sets the draft directly on the model, without the store. The set id is already there, so the
    // transfers go to set-1 and no subject has to be created first.
    std::unique_ptr<Model> withBatch(QList<OnboardingMaterialFile> batch)
    {
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(QStringLiteral("set-1"));
        draft.setMaterialBatch(std::move(batch));
        model->setDraft(draft);
        return model;
    }
    // Not yet part of the dependencies. A test that wants the coordinator assigns it before
    // withBatch(); without that the model runs with none.
    std::shared_ptr<FakeDurableUploads> durable = std::make_shared<FakeDurableUploads>();
};

TEST_F(OnboardingUpload, ARefusedDurableUploadIsLoggedOnceAndSentDirectlyWithThePlanIntent)
{
    // The refusal comes as an exception from enqueue, and the transfer must answer it by sending
    // the file directly.
    durable->onEnqueue = [] { throw DurableUploadNotAdmitted(); };
    dependencies.durableUploads = durable;
    FeatureLogEvents log;
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf"))});
    finish(model->transferMaterials());
    const auto& file = model->draft().materialBatch().first();
    // The draft, the durable attempt and the direct upload must all carry this one request id, so
    // the fallback counts as the same request and not as a new one.
    ASSERT_TRUE(file.requestId);
    EXPECT_EQ(uploads->log.calls(), QStringList{QStringLiteral("uploadWithIntent set-1 a.pdf ") + *file.requestId});
    EXPECT_EQ(log.count(QStringLiteral("onboarding.durable.not-admitted")), 1);
    EXPECT_EQ(durable->lastIntent(), UploadIntent::onboardingPlan(*file.requestId));
    EXPECT_EQ(file.fileHash, QStringLiteral("hash-a.pdf"));
}

TEST_F(OnboardingUpload, WithoutACoordinatorTheFileGoesDirectlyWithoutALogLine)
{
    FeatureLogEvents log;
    const auto model = withBatch({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf"))});
    finish(model->transferMaterials());
    const QStringList calls = uploads->log.calls();
    ASSERT_EQ(calls.size(), 2);
    // Compares the start of the entry, because the request id that follows the name is not known
    // beforehand.
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("uploadWithIntent set-1 a.pdf ")));
    // Only the first file gets a request id.
    EXPECT_EQ(calls[1], QStringLiteral("upload set-1 b.pdf"));
    // Having no coordinator is a normal setup, unlike a coordinator that refuses, so nothing is
    // logged.
    EXPECT_EQ(log.count(QStringLiteral("onboarding.durable.not-admitted")), 0);
}

TEST_F(OnboardingUpload, ProgressAfterTheHashIsIgnored)
{
    const OnboardingMaterialFile unsent = stagedFile(QStringLiteral("a.pdf"));
    const OnboardingMaterialFile sent = stagedFile(QStringLiteral("b.pdf"), QStringLiteral("hb"));
    const auto model = withBatch({unsent, sent});
    model->materialProgressHandler(unsent.id)(5, 9);
    model->materialProgressHandler(sent.id)(5, 9);
    // The reports reach the model through the event loop. Both were made before this pass, so a
    // missing entry for the sent file means it was ignored, not that it is late.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->materialTelemetry().keys(), QList<QUuid>{unsent.id});
    EXPECT_EQ(model->materialTelemetry().value(unsent.id).sent, 5);
    EXPECT_EQ(model->materialTelemetry().value(unsent.id).measuredAt, clock->now());
}

// The byte counts are fixed at 4 of 9 in every phase, which is where the "4/9" reports come from.
// The upload id is the file's id, and that ties a snapshot to its file. Without a hash argument
// even an accepted snapshot carries none.
DurableUploadSnapshot snapshot(const OnboardingMaterialFile& file, DurableUploadPhase phase, std::optional<QString> hash = {},
                               std::optional<QString> message = {})
{
    return DurableUploadSnapshot{.uploadId = file.id, .setId = QStringLiteral("set-1"), .fileName = file.fileName,
                                 .totalBytes = 9, .confirmedBytes = 4, .phase = phase, .message = std::move(message),
                                 .fileHash = std::move(hash)};
}

TEST_F(OnboardingUpload, TheDurableWaiterFollowsTheSnapshotsOfItsFile)
{
    const OnboardingMaterialFile file = stagedFile(QStringLiteral("a.pdf"));
    CallLog progress;
    // Runs on a thread of its own because awaitDurableUpload blocks until the upload ends, while
    // this thread has to publish the snapshots it waits for.
    auto wait = std::async(std::launch::async, [&] {
        return OnboardingMaterialFiles::awaitDurableUpload(*durable, QStringLiteral("set-1"), file, [&](qint64 sent, qint64 total) {
            progress.add(QStringLiteral("%1/%2").arg(sent).arg(total));
        });
    });
    // The waiter must be subscribed before anything is published, or it could miss the snapshots
    // below.
    ASSERT_TRUE(processEventsUntil([&] { return durable->log.count(QStringLiteral("subscribe")) == 1; }));
    // Another file's snapshot, accepted and with hash x, must not end the wait. Neither must an
    // accepted snapshot of the right file without a hash; the one with h1 does, so h1 is the
    // result.
    durable->publish({snapshot(stagedFile(QStringLiteral("other.pdf")), DurableUploadPhase::accepted, QStringLiteral("x"))});
    durable->publish({snapshot(file, DurableUploadPhase::transferring)});
    durable->publish({snapshot(file, DurableUploadPhase::accepted)});
    durable->publish({snapshot(file, DurableUploadPhase::accepted, QStringLiteral("h1"))});
    // A wait of zero seconds just asks for the state, so events keep being processed. get()
    // follows once the result is there and cannot block.
    ASSERT_TRUE(processEventsUntil([&] { return wait.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(wait.get(), (UploadedPdf{.fileHash = QStringLiteral("h1"), .fileName = QStringLiteral("a.pdf")}));
    EXPECT_EQ(durable->log.count(QStringLiteral("enqueue set-1 a.pdf")), 1);
    // Called without an intent, the waiter passes a default one, unlike the plan intent that
    // transferMaterials() sends.
    EXPECT_EQ(durable->lastIntent(), UploadIntent{});
    // The initial list, then one report per snapshot of the file.
    EXPECT_EQ(progress.calls(), (QStringList{"4/9", "4/9", "4/9"}));

    // Known already: reconciled, not queued again; a block without its reason says so.
    durable->publish({snapshot(file, DurableUploadPhase::queued)});
    auto blocked = std::async(std::launch::async, [&] {
        // No progress callback this time: the waiter has to manage without one.
        return OnboardingMaterialFiles::awaitDurableUpload(*durable, QStringLiteral("set-1"), file, {});
    });
    ASSERT_TRUE(processEventsUntil([&] { return durable->log.count(QStringLiteral("subscribe")) == 2; }));
    durable->publish({snapshot(file, DurableUploadPhase::blocked)});
    ASSERT_TRUE(processEventsUntil([&] { return blocked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    try {
        // get() throws again on this thread what the waiter threw on its own. Reaching the next
        // line means the blocked upload was taken for a success.
        blocked.get();
        ADD_FAILURE() << "a blocked upload fails";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
        EXPECT_EQ(error.text(), QStringLiteral("This upload stopped. Try again."));
    }
    // The log covers both waits. One enqueue in total is the one from the first wait, so the
    // second call reconciled the known upload and queued nothing.
    EXPECT_EQ(durable->log.count(QStringLiteral("reconcile")), 1);
    EXPECT_EQ(durable->log.count(QStringLiteral("enqueue")), 1);
}

} // namespace
