/*
 * Checks how study activity events and the activity summary reply pass between JSON and value
 * types. Most cases go through expectRoundTrips as pairs of input text and either the text written
 * back or a failure path, so one table pins reading, writing and error location together. The
 * remaining checks cover equality and hashing, down to optional values and list order, and the
 * shape of recorded ids. Base objects are kept as JSON text, and withKeys or withoutKey derives
 * the variant a case needs.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Progress/StudyActivitySummary.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

TEST(StudyActivityEvent, ReadsStrictlyAndWritesWhatItRead)
{
    // Keys stand in alphabetical order without spaces, which is how Qt writes a compact object, so
    // the same bytes serve as input and as expected output. A fixture in another key order would
    // still read but would not match what is written.
    const QByteArray event = R"({"at":1700000000123,"id":"E1","item":{"setId":"s","tool":"flashcards"},"type":"attempt"})";
    // Enum text must match exactly: send_message reads, while sendMessage and Open fail. The time
    // has to be a whole JSON number in range, so 2.5, quoted digits and 1e19, which exceeds a
    // signed 64-bit integer, fail at the key itself.
    expectRoundTrips<StudyActivityEvent>({
        {event, event},
        {withKeys(event, R"("type":"send_message")"), withKeys(event, R"("type":"send_message")")},
        {withKeys(event, R"("type":"sendMessage")"), "fails at type"},
        {withKeys(event, R"("type":"Open")"), "fails at type"},
        {withKeys(event, R"("at":2.5)"), "fails at at"},
        {withKeys(event, R"("at":"1700000000123")"), "fails at at"},
        {withKeys(event, R"("at":1e19)"), "fails at at"},
        {withoutKey(event, "id"), "fails at id"},
        // "meta" absent, null and empty are three readings, two of them written alike.
        {withKeys(event, R"("meta":null)"), event},
        {withKeys(event, R"("meta":{})"), withKeys(event, R"("meta":{})")},
        {withKeys(event, R"("meta":{"secondsSpent":"12"})"), withKeys(event, R"("meta":{"secondsSpent":"12"})")},
        {withKeys(event, R"("meta":{"secondsSpent":12})"), "fails at meta.secondsSpent"},
        // Items: each tool's required keys, optional keys dropped when null, stray keys ignored.
        {withKeys(event, R"("item":{"tool":"quizzes","setId":"s","quizId":"q","quizName":null})"),
         withKeys(event, R"("item":{"quizId":"q","setId":"s","tool":"quizzes"})")},
        {withKeys(event, R"("item":{"tool":"quizzes","setId":"s","quizId":"q","quizName":"Q"})"),
         withKeys(event, R"("item":{"quizId":"q","quizName":"Q","setId":"s","tool":"quizzes"})")},
        {withKeys(event, R"("item":{"tool":"quizzes","setId":"s"})"), "fails at item.quizId"},
        {withKeys(event, R"("item":{"tool":"chat","setId":"s","conversationId":"c","title":""})"),
         withKeys(event, R"("item":{"conversationId":"c","setId":"s","title":"","tool":"chat"})")},
        {withKeys(event, R"("item":{"tool":"pdfs","setId":"s","fileHash":"h","fileName":"a.pdf"})"),
         withKeys(event, R"("item":{"fileHash":"h","fileName":"a.pdf","setId":"s","tool":"pdfs"})")},
        {withKeys(event, R"("item":{"tool":"study_guides","setId":"s","fileHash":"h","documentId":"d"})"),
         withKeys(event, R"("item":{"documentId":"d","fileHash":"h","setId":"s","tool":"study_guides"})")},
        {withKeys(event, R"("item":{"tool":"study_guides","setId":"s","fileHash":"h"})"), "fails at item.documentId"},
        {withKeys(event, R"("item":{"tool":"flashcards","setId":"s","quizId":"q"})"), event},
        {withKeys(event, R"("item":{"tool":"studyGuides","setId":"s"})"), "fails at item.tool"},
        {withKeys(event, R"("item":{"setId":"s"})"), "fails at item.tool"},
        {withKeys(event, R"("item":{"tool":"chat","setId":7,"conversationId":"c"})"), "fails at item.setId"},
    });
}

TEST(StudyActivityEvent, EqualityAndHashingSeeEveryValue)
{
    const StudyActivityEvent event{.id = "e", .at = 1, .type = StudyActivityEventType::open,
                                   .item = StudyActivityItem::chat("s", "c", std::nullopt), .meta = std::nullopt};
    StudyActivityEvent withMeta = event;
    // An empty map is a value, not the absence of one. This matches the reader, which keeps {} but
    // turns null into no meta.
    withMeta.meta = QMap<QString, QString>{};
    StudyActivityEvent emptyTitle = event;
    emptyTitle.item = StudyActivityItem::chat("s", "c", QString(""));
    StudyActivityEvent otherTool = event;
    // Uses the same two strings as the chat item, so the tool itself has to enter both the
    // comparison and the hash for this case to pass.
    otherTool.item = StudyActivityItem::pdfs("s", "c", std::nullopt);
    for (const StudyActivityEvent& other : {withMeta, emptyTitle, otherTool}) {
        EXPECT_NE(other, event);
        // Unequal values may share a hash in general; for these samples the test demands that the
        // differing part is mixed in.
        EXPECT_NE(qHash(other), qHash(event));
    }
    EXPECT_EQ(qHash(StudyActivityEvent(event)), qHash(event));
    EXPECT_EQ(emptyTitle.item.setId(), "s");
    EXPECT_EQ(fromRaw<StudyActivityEventType>(QStringLiteral("send_message")), StudyActivityEventType::sendMessage);
    EXPECT_EQ(fromRaw<StudyActivityEventType>(QStringLiteral("sendMessage")), std::nullopt);

    // Recorded ids are upper-case UUID text.
    SeededRandom random(7);
    // The pattern fixes the version digit at 4 and the variant digit at 8, 9, A or B, and refuses
    // lower case. The fixed seed makes a failure repeatable.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(randomUuidText(random))
                    .hasMatch());
}

TEST(StudyActivityResponse, EveryKeyIsRequiredAndNumbersKeepTheirKind)
{
    const QByteArray summary =
        R"({"days":[{"active":true,"date":"2025-03-11","effortPoints":2.5,"minutes":30}],)"
        R"("streak":{"activeToday":false,"atRisk":true,"best":9,"current":3,"missesLeftInWindow":1},)"
        R"("timeZone":"Europe/Berlin","today":"2025-03-12","weeklyTarget":4})";
    // The nested objects are repeated on their own so that a case can alter one inner key and then
    // set the whole object back into the summary.
    const QByteArray day = R"({"active":true,"date":"2025-03-11","effortPoints":2.5,"minutes":30})";
    const QByteArray streak = R"({"activeToday":false,"atRisk":true,"best":9,"current":3,"missesLeftInWindow":1})";
    // Whole-number fields refuse fractions, so minutes 2.5 and weeklyTarget 4.5 fail, while
    // effortPoints takes 2.5 and 3 alike. An empty day list and an empty time zone are accepted as
    // they come. A null day fails at its index, days[1], and is not skipped.
    expectRoundTrips<StudyActivityResponse>({
        {summary, summary},
        {withKeys(summary, R"("days":[],"timeZone":"")"), withKeys(summary, R"("days":[],"timeZone":"")")},
        {withKeys(summary, "\"streak\":" + withoutKey(streak, "missesLeftInWindow")), "fails at streak.missesLeftInWindow"},
        {withKeys(summary, R"("weeklyTarget":null)"), "fails at weeklyTarget"},
        {withKeys(summary, R"("weeklyTarget":4.5)"), "fails at weeklyTarget"},
        {withKeys(summary, "\"streak\":" + withKeys(streak, R"("atRisk":1)")), "fails at streak.atRisk"},
        {withKeys(summary, "\"days\":[" + withKeys(day, R"("effortPoints":3)") + "]"),
         withKeys(summary, "\"days\":[" + withKeys(day, R"("effortPoints":3)") + "]")},
        {withKeys(summary, "\"days\":[" + withKeys(day, R"("minutes":2.5)") + "]"), "fails at days[0].minutes"},
        {withKeys(summary, "\"days\":[" + withKeys(day, R"("effortPoints":"2")") + "]"), "fails at days[0].effortPoints"},
        {withKeys(summary, "\"days\":[" + day + ",null]"), "fails at days[1]"},
    });
    EXPECT_EQ(json::decodeBytes<StudyActivityResponse>(withKeys(summary, "\"days\":[" + withKeys(day, R"("effortPoints":3)") + "]"))
                  .days.first()
                  .effortPoints,
              3.0);

    // Days compare in order.
    const auto decoded = json::decodeBytes<StudyActivityResponse>(summary);
    StudyActivityResponse twoDays = decoded;
    twoDays.days.append({.date = "2025-03-12", .effortPoints = 1, .minutes = 5, .active = true});
    StudyActivityResponse swapped = twoDays;
    // Non-const indexing detaches the copied list first, so twoDays keeps its order and the two
    // lists really differ.
    std::swap(swapped.days[0], swapped.days[1]);
    EXPECT_NE(swapped, twoDays);
    EXPECT_EQ(StudyActivityResponse::fromJson(twoDays.toJson()), twoDays);
    // The hash has to depend on position; one that combined the days without regard to order would
    // give both lists the same result.
    EXPECT_NE(qHash(swapped), qHash(twoDays));
}

} // namespace
