/*
 * Drives the support view model through polling, sending, mark-read, message merging and its
 * display texts. A manual clock replaces waiting, and a scripted repository supplies snapshots,
 * failures and calls that block until released. The usual path is to set a snapshot, let a host
 * appear or advance the clock, then pump events until the read has been applied and the next poll
 * sleeps; only then are the model's values compared. Backoff and presence wording are checked
 * directly, without a model.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QTimeZone>

#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// A support thread whose reads answer with the snapshot set last, or fail while `failing` is set.
class ScriptedSupportRepository final : public SupportRepository {
public:
    // Atomic, like the flag below, because tests compare it without the mutex while a read may be
    // running on another thread.
    std::atomic<int> reads{0};
    std::atomic<bool> failing{false};

    void setSnapshot(SupportSnapshot snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    SupportSnapshot fetchThread() override
    {
        // Counted before the failure check, so a failed read counts as well and tests can wait for
        // it by number.
        ++reads;
        if (failing)
            throw SorvelError::notConfigured(QStringLiteral("Support"));
        std::lock_guard lock(mutex_);
        return snapshot_;
    }
    // Answers the message stored as sent now, with the thread given; fails while `sendFailure` is set.
    SupportSendResult sendMessage(const QString& text) override
    {
        // A unique_lock is needed for the wait below, which gives up the mutex while blocked. That
        // is what lets sentTexts() and setHoldSends() get in during a held send.
        std::unique_lock lock(mutex_);
        // Recorded before the wait and before any failure, so held and failed sends also show up
        // in sentTexts().
        sent << text;
        released_.wait(lock, [&] { return !holdSends; });
        if (sendFailure)
            std::rethrow_exception(sendFailure);
        // The id comes from the number of texts received so far, so the first send answers as "m1"
        // and no two sends share an id.
        return {SupportMessage{QStringLiteral("m%1").arg(sent.size()), SupportRole::user, QStringLiteral("u"), text, sendTime},
                sendThread};
    }
    void markRead() override
    {
        std::unique_lock lock(mutex_);
        // Counted before blocking, so a test can see that a mark-read has started while it is
        // still held.
        ++markReads;
        released_.wait(lock, [&] { return !holdMarkReads; });
    }

    void setHoldSends(bool hold)
    {
        std::lock_guard lock(mutex_);
        holdSends = hold;
        // The waiting calls check their flag again when woken, so one condition variable can serve
        // both kinds of hold.
        released_.notify_all();
    }
    void setHoldMarkReads(bool hold)
    {
        std::lock_guard lock(mutex_);
        holdMarkReads = hold;
        released_.notify_all();
    }
    int markReadCount()
    {
        std::lock_guard lock(mutex_);
        return markReads;
    }
    QStringList sentTexts()
    {
        std::lock_guard lock(mutex_);
        return sent;
    }

    // These three are used without their own lock on the test's side, so set them only while no
    // send is running.
    std::exception_ptr sendFailure;
    QDateTime sendTime = QDateTime::fromSecsSinceEpoch(1'700'000'100, Qt::UTC);
    SupportThread sendThread;

private:
    // Guards the snapshot, the sent texts, the mark-read count and both hold flags.
    std::mutex mutex_;
    std::condition_variable released_;
    SupportSnapshot snapshot_;
    QStringList sent;
    int markReads = 0;
    // A hold that has been set must be lifted again, otherwise the call waiting on it never
    // returns.
    bool holdSends = false;
    bool holdMarkReads = false;
};

// A failure that carries a transport code. The model words a timed-out send differently from other
// failures, because the message may have been stored all the same.
class TimedOut : public Error, public TransportErrorProviding {
public:
    TimedOut() : Error(QStringLiteral("The request timed out.")) {}
    TransportErrorCode transportErrorCode() const override { return TransportErrorCode::timedOut; }
};

SupportMessage message(const QString& id, SupportRole role, qint64 second, const QString& text = QStringLiteral("hi"))
{
    // Small second values are enough to order messages, since they are all offset from the same
    // base time.
    return {id, role, QStringLiteral("u"), text, QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, Qt::UTC)};
}

SupportSnapshot withUnread(qint64 unread, bool online = false)
{
    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    snapshot.thread->unreadForUser = unread;
    snapshot.adminPresence.isOnline = online;
    return snapshot;
}

class SupportViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    std::shared_ptr<ScriptedSupportRepository> repository = std::make_shared<ScriptedSupportRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared last because its initialiser uses the repository and the clock. Closed polling runs
    // every 60 s, polling with a conversation open every 3 s.
    SupportViewModel model{repository, 60s, 3s, clock};

    // Waits until `count` reads have been applied (or failed) and the next poll sleeps.
    bool settleAfterReads(int count)
    {
        // The read count goes up when a read starts, so the in-flight flag is needed to know that
        // its result has been applied. Waiting for a sleeper then makes sure that a following
        // advance() meets a poll already asleep. The exact comparison also makes an unexpected
        // extra read fail the wait.
        return processEventsUntil([&] { return repository->reads == count && !model.pollingState().isInFlight; })
            && clock->waitForSleepers(1);
    }
};

} // namespace

TEST(SupportPollingState, BacksOffFromTheSecondFailureUpToSixteenTimesAndFiveMinutes)
{
    struct Case {
        std::chrono::seconds base;
        QList<qint64> expected; // for 0 to 5 failures
    };
    // The first failure keeps the base interval and each later one doubles it: 60 s gives 120 and
    // 240, and the next step of 480 is cut to 300. A base of 0 is raised to 1 s, so polling cannot
    // spin.
    for (const Case& c : {Case{60s, {60, 60, 120, 240, 300, 300}}, Case{3s, {3, 3, 6, 12, 24, 48}}, Case{0s, {1, 1, 2, 4, 8, 16}}}) {
        for (qint64 failures = 0; failures < 6; ++failures) {
            SupportPollingState state;
            state.baseInterval = c.base;
            state.failureCount = failures;
            EXPECT_EQ(state.backoffDelay().count(), c.expected.at(failures)) << c.base.count() << "s, " << failures;
        }
    }
}

TEST(SupportPollingState, AFinishedReadSchedulesOnlyWhileRunningInFront)
{
    SupportPollingState state;
    // The first argument says whether the read succeeded, the second whether it was cancelled.
    EXPECT_EQ(state.finishRead(true, false), std::nullopt) << "nothing in flight";
    state.isInFlight = state.isRunning = true;
    state.failureCount = 2;
    // Two failures give 60 * 2 = 120 s. Had the cancelled read counted as a third, it would be 240
    // s.
    EXPECT_EQ(state.finishRead(false, true), std::chrono::seconds(120)) << "a cancelled read leaves the count";
    // Set again before each call, since a finish without a read in flight is ignored, as the first
    // check shows.
    state.isInFlight = true;
    state.wantsImmediateRead = true;
    // A wanted immediate read overrides the interval with a delay of zero. The request is used up
    // by this, so it cannot cause a second read.
    EXPECT_EQ(state.finishRead(true, false), std::chrono::seconds(0));
    EXPECT_EQ(state.failureCount, 0);
    EXPECT_FALSE(state.wantsImmediateRead);
    state.isInFlight = true;
    state.isForeground = false;
    // In the background nothing is scheduled, yet the failure is still counted.
    EXPECT_EQ(state.finishRead(false, false), std::nullopt);
    EXPECT_EQ(state.failureCount, 1);
}

TEST_F(SupportViewModelTest, HostsStartAndStopPollingAndReadsFollowTheClosedInterval)
{
    model.hostDisappeared();
    EXPECT_EQ(model.hostCount(), 0) << "never below zero";
    EXPECT_EQ(repository->reads, 0) << "no host, no read";

    repository->setSnapshot(withUnread(3));
    bool initialLoadingShown = false;
    // The loading state is over by the time the read has settled, so it has to be caught from the
    // change signal and remembered.
    QObject::connect(&model, &SupportViewModel::changed, [&] { initialLoadingShown |= model.isInitialLoading() && model.isRefreshing(); });
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    EXPECT_TRUE(initialLoadingShown) << "the first read shows the initial loading";
    EXPECT_EQ(model.unreadBadge(), QStringLiteral("3"));
    EXPECT_FALSE(model.isRefreshing());

    // A second host neither reads nor restarts the interval: 59 s later there is still one read,
    // and one more second completes the 60 s begun after the first.
    model.hostAppeared(true);
    EXPECT_EQ(model.hostCount(), 2);
    clock->advance(59s);
    // Gives a read that should not happen the chance to show up before the count is compared.
    settleOrFail();
    EXPECT_EQ(repository->reads, 1);
    clock->advance(1s);
    ASSERT_TRUE(settleAfterReads(2));

    model.hostDisappeared();
    EXPECT_TRUE(model.pollingState().isRunning) << "one host is left";
    model.hostDisappeared();
    EXPECT_FALSE(model.pollingState().isRunning);
    // The cancelled sleep has to be gone before the clock moves, or the advance could still wake
    // it. The 120 s then cover two full intervals without a read.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; })) << "the waiting poll is cancelled";
    clock->advance(120s);
    settleOrFail();
    EXPECT_EQ(repository->reads, 2);
}

TEST_F(SupportViewModelTest, FailuresKeepTheThreadAndLengthenTheNextDelay)
{
    repository->setSnapshot(withUnread(1));
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    repository->failing = true;
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(2));
    EXPECT_TRUE(model.readErrorMessage().has_value());
    EXPECT_EQ(model.unreadBadge(), QStringLiteral("1")) << "the last thread stays";
    // One failure so far, so the delay is still 60 s; the second failure raises it to 120 s.
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(3));
    EXPECT_EQ(model.pollingState().failureCount, 2);
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::nanoseconds(120s));

    repository->failing = false;
    // The advance has to cover the lengthened delay. The success then resets the count, and the
    // next sleep is back at 60 s.
    clock->advance(120s);
    ASSERT_TRUE(settleAfterReads(4));
    EXPECT_FALSE(model.readErrorMessage().has_value());
    EXPECT_EQ(model.pollingState().failureCount, 0);
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::nanoseconds(60s));
}

TEST_F(SupportViewModelTest, TheBackgroundPausesPollingAndTheForegroundReadsAtOnce)
{
    model.setAppActive(false);
    EXPECT_TRUE(model.isAppActive()) << "ignored without a host";

    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    model.setAppActive(false);
    EXPECT_FALSE(model.isAppActive());
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
    // Ten closed intervals pass without a read while the app is in the background.
    clock->advance(600s);
    settleOrFail();
    EXPECT_EQ(repository->reads, 1);

    model.setAppActive(true);
    // No clock advance comes before this, so the second read can only come from returning to the
    // foreground.
    ASSERT_TRUE(settleAfterReads(2));

    // A host that appears while the app is in the background waits for the foreground.
    SupportViewModel background(repository, 60s, 3s, clock);
    background.hostAppeared(false);
    settleOrFail();
    EXPECT_EQ(repository->reads, 2);
    background.setAppActive(true);
    // settleAfterReads() watches the fixture's model, so the count is awaited directly. Both
    // models share the repository, but the clock stands still, so the third read belongs to the
    // new model.
    EXPECT_TRUE(processEventsUntil([&] { return repository->reads == 3; }));
}

TEST_F(SupportViewModelTest, BadgeAndLabelFollowTheUnreadCountAndPresence)
{
    struct Case {
        std::optional<qint64> unread; // nothing: no thread
        bool online;
        std::optional<QString> badge;
        QString label;
    };
    // Zero and negative counts show no badge. From 100 on the badge stays at "99+", while the
    // label keeps the exact number.
    const QList<Case> cases{
        {std::nullopt, false, std::nullopt, "Support chat"},
        {0, false, std::nullopt, "Support chat"},
        {-2, false, std::nullopt, "Support chat"},
        {1, false, "1", "Support chat, 1 new messages"},
        {99, false, "99", "Support chat, 99 new messages"},
        {100, false, "99+", "Support chat, 100 new messages"},
        {250, true, "99+", "Support chat, 250 new messages, support is online"},
        {0, true, std::nullopt, "Support chat, support is online"},
    };
    int reads = 0;
    // The first read starts at once, perhaps before the loop sets a snapshot. That does no harm,
    // since the first case equals the repository's default.
    model.hostAppeared(true);
    for (const Case& c : cases) {
        SupportSnapshot snapshot = c.unread ? withUnread(*c.unread, c.online) : SupportSnapshot{};
        // Set here for both branches, because the snapshot without a thread does not get its
        // presence from withUnread().
        snapshot.adminPresence.isOnline = c.online;
        repository->setSnapshot(snapshot);
        if (reads > 0)
            clock->advance(60s);
        ASSERT_TRUE(settleAfterReads(++reads));
        EXPECT_EQ(model.unreadBadge(), c.badge) << c.unread.value_or(-100);
        EXPECT_EQ(model.supportAccessibilityLabel(), c.label);
    }
}

TEST_F(SupportViewModelTest, ViewersPollFastMarkReadOnceAndNeverCountBelowZero)
{
    model.conversationDisappeared();
    EXPECT_EQ(model.viewerCount(), 0);

    repository->setSnapshot(withUnread(2));
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    // Keeps the first mark-read running while the next read arrives, which still reports two
    // unread messages and could otherwise start another.
    repository->setHoldMarkReads(true);
    model.conversationAppeared();
    ASSERT_TRUE(processEventsUntil([&] { return repository->markReadCount() == 1; }));
    ASSERT_TRUE(settleAfterReads(2)) << "a read at once";
    EXPECT_EQ(repository->markReadCount(), 1) << "the read that follows does not repeat a running mark-read";
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::nanoseconds(3s));
    repository->setHoldMarkReads(false);
    // The snapshot still says two unread and the clock has not moved, so the badge is cleared by
    // the finished mark-read, not by a new read.
    ASSERT_TRUE(processEventsUntil([&] { return !model.unreadBadge(); })) << "the badge clears once marked";

    // With the conversation hidden again, the waiting poll follows the closed interval.
    model.conversationDisappeared();
    // The 3 s sleep is replaced at once by one of 60 s; the clock is not advanced for it.
    EXPECT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().last() == std::chrono::nanoseconds(60s); }));
    model.conversationDisappeared();
    EXPECT_EQ(model.viewerCount(), 0);
}

TEST_F(SupportViewModelTest, OpenIntervalBacksOffToFortyEightSeconds)
{
    repository->failing = true;
    model.hostAppeared(true);
    model.conversationAppeared();
    QList<std::chrono::nanoseconds> delays;
    for (int read = 1; read <= 6; ++read) {
        ASSERT_TRUE(settleAfterReads(read));
        delays << clock->requestedSleeps().last();
        // Advances by exactly the delay just requested, so each pass sets off one further failing
        // read.
        clock->advance(std::chrono::duration_cast<std::chrono::seconds>(delays.last()));
    }
    // The sixth failure would double to 96 s, but the factor stops at 16, and 3 * 16 = 48.
    EXPECT_EQ(delays, (QList<std::chrono::nanoseconds>{3s, 6s, 12s, 24s, 48s, 48s}));
}

TEST_F(SupportViewModelTest, AThreadMergesMessagesByIdAndOrdersThemByTime)
{
    SupportSnapshot first;
    first.thread = SupportThread{};
    first.messages = {message("b", SupportRole::admin, 20), message("a", SupportRole::user, 10)};
    repository->setSnapshot(first);
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));

    SupportSnapshot second = first;
    // Leaves out "b", which must be kept, changes the text of "a", and gives "c" the same time as
    // "b", so that the id decides their order.
    second.messages = {message("c", SupportRole::admin, 20), message("a", SupportRole::user, 10, "edited")};
    repository->setSnapshot(second);
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(2));
    QStringList ids;
    for (const SupportMessage& m : model.messages())
        ids << m.id;
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"})) << "kept, replaced by id, equal times by id";
    EXPECT_EQ(model.messages().first().text, "edited");

    // Without a thread the list is the server's, as it came.
    SupportSnapshot none;
    none.messages = {message("z", SupportRole::system, 5), message("y", SupportRole::system, 1)};
    repository->setSnapshot(none);
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(3));
    ASSERT_EQ(model.messages().size(), 2);
    // "z" is the later message and yet comes first, so nothing was sorted, and the three earlier
    // messages are gone.
    EXPECT_EQ(model.messages().first().id, "z");
}

TEST_F(SupportViewModelTest, TheDraftIsCountedInUtf16UnitsAndSentTrimmed)
{
    struct Case {
        const char* name;
        QString draft;
        qsizetype length;
        bool canSend;
        bool over;
    };
    // Lies outside the basic plane, so it takes two UTF-16 units, and 3999 + 2 gives 4001.
    const QString emoji = QStringLiteral("😀");
    const QList<Case> cases{
        {"blank", QStringLiteral("  \n "), 4, false, false},
        {"at the limit", QString(4000, 'x'), 4000, true, false},
        {"one over", QString(4001, 'x'), 4001, false, true},
        {"an emoji counts two", QString(3999, 'x') + emoji, 4001, false, true},
        {"spaces carry it over", QStringLiteral(" ") + QString(4000, 'x'), 4001, false, true},
    };
    for (const Case& c : cases) {
        // The counter and canSend go by the draft as typed: one space plus 4000 letters is already
        // over the limit. send() trims first, as the last part of this test shows.
        model.setDraft(c.draft);
        const SupportDraftState state = model.draftState();
        EXPECT_EQ(state.length, c.length) << c.name;
        EXPECT_EQ(state.canSend, c.canSend) << c.name;
        EXPECT_EQ(state.isOverLimit, c.over) << c.name;
        EXPECT_EQ(state.characterCountText, QString::number(c.length) + "/4000") << c.name;
        EXPECT_EQ(model.composerNotice(), c.over ? std::optional(QStringLiteral("Too long — %1 chars (max 4000). Trim it down.").arg(c.length))
                                                 : std::nullopt)
            << c.name;
    }

    model.setDraft(QString(4001, 'x'));
    model.send();
    // An over-long text is turned down with an error before it reaches the repository, while a
    // blank draft is simply not sent.
    EXPECT_EQ(model.sendErrorMessage(), "Too long — 4001 chars (max 4000). Trim it down.");
    model.setDraft(QStringLiteral(" \n"));
    model.clearSendError();
    model.send();
    settleOrFail();
    EXPECT_TRUE(repository->sentTexts().isEmpty());

    // 4003 units as typed, but 4000 after trimming, so it is sent. The draft is emptied because it
    // was not changed while the send ran.
    model.setDraft(QStringLiteral("  ") + QString(4000, 'x') + QStringLiteral("\n"));
    model.send();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSending(); }));
    ASSERT_EQ(repository->sentTexts().size(), 1) << "4000 units once trimmed";
    EXPECT_EQ(repository->sentTexts().first().size(), 4000);
    EXPECT_TRUE(model.draft().isEmpty());
}

TEST_F(SupportViewModelTest, ASendAddsTheStoredMessageOnceAndKeepsADraftEditedMeanwhile)
{
    repository->sendThread.unreadForUser = 0;
    repository->setHoldSends(true);
    model.setDraft(QStringLiteral("Hello"));
    model.send();
    EXPECT_TRUE(model.isSending());
    EXPECT_TRUE(model.messages().isEmpty()) << "nothing shown before the server stored it";
    // Dropped, not queued: after the release the repository has still received a single text.
    model.send();
    // The draft now differs from the text being sent, so the finished send must not clear it.
    model.setDraft(QStringLiteral("Hello again"));
    repository->setHoldSends(false);
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSending(); }));
    EXPECT_EQ(repository->sentTexts(), QStringList{"Hello"}) << "one send at a time";
    EXPECT_EQ(model.draft(), "Hello again");
    ASSERT_EQ(model.messages().size(), 1);
    EXPECT_TRUE(model.thread().has_value());

    // The next read lists the same message: it shows once.
    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    // Uses the stored message with its id "m1", which is what the merge recognises it by.
    snapshot.messages = {model.messages().first()};
    repository->setSnapshot(snapshot);
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    EXPECT_EQ(model.messages().size(), 1);

    // Failures keep the draft and say why.
    repository->sendFailure = std::make_exception_ptr(TimedOut());
    model.send();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSending() && model.sendErrorMessage(); }));
    EXPECT_EQ(model.sendErrorMessage(), "The server did not confirm delivery. Refresh the thread before you send again.");
    repository->sendFailure = std::make_exception_ptr(SorvelError::validation(QStringLiteral("Support message send failed.")));
    // isSending() is true as soon as send() returns, so the error left by the previous attempt
    // cannot end the wait below too early.
    model.send();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSending() && model.sendErrorMessage(); }));
    EXPECT_EQ(model.sendErrorMessage(), "The message did not send. Your text is still available. Support message send failed.");
    EXPECT_EQ(model.draft(), "Hello again");
    // Failed sends leave the list alone, although the repository did record their texts.
    EXPECT_EQ(model.messages().size(), 1);
}

TEST_F(SupportViewModelTest, OnlyTheNewestLearnerMessageCarriesAReceipt)
{
    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    snapshot.messages = {message("u1", SupportRole::user, 1), message("u2", SupportRole::user, 2),
                         message("u3", SupportRole::user, 3), message("s1", SupportRole::admin, 4)};
    repository->setSnapshot(snapshot);
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    const auto receipts = [&] {
        QList<std::optional<SupportReadReceipt>> all;
        for (const SupportMessage& m : model.messages())
            all << model.receipt(m);
        return all;
    };
    using R = SupportReadReceipt;
    // The later admin message "s1" does not take the receipt away from "u3", the newest one by the
    // user.
    EXPECT_EQ(receipts(), (QList<std::optional<R>>{std::nullopt, std::nullopt, R::sent, std::nullopt})) << "no read mark";

    // "u3" was written at second 3, so a read mark at 3 already counts as read and one at 2 does
    // not.
    for (const auto& [readAt, expected] : {std::pair{3, R::read}, {2, R::sent}, {9, R::read}}) {
        // The helper is borrowed only for its time, so that the mark shares the messages' base.
        snapshot.thread->adminLastReadAt = message("x", SupportRole::user, readAt).createdAt;
        repository->setSnapshot(snapshot);
        clock->advance(60s);
        ASSERT_TRUE(settleAfterReads(repository->reads + 1));
        EXPECT_EQ(model.receipt(model.messages().at(2)), expected) << "read mark at " << readAt;
    }
}

TEST(SupportPresenceText, CountsWholeStepsAndFallsBackToTheDay)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Being online wins over a last-seen time, however old.
    EXPECT_EQ(SupportViewModel::presenceText({true, now.addDays(-30)}, now), "Online now");
    EXPECT_EQ(SupportViewModel::presenceText({false, std::nullopt}, now), "Offline");
    struct Case {
        qint64 secondsAgo;
        QString text;
    };
    // Steps are rounded down, so 119 s is 1m and 86399 s is 23h. A time in the future, as from
    // clocks that disagree, reads as just now.
    for (const Case& c : {Case{59, "Last online just now"}, Case{-30, "Last online just now"}, Case{60, "Last online 1m ago"},
                          Case{119, "Last online 1m ago"}, Case{3599, "Last online 59m ago"}, Case{3600, "Last online 1h ago"},
                          Case{86399, "Last online 23h ago"}, Case{6 * 86400, "Last online 6d ago"}}) {
        EXPECT_EQ(SupportViewModel::presenceText({false, now.addSecs(-c.secondsAgo)}, now), c.text) << c.secondsAgo;
    }
    // Seven full days is the first age shown as a date. The expected text converts to local time,
    // so the test does not depend on the machine's time zone.
    const QDateTime weekAgo = now.addSecs(-604800);
    EXPECT_EQ(SupportViewModel::presenceText({false, weekAgo}, now),
              "Last online " + LocaleText::shortDate(weekAgo.toLocalTime().date()));
}

TEST_F(SupportViewModelTest, TheLoadingPlaceholderWaitsForMessagesOfAKnownThread)
{
    // Without a known thread there is no message count to wait for.
    EXPECT_FALSE(model.showsLoadingPlaceholder());
    SupportSnapshot snapshot = withUnread(0);
    snapshot.thread->messageCount = 3;
    repository->setSnapshot(snapshot);
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    EXPECT_TRUE(model.showsLoadingPlaceholder()) << "three messages reported, none loaded";
    repository->failing = true;
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(2));
    EXPECT_FALSE(model.showsLoadingPlaceholder()) << "a held error hides it";
    model.retryRead();
    // The error is cleared as soon as the retry is asked for, before its read has finished.
    EXPECT_FALSE(model.readErrorMessage());
    // The clock was not advanced, so the read comes from the retry. It fails as well, since the
    // repository is still set to fail.
    ASSERT_TRUE(settleAfterReads(3)) << "a retry reads at once";
}
