/*
 * Checks the key that decides which of two plan snapshots is newer. One test builds a key from a
 * snapshot and shows which fields take part; the other compares hand-made keys in both directions.
 * The rules run in order: reset generation, then the five revision counters, then reset time,
 * generated time and asOf.
 */
#include "SorvelDomain/Plan/PlanSnapshotOrderKey.h"
#include "PlanFixtures.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Key = PlanSnapshotOrderKey;
using Revisions = std::array<std::optional<qint64>, 5>;
// Marks a counter the server did not send, which is not the same as a counter of 0.
constexpr std::nullopt_t none = std::nullopt;

// Counters left out at the end of the list are absent: {2} sets the first and leaves four empty.
Key key(std::optional<qint64> generation, Revisions revisions = {}, std::optional<qint64> resetAt = {},
        std::optional<qint64> generatedAt = {}, std::optional<qint64> asOf = {})
{
    return {generation, revisions, resetAt, generatedAt, asOf};
}

} // namespace

TEST(PlanSnapshotOrderKey, ReadsTheServersCountersAndTimes)
{
    SubjectPlanSnapshot snapshot = json::decodeBytes<SubjectPlanSnapshot>(sorvel::testing::minimalSnapshotJson);
    snapshot.inputsRevision = 1;
    snapshot.projectionRevision = 2;
    snapshot.artifactRevision = 3;
    snapshot.coverageRevision = 4;
    snapshot.planRevision = 5;
    snapshot.plannerInputRevision = 99;
    snapshot.progressResetGeneration = 7;
    // Times become whole milliseconds since the epoch, so the half millisecond is dropped:
    // 1767614400000.
    snapshot.progressResetAt = "2026-01-05T12:00:00.0005Z";
    // A time that cannot be parsed counts as absent in the key and raises no error.
    snapshot.serverGeneratedAt = "not a time";
    EXPECT_EQ(Key::of(snapshot), key(7, {1, 2, 3, 4, 5}, 1767614400000, std::nullopt, 1741075200000));

    SubjectPlanSnapshot other = snapshot;
    other.plannerInputRevision = 100;
    other.tasks.append(SubjectPlanTask{.id = "t1"});
    other.date = "2030-01-01";
    EXPECT_EQ(Key::of(other), Key::of(snapshot)) << "nothing else takes part";
}

TEST(PlanSnapshotOrderKey, DecidesByTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        Key incoming;
        Key stored;
        // Both directions are listed because one answer does not settle the other: ties give false
        // twice, and some pairs give true twice.
        bool incomingNewer;
        bool storedNewer;
    };
    // Against mixed, this one is ahead at the first counter (8 over 7) and behind at the last (4
    // under 5), so the counters settle nothing and the times decide.
    const Revisions some{8, 1, 1, 1, 4};
    const Revisions mixed{7, 1, 1, 1, 5};
    const QList<Case> cases{
        {"generation beats everything", key(3, {}, {}, {}, 1), key(2, some, 9, 9, 9), true, false},
        {"generation present above 0 on one side", key(1), key({}, some, 9, 9, 9), true, false},
        {"generation 0 on one side decides nothing", key(0, {2}), key({}, {1}), true, false},
        {"a counter ahead, none behind", key(1, {8, 1, 1, 1, 5}), key(1, {7, 1, 1, 1, 5}), true, false},
        {"counters disagree: reset time", key(1, some, 5, 1, 1), key(1, mixed, 4, 9, 9), true, false},
        {"counters disagree: generated time", key(1, some, 5, 2, 1), key(1, mixed, 5, 1, 9), true, false},
        {"counters disagree: asOf", key(1, some, 5, 2, 1), key(1, mixed, 5, 2, 2), false, true},
        {"counters disagree, times equal or one-sided: a tie", key(1, some, 5, {}, 1), key(1, mixed, {}, 3, 1), false, false},
        {"equal keys", key(1, some, 5, 2, 1), key(1, some, 5, 2, 1), false, false},
        {"an extra counter", key(1, {1, none, none, 4, none}), key(1, {1, none, none, none, none}), true, false},
        {"a missing counter", key(1, {1, 1, none, 1, 1}), key(1, {1, 1, 1, 1, 1}), false, true},
        // Not antisymmetric: each holds a counter the other lacks and nothing earlier decides.
        {"each lacks one", key(1, {none, none, none, none, 3}), key(1, {none, none, none, 6, none}), true, true},
        {"each lacks one, equal where shared", key(1, {2, none, none, none, 3}), key(1, {2, none, none, 6, none}), true, true},
        {"behind at a shared counter", key(1, {1, 5, none, none, none}, 1), key(1, {2, 5, none, 1, none}, 1), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.incoming.isNewer(c.stored), c.incomingNewer);
        EXPECT_EQ(c.stored.isNewer(c.incoming), c.storedNewer);
        EXPECT_FALSE(c.incoming.isNewer(c.incoming)) << "never newer than itself";
    }
}
