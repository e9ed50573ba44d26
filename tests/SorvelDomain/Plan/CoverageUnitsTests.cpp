/*
 * Pins how coverage units, the files and responses that hold them, and their small vocabularies
 * are read from JSON and written back. Tables pair a literal input with the exact compact bytes
 * expected, or with a "fails at" text that names the path where decoding stops. A unit forgives
 * much of what it cannot read, a units file is strict, and a response adds a retry delay worked
 * out from its status. Expected unit bytes come from one bare unit with keys replaced, so a change
 * to the written defaults is made in a single constant. Other tests compare decoded values
 * directly, for state that is never written.
 */
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Foundation/Json.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// What a unit object holding only its id is written as.
const QByteArray bareUnit = R"({"estimatedMinutes":0,"focusIds":[],"headingPath":[],"id":"u","kind":"unknown",)"
                            R"("pageEnd":0,"pageStart":0,"status":"unknown","title":""})";

// The bare unit with the given keys added or replaced, keys sorted as written.
QByteArray unitWith(const QByteArray& extra)
{
    // Parsing both halves and inserting by key lets an extra replace a default: with
    // "pageStart":12 the bare 0 is overwritten, where joining the texts would leave the key twice.
    // Callers may list the extras in any order.
    QJsonObject unit = json::parseOrThrow(bareUnit).toObject();
    // The braces are added here, so extra holds members only, separated by commas.
    const QJsonObject changes = json::parseOrThrow("{" + extra + "}").toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        unit.insert(it.key(), it.value());
    return json::toCompactJson(unit);
}

// For tests that look at fields instead of written bytes. A document that does not decode throws
// DecodingError out of the calling test.
CoverageUnit unit(const QByteArray& json)
{
    return json::decodeBytes<CoverageUnit>(json);
}

} // namespace

// Rows vary a few keys at a time, so a failing row points at one rule. Three outcomes occur: the
// value is kept, it falls back to a default or to absent, or decoding fails and names the key. The
// difference matters when a key changes group: estimatedMinutes "5" quietly becomes 0, while
// pageStart "12" rejects the whole unit.
TEST(CoverageUnit, EveryKeyFollowsItsOwnRule)
{
    // An array at the top fails before any key is reached, so its path is empty and the expected
    // text ends right after "at ".
    expectRoundTrips<CoverageUnit>({
        {R"({"id":"u"})", bareUnit},
        // id: the only key a unit cannot do without.
        {R"({})", "fails at id"},
        {R"({"id":null})", "fails at id"},
        {R"({"id":7})", "fails at id"},
        // kind, status: anything unreadable is unknown; "unstarted" is a status of its own.
        {R"({"id":"u","kind":"question_section","status":"unstarted"})",
         unitWith(R"("kind":"question_section","status":"unstarted")")},
        {R"({"id":"u","kind":"Chapter","status":"Completed"})", bareUnit},
        {R"({"id":"u","kind":4,"status":[]})", bareUnit},
        // title: default when absent or null, fails when of another type.
        {R"({"id":"u","title":null})", bareUnit},
        {R"({"id":"u","title":3})", "fails at title"},
        // headingPath, focusIds: one bad element empties the list.
        {R"({"id":"u","headingPath":["A","B"],"focusIds":["f1"]})", unitWith(R"("headingPath":["A","B"],"focusIds":["f1"])")},
        {R"({"id":"u","headingPath":["A",1],"focusIds":"f1"})", bareUnit},
        // pages: the end defaults to the start; text numbers fail.
        {R"({"id":"u","pageStart":12,"pageEnd":null})", unitWith(R"("pageStart":12,"pageEnd":12)")},
        {R"({"id":"u","pageStart":"12"})", "fails at pageStart"},
        {R"({"id":"u","pageStart":1,"pageEnd":true})", "fails at pageEnd"},
        // estimatedMinutes: any number, else 0.
        {R"({"id":"u","estimatedMinutes":2.5})", unitWith(R"("estimatedMinutes":2.5)")},
        {R"({"id":"u","estimatedMinutes":"5"})", bareUnit},
        // Optional texts and integers: unreadable is absent.
        {R"({"id":"u","moduleLabel":"M","sourceTitle":"S","completedAt":"c","sourceId":"s","readAt":"r",)"
         R"("forecastDate":"f","documentSequence":1,"unitSequence":2,"checkCount":3})",
         unitWith(R"("moduleLabel":"M","sourceTitle":"S","completedAt":"c","sourceId":"s","readAt":"r",)"
                  R"("forecastDate":"f","documentSequence":1,"unitSequence":2,"checkCount":3)")},
        {R"({"id":"u","moduleLabel":1,"sourceTitle":[],"completedAt":2,"sourceId":{},"readAt":false,)"
         R"("forecastDate":3,"documentSequence":"1","unitSequence":1.5,"checkCount":"3"})",
         bareUnit},
        // held: a hold that does not read is no hold; an unlisted kind is an unknown hold.
        {R"({"id":"u","held":{"kind":"buried","until":"2025-05-01"}})",
         unitWith(R"("held":{"kind":"buried","until":"2025-05-01"})")},
        {R"({"id":"u","held":{"until":"2025-05-01"}})", bareUnit},
        {R"({"id":"u","held":{"kind":"buried","until":3}})", bareUnit},
        {R"({"id":"u","held":{"kind":"frozen"}})", unitWith(R"("held":{"kind":"unknown"})")},
        // doneBy: both keys or none; an unlisted basis is unknown.
        {R"({"id":"u","doneBy":{"date":"d","basis":"finish_by"}})", unitWith(R"("doneBy":{"basis":"finish_by","date":"d"})")},
        {R"({"id":"u","doneBy":{"date":"d"}})", bareUnit},
        {R"({"id":"u","doneBy":{"date":"d","basis":"later"}})", unitWith(R"("doneBy":{"basis":"unknown","date":"d"})")},
        // mapState: an unlisted text is unknown, another type absent.
        {R"({"id":"u","mapState":"solid"})", unitWith(R"("mapState":"solid")")},
        {R"({"id":"u","mapState":"glowing"})", unitWith(R"("mapState":"unknown")")},
        {R"({"id":"u","mapState":2})", bareUnit},
        {R"([])", "fails at "},
    });
}

// finishByServed records that the key was present, finishBy whether it held readable text. So null
// and 5 both give a served flag without a value, and only a missing key leaves the flag false.
TEST(CoverageUnit, RemembersWhetherFinishByWasServed)
{
    const CoverageUnit absent = unit(R"({"id":"u"})");
    const CoverageUnit cleared = unit(R"({"id":"u","finishBy":null})");
    const CoverageUnit set = unit(R"({"id":"u","finishBy":"2025-06-01"})");
    const CoverageUnit unreadable = unit(R"({"id":"u","finishBy":5})");
    EXPECT_FALSE(absent.finishByServed);
    EXPECT_TRUE(cleared.finishByServed);
    EXPECT_EQ(cleared.finishBy, std::nullopt);
    EXPECT_TRUE(set.finishByServed);
    EXPECT_TRUE(unreadable.finishByServed);
    EXPECT_EQ(unreadable.finishBy, std::nullopt);

    // Only the served flag tells these two apart; it is not written, so it does not survive.
    EXPECT_NE(absent, cleared);
    // Unequal values may legally share a hash, so this asks for more than the hash contract does:
    // it pins that the flag is mixed into qHash.
    EXPECT_NE(qHash(absent), qHash(cleared));
    // toJson leaves the key out instead of writing null. A null here would decode as served again,
    // and the comparison after this one would fail.
    EXPECT_EQ(json::toCompactJson(cleared.toJson()), bareUnit);
    EXPECT_EQ(json::decode<CoverageUnit>(cleared.toJson()), absent);
}

// A readable mapState wins over the status, so solid stays solid beside not_started and new stays
// new beside completed. "glowing" decodes to unknown, which counts as no state, and the status
// read decides. Among statuses, completed and checked lead to checked, read to read, and the rest
// of the table to new_. "Completed" lands there too, since with its capital it is an unknown
// status.
TEST(CoverageUnit, EffectiveMapStateTakesAKnownServedStateElseFollowsTheStatus)
{
    struct Case {
        QByteArray extra;
        CoverageMapState expected;
    } cases[] = {
        {R"("mapState":"solid","status":"not_started")", CoverageMapState::solid},
        {R"("mapState":"new","status":"completed")", CoverageMapState::new_},
        {R"("status":"completed")", CoverageMapState::checked},
        {R"("status":"checked")", CoverageMapState::checked},
        {R"("mapState":"glowing","status":"read")", CoverageMapState::read},
        {R"("status":"started")", CoverageMapState::new_},
        {R"("status":"not_started")", CoverageMapState::new_},
        {R"("status":"unstarted")", CoverageMapState::new_},
        {R"("status":"Completed")", CoverageMapState::new_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        // Going through JSON, not through a constructed unit, checks the reading of the texts
        // together with the fallback that depends on it.
        EXPECT_EQ(unit(unitWith(c.extra)).effectiveMapState(), c.expected);
    }
}

// Designated initializers must follow declaration order, so reordering the struct's fields against
// this list stops the test from compiling. Fields not named keep their defaults, which the first
// two checks look at.
TEST(CoverageUnit, BuiltInMemoryFromItsNineValues)
{
    const CoverageUnit built{.id = "u",
                             .kind = CoverageUnitKind::exampleSection,
                             .title = "Worked example",
                             .pageStart = 3,
                             .pageEnd = 4,
                             .estimatedMinutes = 6,
                             .status = CoverageUnitStatus::read,
                             .held = CoverageUnitHold{.kind = CoverageUnitHold::Kind::suspended},
                             .mapState = CoverageMapState::read};
    EXPECT_TRUE(built.headingPath.isEmpty());
    EXPECT_FALSE(built.finishByServed);
    // The round trip can be exact because finishByServed is false here. A true flag is not
    // written, so the decoded unit would differ.
    EXPECT_EQ(json::decode<CoverageUnit>(built.toJson()), built);
}

// The contrast with a unit is the point: sourceId 4 fails here but is absent in a unit, and a
// doneBy without its basis fails here but is dropped there. Errors inside a list carry the index,
// as in units[0].pageStart. A null outline still counts as absent, while an empty one is kept and
// written as [].
TEST(CoverageUnitsFile, EveryKeyIsStrict)
{
    // Written back unchanged, so optional keys that are absent must be left out and not written as
    // null.
    const QByteArray bare = R"({"fileHash":"f","units":[]})";
    // An outline element must at least be an object: 3 fails at outline[0]. Inside an object
    // nothing shown here fails, so startPage "4" becomes 0, the null label becomes empty text and
    // the end page "x" comes out as 0 too.
    expectRoundTrips<CoverageUnitsFile>({
        {bare, bare},
        {R"({"fileHash":"f","units":[],"sourceId":"s","fileTitle":"T","questionPdf":false,)"
         R"("doneBy":{"date":"d","basis":"forecast"},"outline":[]})",
         R"({"doneBy":{"basis":"forecast","date":"d"},"fileHash":"f","fileTitle":"T","outline":[],"questionPdf":false,)"
         R"("sourceId":"s","units":[]})"},
        {R"({"units":[]})", "fails at fileHash"},
        {R"({"fileHash":"f"})", "fails at units"},
        {R"({"fileHash":"f","units":[],"questionPdf":"yes"})", "fails at questionPdf"},
        {R"({"fileHash":"f","units":[],"sourceId":4})", "fails at sourceId"},
        {R"({"fileHash":"f","units":[],"doneBy":{"date":"d"}})", "fails at doneBy.basis"},
        {R"({"fileHash":"f","units":[],"doneBy":{"date":"d","basis":1}})", "fails at doneBy.basis"},
        {R"({"fileHash":"f","units":[{"id":"u","pageStart":"3"}]})", "fails at units[0].pageStart"},
        {R"({"fileHash":"f","units":[],"outline":null})", bare},
        {R"({"fileHash":"f","units":[],"outline":[3]})", "fails at outline[0]"},
        // Outline groups are lenient: a missing end page is the start page.
        {R"({"fileHash":"f","units":[],"outline":[{"label":"Part I","startPage":4}]})",
         R"({"fileHash":"f","outline":[{"endPage":4,"label":"Part I","startPage":4}],"units":[]})"},
        {R"({"fileHash":"f","units":[],"outline":[{"startPage":"4","label":null,"endPage":"x"}]})",
         R"({"fileHash":"f","outline":[{"endPage":0,"label":"","startPage":0}],"units":[]})"},
    });
}

// A delay exists only when the status is exactly "pending"; "Pending", "ready" and 3 give none,
// even beside a retryAfterMs. A positive whole number is used as sent, so 1500 stays 1500. Zero,
// -5, null, "1500" and 1500.5 all become 2000, which keeps a caller from retrying with no pause.
TEST(CoverageUnitsResponse, PendingRepliesCarryARetryDelay)
{
    struct Case {
        QByteArray json;
        std::optional<qint64> pendingRetryMs;
    } cases[] = {
        {R"({})", std::nullopt},
        {R"({"status":"pending"})", 2000},
        {R"({"status":"pending","retryAfterMs":1500})", 1500},
        {R"({"status":"pending","retryAfterMs":0})", 2000},
        {R"({"status":"pending","retryAfterMs":-5})", 2000},
        {R"({"status":"pending","retryAfterMs":null})", 2000},
        {R"({"status":"pending","retryAfterMs":"1500"})", 2000},
        {R"({"status":"pending","retryAfterMs":1500.5})", 2000},
        {R"({"status":"Pending","retryAfterMs":1500})", std::nullopt},
        {R"({"status":"ready","retryAfterMs":1500})", std::nullopt},
        {R"({"status":3})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        // No row has a files key, so each decode also shows that a missing list reads as empty
        // instead of failing.
        const auto response = json::decodeBytes<CoverageUnitsResponse>(c.json);
        EXPECT_EQ(response.pendingRetryMs, c.pendingRetryMs);
        EXPECT_TRUE(response.files.isEmpty());
        // Only the files are written back.
        EXPECT_EQ(json::toCompactJson(response.toJson()), R"({"files":[]})");
    }

    // A null list reads like a missing one, but an object in its place fails. A failure in an
    // inner file rejects the whole response and names its position: the second file has no units,
    // hence files[1].units.
    expectRoundTrips<CoverageUnitsResponse>({
        {R"({"files":null})", R"({"files":[]})"},
        {R"({"files":[{"fileHash":"f","units":[{"id":"u"}]}]})",
         R"({"files":[{"fileHash":"f","units":[)" + bareUnit + "]}]}"},
        {R"({"files":[{"fileHash":"f","units":[]},{"fileHash":"g"}]})", "fails at files[1].units"},
        {R"({"files":{}})", "fails at files"},
    });
}

// Texts match by exact case, so "Buried" and "FORECAST" read as unknown and the text received is
// lost when written back. A value that is not text is a different matter and throws.
TEST(CoverageVocabularies, ReadExactlyAndWriteUnknownAsUnknown)
{
    EXPECT_EQ(roundTrip<CoverageUnitHold>(R"({"kind":"suspended"})"), R"({"kind":"suspended"})");
    EXPECT_EQ(roundTrip<CoverageUnitHold>(R"({"kind":"Buried"})"), R"({"kind":"unknown"})");
    // On its own a hold is strict.
    EXPECT_EQ(roundTrip<CoverageUnitHold>(R"({"until":"d"})"), "fails at kind");
    // Within a unit the same kind of malformed until makes the whole hold absent; decoded
    // directly, the error surfaces with its key.
    EXPECT_EQ(roundTrip<CoverageUnitHold>(R"({"kind":"buried","until":1})"), "fails at until");
    EXPECT_EQ(roundTrip<CoverageDoneBy>(R"({"date":"d","basis":"FORECAST"})"), R"({"basis":"unknown","date":"d"})");
    // The enumerators are camel case and the JSON texts snake case, so this pins the mapping
    // between the two spellings.
    EXPECT_EQ(json::decode<CoverageUnitKind>(QJsonValue("solution_section")), CoverageUnitKind::solutionSection);
    EXPECT_EQ(json::decode<CoverageUnitStatus>(QJsonValue("not_started")), CoverageUnitStatus::notStarted);
    // The enum itself rejects a number. Reading a numeric mapState as absent is the unit's doing,
    // not the vocabulary's.
    EXPECT_THROW(json::decode<CoverageMapState>(QJsonValue(1)), DecodingError);
}
