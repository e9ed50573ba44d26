/*
 * Checks where quiz progress is kept and who gets it back, using a store for a user and one
 * without a user over the same preferences file. Saves go through the stores, while many checks
 * look at the raw keys, so both the key format and the behaviour are pinned down. Snapshots
 * written without a user serve as a fallback that moves to the user's own key on the first load.
 * Opened flags live under a separate prefix and survive clearing.
 */
#include "SorvelData/Stores/QuizProgressStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Passes the ids on untrimmed, so a test can hand in " s " and see that the store does the
// trimming.
QuizProgressSnapshot snapshot(QString setId, QString quizId, std::optional<QString> task = std::nullopt,
                              std::optional<QString> hash = std::nullopt, int index = 0)
{
    QuizProgressSnapshot s;
    s.setId = setId;
    s.quizId = quizId;
    s.planTaskId = task;
    s.artifactSpecHash = hash;
    s.index = index;
    s.v = 2;
    return s;
}

class QuizProgressStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after `dir`, whose path it needs, and before the two stores that share it.
    UserDefaultsStore defaults{std::make_shared<PreferencesFile>(dir.path() + "/prefs.json")};
    // The spaces and the line break are deliberate: the keys below must contain plain "u1".
    QuizProgressStore user{defaults, QString(" u1\n"), Clock::system()};
    // A blank user id counts as no user, which selects the prefix without a user part.
    QuizProgressStore anonymous{defaults, QString("  "), Clock::system()};

    // Looks up the exact key in the preferences, past the store's own trimming and fallback.
    bool has(const QString& key) const { return defaults.defaults()->object(key).has_value(); }
};

} // namespace

TEST_F(QuizProgressStoreTest, KeysAreScopedByUserTaskAndArtifact)
{
    user.saveProgress(snapshot("s", "q"));
    // The same quiz with a task and an artifact gets a key of its own, with " t1 " trimmed, so it
    // does not overwrite the plain snapshot saved above.
    user.saveProgress(snapshot(" s ", "q", QString(" t1 "), QString("h")));
    user.markQuizOpened("s", "q");
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q"));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q:task:t1:artifact:h"));
    EXPECT_EQ(defaults.defaults()->object("sorvel:quizOpenHistory:v1:u1:s:q"), PreferenceValue::boolean(true));
    EXPECT_TRUE(anonymous.usesLegacyPrefix());
    EXPECT_EQ(anonymous.scopedPrefix(), "sorvel:quizProgress:v1");
    anonymous.saveProgress(snapshot("s", "other"));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:s:other"));
    // The stored value is the snapshot's own JSON, session state included.
    EXPECT_EQ(user.loadProgress("s", "q"), snapshot("s", "q"));
}

TEST_F(QuizProgressStoreTest, LegacyFallbackMovesTheUnscopedSnapshot)
{
    // Index 5 marks this snapshot, so the load below proves that the content moved and not just
    // that something was found.
    anonymous.saveProgress(snapshot("s", "q", std::nullopt, std::nullopt, 5));
    EXPECT_EQ(user.loadProgress("s\n", "q "), snapshot("s", "q", std::nullopt, std::nullopt, 5));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q"));
    // The move removes the old key, so another user's load can no longer pick up this snapshot.
    EXPECT_FALSE(has("sorvel:quizProgress:v1:s:q"));

    // Undecodable bytes under the scoped key are replaced by the legacy snapshot.
    defaults.setData(PreferenceKey{"sorvel:quizProgress:v1:u1:s:q2"}, "not json");
    anonymous.saveProgress(snapshot("s", "q2"));
    EXPECT_EQ(user.loadProgress("s", "q2"), snapshot("s", "q2"));
    // The fallback replaced the unreadable entry and took the snapshot away from the anonymous
    // store.
    EXPECT_EQ(anonymous.loadProgress("s", "q2"), std::nullopt);

    // The anonymous store never looks further than its own keys, and task snapshots have no fallback.
    EXPECT_EQ(anonymous.loadProgress("s", "missing"), std::nullopt);
    anonymous.saveProgress(snapshot("s", "q3", QString("t")));
    EXPECT_EQ(user.loadPlanTaskProgress("s", "q3", QString("t"), std::nullopt), std::nullopt);
}

TEST_F(QuizProgressStoreTest, PlanTaskSnapshotsAreReturnedOnlyForTheirOwnScope)
{
    user.saveProgress(snapshot("s", "q", QString("  t1 "), std::nullopt));
    EXPECT_TRUE(user.loadPlanTaskProgress("s", "q", QString("t1"), std::nullopt));
    // A blank hash is the same as none, whereas "h" in the next check is a different scope and
    // finds nothing.
    EXPECT_TRUE(user.loadPlanTaskProgress("s", "q", QString(" t1"), QString("  ")));
    EXPECT_FALSE(user.loadPlanTaskProgress("s", "q", QString("t1"), QString("h")));
    EXPECT_FALSE(user.loadProgress("s", "q"));
    EXPECT_FALSE(user.loadPlanTaskProgress("s", "q", std::nullopt, std::nullopt));

    // A snapshot stored under a key that is not its own scope is never handed back.
    defaults.setData(PreferenceKey{"sorvel:quizProgress:v1:u1:s:q:task:t2"},
                     json::toCompactJson(snapshot("s", "q", QString("other")).toJson()));
    // The key names task t2 but the snapshot inside says "other", so the load returns nothing. The
    // entry itself stays, as the next check shows.
    EXPECT_FALSE(user.loadPlanTaskProgress("s", "q", QString("t2"), std::nullopt));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q:task:t2"));
}

TEST_F(QuizProgressStoreTest, BlankIdsMakeEveryOperationANoOp)
{
    user.saveProgress(snapshot("s", " "));
    user.markQuizOpened("s", "\n");
    // Looks at the whole dictionary, so a write under any malformed key would show up too.
    EXPECT_TRUE(defaults.defaults()->dictionaryRepresentation().isEmpty());
    EXPECT_FALSE(user.loadProgress("s", ""));
    EXPECT_FALSE(user.hasOpenedQuiz("s", " "));
}

TEST_F(QuizProgressStoreTest, ClearingRemovesEveryVariantButNotTheOpenedFlag)
{
    user.saveProgress(snapshot("s", "q"));
    user.saveProgress(snapshot("s", "q", QString("t1")));
    user.saveProgress(snapshot("s", "q", QString("t2"), QString("h")));
    user.saveProgress(snapshot("s", "q2"));
    anonymous.saveProgress(snapshot("s", "q"));
    anonymous.saveProgress(snapshot("s", "q", QString("t1")));
    user.markQuizOpened("s", "q");

    // With a task given, just that variant goes; the other task's and the plain snapshot stay.
    user.clearPlanTaskProgress("s", "q", QString("t1"), std::nullopt);
    EXPECT_FALSE(has("sorvel:quizProgress:v1:u1:s:q:task:t1"));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q:task:t2:artifact:h"));
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q"));

    // A blank task widens the clearing to the whole quiz: the plain snapshot and the task
    // variants, under the user's prefix and under the one without a user.
    user.clearPlanTaskProgress("s", "q", QString(" "), std::nullopt);
    for (const char* gone : {"sorvel:quizProgress:v1:u1:s:q", "sorvel:quizProgress:v1:u1:s:q:task:t2:artifact:h",
                             "sorvel:quizProgress:v1:s:q", "sorvel:quizProgress:v1:s:q:task:t1"})
        EXPECT_FALSE(has(gone)) << gone;
    // "q2" begins with "q", so clearing must not match keys by the bare id as a prefix.
    EXPECT_TRUE(has("sorvel:quizProgress:v1:u1:s:q2"));
    EXPECT_TRUE(user.hasOpenedQuiz("s", "q"));
}

TEST_F(QuizProgressStoreTest, OpenedFlagsBelongToOneUser)
{
    EXPECT_FALSE(user.hasOpenedQuiz("s", "q"));
    user.markQuizOpened(" s", "q ");
    EXPECT_TRUE(user.hasOpenedQuiz("s", "q"));
    // A store for another user over the same defaults does not see the flag, and neither does the
    // anonymous one.
    EXPECT_FALSE(QuizProgressStore(defaults, QString("u2"), Clock::system()).hasOpenedQuiz("s", "q"));
    EXPECT_FALSE(anonymous.hasOpenedQuiz("s", "q"));
}

TEST_F(QuizProgressStoreTest, ASnapshotSavedWithoutTimesTakesThemFromTheStoreClock)
{
    const auto clock = std::make_shared<ManualClock>();
    const QuizProgressStore clocked{defaults, QString("u1"), clock};
    // Written as raw JSON because the times and the session id must be absent from the stored
    // value.
    defaults.setData(PreferenceKey{"sorvel:quizProgress:v1:u1:s:q"}, R"({"setId":"s","quizId":"q","index":2})");
    const auto loaded = clocked.loadProgress("s", "q");
    ASSERT_TRUE(loaded);
    // The manual clock stands still between the load and this line, so exact equality can be
    // expected; the session id is the same number as text.
    const qint64 now = clock->now().toMSecsSinceEpoch();
    EXPECT_EQ(loaded->savedAt, now);
    EXPECT_EQ(loaded->startedAt, now);
    EXPECT_EQ(loaded->sessionId, QString::number(now));
    EXPECT_EQ(loaded->index, 2);
}
