/*
 * Drives an AppEnvironment through sign-in, change of account, sign-out and demo mode, and checks
 * what starts, stops or is wiped at each step. A test calls start() and then moves the fake
 * session with signIn or assign. These run the state callback before they return, so scope and
 * router can be checked on the next line; work that finishes later is awaited with
 * processEventsUntil. Whatever the environment has to find at its start, such as stored keys,
 * files or the dependencies hook, is arranged before start().
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/SetFiles/SectionDatesRouteGate.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "support/LogCapture.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <condition_variable>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A push repository whose withdrawal never answers and does not notice cancellation, until the test
// lets it go; and which records the authorization words it reports.
class StuckPushRepository final : public PushNotificationRepository {
public:
    void registerDevice(const QString&) override {}
    NotificationPreferences fetchPreferences() override { return {}; }
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override { return preferences; }
    void unregisterDevice(const QString&) override
    {
        std::unique_lock lock(mutex_);
        // Counted before the wait, so the test sees the call even though it hangs.
        ++calls;
        // Waiting gives the mutex up, so reports can still be recorded while a withdrawal is
        // stuck. The predicate also lets a withdrawal that comes after release() pass at once.
        released_.wait(lock, [this] { return released; });
    }
    void reportAuthorization(const QString& status) override
    {
        std::lock_guard lock(mutex_);
        // Recorded before the throw, so a failed report leaves its word in the list too.
        reported << status;
        if (failReports)
            throw SorvelError::network();
    }
    void release()
    {
        {
            // The flag changes under the mutex; otherwise a waiter could test it, miss the
            // notification and sleep on.
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }
    QStringList reportedWords()
    {
        // Returns a copy made under the lock, since a report may be appended from another thread
        // meanwhile.
        std::lock_guard lock(mutex_);
        return reported;
    }

    // Read by the test while a withdrawal may still wait on the worker pool.
    std::atomic<int> calls = 0;
    bool released = false;
    bool failReports = false;
    QStringList reported;

private:
    std::mutex mutex_;
    std::condition_variable released_;
};

class AppEnvironmentTest : public SessionFixture {};

} // namespace

TEST_F(AppEnvironmentTest, AnotherUserGetsANewScopeAndTheOldOnesWorkEndsWithIt)
{
    AppEnvironment& env = start();
    EXPECT_TRUE(session->started);
    EXPECT_EQ(env.authState(), AuthSessionState::loading());

    session->signIn("alice");
    // Weak pointers, so that the test itself does not keep the scope or its token provider alive;
    // their expiry later shows that nothing else does either.
    std::weak_ptr<SessionScope> alice = env.sessionScope();
    std::weak_ptr<TokenProvider> aliceToken = env.sessionScope()->tokenProvider();
    ASSERT_FALSE(alice.expired());
    EXPECT_EQ(listeners.uids, QStringList{"alice"});
    // The receivers of the session's telemetry are installed for as long as the session lives.
    EXPECT_TRUE(LaunchTrace::sink().isInstalled());
    // The account's device session id exists at once, so the realtime client is made and connected.
    ASSERT_EQ(realtimeSessionIds.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(realtimeSessionIds.first())
                    .hasMatch());
    ASSERT_TRUE(processEventsUntil([&] { return lastRealtimeClient && lastRealtimeClient->started; }));
    // A reference of the test's own keeps the client's started flag readable after the switch to
    // Bob. It is let go before the expiry check.
    auto aliceRealtime = lastRealtimeClient;

    // A failing watch leaves a retry waiting on the clock beside the roll-off loop and the wait
    // for the study day's turn.
    listeners.fail();
    // Waiting for all three sleepers first gives the later drop to two its meaning: without it, a
    // count of two could be seen before the retry had gone to sleep.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 3; }));

    // The same user again (another e-mail) keeps the scope.
    session->assign(AuthSessionState::signedIn(AuthenticatedIdentity{"alice", "new@b.c"}));
    // Only the uid decides: the e-mail went from none to a value, yet the scope is the same
    // object.
    EXPECT_EQ(env.sessionScope(), alice.lock());

    session->signIn("bob");
    EXPECT_EQ(env.sessionScope()->user().uid, QStringLiteral("bob"));
    // Flags are appended as listeners are made, so the front one is Alice's.
    EXPECT_TRUE(*listeners.cancelledFlags.front());
    // Alice's retry, roll-off and day's turn stopped; only Bob's roll-off and day's turn wait.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 2; }));
    ASSERT_TRUE(processEventsUntil([&] { return !aliceRealtime->started; }));
    aliceRealtime.reset();
    ASSERT_TRUE(processEventsUntil([&] { return alice.expired() && aliceToken.expired(); }));
    EXPECT_EQ(listeners.uids, (QStringList{"alice", "bob"}));
    // The realtime session id belongs to the user, kept per user.
    EXPECT_NE(realtimeSessionIds.at(0), realtimeSessionIds.at(1));

    session->assign(AuthSessionState::signedOut());
    EXPECT_EQ(env.sessionScope(), nullptr);
    EXPECT_FALSE(LaunchTrace::sink().isInstalled());
    EXPECT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
}

// The gate is one object shared by the whole process, so a missing route noted for one account
// would be believed for the next unless the session's end resets it.
TEST_F(AppEnvironmentTest, TheNextAccountAsksForSectionDatesAgain)
{
    AppEnvironment& env = start();
    session->signIn("alice");
    // Alice's back end had no section dates; that is forgotten when her session ends.
    SectionDatesRouteGate::shared()->markMissing();
    // Goes from Alice straight to Bob with no signed-out state between: a change of user ends a
    // session as well.
    session->signIn("bob");
    EXPECT_FALSE(SectionDatesRouteGate::shared()->isMissing());
    // Marked again so that the sign-out below has something of its own to reset.
    SectionDatesRouteGate::shared()->markMissing();
    session->assign(AuthSessionState::signedOut());
    EXPECT_EQ(env.sessionScope(), nullptr);
    EXPECT_FALSE(SectionDatesRouteGate::shared()->isMissing());
}

// A back end without file dates refused them to Alice; Bob's is asked again.
class DatelessDocuments : public DocumentsRepositoryMock {
public:
    // Loading succeeds and yields a schedule for the file, so only the attempt to save a date
    // reveals that the back end has none.
    QMap<QString, SetFileSchedule> fileSchedules(const QString&) override { return {{"f", {.sourceId = "f"}}}; }
    SetFileScheduleReply updateSourceSchedule(const QString&, const SetFileSchedulePatch&) override
    {
        throw SetFileDatesUnavailable();
    }
};

TEST_F(AppEnvironmentTest, TheNextAccountAsksForFileDatesAgain)
{
    start();
    session->signIn("alice");
    {
        // The view model is made under Alice and is still alive when Bob signs in, so the last
        // check shows that an existing one follows the reset, not just one made afterwards.
        SetFilesViewModel files({.documentsRepository = std::make_shared<::testing::NiceMock<DatelessDocuments>>(),
                                 .setFilesRepository = std::make_shared<MockSetFilesRepository>()},
                                "set", clock, QTimeZone::utc());
        bool loaded = false;
        files.load([&] { loaded = true; });
        ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
        bool saved = false;
        // The repository throws here, but the completion is called all the same: the wait is for
        // an answer, not for success.
        files.saveSchedule({.id = "f"}, {.sourceId = "f", .suspended = SchedulePatch<bool>::set(true)},
                           [&](SetFileScheduleSave) { saved = true; });
        ASSERT_TRUE(processEventsUntil([&] { return saved; }));
        ASSERT_FALSE(files.fileDatesAvailable());
        session->signIn("bob");
        EXPECT_TRUE(files.fileDatesAvailable());
    }
}

TEST_F(AppEnvironmentTest, TheNextStudyMoveSnapshotGoesWithTheSession)
{
    AppEnvironment& env = start();
    // The key names no user, so all accounts on this machine share the one slot, and only its
    // removal at the end of a session keeps them apart.
    const PreferenceKey snapshot{QStringLiteral("nextStudyMove.snapshot.v1")};
    session->signIn("alice");
    preferences.store()->setData(snapshot, QByteArrayLiteral("{\"subjectTitle\":\"Alice's subject\"}"));
    session->signIn("bob");
    EXPECT_FALSE(preferences.store()->data(snapshot)) << "the next learner on this desktop never sees alice's titles";
    // Filled again under Bob, so that sign-out is tested separately from the change of account.
    preferences.store()->setData(snapshot, QByteArrayLiteral("{}"));
    session->assign(AuthSessionState::signedOut());
    EXPECT_EQ(env.sessionScope(), nullptr);
    EXPECT_FALSE(preferences.store()->data(snapshot));
}

TEST_F(AppEnvironmentTest, TheUsersNarrationsAreRemovedWhenTheSessionEnds)
{
    // Asks the cache for the folder, so the test uses the same mapping from uid to folder name as
    // the code it checks.
    auto narrationFile = [&](const QString& uid) {
        return ReadingNarrationCache::userDirectory(caches.path(), uid) + QStringLiteral("/a-1.wav");
    };
    // The second uid contains a parent step. Joined to a path as it stands, it would resolve to
    // the folder of a user called x, so it shows that such a uid still gets a folder of its own to
    // keep and to remove.
    for (const QString& uid : {QStringLiteral("alice"), QStringLiteral("bob/../x")}) {
        QDir().mkpath(QFileInfo(narrationFile(uid)).path());
        QFile file(narrationFile(uid));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    AppEnvironment& env = start();
    session->signIn("alice");
    session->signIn("bob/../x");
    // Looks at the folder, not the file: an emptied folder left behind would fail. The removal may
    // finish after signIn has returned, hence the wait.
    EXPECT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(QFileInfo(narrationFile("alice")).path()); }));
    EXPECT_TRUE(QFileInfo::exists(narrationFile("bob/../x"))) << "another account's narrations stay";

    session->assign(AuthSessionState::signedOut());
    EXPECT_EQ(env.sessionScope(), nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(QFileInfo(narrationFile("bob/../x")).path()); }));
    EXPECT_TRUE(QFileInfo::exists(caches.path() + QStringLiteral("/planner-narration"))) << "only the user's folder goes";
}

TEST_F(AppEnvironmentTest, TheDemoSessionRunsOnTheDemoRepositoriesWithoutWatchOrReports)
{
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const auto scope = env.sessionScope();
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->isDemoMode());
    // The cast proves which implementation is in use; a non-null repository alone would not.
    EXPECT_NE(std::dynamic_pointer_cast<DemoAccountRepository>(scope->dependencies().repositories.accountRepository), nullptr);
    EXPECT_EQ(listeners.made(), 0);
    EXPECT_TRUE(realtimeSessionIds.isEmpty());
    EXPECT_EQ(env.onboardingCompleted(), true);
    EXPECT_EQ(scope->durableUploads(), nullptr);
    EXPECT_FALSE(uploads->activeUserId());
    EXPECT_FALSE(scope->isSupportAvailable());
    // Gives a permission report that was queued by the sign-in the chance to run, so that the zero
    // below means none was queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(permissions->statusReads, 0);
}

// The demo keeps nothing for its next start: an upload that failed in it (an Anki deck, which the
// demo cannot import) does not come back on the plan home as a paused transfer.
TEST_F(AppEnvironmentTest, TheDemoSessionKeepsNoUploadListForItsNextStart)
{
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const auto scope = env.sessionScope();
    ASSERT_NE(scope, nullptr);
    const QString set = QStringLiteral("demo-set-1");
    const QString left = caches.filePath(QStringLiteral("UploadSessions/") + scope->user().uid + QStringLiteral("/") + set + ".json");
    // Written after start() on purpose: the start clears the demo user's upload folder, as the
    // next test shows, and the list would be gone before the session could be seen to ignore it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(left).path()));
    QFile file(left);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"files":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","fileName":"bad.apkg",)"
               R"("localURL":"file:///tmp/bad.apkg","byteCount":3}],"dismissed":[]})");
    file.close();

    // No state file means that the demo neither reads nor writes a list. If the one above were
    // read, the view model would hold one item, bad.apkg.
    EXPECT_FALSE(scope->uploadSessions().stateFile(set));
    EXPECT_TRUE(scope->uploadSessions().viewModelForSet(set)->items().isEmpty()) << "nothing comes back from an earlier start";
}

// What a demo session left in the app's places (one ended by a crash, or of an earlier release) goes
// at the next start: the demo user's keys, the staged copies its stored onboarding draft names and
// its folders. What is not the demo's stays.
TEST_F(AppEnvironmentTest, WhatADemoSessionLeftGoesAtTheNextStart)
{
    const auto store = preferences.store();
    // The user id sits in different places in these keys: between colons, between dots, or at the
    // very end.
    const QStringList demoKeys{QStringLiteral("plan-task-active-time:v1:demo:demo-set-1:task-1"),
                               QStringLiteral("dashboard.plannerHome.v1.demo"), QStringLiteral("plan.snapshot.v1.demo.demo-set-1"),
                               QStringLiteral("review.tab.demo.demo-set-1"), QStringLiteral("onboarding.completed.v1.demo")};
    // Near misses that must survive: another user's key for the same set, a user id that merely
    // begins with "demo", a key where "demo" is only part of the set's id, and one that names no
    // user. Matching by substring would delete three of them.
    const QStringList otherKeys{QStringLiteral("plan-task-active-time:v1:alice:demo-set-1:task-1"),
                                QStringLiteral("dashboard.plannerHome.v1.demonstrator"),
                                QStringLiteral("subjectChat.conversation.demo-set-1.v1"), QStringLiteral("sorvel:pendingQuizImports:v1")};
    for (const QString& key : demoKeys + otherKeys)
        store->setString(PreferenceKey{key}, QStringLiteral("x"));
    const auto write = [](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    };
    const QString staging = scopeEnvironment().onboardingStagingRoot;
    // Both copies lie under the same staging root and differ only in that the demo's draft names
    // the first, so clearing the whole root would fail the test.
    const QString demoCopy = staging + QStringLiteral("/batch-a/file-a/chapter.pdf");
    const QString otherCopy = staging + QStringLiteral("/batch-b/file-b/notes.pdf");
    // No draft names this copy; it has to go with the demo session's own folder.
    const QString sessionCopy = caches.filePath(QStringLiteral("demo-session/OnboardingMaterials/c/d/chapter.pdf"));
    const QString demoNarration = ReadingNarrationCache::userDirectory(caches.path(), QStringLiteral("demo")) + QStringLiteral("/a-1.wav");
    const QString aliceNarration = ReadingNarrationCache::userDirectory(caches.path(), QStringLiteral("alice")) + QStringLiteral("/a-1.wav");
    const QString demoUploads = caches.filePath(QStringLiteral("UploadSessions/demo/demo-set-1.json"));
    for (const QString& path : {demoCopy, otherCopy, sessionCopy, demoNarration, aliceNarration, demoUploads})
        write(path);
    OnboardingDraft draft;
    draft.setMaterialBatch({OnboardingMaterialFile{.id = QUuid::createUuid(), .fileName = QStringLiteral("chapter.pdf"),
                                                   .localURL = QUrl::fromLocalFile(demoCopy), .byteCount = 9}});
    // Saved through the real repository so that the start finds the draft in its stored form. Its
    // key is not in demoKeys, but the exact comparison below demands that it goes too.
    UserDefaultsOnboardingDraftRepository(*store, QStringLiteral("demo"), clock).saveDraft(draft);

    // Nobody signs in: the start alone does the clearing.
    start();
    const QStringList kept = store->keysWithPrefix(QString());
    // Comparing whole sets catches both a demo key left over and another key deleted by mistake,
    // whatever order the store lists them in.
    EXPECT_EQ(QSet<QString>(kept.cbegin(), kept.cend()), QSet<QString>(otherKeys.cbegin(), otherKeys.cend()));
    for (const QString& gone : {demoCopy, sessionCopy, demoNarration, demoUploads})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString& stays : {otherCopy, aliceNarration})
        EXPECT_TRUE(QFileInfo::exists(stays)) << stays.toStdString();
}

TEST_F(AppEnvironmentTest, ARouteHeldBeforeSignInIsFollowedOnlyUntilASessionEnded)
{
    AppEnvironment& env = start();
    // The session is still loading, so the route is held and the router stays untouched until the
    // sign-in.
    env.handleIncomingURL(QUrl("sorvel://subjects/abc"));
    ASSERT_TRUE(env.pendingRoute().has_value());
    EXPECT_TRUE(env.router().path().isEmpty());

    session->signIn("alice");
    EXPECT_FALSE(env.pendingRoute().has_value());
    ASSERT_EQ(env.router().path().size(), 1);
    EXPECT_EQ(env.router().path().first().as<Route::Subject>()->setId, QStringLiteral("abc"));

    // Signed in: followed at once and never held.
    env.handleIncomingURL(QUrl("sorvel://dashboard"));
    // The dashboard is the root, so following its route empties the path that held the subject
    // abc.
    EXPECT_TRUE(env.router().path().isEmpty());
    env.handleIncomingURL(QUrl("sorvel://subjects/xyz"));
    EXPECT_EQ(env.router().path().size(), 1);

    session->assign(AuthSessionState::signedOut());
    EXPECT_TRUE(env.router().path().isEmpty());
    EXPECT_TRUE(env.hasEndedASession());
    // Once a session has ended, a link that arrives while signed out is dropped, not held.
    // Otherwise the next person to sign in would land on a page meant for someone else.
    env.handleIncomingURL(QUrl("sorvel://subjects/late"));
    EXPECT_FALSE(env.pendingRoute().has_value());
    session->signIn("alice");
    EXPECT_TRUE(env.router().path().isEmpty());
}

TEST_F(AppEnvironmentTest, OnlyTheProductsOwnSiteOverHttpsGoesToTheBrowser)
{
    AppEnvironment& env = start();
    LogCapture log;
    // The first two are accepted, the second with a www prefix and capitals in its host. The
    // others fail in different ways: the right host over plain http, a host that only begins with
    // the product's, one that has it only in the path, and schemes that are not web pages.
    for (const char* url : {"https://sorvel.app/pricing", "https://WWW.Sorvel.app/help", "http://sorvel.app/pricing",
                            "https://sorvel.app.evil.example/x", "https://evil.example/sorvel.app", "file:///etc/passwd",
                            "javascript:alert(1)", "mailto:a@b.c"})
        env.handleIncomingURL(QUrl(url));
    EXPECT_EQ(openedExternally, (QList<QUrl>{QUrl("https://sorvel.app/pricing"), QUrl("https://WWW.Sorvel.app/help")}));
    // True for the app's own scheme only: a page that is passed on to the browser does not count
    // as one the app can handle.
    EXPECT_TRUE(env.canHandleURL(QUrl("sorvel://dashboard")));
    EXPECT_FALSE(env.canHandleURL(QUrl("https://sorvel.app/pricing")));
}

TEST_F(AppEnvironmentTest, SignOutDoesNotWaitForAWithdrawalThatNeverEnds)
{
    auto push = std::make_shared<StuckPushRepository>();
    // Set before the sign-in, because the scope's repositories are built for the identity that
    // signs in.
    dependencies = [&](const AuthenticatedIdentity&) {
        return demoDependencies([&](SorvelDataRepositoryBundle& bundle) { bundle.pushNotificationRepository = push; });
    };
    AppEnvironment& env = start();
    session->signIn("alice");
    // A stored token gives the sign-out something to withdraw.
    tokenManager->storeToken("push-token", "alice");
    LogCapture log;

    QElapsedTimer timer;
    timer.start();
    const TaskHandle signOut = env.signOut();
    // The five seconds only keep a hanging sign-out from blocking the run; the requirement is the
    // three seconds checked next.
    ASSERT_TRUE(signOut.waitForFinished(std::chrono::seconds(5)));
    EXPECT_LT(timer.elapsed(), 3000);
    // Shows that the withdrawal had really begun and was given up on, not skipped.
    EXPECT_EQ(push->calls.load(), 1);
    // The fake only counts the call while reportsSignOut is false, so the session stays signed in
    // until the assign further down.
    EXPECT_EQ(session->signOutCount, 1);
    EXPECT_FALSE(tokenManager->storedToken().has_value());
    EXPECT_FALSE(tokenManager->storedUid().has_value());
    ASSERT_EQ(log.lines("push.unregister.failed").size(), 1);
    EXPECT_EQ(log.lines("push.unregister.failed").first().attributes.value("reason"), QStringLiteral("request_failed_or_timed_out"));
    // Frees the thread that is still blocked in the withdrawal.
    push->release();

    // Without a session only the stored token is forgotten.
    session->assign(AuthSessionState::signedOut());
    tokenManager->storeToken("push-token", "alice");
    env.signOut().waitForFinished();
    EXPECT_FALSE(tokenManager->storedToken().has_value());
    // Still one: without a session the token is dropped locally and the repository is not called
    // again.
    EXPECT_EQ(push->calls.load(), 1);
}

TEST_F(AppEnvironmentTest, TheNotificationPermissionIsReportedOncePerChange)
{
    auto push = std::make_shared<StuckPushRepository>();
    dependencies = [&](const AuthenticatedIdentity&) {
        return demoDependencies([&](SorvelDataRepositoryBundle& bundle) { bundle.pushNotificationRepository = push; });
    };
    preferences.store()->setBool(PreferenceKey{"onboarding.completed.v1.alice"}, true);
    AppEnvironment& env = start();
    session->signIn("alice");
    // The stored flag answers at once, and the first completion reports the permission.
    EXPECT_EQ(env.onboardingCompleted(), true);
    ASSERT_TRUE(processEventsUntil([&] { return push->reportedWords().size() == 1; }));

    env.reportNotificationAuthorization();
    env.reportNotificationAuthorization();
    QCoreApplication::processEvents();
    // Three reads: one from the completed onboarding and two from the calls above. The permission
    // is read every time, but an unchanged word is not sent again.
    ASSERT_TRUE(processEventsUntil([&] { return permissions->statusReads == 3; }));
    // Another pass of the event loop, so that a wrong second report following the last read can
    // show up before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(push->reportedWords(), QStringList{"authorized"});

    // A failed report is forgotten, so the next one goes out again.
    permissions->status = QStringLiteral("denied");
    push->failReports = true;
    LogCapture log;
    env.reportNotificationAuthorization();
    // Waits until the failure has been logged before letting reports succeed; changing the flag
    // earlier could let the first attempt through.
    ASSERT_TRUE(processEventsUntil([&] { return !log.lines("push.authorization.report.failed").isEmpty(); }));
    push->failReports = false;
    env.reportNotificationAuthorization();
    // Three words for two successes: "authorized", the "denied" that was recorded and then failed,
    // and the "denied" sent again.
    ASSERT_TRUE(processEventsUntil([&] { return push->reportedWords().size() == 3; }));
    EXPECT_EQ(push->reportedWords(), (QStringList{"authorized", "denied", "denied"}));
    push->release();
}

TEST_F(AppEnvironmentTest, TheOnboardingFlagFallsBackToTheStoredOneWhenTheServerFails)
{
    AppEnvironment& env = start();
    // A blank uid has no stored flag: the failed fetch leaves onboarding to be shown.
    session->signIn("  ");
    ASSERT_TRUE(processEventsUntil([&] { return env.onboardingCompleted().has_value(); }));
    EXPECT_EQ(env.onboardingCompleted(), false);
    env.markOnboardingCompleted();
    EXPECT_EQ(env.onboardingCompleted(), true);
    // The mark holds for the running session only. Stored, it would sit under a key with an empty
    // uid.
    EXPECT_FALSE(preferences.store()->boolValue(PreferenceKey{"onboarding.completed.v1."}));

    session->signIn("carol");
    // Unknown again until Carol's own fetch has ended: the completed flag of the user before her
    // does not carry over.
    EXPECT_EQ(env.onboardingCompleted(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return env.onboardingCompleted().has_value(); }));
    EXPECT_EQ(env.onboardingCompleted(), false);
    env.markOnboardingCompleted();
    // With a real uid the mark is stored as well, under that user's key.
    EXPECT_TRUE(preferences.store()->boolValue(PreferenceKey{"onboarding.completed.v1.carol"}));
}
