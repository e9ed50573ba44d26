/*
 * Pins the JSON that the encoder and decoder exchange with Firestore's REST protocol, and the
 * input that paths, queries and batches refuse. Values are checked in both directions: a value is
 * encoded and compared as exact text, then the same text is decoded and compared with the value.
 * Queries and writes are built through their public calls and checked as encoded text, with no
 * server involved. All tests share one database name and one nested card collection, so the long
 * resource names in the expected text come from those two constants. Refusals surface as
 * DecodingError for wire text and as DocumentDatabaseError for paths and batches.
 */
#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"
#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvel;

namespace {

// Reference values and write names are spelled with this project and database, and a reference
// into another project fails to decode against it.
const firestore::DatabaseName database(QStringLiteral("p"), QStringLiteral("(default)"));
// The collection sits below a document on purpose: a query names just the last part, "cards",
// while resource names carry the whole path.
const CollectionPath cards = CollectionPath(QStringLiteral("userFlashcardSets")).document(QStringLiteral("u1")).collection(QStringLiteral("cards"));

// QJsonObject keeps its keys sorted, so the expected texts must list keys alphabetically, whatever
// order the encoder inserts them in.
QByteArray wire(const QJsonObject& object) { return json::toCompactJson(object); }

QJsonValue parsed(const char* text) { return json::parseOrThrow(QByteArray(text)); }

TEST(FirestoreWireTest, EveryValueTypeEncodesToTheProtocolsTextAndBack)
{
    // The NaN case needs DocumentValue's equality to treat NaN as equal to itself, which a plain
    // comparison of doubles does not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        DocumentValue value;
        // Serves both as the expected output and as the decoder's input, so it must be the exact
        // spelling that the encoder picks.
        const char* text;
    };
    // Integers travel as strings because a JSON number read as a double loses precision beyond
    // 2^53. Timestamps print no fraction, or 3, 6 or 9 digits, whichever is the shortest that is
    // exact: 120'000'000 ns gives .120 and 1'000 ns gives .000001. Nanoseconds count forward from
    // the second, so {-1, 500'000'000} is half a second before 1970. Empty arrays and maps leave
    // out their "values" or "fields" key.
    const Case cases[] = {
        {DocumentValue::null(), R"({"nullValue":null})"},
        {DocumentValue::boolean(true), R"({"booleanValue":true})"},
        {DocumentValue::integer(std::numeric_limits<qint64>::max()), R"({"integerValue":"9223372036854775807"})"},
        {DocumentValue::integer(std::numeric_limits<qint64>::min()), R"({"integerValue":"-9223372036854775808"})"},
        {DocumentValue::number(1.5), R"({"doubleValue":1.5})"},
        {DocumentValue::number(0.1), R"({"doubleValue":0.1})"},
        {DocumentValue::number(nan), R"({"doubleValue":"NaN"})"},
        {DocumentValue::number(infinity), R"({"doubleValue":"Infinity"})"},
        {DocumentValue::number(-infinity), R"({"doubleValue":"-Infinity"})"},
        {DocumentValue::number(-0.0), R"({"doubleValue":"-0"})"},
        {DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 0}), R"({"timestampValue":"2023-11-14T22:13:20Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 120'000'000}), R"({"timestampValue":"2023-11-14T22:13:20.120Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 1'000}), R"({"timestampValue":"2023-11-14T22:13:20.000001Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 123'456'789}), R"({"timestampValue":"2023-11-14T22:13:20.123456789Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{-1, 500'000'000}), R"({"timestampValue":"1969-12-31T23:59:59.500Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{DocumentTimestamp::minimumSeconds, 0}), R"({"timestampValue":"0001-01-01T00:00:00Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{DocumentTimestamp::maximumSeconds, 999'999'999}),
         R"({"timestampValue":"9999-12-31T23:59:59.999999999Z"})"},
        {DocumentValue::timestamp(DocumentTimestamp{951'782'400, 0}), R"({"timestampValue":"2000-02-29T00:00:00Z"})"},
        {DocumentValue::string(QStringLiteral("a/b \"c\"")), R"({"stringValue":"a/b \"c\""})"},
        {DocumentValue::bytes(QByteArray("\x00\xff", 2)), R"({"bytesValue":"AP8="})"},
        {DocumentValue::reference(cards.document(QStringLiteral("c 1"))),
         R"({"referenceValue":"projects/p/databases/(default)/documents/userFlashcardSets/u1/cards/c 1"})"},
        {DocumentValue::geoPoint({1.5, -2}), R"({"geoPointValue":{"latitude":1.5,"longitude":-2}})"},
        {DocumentValue::array({}), R"({"arrayValue":{}})"},
        {DocumentValue::array({DocumentValue::integer(1), DocumentValue::string(QStringLiteral("x"))}),
         R"({"arrayValue":{"values":[{"integerValue":"1"},{"stringValue":"x"}]}})"},
        {DocumentValue::map({}), R"({"mapValue":{}})"},
        {DocumentValue::map({{QStringLiteral("a"), DocumentValue::map({{QStringLiteral("b"), DocumentValue::array({})}})}}),
         R"({"mapValue":{"fields":{"a":{"mapValue":{"fields":{"b":{"arrayValue":{}}}}}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QJsonObject encoded = firestore::encodeValue(c.value, database);
        // Compares bytes rather than JSON values, so a change in number formatting, such as -0
        // losing its sign, is noticed.
        EXPECT_EQ(wire(encoded), QByteArray(c.text));
        // Read back from the text, as the server's reply would be.
        EXPECT_EQ(firestore::decodeValue(parsed(c.text), database), c.value);
    }
}

// These texts are decoded one way, since encoding the resulting values would give a different
// spelling, such as "42" in quotes for the bare 42.
TEST(FirestoreWireTest, DecodingAcceptsTheProtocolsOtherSpellings)
{
    struct Case {
        const char* text;
        DocumentValue value;
    };
    // Offsets are taken out to reach UTC: 23:13:20.5+01:00 is 22:13:20.5Z, so the seconds are
    // 1'700'000'000 and the nanoseconds 500'000'000, while 20:13:20-02:00 adds two hours to reach
    // the same second. Lower-case t and z count as their capitals. Coordinates left out of a geo
    // point read as 0, and an empty "values" or "fields" equals an absent one.
    const Case cases[] = {
        {R"({"integerValue":42})", DocumentValue::integer(42)},
        {R"({"integerValue":"-0"})", DocumentValue::integer(0)},
        {R"({"doubleValue":"1.5"})", DocumentValue::number(1.5)},
        {R"({"doubleValue":2})", DocumentValue::number(2)},
        {R"({"timestampValue":"2023-11-14T23:13:20.5+01:00"})", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 500'000'000})},
        {R"({"timestampValue":"2023-11-14t22:13:20.000000001z"})", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 1})},
        {R"({"timestampValue":"2023-11-14T20:13:20-02:00"})", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 0})},
        {R"({"arrayValue":{"values":[]}})", DocumentValue::array({})},
        {R"({"mapValue":{"fields":{}}})", DocumentValue::map({})},
        {R"({"geoPointValue":{}})", DocumentValue::geoPoint({0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firestore::decodeValue(parsed(c.text), database), c.value);
    }
}

TEST(FirestoreWireTest, MalformedValuesFailToDecodeWithoutCrashing)
{
    // Several cases sit just past a limit. 9223372036854775808 is one more than a qint64 holds,
    // 2023 has no 29 February, and ten fraction digits are finer than a nanosecond.
    // 0001-01-01T00:00:00+00:01 looks in range but falls one minute before the minimum once its
    // offset is applied. The reference ending in "documents/a" names a collection, not a document,
    // because its path has an odd number of parts.
    const char* cases[] = {
        R"({"integerValue":"9223372036854775808"})",
        R"({"integerValue":"1.5"})",
        R"({"integerValue":"+1"})",
        R"({"integerValue":""})",
        R"({"integerValue":1.5})",
        R"({"doubleValue":"one"})",
        R"({"booleanValue":"true"})",
        R"({"stringValue":1})",
        R"({"timestampValue":"2023-02-29T00:00:00Z"})",
        R"({"timestampValue":"2023-11-14T22:13:20.1234567891Z"})",
        R"({"timestampValue":"2023-11-14T22:13:20"})",
        R"({"timestampValue":"2023-11-14T24:00:00Z"})",
        R"({"timestampValue":"0000-12-31T00:00:00Z"})",
        R"({"timestampValue":"2023-11-14T22:13:20.Z"})",
        R"({"timestampValue":"2023-11-14T22:13:20Zjunk"})",
        R"({"timestampValue":"0001-01-01T00:00:00+00:01"})",
        R"({"bytesValue":"!!"})",
        R"({"referenceValue":"projects/other/databases/(default)/documents/a/b"})",
        R"({"referenceValue":"projects/p/databases/(default)/documents/a"})",
        R"({"referenceValue":"projects/p/databases/(default)/documents/a/.."})",
        R"({"arrayValue":{"values":{}}})",
        R"({"mapValue":{"fields":[]}})",
        R"({"vectorValue":{}})",
        R"("text")",
        R"({})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(firestore::decodeValue(parsed(text), database), DecodingError);
    }

    // Hostile nesting is refused, not recursed into without bound.
    QByteArray deep;
    // Each round opens two objects and an array, so the 200 rounds nest 600 levels of JSON around
    // the innermost null value.
    for (int i = 0; i < 200; ++i)
        deep += R"({"arrayValue":{"values":[)";
    deep += R"({"nullValue":null})";
    // Closes in reverse what one opening round opened, so the text stays well formed and the depth
    // is the sole reason to refuse it.
    for (int i = 0; i < 200; ++i)
        deep += "]}}";
    EXPECT_THROW(firestore::decodeValue(parsed(deep.constData()), database), DecodingError);

    // Caught by hand because the test reads the error's coding path, which EXPECT_THROW gives no
    // access to.
    try {
        firestore::decodeFields(parsed(R"({"ok":{"nullValue":null},"bad":{"mapValue":{"fields":{"inner":{"integerValue":"x"}}}}})"), database);
        ADD_FAILURE() << "decoded a malformed field";
    } catch (const DecodingError& error) {
        // The path joins the field names that lead to the bad value and leaves out the protocol's
        // own "mapValue" and "fields" keys.
        EXPECT_EQ(error.codingPath(), QStringLiteral("bad.inner"));
    }
}

TEST(FirestoreWireTest, FieldPathsQuoteEveryNameThatIsNotAnIdentifier)
{
    struct Case {
        QStringList names;
        const char* text;
    };
    // Each list entry is one name, so a dot inside it belongs to the name: {"a.b", "c-d"} is two
    // names and becomes `a.b`.`c-d`. A leading digit, a hyphen or a letter outside ASCII also
    // forces backticks. Inside them a backtick or backslash gets a backslash in front, which this
    // C++ source has to double.
    const Case cases[] = {
        {{"a"}, "a"},
        {{"reviewDetails", "card", "due"}, "reviewDetails.card.due"},
        {{"_a1"}, "_a1"},
        {{"1700000000"}, "`1700000000`"},
        {{"a.b", "c-d"}, "`a.b`.`c-d`"},
        {{"back`tick", "back\\slash"}, "`back\\`tick`.`back\\\\slash`"},
        {{"grüße"}, "`grüße`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldPath(c.names).canonicalString(), QString::fromUtf8(c.text));
    // Splitting "a..b" at its dots leaves an empty middle name, which is refused, as is a path
    // with no names at all.
    EXPECT_THROW(FieldPath::fromDotted(QStringLiteral("a..b")), DocumentDatabaseError);
    EXPECT_THROW(FieldPath({}), DocumentDatabaseError);
}

TEST(FirestoreWireTest, QueryBodyForEachFilterKind)
{
    using Op = Query::Operator;
    // The cases all start from this constant query: where, orderBy, limit and startAfter return a
    // new query and leave this one unchanged.
    const Query all(cards);
    const DocumentValue now = DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 0});
    // Document id filters are given the bare id "a" but must be sent as this full name, built from
    // the query's collection.
    const QString nameA = QStringLiteral("projects/p/databases/(default)/documents/userFlashcardSets/u1/cards/a");
    struct Case {
        const char* name;
        Query query;
        // Empty when the query has no filter, in which case the whole "where" key is absent from
        // the body.
        QByteArray where;
        QByteArray rest; // orderBy, startAt and limit, when sent
    };
    // A cursor's values are matched to the sort order by position, so startAfter with a document
    // reference makes the body order by name even though the query asked for no order.
    const QByteArray byName = R"("orderBy":[{"direction":"ASCENDING","field":{"fieldPath":"__name__"}}])";
    // A range filter adds its own field to the order when the query names none, as with "reps"
    // here. Whenever an order is sent, the document name comes last as a tie-breaker and takes the
    // direction of the field before it, so "createdAt" descending is followed by "__name__"
    // descending. Equality and "in" filters add no order. Null and NaN become unary filters
    // without a value. In the name "`odd`" the backticks belong to the name, so they are escaped,
    // and JSON then doubles each backslash.
    const Case cases[] = {
        {"none", all, {}, {}},
        {"equal", all.where("fileHash", Op::equal, DocumentValue::string("f1")),
         R"({"fieldFilter":{"field":{"fieldPath":"fileHash"},"op":"EQUAL","value":{"stringValue":"f1"}}})", {}},
        {"less or equal, ordered, limited", all.where("reviewDetails.card.due", Op::lessThanOrEqual, now).orderBy("reviewDetails.card.due").limit(1000),
         R"({"fieldFilter":{"field":{"fieldPath":"reviewDetails.card.due"},"op":"LESS_THAN_OR_EQUAL","value":{"timestampValue":"2023-11-14T22:13:20Z"}}})",
         R"("limit":1000,"orderBy":[{"direction":"ASCENDING","field":{"fieldPath":"reviewDetails.card.due"}},{"direction":"ASCENDING","field":{"fieldPath":"__name__"}}])"},
        {"greater or equal orders by its field", all.where("reps", Op::greaterThanOrEqual, DocumentValue::integer(1)),
         R"({"fieldFilter":{"field":{"fieldPath":"reps"},"op":"GREATER_THAN_OR_EQUAL","value":{"integerValue":"1"}}})",
         R"("orderBy":[{"direction":"ASCENDING","field":{"fieldPath":"reps"}},{"direction":"ASCENDING","field":{"fieldPath":"__name__"}}])"},
        {"in", all.where("reps", Op::in, DocumentValue::array({DocumentValue::integer(0), DocumentValue::integer(1)})),
         R"({"fieldFilter":{"field":{"fieldPath":"reps"},"op":"IN","value":{"arrayValue":{"values":[{"integerValue":"0"},{"integerValue":"1"}]}}}})", {}},
        {"null", all.where("x", Op::equal, DocumentValue::null()), R"({"unaryFilter":{"field":{"fieldPath":"x"},"op":"IS_NULL"}})", {}},
        {"NaN", all.where("x", Op::equal, DocumentValue::number(qQNaN())), R"({"unaryFilter":{"field":{"fieldPath":"x"},"op":"IS_NAN"}})", {}},
        {"document id equal", all.whereDocumentId(Op::equal, {"a"}),
         R"({"fieldFilter":{"field":{"fieldPath":"__name__"},"op":"EQUAL","value":{"referenceValue":")" + nameA.toUtf8() + R"("}}})", {}},
        {"document id in", all.whereDocumentId(Op::in, {"a"}),
         R"({"fieldFilter":{"field":{"fieldPath":"__name__"},"op":"IN","value":{"arrayValue":{"values":[{"referenceValue":")" + nameA.toUtf8() +
             R"("}]}}}})", {}},
        {"and", all.where("settings.intent", Op::equal, DocumentValue::string("import")).where("`odd`", Op::equal, DocumentValue::boolean(true)),
         R"({"compositeFilter":{"filters":[{"fieldFilter":{"field":{"fieldPath":"settings.intent"},"op":"EQUAL","value":{"stringValue":"import"}}},)"
         R"({"fieldFilter":{"field":{"fieldPath":"`\\`odd\\``"},"op":"EQUAL","value":{"booleanValue":true}}}],"op":"AND"}})", {}},
        {"descending with limit", all.orderBy("createdAt", Query::Direction::descending).limit(100), {},
         R"("limit":100,"orderBy":[{"direction":"DESCENDING","field":{"fieldPath":"createdAt"}},{"direction":"DESCENDING","field":{"fieldPath":"__name__"}}])"},
        {"start after", all.startAfter({DocumentValue::reference(cards.document("a"))}), {},
         byName + R"(,"startAt":{"before":false,"values":[{"referenceValue":")" + nameA.toUtf8() + R"("}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pieces are joined in the alphabetical order of the keys: from, then limit, orderBy
        // and startAt out of rest, then where.
        QByteArray expected = R"({"from":[{"collectionId":"cards"}])";
        if (!c.rest.isEmpty())
            expected += ',' + c.rest;
        if (!c.where.isEmpty())
            expected += R"(,"where":)" + c.where;
        expected += '}';
        EXPECT_EQ(wire(firestore::encodeStructuredQuery(c.query, database)), expected);
    }
}

TEST(FirestoreWireTest, WritesCarryMasksTransformsAndPreconditions)
{
    const DocumentPath card = cards.document(QStringLiteral("c1"));
    const QByteArray name = R"("projects/p/databases/(default)/documents/userFlashcardSets/u1/cards/c1")";
    WriteBatch batch;
    // A server timestamp has no value to send, so it moves from the fields to the transforms.
    // There is no mask, which makes this write replace the whole document.
    batch.set(card, {{"a", DocumentValue::integer(1)}, {"updatedAt", FieldValue::serverTimestamp()}});
    // A merge lists in its mask the deepest paths it touches, so sibling fields on the server
    // survive. "due.ts" is a single map key and is therefore quoted in the mask. An empty map has
    // nothing below it, so its own path is listed. A deleted field appears in the mask but has no
    // value, and a transformed field such as "logs" stays out of the mask.
    batch.setMerge(card, {{"reviewDetails", DocumentValue::map({{"type", DocumentValue::string("fsrs")},
                                                                {"card", DocumentValue::map({{"due.ts", DocumentValue::integer(2)}})},
                                                                {"empty", DocumentValue::map({})}})},
                          {"logs", FieldValue::arrayUnion({DocumentValue::integer(3)})},
                          {"suspendedUntil", FieldValue::deleteField()}});
    // Here the keys are dotted paths, so "cardsManifest.reviewSummaryV1.needsRecompute" unfolds
    // into nested maps. The write also carries the precondition that the document exists, which
    // set and setMerge do not send.
    batch.update(card, {{"cardsManifest.version", FieldValue::increment(qint64(1))},
                        {"cardsManifest.reviewSummaryV1.needsRecompute", DocumentValue::boolean(true)},
                        {"suspendedUntil", FieldValue::deleteField()}});
    batch.deleteDocument(card);

    const QByteArray expected[] = {
        R"({"update":{"fields":{"a":{"integerValue":"1"}},"name":)" + name +
            R"(},"updateTransforms":[{"fieldPath":"updatedAt","setToServerValue":"REQUEST_TIME"}]})",
        R"({"update":{"fields":{"reviewDetails":{"mapValue":{"fields":{"card":{"mapValue":{"fields":{"due.ts":{"integerValue":"2"}}}},"empty":{"mapValue":{}},"type":{"stringValue":"fsrs"}}}}},"name":)" +
            name +
            R"(},"updateMask":{"fieldPaths":["reviewDetails.card.`due.ts`","reviewDetails.empty","reviewDetails.type","suspendedUntil"]},)"
            R"("updateTransforms":[{"appendMissingElements":{"values":[{"integerValue":"3"}]},"fieldPath":"logs"}]})",
        R"({"currentDocument":{"exists":true},"update":{"fields":{"cardsManifest":{"mapValue":{"fields":{"reviewSummaryV1":{"mapValue":{"fields":{"needsRecompute":{"booleanValue":true}}}}}}}},"name":)" +
            name +
            R"(},"updateMask":{"fieldPaths":["cardsManifest.reviewSummaryV1.needsRecompute","suspendedUntil"]},)"
            R"("updateTransforms":[{"fieldPath":"cardsManifest.version","increment":{"integerValue":"1"}}]})",
        R"({"delete":)" + name + "}",
    };
    // Must stop the test on a mismatch, because the loop below indexes the four expected texts by
    // the batch's size.
    ASSERT_EQ(batch.size(), 4);
    // Writes come back in the order of the calls, which is what pairs each one with its expected
    // text.
    for (qsizetype i = 0; i < batch.size(); ++i)
        EXPECT_EQ(wire(firestore::encodeWrite(batch.writes().at(i), database)), expected[i]);
}

TEST(FirestoreWireTest, BatchesRefuseWhatTheDatabaseWouldRefuse)
{
    const DocumentPath card = cards.document(QStringLiteral("c1"));
    WriteBatch batch;
    // Fills the batch to its exact limit. Repeating the same document is allowed, and each call
    // counts as a separate write.
    for (int i = 0; i < WriteBatch::maximumWrites; ++i)
        batch.deleteDocument(card);
    EXPECT_THROW(batch.deleteDocument(card), DocumentDatabaseError);
    // The refused write was not added, so the batch still holds exactly the maximum.
    EXPECT_EQ(batch.size(), WriteBatch::maximumWrites);

    WriteBatch other;
    // A plain set replaces the document, so a request to delete one field in it is refused, while
    // setMerge and update accept it.
    EXPECT_THROW(other.set(card, {{"gone", FieldValue::deleteField()}}), DocumentDatabaseError);
    // "a" and "a.b" overlap: one write would give "a" the integer 1 and also a child, so the pair
    // is refused.
    EXPECT_THROW(other.update(card, {{"a", DocumentValue::integer(1)}, {"a.b", DocumentValue::integer(2)}}), DocumentDatabaseError);
    EXPECT_THROW(other.update(card, {{"a..b", DocumentValue::integer(1)}}), DocumentDatabaseError);
    EXPECT_THROW(other.set(card, {{"", DocumentValue::integer(1)}}), DocumentDatabaseError);
    // A refused call leaves nothing behind, not even the valid fields that came with the bad one.
    EXPECT_TRUE(other.isEmpty());
}

TEST(FirestoreWireTest, IdsAreTakenAsTheyAreOrRefused)
{
    // The slash separates path parts, and "." and ".." are refused as whole ids. The same rule
    // holds for document ids, collection ids and ids inside a filter.
    for (const QString& bad : {QString(), QStringLiteral("a/b"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("/")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(CollectionPath(QStringLiteral("users")).document(bad), DocumentDatabaseError);
        EXPECT_THROW(CollectionPath{bad}, DocumentDatabaseError);
        // One bad id refuses the whole list, and does so while the query is being built, before it
        // can be encoded.
        EXPECT_THROW((void)Query(cards).whereDocumentId(Query::Operator::in, {QStringLiteral("ok"), bad}), DocumentDatabaseError);
    }
    // Three dots are an ordinary id, "%2F" is not decoded into a slash, and the trailing space is
    // kept.
    const DocumentPath odd = CollectionPath(QStringLiteral("users")).document(QStringLiteral("...%2F é "));
    EXPECT_EQ(odd.id(), QStringLiteral("...%2F é "));
    EXPECT_EQ(odd.loggedPath(), QStringLiteral("/users/...%2F é "));
}

} // namespace
