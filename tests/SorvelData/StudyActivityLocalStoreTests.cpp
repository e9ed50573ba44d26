/*
 * Drives StudyActivityLocalStore against a real preferences file in a temporary directory. Each
 * test records or plants lists under a key, then checks both what loadEvents returns and, where it
 * matters, the raw JSON left in the file. Time is passed in as a fixed moment, so the age limit
 * can be tested to the millisecond. Two stores on the same defaults share nothing but the unscoped
 * list, which the anonymous store takes over and a signed-in one throws away.
 */
#include "SorvelData/Stores/StudyActivityLocalStore.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Event times are set relative to this moment, so the results do not depend on the day the tests
// run.
const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
constexpr qint64 day = 86'400'000;

StudyActivityEvent event(QString id, qint64 at)
{
    StudyActivityEvent e;
    e.id = id;
    e.at = at;
    e.type = StudyActivityEventType::view;
    e.item = StudyActivityItem::flashcards("s");
    return e;
}

class StudyActivityLocalStoreTest : public ::testing::Test {
protected:
    // Reads the file's JSON without going through the store, and gives nothing when the key is
    // absent.
    std::optional<QJsonValue> stored(const QString& key) const
    {
        const auto bytes = defaults.data(PreferenceKey{key});
        return bytes ? json::parse(*bytes) : std::nullopt;
    }
    void storeLegacy(const QList<StudyActivityEvent>& events) const
    {
        defaults.saveCodable(PreferenceKey{"sorvel:studyActivity:v1"}, std::optional(StudyActivityLocalStore::Store{1, events}));
    }

    // Must stay above defaults: members are initialised in order, and the preferences path is
    // built from this directory.
    QTemporaryDir dir;
    UserDefaultsStore defaults{std::make_shared<PreferencesFile>(dir.path() + "/prefs.json")};
};

} // namespace

TEST_F(StudyActivityLocalStoreTest, FirstRecordingStoresVersionAndEvents)
{
    // The spaces around the id are trimmed before it becomes part of the key.
    const StudyActivityLocalStore store(defaults, " u1 ");
    EXPECT_EQ(store.scopedKey().rawValue, "sorvel:studyActivity:v1:u1");
    store.recordEvent(event("a", now.toMSecsSinceEpoch()), now);
    const auto value = stored("sorvel:studyActivity:v1:u1");
    ASSERT_TRUE(value);
    // QJsonObject::keys() is sorted, so "events" comes before "v" whatever order they were written
    // in.
    EXPECT_EQ(value->toObject().keys(), (QStringList{"events", "v"}));
    EXPECT_EQ((*value)["v"].toInt(), 1);
    EXPECT_EQ(json::decode<QList<StudyActivityEvent>>((*value)["events"]), QList{event("a", now.toMSecsSinceEpoch())});
}

TEST_F(StudyActivityLocalStoreTest, CountAndAgeLimits)
{
    const StudyActivityLocalStore store(defaults, "u1");
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 cutoff = nowMs - 120 * day;
    QList<StudyActivityEvent> events;
    // Event 0 is the newest and event 299 the oldest, the reverse of recording order. When "new"
    // makes 301, event 0 goes all the same: the count limit works by position in the list, not by
    // time.
    for (int i = 0; i < 300; ++i)
        events.append(event(QString::number(i), nowMs - i));
    EXPECT_EQ(store.pruneEvents(events, now).size(), 300);

    defaults.saveCodable(store.scopedKey(), std::optional(StudyActivityLocalStore::Store{1, events}));
    store.recordEvent(event("new", nowMs), now);
    const auto kept = store.loadEvents(now);
    ASSERT_EQ(kept.size(), 300);
    EXPECT_EQ(kept.first().id, "1") << "the head is dropped";
    EXPECT_EQ(kept.last().id, "new");

    // The limit of 120 days is inclusive: an event exactly that old stays, one a millisecond older
    // goes.
    const auto aged = store.pruneEvents({event("old", cutoff - 1), event("edge", cutoff), event("late", nowMs)}, now);
    EXPECT_EQ(idsOf(aged), (QStringList{"edge", "late"}));

    // An event already too old is dropped even as it is being recorded, and at the next load.
    const StudyActivityLocalStore other(defaults, "u2");
    other.recordEvent(event("stale", cutoff - day), now);
    EXPECT_TRUE(other.loadEvents(now).isEmpty());
    other.recordEvent(event("fresh", nowMs), now);
    EXPECT_TRUE(other.loadEvents(now.addDays(121)).isEmpty());
}

TEST_F(StudyActivityLocalStoreTest, AnonymousStoreTakesOverTheUnscopedList)
{
    storeLegacy({event("legacy", now.toMSecsSinceEpoch())});
    const StudyActivityLocalStore store(defaults, "  ");
    EXPECT_EQ(store.scopedKey().rawValue, "sorvel:studyActivity:v1:anonymous");
    EXPECT_TRUE(store.canReadLegacyKey());
    EXPECT_EQ(idsOf(store.loadEvents(now)), QStringList{"legacy"});
    EXPECT_TRUE(stored("sorvel:studyActivity:v1")) << "loading writes nothing back";

    // The first recording writes the old events and the new one under the scoped key, then the
    // unscoped key is gone.
    store.recordEvent(event("mine", now.toMSecsSinceEpoch()), now);
    EXPECT_EQ(idsOf(store.loadEvents(now)), (QStringList{"legacy", "mine"}));
    EXPECT_FALSE(stored("sorvel:studyActivity:v1"));
}

TEST_F(StudyActivityLocalStoreTest, SignedInStoreNeverReadsButDiscardsTheUnscopedList)
{
    storeLegacy({event("legacy", now.toMSecsSinceEpoch())});
    const StudyActivityLocalStore store(defaults, "u1");
    EXPECT_FALSE(store.canReadLegacyKey());
    EXPECT_TRUE(store.loadEvents(now).isEmpty());
    // Recording drops the unscoped list without copying it, so "legacy" never appears under u1.
    store.recordEvent(event("mine", now.toMSecsSinceEpoch()), now);
    EXPECT_EQ(idsOf(store.loadEvents(now)), QStringList{"mine"});
    EXPECT_FALSE(stored("sorvel:studyActivity:v1"));
}

TEST_F(StudyActivityLocalStoreTest, UndecodableListsCountAsAbsent)
{
    const StudyActivityLocalStore store(defaults, "u1");
    // In turn: no version, no events, an event with just an id, and text that is not JSON.
    const char* broken[] = {R"({"events": []})", R"({"v": 1})", R"({"v": 1, "events": [{"id": "x"}]})", "garbage"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        defaults.setData(store.scopedKey(), text);
        EXPECT_TRUE(store.loadEvents(now).isEmpty());
        // Loading leaves the undecodable bytes as they are; the recording after the loop replaces
        // them.
        EXPECT_EQ(defaults.data(store.scopedKey()), QByteArray(text));
    }
    store.recordEvent(event("a", now.toMSecsSinceEpoch()), now);
    EXPECT_EQ(idsOf(store.loadEvents(now)), QStringList{"a"});
}
