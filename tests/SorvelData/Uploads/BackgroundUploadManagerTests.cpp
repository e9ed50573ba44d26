/*
 * Tests the upload manager at two levels. The decision tests call its static functions with tables
 * of input and expected result, needing neither server nor files. The others use the fixture: they
 * enqueue a file or seed a journal record, activate the manager against a loopback server, and
 * wait until the journal or the published list shows the expected phase. Background work holds a
 * reference to the manager, so a use_count of one is the sign that it has ended. Waits between
 * tries run on a manual clock that the tests move on themselves, so no test sits through a real
 * backoff.
 */
#include "UploadManagerFixture.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace background_upload_manager_tests {

namespace {

using Phase = DurableUploadRecord::Phase;
using Action = BackgroundUploadManager::PartAction;
using Kind = Action::Kind;

const QUuid idA("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}");
const QUuid idB("{0a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");
const QUuid idC("{1a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");
const QUuid idD("{2a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");
const QUuid idE("{3a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");
const QUuid idF("{4a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");
const QUuid idG("{5a1b2c3d-4e5f-4061-8273-94a5b6c7d8e9}");

// The server names its uploads by this text form of the id, the same one the journal and the
// credentials use.
std::string text(const QUuid& id) { return durableUploadIdText(id).toStdString(); }

using ManagerTest = UploadManagerFixture;

} // namespace

TEST_F(ManagerTest, AnUploadRunsFromEnqueueToAcceptedAndPublishesEachPhase)
{
    // Even parts go to signed URLs and odd ones to the service, so a single upload takes both
    // routes.
    onServer([&] { server.signedParts = [](qint64 part) { return part % 2 == 0; }; });
    QObject context;
    QList<QList<DurableUploadSnapshot>> lists;
    // The lists reach the context object through the event loop, which is why the wait below
    // processes events instead of just sleeping.
    const auto subscription = manager->snapshotsPublisher(&context, [&](const QList<DurableUploadSnapshot>& list) { lists.append(list); });
    activate();
    // Ten full parts of 4096 bytes and one of 7, so the short last part is covered too.
    const QString path = sourceFile("Chapter 1.pdf", 10 * 4096 + 7);

    EXPECT_EQ(manager->enqueueUpload(path, "set-1", {}, idA), idA);
    // Both emptiness checks are needed: no list may have arrived yet, and the list published
    // before the upload exists has no first element.
    ASSERT_TRUE(processEventsUntil([&] { return !lists.isEmpty() && !lists.last().isEmpty() &&
                                                lists.last().first().phase == DurableUploadPhase::accepted; },
                                   20s));
    // Each list as the phase of its one upload ("none" before it), repeats folded.
    QStringList phases;
    // Progress publishes the same phase many times, and how often depends on timing. Folding the
    // repeats leaves a sequence that is the same in each run.
    for (const auto& list : lists) {
        const QString phase = list.isEmpty() ? "none" : toRaw(list.first().phase);
        if (phases.isEmpty() || phases.last() != phase)
            phases.append(phase);
    }
    EXPECT_EQ(phases, QStringList({"none", "preparing", "queued", "transferring", "finishing", "accepted"}));
    const DurableUploadSnapshot done = lists.last().first();
    EXPECT_EQ(done.fileName, "Chapter 1.pdf");
    EXPECT_EQ(done.confirmedBytes, done.totalBytes);
    EXPECT_EQ(done.fileHash, sha256Hex(bytesOf(path)));
    EXPECT_EQ(server.finishedCopies(bytesOf(path)), 1);
    const auto upload = server.upload(text(idA));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->bytes(), bytesOf(path).toStdString());
    // Parts and credential go right after; the record and the staged copy stay for a day.
    EXPECT_TRUE(waitUntil([&] { return !QDir(journal->userDirectory(user) + "/parts/" + durableUploadIdText(idA)).exists(); }));
    EXPECT_TRUE(waitUntil([&] { return !credentials->readCredential(durableUploadIdText(idA)); }));
    // Must hold before the next line dereferences it.
    ASSERT_TRUE(done.sourceURL);
    EXPECT_EQ(bytesOf(*done.sourceURL), bytesOf(path));

    // The same id again changes nothing and asks the server nothing.
    const int sessions = serverCount(&LoopbackUploadsServer::sessions);
    EXPECT_EQ(manager->enqueueUpload(path, "set-1", {}, idA), idA);
    EXPECT_EQ(serverCount(&LoopbackUploadsServer::sessions), sessions);
    EXPECT_EQ(phaseOf(idA), Phase::accepted);
}

TEST_F(ManagerTest, EnqueueFailuresLeaveTheRecordAsTheirKindSays)
{
    // One way for enqueueUpload to fail, with what must be left behind. A busy server leaves the
    // record staged, so it can go on later; a refusal or an unreadable file blocks it. An answer
    // that does not fit the request removes the record, and takes one cancel call to undo the
    // admission on the server.
    struct Case {
        const char* name;
        std::function<void(ManagerTest&)> arrange;
        bool missingFile;
        std::optional<Phase> phase;                    // none: the record is gone
        std::optional<DurableUploadRepair> repair;
        const char* thrown;
        int cancels;
    };
    const Case cases[] = {
        {"server busy", [](ManagerTest& t) { t.server.initStatus = 503; t.server.initBody = R"({"error":"busy"})"; }, false,
         Phase::staged, DurableUploadRepair::retry, "HTTPError", 0},
        {"server refuses", [](ManagerTest& t) { t.server.initStatus = 400; t.server.initBody = R"({"error":"bad"})"; }, false,
         Phase::blocked, DurableUploadRepair::retry, "HTTPError", 0},
        {"file unreadable", [](ManagerTest&) {}, true, Phase::blocked, DurableUploadRepair::replaceFile, "UploadStagingFailure", 0},
        {"another upload id", [](ManagerTest& t) { t.server.admittedUploadId = text(idB); }, false, std::nullopt, std::nullopt,
         "DurableUploadNotAdmitted", 1},
        {"a deck where none was asked", [](ManagerTest& t) { t.server.admittedSourceKind = "deck"; }, false, std::nullopt,
         std::nullopt, "DurableUploadNotAdmitted", 1},
    };
    activate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server goes back to its normal answers before the case changes them, so nothing
        // carries over from the case before. The cancel count is read in the same step, as the
        // base for the difference below.
        const int cancels = onServer([&] {
            server.initStatus = 200;
            server.admittedUploadId.reset();
            server.admittedSourceKind.reset();
            c.arrange(*this);
            return server.cancelCalls;
        });
        // A new id each time, as the records that earlier cases left staged or blocked are still
        // in the journal.
        const QUuid id = QUuid::createUuid();
        const QString path = c.missingFile ? dir.filePath("missing.pdf") : sourceFile("Book.pdf", 5000);
        // Stays empty when nothing is thrown, which then fails the comparison, so the case cannot
        // pass by accident.
        std::string thrown;
        try {
            manager->enqueueUpload(path, "set-1", {}, id);
        } catch (const HTTPError&) {
            thrown = "HTTPError";
        } catch (const UploadStagingFailure&) {
            thrown = "UploadStagingFailure";
        } catch (const DurableUploadNotAdmitted&) {
            thrown = "DurableUploadNotAdmitted";
        }
        EXPECT_EQ(thrown, c.thrown);
        const auto record = journal->load(id);
        // A missing record and a missing expected phase both become nullopt and so compare equal.
        EXPECT_EQ(record ? std::optional(record->phase) : std::nullopt, c.phase);
        EXPECT_EQ(record && record->blocker ? std::optional(record->blocker->repair) : std::nullopt, c.repair);
        if (!c.phase) {
            EXPECT_FALSE(QDir(journal->sourceURL(user, id)).exists());
        }
        EXPECT_EQ(serverCount(&LoopbackUploadsServer::cancelCalls) - cancels, c.cancels);
    }

    // Inactive: nothing is written.
    manager->deactivate();
    // Throws before a record is written. The list is empty too, even though the journal still
    // holds records from the cases above: an inactive manager shows none.
    EXPECT_THROW(manager->enqueueUpload(sourceFile("Late.pdf", 10), "set-1", {}, idC), SorvelError);
    EXPECT_FALSE(journal->load(idC));
    // Records left by the cases above are still in the journal, but without an active user none is
    // listed.
    EXPECT_TRUE(manager->snapshots().isEmpty());
}

TEST_F(ManagerTest, WhatHappensWhileAFileIsStagedStaysInForce)
{
    // Something that happens in the middle of enqueueUpload, while the file is being copied.
    // Sign-out, cancel and removal must each hold once the copy is done: the upload is then not
    // admitted, so the server sees no new session. The reconciliation must not disturb the upload,
    // which goes on to be accepted with a single admission.
    struct Case {
        const char* name;
        std::function<void(ManagerTest&, const QUuid&)> during;
        bool throwsUnauthorized;
        std::optional<Phase> phase;
        int initCalls;
    };
    const Case cases[] = {
        {"sign-out", [](ManagerTest& t, const QUuid&) { t.manager->deactivate(); }, true, Phase::staged, 0},
        {"cancel", [](ManagerTest& t, const QUuid& id) { t.manager->cancelUpload(id); }, false, Phase::cancelled, 0},
        {"removal", [](ManagerTest& t, const QUuid& id) { t.manager->removeUpload(id); }, false, std::nullopt, 0},
        // A reconciliation meanwhile leaves the record alone: its copy is still being made.
        {"reconciliation", [](ManagerTest& t, const QUuid&) { t.manager->reconcileUploads(); }, false, Phase::accepted, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each turn, because the sign-out case leaves the manager inactive.
        activate();
        ASSERT_TRUE(waitUntil([&] { return manager.use_count() == 1; })); // activation's pass is over
        // Read after the pass has ended, so requests that activation makes for records of earlier
        // cases do not count for this one.
        const int sessions = serverCount(&LoopbackUploadsServer::sessions);
        const QUuid id = QUuid::createUuid();
        // Runs once, inside the copy made by the enqueueUpload call below. The references it
        // captures live longer than that call.
        staging->once([&] { c.during(*this, id); });
        bool unauthorized = false;
        try {
            manager->enqueueUpload(sourceFile("Book.pdf", 9000), "set-1", {}, id);
        } catch (const SorvelError& error) {
            unauthorized = error.errorCase() == SorvelError::Case::unauthorized;
        }
        EXPECT_EQ(unauthorized, c.throwsUnauthorized);
        if (c.phase == Phase::accepted) {
            EXPECT_TRUE(waitUntil([&] { return phaseOf(id) == Phase::accepted; }));
        }
        if (c.phase == Phase::cancelled) { // the server never knew it, so it is forgotten at once
            // The record goes in the background after enqueueUpload returns, so its absence has to
            // be waited for.
            EXPECT_TRUE(waitUntil([&] { return !journal->load(id); }));
        } else {
            EXPECT_EQ(phaseOf(id), c.phase);
        }
        if (!c.phase || c.phase == Phase::cancelled) {
            EXPECT_TRUE(waitUntil([&] { return !QDir(journal->sourceURL(user, id)).exists(); }));
        }
        EXPECT_EQ(serverCount(&LoopbackUploadsServer::sessions) - sessions, c.initCalls);
    }
}

TEST(BackgroundUploadManagerDecisions, PartOutcomesBecomeActions)
{
    // The outcome of sending one part, the state it meets, and the action expected. The retry
    // count is the number of retries already used: up to seven a passing failure is tried again,
    // from eight on it blocks the upload.
    struct Case {
        const char* name;
        std::optional<int> status;
        std::optional<int> urlError;
        std::optional<double> retryAfter;
        std::optional<QString> message;
        qint64 retryCount;
        // Whether the part went to a signed URL. The same status can mean different things: a
        // signed 403 leads to reconciliation, which can bring new URLs, while a 403 from the
        // service blocks the upload and asks for the file again.
        bool signedURL;
        Kind kind;
        // The backoff is 2 seconds doubled for each retry used, at most 120, give or take a fifth.
        // Three retries give 16 and so 12.8 to 19.2; seven would give 256, are cut to 120, and so
        // give 96 to 144.
        double low = 0, high = 0; // retry delay bounds
        QString blockerText = {};
        std::optional<DurableUploadRepair> repair = {};
    };
    // Comparisons with NaN are false, so a plain check for a negative or too short wait would let
    // it through as a delay. It has to end in the ordinary backoff.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Serves both as the sign of an expired signature and, when the upload is blocked, as the
    // message that is shown unchanged.
    const QString expired = "<Error><Code>ExpiredToken</Code></Error>";
    // Cancellation is checked before the status. A wait named by the server is taken exactly, from
    // one second up to an hour; outside that range the backoff or the hour applies. A 409 or 401
    // reconciles on either route, until the retries are used up in the case of the 401.
    const Case cases[] = {
        {"cancelled wins over a status", 500, -999, {}, {}, 0, false, Kind::cancelled},
        {"timeout", {}, -1001, {}, {}, 3, false, Kind::retry, 12.8, 19.2},
        {"no status", {}, {}, {}, {}, 0, false, Kind::retry, 1.6, 2.4},
        {"503 at seven retries", 503, {}, {}, {}, 7, false, Kind::retry, 96, 144},
        {"503 at eight retries", 503, {}, {}, {}, 8, false, Kind::blocked, 0, 0, "This upload could not finish. Try again.",
         DurableUploadRepair::retry},
        {"408 keeps its message when blocked", 408, {}, {}, QString("slow"), 9, false, Kind::blocked, 0, 0, "slow",
         DurableUploadRepair::retry},
        {"429 waits what it says", 429, {}, 30, {}, 7, false, Kind::retry, 30, 30},
        {"429 without a wait backs off", 429, {}, {}, {}, 7, false, Kind::retry, 96, 144},
        // A server that keeps refusing blocks the upload as a failing one does, whatever wait it names.
        {"429 at eight retries", 429, {}, 1, {}, 8, false, Kind::blocked, 0, 0, "This upload could not finish. Try again.",
         DurableUploadRepair::retry},
        {"429 without a wait at eight retries", 429, {}, {}, QString("slow down"), 20, false, Kind::blocked, 0, 0, "slow down",
         DurableUploadRepair::retry},
        {"429 with a negative wait backs off", 429, {}, -5, {}, 0, false, Kind::retry, 1.6, 2.4},
        {"429 with no number backs off", 429, {}, nan, {}, 1, false, Kind::retry, 3.2, 4.8},
        {"429 waits an hour at most", 429, {}, 7200, {}, 0, false, Kind::retry, 3600, 3600},
        // No wait, or less than a second, is no reason to ask again at once, again and again.
        {"429 saying no wait backs off", 429, {}, 0, {}, 0, false, Kind::retry, 1.6, 2.4},
        {"429 saying no wait backs off further each time", 429, {}, 0, {}, 7, false, Kind::retry, 96, 144},
        {"429 with a wait under a second backs off", 429, {}, 0.2, {}, 2, false, Kind::retry, 6.4, 9.6},
        {"204", 204, {}, {}, {}, 5, false, Kind::confirmed},
        {"signed expired token", 400, {}, {}, expired, 0, true, Kind::reconcile},
        {"signed expired token, retries used", 400, {}, {}, expired, 8, true, Kind::blocked, 0, 0, expired, DurableUploadRepair::retry},
        {"expired token on the service", 400, {}, {}, expired, 0, false, Kind::blocked, 0, 0, expired, DurableUploadRepair::replaceFile},
        {"400", 400, {}, {}, {}, 0, true, Kind::blocked, 0, 0, "This file could not be uploaded. Add it again.",
         DurableUploadRepair::replaceFile},
        {"413", 413, {}, {}, {}, 0, false, Kind::blocked, 0, 0, "This file could not be uploaded. Add it again.",
         DurableUploadRepair::replaceFile},
        {"signed 403", 403, {}, {}, {}, 2, true, Kind::reconcile},
        {"403 on the service", 403, {}, {}, {}, 2, false, Kind::blocked, 0, 0,
         "This upload could not be authorised. Add the file again.", DurableUploadRepair::replaceFile},
        {"409", 409, {}, {}, {}, 7, false, Kind::reconcile},
        {"401 signed", 401, {}, {}, {}, 0, true, Kind::reconcile},
        {"401 at eight", 401, {}, {}, {}, 8, false, Kind::blocked, 0, 0, "This upload could not finish. Try again.",
         DurableUploadRepair::retry},
        {"302", 302, {}, {}, {}, 0, false, Kind::blocked, 0, 0, "This upload stopped. Try again.", DurableUploadRepair::retry},
        {"404", 404, {}, {}, {}, 0, true, Kind::blocked, 0, 0, "This upload stopped. Try again.", DurableUploadRepair::retry},
    };
    // The seed makes the jitter the same in each run; the bounds cover the full spread, so they do
    // not depend on the draws.
    SeededRandom random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DurableUploadPartOutcome outcome{idA, 1, 0, c.status, c.urlError, c.retryAfter, c.message};
        const Action action = BackgroundUploadManager::partAction(outcome, c.retryCount, c.signedURL, random);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind == Kind::retry) {
            EXPECT_GE(action.delay, c.low);
            EXPECT_LE(action.delay, c.high);
        }
        if (c.kind == Kind::blocked) {
            // Stops here when there is no blocker, since the next lines dereference it.
            ASSERT_TRUE(action.blocker);
            EXPECT_EQ(action.blocker->message, c.blockerText);
            EXPECT_EQ(action.blocker->repair, c.repair);
        }
    }
}

TEST(BackgroundUploadManagerDecisions, PartOutcomesChangeTheRecord)
{
    const DurableUploadRecord::Blocker refused{"This file could not be uploaded. Add it again.", DurableUploadRepair::replaceFile};
    // Starts from a record that has a blocker in each case, to show when it is cleared. A late
    // confirmation counts its part, but must not bring a blocked upload back to life.
    struct Case {
        const char* name;
        Phase phase;
        Action action;
        Phase after;
        bool blockerKept;
        QSet<qint64> confirmed;
    };
    const Case cases[] = {
        {"a confirmation clears the blocker", Phase::transferring, Action::of(Kind::confirmed), Phase::transferring, false, {0, 1}},
        // The part was on its way when another failure blocked the upload.
        {"a confirmation keeps a block", Phase::blocked, Action::of(Kind::confirmed), Phase::blocked, true, {0, 1}},
        {"a cancelled part only leaves", Phase::blocked, Action::of(Kind::cancelled), Phase::blocked, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten bytes in parts of four are parts 0, 1 and 2. Part 0 is confirmed, parts 1 and 2 are
        // on their way, and the outcome is for part 1.
        DurableUploadRecord r = DurableUploadRecord::make(idA, "u", "set", "Ten.pdf", {}, QDateTime::fromSecsSinceEpoch(0));
        r.fileSize = 10;
        r.partSize = 4;
        r.phase = c.phase;
        r.blocker = refused;
        r.retryCount = 3;
        r.confirmedParts = {0};
        r.submittedParts = {1, 2};
        // The outcome is built to fit the action: a 204 for a confirmation, the error -999 for a
        // cancelled part.
        const DurableUploadPartOutcome outcome{idA, 1, 0, c.action.kind == Kind::confirmed ? std::optional(204) : std::nullopt,
                                               c.action.kind == Kind::cancelled ? std::optional(-999) : std::nullopt};
        BackgroundUploadManager::recordPartOutcome(r, outcome, c.action, QDateTime::fromSecsSinceEpoch(60));
        EXPECT_EQ(r.phase, c.after);
        EXPECT_EQ(r.blocker.has_value(), c.blockerKept);
        EXPECT_EQ(r.confirmedParts, c.confirmed);
        // Part 1 leaves the submitted set whatever became of it, and part 2 is untouched. A part
        // left in the set would still look as if it were on its way.
        EXPECT_EQ(r.submittedParts, QSet<qint64>({2}));
    }
}

TEST(BackgroundUploadManagerDecisions, ErrorsBecomeBlockers)
{
    struct Case {
        const char* name;
        // Held as an exception_ptr so that one table can carry exceptions of unrelated types.
        std::exception_ptr error;
        QString message;
        DurableUploadRepair repair;
    };
    // The repair tells the learner what helps: free some space, add the file again, sign in or
    // just retry. A message that came with the server's error is shown word for word instead of a
    // general one.
    const Case cases[] = {
        {"no room", std::make_exception_ptr(UploadStagingFailure(UploadStagingError::insufficientStorage)),
         "Not enough space on this device to prepare the file.", DurableUploadRepair::freeStorage},
        {"unreadable", std::make_exception_ptr(UploadStagingFailure(UploadStagingError::sourceUnreadable)),
         "That file could not be read. Add it again.", DurableUploadRepair::replaceFile},
        {"changed", std::make_exception_ptr(UploadStagingFailure(UploadStagingError::sourceChanged)),
         "That file could not be read. Add it again.", DurableUploadRepair::replaceFile},
        {"signed out", std::make_exception_ptr(SorvelError::unauthorized()), "Sign in to finish this upload.", DurableUploadRepair::signIn},
        {"server sentence", std::make_exception_ptr(HTTPError("The subject is full.", 409)), "The subject is full.",
         DurableUploadRepair::retry},
        {"not admitted", std::make_exception_ptr(DurableUploadNotAdmitted()),
         "Uploads are unavailable in this version. Please update the app and retry.", DurableUploadRepair::retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto blocker = BackgroundUploadManager::blockerForServerError(c.error);
        EXPECT_EQ(blocker.message, c.message);
        EXPECT_EQ(blocker.repair, c.repair);
    }
}

TEST(BackgroundUploadManagerDecisions, SnapshotsCountConfirmedAndLiveBytes)
{
    // Parts of 4, 4 and 2 bytes, with part 0 confirmed, so each case starts at 4 bytes of 10.
    DurableUploadRecord r = DurableUploadRecord::make(idA, "u", "set", "Ten.pdf", {}, QDateTime::fromSecsSinceEpoch(0));
    r.fileSize = 10;
    r.partSize = 4;
    r.confirmedParts = {0};
    r.phase = Phase::transferring;
    struct Case {
        const char* name;
        // Bytes sent so far by part number, for parts now on their way; they are not stored in the
        // record.
        QMap<qint64, qint64> live;
        QSet<qint64> submitted;
        Phase phase;
        qint64 confirmedBytes;
        // True while transferring when each part not yet confirmed has been submitted. With part 0
        // confirmed, {1, 2} is enough, while {1} leaves part 2 still to be handed over.
        bool handedOff;
        DurableUploadPhase shown;
    };
    // In the first case the 4 confirmed bytes and 3 live ones of part 1 make 7, and the live 4 of
    // part 0 are left out. In the second, 4 and 9 would make 13 and are cut to the file's 10.
    const Case cases[] = {
        {"live bytes of a confirmed part are not counted twice", {{0, 4}, {1, 3}}, {1, 2}, Phase::transferring, 7, true,
         DurableUploadPhase::transferring},
        {"never beyond the file", {{1, 9}}, {1}, Phase::transferring, 10, false, DurableUploadPhase::transferring},
        {"finishing is never handed off", {}, {1, 2}, Phase::finishing, 4, false, DurableUploadPhase::finishing},
        {"admitted shows as queued", {}, {}, Phase::admitted, 4, false, DurableUploadPhase::queued},
        {"accepted shows every byte", {{1, 1}}, {}, Phase::accepted, 10, false, DurableUploadPhase::accepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.submittedParts = c.submitted;
        r.phase = c.phase;
        const DurableUploadSnapshot s = BackgroundUploadManager::snapshot(r, c.live, "/root");
        EXPECT_EQ(s.confirmedBytes, c.confirmedBytes);
        EXPECT_EQ(s.handedOff, c.handedOff);
        EXPECT_EQ(s.phase, c.shown);
        EXPECT_EQ(s.totalBytes, 10);
        EXPECT_FALSE(s.sourceURL); // nothing staged
    }
}

TEST(BackgroundUploadManagerDecisions, AdmissionsAndPartRequests)
{
    // Kept as the common starting point: the admissions below are applied to copies of it.
    DurableUploadRecord r = DurableUploadRecord::make(idA, "u", "set", "Ten.pdf", {}, QDateTime::fromSecsSinceEpoch(0));
    r.fileSize = 10;
    BuildConfig production;
    production.environment = BuildConfig::EnvironmentName::production;
    BuildConfig development;
    development.environment = BuildConfig::EnvironmentName::development;

    DurableUploadAdmission admission;
    admission.partSize = 4;
    // The server already has these bytes, so nothing needs sending: the three parts of the ten
    // bytes count as confirmed at once.
    admission.alreadyAvailable = true;
    admission.credential = "secret";
    // One URL of each sort: https, loopback http, http to another host, and ftp. The production
    // build keeps the first, the development build the first two.
    admission.partUrls = QMap<qint64, QUrl>{{0, QUrl("https://storage.example/p0?sig=1")},
                                            {1, QUrl("http://127.0.0.1:9/p1")},
                                            {2, QUrl("http://storage.example/p2")},
                                            {3, QUrl("ftp://storage.example/p3")}};
    DurableUploadRecord admitted = r;
    BackgroundUploadManager::applyAdmission(admitted, admission, production);
    EXPECT_EQ(admitted.phase, Phase::admitted);
    EXPECT_EQ(admitted.confirmedParts, QSet<qint64>({0, 1, 2}));
    EXPECT_TRUE(admitted.adoptedCanonicalBytes);
    // The record holds the account under which the credential is found, which is the upload's id
    // as text.
    EXPECT_EQ(admitted.credentialAccount, durableUploadIdText(idA));
    // Only https leaves this machine; a development build also sends loopback http.
    EXPECT_EQ(admitted.partUrls->keys(), QList<qint64>({0}));
    DurableUploadRecord developing = r;
    BackgroundUploadManager::applyAdmission(developing, admission, development);
    EXPECT_EQ(developing.partUrls->keys(), QList<qint64>({0, 1}));

    // A signed part carries its URL and length; another goes to the service, under any base path.
    const QUrl base("https://uploads.example/base/path/");
    // Part 0 kept its URL in the admission above, so the request goes straight there.
    const auto signedPart = BackgroundUploadManager::makePartRequest(0, "/p/0.part", admitted, base, "ab12", "secret");
    EXPECT_EQ(signedPart.url, QUrl("https://storage.example/p0?sig=1"));
    EXPECT_EQ(signedPart.signedLength, 4);
    // Part 2 lost its plain http URL when the admission was applied, so it takes the service
    // route.
    const auto servicePart = BackgroundUploadManager::makePartRequest(2, "/p/2.part", admitted, base, "ab12", "secret");
    // The path is taken from the root of the host, so the /base/path/ of the configured URL is
    // gone.
    EXPECT_EQ(servicePart.url, QUrl("https://uploads.example/api/upload-files/chunked/ab12/parts/2"));
    EXPECT_FALSE(servicePart.signedLength);
    EXPECT_EQ(servicePart.credential, "secret");

    // A zero part size keeps the record's; an accepted receipt finishes it at once.
    admission = {};
    admission.state = "accepted";
    admission.receipt = DurableUploadReceipt{QDateTime::fromSecsSinceEpoch(5, QTimeZone::utc()), "ab12", "Ten.pdf"};
    DurableUploadRecord accepted = r;
    BackgroundUploadManager::applyAdmission(accepted, admission, production);
    EXPECT_EQ(accepted.partSize, r.partSize);
    EXPECT_EQ(accepted.phase, Phase::accepted);
    EXPECT_EQ(accepted.receipt->fileHash, "ab12");
}

TEST_F(ManagerTest, CancelRetryAndRemoveByPhase)
{
    // What cancel, retry and remove do in each phase, starting each time from the same record.
    // Removal works on staged, blocked and cancelled uploads and leaves those in progress alone. A
    // retry takes an upload back to admitted, but never revives a cancelled one.
    struct Case {
        Phase phase;
        Phase afterCancel;
        Phase afterRetry; // with hash and credential
        bool removable;
    };
    const Case cases[] = {
        {Phase::staged, Phase::cancelled, Phase::admitted, true},
        {Phase::admitted, Phase::cancelled, Phase::admitted, false},
        {Phase::transferring, Phase::cancelled, Phase::admitted, false},
        {Phase::finishing, Phase::cancelled, Phase::admitted, false},
        {Phase::blocked, Phase::cancelled, Phase::admitted, true},
        {Phase::cancelled, Phase::cancelled, Phase::cancelled, true},
    };
    // Inactive: the journal work is the whole effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.phase).toStdString());
        DurableUploadRecord record = seed(idA, c.phase, 9000);
        // Leftovers of an earlier try, which a retry has to clear: a part marked as submitted, an
        // attempt number and a blocker.
        record.submittedParts = {1};
        record.attempt = 3;
        record.blocker = DurableUploadRecord::Blocker{"stuck", DurableUploadRepair::retry};
        journal->save(record);
        // Made so that the cancel below has a parts folder to remove.
        DurableUploadJournal::ensureDirectory(journal->userDirectory(user) + "/parts/" + durableUploadIdText(idA));

        manager->retryUpload(idA);
        const auto retried = journal->load(idA);
        EXPECT_EQ(retried->phase, c.afterRetry);
        if (c.phase != Phase::cancelled) {
            // The attempt goes from 3 to 4, and no part counts as submitted any more, so parts can
            // be sent again.
            EXPECT_EQ(retried->attempt, 4);
            EXPECT_TRUE(retried->submittedParts.isEmpty());
            EXPECT_FALSE(retried->blocker);
        }
        // Undoes the retry's changes, so that removal starts from the phase of the case.
        journal->save(record);
        manager->removeUpload(idA);
        EXPECT_EQ(!journal->load(idA), c.removable);
        // The credential goes together with the record, or stays with it when removal is refused.
        EXPECT_EQ(credentials->readCredential(durableUploadIdText(idA)).has_value(), !c.removable);
        // A successful removal took the record, its copy and its credential, so cancel needs them
        // made anew.
        if (c.removable)
            record = seed(idA, c.phase, 9000);
        manager->cancelUpload(idA);
        EXPECT_EQ(phaseOf(idA), c.afterCancel);
        // Cut parts can go at once, since a cancelled upload sends nothing more.
        EXPECT_FALSE(QDir(journal->userDirectory(user) + "/parts/" + durableUploadIdText(idA)).exists());
        EXPECT_TRUE(QFile::exists(journal->stagedFileURL(record))); // kept until the server answers
        // The same id serves the next case, so its record must be out of the way.
        journal->remove(record);
    }
    // An accepted upload is never cancelled; an unknown id is ignored.
    DurableUploadRecord done = seed(idB, Phase::accepted, 100);
    done.receipt = DurableUploadRecord::Receipt{clock->now(), "h", "Book.pdf"};
    journal->save(done);
    manager->cancelUpload(idB);
    manager->cancelUpload(idC);
    manager->retryUpload(idC);
    manager->removeUpload(idC);
    EXPECT_EQ(phaseOf(idB), Phase::accepted);
}

TEST_F(ManagerTest, ReconciliationBringsEveryRecordInLine)
{
    // Receipts are dated from the manual clock that the manager also reads, so an age is exact to
    // the second.
    const auto acceptedAt = [&](qint64 secondsAgo) {
        return DurableUploadRecord::Receipt{clock->now().addSecs(-secondsAgo), "h", "Book.pdf"};
    };
    DurableUploadRecord old = seed(idA, Phase::accepted, 100, false, 0);
    // One second over the day, so the record is purged; B below is exactly a day old and stays.
    old.receipt = acceptedAt(86'401);
    journal->save(old);
    DurableUploadRecord young = seed(idB, Phase::accepted, 100, false, 1);
    young.receipt = acceptedAt(86'400);
    journal->save(young);
    // Cancelled here but not yet on the server: the pass has to pass the cancel on before it
    // forgets the record.
    seed(idC, Phase::cancelled, 100, true, 2);
    DurableUploadRecord lost = seed(idD, Phase::transferring, 5000, true, 3);
    // Without its staged copy no part can be cut any more, so this upload can only end blocked,
    // asking for the file.
    QFile::remove(journal->stagedFileURL(lost));
    seed(idE, Phase::finishing, 9000, true, 4); // the server says it expired
    // One scripted status reply, for whichever upload reads its status first. E must be that one;
    // the records seeded after it get the server's ordinary answers.
    onServer([&] { server.statusScript.push_back(LoopbackServer::Reply(200, R"({"state":"expired"})")); });
    DurableUploadRecord resend = seed(idF, Phase::transferring, 9000, true, 5);
    resend.submittedParts = {0, 1, 2}; // sent by a run that ended: no live task carries them
    journal->save(resend);
    seed(idG, Phase::admitted, 9000, true, 6);
    // Without a credential no request can be made for this upload, so it has to be admitted again
    // to get a new one.
    credentials->deleteCredential(durableUploadIdText(idG));

    activate();
    // These three need the most round trips. Once they are accepted, the results for A, B and D
    // can be read directly, while C's removal gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return phaseOf(idE) == Phase::accepted && phaseOf(idF) == Phase::accepted &&
                                       phaseOf(idG) == Phase::accepted; }));
    EXPECT_FALSE(journal->load(idA));
    EXPECT_FALSE(QDir(journal->sourceURL(user, idA)).exists());
    EXPECT_EQ(phaseOf(idB), Phase::accepted);
    EXPECT_TRUE(waitUntil([&] { return !journal->load(idC); })); // cancelled on the server, then forgotten
    EXPECT_TRUE(server.upload(text(idC))->cancelled);
    EXPECT_EQ(phaseOf(idD), Phase::blocked);
    EXPECT_EQ(journal->load(idD)->blocker->repair, DurableUploadRepair::replaceFile);
    for (const QUuid& id : {idE, idF, idG}) {
        const auto upload = server.upload(text(id));
        // Assembled once and equal to the staged copy, whatever was sent again on the way.
        EXPECT_EQ(upload->assemblies, 1);
        EXPECT_EQ(upload->bytes(), bytesOf(journal->stagedFileURL(*journal->load(id))).toStdString());
    }
    // Expired and credential-less uploads were admitted again; the others kept their admission.
    EXPECT_EQ(serverCount(&LoopbackUploadsServer::sessions), 2);
    // Still the credential it was seeded with, which shows that F was resumed and not admitted
    // anew.
    EXPECT_EQ(server.upload(text(idF))->credential, "credential-seed");
}

TEST_F(ManagerTest, AReconciliationCalledDuringAPassReturnsAtOnce)
{
    const DurableUploadRecord record = seed(idA, Phase::finishing, 100);
    onServer([&] {
        // 100 bytes fit in one part. It is put on the server beforehand, so that the scripted
        // status below is true and the upload can be finished without sending anything.
        server.uploads[text(idA)].parts[0] = bytesOf(journal->stagedFileURL(record)).toStdString();
        server.statusScript.push_back(LoopbackServer::Reply(200, R"({"state":"open","partSize":4096,"receivedParts":[0]})",
                                                            "application/json", 1500ms));
    });
    // Starts the pass whose status read is then held by the server for 1.5 seconds.
    manager->activate(user, config(), FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "test-1");
    // Once the request has reached the server, the pass is certainly under way; calling earlier
    // could come before it.
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(server.mutex);
        return server.statusCalls == 1;
    }));
    const auto started = std::chrono::steady_clock::now();
    manager->reconcileUploads();
    // Less than the 1.5 seconds of the held reply, so a call that waited for the running pass
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
    EXPECT_TRUE(waitUntil([&] { return phaseOf(idA) == Phase::accepted; }));
    // One status read in all: the call in the middle did not start a second pass afterwards
    // either.
    EXPECT_EQ(serverCount(&LoopbackUploadsServer::statusCalls), 1);
}

TEST_F(ManagerTest, FinalizeBacksOffThenBlocksAtTheNinthFailure)
{
    seed(idA, Phase::finishing, 100);
    // Nine failures use up the eight retries; after them the script is empty and the server
    // answers normally again.
    onServer([&] {
        for (int i = 0; i < 9; ++i)
            server.finalizeScript.push_back(LoopbackServer::Reply(500, R"({"error":"not now"})"));
    });
    activate();
    // The wait after each failure before jitter: 2 seconds doubled each time, with 128 and 256
    // both cut to 120.
    const double bases[] = {2, 4, 8, 16, 32, 64, 120, 120};
    for (qsizetype i = 0; i < qsizetype(std::size(bases)); ++i) {
        const double base = bases[i];
        SCOPED_TRACE(base);
        // The sleeper count matters as much as the request: the clock may be moved on only when
        // the wait is really pending on it.
        ASSERT_TRUE(waitUntil([&] { return clock->requestedSleeps().size() > i && clock->sleeperCount() == 1; }));
        const double slept = std::chrono::duration<double>(clock->requestedSleeps().at(i)).count();
        EXPECT_GE(slept, base * 0.8);
        EXPECT_LE(slept, base * 1.2);
        EXPECT_EQ(phaseOf(idA), Phase::finishing);
        // Just past the longest possible wait: for a base of 2 that is 2.4 seconds, and the clock
        // moves 3.
        clock->advance(std::chrono::seconds(qint64(base * 1.2) + 1));
    }
    ASSERT_TRUE(waitForPhase(idA, DurableUploadPhase::blocked));
    // The first try and eight retries. The ninth failure blocks without another wait.
    EXPECT_EQ(serverCount(&LoopbackUploadsServer::finalizeCalls), 9);
    const auto blocked = snapshotOf(idA);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->message, "This upload could not finish. Try again.");
    EXPECT_EQ(blocked->repair, DurableUploadRepair::retry);

    // The learner's retry finishes it.
    manager->retryUpload(idA);
    // The retry works even though the count had reached its limit, so the learner's retry gives
    // the upload a new start.
    EXPECT_TRUE(waitForPhase(idA, DurableUploadPhase::accepted));
}

TEST_F(ManagerTest, APartRefusedOverAndOverWithAShortWaitBlocksTheUpload)
{
    // A server that answers every try of a part "429, wait a second" for good.
    LoopbackServer::Reply tooMany(429, R"({"message":"slow down"})");
    tooMany.headers = {{"Retry-After", "1"}};
    // Far more refusals than the manager may ask for, so the upload cannot get through by
    // outlasting them.
    onServer([&] { server.scripts = {{0, std::deque<LoopbackServer::Reply>(40, tooMany)}}; });
    activate();
    // Small enough for a single part, so each refusal is of part 0 and counts towards the same
    // limit.
    const QString path = sourceFile("refused.pdf", 900);
    const QUuid id = QUuid::createUuid();
    manager->enqueueUpload(path, "set-1", {}, id);
    qsizetype seen = 0;
    int waits = 0;
    // Lets each wait pass as soon as it is asked for, so the tries follow one another at once.
    // Sleeps under a second are not the part's wait and are left alone. The limit of 30 ends the
    // loop should the upload never block.
    ASSERT_TRUE(waitUntil([&] {
        const auto requested = clock->requestedSleeps();
        for (; seen < requested.size(); ++seen) {
            if (std::chrono::duration<double>(requested[seen]).count() >= 1) {
                ++waits;
                clock->advance(std::chrono::seconds(2));
            }
        }
        return phaseOf(id) == Phase::blocked || waits > 30;
    }));
    EXPECT_EQ(phaseOf(id), Phase::blocked);
    // Eight waits between nine tries; the ninth refusal blocks, however short the wait the server
    // names.
    EXPECT_EQ(waits, 8);
    ASSERT_TRUE(waitForPhase(id, DurableUploadPhase::blocked));
    const auto blocked = snapshotOf(id);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->repair, DurableUploadRepair::retry);
    // Nine of the forty replies were used, which leaves 31: no try was made after the block.
    EXPECT_EQ(onServer([&] { return std::ssize(server.scripts[0]); }), 40 - 9);
}

TEST_F(ManagerTest, PartFaultsRecover)
{
    // One fault on the first try of a part, after which the server behaves. Two admissions in all
    // mean that the fault was cured by a new credential or new signed URLs, one that the part
    // simply went again.
    struct Case {
        const char* name;
        bool signedParts;
        LoopbackServer::Reply reply;
        double sleep; // the wait before the part goes again; 0: none on the clock
        int sessions; // admissions in all
    };
    LoopbackServer::Reply tooMany(429);
    tooMany.headers = {{"Retry-After", "30"}};
    // A wait of zero is not taken at its word: the case expects the ordinary first backoff of 2
    // seconds.
    LoopbackServer::Reply tooManyAtOnce(429);
    tooManyAtOnce.headers = {{"Retry-After", "0"}};
    const Case cases[] = {
        {"server error", false, LoopbackServer::Reply(503), 2, 1},
        // The HTTP client itself sends again over a fresh connection.
        {"dropped connection", true, LoopbackServer::Reply(0), 0, 1},
        {"too many requests", false, tooMany, 30, 1},
        {"too many requests, again at once", false, tooManyAtOnce, 2, 1},
        {"stale credential", false, LoopbackServer::Reply(401), 0, 2},
        {"refused signature", true, LoopbackServer::Reply(403, "<Error><Code>AccessDenied</Code></Error>", "application/xml"), 0, 2},
        {"expired signature", true, LoopbackServer::Reply(400, "<Error><Code>ExpiredToken</Code></Error>", "application/xml"), 0, 2},
    };
    activate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sessions = onServer([&] {
            // Without a function no part is signed, and they go through the service.
            server.signedParts = c.signedParts ? std::function<bool(qint64)>([](qint64) { return true; }) : nullptr;
            // A single reply for part 0, so the next try gets the server's normal answer.
            server.scripts = {{0, {c.reply}}};
            return server.sessions;
        });
        // The clock keeps the sleeps of earlier cases, so the search for this one's wait starts
        // after them.
        const qsizetype sleeps = clock->requestedSleeps().size();
        // One part, so no other part's confirmation sends it early.
        const QString path = sourceFile(QString(c.name) + ".pdf", 4000 - 7 * qint64(&c - cases));
        // The index of the case makes each file 7 bytes shorter than the last, from 4000 down to
        // 3958. The files then differ, and the count of finished copies below belongs to this case
        // alone.
        const QUuid id = QUuid::createUuid();
        manager->enqueueUpload(path, "set-1", {}, id);
        // Every wait of a second or more on the clock is let pass, until the upload is accepted.
        qsizetype seen = sleeps;
        bool waited = false;
        ASSERT_TRUE(waitUntil([&] {
            const auto requested = clock->requestedSleeps();
            for (; seen < requested.size(); ++seen) {
                const double slept = std::chrono::duration<double>(requested[seen]).count();
                // Shorter sleeps belong to other work of the manager and are not moved past.
                if (slept < 1)
                    continue;
                // The range allows for the jitter of a fifth: 1.6 to 2.4 for a backoff of 2, and
                // 24 to 36 for the named 30.
                waited = waited || (slept >= c.sleep * 0.8 && slept <= c.sleep * 1.2);
                // Cutting off the fraction and adding one always goes past the wait: 2.3 seconds
                // become 3.
                clock->advance(std::chrono::seconds(qint64(slept) + 1));
            }
            return phaseOf(id) == Phase::accepted;
        }));
        EXPECT_EQ(waited, c.sleep > 0);
        EXPECT_EQ(server.finishedCopies(bytesOf(path)), 1);
        EXPECT_EQ(serverCount(&LoopbackUploadsServer::sessions) - sessions, c.sessions);
    }
}

TEST_F(ManagerTest, APartThatCannotBeCutBlocksTheUploadAndStopsTheBatch)
{
    // Ten parts in one batch; the copy was cut short inside the third since it was staged.
    const DurableUploadRecord record = seed(idA, Phase::admitted, 10 * 4096);
    const QString copy = journal->stagedFileURL(record);
    // 8292 bytes remain, enough for parts 0 and 1 and for 100 bytes of part 2, where cutting must
    // fail.
    ASSERT_TRUE(QFile::resize(copy, 2 * 4096 + 100));
    // The parts cut before it are confirmed only once the upload is blocked.
    onServer([&] { server.partDelay = 300ms; });
    activate();

    // Both late confirmations are waited for first, so the checks below show that they are counted
    // without lifting the block.
    ASSERT_TRUE(waitUntil([&] {
        const auto r = journal->load(idA);
        return r && r->confirmedParts == QSet<qint64>({0, 1});
    }));
    // With no work running any more, the record, the folder and the server's parts can no longer
    // change.
    ASSERT_TRUE(waitUntil([&] { return manager.use_count() == 1; }));
    const auto blocked = journal->load(idA);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->phase, Phase::blocked);
    ASSERT_TRUE(blocked->blocker);
    EXPECT_EQ(blocked->blocker->message, "That file could not be read. Add it again.");
    EXPECT_EQ(blocked->blocker->repair, DurableUploadRepair::replaceFile);
    const auto shown = snapshotOf(idA);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->phase, DurableUploadPhase::blocked);
    EXPECT_EQ(shown->message, "That file could not be read. Add it again.");
    // Nothing after the failed part was cut or sent, and the failed cut left nothing behind.
    const QDir parts(journal->userDirectory(user) + "/parts/" + durableUploadIdText(idA));
    // Hidden files are listed as well, because a part is cut under a hidden name such as
    // .2.part.cut and would otherwise escape notice if left behind.
    EXPECT_EQ(parts.entryList(QDir::Files | QDir::Hidden), QStringList({"0.part", "1.part"}));
    const auto upload = server.upload(text(idA));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->parts.size(), 2u);
}

TEST_F(ManagerTest, AFailedCutLeavesNoLaterPartEvenOneCutBesideIt)
{
    // The third part's cut cannot be made (a folder holds its name); the parts after it can.
    const DurableUploadRecord record = seed(idA, Phase::admitted, 10 * 4096);
    const QString folder = journal->userDirectory(user) + "/parts/" + durableUploadIdText(idA);
    // Stands where part 2 would be written while it is cut. Unlike a short copy, this leaves the
    // parts after it readable, so some may be cut before the failure is known; they have to be
    // removed again.
    ASSERT_TRUE(QDir().mkpath(folder + "/.2.part.cut"));
    activate();

    ASSERT_TRUE(waitUntil([&] {
        const auto r = journal->load(idA);
        return r && r->phase == Phase::blocked;
    }));
    ASSERT_TRUE(waitUntil([&] { return manager.use_count() == 1; }));
    // Asks for files, so the folder that stands in the way is not listed. Anything cut from part 3
    // on would be.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"0.part", "1.part"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto upload = server.upload(text(idA));
        return upload && upload->parts.size() == 2u;
    }));
    const auto upload = server.upload(text(idA));
    ASSERT_TRUE(upload);
    // Checked again with the manager idle, so a third part arriving late would be seen.
    EXPECT_EQ(upload->parts.size(), 2u);
}

TEST_F(ManagerTest, ARequestAfterSignOutCarriesNoToken)
{
    seed(idA, Phase::finishing, 100);
    // The user signs out while the status read asks for its token.
    std::atomic<int> asked = 0;
    manager->activate(user, config(), FunctionTokenProvider::make([&](bool) {
                          ++asked;
                          // Signs out from inside the token call, so the token returned next
                          // belongs to a session that is already over and must not be used.
                          manager->deactivate();
                          return std::optional<QString>("token");
                      }),
                      "test-1");
    ASSERT_TRUE(waitUntil([&] { return manager.use_count() == 1; }));
    // Without this the loop below would prove nothing, since no token would ever have been
    // offered.
    EXPECT_GE(asked, 1);
    for (const LoopbackRequest& request : http.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.path;
    // Signing out is no failure of the upload: the record stays in its phase, ready for the next
    // activation, while the list is empty.
    EXPECT_EQ(phaseOf(idA), Phase::finishing);
    EXPECT_TRUE(manager->snapshots().isEmpty());
}

}  // namespace background_upload_manager_tests
