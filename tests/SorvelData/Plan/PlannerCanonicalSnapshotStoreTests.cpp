/*
 * Drives the snapshot store through saves, merges, resets, plan reads and reloads, and compares
 * both what it answers and what it leaves on disk. A subject has two stored values that act on
 * each other: a snapshot, and a reset watermark that makes older snapshots stale. Tests usually
 * plant values in the preferences through the fixture, call the store, then read the result back
 * as raw bytes or decoded. Because the store moves planted values into the subject's file when it
 * first uses them, the fixture's readers look in the preferences first and in the file second.
 * Expected snapshots are mostly passed through the store's own stamping, so literal generation
 * checks on a few tasks back that stamping up.
 */
#include "PlannerJournalFixtures.h"

#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelDomain/Foundation/JsonSpans.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelStorage/PosixFiles.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Store = PlannerCanonicalSnapshotStore;

// A store of user "u1" over preferences in a temporary folder, and what it keeps for subject "s1".
// The values are set as an earlier release kept them, in the preferences, and read where the store
// keeps them: its file, unless one set in the preferences is still there (a value the store could
// not read stays where it is).
struct StoreFixture {
    // Members are built in this order and destroyed in reverse: the preferences take their path
    // from the folder and the store takes the preferences, so reordering them would use a member
    // before it exists.
    QTemporaryDir directory;
    UserDefaultsStore defaults{directory.path() + QStringLiteral("/preferences.json")};
    // The id carries a leading space and a trailing newline on purpose. The store trims it to
    // "u1", which the key and file name tests rely on.
    Store store{defaults, QStringLiteral(" u1\n")};

    // A member of the subject's file, as written.
    std::optional<QByteArray> fileMember(const QString& setId, QByteArrayView name) const
    {
        // A file that cannot be read becomes empty bytes, and text without member spans becomes an
        // empty list, so a missing file ends in nullopt instead of an error.
        const QByteArray file = posix::readFile(store.filePath(setId)).value_or(QByteArray());
        for (const json::MemberSpan& member : json::objectMemberSpans(file).value_or(QList<json::MemberSpan>{})) {
            // Spans are start and end offsets, so the length is their difference. In
            // {"watermark":1} the name runs from 2 to 11, which gives 9 bytes. The comparison is
            // on the bytes as written, without unescaping.
            if (QByteArrayView(file).sliced(member.key.first, member.key.second - member.key.first) == name)
                return file.mid(member.value.first, member.value.second - member.value.first);
        }
        return std::nullopt;
    }
    // The stored watermark as compact JSON, or "none".
    QByteArray watermark(const QString& setId = QStringLiteral("s1")) const
    {
        // The preferences come first because a value planted there has not been taken over by the
        // store yet and would otherwise be hidden by an older one in the file.
        auto bytes = defaults.data(store.watermarkKey(setId));
        if (!bytes)
            bytes = fileMember(setId, "watermark");
        // Parsing and writing again removes differences in spacing, so tests can compare with a
        // literal. The word "none" is not valid JSON and so cannot be mistaken for a stored value.
        // An unreadable watermark throws here.
        return bytes ? json::toCompactJson(json::parseOrThrow(*bytes)) : QByteArray("none");
    }
    void setWatermark(const QByteArray& json, const QString& setId = QStringLiteral("s1")) const
    {
        // The bytes go in unchecked, which lets a test plant a malformed watermark such as "not
        // json".
        defaults.setData(store.watermarkKey(setId), json);
    }
    // Returns the text without decoding it, so a test can also check a broken value or compare
    // byte for byte. It looks in the preferences first, as watermark() does.
    std::optional<QByteArray> storedBytes(const QString& setId = QStringLiteral("s1")) const
    {
        if (auto legacy = defaults.data(store.snapshotKey(setId)))
            return legacy;
        return fileMember(setId, "snapshot");
    }
    std::optional<SubjectPlanSnapshot> stored(const QString& setId = QStringLiteral("s1")) const
    {
        const std::optional<QByteArray> bytes = storedBytes(setId);
        return bytes ? std::optional(json::decodeBytes<SubjectPlanSnapshot>(*bytes)) : std::nullopt;
    }
    // Writes to the preferences, not to the file, so the next call on the store also goes through
    // the move into the subject's file.
    void setStored(const SubjectPlanSnapshot& snapshot, const QString& setId = QStringLiteral("s1")) const
    {
        defaults.saveCodable(store.snapshotKey(setId), std::optional(snapshot));
    }
};

// Builds a plan of two tasks, t1 and t2. The change runs last and can therefore override anything
// set before it, the generation and reset time included.
SubjectPlanSnapshot snapshot(std::optional<qint64> generation, const std::function<void(SubjectPlanSnapshot&)>& change = {})
{
    SubjectPlanSnapshot s = planSnapshot({planTask("t1"), planTask("t2")}, generation);
    // This fixed time is the resetAt that shows up in a watermark once a merge has adopted one of
    // these snapshots with a generation that raises it.
    s.progressResetAt = "2026-01-01T00:00:00Z";
    if (change)
        change(s);
    return s;
}

// Gives the form in which the store returns and keeps a snapshot it accepts: the tasks' observed
// reset generation is set from the snapshot. A plain snapshot(4) would not compare equal to a
// merged one.
SubjectPlanSnapshot stamped(SubjectPlanSnapshot s)
{
    return Store::stampObservedResetGeneration(std::move(s));
}

// An absent counter is not the same as zero: passing nullopt clears the field, and the merge
// treats a snapshot lacking a counter differently from one with a low value.
void revisions(SubjectPlanSnapshot& s, std::optional<qint64> inputs, std::optional<qint64> projection,
               std::optional<qint64> artifact, std::optional<qint64> coverage, std::optional<qint64> plan)
{
    s.inputsRevision = inputs;
    s.projectionRevision = projection;
    s.artifactRevision = artifact;
    s.coverageRevision = coverage;
    s.planRevision = plan;
}

} // namespace

// The subject id is appended to the key unchanged, so "s.1" keeps its dot and an empty id leaves
// the key ending in one. A user id that is blank after trimming becomes "anonymous".
TEST(PlannerCanonicalSnapshotStore, KeysNameTheUserAndSubject)
{
    StoreFixture f;
    EXPECT_EQ(f.store.uid(), "u1");
    EXPECT_EQ(f.store.snapshotKey("s.1").rawValue, "planner.canonical-snapshot.v2.u1.s.1");
    EXPECT_EQ(f.store.watermarkKey("").rawValue, "planner.reset-watermark.v1.u1.");
    const Store anonymous(f.defaults, " \t");
    EXPECT_EQ(anonymous.snapshotKey("s1").rawValue, "planner.canonical-snapshot.v2.anonymous.s1");
}

// A positive watermark rejects lower and missing generations: 3 turns away 2 and none, and lets 3
// and 4 through. Watermarks of 0 and -4 hold nothing back here, not even a missing generation or
// -9.
TEST(PlannerCanonicalSnapshotStore, TheWatermarkDecidesWhatIsCurrent)
{
    struct Case {
        QByteArray watermark;
        std::optional<qint64> generation;
        bool current;
    };
    const QList<Case> cases{
        {{}, {}, true},
        {R"({"generation":0})", {}, true},
        {R"({"generation":-4})", -9, true},
        {R"({"generation":3})", 3, true},
        {R"({"generation":3})", 4, true},
        {R"({"generation":3})", 2, false},
        {R"({"generation":3})", {}, false},
        // An unreadable watermark protects nothing.
        {R"({"generation":"3"})", {}, true},
        {R"({"resetAt":"x"})", {}, true},
        {"not json", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watermark.toStdString());
        StoreFixture f;
        // A null array means that no watermark is planted at all, which is a different case from
        // planting text the store cannot read.
        if (!c.watermark.isNull())
            f.setWatermark(c.watermark);
        EXPECT_EQ(f.store.isCurrentForWatermark(snapshot(c.generation), "s1"), c.current);
    }
}

TEST(PlannerCanonicalSnapshotStore, LoadingDropsASnapshotTheWatermarkPassed)
{
    StoreFixture f;
    f.setStored(snapshot(2));
    EXPECT_EQ(f.store.loadSnapshot("s1"), snapshot(2));
    // The stored snapshot has generation 2, so a watermark of 3 makes it stale. It is planted
    // after the first load, which shows that the store looks at the preferences again on a later
    // call.
    f.setWatermark(R"({"generation":3})");
    // Loading is not a pure read: when it finds a stale snapshot it answers nullopt and also
    // deletes the stored bytes.
    EXPECT_EQ(f.store.loadSnapshot("s1"), std::nullopt);
    EXPECT_EQ(f.storedBytes(), std::nullopt) << "removed";

    // What does not decode reads as none and stays for the next save to replace.
    f.defaults.setData(f.store.snapshotKey("s1"), "{broken");
    EXPECT_EQ(f.store.loadSnapshot("s1"), std::nullopt);
    EXPECT_EQ(f.storedBytes(), "{broken");
}

// An equal generation is accepted and replaces the whole watermark, so generation 2 without a time
// over {2, "r2"} loses the "r2". A missing generation is refused under watermark 2 but accepted
// with no watermark or with 0, and then the watermark stays as it was while the snapshot is still
// dropped.
TEST(PlannerCanonicalSnapshotStore, RecordsResetsThatAreNotOlderThanTheWatermark)
{
    struct Case {
        QByteArray before;
        std::optional<qint64> generation;
        std::optional<QString> resetAt;
        bool accepted;
        QByteArray after;
    };
    const QList<Case> cases{
        {"none", {}, {}, true, "none"},
        {"none", 2, "r2", true, R"({"generation":2,"resetAt":"r2"})"},
        {"none", -1, {}, true, R"({"generation":-1})"},
        {R"({"generation":2,"resetAt":"r2"})", {}, "x", false, R"({"generation":2,"resetAt":"r2"})"},
        {R"({"generation":0})", {}, {}, true, R"({"generation":0})"},
        {R"({"generation":2,"resetAt":"r2"})", 1, "r1", false, R"({"generation":2,"resetAt":"r2"})"},
        {R"({"generation":2,"resetAt":"r2"})", 2, {}, true, R"({"generation":2})"},
        {R"({"generation":2,"resetAt":"r2"})", 5, "r5", true, R"({"generation":5,"resetAt":"r5"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " <- " + (c.generation ? std::to_string(*c.generation) : "none"));
        StoreFixture f;
        if (c.before != "none")
            f.setWatermark(c.before);
        // Generation 9 lies above every watermark and reset in the table, so if the snapshot
        // disappears it is the accepted reset that removed it, not the staleness check.
        f.setStored(snapshot(9));
        EXPECT_EQ(f.store.storeResetWatermark("s1", c.generation, c.resetAt), c.accepted);
        EXPECT_EQ(f.watermark(), c.after);
        EXPECT_EQ(f.storedBytes().has_value(), !c.accepted) << "an accepted reset drops the snapshot";
    }
}

// Unlike storeResetWatermark, this call acts only on a strictly higher generation: 3 over 3
// answers true but keeps both the snapshot and the old watermark. A missing watermark behaves like
// -1, so noting -1 writes nothing while 0 writes and drops the snapshot. False is the answer for a
// generation below the watermark, as 2 under 3; a missing one answers true.
TEST(PlannerCanonicalSnapshotStore, NotesNewerResetGenerations)
{
    struct Case {
        QByteArray before;
        std::optional<qint64> generation;
        bool answer;
        QByteArray after;
        bool snapshotKept;
    };
    const QList<Case> cases{
        {"none", {}, true, "none", true},
        {R"({"generation":3})", {}, true, R"({"generation":3})", true},
        {"none", -1, true, "none", true},
        {"none", 0, true, R"({"generation":0,"resetAt":"r"})", false},
        {R"({"generation":3})", 2, false, R"({"generation":3})", true},
        {R"({"generation":3})", 3, true, R"({"generation":3})", true},
        {R"({"generation":3})", 4, true, R"({"generation":4,"resetAt":"r"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " <- " + (c.generation ? std::to_string(*c.generation) : "none"));
        StoreFixture f;
        if (c.before != "none")
            f.setWatermark(c.before);
        f.setStored(snapshot(9));
        // The same reset time "r" is passed in each row, so a resetAt in the expected watermark
        // shows that this call wrote it, and its absence that the old value stayed.
        EXPECT_EQ(f.store.noteResetGeneration(c.generation, QStringLiteral("r"), "s1"), c.answer);
        EXPECT_EQ(f.watermark(), c.after);
        EXPECT_EQ(f.storedBytes().has_value(), c.snapshotKept);
    }
}

TEST(PlannerCanonicalSnapshotStore, SavingAfterAResetFoldsItIn)
{
    {
        SCOPED_TRACE("older than the watermark");
        StoreFixture f;
        f.setWatermark(R"({"generation":5})");
        f.setStored(stamped(snapshot(5)));
        // The save is judged by the reset generation passed with it, not by the snapshot's own.
        // With none given under watermark 5, even a snapshot of generation 8 is refused, and the
        // stored one is returned in its place.
        EXPECT_EQ(f.store.saveSnapshot(snapshot(8), "s1", std::nullopt, std::nullopt), stamped(snapshot(5)));
        // A reset of 4 is below 5 and is refused in the same way, so neither its time "r4" nor the
        // new snapshot is kept.
        EXPECT_EQ(f.store.saveSnapshot(snapshot(8), "s1", 4, "r4"), stamped(snapshot(5)));
        EXPECT_EQ(f.watermark(), R"({"generation":5})");
        EXPECT_EQ(f.stored(), stamped(snapshot(5)));
    }
    {
        SCOPED_TRACE("a snapshot newer than the reset keeps its own");
        StoreFixture f;
        const auto saved = f.store.saveSnapshot(snapshot(7), "s1", 5, "r5");
        // The watermark takes the reset's 5, not the snapshot's 7. A merge differs here, as it
        // raises the watermark from the generation of the snapshot it adopts.
        EXPECT_EQ(f.watermark(), R"({"generation":5,"resetAt":"r5"})");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved, stamped(snapshot(7)));
        EXPECT_EQ(saved->tasks.first().observedProgressResetGeneration, 7);
        EXPECT_EQ(f.stored(), saved);
    }
    {
        SCOPED_TRACE("a snapshot without a generation takes the reset's");
        StoreFixture f;
        const auto saved = f.store.saveSnapshot(snapshot(std::nullopt), "s1", 4, std::nullopt);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->progressResetGeneration, 4);
        // The reset came without a time, so only its generation 4 is folded in and the snapshot
        // keeps the time it had.
        EXPECT_EQ(saved->progressResetAt, "2026-01-01T00:00:00Z");
        EXPECT_EQ(saved->tasks.last().observedProgressResetGeneration, 4);
        EXPECT_EQ(f.watermark(), R"({"generation":4})");
    }
    {
        SCOPED_TRACE("a reset without a snapshot");
        StoreFixture f;
        f.setWatermark(R"({"generation":5})");
        f.setStored(snapshot(5));
        // A null snapshot with an accepted reset still counts as a save: the watermark goes from 5
        // to 6 and the stored snapshot is removed, leaving nothing to return.
        EXPECT_EQ(f.store.saveSnapshot(std::nullopt, "s1", 6, "r6"), std::nullopt);
        EXPECT_EQ(f.watermark(), R"({"generation":6,"resetAt":"r6"})");
        EXPECT_EQ(f.storedBytes(), std::nullopt);
    }
    // Folding: a snapshot without a generation counts as -1.
    for (const auto& [generation, folds] : std::initializer_list<std::pair<qint64, bool>>{{-1, true}, {-2, false}}) {
        StoreFixture f;
        const auto saved = f.store.saveSnapshot(snapshot(std::nullopt), "s1", generation, "r");
        ASSERT_TRUE(saved);
        // The reset is folded in when it is at least the snapshot's generation. With the snapshot
        // at -1, a reset of -1 passes and brings its time "r"; a reset of -2 is lower, so
        // generation and time both stay as they were.
        EXPECT_EQ(saved->progressResetGeneration, folds ? std::optional(generation) : std::nullopt) << generation;
        EXPECT_EQ(saved->progressResetAt, folds ? "r" : "2026-01-01T00:00:00Z");
    }
}

// The merge keeps the stored snapshot unless the incoming one is strictly newer; a tie shows the
// incoming one without storing it. Only an adoption writes, and it raises the watermark.
TEST(PlannerCanonicalSnapshotStore, MergeReplacesOnlyWithAStrictlyNewerSnapshot)
{
    // The returned snapshot and the write are checked separately, because on a tie the caller gets
    // the incoming snapshot while the stored bytes stay untouched.
    enum class Answer { incoming, stored, none };
    struct Case {
        const char* what;
        QByteArray watermark;
        std::optional<SubjectPlanSnapshot> stored;
        SubjectPlanSnapshot incoming;
        Answer answer;
        bool adopted;
        QByteArray watermarkAfter;
    };
    auto counters = [](std::optional<qint64> inputs, std::optional<qint64> projection, std::optional<qint64> artifact,
                       std::optional<qint64> coverage, std::optional<qint64> plan, const char* generatedAt = nullptr,
                       const char* asOf = nullptr) {
        // Captures by value, because the returned function runs after the parameters of the outer
        // lambda are gone. A null time leaves the one from the minimal snapshot JSON in place.
        return [=](SubjectPlanSnapshot& s) {
            revisions(s, inputs, projection, artifact, coverage, plan);
            if (generatedAt)
                s.serverGeneratedAt = QString::fromLatin1(generatedAt);
            if (asOf)
                s.asOf = QString::fromLatin1(asOf);
        };
    };
    const char* at = "2026-01-05T12:00:00Z";
    const char* later = "2026-01-05T12:00:01Z";
    // Used for asOf alone. It has to lie before the asOf of the minimal snapshot JSON, which the
    // stored side keeps in the row that depends on it.
    const char* earlier = "2025-03-04T07:00:00Z";
    // The rows follow the order of the decision: watermark, then generation, then counters, then
    // times. Generation 5 with counters of 1 beats generation 4 with counters of 9. Where counters
    // point both ways, as projection 2 against 1 but plan 5 against 6, the times decide: generated
    // one second later wins, an earlier asOf loses, and equal times make a tie.
    const QList<Case> cases{
        {"nothing stored, generation 0", "none", {}, snapshot(0), Answer::incoming, true,
         R"({"generation":0,"resetAt":"2026-01-01T00:00:00Z"})"},
        {"nothing stored, no generation", "none", {}, snapshot({}), Answer::incoming, true, "none"},
        {"older than the watermark", R"({"generation":4})", stamped(snapshot(4)), snapshot(3), Answer::stored, false,
         R"({"generation":4})"},
        {"no generation under a watermark", R"({"generation":4})", {}, snapshot({}), Answer::none, false, R"({"generation":4})"},
        {"equal keys: a tie", R"({"generation":4})", stamped(snapshot(4)), snapshot(4), Answer::incoming, false,
         R"({"generation":4})"},
        {"a newer generation with lower counters", R"({"generation":4})",
         stamped(snapshot(4, counters(9, 9, 9, 9, 9))), snapshot(5, counters(1, 1, 1, 1, 1)), Answer::incoming, true,
         R"({"generation":5,"resetAt":"2026-01-01T00:00:00Z"})"},
        {"one counter ahead", "none", stamped(snapshot(1, counters(7, 1, 1, 1, 1))), snapshot(1, counters(8, 1, 1, 1, 1)),
         Answer::incoming, true, R"({"generation":1,"resetAt":"2026-01-01T00:00:00Z"})"},
        {"counters disagree, generated later", "none", stamped(snapshot(1, counters(1, 2, 1, 1, 5, at))),
         snapshot(1, counters(1, 1, 1, 1, 6, later)), Answer::incoming, true,
         R"({"generation":1,"resetAt":"2026-01-01T00:00:00Z"})"},
        {"counters disagree, as of earlier", "none", stamped(snapshot(1, counters(1, 2, 1, 1, 5, at))),
         snapshot(1, counters(1, 1, 1, 1, 6, at, earlier)), Answer::stored, false, "none"},
        {"counters disagree, times equal: a tie", "none", stamped(snapshot(1, counters(1, 2, 1, 1, 5, at))),
         snapshot(1, counters(1, 1, 1, 1, 6, at)), Answer::incoming, false, "none"},
        {"incoming lacks a counter", "none", stamped(snapshot(1, counters(1, 1, 1, 1, 1))),
         snapshot(1, counters(1, 1, {}, 1, 1)), Answer::stored, false, "none"},
        {"no generation against a stored positive one", "none", stamped(snapshot(2)), snapshot({}, counters(5, 5, 5, 5, 5)),
         Answer::stored, false, "none"},
        {"no generation against a stored 0: counters decide", "none", stamped(snapshot(0, counters(1, 1, 1, 1, 1))),
         snapshot({}, counters(2, 1, 1, 1, 1)), Answer::incoming, true, "none"},
        {"a lower generation never raises nor lowers the watermark", R"({"generation":-1})", stamped(snapshot(-3)),
         snapshot(-2), Answer::incoming, true, R"({"generation":-1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture f;
        if (c.watermark != "none")
            f.setWatermark(c.watermark);
        if (c.stored)
            f.setStored(*c.stored);
        // Taken before the merge, so this reads the planted text from the preferences. The later
        // read may find it in the file, and equality then also shows that the move keeps the bytes
        // unchanged.
        const std::optional<QByteArray> before = f.storedBytes();

        const std::optional<SubjectPlanSnapshot> merged = f.store.mergeSnapshots(c.incoming, "s1");
        switch (c.answer) {
        // The incoming snapshot is returned stamped on a tie as well, although nothing was stored.
        case Answer::incoming: EXPECT_EQ(merged, stamped(c.incoming)); break;
        case Answer::stored: EXPECT_EQ(merged, c.stored); break;
        case Answer::none: EXPECT_EQ(merged, std::nullopt); break;
        }
        if (c.adopted)
            EXPECT_EQ(f.stored(), stamped(c.incoming));
        else
            EXPECT_EQ(f.storedBytes(), before) << "nothing written";
        EXPECT_EQ(f.watermark(), c.watermarkAfter);
    }
}

// Two snapshots that each carry a counter the other lacks are each newer than the other: whichever
// arrives second replaces the first.
TEST(PlannerCanonicalSnapshotStore, SnapshotsTheOrderCannotRankReplaceEachOther)
{
    StoreFixture f;
    // Both snapshots have generation 1, so the generation cannot settle it, and the 3 and the 6
    // are not compared with each other because they belong to different counters.
    const SubjectPlanSnapshot planOnly = snapshot(1, [](SubjectPlanSnapshot& s) { s.planRevision = 3; });
    const SubjectPlanSnapshot coverageOnly = snapshot(1, [](SubjectPlanSnapshot& s) { s.coverageRevision = 6; });
    EXPECT_EQ(f.store.mergeSnapshots(planOnly, "s1"), stamped(planOnly));
    EXPECT_EQ(f.store.mergeSnapshots(coverageOnly, "s1"), stamped(coverageOnly));
    EXPECT_EQ(f.stored(), stamped(coverageOnly));
    EXPECT_EQ(f.store.mergeSnapshots(planOnly, "s1"), stamped(planOnly));
    EXPECT_EQ(f.stored(), stamped(planOnly));
}

// A plan read may carry a snapshot, or just a generation and an availability. The blocks cover
// both kinds on either side of the watermark.
TEST(PlannerCanonicalSnapshotStore, AdoptsWhatAPlanReadGives)
{
    {
        SCOPED_TRACE("a plan being built shows the stored one of its generation");
        StoreFixture f;
        f.setStored(stamped(snapshot(std::nullopt)));
        // Generation 0 counts as the same as the stored snapshot's missing one, so the stored plan
        // stays visible. No watermark is written here, although noteResetGeneration does write one
        // for 0.
        const PlanSnapshotReadResult building{.progressResetGeneration = 0, .availability = PlanReadAvailability::building};
        EXPECT_EQ(f.store.adoptSnapshot(building, "s1"), stamped(snapshot(std::nullopt)));
        EXPECT_EQ(f.watermark(), "none");
    }
    {
        SCOPED_TRACE("a read without a plan, no watermark");
        StoreFixture f;
        f.setStored(snapshot(2));
        // The read's generation 3 is above the stored 2, so it acts as a reset: the stored
        // snapshot goes and the watermark takes both 3 and "r3".
        const PlanSnapshotReadResult unplanned{.progressResetGeneration = 3, .progressResetAt = "r3",
                                               .availability = PlanReadAvailability::unplanned};
        EXPECT_EQ(f.store.adoptSnapshot(unplanned, "s1"), std::nullopt);
        EXPECT_EQ(f.storedBytes(), std::nullopt);
        EXPECT_EQ(f.watermark(), R"({"generation":3,"resetAt":"r3"})");
    }
    {
        SCOPED_TRACE("a read without a plan, older than the watermark");
        StoreFixture f;
        f.setWatermark(R"({"generation":3})");
        f.setStored(snapshot(3));
        // Under watermark 3 a read of generation 2 and one without a generation are both stale.
        // They share one fixture, so the second pass also shows that the first left the stored
        // snapshot in place.
        for (const std::optional<qint64> generation : {std::optional<qint64>(2), std::optional<qint64>()}) {
            const PlanSnapshotReadResult stale{.progressResetGeneration = generation,
                                               .availability = PlanReadAvailability::building};
            EXPECT_EQ(f.store.adoptSnapshot(stale, "s1"), snapshot(3));
            EXPECT_EQ(f.watermark(), R"({"generation":3})");
        }
    }
    {
        SCOPED_TRACE("a read's generation folds into its snapshot before the merge");
        StoreFixture f;
        f.setWatermark(R"({"generation":4})");
        // Without the fold this snapshot would be refused, since a missing generation does not
        // pass watermark 4. Taking the read's 4 and "r4" first makes it current.
        const PlanSnapshotReadResult read{.snapshot = snapshot(std::nullopt), .progressResetGeneration = 4,
                                          .progressResetAt = "r4"};
        const auto adopted = f.store.adoptSnapshot(read, "s1");
        ASSERT_TRUE(adopted);
        EXPECT_EQ(adopted->progressResetGeneration, 4);
        EXPECT_EQ(adopted->progressResetAt, "r4");
        EXPECT_EQ(f.stored(), adopted);
        // The watermark gains no resetAt: the read's generation equals it, and an equal generation
        // does not rewrite it.
        EXPECT_EQ(f.watermark(), R"({"generation":4})");
    }
    {
        SCOPED_TRACE("a read older than the watermark serves the stored snapshot");
        StoreFixture f;
        f.setWatermark(R"({"generation":4})");
        f.setStored(snapshot(4));
        const PlanSnapshotReadResult read{.snapshot = snapshot(3), .progressResetGeneration = 3};
        EXPECT_EQ(f.store.adoptSnapshot(read, "s1"), snapshot(4));
        // Now the stored generation 4 is below the watermark as well, so there is nothing left to
        // serve in place of the stale read, and the stored snapshot is deleted.
        f.setWatermark(R"({"generation":5})");
        EXPECT_EQ(f.store.adoptSnapshot(read, "s1"), std::nullopt);
        EXPECT_EQ(f.storedBytes(), std::nullopt);
    }
}

// Merges and resets of one subject from several threads: each operation is one step, so the
// newest snapshot and the highest reset win whatever the interleaving.
TEST(PlannerCanonicalSnapshotStore, ConcurrentMergesKeepTheNewest)
{
    StoreFixture f;
    constexpr int threads = 4;
    constexpr int perThread = 12;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes it while workers run.
        // The fixture can be captured by reference because the workers are joined before it goes
        // out of scope.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Gives each merge within a subject its own revision, from 0 up to 11 * 4 + 3 =
                // 47, which is the threads * perThread - 1 expected at the end. All have
                // generation 1, so the plan revision alone ranks them.
                const qint64 revision = i * threads + t;
                f.store.mergeSnapshots(snapshot(1, [&](SubjectPlanSnapshot& s) { s.planRevision = revision; }), "s1");
                f.store.mergeSnapshots(snapshot(1, [&](SubjectPlanSnapshot& s) { s.planRevision = revision; }), "s2");
            }
        });
    }
    // The files are read after every worker has finished. A std::thread destroyed while still
    // joinable would also end the program.
    for (std::thread& worker : workers)
        worker.join();
    for (const QString& setId : {QStringLiteral("s1"), QStringLiteral("s2")}) {
        ASSERT_TRUE(f.stored(setId));
        EXPECT_EQ(f.stored(setId)->planRevision, threads * perThread - 1);
        EXPECT_EQ(f.watermark(setId), R"({"generation":1,"resetAt":"2026-01-01T00:00:00Z"})");
    }
}

// Each subject's snapshot and watermark live in one file of its own beside the preferences, named
// by the user and the subject, one path component each.
TEST(PlannerCanonicalSnapshotStore, EachSubjectHasAFileOfItsOwn)
{
    StoreFixture f;
    const QString folder = f.directory.path() + QStringLiteral("/PlanSnapshots/") + text::safePathComponent(QStringLiteral("u1"));
    EXPECT_EQ(f.store.filePath("s1"), folder + "/" + text::safePathComponent(QStringLiteral("s1")) + ".json");
    // These ids would clash or leave the folder if used carelessly: a slash against an underscore
    // that might replace it, a parent folder, and two long ids that differ only in their letter.
    const QStringList ids{"a/b", "a_b", "..", QString(300, u'x'), QString(300, u'y')};
    QSet<QString> names;
    for (const QString& id : ids) {
        const QFileInfo file(f.store.filePath(id));
        EXPECT_EQ(file.absolutePath(), folder) << id.left(20).toStdString();
        // The limit is 213 bytes, counted in UTF-8 and not in characters, so the 300-character ids
        // must be shortened and still give different names.
        EXPECT_LE(file.fileName().toUtf8().size(), 255 - 42);
        names.insert(file.fileName());
    }
    EXPECT_EQ(names.size(), ids.size()) << "no two subjects share a file";

    ASSERT_TRUE(f.store.saveSnapshot(snapshot(3), "s1", 3, "r3"));
    EXPECT_TRUE(QFileInfo::exists(f.store.filePath("s1")));
    EXPECT_FALSE(f.defaults.data(f.store.snapshotKey("s1"))) << "nothing goes to the preferences";
    EXPECT_FALSE(f.defaults.data(f.store.watermarkKey("s1")));
    EXPECT_EQ(f.watermark(), R"({"generation":3,"resetAt":"r3"})");
}

// A subject's file saved by an editor with a byte order mark keeps its snapshot and watermark.
TEST(PlannerCanonicalSnapshotStore, AFileSavedWithAByteOrderMarkKeepsItsSnapshot)
{
    StoreFixture f;
    ASSERT_TRUE(f.store.saveSnapshot(snapshot(3), "s1", 3, "r3"));
    const std::optional<SubjectPlanSnapshot> saved = f.store.loadSnapshot("s1");
    ASSERT_TRUE(saved);
    const QString path = f.store.filePath("s1");
    const QByteArray bytes = posix::readFile(path).value_or(QByteArray());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These three bytes are the UTF-8 byte order mark. The file is rewritten directly, past the
    // store, with the rest of its content unchanged.
    file.write("\xEF\xBB\xBF" + bytes);
    file.close();
    // A second store has to take the snapshot from the file, so nothing f.store may still hold in
    // memory can answer for it.
    Store reopened{f.defaults, QStringLiteral("u1")};
    EXPECT_EQ(reopened.loadSnapshot("s1"), saved);
    EXPECT_EQ(f.watermark(), R"({"generation":3,"resetAt":"r3"})");
}

// What an earlier release kept in the preferences is moved into the file at the first use, the
// watermark never going down; the next start reads the file alone.
TEST(PlannerCanonicalSnapshotStore, MovesWhatAnEarlierReleaseKeptIntoItsFile)
{
    StoreFixture f;
    f.setWatermark(R"({"generation":2,"resetAt":"r2"})");
    f.setStored(stamped(snapshot(2)));
    f.setWatermark(R"({"generation":1})", "s2");
    // This load is the first use of "s1" and triggers the move of both its values. The planted
    // watermark of "s2" has to stay in the preferences.
    EXPECT_EQ(f.store.loadSnapshot("s1"), stamped(snapshot(2)));
    EXPECT_FALSE(f.defaults.data(f.store.snapshotKey("s1")));
    EXPECT_FALSE(f.defaults.data(f.store.watermarkKey("s1")));
    EXPECT_TRUE(f.defaults.data(f.store.watermarkKey("s2"))) << "another subject's values wait for its first use";
    EXPECT_EQ(f.watermark(), R"({"generation":2,"resetAt":"r2"})");

    // An earlier release running again writes a lower watermark and an older snapshot: the
    // snapshot is its newest word, the watermark stays where it was.
    ASSERT_TRUE(f.store.noteResetGeneration(4, QStringLiteral("r4"), "s1"));
    // The file already holds 4, so the planted 3 must lose, while the planted snapshot of
    // generation 5 passes 4 and replaces what the file had.
    f.setWatermark(R"({"generation":3})");
    f.setStored(stamped(snapshot(5)));
    EXPECT_EQ(f.store.loadSnapshot("s1"), stamped(snapshot(5)));
    EXPECT_EQ(f.watermark(), R"({"generation":4,"resetAt":"r4"})");

    Store reopened(f.defaults, QStringLiteral("u1"));
    EXPECT_EQ(reopened.loadSnapshot("s1"), stamped(snapshot(5)));
    EXPECT_TRUE(reopened.isCurrentForWatermark(snapshot(4), "s1"));
    // Generation 3 tells the two watermarks apart: it would be current if the planted 3 had won,
    // and is stale because the file kept 4.
    EXPECT_FALSE(reopened.isCurrentForWatermark(snapshot(3), "s1"));
}

// A stored snapshot is written from the text of the tasks it shares with the one before it (read
// from the file after a start too): whatever changed, the file holds the snapshot's own JSON.
TEST(PlannerCanonicalSnapshotStore, TheFileHoldsTheSnapshotsOwnJsonWhateverItReuses)
{
    auto tasks = [](int count, const QString& prefix = QStringLiteral("t")) {
        QList<SubjectPlanTask> out;
        for (int i = 0; i < count; ++i) {
            SubjectPlanTask task = planTask(prefix + QString::number(i));
            // Quotes and a non-ASCII letter make sure that reused task text has the same escaping
            // as freshly written text.
            task.title = QStringLiteral("Read \"part\" %1 \u00e9").arg(i);
            out.append(task);
        }
        return out;
    };
    StoreFixture f;
    const auto check = [&](const char* step, const SubjectPlanSnapshot& expected) {
        SCOPED_TRACE(step);
        EXPECT_EQ(f.stored(), expected);
        // Decoding to an equal snapshot is not enough, as it would hide a difference in the text,
        // so the bytes are compared with a full encoding too.
        EXPECT_EQ(f.storedBytes(), json::compactBytes(expected));
    };
    SubjectPlanSnapshot plan = planSnapshot(tasks(6), 1);
    plan.planRevision = 1;
    ASSERT_EQ(f.store.mergeSnapshots(plan, "s1"), stamped(plan));
    check("first", stamped(plan));

    // The revision has to rise with each edit. With equal counters and times the merge would be a
    // tie and the file would not be written.
    plan.planRevision = 2;
    plan.tasks[2].title = QStringLiteral("changed");
    plan.tasks.removeAt(4);
    plan.tasks.insert(1, planTask(QStringLiteral("new")));
    // The edits mix reuse with change. From t0 to t5, removing t4 and inserting "new" gives t0,
    // new, t1, t2, t3, t5, and the swap leaves t5, new, t1, t2, t3, t0. Index 3 is then t2, whose
    // title has changed as well.
    std::swap(plan.tasks[0], plan.tasks[5]);
    plan.tasks[3].observedProgressResetGeneration = 9; // stamped over
    ASSERT_EQ(f.store.mergeSnapshots(plan, "s1"), stamped(plan));
    check("edited", stamped(plan));

    // A reset restamps every task.
    const auto saved = f.store.saveSnapshot(plan, "s1", 7, QStringLiteral("r7"));
    ASSERT_TRUE(saved);
    // The plan has generation 1, so the reset of 7 is folded in and the tasks are stamped with 7.
    // Text kept from the previous write would still say 1.
    EXPECT_EQ(saved->tasks.first().observedProgressResetGeneration, 7);
    check("after a reset", *saved);
    const auto without = f.store.saveSnapshot(planSnapshot(tasks(3), std::nullopt), "s1", std::nullopt, std::nullopt);
    EXPECT_EQ(without, saved) << "a save without a generation under a watermark changes nothing";

    // After a start the tasks' text comes from the file.
    SubjectPlanSnapshot next = *saved;
    next.planRevision = 3;
    // One task changes and the other tasks stay equal, so a store that has just read the file has
    // both text to reuse and text to write anew.
    next.tasks[1].status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    Store reopened(f.defaults, QStringLiteral("u1"));
    EXPECT_EQ(reopened.loadSnapshot("s1"), saved);
    ASSERT_EQ(reopened.mergeSnapshots(next, "s1"), stamped(next));
    check("after a restart", stamped(next));
}
