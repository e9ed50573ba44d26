// The pure rules of the upload list: what each item shows, how it follows the durable snapshots and
// the server's files and plans, and what the saved session keeps.
#include "UploadFakes.h"

#include "SorvelFeatureGeneration/Upload/UploadIntake.h"
#include "SorvelFeatureGeneration/Upload/UploadItemReconciliation.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationState.h"
#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"
#include "support/CaseNames.h"
#include "support/PicksThatAreNoFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using State = UploadItem::State;
using Phase = DurableUploadPhase;

namespace {

// Builds an item as the rules see it before any upload: a local file under /tmp that need not
// exist, with no hash, no request id and no measured size. Tests set just the fields their rule
// depends on.
UploadItem item(const QString& name, State state = State::waiting)
{
    UploadItem item;
    // The id comes from the name, so the same name gives the same id again. The remainder keeps
    // the hash within the twelve digits of the last UUID group, and the zeros pad a shorter one.
    item.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(qHash(name) % 1000000000000, 12, 10, QLatin1Char('0')));
    item.url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
    item.state = state;
    return item;
}

// Readable ids for snapshots and made items: uuid(7) ends in 000000000007. The number must not be
// negative, as a minus sign would leave text that is no UUID.
QUuid uuid(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// One fixed instant in UTC, so that rates and measurements depend neither on the machine's clock
// nor on its time zone.
const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());

// One row of the status table. The fields from file to rebuilding are set on the item or its
// state; those from detail on are what the status must then say.
struct StatusCase {
    const char* name;
    QString file;
    // Empty for a file with no durable upload, where the item's own state decides what is shown.
    std::optional<Phase> phase;
    State state;
    bool handedOff;
    std::optional<QString> message;
    bool rebuilding;
    QString detail;
    bool failed;
    // The PDF rows expect five steps and the deck rows one.
    qsizetype steps;
    // Checked on the first step when given; an empty value means the row does not look at the
    // activity, not that there must be none.
    std::optional<QString> uploadActivity;
};

class ItemStatus : public ::testing::TestWithParam<StatusCase> {};

} // namespace

// Every row gets the same bytes, 500,000 of 2,000,000, so differences in the text come from the
// phase, state and message. Transferring shows them as 0.5 / 2.0 MB, while finishing shows the
// full 2.0 / 2.0 MB although the measured count is still the same.
TEST_P(ItemStatus, FollowsThePhaseOrTheItemsState)
{
    const StatusCase& c = GetParam();
    UploadItem subject = item(c.file, c.state);
    subject.phase = c.phase;
    subject.handedOff = c.handedOff;
    subject.message = c.message;
    subject.byteCount = 2'000'000;
    subject.transfer = MaterialTransfer{.sent = 500'000, .expected = 2'000'000, .measuredAt = now};
    UploadPreparationState state{.setId = "s1"};
    // A rebuild is recorded in the state under the item's id; the item itself stays succeeded.
    if (c.rebuilding)
        state.rebuilding.insert(subject.id);
    const MaterialPreparationStatus status = state.status(subject, now);
    EXPECT_EQ(status.detail, c.detail);
    EXPECT_EQ(status.failed, c.failed);
    EXPECT_EQ(status.steps.size(), c.steps);
    if (c.uploadActivity) {
        // value(0) gives a default step when the list is empty, so a missing step fails this check
        // instead of reading past the end.
        EXPECT_EQ(status.steps.value(0).activity, c.uploadActivity);
    }
}

// A message replaces the default text of a queued or blocked upload, as with "Waiting for the
// network" and "Sign in again.". A failure without a phase differs: its message is "Offline", yet
// the detail reads "Upload failed".
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemStatus,
    ::testing::Values(
        StatusCase{"preparing", "a.pdf", Phase::preparing, State::waiting, false, {}, false, "Preparing…", false, 5, {}},
        StatusCase{"queued", "a.pdf", Phase::queued, State::waiting, false, {}, false, "Waiting to upload…", false, 5, {}},
        StatusCase{"queuedWithMessage", "a.pdf", Phase::queued, State::waiting, false, "Waiting for the network", false,
                   "Waiting for the network", false, 5, {}},
        StatusCase{"transferringHandedOff", "a.pdf", Phase::transferring, State::uploading, true, {}, false, "0.5 / 2.0 MB",
                   false, 5, "You can leave this screen; the upload goes on while Sorvel is open."},
        StatusCase{"finishing", "a.pdf", Phase::finishing, State::uploading, false, {}, false, "2.0 / 2.0 MB", false, 5,
                   "Confirming receipt"},
        StatusCase{"acceptedPdfWithoutHash", "a.pdf", Phase::accepted, State::succeeded, false, {}, false,
                   "Uploaded. Preparing your material…", false, 5, {}},
        StatusCase{"acceptedDeckWithoutHash", "d.apkg", Phase::accepted, State::succeeded, false, {}, false, "Importing cards…",
                   false, 1, {}},
        StatusCase{"blocked", "a.pdf", Phase::blocked, State::failed, false, {}, false, "This upload stopped.", true, 5, {}},
        StatusCase{"blockedDeck", "d.apkg", Phase::blocked, State::failed, false, "Sign in again.", false, "Sign in again.", true,
                   1, {}},
        StatusCase{"cancelled", "a.pdf", Phase::cancelled, State::failed, false, {}, false, "Upload cancelled", true, 5, {}},
        StatusCase{"failedInApp", "a.pdf", {}, State::failed, false, "Offline", false, "Upload failed", true, 5, {}},
        StatusCase{"rebuilding", "a.pdf", {}, State::succeeded, false, {}, true, "Retrying file preparation", false, 5, {}},
        StatusCase{"succeededDeckNotImported", "d.apkg", {}, State::succeeded, false, {}, false, "Importing cards…", false, 1,
                   {}}),
    CaseName());

// The dismissal key is the most specific identity the item has: the request id, else the file
// hash, else its own id in upper case without braces. The checks add them one at a time, from the
// weakest to the strongest.
TEST(UploadItemRules, ExpectedSizeAndDismissalKey)
{
    UploadItem subject = item("a.pdf");
    EXPECT_EQ(subject.expectedSize(), 0);
    // The item's byte count is unset, so the size expected by the transfer stands in for it.
    subject.transfer = MaterialTransfer{.sent = 0, .expected = 5'000'000, .measuredAt = now};
    EXPECT_EQ(subject.expectedSize(), 5'000'000);
    EXPECT_EQ(subject.dismissalKey(), subject.id.toString(QUuid::WithoutBraces).toUpper());
    subject.fileHash = "h";
    EXPECT_EQ(subject.dismissalKey(), "h");
    subject.requestId = "r";
    EXPECT_EQ(subject.dismissalKey(), "r");
    // The last extension decides, whatever its case, so deck.apkg.pdf counts as a PDF.
    EXPECT_TRUE(item("DECK.APKG").isDeck());
    EXPECT_FALSE(item("deck.apkg.pdf").isDeck());
}

// Three sources bear on a retry: the server's file, the ingest progress and a rebuild already
// under way. The test changes them one after another on the same state, so each check builds on
// the ones before it.
TEST(UploadItemRules, AFileReadyOnTheServerIsNotRetriedEvenWhenItsIngestFailed)
{
    UploadItem subject = item("a.pdf", State::succeeded);
    subject.fileHash = hashOf('a');
    UploadPreparationState state{.setId = "s1"};
    UploadIngestProgress failedIngest;
    failedIngest.indexStatus = "failed";
    // Ingest progress is found by file hash, which is why the item needs the same hash as this
    // key.
    state.ingest.insert(hashOf('a'), failedIngest);
    EXPECT_TRUE(state.canRetryIndexing(subject));
    // The failed ingest stays in place here; the ready file on the server outweighs it.
    state.files = {serverFile(hashOf('a'), SetFileIngestState::ready)};
    EXPECT_FALSE(state.canRetryIndexing(subject));
    state.files = {serverFile(hashOf('a'), SetFileIngestState::failed)};
    // With the ingest progress gone, the server's failed state is enough by itself to allow a
    // retry.
    state.ingest.clear();
    EXPECT_TRUE(state.canRetryIndexing(subject));
    // A file being rebuilt already has its retry running, so a second one is not offered.
    state.rebuilding.insert(subject.id);
    EXPECT_FALSE(state.canRetryIndexing(subject));
}

// The rate is the bytes gained since the start divided by the seconds from the start to the latest
// measurement. It is absent, not zero, when either part is missing or not positive.
TEST(UploadItemRules, TransferRateNeedsALaterMeasurementAndNewBytes)
{
    UploadItem first = item("a.pdf", State::uploading);
    first.byteCount = 10'000'000;
    const QDateTime started = now;
    EXPECT_EQ(UploadPreparationState::transferRate({first}, started, 0), std::nullopt) << "no measurement";
    first.transfer = MaterialTransfer{.sent = 4'000'000, .expected = 10'000'000, .measuredAt = started};
    EXPECT_EQ(UploadPreparationState::transferRate({first}, started, 0), std::nullopt) << "not later than the start";
    first.transfer->measuredAt = started.addSecs(2);
    // 4,000,000 bytes in two seconds, counted from zero, give 2,000,000 bytes a second.
    EXPECT_EQ(UploadPreparationState::transferRate({first}, started, 0), 2'000'000.0);
    // The last argument is the count at the start: 4,000,000 less 4,000,000 leaves nothing to
    // measure.
    EXPECT_EQ(UploadPreparationState::transferRate({first}, started, 4'000'000), std::nullopt) << "nothing new since the start";
    EXPECT_EQ(UploadPreparationState::transferRate({first}, std::nullopt, 0), std::nullopt);
    UploadItem done = item("b.pdf", State::succeeded);
    done.byteCount = 3;
    // The running file counts with the 4,000,000 bytes sent and the finished one, which has no
    // transfer, with its whole size of 3.
    EXPECT_EQ(UploadPreparationState::transferredBytes({first, done}), 4'000'003);
}

// A wrong kind is told from the extension alone: /x/notes.txt is refused by name although no such
// file is made here.
TEST(UploadRefusals, NameEveryRefusedFileInOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto pdf = [&](const QString& name) {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The header makes the bytes pass as a PDF, so these files can be refused for their
        // extension but not for their content.
        out.write("%PDF-1.7\n1 0 obj\n" + name.toUtf8());
        return QUrl::fromLocalFile(out.fileName());
    };
    const QList<QUrl> mixed{pdf("a.pdf"), QUrl::fromLocalFile("/x/notes.txt")};
    EXPECT_EQ(UploadIntake::refusal(mixed, UploadSourceKind::pdf),
              "Not added: notes.txt. Choose PDF files. Import Anki decks from Flashcards > Import Anki.");
    const QList<QUrl> pdfs{pdf("a.pdf"), pdf("b.PDF")};
    // Both are real PDFs, so asking for a deck refuses both, in the order they were picked and
    // with their names spelled as they are on disk.
    EXPECT_EQ(UploadIntake::refusal(pdfs, UploadSourceKind::ankiDeck), "Not added: a.pdf, b.PDF. Choose .apkg files.");
    EXPECT_EQ(UploadIntake::refusal(pdfs, UploadSourceKind::pdf), std::nullopt);
}

// A name's controls do not reach the refusal: a right-to-left override would turn the rest of the
// sentence around, a tab or a line break would break it.
TEST(UploadRefusals, AFileNamesControlsDoNotReachTheSentence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The tab and the line break are part of the real file name on disk. Nothing is written, so
    // the refusal has a reason to quote the name.
    QFile empty(folder.filePath(QString::fromUtf8("week\t1\n.pdf")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The tab and the line break each become a space, so "week", tab, "1", line break, ".pdf"
    // reads as "week 1 .pdf".
    EXPECT_EQ(UploadIntake::refusal({QUrl::fromLocalFile(empty.fileName())}, UploadSourceKind::pdf), "Not added: week 1 .pdf is empty.");
    // The override character is dropped without a space in its place, which joins "report" and
    // "fdp.txt".
    EXPECT_EQ(UploadIntake::refusal({QUrl::fromLocalFile(QString::fromUtf8("/x/report\u202Efdp.txt"))}, UploadSourceKind::pdf),
              "Not added: reportfdp.txt. Choose PDF files. Import Anki decks from Flashcards > Import Anki.");
}

// Files named right whose bytes are empty or of another kind are refused at intake, each named, and
// so are names that are no regular file that can be read (missing, a folder, a link to nothing, a
// named pipe, a device): any of those would wait in the list for good.
TEST(UploadRefusals, NameFilesWhoseContentIsEmptyOrOfAnotherKindOrThatAreNoFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    };
    // A good PDF is put among the refused ones to show that it is left out of the sentence.
    const QUrl pdf = file("Cells.pdf", "%PDF-1.7\n1 0 obj\n");
    const QUrl text = file("broken notes.pdf", "just some notes\n");
    const QUrl empty = file("blank.pdf", {});
    const QUrl deck = file("Deck.apkg", QByteArray("PK\x03\x04", 4) + "rest");
    // The right extension over a PDF's bytes: it passes the check of the name and fails the check
    // of the content.
    const QUrl fakeDeck = file("Fake.apkg", "%PDF-1.7");
    const QUrl missing = QUrl::fromLocalFile(folder.filePath("missing.pdf"));
    EXPECT_EQ(UploadIntake::refusal({pdf, text, empty, missing}, UploadSourceKind::pdf),
              "Not added: broken notes.pdf is not a PDF, blank.pdf is empty, missing.pdf can't be read.");
    EXPECT_EQ(UploadIntake::refusal({deck, fakeDeck}, UploadSourceKind::ankiDeck), "Not added: Fake.apkg is not an Anki deck.");
    EXPECT_EQ(UploadIntake::refusal({text, QUrl::fromLocalFile("/x/notes.txt")}, UploadSourceKind::pdf),
              "Not added: notes.txt. Choose PDF files. Import Anki decks from Flashcards > Import Anki.")
        << "a wrong extension is said first";

    // Each pick has a .pdf name, so the extension does not refuse it and the check has to look at
    // what the path really is.
    const PicksThatAreNoFiles none(folder.path(), "fifo.pdf", "broken.pdf", "zero.pdf");
    ASSERT_TRUE(none.made());
    // A folder may carry a .pdf name too; it exists and still is no file to read.
    ASSERT_TRUE(QDir(folder.path()).mkdir("chapter.pdf"));
    const QUrl folderPick = QUrl::fromLocalFile(folder.filePath("chapter.pdf"));
    const QUrl pipe = QUrl::fromLocalFile(none.pipe.path());
    const QUrl dangling = QUrl::fromLocalFile(none.dangling);
    const QUrl device = QUrl::fromLocalFile(none.device);
    EXPECT_EQ(UploadIntake::refusal({pipe, pdf, dangling, device, folderPick}, UploadSourceKind::pdf),
              "Not added: fifo.pdf can't be read, broken.pdf can't be read, zero.pdf can't be read, chapter.pdf can't be read.");
    // Opening a named pipe for reading normally blocks until something writes to it, so the intake
    // must find out the kind of file before it opens one.
    EXPECT_FALSE(none.pipe.hadToRelease()) << "the check waited on the pipe";
    // The deck picker takes another extension, so the same kinds of path are made again under
    // .apkg names. The real deck between them must not be named.
    const PicksThatAreNoFiles decks(folder.path(), "fifo.apkg", "broken.apkg", "zero.apkg");
    ASSERT_TRUE(decks.made());
    EXPECT_EQ(UploadIntake::refusal({QUrl::fromLocalFile(decks.pipe.path()), deck, QUrl::fromLocalFile(decks.dangling),
                                     QUrl::fromLocalFile(decks.device)},
                                    UploadSourceKind::ankiDeck),
              "Not added: fifo.apkg can't be read, broken.apkg can't be read, zero.apkg can't be read.");
}

// ---- durable snapshots ----

TEST(DurableMerge, SnapshotsCreateFollowAndDropTheirItems)
{
    // Made ids start at 100 to keep them apart from the upload ids 1, 2 and 7, so an item's id
    // cannot be mistaken for its upload's.
    int next = 100;
    const auto makeId = [&] { return uuid(next++); };
    DurableUploadSnapshot first = snapshot(uuid(1), Phase::queued);
    DurableUploadSnapshot other = snapshot(uuid(2), Phase::transferring, "s2");
    // The merge takes the present items and the coordinator's full list and returns the new items;
    // nothing is kept between calls, so each step below passes in the result of the last.
    auto merge = UploadItemReconciliation::mergeDurableSnapshots({}, {first, other}, "s1", {}, now, makeId);
    ASSERT_EQ(merge.items.size(), 1) << "another subject's upload makes no item";
    // A copy, because merge is assigned again below and the id is compared after that.
    const UploadItem made = merge.items[0];
    EXPECT_EQ(made.state, State::waiting);
    EXPECT_EQ(made.byteCount, 8'000'000);
    EXPECT_EQ(made.transfer, (MaterialTransfer{.sent = 0, .expected = 8'000'000, .measuredAt = now}));
    EXPECT_EQ(made.path(), "notes.pdf") << "no source: the file name as the path";

    first.phase = Phase::transferring;
    first.confirmedBytes = 3'000'000;
    merge = UploadItemReconciliation::mergeDurableSnapshots(merge.items, {first, other}, "s1", {}, now.addSecs(1), makeId);
    ASSERT_EQ(merge.items.size(), 1) << "reported twice, still one item";
    // The same id shows that the second report updated the item; one dropped and made again would
    // have taken the next id from makeId.
    EXPECT_EQ(merge.items[0].id, made.id);
    EXPECT_EQ(merge.items[0].state, State::uploading);
    EXPECT_EQ(merge.items[0].transfer->sent, 3'000'000);

    // The list now holds just the other subject's upload, so the first one counts as forgotten by
    // the coordinator.
    merge = UploadItemReconciliation::mergeDurableSnapshots(merge.items, {other}, "s1", {}, now, makeId);
    EXPECT_TRUE(merge.items.isEmpty()) << "no longer listed and no hash: gone";
}

TEST(DurableMerge, AnAcceptedItemStaysAndADismissedUploadMakesNoItem)
{
    int next = 100;
    const auto makeId = [&] { return uuid(next++); };
    DurableUploadSnapshot accepted = snapshot(uuid(1), Phase::accepted);
    accepted.fileHash = hashOf('a');
    auto merge = UploadItemReconciliation::mergeDurableSnapshots({}, {accepted}, "s1", {}, now, makeId);
    ASSERT_EQ(merge.items.size(), 1);
    // Accepted uploads are returned beside the items, so that the caller can act on an acceptance
    // even where no item stands for it.
    EXPECT_EQ(merge.accepted.size(), 1);
    merge = UploadItemReconciliation::mergeDurableSnapshots(merge.items, {}, "s1", {}, now, makeId);
    EXPECT_EQ(merge.items.size(), 1) << "a hash keeps it after the coordinator forgets the upload";

    // The key has the form dismissalKey() gives an item without hash or request id. Here it is
    // built from the upload's id, in upper case, and must match in that form.
    const QSet<QString> dismissed{uuid(7).toString(QUuid::WithoutBraces).toUpper()};
    DurableUploadSnapshot gone = snapshot(uuid(7), Phase::accepted);
    gone.fileHash = hashOf('b');
    merge = UploadItemReconciliation::mergeDurableSnapshots({}, {gone}, "s1", dismissed, now, makeId);
    EXPECT_TRUE(merge.items.isEmpty());
    EXPECT_EQ(merge.accepted.size(), 1) << "its acceptance is still handled";
}

// ---- the server's files and plans ----

TEST(ServerReconciliation, StampsAdoptsAndDrops)
{
    // Four files and four plans cover the cases together: a and b have items and plans, c is
    // processing without a plan, d is ready with a plan that has no request id, and the plan for z
    // belongs to no listed file.
    int next = 100;
    const auto makeId = [&] { return uuid(next++); };
    UploadItem mine = item("mine.pdf", State::succeeded);
    mine.fileHash = hashOf('a');
    UploadItem otherRequest = item("other.pdf", State::succeeded);
    otherRequest.fileHash = hashOf('b');
    otherRequest.requestId = "old";
    const QList<SetFile> files{serverFile(hashOf('a'), SetFileIngestState::ready), serverFile(hashOf('b'), SetFileIngestState::ready),
                               serverFile(hashOf('c'), SetFileIngestState::processing, "c.pdf"),
                               serverFile(hashOf('d'), SetFileIngestState::ready, "d.pdf")};
    const QList<PdfUploadPlanStatus> plans{plan("r1", hashOf('a')), plan("r2", hashOf('b')), plan(std::nullopt, hashOf('d')),
                                           plan("r9", hashOf('z'))};
    const auto items = UploadItemReconciliation::reconcileWithServer({mine, otherRequest}, files, plans, {}, false, makeId);
    // Two items are kept and two adopted, b for its plan r2 and c for its processing. Neither d
    // nor z makes an item.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].requestId, "r1") << "an item without a request id takes the plan's";
    EXPECT_EQ(items[1].requestId, "old") << "one of another request is passed over";
    EXPECT_EQ(items[2].fileHash, hashOf('b')) << "so a second item of that file is adopted";
    EXPECT_EQ(items[2].requestId, "r2");
    EXPECT_EQ(items[3].fileHash, hashOf('c')) << "a file still processing is adopted; a ready one without a plan is not";
    EXPECT_EQ(items[3].fileName(), "c.pdf");
    for (const UploadItem& each : items)
        EXPECT_TRUE(each.membershipConfirmed);

    // The flag before makeId says that an upload run is going on, which holds back adoption but
    // not the stamping of ids.
    const auto whileUploading = UploadItemReconciliation::reconcileWithServer({mine}, files, plans, {}, true, makeId);
    ASSERT_EQ(whileUploading.size(), 1) << "nothing adopted during a run";
    EXPECT_EQ(whileUploading[0].requestId, "r1") << "but request ids are stamped";

    // The two entries dismiss in different ways: r2 is a plan's request id, the other is the hash
    // of a file without a plan.
    const QSet<QString> dismissed{"r2", hashOf('c')};
    EXPECT_EQ(UploadItemReconciliation::reconcileWithServer({}, files, plans, dismissed, false, makeId).size(), 1)
        << "only the plan of the first file, which no item carries, is adopted";

    // Taken from the first result, so its membership was confirmed there; the item made next has
    // never been seen on the server and must survive its absence.
    UploadItem confirmed = items[0];
    UploadItem unconfirmed = item("new.pdf", State::succeeded);
    unconfirmed.fileHash = hashOf('x');
    // The file q is processing and would be adopted outside a run, so the run flag keeps the count
    // down to the items under test.
    const auto afterRemoval =
        UploadItemReconciliation::reconcileWithServer({confirmed, unconfirmed}, {serverFile(hashOf('q'))}, {}, {}, true, makeId);
    ASSERT_EQ(afterRemoval.size(), 1) << "a confirmed item whose file left the subject goes";
    EXPECT_EQ(afterRemoval[0].fileHash, hashOf('x'));
}

// ---- the saved session ----

TEST(SavedSession, RoundTripKeepsOnlyTheAppsOwnFiles)
{
    QTemporaryDir folder;
    // Nothing here makes the two inner folders, so the write has to make them itself.
    const QString path = folder.filePath("UploadSessions/u/s.json");
    UploadItem sent = item("sent.pdf", State::succeeded);
    sent.fileHash = hashOf('a');
    sent.requestId = "r";
    sent.membershipConfirmed = true;
    UploadItem waiting = item("waiting.pdf");
    // The byte count stays unset; the 42 expected bytes are the one size this item has to save.
    waiting.transfer = MaterialTransfer{.sent = 1, .expected = 42, .measuredAt = now};
    UploadItem durable = item("durable.pdf", State::succeeded);
    // The upload id is what marks an item as the coordinator's.
    durable.uploadId = uuid(5);
    durable.fileHash = hashOf('d');
    UploadSavedSession::of({sent, waiting, durable}, {"k2", "k1"}).write(path);

    const auto read = UploadSavedSession::read(path);
    ASSERT_TRUE(read);
    // The keys were given as k2, k1 and are read back in sorted order.
    EXPECT_EQ(read->dismissed, (QList<QString>{"k1", "k2"}));
    const QList<UploadItem> restored = read->restoredItems();
    ASSERT_EQ(restored.size(), 2) << "a durable upload comes back from its snapshots, not from here";
    EXPECT_EQ(restored[0].state, State::succeeded);
    EXPECT_EQ(restored[0].message, std::nullopt);
    EXPECT_TRUE(restored[0].membershipConfirmed);
    EXPECT_EQ(restored[0].requestId, "r");
    // No transfer survives the end of the session, so a waiting file comes back as a failed one
    // that can be retried from its saved URL.
    EXPECT_EQ(restored[1].state, State::failed);
    EXPECT_EQ(restored[1].message, "Transfer paused. Retry this file.");
    EXPECT_EQ(restored[1].byteCount, 42) << "the transfer's size stands in for an unmeasured one";
    EXPECT_EQ(restored[1].url, waiting.url);
}

// Both top-level keys and a file's name are required; a file's flags may be absent. One bad file
// makes the whole session unreadable instead of being skipped.
TEST(SavedSession, ReadingIsStrict)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool readable;
    } cases[] = {
        {"both keys", R"({"files":[],"dismissed":[]})", true},
        {"no dismissed", R"({"files":[]})", false},
        {"no files", R"({"dismissed":[]})", false},
        {"a file without fileName",
         R"({"files":[{"id":"00000000-0000-4000-8000-000000000001","localURL":"file:///a.pdf","byteCount":1}],"dismissed":[]})",
         false},
        {"flags absent",
         R"({"files":[{"id":"00000000-0000-4000-8000-000000000001","fileName":"x","localURL":"file:///a.pdf","byteCount":1,"examName":"e"}],"dismissed":[]})",
         true},
        {"not JSON", "{", false},
        {"an array", "[]", false},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name is also its file name, so the names must differ and hold no path
        // separator.
        const QString path = folder.filePath(QString::fromLatin1(c.name) + ".json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.json);
        // Closing flushes the bytes before the session is read through another handle.
        file.close();
        const auto read = UploadSavedSession::read(path);
        EXPECT_EQ(read.has_value(), c.readable);
        // This applies to the case with absent flags, the one readable session that lists a file;
        // both flags then read as false.
        if (read && !read->files.isEmpty()) {
            EXPECT_FALSE(read->restoredItems()[0].outputsDismissed);
            EXPECT_FALSE(read->restoredItems()[0].membershipConfirmed);
        }
    }
    // A missing file gives no session, the same answer as an unreadable one.
    EXPECT_FALSE(UploadSavedSession::read(folder.filePath("missing.json")));
}
