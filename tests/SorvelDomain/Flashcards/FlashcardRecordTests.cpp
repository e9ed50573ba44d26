/*
 * Checks how flashcard records are read from JSON and written back, and how tags that begin with
 * KC:: are told apart and merged. JSON literals pass through parsed() or object() into a record's
 * static fromJson; the tests then look at the fields, the keys that toJson writes, or the kind and
 * coding path of the DecodingError. Round trips decode toJson's output again and compare it with
 * the first record, which ties the two directions together. The tests share only the constant
 * fullCard, which each copies before changing it, so they can run in any order.
 */
#include "SorvelDomain/Flashcards/CardMeta.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"
#include "SorvelDomain/Flashcards/Flashcard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

QJsonValue parsed(const char* text)
{
    return json::parseOrThrow(QByteArray(text));
}

// A literal whose top level is not an object becomes an empty object here, because toObject does
// not report a mismatch.
QJsonObject object(const char* text)
{
    return parsed(text).toObject();
}

// QJsonObject returns its keys sorted, so the lists compared with this must be in alphabetical
// order, whatever order toJson inserts them in.
QStringList keys(const QJsonValue& value)
{
    return value.toObject().keys();
}

// Holds the keys a card needs and none of its optional dates. Tests parse it afresh and then patch
// or remove single keys, so that one deviation at a time decides the outcome.
const char* fullCard = R"({"due":"2026-01-05T12:00:00Z","stability":2.5,"difficulty":5.1,"elapsed_days":3,
    "scheduled_days":4,"reps":2,"lapses":0,"state":2})";

// Takes any callable, so a record's static fromJson can be passed directly. An exception of
// another type is not caught and fails the test by itself.
DecodingError::Kind failureKind(const QJsonValue& value, auto decode)
{
    try {
        decode(value);
    } catch (const DecodingError& e) {
        return e.kind();
    }
    // The recorded failure fails the test even when the placeholder value returned below happens
    // to equal the kind the caller expects.
    ADD_FAILURE() << "decoded";
    return DecodingError::Kind::dataCorrupted;
}

} // namespace

TEST(FSRSRecords, StateAndRatingRawValues)
{
    EXPECT_EQ(fsrsStateFromRaw(3), FSRSState::relearning);
    // Raw values outside the enum give no value instead of being cast to a state that does not
    // exist.
    EXPECT_EQ(fsrsStateFromRaw(4), std::nullopt);
    EXPECT_EQ(fsrsStateFromRaw(-1), std::nullopt);
    EXPECT_EQ(fsrsRatingFromRaw(0), FSRSRating::manual);
    EXPECT_EQ(fsrsRatingFromRaw(5), std::nullopt);
}

TEST(FSRSRecords, CardJsonTable)
{
    // An empty failure means that the card must decode; otherwise it names the exact kind of error
    // expected.
    struct Case {
        const char* name;
        QJsonObject patch;        // keys replaced in the full card
        QStringList removed;      // keys taken out of it
        std::optional<DecodingError::Kind> failure;
    };
    // The kinds differ by cause: a value of the wrong JSON type ("review" for state) is a
    // typeMismatch, a number that cannot be used (state 4, reps 1.5) is dataCorrupted, and a
    // missing key is keyNotFound. A null optional date is read as absent.
    const Case cases[] = {
        {"complete", {}, {}, std::nullopt},
        {"relearning state", object(R"({"state":3})"), {}, std::nullopt},
        {"state 4", object(R"({"state":4})"), {}, DecodingError::Kind::dataCorrupted},
        {"state -1", object(R"({"state":-1})"), {}, DecodingError::Kind::dataCorrupted},
        {"state as name", object(R"({"state":"review"})"), {}, DecodingError::Kind::typeMismatch},
        {"fractional reps", object(R"({"reps":1.5})"), {}, DecodingError::Kind::dataCorrupted},
        {"no lapses", {}, {"lapses"}, DecodingError::Kind::keyNotFound},
        {"null optional dates", object(R"({"last_review":null,"dueTs":null,"first_review":null})"), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = object(fullCard);
        // Inserting under an existing key replaces its value, so {"state":3} overwrites the 2 from
        // the full card. Removal comes after patching.
        for (auto it = c.patch.begin(); it != c.patch.end(); ++it)
            json.insert(it.key(), it.value());
        for (const QString& key : c.removed)
            json.remove(key);
        if (c.failure) {
            // The error is caught by hand because EXPECT_THROW would check its type but not its
            // kind.
            try {
                FSRSCard::fromJson(json);
                ADD_FAILURE() << "decoded";
            } catch (const DecodingError& e) {
                EXPECT_EQ(e.kind(), *c.failure);
            }
        } else {
            EXPECT_NO_THROW(FSRSCard::fromJson(json));
        }
    }
}

TEST(FSRSRecords, CardOptionalDatesAndSecondDueKey)
{
    QJsonObject json = object(fullCard);
    json.insert("due_ts", "2026-02-01T00:00:00Z"); // not the key: ignored
    const FSRSCard card = FSRSCard::fromJson(json);
    EXPECT_FALSE(card.lastReview);
    EXPECT_FALSE(card.dueTs);
    EXPECT_FALSE(card.firstReview);
    EXPECT_EQ(card.state, FSRSState::review);
    const QJsonObject encoded = card.toJson().toObject();
    // Absent optional dates are left out of the output altogether, not written as null.
    EXPECT_EQ(encoded.keys(), QStringList({"difficulty", "due", "elapsed_days", "lapses", "reps", "scheduled_days",
                                           "stability", "state"}));
    EXPECT_EQ(encoded.value("state"), QJsonValue(2));

    // This spelling is the one that is read, although the neighbouring keys use underscores. The
    // .250 gives the round trip below a fraction of a second to carry.
    json.insert("dueTs", "2026-02-01T00:00:00.250Z");
    json.insert("first_review", "2026-01-01T08:00:00Z");
    const FSRSCard withDates = FSRSCard::fromJson(json);
    ASSERT_TRUE(withDates.dueTs);
    // When both times are present dueTs wins: 1 February is used here, not the 5 January stored
    // under due.
    EXPECT_EQ(withDates.effectiveDue(), *withDates.dueTs);
    EXPECT_EQ(FSRSCard::fromJson(withDates.toJson()), withDates);

    // Clearing a single optional date must show in both the comparison and the hash, so
    // firstReview has to take part in each.
    FSRSCard other = withDates;
    other.firstReview.reset();
    EXPECT_NE(other, withDates);
    EXPECT_NE(qHash(other), qHash(withDates));
}

TEST(FSRSRecords, ReviewLogAndEnvelope)
{
    const QJsonObject log = object(R"({"rating":0,"state":1,"due":"2026-01-05T12:00:00Z","stability":1,
        "difficulty":2,"elapsed_days":0,"last_elapsed_days":0,"scheduled_days":1,"review":"2026-01-05T11:00:00Z"})");
    EXPECT_EQ(FSRSReviewLog::fromJson(log).rating, FSRSRating::manual);
    // Rating 5 is a whole number but lies outside the enum. This copy is used again below, nested
    // in an envelope.
    QJsonObject badRating = log;
    badRating.insert("rating", 5);
    EXPECT_EQ(failureKind(badRating, FSRSReviewLog::fromJson), DecodingError::Kind::dataCorrupted);
    QJsonObject noLastElapsed = log;
    noLastElapsed.remove("last_elapsed_days");
    EXPECT_EQ(failureKind(noLastElapsed, FSRSReviewLog::fromJson), DecodingError::Kind::keyNotFound);

    QJsonObject envelope{{"type", "fsrs"}, {"card", object(fullCard)}};
    EXPECT_FALSE(FSRSReviewDetails::fromJson(envelope).lastLog);
    // An explicit null must read the same as the missing key checked just before.
    envelope.insert("lastLog", QJsonValue::Null);
    EXPECT_FALSE(FSRSReviewDetails::fromJson(envelope).lastLog);
    envelope.insert("lastLog", log);
    const FSRSReviewDetails details = FSRSReviewDetails::fromJson(envelope);
    ASSERT_TRUE(details.lastLog);
    EXPECT_EQ(keys(details.toJson()), QStringList({"card", "lastLog", "type"}));
    EXPECT_EQ(FSRSReviewDetails::fromJson(details.toJson()), details);

    // The type is kept as any text and not restricted to "fsrs", yet the key itself is required.
    envelope.insert("type", "sm2");
    EXPECT_EQ(FSRSReviewDetails::fromJson(envelope).type, "sm2");
    envelope.remove("type");
    EXPECT_EQ(failureKind(envelope, FSRSReviewDetails::fromJson), DecodingError::Kind::keyNotFound);
    // The type is restored first, so that the bad rating is the only thing left to fail.
    envelope.insert("type", "fsrs");
    envelope.insert("lastLog", badRating);
    try {
        FSRSReviewDetails::fromJson(envelope);
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        // The error raised inside the log gains the outer key on its way up, so the path leads
        // from the envelope to the exact field.
        EXPECT_EQ(e.codingPath(), "lastLog.rating");
    }

    const FSRSReviewDetails made = FSRSReviewDetails::make(details.card);
    EXPECT_EQ(made.type, "fsrs");
    EXPECT_FALSE(made.lastLog);
}

TEST(CardMetaRecord, JsonTable)
{
    // The encodedKeys are read only for rows that decode; failing rows leave them empty.
    struct Case {
        const char* json;
        bool decodes;
        QStringList encodedKeys;
    };
    // Every key may be absent, but one that is present must have the right type: "true" is no
    // boolean and 2.5 is no page index. Unknown keys and null values are accepted and do not come
    // back in the output.
    const Case cases[] = {
        {"{}", true, {}},
        {R"({"id":"c1","isBuried":null,"tags":["b","a"]})", true, {"id", "tags"}},
        {R"({"id":"c1","unknown":1})", true, {"id"}},
        {R"({"isBuried":"true"})", false, {}},
        {R"({"pageIndex":2.5})", false, {}},
        {R"({"tags":"a"})", false, {}},
        {R"({"reviewDetails":{"type":"fsrs"}})", false, {}},
        {R"({"pageIndex":4,"fileHash":"h","suspendedUntil":"2026-01-05T12:00:01Z"})", true,
         {"fileHash", "pageIndex", "suspendedUntil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (!c.decodes) {
            EXPECT_THROW(CardMeta::fromJson(parsed(c.json)), DecodingError);
            continue;
        }
        const CardMeta meta = CardMeta::fromJson(parsed(c.json));
        EXPECT_EQ(keys(meta.toJson()), c.encodedKeys);
        EXPECT_EQ(CardMeta::fromJson(meta.toJson()), meta);
    }
    const CardMeta tagged = CardMeta::fromJson(parsed(R"({"id":"c1","tags":["b","a"]})"));
    // Tags keep the order of the input; they are not sorted.
    EXPECT_EQ(tagged.tags, QList<QString>({"b", "a"}));
    EXPECT_FALSE(tagged.isBuried);
}

TEST(CardMetaRecord, BuriedAndSuspendedReadings)
{
    // An explicit false and an absent flag both read as not buried, yet the records stay unequal,
    // so the difference is not lost in comparisons.
    CardMeta notBuried;
    notBuried.isBuried = false;
    EXPECT_FALSE(notBuried.buried());
    EXPECT_FALSE(CardMeta().buried());
    EXPECT_NE(notBuried, CardMeta());

    const QDateTime now(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
    CardMeta meta;
    // A suspension holds while its end lies after the given time: one second past is over, one
    // second ahead still counts.
    meta.suspendedUntil = now.addSecs(-1);
    EXPECT_FALSE(meta.isSuspended(now));
    meta.suspendedUntil = now.addSecs(1);
    EXPECT_TRUE(meta.isSuspended(now));
}

TEST(FlashcardRecords, FlashcardJson)
{
    const Flashcard minimal = Flashcard::fromJson(parsed(R"({"id":"c","setId":"s"})"));
    EXPECT_FALSE(minimal.meta);
    EXPECT_FALSE(minimal.questionHTML);
    EXPECT_EQ(keys(minimal.toJson()), QStringList({"id", "setId"}));
    EXPECT_THROW(Flashcard::fromJson(parsed(R"({"id":"c"})")), DecodingError);
    EXPECT_FALSE(Flashcard::fromJson(parsed(R"({"id":"c","setId":"s","meta":null})")).meta);
    try {
        Flashcard::fromJson(parsed(R"({"id":"c","setId":"s","meta":{"isBuried":"yes"}})"));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
        // The path names the nested field and not just meta, as for the review log above.
        EXPECT_EQ(e.codingPath(), "meta.isBuried");
    }
}

TEST(FlashcardRecords, ResultRecords)
{
    EXPECT_THROW(FlashcardSaveResult::fromJson(parsed(R"({"ok":true})")), DecodingError);
    const FlashcardSaveResult saved = FlashcardSaveResult::fromJson(parsed(R"({"ok":true,"created":false,"warnings":["w"]})"));
    EXPECT_EQ(saved.warnings, QList<QString>({"w"}));

    // These five keys are not enough for a deck share to decode.
    EXPECT_THROW(FlashcardDeckShare::fromJson(parsed(R"({"slug":"s","url":"u","cardCount":3,
        "createdAt":"2026-01-01T00:00:00Z","updatedAt":"2026-01-02T00:00:00Z"})")),
                 DecodingError);
    // Both counts are optional here, and absent ones are not written back.
    const FlashcardApkgExport exported = FlashcardApkgExport::fromJson(parsed(R"({"url":"u","fileName":"f.apkg"})"));
    EXPECT_FALSE(exported.cardCount);
    EXPECT_FALSE(exported.skippedMediaCount);
    EXPECT_EQ(keys(exported.toJson()), QStringList({"fileName", "url"}));
}

TEST(FlashcardTagsRules, HiddenTagTable)
{
    // Only the exact, case-sensitive prefix "KC::" at the very start hides a tag. Nothing is
    // trimmed, so " KC::a" is visible, while the bare prefix "KC::" is hidden.
    const struct {
        const char* tag;
        bool hidden;
    } cases[] = {
        {"KC::Cell biology", true}, {"kc::Cell biology", false}, {"KC", false},    {"KC ::topic", false},
        {"KC::", true},             {"KC::a::b", true},          {"X::KC::a", false}, {"", false},
        {" KC::a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(FlashcardTags::isHiddenTag(c.tag), c.hidden);
    }
}

TEST(FlashcardTagsRules, VisibleAndMergedTags)
{
    // Filtering keeps order and duplicates; only merging removes repeats.
    EXPECT_EQ(FlashcardTags::visibleTags({"a", "KC::x", "a", "b"}), QList<QString>({"a", "a", "b"}));
    // Visible tags come from the first list and hidden ones from the second, each once. So
    // "KC::typed" and "old" are both dropped, as each stands in the list that does not supply its
    // sort.
    EXPECT_EQ(FlashcardTags::mergedTags({"topic", "topic", "KC::typed"}, {"KC::stored", "KC::stored", "old"}),
              QList<QString>({"topic", "KC::stored"}));
    EXPECT_EQ(FlashcardTags::mergedTags({}, {"KC::a", "x", "KC::b", "KC::a"}), QList<QString>({"KC::a", "KC::b"}));
    EXPECT_EQ(FlashcardTags::mergedTags({"Topic", "topic"}, {}), QList<QString>({"Topic", "topic"}));
    // The two spellings of é are canonically equal and count as one tag; the first spelling is
    // kept. Case still matters, as the line above shows.
    EXPECT_EQ(FlashcardTags::mergedTags({QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301")}, {}),
              QList<QString>({QStringLiteral("caf\u00E9")}));
    EXPECT_TRUE(FlashcardTags::mergedTags({}, {}).isEmpty());
}
