/*
 * Checks how active study time is kept per plan task: the storage key built for a task, the
 * clean-up of a snapshot on its way into and out of the preferences, and the pruning of old
 * entries. The key tests are pure string comparisons. The storage tests write through a real
 * preferences store in a temporary directory and pass in a fixed time, so their results do not
 * depend on the wall clock.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Members are built in this order and destroyed in reverse, so the directory exists before the
// store takes its path and outlives the store.
struct TimerStoreTest : ::testing::Test {
    QTemporaryDir dir;
    UserDefaultsStore preferences{dir.filePath(QStringLiteral("preferences.json"))};
    QDateTime now{QDate(2026, 2, 3), QTime(9, 15), QTimeZone::utc()};
};

SubjectPlanTask readingTask()
{
    SubjectPlanTask task;
    task.id = QStringLiteral("t1");
    task.planDate = QStringLiteral("2026-02-03");
    task.kind = PlanTaskKind::of(PlanTaskKindCase::read_section);
    task.sourceRefs = {{.kind = QStringLiteral("document_section"), .fileHash = QStringLiteral("H"), .pageStart = 12,
                        .pageEnd = 18}};
    return task;
}

} // namespace

TEST(ActiveStudyTimerKey, DiscriminatorFallsFromDeepLinkToSourcesToDateAndKind)
{
    SubjectPlanTask task = readingTask();
    EXPECT_EQ(activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s"), task),
              QStringLiteral("plan-task-active-time:v1:u1:s:t1:document_section:H:12:18"));

    // A spec hash that is present but empty still hides the quiz id and, being empty, gives no
    // discriminator, so the key falls through to the source reference. The missing user becomes
    // "anonymous".
    task.deepLink = PlanTaskDeepLink{.quizId = QStringLiteral("q"), .artifactSpecHash = QString()};
    EXPECT_EQ(activeStudyTimerStorageKey(std::nullopt, QStringLiteral("s"), task),
              QStringLiteral("plan-task-active-time:v1:anonymous:s:t1:document_section:H:12:18"))
        << "an empty spec hash does not fall back to the quiz id";
    task.deepLink->artifactSpecHash.reset();
    EXPECT_EQ(activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s"), task),
              QStringLiteral("plan-task-active-time:v1:u1:s:t1:q"));

    task.deepLink.reset();
    task.sourceRefs.clear();
    // A kind the enum does not know keeps its raw text, which goes into the key unchanged.
    task.kind = PlanTaskKind::fromRawText(QStringLiteral("mystery"));
    EXPECT_EQ(activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s"), task),
              QStringLiteral("plan-task-active-time:v1:u1:s:t1:2026-02-03:mystery"));
    // One blank reference still wins over the date and kind. Its four empty fields each keep their
    // separator, which gives the four colons after t1.
    task.sourceRefs = {PlanTaskSourceRef{}};
    EXPECT_TRUE(activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s"), task)->endsWith(u":t1::::"));

    EXPECT_FALSE(activeStudyTimerStorageKey(QStringLiteral("u1"), QString(), task));
    // The flag older versions stored is migrated to this key, so the two must stay one.
    EXPECT_EQ(readingCompletionTimeConfirmedKey(), QStringLiteral("sorvel:reading-completion-time-confirmed:v1"));
    task.id.clear();
    EXPECT_FALSE(activeStudyTimerStorageKey(QStringLiteral("u1"), QStringLiteral("s"), task));
}

TEST_F(TimerStoreTest, SaveAndLoadNormaliseTimesAndInstants)
{
    const QString key = QStringLiteral("plan-task-active-time:v1:u:s:t:x");
    // Elapsed time is capped at eight hours, so 30,000,000 ms becomes 28,800,000. The negative
    // pause rises to 0, 10:15 at +01:00 becomes 09:15Z, and the blank update time takes the time
    // passed in.
    const auto saved = saveActiveStudyTimerSnapshot(
        {.elapsedMs = 30'000'000, .firstStartedAt = QStringLiteral("2026-02-03T10:15:00+01:00"),
         .updatedAt = QStringLiteral("  "), .hadManualPause = true, .manualPausedMs = -5},
        key, preferences, now);
    EXPECT_EQ(saved, (ActiveStudyTimerSnapshot{.elapsedMs = 28'800'000,
                                               .firstStartedAt = QStringLiteral("2026-02-03T09:15:00Z"),
                                               .updatedAt = QStringLiteral("2026-02-03T09:15:00Z"),
                                               .hadManualPause = true, .manualPausedMs = 0}));
    EXPECT_EQ(loadActiveStudyTimerSnapshot(key, preferences), saved);

    // These bytes bypass saving, so loading must clean them itself. The numbers are clamped to the
    // same limits, but an instant with a leading space or fractional seconds is dropped, not
    // repaired.
    preferences.setData(PreferenceKey{key}, R"({"elapsedMs":-5,"hadManualPause":false,"manualPausedMs":30000000,)"
                             R"("firstStartedAt":" 2026-02-03T09:15:00Z","updatedAt":"2026-02-03T09:15:00.5Z"})");
    EXPECT_EQ(loadActiveStudyTimerSnapshot(key, preferences),
              (ActiveStudyTimerSnapshot{.elapsedMs = 0, .manualPausedMs = 28'800'000}));

    // Without a key the caller still gets the normalised snapshot back.
    EXPECT_EQ(saveActiveStudyTimerSnapshot({.elapsedMs = 5}, std::nullopt, preferences, now).updatedAt,
              QStringLiteral("2026-02-03T09:15:00Z"));
}

TEST_F(TimerStoreTest, UndecodableEntriesAreRemovedButForeignValuesStay)
{
    const QString key = QStringLiteral("k");
    // The second value is valid JSON but lacks the pause flag and both instants, so it counts as
    // undecodable too.
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"({"elapsedMs":1,"manualPausedMs":0})")}) {
        preferences.setData(PreferenceKey{key}, bytes);
        EXPECT_FALSE(loadActiveStudyTimerSnapshot(key, preferences));
        EXPECT_FALSE(preferences.data(PreferenceKey{key}));
    }
    preferences.setString(PreferenceKey{key}, QStringLiteral("text"));
    EXPECT_FALSE(loadActiveStudyTimerSnapshot(key, preferences));
    EXPECT_EQ(preferences.string(PreferenceKey{key}), QStringLiteral("text"));
}

TEST_F(TimerStoreTest, PruningRemovesOnlyTheUsersStaleEntries)
{
    const auto save = [&](const QString& key, const QDateTime& at) {
        // The same instant serves as update time and as current time, so each entry looks as if it
        // was saved on that day.
        saveActiveStudyTimerSnapshot({.elapsedMs = 1, .updatedAt = ActiveStudyTimer::formatInstant(at)}, key,
                                     preferences, at);
    };
    const QString fresh = QStringLiteral("plan-task-active-time:v1:u1:s:fresh:x");
    const QString stale = QStringLiteral("plan-task-active-time:v1:u1:s:stale:x");
    const QString other = QStringLiteral("plan-task-active-time:v1:u2:s:stale:x");
    save(fresh, now.addDays(-2));
    // Four days is past the age limit and two days is within it. The other user's entry is just as
    // old, so what spares it is the user part of its key.
    save(stale, now.addDays(-4));
    save(other, now.addDays(-4));
    ActiveStudyTimer::prune(QStringLiteral("u1"), preferences, now);
    EXPECT_TRUE(preferences.data(PreferenceKey{fresh}));
    EXPECT_FALSE(preferences.data(PreferenceKey{stale}));
    EXPECT_TRUE(preferences.data(PreferenceKey{other}));
}
