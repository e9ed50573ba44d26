// The upload view model over gmock repositories, an in-memory durable coordinator, the manual clock
// and real files in a temporary folder: intake and hand-off, the in-app run, the saved session,
// the preparation monitor and the warm-up quizzes.
#include "UploadFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "support/FileSizeLimit.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <mutex>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
namespace upload_view_model_tests {

using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;
using State = UploadItem::State;
using Phase = DurableUploadPhase;

// The subject id the set-file, document and quiz stubs are keyed on. A model that asked for
// another id would miss those stubs and get gmock's default answer instead.
const QString S1 = QStringLiteral("s1");

namespace {

// Stands in for the server's answer. The hash comes from the first letter of the file name alone,
// so "a.pdf" gives hashOf('a') while "b.pdf" and "big.pdf" would share one hash. Tests whose files
// start with the same letter install a stub of their own. The path must end in a file name, since
// the first character is read unchecked.
UploadedPdf uploaded(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return UploadedPdf{.fileHash = hashOf(name.at(0).toLatin1()), .fileName = name};
}

class UploadModelTest : public ::testing::Test {
protected:
    // Defaults for every test in the fixture: both kinds of upload succeed, and the PDF one
    // reports progress once before it returns. A test changes the outcome with its own ON_CALL,
    // because gmock uses the matching ON_CALL that was set last.
    void SetUp() override
    {
        ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto& progress) {
            progress(10, 20);
            return uploaded(path);
        }));
        ON_CALL(*kit.uploads, importAnki(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto&) {
            return uploaded(path);
        }));
    }

    // Waits until at least count items are listed and none is uploading or waiting; failed items
    // count as settled. The count matters after addFiles, when the list may still be empty and
    // would look finished. With the items already listed it proves nothing, so after a retry the
    // wait relies on the model having marked the item or the run at once.
    bool settles(qsizetype count = 1)
    {
        return processEventsUntil([&] {
            return model->items().size() >= count && !model->isUploading() && !hasState(State::uploading) &&
                   !hasState(State::waiting);
        });
    }
    bool hasState(State state) const
    {
        return std::any_of(model->items().cbegin(), model->items().cend(), [&](const UploadItem& i) { return i.state == state; });
    }
    // Returns the first listed item of that name, or null when there is none, so waiting
    // conditions test the result before reading its state. The pointer looks into the model's
    // list: call again after events have run instead of keeping it.
    const UploadItem* named(const QString& name) const
    {
        for (const UploadItem& item : model->items())
            if (item.fileName() == name)
                return &item;
        return nullptr;
    }
    // One more monitor pass: the next 3 s wait, then the clock moved past it.
    void nextPass()
    {
        // The flow reaches its wait only after its last step ran on this thread.
        ASSERT_TRUE(processEventsUntil([&] { return kit.clock->sleeperCount() >= 1; }));
        // The step equals the monitor's wait, so one call releases one pass. A failed ASSERT above
        // leaves only this helper, not the calling test: the clock then stays put and the test
        // carries on to its own next check.
        kit.clock->advance(std::chrono::seconds(3));
    }

    // Declared before the model so that it is destroyed after it; the model uses the kit's fakes
    // and clock for as long as it lives.
    UploadModelKit kit;
    std::unique_ptr<UploadViewModel> model;
};

} // namespace

TEST_F(UploadModelTest, TheInAppRunSendsOneAfterAnotherAndRecordsEachOutcome)
{
    // The refusal sits in the middle of the batch on purpose: c.pdf succeeding after it shows that
    // one failure does not end the run, and that the last success, not the last file, gives
    // uploadedFileName.
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto&) -> UploadedPdf {
        if (path.endsWith("b.pdf"))
            throw SorvelError::validation("The server refused b.pdf.");
        return uploaded(path);
    }));
    model = kit.make();
    model->addFiles({kit.pick("a.pdf"), kit.pick("b.pdf"), kit.pick("c.pdf")}, UploadSourceKind::pdf);
    ASSERT_TRUE(settles(3));
    EXPECT_EQ(named("a.pdf")->state, State::succeeded);
    EXPECT_EQ(named("b.pdf")->state, State::failed);
    EXPECT_EQ(named("b.pdf")->message, "The server refused b.pdf.");
    EXPECT_EQ(named("c.pdf")->state, State::succeeded);
    EXPECT_EQ(model->errorMessage(), "The server refused b.pdf.");
    EXPECT_EQ(model->uploadedFileName(), "c.pdf") << "the last success";
    EXPECT_EQ(named("a.pdf")->byteCount, 1000);
    const auto copies = kit.copies();
    // Three files were sent but only a.pdf and c.pdf succeeded, so two local copies are made. Each
    // entry pairs the path copied from with the hash the server gave.
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies[0].second, hashOf('a'));
    // The copies were taken from the staged files beside the saved session; once sent and kept for
    // the reader they go, while the failed one stays to be sent again.
    EXPECT_TRUE(copies[0].first.startsWith(QFileInfo(kit.statePath()).absolutePath()));
    // The staged file is removed some time after the item is marked as succeeded, so this has to
    // wait for events, while the check on b.pdf can follow directly.
    EXPECT_TRUE(processEventsUntil([&] { return !QFile::exists(named("a.pdf")->path()); }));
    EXPECT_TRUE(QFile::exists(named("b.pdf")->path()));

    const auto saved = UploadSavedSession::read(kit.statePath());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->files.size(), 3);
    EXPECT_EQ(saved->files[0].fileHash, hashOf('a'));
    // A file that was not sent is saved without a hash, which tells it apart from the finished
    // ones in the saved list.
    EXPECT_EQ(saved->files[1].fileHash, std::nullopt);

    // Retry sends the failed one again.
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto&) {
        return uploaded(path);
    }));
    model->retryFailedFiles();
    ASSERT_TRUE(settles());
    EXPECT_EQ(named("b.pdf")->state, State::succeeded);
    EXPECT_EQ(named("b.pdf")->message, std::nullopt);
}

TEST_F(UploadModelTest, PausingARunningTransferFailsItAndIgnoresLateProgress)
{
    // The stub blocks until it is cancelled while the test goes on handling events, so the two run
    // on different threads and the flag must be atomic. The handler is held by a shared pointer
    // captured by value, so the callback stored in it can still be called after the upload has
    // ended.
    std::atomic<bool> entered = false;
    auto handler = std::make_shared<UploadProgressHandler>();
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([&, handler](const QString&, const QString&, const UploadProgressHandler& progress) -> UploadedPdf {
        *handler = progress;
        progress(100, 1000);
        entered = true;
        // Cancellation is cooperative: the stub has to ask for it. Without this loop the upload
        // would end by itself and the pause would have nothing to stop.
        while (!isCancelled())
            QThread::msleep(1);
        throw CancellationError();
    }));
    model = kit.make();
    model->addFiles({kit.pick("big.pdf")}, UploadSourceKind::pdf);
    // The flag alone is not enough. It is set on the upload's side, while the progress reaches the
    // item only as events are handled, so the wait also asks for the item and its transfer before
    // they are read.
    ASSERT_TRUE(processEventsUntil([&] { return entered && named("big.pdf") && named("big.pdf")->transfer; }));
    EXPECT_EQ(named("big.pdf")->state, State::uploading);
    EXPECT_EQ(named("big.pdf")->transfer->sent, 100);
    model->pauseTransfer(named("big.pdf")->id);
    ASSERT_TRUE(settles());
    EXPECT_EQ(named("big.pdf")->state, State::failed);
    EXPECT_EQ(named("big.pdf")->message, FeatureLog::userMessage(CancellationError()));

    (*handler)(900, 1000);
    // Gives a progress report that was posted to this thread the chance to arrive. Without it the
    // check below could pass simply because the late 900 had not been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(named("big.pdf")->transfer->sent, 100) << "progress after the outcome changes nothing";
}

TEST_F(UploadModelTest, PausingAWaitingItemKeepsItPausedAcrossARestart)
{
    {
        UploadItem waiting;
        waiting.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
        waiting.url = kit.pick("w.pdf");
        // Saved as failed and with no message. The sentence checked below is therefore supplied
        // when the list is restored, not carried over in the file.
        waiting.state = State::failed;
        // The file must exist before the model is made: the items are expected right after
        // construction, with no events handled in between.
        UploadSavedSession::of({waiting}, {}).write(kit.statePath());
    }
    model = kit.make();
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items()[0].message, "Transfer paused. Retry this file.");
    model->pauseTransfer(model->items()[0].id);
    EXPECT_EQ(model->items()[0].state, State::failed) << "a failed item is not paused again";
}

TEST_F(UploadModelTest, DurableHandOffTakesPdfsAndDecksAndLeavesTheRest)
{
    model = kit.make(true);
    // No source kind is given here, so each file is judged by itself: the PDF goes out with the
    // default intent, the .apkg with the deck intent, and the .txt becomes a failed item without
    // reaching the coordinator.
    model->stageFiles({kit.pick("a.pdf"), kit.pick("b.apkg"), kit.pick("c.txt")});
    ASSERT_TRUE(processEventsUntil([&] { return named("c.txt") && named("c.txt")->state == State::failed; }));
    const auto enqueued = kit.durable->enqueuedUploads();
    ASSERT_EQ(enqueued.size(), 2);
    EXPECT_TRUE(enqueued[0].first.endsWith("a.pdf"));
    EXPECT_EQ(enqueued[0].second, UploadIntent{});
    EXPECT_TRUE(enqueued[1].first.endsWith("b.apkg"));
    EXPECT_EQ(enqueued[1].second.sourceKind, UploadIntent::SourceKind::deck);
    EXPECT_EQ(model->items().size(), 1) << "handed-over files come back through the snapshots";
    EXPECT_EQ(named("c.txt")->message, "Choose a PDF or Anki deck (.apkg).");
}

TEST_F(UploadModelTest, AFileTheServerDoesNotAdmitGoesThroughTheApp)
{
    // Two kinds of refusal with different results. "Not admitted" sends a.pdf through the in-app
    // upload, while any other error, as for c.pdf, only reports its sentence. b.pdf is accepted,
    // so a.pdf is the one item left in the list.
    kit.durable->refusals.append({QStringLiteral("a.pdf"), std::make_exception_ptr(DurableUploadNotAdmitted())});
    kit.durable->refusals.append({QStringLiteral("c.pdf"), std::make_exception_ptr(SorvelError::validation("Storage is full."))});
    // The path matcher also guards the other two files: once an expectation exists for uploadPdf,
    // a call with b.pdf or c.pdf matches nothing and fails the test. The answer still comes from
    // the fixture's default.
    EXPECT_CALL(*kit.uploads, uploadPdf(_, ::testing::Truly([](const QString& path) { return path.endsWith("a.pdf"); }), _)).Times(1);
    model = kit.make(true);
    model->addFiles({kit.pick("a.pdf"), kit.pick("b.pdf"), kit.pick("c.pdf")}, UploadSourceKind::pdf);
    // The coordinator counts refused attempts too, so three means the whole batch was offered.
    // Waiting for a.pdf as well keeps the test from going on between the refusal and the start of
    // the in-app run.
    ASSERT_TRUE(processEventsUntil([&] { return kit.durable->enqueuedUploads().size() == 3 && named("a.pdf") && !model->isUploading(); }));
    ASSERT_TRUE(settles());
    EXPECT_EQ(model->items().size(), 1);
    EXPECT_EQ(named("a.pdf")->state, State::succeeded);
    EXPECT_EQ(model->errorMessage(), std::nullopt) << "the run clears the hand-off's sentence when it starts";
}

TEST_F(UploadModelTest, AcceptedDurableUploadsAreHandledOnce)
{
    model = kit.make(true);
    model->surfaceDidAppear();
    const QUuid pdfId = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000aa"));
    const QUuid deckId = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000bb"));
    DurableUploadSnapshot pdf = snapshot(pdfId, Phase::accepted);
    pdf.fileHash = hashOf('e');
    pdf.sourceURL = kit.pick("notes.pdf").toLocalFile();
    DurableUploadSnapshot deck = snapshot(deckId, Phase::accepted);
    deck.fileName = "deck.apkg";
    deck.fileHash = hashOf('d');
    deck.sourceURL = kit.pick("deck.apkg").toLocalFile();
    // The PDF is published twice, first alone and then beside the deck, as a snapshot list repeats
    // what it already held. The second time must not make another local copy.
    kit.durable->publish({pdf});
    kit.durable->publish({pdf, deck});
    ASSERT_TRUE(processEventsUntil([&] { return kit.copies().size() == 1; }));
    // The wait above ends at the first copy; handling events once more lets a wrong second one
    // show up before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(kit.copies().size(), 1) << "one local copy, none for the deck";
    EXPECT_EQ(model->uploadedFileName(), "deck.apkg");
    EXPECT_EQ(model->items().size(), 2);

    model->dismissResult(model->items()[0].id);
    // Dismissing an accepted upload does two things: it asks the coordinator to remove it by id,
    // which happens later and is waited for, and it records the file's hash, not the id, among the
    // dismissed keys.
    EXPECT_TRUE(processEventsUntil([&] { return kit.durable->calls().contains("remove " + pdfId.toString(QUuid::WithoutBraces)); }));
    EXPECT_EQ(model->items().size(), 1);
    EXPECT_TRUE(model->dismissed().contains(hashOf('e')));
}

TEST_F(UploadModelTest, SaveFailuresAreOneSentenceAndDismissalRecordsAnyKey)
{
    model = kit.make();
    // The key matches no item, yet it is recorded and saved. This first save also creates the
    // session file that the second half of the test removes.
    model->dismissItems("no-such-item");
    const auto saved = UploadSavedSession::read(kit.statePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dismissed, QList<QString>{"no-such-item"});

    ASSERT_TRUE(QFile::remove(kit.statePath()));
    // The file has to be removed first, since a folder cannot be made over it. A folder in its
    // place makes the write fail whatever rights the user running the test has, which a read-only
    // file would not ensure.
    ASSERT_TRUE(QDir().mkpath(kit.statePath())); // a folder where the file goes
    model->dismissItems("other");
    ASSERT_TRUE(model->preparationError());
    EXPECT_TRUE(model->preparationError()->startsWith("Upload recovery could not be saved: ")) << model->preparationError()->toStdString();
}

// A saved list that cannot be read (cut short, or of a newer release) is not replaced by the next
// save: it is kept aside under a name of its own, and logged.
TEST_F(UploadModelTest, AnUnreadableSavedSessionIsKeptAsideAndLogged)
{
    std::mutex mutex;
    QStringList logged;
    // The sink may be called from another thread, hence the mutex around the list.
    FeatureLog::setSink([&](const QString&, const QString& event, const QString&) {
        std::lock_guard lock(mutex);
        logged.append(event);
    });
    // Declared after the mutex and the list, so it runs before they are destroyed and the sink
    // never touches dead locals, even when an ASSERT leaves the test early.
    const auto stopLogging = qScopeGuard([] { FeatureLog::setSink(nullptr); });
    const QByteArray file = R"({"id":"00000000-0000-4000-8000-000000000001","fileName":"a.pdf","localURL":"file:///a.pdf","byteCount":1})";
    // The first text stops after the file object, leaving the array and the outer object open, so
    // it is not valid JSON. The second is complete JSON with a "hidden" list and is still treated
    // as unreadable. Neither may yield items, not even the well-formed one inside.
    for (const QByteArray& bytes : {QByteArray(R"({"files":[)" + file), QByteArray(R"({"files":[)" + file + R"(],"hidden":[]})")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kit.statePath()).path()));
        {
            QFile saved(kit.statePath());
            ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
            saved.write(bytes);
        }
        model = kit.make();
        EXPECT_TRUE(model->items().isEmpty());
        model->dismissItems("k");
        // The name carries the manual clock's time in UTC down to the millisecond, so the test can
        // work it out exactly.
        QFile aside(kit.statePath() + ".unreadable-" + kit.clock->now().toUTC().toString("yyyyMMdd'T'HHmmss.zzz'Z'"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << aside.fileName().toStdString();
        EXPECT_EQ(aside.readAll(), bytes);
        EXPECT_EQ(UploadSavedSession::read(kit.statePath())->dismissed, QList<QString>{"k"});
        // Moves the clock so that the second round's file gets another name; at the same instant
        // both would be kept aside under one name.
        kit.clock->advance(std::chrono::seconds(1));
    }
    // Flushing comes before the lock because the sink takes the same mutex: with the lock held, an
    // event still on its way could not be delivered.
    FeatureLog::flush();
    std::lock_guard lock(mutex);
    EXPECT_EQ(logged.count("upload.session.unreadable"), 2);
}

TEST_F(UploadModelTest, AFailedCopyStopsTheBatchButSavesWhatWasStaged)
{
    model = kit.make();
    // The copy of the second file finds the volume full.
    const QUrl large = kit.pick("gone.pdf", 3'000'000);
    const QUrl first = kit.pick("first.pdf");
    std::optional<FileSizeLimit> fullVolume;
    // Set only after both picks were written, since the 3,000,000-byte one would not fit either.
    // Under the limit of 2,000,000 bytes the small first file can be staged and the second cannot.
    // It is lifted again before the checks.
    fullVolume.emplace(2'000'000);
    model->addFiles({first, large}, UploadSourceKind::pdf);
    ASSERT_TRUE(processEventsUntil([&] { return model->errorMessage().has_value(); }));
    fullVolume.reset();
    EXPECT_EQ(model->errorMessage(), "gone.pdf could not be added. Choose it again.");
    ASSERT_EQ(model->items().size(), 1);
    // The failed batch starts no run, so the first file stays waiting. That is why this test waits
    // for the error message and not for settles(), which would never come true here.
    EXPECT_EQ(model->items()[0].state, State::waiting);
    const auto saved = UploadSavedSession::read(kit.statePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->files.size(), 1) << "the earlier file is saved, so a restart keeps it";
    EXPECT_FALSE(model->isUploading());
}

// Each picked file is judged on its own: a bad one is named and the good ones are added beside it;
// a file already listed, by path or as a byte copy under another name, is named and not listed again.
TEST_F(UploadModelTest, EachPickedFileIsJudgedOnItsOwnAndAFileAlreadyAddedIsNamed)
{
    // The server names a file by the SHA-256 of its bytes.
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto&) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return UploadedPdf{.fileHash = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()),
                           .fileName = QFileInfo(path).fileName()};
    }));
    model = kit.make();
    const QUrl chapter = kit.pick("Organic Chemistry ch1.pdf");
    const QUrl empty = kit.pick("empty.pdf", 0);
    const QUrl copy = QUrl::fromLocalFile(kit.folder.filePath("picked/ch1 copy.pdf"));
    ASSERT_TRUE(QFile::copy(chapter.toLocalFile(), copy.toLocalFile()));
    // Has the same default size as the first chapter, so it can only be told apart by its bytes;
    // kit.pick must fill files of different names differently for it to be accepted below.
    const QUrl other = kit.pick("Organic Chemistry ch2.pdf");
    // One file of four is kept: chapter is listed, empty has no bytes, copy has the bytes of
    // chapter under another path, and the last is the same path again. The refused ones are named
    // in the order they were picked.
    model->addFiles({chapter, empty, copy, chapter}, UploadSourceKind::pdf);
    ASSERT_TRUE(processEventsUntil([&] { return !model->isCheckingFiles(); }));
    EXPECT_EQ(model->errorMessage(), "Not added: empty.pdf is empty, ch1 copy.pdf is already added, "
                                     "Organic Chemistry ch1.pdf is already added.");
    ASSERT_TRUE(settles(1));
    ASSERT_EQ(model->items().size(), 1);
    EXPECT_EQ(model->items()[0].fileName(), "Organic Chemistry ch1.pdf");
    EXPECT_EQ(model->items()[0].state, State::succeeded);
    EXPECT_EQ(model->errorMessage(), "Not added: empty.pdf is empty, ch1 copy.pdf is already added, "
                                     "Organic Chemistry ch1.pdf is already added.")
        << "the run that sent the good one leaves the names of the refused";

    // Later, beside the listed one: the copy again is named, the new chapter is added.
    model->addFiles({copy, other}, UploadSourceKind::pdf);
    ASSERT_TRUE(processEventsUntil([&] { return !model->isCheckingFiles(); }));
    EXPECT_EQ(model->errorMessage(), "Not added: ch1 copy.pdf is already added.");
    ASSERT_TRUE(settles(2));
    ASSERT_EQ(model->items().size(), 2);
    EXPECT_EQ(model->items()[1].fileName(), "Organic Chemistry ch2.pdf");
    EXPECT_EQ(model->errorMessage(), "Not added: ch1 copy.pdf is already added.");
}

// Picks that are no files are named in the pick's sentence, never listed; every picked file is
// opened, read and hashed off the GUI thread (two files of one size are hashed whole), the model
// saying it checks meanwhile.
TEST_F(UploadModelTest, PicksAreCheckedOffTheGuiThreadAndThoseThatAreNoFilesAreNamed)
{
    // The hash is taken from the path text, which keeps the two chapters apart without the stub
    // opening any file itself.
    ON_CALL(*kit.uploads, uploadPdf(_, _, _)).WillByDefault(Invoke([](const QString&, const QString& path, const auto&) {
        return UploadedPdf{.fileHash = QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex()),
                           .fileName = QFileInfo(path).fileName()};
    }));
    std::mutex mutex;
    QList<std::pair<QString, bool>> opened;
    // Notes for every open the file's name and whether it happened on the GUI thread. The calls
    // come from other threads, so the list is locked.
    watchPickedFileOpens([&](const QString& path) {
        std::lock_guard lock(mutex);
        opened.append({QFileInfo(path).fileName(), QThread::currentThread() == qApp->thread()});
    });
    const auto unwatch = qScopeGuard([] { watchPickedFileOpens({}); });
    model = kit.make();
    // Both chapters are 40,000 bytes on purpose: equal sizes cannot rule out a duplicate, so the
    // contents have to be hashed, which gives the second open counted at the end.
    const QUrl first = kit.pick("Chapter 1.pdf", 40'000);
    const QUrl second = kit.pick("Chapter 2.pdf", 40'000);
    const PicksThatAreNoFiles none(kit.folder.filePath("picked"), "fifo.pdf", "broken.pdf", "zero.pdf");
    ASSERT_TRUE(none.made());
    // The picks that are no files stand between the good ones, so the test also shows that a
    // refusal neither stops the check nor changes the order of what is listed.
    model->addFiles({first, QUrl::fromLocalFile(none.pipe.path()), QUrl::fromLocalFile(none.dangling), second,
                     QUrl::fromLocalFile(none.device)},
                    UploadSourceKind::pdf);
    // Holds straight after addFiles, before any event is handled, so a view can show the check
    // from the first moment.
    EXPECT_TRUE(model->isCheckingFiles());
    ASSERT_TRUE(processEventsUntil([&] { return !model->isCheckingFiles(); }, std::chrono::seconds(30)));
    EXPECT_EQ(model->errorMessage(), "Not added: fifo.pdf can't be read, broken.pdf can't be read, zero.pdf can't be read.");
    ASSERT_TRUE(settles(2));
    QStringList listed;
    for (const UploadItem& item : model->items())
        listed << item.fileName();
    EXPECT_EQ(listed, (QStringList{"Chapter 1.pdf", "Chapter 2.pdf"}));
    EXPECT_FALSE(none.pipe.hadToRelease()) << "something waited on the pipe";
    std::lock_guard lock(mutex);
    EXPECT_GE(opened.count({"Chapter 2.pdf", false}), 2) << "read, then hashed beside the file of its size";
    EXPECT_FALSE(std::any_of(opened.cbegin(), opened.cend(), [](const auto& open) { return open.second; }))
        << "a picked file was opened on the GUI thread";
}

// ---- monitoring ----

TEST_F(UploadModelTest, MonitorPollsEveryThreeSecondsUntilEveryFileIsReady)
{
    UploadSavedSession::of({restoredUpload('a', "a.pdf")}, {}).write(kit.statePath());
    std::atomic<int> reads = 0;
    std::atomic<bool> ready = false;
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1)).WillByDefault(Invoke([&](const QString&) {
        ++reads;
        return QList<SetFile>{serverFile(hashOf('a'), ready ? SetFileIngestState::ready : SetFileIngestState::processing)};
    }));
    EXPECT_CALL(*kit.documents, listDocuments(S1)).Times(::testing::AtLeast(1));
    model = kit.make();
    model->surfaceDidAppear();
    // The counter goes up inside the stub, before the result has reached the model, so the wait
    // also asks for the file to be there.
    ASSERT_TRUE(processEventsUntil([&] { return reads == 1 && model->preparationFiles().size() == 1; }));
    EXPECT_TRUE(model->isMonitoring());
    nextPass();
    ASSERT_TRUE(processEventsUntil([&] { return reads == 2; }));
    // Set before the clock moves, so the third read is the one that finds the file ready. The
    // monitor then ends with no further wait, which gives exactly three reads.
    ready = true;
    nextPass();
    ASSERT_TRUE(processEventsUntil([&] { return !model->isMonitoring(); }));
    EXPECT_EQ(reads, 3);
    for (const auto sleep : kit.clock->requestedSleeps())
        EXPECT_EQ(sleep, std::chrono::seconds(3));
    EXPECT_TRUE(model->items()[0].membershipConfirmed);

    // A second surface, then one gone: still one surface, and a new pass starts once asked.
    model->surfaceDidAppear();
    model->surfaceDidDisappear();
    EXPECT_EQ(model->shownSurfaces(), 1);
    // The fourth read comes without moving the clock: showing a surface starts a pass at once, and
    // it ends there because the file is already ready.
    ASSERT_TRUE(processEventsUntil([&] { return reads == 4 && !model->isMonitoring(); }));
}

TEST_F(UploadModelTest, AFailedReadShowsItsSentenceAndKeepsPolling)
{
    UploadSavedSession::of({restoredUpload('a', "a.pdf")}, {}).write(kit.statePath());
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1)).WillByDefault(Return(QList<SetFile>{serverFile(hashOf('a'))}));
    std::atomic<int> ingestReads = 0;
    ON_CALL(*kit.setFiles, fetchUploadIngestProgress(S1, hashOf('a')))
        .WillByDefault(Invoke([&](const QString&, const QString&) -> std::optional<UploadIngestProgress> {
            // Only the first read throws. The set files were fetched before it in the same pass,
            // yet they are dropped with it, so a pass counts as a whole or not at all. The next
            // pass clears the sentence and takes the files.
            if (++ingestReads == 1)
                throw SorvelError::validation("Ingest is unavailable.");
            return UploadIngestProgress{};
        }));
    model = kit.make();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return model->preparationError().has_value(); }));
    EXPECT_EQ(model->preparationError(), "Ingest is unavailable.");
    EXPECT_TRUE(model->preparationFiles().isEmpty()) << "the files of a failed pass are not taken";
    nextPass();
    ASSERT_TRUE(processEventsUntil([&] { return !model->preparationError() && model->preparationFiles().size() == 1; }));
    EXPECT_TRUE(model->preparation().ingest.contains(hashOf('a')));
}

TEST_F(UploadModelTest, MonitorStopsWithoutRequestsWhenNothingCanBeRead)
{
    auto dependencies = kit.dependencies();
    // Without this repository there is nothing to monitor, and the document list must not be
    // requested either, although its own repository is present. The model is built by hand here
    // because the dependencies differ from the kit's.
    dependencies.setFilesRepository = nullptr;
    EXPECT_CALL(*kit.documents, listDocuments(_)).Times(0);
    model = std::make_unique<UploadViewModel>(dependencies, "s1", kit.statePath(),
                                              UploadViewModelServices{.clock = kit.clock, .random = kit.random});
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return !model->isMonitoring(); }));

    // Without a surface shown, a started monitor ends before its first pass.
    auto hidden = kit.make();
    EXPECT_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(_)).Times(0);
    // Started twice without a surface: a repeated start must be harmless, and neither may lead to
    // a fetch.
    hidden->startMonitorIfNeeded();
    hidden->startMonitorIfNeeded();
    ASSERT_TRUE(processEventsUntil([&] { return !hidden->isMonitoring(); }));
}

TEST_F(UploadModelTest, ThePlanIsReadOnceAFileHasAFirstLook)
{
    UploadSavedSession::of({restoredUpload('a', "a.pdf")}, {}).write(kit.statePath());
    SetFile looked = serverFile(hashOf('a'));
    // An empty first look is enough; what counts is that the optional holds a value.
    looked.firstLook = SetFileFirstLook{};
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1)).WillByDefault(Return(QList<SetFile>{looked}));
    SubjectBuildMetadata served;
    served.buildStatus = SubjectBuildStatus{};
    served.buildStatus->plan = SubjectBuildStatus::Facet{};
    served.buildStatus->plan->state = "served";
    // WillOnce turns a second metadata read into a failure, so once the plan is served the later
    // passes have to rely on what the model remembers.
    EXPECT_CALL(*kit.setFiles, fetchSubjectBuildMetadata(S1)).WillOnce(Return(served));
    model = kit.make();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return model->planServed(); }));
    nextPass();
    nextPass();
    EXPECT_TRUE(model->planServed());
}

// ---- warm-up quizzes ----

namespace {

// An attempt whose cursor reads "completed" is what marks a quiz as finished. Other quizzes get
// the mock's default answer and count as unfinished.
QuizAttemptReadResult completedAttempt()
{
    QuizAttemptReadResult result;
    result.attempt = QuizAttemptRecord{};
    result.attempt->cursor.value = "completed";
    return result;
}

} // namespace

TEST_F(UploadModelTest, TheFirstPlayableUnfinishedWarmupQuizIsOffered)
{
    UploadSavedSession::of({restoredUpload('a', "a.pdf"), restoredUpload('b', "b.pdf")}, {}).write(kit.statePath());
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1))
        .WillByDefault(Return(QList<SetFile>{serverFile(hashOf('a')), serverFile(hashOf('b'))}));
    // Each entry before "warmup:a" breaks one rule: prefix in the wrong case, hyphen for the
    // colon, blank text, a count of 0, already completed, a hash that belongs to no upload, no
    // hash at all. "warmup:a" is the first that passes them all, and "warmup:b" is the next in
    // line.
    const QList<Quiz> listed{quiz("Warmup:case", hashOf('a')),      quiz("warmup-hyphen", hashOf('a')),
                             quiz("warmup:blank", hashOf('a'), "  "), quiz("warmup:empty", hashOf('a'), "Q", 0),
                             quiz("warmup:done", hashOf('a')),       quiz("warmup:stranger", hashOf('z')),
                             quiz("warmup:nohash", std::nullopt),    quiz("warmup:a", hashOf('a')),
                             quiz("warmup:b", hashOf('b'))};
    ON_CALL(*kit.quizzes, listQuizzes(S1)).WillByDefault(Return(listed));
    ON_CALL(*kit.quizzes, readQuiz(S1, _)).WillByDefault(Invoke([&](const QString&, const QString& id) {
        for (const Quiz& q : listed)
            if (q.id == id)
                return q;
        return Quiz{};
    }));
    ON_CALL(*kit.quizzes, readAttempt(S1, QString("warmup:done"), _)).WillByDefault(Return(completedAttempt()));
    // Must come before the two narrower expectations, as gmock tries the newest first. It is
    // needed at all because those two would otherwise make a read of any other id unexpected.
    // Together they show that a wrong prefix is sorted out by id, before the quiz is read.
    EXPECT_CALL(*kit.quizzes, readQuiz(S1, _)).Times(::testing::AnyNumber());
    EXPECT_CALL(*kit.quizzes, readQuiz(S1, QString("Warmup:case"))).Times(0);
    EXPECT_CALL(*kit.quizzes, readQuiz(S1, QString("warmup-hyphen"))).Times(0);
    model = kit.make();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return model->warmupQuiz().has_value(); }));
    EXPECT_EQ(model->warmupQuiz()->id, "warmup:a");
    EXPECT_EQ(model->warmupQuizzes().keys(), QList<QString>{hashOf('a')}) << "one quiz is enough before a first look";
    EXPECT_TRUE(model->finishedWarmupIds().contains("warmup:done"));

    // Once finished, it leaves the offer and the monitor looks again.
    ON_CALL(*kit.quizzes, readAttempt(S1, QString("warmup:a"), _)).WillByDefault(Return(completedAttempt()));
    // Hiding and showing the surface makes the model look at the attempts again, which is how it
    // learns that the offered quiz is finished. The replacement comes only with the next pass, so
    // for a moment there is no offer.
    model->surfaceDidDisappear();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return model->finishedWarmupIds().contains("warmup:a"); }));
    EXPECT_EQ(model->warmupQuiz(), std::nullopt);
    nextPass();
    ASSERT_TRUE(processEventsUntil([&] { return model->warmupQuiz() && model->warmupQuiz()->id == "warmup:b"; }));
}

TEST_F(UploadModelTest, WithAFirstLookEveryFileGetsItsOwnWarmupQuiz)
{
    UploadSavedSession::of({restoredUpload('a', "a.pdf"), restoredUpload('b', "b.pdf")}, {}).write(kit.statePath());
    SetFile a = serverFile(hashOf('a'));
    // Only the first file has a first look, yet that lifts the limit of one quiz for both files.
    a.firstLook = SetFileFirstLook{};
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(S1)).WillByDefault(Return(QList<SetFile>{a, serverFile(hashOf('b'))}));
    const QList<Quiz> listed{quiz("warmup:a1", hashOf('a')), quiz("warmup:a2", hashOf('a')), quiz("warmup:b", hashOf('b'))};
    ON_CALL(*kit.quizzes, listQuizzes(S1)).WillByDefault(Return(listed));
    ON_CALL(*kit.quizzes, readQuiz(S1, _)).WillByDefault(Invoke([&](const QString&, const QString& id) {
        for (const Quiz& q : listed)
            if (q.id == id)
                return q;
        return Quiz{};
    }));
    model = kit.make();
    model->surfaceDidAppear();
    ASSERT_TRUE(processEventsUntil([&] { return model->warmupQuizzes().size() == 2; }));
    // Two quizzes fit the first file and the earlier one in the server's list wins. The single
    // offer then follows the first file as well.
    EXPECT_EQ(model->warmupQuizzes()[hashOf('a')].id, "warmup:a1");
    EXPECT_EQ(model->warmupQuizzes()[hashOf('b')].id, "warmup:b");
    EXPECT_EQ(model->warmupQuiz()->id, "warmup:a1");
}

TEST(UploadSessionsTest, OneModelPerSubjectWithItsFileInTheUsersFolder)
{
    UploadModelKit kit;
    // The user id and the second subject id contain path characters on purpose. Taken literally,
    // "../uid" would lead to a folder beside UploadSessions, and "a/b" to a subfolder instead of a
    // file.
    UploadSessions sessions(kit.dependencies(), "../uid", kit.folder.filePath("UploadSessions"),
                            {.clock = kit.clock, .random = kit.random});
    const auto first = sessions.viewModelForSet(S1);
    EXPECT_EQ(sessions.viewModelForSet(S1), first);
    const auto other = sessions.viewModelForSet("a/b");
    ASSERT_TRUE(first->statePath() && other->statePath());
    const QFileInfo a(*first->statePath()), b(*other->statePath());
    EXPECT_EQ(a.absolutePath(), b.absolutePath());
    EXPECT_NE(a.fileName(), b.fileName());
    EXPECT_TRUE(b.fileName().endsWith(".json"));
    EXPECT_FALSE(b.fileName().contains('/'));
    EXPECT_EQ(QFileInfo(a.absolutePath()).absolutePath(), QDir(kit.folder.filePath("UploadSessions")).absolutePath())
        << "the user's folder stays inside";
    EXPECT_FALSE(QFile::exists(a.absolutePath())) << "nothing is made until a save";

    // This save creates the user's folder, so the missing file checked next is missing because
    // nothing was written for that subject, not because its folder was absent.
    first->dismissItems("k");
    sessions.pauseAllTransfers();
    EXPECT_FALSE(QFile::exists(*other->statePath())) << "a model with nothing to pause writes nothing";
    // With no folder the sessions still hand out models; these have no state path, and pausing
    // before any model exists does nothing.
    UploadSessions none(kit.dependencies(), "u", std::nullopt, {.clock = kit.clock, .random = kit.random});
    none.pauseAllTransfers();
    EXPECT_FALSE(none.viewModelForSet(S1)->statePath());
}

}  // namespace upload_view_model_tests
