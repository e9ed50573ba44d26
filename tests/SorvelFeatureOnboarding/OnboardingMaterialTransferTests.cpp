#include "OnboardingFlowFixture.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"
#include "support/HeldCall.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <memory>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Builds models whose draft is set directly, so a test can start from a batch without going
// through the file picker.
class OnboardingTransfer : public OnboardingFlowTest {
protected:
    // The default set id means the run already has a subject to send to; passing std::nullopt
    // makes the run create one first. The schedules feed the curriculum guess and are empty unless
    // a test needs that guess.
    std::unique_ptr<Model> withDraft(QList<OnboardingMaterialFile> batch, std::optional<QString> setId = QStringLiteral("set-1"),
                                     QList<OnboardingSubjectSchedule> schedules = {})
    {
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(std::move(setId));
        draft.setMaterialBatch(std::move(batch));
        draft.courseSchedules = std::move(schedules);
        model->setDraft(draft);
        return model;
    }
    // The log covers the whole test, so compare against an earlier count when more than one run
    // has polled.
    qsizetype identityFetches() const { return onboarding->log.count(QStringLiteral("identity")); }
};

TEST_F(OnboardingTransfer, AnEmptyBatchChangesNothing)
{
    const auto model = withDraft({});
    finish(model->transferMaterials());
    EXPECT_FALSE(model->isUploadingMaterials());
    // Not even the identity poll may go out: an empty batch has to return before it reaches the
    // server.
    EXPECT_TRUE(onboarding->log.calls().isEmpty());
    EXPECT_EQ(model->materialTransferRate(), std::nullopt);
    EXPECT_EQ(model->totalSentBytes(), 0);
}

TEST_F(OnboardingTransfer, ASecondRunReturnsAndLeavesTheFirstAlone)
{
    Gate gate;
    // Progress is reported before the gate, so the model has telemetry to show while the upload is
    // still held.
    uploads->onUpload = [&](const QString&, const std::optional<QString>&, const UploadProgressHandler& progress) {
        progress(3, 9);
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("h1"), .fileName = QStringLiteral("a.pdf")};
    };
    const auto model = withDraft({stagedFile(QStringLiteral("a.pdf"))});
    const TaskHandle first = model->transferMaterials();
    // Both conditions are needed: the call can be logged before its progress has reached the model
    // through the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1 && !model->materialTelemetry().isEmpty(); }));
    // This run has to end while the first is still held at the gate. A sent count that stays at 3
    // shows that the second call did not reset the telemetry.
    finish(model->transferMaterials());
    EXPECT_TRUE(model->isUploadingMaterials());
    EXPECT_EQ(model->materialTelemetry().first().sent, 3);
    gate.open();
    finish(first);
    EXPECT_EQ(uploads->log.calls().size(), 1);
    EXPECT_FALSE(model->isUploadingMaterials());
}

TEST_F(OnboardingTransfer, ASentBatchOnlyPollsAndGuessesTheCurriculum)
{
    struct Case {
        const char* name;
        double confidence;
        std::optional<QString> applied;
    };
    // The threshold is inclusive: 0.9 applies cur-1, while 0.89 leaves the inferred id empty.
    for (const Case& c : {Case{"atThreshold", 0.9, QStringLiteral("cur-1")}, Case{"below", 0.89, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        onboarding->onResolve = [&](const QString&) {
            OnboardingCurriculumMatch match;
            match.curriculum.id = QStringLiteral("cur-1");
            match.curriculum.displayName = QStringLiteral("Biology");
            match.confidence = c.confidence;
            OnboardingCurriculumResolution resolution;
            resolution.autoMatch = match;
            return resolution;
        };
        OnboardingMaterialFile sent = stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"));
        // The name has 250 characters and the request may carry 200, so the expected query is the
        // 150 a's followed by the first 50 b's. The two letters show that the cut is made at the
        // end.
        const QString longName = QString(150, u'a') + QString(100, u'b');
        const auto model = withDraft({sent}, QStringLiteral("set-1"), {OnboardingSubjectSchedule::manual(longName, {})});
        // Puts a request id on a file that already has its hash. The run skips that file, so it
        // must not give it a new id either.
        model->setDraft([&] {
            OnboardingDraft draft = model->draft();
            QList<OnboardingMaterialFile> batch = draft.materialBatch();
            batch.first().requestId = QStringLiteral("kept");
            draft.setMaterialBatch(batch);
            return draft;
        }());
        // Both cases share one log, so the second starts with the polls of the first already in
        // it. Only a rise above this count proves that the current run polled.
        const qsizetype fetchesBefore = identityFetches();
        finish(model->transferMaterials());
        EXPECT_TRUE(uploads->log.calls().isEmpty());
        EXPECT_EQ(model->draft().materialBatch().first().requestId, QStringLiteral("kept"));
        EXPECT_EQ(onboarding->log.calls().filter(QStringLiteral("resolve ")).last(), QStringLiteral("resolve ") + longName.left(200));
        // The inference is stored in both cases, so a match below the threshold is still known;
        // only the applied id depends on the confidence.
        EXPECT_TRUE(model->draft().curriculumInference);
        EXPECT_EQ(model->draft().inferredCurriculumId, c.applied);
        // The poll may start after the transfer itself has finished, hence a wait rather than a
        // direct check.
        EXPECT_TRUE(processEventsUntil([&] { return identityFetches() > fetchesBefore; }));
    }
}

TEST_F(OnboardingTransfer, TheFirstSubjectIsNamedAfterTheFirstFileWithoutASchedule)
{
    // With neither a set id nor a schedule, the only name at hand is the file's, and it is used
    // with its extension.
    const auto model = withDraft({stagedFile(QStringLiteral("Chapter 1.pdf"))}, std::nullopt);
    finish(model->transferMaterials());
    EXPECT_EQ(onboarding->log.calls().first(), QStringLiteral("createSubject Chapter 1.pdf"));
    EXPECT_EQ(model->draft().firstUploadedSetId(), QStringLiteral("set-1"));

    onboarding->onCreateSubject = [](const QString&) -> QString { throw SorvelError::validation(QStringLiteral("No more subjects.")); };
    const auto refused = withDraft({stagedFile(QStringLiteral("Chapter 1.pdf"))}, std::nullopt);
    finish(refused->transferMaterials());
    // The text of a validation error reaches the learner unchanged.
    EXPECT_EQ(refused->preparationError(), QStringLiteral("No more subjects."));
    EXPECT_FALSE(refused->isUploadingMaterials());
    // The single upload belongs to the first model; the refused one had no subject to send to.
    EXPECT_EQ(uploads->log.calls().size(), 1);
}

TEST_F(OnboardingTransfer, OneFailedFileDoesNotStopTheOthersButHoldsThePoll)
{
    // b.pdf fails after reporting 4 bytes, so the failed row has a partial count to keep.
    uploads->onUpload = [](const QString& path, const std::optional<QString>&, const UploadProgressHandler& progress) {
        const QString name = QFileInfo(path).fileName();
        if (name == QLatin1String("b.pdf")) {
            progress(4, 9);
            throw SorvelError::network(QStringLiteral("reset"));
        }
        return UploadedPdf{.fileHash = QStringLiteral("hash-") + name, .fileName = name};
    };
    // The failing file stands in the middle, so the hash on c.pdf proves that the run went on
    // after it. The schedule gives the curriculum guess a name to work with; without one, the
    // missing resolve call further down would prove little.
    const auto model = withDraft({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf")), stagedFile(QStringLiteral("c.pdf"))},
                                 QStringLiteral("set-1"), {OnboardingSubjectSchedule::manual(QStringLiteral("Bio"), {})});
    finish(model->transferMaterials());
    const auto batch = model->draft().materialBatch();
    EXPECT_EQ(batch[0].fileHash, QStringLiteral("hash-a.pdf"));
    EXPECT_EQ(batch[1].fileHash, std::nullopt);
    EXPECT_EQ(batch[2].fileHash, QStringLiteral("hash-c.pdf"));
    // The session remembers the hashes accepted in this run, and a failed file adds none.
    EXPECT_EQ(model->materialSession().accepted, (QSet<QString>{"hash-a.pdf", "hash-c.pdf"}));
    // One unsent file is enough to hold back both the poll and the curriculum guess, although two
    // files did arrive.
    EXPECT_EQ(identityFetches(), 0);
    EXPECT_EQ(onboarding->log.count(QStringLiteral("resolve")), 0);
    EXPECT_FALSE(model->isUploadingMaterials());
    const MaterialPreparationStatus row = model->materialRowStatus(batch[1]);
    EXPECT_TRUE(row.failed);
    EXPECT_EQ(row.detail, QStringLiteral("Transfer failed. Retry or replace this file."));
    // Comparing the whole status also pins the 4 bytes reached before the failure and a total
    // taken from the file's own byteCount.
    EXPECT_EQ(row, MaterialPreparationStatus::transferring(MaterialPreparationStep::State::failed, 4, batch[1].byteCount,
                                                           QStringLiteral("Transfer failed. Retry or replace this file."),
                                                           std::nullopt, true));
    EXPECT_TRUE(model->materialErrors().contains(batch[1].id));

    // The next run clears the error only at the file's turn; the telemetry goes at its start.
    Gate gate;
    uploads->onUpload = [&](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) {
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("hash-b"), .fileName = QFileInfo(path).fileName()};
    };
    const TaskHandle retry = model->transferMaterials();
    // Three uploads came from the first run and one from this one, so the two accepted files are
    // not sent again.
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 4; }));
    // The upload is still held here, so the error went when the file's turn came and not because
    // the upload succeeded.
    EXPECT_FALSE(model->materialErrors().contains(batch[1].id));
    gate.open();
    finish(retry);
    EXPECT_EQ(model->draft().materialBatch()[1].fileHash, QStringLiteral("hash-b"));
}

TEST_F(OnboardingTransfer, ACancelledFileStopsTheRun)
{
    Gate gate;
    // The cancellation check comes after the gate, so a cancel made while the upload is held takes
    // effect as soon as the gate opens, before any hash is returned.
    uploads->onUpload = [&](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) -> UploadedPdf {
        gate.pass();
        checkCancellation();
        return UploadedPdf{.fileHash = QStringLiteral("hash-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
    };
    const auto model = withDraft({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf"))});
    const TaskHandle run = model->transferMaterials();
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1; }));
    // Cancelling has to come before opening the gate, or the upload could finish and record its
    // hash first.
    model->cancelMaterialTransfer();
    gate.open();
    finish(run);
    // b.pdf never starts. A failed file lets the run go on, but a cancelled one ends it.
    EXPECT_EQ(uploads->log.calls().size(), 1);
    EXPECT_EQ(model->draft().materialBatch()[0].fileHash, std::nullopt);
    // The cancelled file keeps an error on its row, as a failed one does, and stays without a
    // hash.
    EXPECT_TRUE(model->materialErrors().contains(model->draft().materialBatch()[0].id));
    EXPECT_FALSE(model->isUploadingMaterials());
}

// The learner closes onboarding while a file is on its way: what the server then accepts is in the
// stored draft, so the next start does not send it again; the run stops before the next file.
TEST_F(OnboardingTransfer, AFileTheServerAcceptsAfterTheScreenWentIsRecordedInTheDraft)
{
    Gate gate;
    uploads->onUpload = [&](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) {
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("hash-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
    };
    OnboardingDraft draft;
    draft.setFirstUploadedSetId(QStringLiteral("set-1"));
    draft.setMaterialBatch({stagedFile(QStringLiteral("a.pdf")), stagedFile(QStringLiteral("b.pdf"))});
    // The draft goes into the store before the model is made, because here the model has to load
    // it and later write back to it.
    drafts->stored = draft;
    auto model = makeModel();
    model->transferMaterials();
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1; }));
    // The model goes while the upload is held, so the server's answer arrives when no screen is
    // left to take it.
    model.reset();
    gate.open();

    ASSERT_TRUE(processEventsUntil([&] { return drafts->stored && drafts->stored->materialBatch()[0].fileHash; }));
    EXPECT_EQ(drafts->stored->materialBatch()[0].fileHash, QStringLiteral("hash-a.pdf"));
    EXPECT_EQ(drafts->stored->materialBatch()[1].fileHash, std::nullopt);
    // Gives a wrongly started second upload the time to show up in the log before the calls are
    // counted.
    settleOrFail();
    EXPECT_EQ(uploads->log.calls().size(), 1);

    // The next start sends only the file the server does not have.
    const auto next = makeModel();
    // The gate is already open, so this upload passes straight through.
    finish(next->transferMaterials());
    ASSERT_EQ(uploads->log.calls().size(), 2);
    // The log still holds the first run's call at index 0, so index 1 is this run's only upload.
    EXPECT_EQ(uploads->log.calls()[1], QStringLiteral("upload set-1 b.pdf"));
    EXPECT_EQ(next->draft().materialBatch()[1].fileHash, QStringLiteral("hash-b.pdf"));
}

// A second screen opens over the same stored draft while the first one's upload is still out: the
// hash the released upload records stays in the stored draft over the second screen's older copy,
// which takes it too, so the file is not sent again.
TEST_F(OnboardingTransfer, AHashAReleasedUploadRecordedOutlivesASecondScreensOlderCopy)
{
    Gate gate;
    uploads->onUpload = [&](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) {
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("hash-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
    };
    OnboardingDraft draft;
    draft.setFirstUploadedSetId(QStringLiteral("set-1"));
    draft.setMaterialBatch({stagedFile(QStringLiteral("a.pdf"))});
    drafts->stored = draft;
    auto first = makeModel();
    first->transferMaterials();
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1; }));
    first.reset();
    const auto second = makeModel();
    // The second model must have loaded its draft before the hash exists; otherwise its copy would
    // not be the older one and the save below would prove nothing.
    ASSERT_EQ(second->draft().materialBatch()[0].fileHash, std::nullopt);
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return drafts->stored && drafts->stored->materialBatch()[0].fileHash; }));

    // This save writes from a copy without the hash. A plain overwrite would lose it, so the save
    // has to merge the stored hash and also bring it into the model's own draft.
    second->saveDraft();
    ASSERT_TRUE(drafts->stored);
    EXPECT_EQ(drafts->stored->materialBatch()[0].fileHash, QStringLiteral("hash-a.pdf"));
    EXPECT_EQ(second->draft().materialBatch()[0].fileHash, QStringLiteral("hash-a.pdf"));
    finish(second->transferMaterials());
    EXPECT_EQ(uploads->log.calls().size(), 1);
}

// The learner closes onboarding while the first subject is being made: the subject the server made
// is kept in the stored draft, so the next start sends the files to it instead of making another.
TEST_F(OnboardingTransfer, ASubjectMadeAfterTheScreenWentIsKeptInTheDraft)
{
    // Shared between the test and the callback, so the held call keeps it alive for as long as it
    // needs it.
    const auto held = std::make_shared<HeldCall>();
    onboarding->onCreateSubject = [held](const QString&) {
        held->hold();
        return QStringLiteral("set-9");
    };
    OnboardingDraft draft;
    // No set id is stored, so the run begins by creating a subject.
    draft.setMaterialBatch({stagedFile(QStringLiteral("a.pdf"))});
    drafts->stored = draft;
    auto model = makeModel();
    model->transferMaterials();
    ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() > 0; }));
    model.reset();
    // The release lands before the answer.
    settleOrFail(Settling::Held::work);
    held->answer();

    ASSERT_TRUE(processEventsUntil([&] { return drafts->stored && drafts->stored->firstUploadedSetId(); }));
    EXPECT_EQ(drafts->stored->firstUploadedSetId(), QStringLiteral("set-9"));
    // The subject is kept, but no file follows it, because the screen that started the run is
    // gone.
    EXPECT_TRUE(uploads->log.calls().isEmpty());

    const auto next = makeModel();
    finish(next->transferMaterials());
    // The count spans both runs, so one call means that the second run reused set-9.
    EXPECT_EQ(onboarding->log.count(QStringLiteral("createSubject")), 1);
    // The logged line ends with the request id, so the id sent with the file must be the one the
    // draft holds.
    EXPECT_EQ(uploads->log.calls(), QStringList{QStringLiteral("uploadWithIntent set-9 a.pdf ") + *next->draft().materialBatch()[0].requestId});
}

TEST_F(OnboardingTransfer, RowsBytesAndRate)
{
    OnboardingMaterialFile unsent = stagedFile(QStringLiteral("a.pdf"));
    unsent.byteCount = 100;
    OnboardingMaterialFile sent = stagedFile(QStringLiteral("b.pdf"), QStringLiteral("hb"));
    sent.byteCount = 50;
    OnboardingMaterialFile justSent = stagedFile(QStringLiteral("c.pdf"), QStringLiteral("hc"));
    justSent.byteCount = 10;
    const auto model = withDraft({unsent, sent, justSent});
    // Only files with a hash count before a run: 50 + 10 = 60, and the unsent 100 adds nothing.
    EXPECT_EQ(model->totalSentBytes(), 60);
    // The server's list has not been loaded yet, so a missing file cannot be told from one not yet
    // looked up.
    EXPECT_FALSE(model->isRemovedFromSubject(sent));

    Gate gate;
    uploads->onUpload = [&](const QString&, const std::optional<QString>&, const UploadProgressHandler& progress) {
        progress(250, 100); // more than the file: counted up to its size
        gate.pass();
        return UploadedPdf{.fileHash = QStringLiteral("ha"), .fileName = QStringLiteral("a.pdf")};
    };
    const TaskHandle run = model->transferMaterials();
    ASSERT_TRUE(processEventsUntil([&] { return uploads->log.calls().size() == 1 && !model->materialTelemetry().isEmpty(); }));
    // The reported 250 is cut to the file's 100 bytes, and the 60 sent earlier make it 160.
    EXPECT_EQ(model->totalSentBytes(), 160);
    EXPECT_EQ(model->materialTransferRate(), std::nullopt); // no time has passed
    // The test's own clock decides the elapsed time, so the rate comes out exact: 80 bytes over 4
    // seconds is 20.0. The 60 bytes sent before this run do not count towards it.
    clock->advance(std::chrono::seconds(4));
    model->materialProgressHandler(unsent.id)(80, 100);
    // Lets a queued progress report reach the model before the rate is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->materialTransferRate(), 20.0);
    gate.open();
    finish(run);
    EXPECT_EQ(model->materialTransferRate(), std::nullopt); // the run is over and every file sent

    // Files the server list lacks read as removed once it was loaded, except those this session sent.
    SetFile record = readyRecord(QStringLiteral("hc"));
    // The server now lists only hc, so both ha and hb are missing from it.
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(::testing::_)).WillByDefault(::testing::Return(QList<SetFile>{record}));
    finish(model->refreshPreparation());
    // hb was sent before this session and is not listed, so it reads as removed. ha is not listed
    // either, but this session sent it, and the server's list may lag behind; hc is listed.
    EXPECT_TRUE(model->isRemovedFromSubject(model->draft().materialBatch()[1]));
    EXPECT_TRUE(model->materialRowStatus(model->draft().materialBatch()[1]).removedFromSubject);
    EXPECT_FALSE(model->isRemovedFromSubject(model->draft().materialBatch()[0]));
    EXPECT_FALSE(model->isRemovedFromSubject(model->draft().materialBatch()[2]));
}

TEST_F(OnboardingTransfer, ARetryOfPreparationClearsTheErrorOrTellsWhy)
{
    const OnboardingMaterialFile sent = stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"));
    const auto model = withDraft({sent});
    // The refusal's own text becomes the row's error, and the retry after it has to clear that
    // error.
    uploads->onRetry = [](const QString&) { throw SorvelError::validation(QStringLiteral("Retry later.")); };
    finish(model->retryPreparation(sent));
    EXPECT_EQ(model->materialErrors().value(sent.id), QStringLiteral("Retry later."));
    uploads->onRetry = [](const QString&) {};
    finish(model->retryPreparation(sent));
    EXPECT_FALSE(model->materialErrors().contains(sent.id));
    // Both attempts name the same set and hash, so a refused retry does not keep the next one from
    // going out.
    EXPECT_EQ(uploads->log.count(QStringLiteral("retry set-1 h1")), 2);
    // Retrying also leads to a read of the set's files, so the row can show the new state.
    EXPECT_TRUE(model->materialSession().filesLoaded);
}

} // namespace
