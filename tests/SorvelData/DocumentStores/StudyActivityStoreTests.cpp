/*
 * Checks how StudyActivityStore records events, decodes stored ones, loads the recent ones and
 * logs what goes wrong. Recording is checked by reading the raw document back, and decoding by
 * passing field maps to decodeEvent. Loading brings the two together, with one broken document
 * among recorded events. The helper event always uses the same chat item, so chatItem has to stay
 * in step with it.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/StudyActivityStore.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class StudyActivityStoreTest : public DocumentStoreTest {
protected:
    // The second argument is how many days an event is kept, from which expireAt is worked out.
    StudyActivityStore store{QStringLiteral("u1"), 120, app};
    CollectionPath events = StorePaths::user(QStringLiteral("u1")).collection(QStringLiteral("studyActivityEvents"));

    // Leaving meta out and passing an empty map are different inputs, and the first test relies on
    // that.
    static StudyActivityEvent event(const QString& id, qint64 at, std::optional<QMap<QString, QString>> meta = std::nullopt)
    {
        return {.id = id,
                .at = at,
                .type = StudyActivityEventType::sendMessage,
                .item = StudyActivityItem::chat("s1", "c1", std::nullopt),
                .meta = std::move(meta)};
    }
    // The chat's third value is unset in event, so the stored item has no key for it.
    static DocumentValue chatItem() { return map({{"tool", str("chat")}, {"setId", str("s1")}, {"conversationId", str("c1")}}); }
};

TEST_F(StudyActivityStoreTest, AnEventIsOneMergedDocumentThatExpiresAfterItsOwnTime)
{
    store.recordEvent(event("e1", 1'700'000'000'000));
    DocumentFields fields = *stored(events.document("e1"));
    EXPECT_EQ(fields.value("v"), integer(1));
    EXPECT_EQ(fields.value("type"), str("send_message"));
    EXPECT_EQ(fields.value("atMs"), integer(1'700'000'000'000));
    EXPECT_EQ(fields.value("item"), chatItem());
    // Kept for 120 days of 86400 seconds, which is 10,368,000; added to 1,700,000,000 seconds this
    // gives 1,710,368,000. The base is the event's own time, not the time of writing.
    EXPECT_EQ(fields.value("expireAt"), DocumentValue::timestamp(DocumentTimestamp{1'710'368'000, 0}));
    EXPECT_FALSE(fields.contains("meta"));
    const DocumentFields client = *fields.value("client").asMap();
    EXPECT_EQ(client.value("platform"), str("ios"));
    EXPECT_EQ(client.value("os"), str("iOS"));
    // Two dots mean the version always has three parts.
    EXPECT_EQ(client.value("osVersion").asString()->count(QLatin1Char('.')), 2);
    EXPECT_FALSE(client.value("device").asString()->isEmpty());

    // Recording the same id again writes to the same document, so the count stays at 1. An empty
    // meta is stored as an empty map, whereas an unset one leaves the key out.
    store.recordEvent(event("e1", 1'700'000'000'000, QMap<QString, QString>()));
    EXPECT_EQ(stored(events.document("e1"))->value("meta"), map({}));
    EXPECT_EQ(database->count(Query(events)), 1);

    // Zero days means the event never expires.
    const StudyActivityStore neverExpiring(QStringLiteral("u1"), 0, app);
    neverExpiring.recordEvent(event("e2", 5));
    EXPECT_FALSE(stored(events.document("e2"))->contains("expireAt"));
    // An expiry past what a timestamp can hold is left out instead of failing the write.
    store.recordEvent(event("e3", std::numeric_limits<qint64>::max() - 10));
    // Adding 120 days in milliseconds to this time would overflow a qint64, so the sum has to be
    // guarded before any timestamp is made.
    EXPECT_FALSE(stored(events.document("e3"))->contains("expireAt"));
}

TEST_F(StudyActivityStoreTest, DocumentsWithoutATypeTimeOrItemAreSkipped)
{
    // Lays the given fields over a valid document, so each case below breaks exactly one thing.
    const auto decode = [](DocumentFields fields) {
        DocumentFields document{{"type", str("view")}, {"atMs", integer(10)}, {"item", map({{"tool", str("flashcards")}, {"setId", str("s")}})}};
        document.insert(fields);
        return StudyActivityStore::decodeEvent(QStringLiteral("doc-id"), document);
    };
    // The document id always wins; a stored id field is ignored.
    EXPECT_EQ(decode({{"id", str("other")}})->id, "doc-id");
    // Time may be whole-number text, and fractions are cut, but exponent text is rejected below.
    EXPECT_EQ(decode({{"atMs", str("1700000000000")}})->at, 1'700'000'000'000);
    EXPECT_EQ(decode({{"atMs", number(12.9)}})->at, 12);
    // Each of these makes the whole event unreadable instead of falling back to a default. 1e19 is
    // above the qint64 maximum of about 9.2e18. The name is printed when a case fails.
    for (const auto& [name, bad] : std::initializer_list<std::pair<const char*, DocumentFields>>{
             {"unknown type", {{"type", str("click")}}},
             {"type in another case", {{"type", str("View")}}},
             {"no time", {{"atMs", nil()}}},
             {"exponent text", {{"atMs", str("1.7e12")}}},
             {"NaN time", {{"atMs", number(std::nan(""))}}},
             {"time out of range", {{"atMs", number(1e19)}}},
             {"unknown tool", {{"item", map({{"tool", str("maps")}, {"setId", str("s")}})}}},
             {"missing required key", {{"item", map({{"tool", str("study_guides")}, {"setId", str("s")}, {"fileHash", str("h")}})}}},
             {"item not a map", {{"item", str("flashcards")}}},
         }) {
        EXPECT_EQ(decode(bad), std::nullopt) << name;
    }

    // Meta values become text: true and false turn into "1" and "0", numbers into their plain
    // form. Nested maps and nulls are dropped, and if nothing is left meta reads as absent while
    // the event survives.
    const auto meta = decode({{"meta", map({{"text", str("a")}, {"count", integer(3)}, {"flag", boolean(true)}, {"off", boolean(false)},
                                            {"ratio", number(0.5)}, {"nested", map({})}, {"none", nil()}})}})->meta;
    EXPECT_EQ(meta, (QMap<QString, QString>{{"text", "a"}, {"count", "3"}, {"flag", "1"}, {"off", "0"}, {"ratio", "0.5"}}));
    EXPECT_EQ(decode({{"meta", map({{"nested", map({})}})}})->meta, std::nullopt);
    EXPECT_EQ(decode({{"meta", str("x")}})->meta, std::nullopt);

    // Keys the tool does not use are dropped; a null optional reads as absent.
    const auto item = decode({{"item", map({{"tool", str("quizzes")}, {"setId", str("s")}, {"quizId", str("q")}, {"quizName", nil()},
                                            {"title", str("stray")}})}})
                          ->item;
    EXPECT_EQ(item.toJson(), QJsonObject({{"tool", "quizzes"}, {"setId", "s"}, {"quizId", "q"}}));
}

TEST_F(StudyActivityStoreTest, RecentEventsComeNewestFirstUpToTheLimit)
{
    for (int i = 0; i < 5; ++i)
        store.recordEvent(event(QStringLiteral("e%1").arg(i), 1000 + i));
    // The newest of all, but its item is not a map, so it cannot be decoded.
    put(events.document("broken"), {{"type", str("view")}, {"atMs", integer(2000)}, {"item", str("x")}});
    const QList<StudyActivityEvent> recent = store.loadRecentEvents(3);
    QStringList ids;
    for (const StudyActivityEvent& e : recent)
        ids.append(e.id);
    // The limit applies before decoding: the three newest are broken, e4 and e3, and dropping
    // broken leaves two. Callers may therefore get fewer events than they asked for even when
    // older ones exist.
    EXPECT_EQ(ids, (QStringList{"e4", "e3"}));
    // Compares the whole event, so item, type and absent meta must all survive the round trip.
    EXPECT_EQ(recent[0], event("e4", 1004));
}

TEST_F(StudyActivityStoreTest, SkipsAndFailuresAreLogged)
{
    const StudyActivityStore refused(QStringLiteral("u1"), 120, unconfigured);
    expectNotConfigured([&] { refused.recordEvent(event("e1", 1)); });
    expectNotConfigured([&] { refused.loadRecentEvents(10); });
    const auto skipped = log.lines();
    // Recording and loading each log their own skip.
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].event, "firestore.studyActivity.record.skipped");
    EXPECT_EQ(skipped[1].event, "firestore.studyActivity.loadRecent.skipped");
    // The full map is compared, so an added attribute fails the test. The path shows a placeholder
    // while the user id stands in expectedUid, and the project is unknown because the app has no
    // configuration.
    EXPECT_EQ(skipped[1].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                             {"expectedUid", "u1"},
                                                             {"projectId", "unknown"},
                                                             {"path", "/users/<uid>/studyActivityEvents"}}));

    log.clear();
    // The prefix also matches the event documents below the collection, so the write to e1 is
    // refused along with the query.
    refuse("/users/u1/studyActivityEvents", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.recordEvent(event("e1", 1)); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.loadRecentEvents(300); });
    const auto failed = log.lines();
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0].event, "firestore.studyActivity.record.failed");
    // A failed record names the document, while a failed load names only the collection and adds
    // the limit it was given.
    EXPECT_EQ(failed[0].attributes.value("path"), "/users/u1/studyActivityEvents/e1");
    EXPECT_EQ(failed[0].attributes.value("eventId"), "e1");
    EXPECT_EQ(failed[0].attributes.value("eventType"), "send_message");
    EXPECT_EQ(failed[1].event, "firestore.studyActivity.loadRecent.failed");
    EXPECT_EQ(failed[1].attributes.value("path"), "/users/u1/studyActivityEvents");
    EXPECT_EQ(failed[1].attributes.value("limit"), "300");
}

} // namespace
