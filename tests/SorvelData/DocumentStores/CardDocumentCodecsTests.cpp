/*
 * Checks how stored card documents, whose fields may hold one value in several forms, become
 * scheduling cards, review logs, metadata and content sections, and how written records read back.
 * The storedCard() and storedLog() helpers give complete records, and with() changes or removes
 * one field, so a failure points at that field. A scheduling card or log is refused as a whole
 * when a required field is unreadable, while metadata drops just the field concerned. Dates share
 * one reader, which the first test covers and the later ones build on.
 */
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

QDateTime fromMs(qint64 milliseconds) { return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()); }

// The forms are mixed on purpose: a timestamp, whole and fractional numbers, a numeric string, and
// last_review as epoch seconds (1714521600 is midnight UTC on 1 May 2024). Tests rely on these
// exact values, such as reps 2.9 being read as 2.
DocumentFields storedCard()
{
    return {{"due", stamp(utc(2024, 5, 2))},  {"stability", number(3.5)}, {"difficulty", integer(5)},
            {"elapsed_days", integer(1)},     {"scheduled_days", str("3")}, {"reps", number(2.9)},
            {"lapses", integer(0)},           {"state", integer(2)},        {"last_review", integer(1714521600)}};
}

// Holds the nine fields of a log and nothing else, so removing any one of them has to make
// decoding fail.
DocumentFields storedLog()
{
    return {{"rating", integer(3)},          {"state", integer(1)},          {"due", stamp(utc(2024, 5, 2))},
            {"stability", number(3.5)},      {"difficulty", number(5.1)},    {"elapsed_days", integer(0)},
            {"last_elapsed_days", integer(0)}, {"scheduled_days", integer(1)}, {"review", str("2024-05-01T08:00:00Z")}};
}

// Takes the fields by value, so the caller's record stays unchanged and calls can be nested. A
// nullopt removes the key, whereas nil() stores a null under it; the two are different inputs for
// a decoder.
DocumentFields with(DocumentFields fields, const QString& key, std::optional<DocumentValue> value)
{
    if (value)
        fields.insert(key, *value);
    else
        fields.remove(key);
    return fields;
}

TEST(CardDocumentCodecsTest, DatesAreReadFromEveryStoredForm)
{
    const QDateTime day = utc(2023, 11, 14, 22, 13, 20);
    // Numbers up to 1e11 in size are seconds and larger ones milliseconds, and numeric strings
    // follow the same rule. Fractions of a second are kept to the millisecond: 1.001 has no exact
    // binary form, so 1.001 * 1000 falls just under 1001 and must be rounded, not cut. A date
    // alone means midnight UTC, an offset is converted (10:00+02:00 is 08:00 UTC), and a time
    // without a zone is refused as ambiguous.
    const std::pair<DocumentValue, std::optional<QDateTime>> cases[] = {
        {stamp(day), day},
        {integer(1700000000), day},
        // The same moment in milliseconds, above the threshold.
        {integer(1700000000000), day},
        {number(1700000000.25), day.addMSecs(250)},
        {number(1.001), fromMs(1001)},
        // Exactly 1e11 stays seconds (year 5138); one more is milliseconds (March 1973).
        {number(1e11), fromMs(qint64(1e14))},
        {integer(100000000001), fromMs(100000000001)},
        {integer(-86400), utc(1969, 12, 31)},
        {number(std::nan("")), std::nullopt},
        {number(INFINITY), std::nullopt},
        {number(1e300), std::nullopt},
        {number(-1e300), std::nullopt},
        {str("2024-05-01"), utc(2024, 5, 1)},
        {str("2024-13-40"), std::nullopt},
        {str("2024-02-30"), std::nullopt},
        {str("2024-05-01T10:00:00Z"), utc(2024, 5, 1, 10)},
        {str("2024-05-01T10:00:00.250+02:00"), utc(2024, 5, 1, 8).addMSecs(250)},
        {str("2024-05-01T10:00:00"), std::nullopt},
        {str("1700000000"), day},
        {str("1.7e9"), day},
        {str(" 1700000000"), std::nullopt},
        {str("1e999"), std::nullopt},
        {str("NaN"), std::nullopt},
        {str(""), std::nullopt},
        {nil(), std::nullopt},
        {boolean(true), std::nullopt},
        {array({integer(1700000000)}), std::nullopt},
        {map({{"seconds", integer(1700000000)}}), std::nullopt},
    };
    // The rows have no names, so the index printed on failure is what identifies one, counting
    // from zero.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(firestoreDateValue(&cases[i].first), cases[i].second) << "case " << i;
    // A null pointer stands for a field that is not there and reads like any other missing date.
    EXPECT_EQ(firestoreDateValue(nullptr), std::nullopt);
    // Milliseconds beyond 64 bits name no moment.
    EXPECT_EQ(dateFromEpochNumber(9.3e18), std::nullopt);
    // A signed 64-bit number ends near 9.22e18, so 9.3e18 has to be caught before the conversion,
    // where an out-of-range double is undefined behaviour in C++.
    EXPECT_EQ(dateFromEpochNumber(-9.3e18), std::nullopt);
}

TEST(CardDocumentCodecsTest, CardNeedsEveryRequiredFieldAndAReadableDue)
{
    const auto card = FSRSCardCodec::decodeCard(storedCard());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->due, utc(2024, 5, 2));
    EXPECT_EQ(card->difficulty, 5.0);
    EXPECT_EQ(card->scheduledDays, 3);
    // A fractional number is cut towards zero for a whole-number field, so 2.9 becomes 2 and is
    // not rounded to 3.
    EXPECT_EQ(card->reps, 2);
    EXPECT_EQ(card->state, FSRSState::review);
    EXPECT_EQ(card->lastReview, utc(2024, 5, 1));
    EXPECT_EQ(card->dueTs, std::nullopt);
    EXPECT_EQ(card->firstReview, std::nullopt);

    // "dueTs" stands in for an unreadable "due"; with both, they stay apart.
    const auto fromDueTs = FSRSCardCodec::decodeCard(with(with(storedCard(), "due", str("soon")), "dueTs", stamp(utc(2024, 6, 1))));
    ASSERT_TRUE(fromDueTs);
    EXPECT_EQ(fromDueTs->due, utc(2024, 6, 1));
    EXPECT_EQ(fromDueTs->dueTs, utc(2024, 6, 1));
    const auto both = FSRSCardCodec::decodeCard(with(storedCard(), "dueTs", stamp(utc(2024, 6, 1))));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->due, utc(2024, 5, 2));
    EXPECT_EQ(both->dueTs, utc(2024, 6, 1));
    EXPECT_EQ(FSRSCardCodec::decodeCard(with(storedCard(), "state", str("2")))->state, FSRSState::review);
    // An unreadable optional date is only absent.
    EXPECT_EQ(FSRSCardCodec::decodeCard(with(storedCard(), "last_review", str("x")))->lastReview, std::nullopt);

    // The string "3.5" is refused for a whole-number field although the number 2.9 is accepted.
    // 1e20 is refused because it does not fit in 64 bits, and states run from 0 to 3, so 4 and -1
    // name none.
    const std::pair<const char*, std::optional<DocumentValue>> unreadable[] = {
        {"due", std::nullopt}, {"stability", str("high")}, {"difficulty", std::nullopt}, {"elapsed_days", number(NAN)},
        {"scheduled_days", str("3.5")}, {"reps", number(1e20)}, {"lapses", boolean(false)}, {"state", integer(4)},
        {"state", integer(-1)}, {"state", nil()},
    };
    for (const auto& [key, value] : unreadable)
        EXPECT_EQ(FSRSCardCodec::decodeCard(with(storedCard(), key, value)), std::nullopt) << key;
}

TEST(CardDocumentCodecsTest, ReviewLogNeedsEveryField)
{
    const auto log = FSRSCardCodec::decodeReviewLog(storedLog());
    ASSERT_TRUE(log);
    EXPECT_EQ(log->rating, FSRSRating::good);
    EXPECT_EQ(log->review, utc(2024, 5, 1, 8));
    // Zero is a valid rating, so a check that treats 0 as missing would wrongly refuse this log.
    EXPECT_EQ(FSRSCardCodec::decodeReviewLog(with(storedLog(), "rating", integer(0)))->rating, FSRSRating::manual);
    // Unlike last_review on a card, none of these is optional, so the loop removes them one at a
    // time.
    for (const char* key : {"rating", "state", "due", "stability", "difficulty", "elapsed_days", "last_elapsed_days",
                            "scheduled_days", "review"})
        EXPECT_EQ(FSRSCardCodec::decodeReviewLog(with(storedLog(), key, std::nullopt)), std::nullopt) << key;
    EXPECT_EQ(FSRSCardCodec::decodeReviewLog(with(storedLog(), "rating", integer(5))), std::nullopt);
    EXPECT_EQ(FSRSCardCodec::decodeReviewLog(with(storedLog(), "state", integer(4))), std::nullopt);
}

TEST(CardDocumentCodecsTest, MetadataDecodesFieldByField)
{
    const DocumentFields document{
        {"id", str("own-id")},          {"nid", str("n1")},
        {"tags", array({str("a"), str("KC::b")})}, {"isBuried", boolean(true)},
        {"suspendedUntil", str("2024-05-01")}, {"createdAt", integer(1714521600000)},
        {"fileHash", str("h1")},        {"pageIndex", str("4")},
        {"reviewDetails", map({{"type", str("fsrs")}, {"card", map(storedCard())}, {"lastLog", map(storedLog())}})},
    };
    // The document's own "id" wins over the id passed in, which serves as the fallback when "id"
    // is missing or not a string, as below.
    const CardMeta meta = CardMetaDecoder::decode(document, "doc");
    EXPECT_EQ(meta.id, "own-id");
    EXPECT_EQ(meta.nid, "n1");
    EXPECT_EQ(meta.tags, (QList<QString>{"a", "KC::b"}));
    EXPECT_EQ(meta.isBuried, true);
    EXPECT_EQ(meta.suspendedUntil, utc(2024, 5, 1));
    EXPECT_EQ(meta.createdAt, utc(2024, 5, 1));
    EXPECT_EQ(meta.fileHash, "h1");
    EXPECT_EQ(meta.pageIndex, 4);
    ASSERT_TRUE(meta.reviewDetails);
    EXPECT_EQ(meta.reviewDetails->type, "fsrs");
    EXPECT_EQ(meta.reviewDetails->card, *FSRSCardCodec::decodeCard(storedCard()));
    EXPECT_EQ(meta.reviewDetails->lastLog, FSRSCardCodec::decodeReviewLog(storedLog()));

    // Wrong forms are absent on their own; the rest of the document still decodes.
    const DocumentFields loose{
        {"id", integer(7)}, {"nid", integer(1)}, {"tags", array({str("a"), integer(2)})}, {"isBuried", integer(1)},
        {"fileHash", nil()}, {"pageIndex", number(NAN)},
        {"reviewDetails", map({{"type", str("FSRS")}, {"card", map(storedCard())}})},
    };
    const CardMeta partial = CardMetaDecoder::decode(loose, "doc");
    CardMeta idOnly;
    idOnly.id = "doc";
    // Comparing the whole object with one that has just an id also catches a field that was filled
    // by mistake.
    EXPECT_EQ(partial, idOnly);

    // The tags are there to show that a failure inside the review details does not spread to the
    // fields beside them.
    const auto details = [](DocumentFields reviewDetails) {
        return CardMetaDecoder::decode({{"tags", array({str("t")})}, {"reviewDetails", map(std::move(reviewDetails))}}, "doc");
    };
    const CardMeta stateFour = details({{"type", str("fsrs")}, {"card", map(with(storedCard(), "state", integer(4)))}});
    EXPECT_EQ(stateFour.reviewDetails, std::nullopt);
    EXPECT_EQ(stateFour.tags, QList<QString>{"t"});
    EXPECT_EQ(details({{"card", map(storedCard())}}).reviewDetails, std::nullopt);
    // A bad log is dropped on its own because the card can be used without it, whereas a bad card
    // takes the whole details with it.
    const CardMeta badLog = details({{"type", str("fsrs")}, {"card", map(storedCard())}, {"lastLog", map(with(storedLog(), "rating", integer(5)))}});
    ASSERT_TRUE(badLog.reviewDetails);
    EXPECT_EQ(badLog.reviewDetails->lastLog, std::nullopt);
    EXPECT_TRUE(details({{"type", str("fsrs")}, {"card", map(storedCard())}, {"lastLog", str("x")}}).reviewDetails);
}

TEST(CardDocumentCodecsTest, MetadataDatesBeyondTheKeptYearsAreHeldAtItsBounds)
{
    // The expected limits come from DocumentTimestamp, so this test follows if they are moved,
    // apart from the literal numbers in the rows below.
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(DocumentTimestamp::latestMilliseconds, QTimeZone::utc());
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(DocumentTimestamp::earliestMilliseconds, QTimeZone::utc());
    struct Case {
        const char* name;
        DocumentValue stored;
        QDateTime read;
    };
    // 253402300799999 is the last millisecond of year 9999, and one more starts year 10000. The
    // value before year 1 lies one second too early. All of them are below 2^53 in size, so a
    // double holds them exactly.
    const Case cases[] = {
        {"year 10000 in milliseconds", number(253402300800000.0), last},
        {"year 33658", number(1e15), last},
        {"before year 1", number(-62135596801000.0), first},
        {"the last kept moment", number(253402300799999.0), last},
        {"an ordinary day", str("2024-05-01"), utc(2024, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardMeta meta = CardMetaDecoder::decode({{"suspendedUntil", c.stored}, {"createdAt", c.stored}}, "doc");
        EXPECT_EQ(meta.suspendedUntil, c.read);
        EXPECT_EQ(meta.createdAt, c.read);
        // What is read writes and reads back as it was.
        EXPECT_NO_THROW(EXPECT_EQ(CardMeta::fromJson(meta.toJson()), meta));
    }
    // This is why such a date is held at the limit and not dropped: with no date the card would
    // count as not suspended.
    EXPECT_TRUE(CardMetaDecoder::decode({{"suspendedUntil", number(253402300800000.0)}}, "doc").isSuspended(utc(2030, 1, 1)))
        << "a suspension past year 9999 holds";
}

TEST(CardDocumentCodecsTest, SingleValuesFallBackToTopLevelFields)
{
    // The nested card holds both dates, due on 2 May and dueTs on 1 June, and the top level has a
    // third for 2030, so each result shows which source was used.
    const DocumentValue card = map(with(storedCard(), "dueTs", stamp(utc(2024, 6, 1))));
    // The details' type plays no part in the single values.
    const DocumentFields nested{{"reviewDetails", map({{"type", str("other")}, {"card", card}})},
                                {"due", stamp(utc(2030, 1, 1))}, {"reps", integer(9)}, {"first_review", stamp(utc(2020, 1, 1))}};
    // dueTs comes before due here, the reverse of decodeCard, where due wins and dueTs is the
    // fallback. Swapping the order in one of them changes when cards fall due.
    EXPECT_EQ(CardMetaDecoder::dueDate(nested), utc(2024, 6, 1));
    EXPECT_EQ(CardMetaDecoder::reps(nested), 2);
    // The nested card has no first_review, so this one value falls back to the top level while the
    // others stay nested.
    EXPECT_EQ(CardMetaDecoder::firstReviewDate(nested), utc(2020, 1, 1));
    EXPECT_EQ(CardMetaDecoder::dueDate({{"reviewDetails", map({{"card", map(storedCard())}})}}), utc(2024, 5, 2));

    // The unreadable dueAt is passed over for nextReview. When both can be read, dueAt wins, as
    // the later check with 1714521600 shows.
    const DocumentFields topLevel{{"nextReview", stamp(utc(2024, 7, 1))}, {"dueAt", str("later")}, {"reps", str("3")}};
    EXPECT_EQ(CardMetaDecoder::dueDate(topLevel), utc(2024, 7, 1));
    EXPECT_EQ(CardMetaDecoder::reps(topLevel), 3);
    EXPECT_EQ(CardMetaDecoder::dueDate({{"dueAt", integer(1714521600)}, {"nextReview", stamp(utc(2024, 7, 1))}}), utc(2024, 5, 1));
    EXPECT_EQ(CardMetaDecoder::dueDate({}), std::nullopt);
    // A count that cannot be read becomes 0, while a missing date stays nullopt, so callers cannot
    // tell an unreadable count from a new card.
    EXPECT_EQ(CardMetaDecoder::reps({{"reps", str("many")}}), 0);
    EXPECT_EQ(CardMetaDecoder::firstReviewDate({}), std::nullopt);

    Flashcard flashcard;
    flashcard.id = "c";
    EXPECT_EQ(CardMetaDecoder::effectiveDueDate(flashcard), std::nullopt);
    // Metadata without review details gives no due date, just like a card with no metadata.
    flashcard.meta = CardMeta{};
    EXPECT_EQ(CardMetaDecoder::effectiveDueDate(flashcard), std::nullopt);
    flashcard.meta->reviewDetails = FSRSReviewDetails::make(*FSRSCardCodec::decodeCard(*card.asMap()));
    EXPECT_EQ(CardMetaDecoder::effectiveDueDate(flashcard), utc(2024, 6, 1));
}

TEST(CardDocumentCodecsTest, ContentIsCutIntoSections)
{
    const auto decode = [](const QString& html) { return CardContentDecoder::decode({{"docHtml", str(html)}}); };
    EXPECT_EQ(CardContentDecoder::decode({}), std::nullopt);
    EXPECT_EQ(CardContentDecoder::decode({{"docHtml", integer(1)}}), std::nullopt);
    // Empty HTML counts as no content, but text without sections still decodes, with an empty
    // front.
    EXPECT_EQ(decode(""), std::nullopt);

    EXPECT_EQ(decode(R"(<div data-section="front"><div>Q</div></div><div data-section="back">A</div><div data-section="extras">E</div>)"),
              (CardContentSections{"<div>Q</div>", "A", "E"}));
    // A missing front becomes an empty string, while a missing back or extras stays nullopt, so
    // those two can be told from sections that are there.
    EXPECT_EQ(decode(R"(<div data-section="back">A</div>)"), (CardContentSections{"", "A", std::nullopt}));
    EXPECT_EQ(decode("plain"), (CardContentSections{"", std::nullopt, std::nullopt}));

    // A front with blanks makes both sides; the stored back is not used.
    const QString front = R"(The <span data-blank="1">sun</span> rises)";
    const auto blanks = decode(R"(<div data-section="front">)" + front + R"(</div><div data-section="back">unused</div>)");
    ASSERT_TRUE(blanks);
    EXPECT_EQ(blanks->front, FlashcardBlankHTML::frontHTML(front));
    EXPECT_EQ(blanks->back, FlashcardBlankHTML::backHTML(front));
    // Without this check the two comparisons above could also pass if the blank were left
    // untouched on both sides.
    EXPECT_NE(blanks->front, blanks->back);
    EXPECT_EQ(blanks->extras, std::nullopt);
}

TEST(CardDocumentCodecsTest, WrittenRecordsReadBackTheSame)
{
    // The 123 milliseconds in due show that writing does not round to whole seconds.
    const FSRSCard card{.due = utc(2024, 5, 2, 8).addMSecs(123),
                        .stability = 3.25,
                        .difficulty = 5.5,
                        .elapsedDays = 1,
                        .scheduledDays = 3,
                        .reps = 4,
                        .lapses = 1,
                        .state = FSRSState::relearning,
                        .lastReview = utc(2024, 5, 1),
                        .dueTs = std::nullopt,
                        .firstReview = utc(2024, 4, 1)};
    const DocumentFields fields = firestoreFields(card);
    // dueTs is unset, and an unset optional date is left out of the record altogether, not written
    // as null.
    EXPECT_EQ(fields.keys(), (QStringList{"difficulty", "due", "elapsed_days", "first_review", "lapses", "last_review", "reps",
                                          "scheduled_days", "stability", "state"}));
    EXPECT_EQ(fields.value("state"), integer(3));
    // Dates are written as timestamps, though the reader would also accept numbers and strings.
    EXPECT_TRUE(fields.value("due").asTimestamp());
    EXPECT_EQ(FSRSCardCodec::decodeCard(fields), card);
    FSRSCard withDueTs = card;
    withDueTs.dueTs = utc(2024, 5, 3);
    EXPECT_EQ(firestoreFields(withDueTs).value("dueTs"), stamp(utc(2024, 5, 3)));

    // The three day counts differ (10, 3 and 12), so two swapped fields would not read back equal.
    const FSRSReviewLog log{.rating = FSRSRating::again, .state = FSRSState::review, .due = utc(2024, 5, 2), .stability = 1.5,
                            .difficulty = 7, .elapsedDays = 10, .lastElapsedDays = 3, .scheduledDays = 12, .review = utc(2024, 5, 1, 9)};
    const DocumentFields logFields = firestoreFields(log);
    EXPECT_EQ(logFields.size(), 9);
    EXPECT_EQ(logFields.value("rating"), integer(1));
    EXPECT_EQ(FSRSCardCodec::decodeReviewLog(logFields), log);
}

} // namespace
