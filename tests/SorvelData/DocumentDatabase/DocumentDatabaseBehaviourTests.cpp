// One behaviour suite run against the in-memory database and against the REST client talking to
// the loopback protocol server, so the two cannot drift apart.
#include "DocumentDatabaseBackends.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;
using Code = DocumentDatabaseError::Code;

namespace {

DocumentValue integer(qint64 v) { return DocumentValue::integer(v); }
DocumentValue number(double v) { return DocumentValue::number(v); }
// Decodes the literal as UTF-8, so the umlauts, Chinese characters and emoji in the round-trip
// test reach the database intact.
DocumentValue text(const char* v) { return DocumentValue::string(QString::fromUtf8(v)); }

// Turns the outcome of a call into a value a test can compare. A call that completes gives
// nullopt, so comparing the result with a Code also fails when nothing was thrown. An exception of
// another type is not caught here and ends the test as a failure.
template <class Call>
std::optional<Code> errorCode(Call&& call)
{
    try {
        call();
    } catch (const DocumentDatabaseError& error) {
        // Checked on each caught error, so the tests that expect a code verify the domain as well.
        // It has to be EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(error.domain, QStringLiteral("app.sorvel.documentDatabase"));
        return error.code();
    }
    return std::nullopt;
}

// Keeps the order of the snapshot, so comparing the result with a list checks the sorting as well
// as the selection.
QStringList ids(const QuerySnapshot& snapshot)
{
    QStringList result;
    for (const DocumentSnapshot& document : snapshot.documents)
        result.append(document.id());
    return result;
}

// Puts the backend's own name into the test names in place of gtest's type index, so a failure
// shows which backend broke the shared contract.
struct BackendNames {
    template <class Backend>
    static std::string GetName(int) { return Backend::name; }
};

// gtest builds a new fixture for each test, so a test starts with its own backend and must write
// the documents it relies on.
template <class Backend>
class DocumentDatabaseBehaviour : public ::testing::Test {
protected:
    Backend backend;
    // Must stay below backend: members are initialised in the order of declaration, and this
    // reference is obtained by calling into the backend.
    DocumentDatabase& db = backend.db();
    const CollectionPath cards = CollectionPath(QStringLiteral("userFlashcardSets")).document(QStringLiteral("u1")).collection(QStringLiteral("cards"));

    // Commits a single set, which replaces the whole document. It goes straight to the database,
    // so a transaction test can call it from inside a transaction body to play a second writer.
    void write(const DocumentPath& path, const WriteFields& fields)
    {
        WriteBatch batch;
        batch.set(path, fields);
        db.commit(batch);
    }
    // Asks the server explicitly, so a copy cached in this session cannot hide what was really
    // stored. A missing document gives empty fields, the same as a document without fields; where
    // the difference matters, the tests ask exists().
    DocumentFields fieldsOf(const DocumentPath& path) { return db.get(path, DocumentSource::server).fields.value_or(DocumentFields()); }
};

using Backends = ::testing::Types<InMemoryBackend, RestBackend>;
// Instantiates each test below once per type in Backends. The fixture is then a base class that
// depends on the template parameter, which is why the bodies must reach its members through
// this->.
TYPED_TEST_SUITE(DocumentDatabaseBehaviour, Backends, BackendNames);

TYPED_TEST(DocumentDatabaseBehaviour, EveryValueTypeRoundTripsExactly)
{
    const DocumentPath path = this->cards.document(QStringLiteral("all"));
    // Values picked from the edges of each kind. The largest qint64 would be rounded if it passed
    // through a double, 5e-324 is the smallest positive double, and the timestamps need zero,
    // three, six and nine fractional digits. The byte string gives its length because it starts
    // with a zero byte. The last key holds a dot and backticks, and set must take it as one
    // literal name, not as a path.
    const DocumentFields fields{
        {"null", DocumentValue::null()},
        {"true", DocumentValue::boolean(true)},
        {"false", DocumentValue::boolean(false)},
        {"intMax", integer(std::numeric_limits<qint64>::max())},
        {"intMin", integer(std::numeric_limits<qint64>::min())},
        {"intZero", integer(0)},
        {"double", number(-1.25)},
        {"negativeZero", number(-0.0)},
        {"tiny", number(5e-324)},
        {"huge", number(1.7976931348623157e308)},
        {"nan", number(std::numeric_limits<double>::quiet_NaN())},
        {"infinity", number(std::numeric_limits<double>::infinity())},
        {"minusInfinity", number(-std::numeric_limits<double>::infinity())},
        {"seconds", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 0})},
        {"millis", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 123'000'000})},
        {"micros", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 123'456'000})},
        {"nanos", DocumentValue::timestamp(DocumentTimestamp{1'700'000'000, 123'456'789})},
        {"earliest", DocumentValue::timestamp(DocumentTimestamp{DocumentTimestamp::minimumSeconds, 0})},
        {"latest", DocumentValue::timestamp(DocumentTimestamp{DocumentTimestamp::maximumSeconds, 999'999'999})},
        {"string", text("Grüße, 世界 🎓 \"quoted\"\n")},
        {"empty", text("")},
        {"bytes", DocumentValue::bytes(QByteArray("\x00\xff\x10z", 4))},
        {"noBytes", DocumentValue::bytes({})},
        {"reference", DocumentValue::reference(this->cards.document(QStringLiteral("other card")))},
        {"geo", DocumentValue::geoPoint({-33.8688, 151.2093})},
        {"emptyArray", DocumentValue::array({})},
        {"emptyMap", DocumentValue::map({})},
        {"array", DocumentValue::array({integer(1), text("two"), DocumentValue::map({{"three", number(3.5)}})})},
        {"nested", DocumentValue::map({{"level", DocumentValue::map({{"deeper", DocumentValue::map({{"leaf", integer(-7)}})},
                                                                     {"list", DocumentValue::array({DocumentValue::null()})}})}})},
        {"with.dot and `tick`", integer(1)},
    };
    // WriteFields can also hold transforms such as increment, while DocumentFields holds plain
    // values, so the entries are copied one by one. Keeping the original map lets the loop below
    // compare against it.
    WriteFields write;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        write.insert(it.key(), it.value());
    this->write(path, write);

    const DocumentSnapshot read = this->db.get(path, DocumentSource::server);
    ASSERT_TRUE(read.exists());
    EXPECT_FALSE(read.isFromCache);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The lookup returns a pointer that is null for a field that is not there, so the test
        // must stop here before the lines below dereference it.
        ASSERT_NE(read.field(it.key()), nullptr);
        // This also runs for the NaN entry, so equality of DocumentValue has to treat NaN as equal
        // to NaN, unlike == on plain doubles.
        EXPECT_EQ(*read.field(it.key()), it.value());
        // The kind is compared on its own, so an integer that comes back as a double of the same
        // value is caught whatever == makes of the pair.
        EXPECT_EQ(read.field(it.key())->kind(), it.value().kind());
    }
    // The loop proves that no field was lost; the equal size proves that none was added.
    EXPECT_EQ(read.fields->size(), fields.size());
    // As doubles, -0.0 and 0.0 compare equal, so only the sign bit shows whether the minus
    // survived.
    EXPECT_EQ(std::signbit(*read.field(QStringLiteral("negativeZero"))->asDouble()), true);
    // Holds because nothing moves the backend's clock between the commit and this line.
    EXPECT_EQ(read.updateTime, DocumentTimestamp::fromDateTime(this->backend.clock->now()));
    // Reading a document that does not exist is an ordinary answer with exists() false, not a
    // notFound error.
    EXPECT_FALSE(this->db.get(this->cards.document(QStringLiteral("missing"))).exists());
}

TYPED_TEST(DocumentDatabaseBehaviour, SetReplacesMergeKeepsOtherFieldsAndUpdateNeedsTheDocument)
{
    const DocumentPath card = this->cards.document(QStringLiteral("c1"));
    this->write(card, {{"a", integer(1)}, {"keep", integer(9)}, {"nested", DocumentValue::map({{"x", integer(1)}, {"y", integer(2)}})}});

    WriteBatch merge;
    // A merge goes into nested maps key by key: nested.y becomes 3 while nested.x stays 1. The
    // field a is not mentioned and stays, b is added, and deleteField removes keep.
    merge.setMerge(card, {{"nested", DocumentValue::map({{"y", integer(3)}})}, {"b", integer(2)}, {"keep", FieldValue::deleteField()}});
    this->db.commit(merge);
    EXPECT_EQ(this->fieldsOf(card), (DocumentFields{{"a", integer(1)}, {"b", integer(2)},
                                                    {"nested", DocumentValue::map({{"x", integer(1)}, {"y", integer(3)}})}}));

    WriteBatch update;
    // In an update the keys are paths. "nested.z.deep" creates the map z on its way and leaves
    // nested.y at 3, and "nested.x" removes just that one key. A plain key replaces the whole
    // value, so the integer in a becomes an empty map.
    update.update(card, {{"nested.z.deep", text("new")}, {"nested.x", FieldValue::deleteField()}, {"a", DocumentValue::map({})}});
    this->db.commit(update);
    EXPECT_EQ(this->fieldsOf(card),
              (DocumentFields{{"a", DocumentValue::map({})}, {"b", integer(2)},
                              {"nested", DocumentValue::map({{"y", integer(3)}, {"z", DocumentValue::map({{"deep", text("new")}})}})}}));

    // An update of a missing document fails the whole batch: the set before it is not applied.
    WriteBatch failing;
    failing.set(this->cards.document(QStringLiteral("c2")), {{"a", integer(1)}});
    failing.update(this->cards.document(QStringLiteral("absent")), {{"a", integer(2)}});
    EXPECT_EQ(errorCode([&] { this->db.commit(failing); }), Code::notFound);
    EXPECT_FALSE(this->db.get(this->cards.document(QStringLiteral("c2"))).exists());

    // A plain set on the existing document drops a, b and nested, which a merge would have kept.
    this->write(card, {{"only", integer(1)}});
    EXPECT_EQ(this->fieldsOf(card), (DocumentFields{{"only", integer(1)}}));
    WriteBatch remove;
    remove.deleteDocument(card);
    // Deleting a document that was never there must not fail the batch, in contrast to the update
    // of an absent one above.
    remove.deleteDocument(this->cards.document(QStringLiteral("never-existed")));
    this->db.commit(remove);
    EXPECT_FALSE(this->db.get(card).exists());
}

TYPED_TEST(DocumentDatabaseBehaviour, TransformsApplyAtCommit)
{
    const DocumentPath doc = this->cards.document(QStringLiteral("t"));
    // The two counters start one step from the ends of the qint64 range, so that the increments
    // below would overflow.
    this->write(doc, {{"list", DocumentValue::array({integer(1), text("a")})},
                      {"notList", text("x")},
                      {"count", integer(std::numeric_limits<qint64>::max() - 1)},
                      {"low", integer(std::numeric_limits<qint64>::min() + 1)},
                      {"ratio", number(0.5)},
                      {"label", text("not a number")}});
    // Separates the second commit from the first in time, so a timestamp taken from the earlier
    // write would not match. The half second also makes the stamp carry a fraction.
    this->backend.clock->advance(std::chrono::milliseconds(1500));

    WriteBatch batch;
    // One batch covers the special cases. The union treats 1.0 as already present because the list
    // holds the integer 1, and it adds "b" once although it is given twice. On text it starts from
    // an empty array, and an empty union still creates the field. "nested.counter" creates its
    // parent map.
    batch.update(doc, {{"stamp", FieldValue::serverTimestamp()},
                       {"list", FieldValue::arrayUnion({number(1.0), text("b"), text("b"), DocumentValue::null()})},
                       {"notList", FieldValue::arrayUnion({text("y")})},
                       {"fresh", FieldValue::arrayUnion({})},
                       {"count", FieldValue::increment(qint64(5))},
                       {"low", FieldValue::increment(qint64(-5))},
                       {"ratio", FieldValue::increment(qint64(2))},
                       {"label", FieldValue::increment(1.5)},
                       {"absent", FieldValue::increment(qint64(3))},
                       {"nested.counter", FieldValue::increment(qint64(1))}});
    this->db.commit(batch);

    const DocumentFields fields = this->fieldsOf(doc);
    // The clock has not moved since the commit, so the stored stamp must equal the current time
    // exactly.
    EXPECT_EQ(fields.value("stamp"), DocumentValue::timestamp(this->backend.clock->now()));
    EXPECT_EQ(fields.value("list"), DocumentValue::array({integer(1), text("a"), text("b"), DocumentValue::null()}));
    EXPECT_EQ(fields.value("notList"), DocumentValue::array({text("y")}));
    EXPECT_EQ(fields.value("fresh"), DocumentValue::array({}));
    // An integer increment stops at the end of the range and does not wrap: maximum - 1 + 5 gives
    // the maximum, and minimum + 1 - 5 gives the minimum.
    EXPECT_EQ(fields.value("count"), integer(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(fields.value("low"), integer(std::numeric_limits<qint64>::min()));
    // Adding the integer 2 to the double 0.5 gives a double. Where the old value is not a number
    // or is missing, the operand itself becomes the value: 1.5 for label and 3 for absent.
    EXPECT_EQ(fields.value("ratio"), number(2.5));
    EXPECT_EQ(fields.value("label"), number(1.5));
    EXPECT_EQ(fields.value("absent"), integer(3));
    EXPECT_EQ(fields.value("nested"), DocumentValue::map({{"counter", integer(1)}}));

    // A set with a transform writes the transform after the values.
    WriteBatch set;
    set.set(doc, {{"updatedAt", FieldValue::serverTimestamp()}, {"n", integer(1)}});
    this->db.commit(set);
    EXPECT_EQ(this->fieldsOf(doc), (DocumentFields{{"n", integer(1)}, {"updatedAt", DocumentValue::timestamp(this->backend.clock->now())}}));
}

TYPED_TEST(DocumentDatabaseBehaviour, QueriesFilterOrderPageAndCount)
{
    const auto day = [](int d) { return DocumentValue::timestamp(DocumentTimestamp{1'700'000'000 + d * 86'400, 0}); };
    struct Seed {
        const char* id;
        WriteFields fields;
    };
    // Each document differs in a way some query depends on: b stores its zero as a double, d has
    // text where the others have a date, e has no due and a null reps, and f has no createdAt.
    // Changing a seed can shift the expected lists of several cases.
    const Seed seeds[] = {
        {"a", {{"due", day(1)}, {"reps", integer(0)}, {"fileHash", text("f1")}, {"createdAt", day(5)}}},
        {"b", {{"due", day(3)}, {"reps", number(0.0)}, {"fileHash", text("f2")}, {"createdAt", day(4)}}},
        {"c", {{"due", day(2)}, {"reps", integer(4)}, {"fileHash", text("f1")}, {"createdAt", day(3)}}},
        {"d", {{"due", text("not a date")}, {"reps", integer(0)}, {"createdAt", day(2)}}},
        {"e", {{"reps", DocumentValue::null()}, {"score", number(std::numeric_limits<double>::quiet_NaN())}, {"createdAt", day(1)}}},
        {"f", {{"due", day(9)}, {"reps", integer(2)}}},
    };
    WriteBatch seed;
    for (const Seed& s : seeds)
        seed.set(this->cards.document(QString::fromLatin1(s.id)), s.fields);
    this->db.commit(seed);

    using Op = Query::Operator;
    using Dir = Query::Direction;
    const Query all(this->cards);
    struct Case {
        const char* name;
        Query query;
        QStringList expected;
    };
    // Without a range or an order the result follows the document id, so the in filter gives c (4)
    // before f (2). A range orders by its own field: due up to day 3 gives a, c, b for days 1, 2,
    // 3, leaving out d, whose due is text, and e, which has none. A descending sort on createdAt
    // drops f, and startAfter day 3 excludes day 3 itself, leaving b (4) and a (5).
    const Case cases[] = {
        {"no filter: document id order", all, {"a", "b", "c", "d", "e", "f"}},
        {"equal text", all.where("fileHash", Op::equal, text("f1")), {"a", "c"}},
        {"equal integer matches 0.0", all.where("reps", Op::equal, integer(0)), {"a", "b", "d"}},
        {"equal null", all.where("reps", Op::equal, DocumentValue::null()), {"e"}},
        {"equal NaN", all.where("score", Op::equal, number(std::numeric_limits<double>::quiet_NaN())), {"e"}},
        {"range sees only its type, ordered by the field", all.where("due", Op::lessThanOrEqual, day(3)), {"a", "c", "b"}},
        {"greater or equal", all.where("reps", Op::greaterThanOrEqual, integer(2)), {"f", "c"}},
        {"in", all.where("reps", Op::in, DocumentValue::array({integer(4), integer(2)})), {"c", "f"}},
        {"due cards", all.where("due", Op::lessThanOrEqual, day(9)).orderBy("due").limit(2), {"a", "c"}},
        {"new cards", all.where("reps", Op::equal, integer(0)).orderBy("createdAt").limit(500), {"d", "b", "a"}},
        {"descending, missing fields left out", all.orderBy("createdAt", Dir::descending), {"a", "b", "c", "d", "e"}},
        {"limit", all.limit(2), {"a", "b"}},
        {"start after values", all.orderBy("createdAt").startAfter({day(3)}), {"b", "a"}},
        {"document id equal", all.whereDocumentId(Op::equal, {"c"}), {"c"}},
        {"document id in", all.whereDocumentId(Op::in, {"f", "a", "zz"}), {"a", "f"}},
        {"document id and field", all.whereDocumentId(Op::in, {"a", "b", "c"}).where("fileHash", Op::equal, text("f1")), {"a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(this->db.query(c.query)), c.expected);
        // The count has to respect limits and cursors too: for the limit(2) case it is 2, although
        // six documents exist.
        EXPECT_EQ(this->db.count(c.query), c.expected.size());
    }

    // Paging with a document cursor continues after it, ties broken by id.
    const Query byReps = all.where("reps", Op::equal, integer(0)).orderBy("reps").limit(2);
    const QuerySnapshot first = this->db.query(byReps);
    EXPECT_EQ(ids(first), (QStringList{"a", "b"}));
    EXPECT_EQ(ids(this->db.query(byReps.startAfter(first.documents.last()))), (QStringList{"d"}));
    // A document found by a query must carry the same fields as one read directly.
    EXPECT_EQ(first.documents.first().fields, this->fieldsOf(this->cards.document("a")));

    // Queries the database would refuse are refused before anything is sent.
    const qsizetype requests = this->backend.requestCount();
    DocumentValue::Array eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(integer(i));
    // The refusal comes from building the query; query() is never called here. Eleven values are
    // too many for in, while the lists of two and three above are accepted.
    EXPECT_EQ(errorCode([&] { (void)all.where("reps", Op::in, DocumentValue::array(eleven)); }), Code::invalidArgument);
    // Two range filters on different fields are refused, and so is a range on due combined with a
    // first sort on createdAt.
    EXPECT_EQ(errorCode([&] { (void)all.where("due", Op::lessThanOrEqual, day(1)).where("reps", Op::greaterThanOrEqual, integer(1)); }),
              Code::invalidArgument);
    EXPECT_EQ(errorCode([&] { (void)all.where("due", Op::lessThanOrEqual, day(1)).orderBy("createdAt"); }), Code::invalidArgument);
    EXPECT_EQ(errorCode([&] { (void)all.limit(0); }), Code::invalidArgument);
    EXPECT_EQ(this->backend.requestCount(), requests);
}

TYPED_TEST(DocumentDatabaseBehaviour, ABatchOf451WritesCommitsAsOne)
{
    const DocumentPath subject = CollectionPath(QStringLiteral("userFlashcardSets")).document(QStringLiteral("u1"));
    WriteBatch create;
    // The documents must exist before the second batch, because an update of a missing one would
    // fail that batch as a whole.
    create.set(subject, {{"version", integer(0)}});
    for (int i = 0; i < 450; ++i)
        create.set(this->cards.document(QStringLiteral("card-%1").arg(i)), {{"isBuried", DocumentValue::boolean(false)}});
    this->db.commit(create);

    WriteBatch bury;
    for (int i = 0; i < 450; ++i)
        bury.update(this->cards.document(QStringLiteral("card-%1").arg(i)), {{"isBuried", DocumentValue::boolean(true)}});
    bury.update(subject, {{"version", FieldValue::increment(qint64(1))}});
    // 450 cards and the subject make 451 writes. Checked first, so the test cannot pass with a
    // batch smaller than its name says.
    ASSERT_EQ(bury.size(), 451);
    this->db.commit(bury);

    EXPECT_EQ(this->db.count(Query(this->cards).where("isBuried", Query::Operator::equal, DocumentValue::boolean(true))), 450);
    // The version goes from 0 to 1, which also shows that the increment was applied once and not
    // repeated along with parts of the batch.
    EXPECT_EQ(this->fieldsOf(subject).value("version"), integer(1));
}

TYPED_TEST(DocumentDatabaseBehaviour, TransactionsCommitAtomicallyAndRetryOnContention)
{
    const DocumentPath counter = this->cards.document(QStringLiteral("counter"));
    const DocumentPath log = this->cards.document(QStringLiteral("log"));
    this->write(counter, {{"n", integer(1)}});

    int attempts = 0;
    // The first attempt reads 1, but the write from outside sets n to 10 before the commit, so
    // that commit is refused and the body runs again. The second attempt reads 10 and stores 11. A
    // body may therefore run more than once, and its effects outside the transaction, like
    // attempts here, are repeated.
    this->db.runTransaction([&](Transaction& transaction) {
        ++attempts;
        const qint64 n = *transaction.get(counter).field(QStringLiteral("n"))->asInteger();
        if (attempts == 1)
            this->write(counter, {{"n", integer(10)}}); // another writer gets in between
        transaction.set(counter, {{"n", integer(n + 1)}});
        transaction.setMerge(log, {{"entries", FieldValue::arrayUnion({integer(n)})}});
    });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(this->fieldsOf(counter).value("n"), integer(11));
    // The log holds 10 alone: the entry 1 from the refused attempt was dropped together with its
    // other writes.
    EXPECT_EQ(this->fieldsOf(log).value("entries"), DocumentValue::array({integer(10)}));

    // A body that throws writes nothing.
    struct Stop {};
    EXPECT_THROW(this->db.runTransaction([&](Transaction& transaction) {
        transaction.get(counter);
        transaction.set(counter, {{"n", integer(0)}});
        throw Stop{};
    }),
                 Stop);
    // A failed precondition fails the commit as a whole.
    EXPECT_EQ(errorCode([&] {
                  this->db.runTransaction([&](Transaction& transaction) {
                      transaction.get(counter);
                      transaction.set(counter, {{"n", integer(0)}});
                      // The absent document makes the commit fail, so the valid set of counter
                      // before it must not take effect either.
                      transaction.update(this->cards.document(QStringLiteral("absent")), {{"x", integer(1)}});
                  });
              }),
              Code::notFound);
    // Reads come before writes.
    EXPECT_EQ(errorCode([&] {
                  this->db.runTransaction([&](Transaction& transaction) {
                      transaction.set(log, {{"x", integer(1)}});
                      transaction.get(counter);
                  });
              }),
              Code::invalidArgument);
    // Checked after all three failures: if one of them had let its write through, n would no
    // longer be 11.
    EXPECT_EQ(this->fieldsOf(counter).value("n"), integer(11));

    // Contention on every attempt gives up after the last one.
    attempts = 0;
    EXPECT_EQ(errorCode([&] {
                  this->db.runTransaction([&](Transaction& transaction) {
                      ++attempts;
                      transaction.get(counter);
                      // Changes counter after each read, so no attempt can commit. The value
                      // differs per attempt, which lets the last check tell which write came last.
                      this->write(counter, {{"n", integer(100 + attempts)}});
                      transaction.set(counter, {{"n", integer(0)}});
                  });
              }),
              Code::aborted);
    EXPECT_EQ(attempts, DocumentDatabase::maximumTransactionAttempts);
    // The last outside write stays in place, and the 0 from the transaction never gets through.
    EXPECT_EQ(this->fieldsOf(counter).value("n"), integer(100 + DocumentDatabase::maximumTransactionAttempts));
}

TYPED_TEST(DocumentDatabaseBehaviour, CacheSourceAnswersFromWhatThisSessionRead)
{
    const DocumentPath doc = this->cards.document(QStringLiteral("cached"));
    const DocumentPath absent = this->cards.document(QStringLiteral("absent"));
    this->write(doc, {{"v", integer(1)}});

    // Writing a document does not put it in the cache; it has to be read first. Without a copy the
    // answer is unavailable, not a snapshot that says the document is missing.
    EXPECT_EQ(errorCode([&] { this->db.get(doc, DocumentSource::cache); }), Code::unavailable);
    this->db.get(doc);
    // The absence of a document is remembered as well, so the later cache read of this path
    // answers with exists() false and does not throw.
    this->db.get(absent);
    const DocumentSnapshot cached = this->db.get(doc, DocumentSource::cache);
    EXPECT_TRUE(cached.isFromCache);
    EXPECT_EQ(cached.fields, (DocumentFields{{"v", integer(1)}}));
    EXPECT_FALSE(this->db.get(absent, DocumentSource::cache).exists());

    // A write makes the copy stale, so it is dropped; a query fills it again.
    this->write(doc, {{"v", integer(2)}});
    EXPECT_EQ(errorCode([&] { this->db.get(doc, DocumentSource::cache); }), Code::unavailable);
    this->db.query(Query(this->cards));
    EXPECT_EQ(this->db.get(doc, DocumentSource::cache).fields, (DocumentFields{{"v", integer(2)}}));

    // Unreachable: a standard read falls back to the copy, a server read does not.
    this->backend.goOffline();
    const DocumentSnapshot offline = this->db.get(doc);
    EXPECT_TRUE(offline.isFromCache);
    EXPECT_EQ(offline.fields, (DocumentFields{{"v", integer(2)}}));
    EXPECT_EQ(errorCode([&] { this->db.get(doc, DocumentSource::server); }), Code::unavailable);
    // Offline and never read, the document's existence is unknown, so the read must fail and not
    // report it as missing.
    EXPECT_EQ(errorCode([&] { this->db.get(this->cards.document(QStringLiteral("never-read"))); }), Code::unavailable);

    // Sign-out drops the copy.
    this->db.clearCache();
    EXPECT_EQ(errorCode([&] { this->db.get(doc, DocumentSource::cache); }), Code::unavailable);
}

TYPED_TEST(DocumentDatabaseBehaviour, RefusalsCarryTheirCanonicalCode)
{
    // The refusal covers the document and what lies below it: the query on its subcollection
    // further down must fail with the same code.
    this->backend.refuse(QStringLiteral("/users/u2"), Code::permissionDenied);
    const DocumentPath other = CollectionPath(QStringLiteral("users")).document(QStringLiteral("u2"));
    EXPECT_EQ(errorCode([&] { this->db.get(other); }), Code::permissionDenied);
    EXPECT_EQ(errorCode([&] { this->db.query(Query(other.collection(QStringLiteral("studyActivityEvents")))); }),
              Code::permissionDenied);
    WriteBatch batch;
    batch.set(other, {{"x", integer(1)}});
    EXPECT_EQ(errorCode([&] { this->db.commit(batch); }), Code::permissionDenied);
    // Other paths are not affected.
    EXPECT_FALSE(this->db.get(CollectionPath(QStringLiteral("users")).document(QStringLiteral("u1"))).exists());
}

TYPED_TEST(DocumentDatabaseBehaviour, ListenersDeliverEachChangeOnceAndStopWhenRemoved)
{
    const DocumentPath doc = CollectionPath(QStringLiteral("users")).document(QStringLiteral("u1"));
    // The callbacks hold references to the recorders, so these must outlive the listeners.
    // Declared first, they are destroyed after the registrations.
    Recorder<DocumentSnapshot> documents;
    Recorder<QuerySnapshot> queries;
    ListenerRegistration documentListener = this->db.listen(
        doc, [&](const DocumentSnapshot& s) { documents(s); }, [&](const DocumentDatabaseError& e) { documents.fail(e); });
    this->backend.listenerAttached();
    ListenerRegistration queryListener = this->db.listen(
        Query(this->cards).orderBy("rank"), [&](const QuerySnapshot& s) { queries(s); },
        [&](const DocumentDatabaseError& e) { queries.fail(e); });
    this->backend.listenerAttached();

    // A listener reports the current state at once, even if that is a missing document or an empty
    // result. The ASSERTs also guard the first() calls below, which need a non-empty list.
    ASSERT_TRUE(documents.waitForSnapshots(1));
    ASSERT_TRUE(queries.waitForSnapshots(1));
    EXPECT_FALSE(documents.snapshots().first().exists());
    EXPECT_TRUE(queries.snapshots().first().documents.isEmpty());

    WriteBatch batch;
    batch.set(doc, {{"processingGenerations", DocumentValue::map({})}});
    // The cards are written as b, then a, but their ranks demand the order a, b. Both arrive in
    // one commit, so the query listener must deliver one new snapshot, not one per card.
    batch.set(this->cards.document(QStringLiteral("b")), {{"rank", integer(2)}});
    batch.set(this->cards.document(QStringLiteral("a")), {{"rank", integer(1)}});
    this->db.commit(batch);
    this->backend.letListenersPoll(2);
    // Nothing changed since: nothing more is delivered.
    this->backend.letListenersPoll(2);

    // Two means the initial snapshot and one for the commit; a repeat from the second round of
    // polling would make it three.
    ASSERT_EQ(documents.snapshots().size(), 2);
    EXPECT_TRUE(documents.snapshots().last().exists());
    ASSERT_EQ(queries.snapshots().size(), 2);
    EXPECT_EQ(ids(queries.snapshots().last()), (QStringList{"a", "b"}));

    documentListener.remove();
    queryListener.remove();
    // Taken after both listeners are removed, so requests they made earlier do not count.
    const qsizetype requests = this->backend.requestCount();
    WriteBatch later;
    later.set(doc, {{"changed", DocumentValue::boolean(true)}});
    this->db.commit(later);
    // Moves the backend's clock far ahead and then waits a little real time, so that a listener
    // still running would get the chance to poll and be noticed below.
    this->backend.clock->advance(std::chrono::minutes(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(documents.snapshots().size(), 2);
    EXPECT_EQ(queries.snapshots().size(), 2);
    // The REST backend may add one request, for the commit, and the in-memory backend none. A
    // leftover poll would raise the number.
    EXPECT_EQ(this->backend.requestCount(), requests + (std::is_same_v<TypeParam, RestBackend> ? 1 : 0)); // the commit only
    // Removing a listener must not be reported to it as an error.
    EXPECT_TRUE(documents.errors().isEmpty());
}

} // namespace
