/*
 * Checks the identity, the quiz reference, the strict fields and the text comparison of a finished
 * item. Variants are made by laying extra keys over one base item before decoding. Items and
 * references compare text by canonical equivalence, and their hashes have to follow the same rule.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QByteArray taskItem = R"({"taskId":"a","title":"Read","effortPoints":2,"completedAt":"b"})";

DoneTodayItem item(const QByteArray& extra = {})
{
    return DoneTodayItem::fromJson(json::parseOrThrow(sorvel::testing::withKeys(taskItem, extra)));
}

} // namespace

TEST(DoneTodayItem, IdentityAndQuizReference)
{
    // Without an event id the identity joins task id and completion time, giving "a:b". An empty
    // event id is still present, so the identity is then empty and no fallback applies. A
    // reference needs both an event id and a quiz id that are not empty.
    const struct {
        QByteArray extra;
        const char* id;
        bool reference;
    } cases[] = {
        {"", "a:b", false},
        {R"("completionEventId":null,"quizId":"q")", "a:b", false},
        {R"("completionEventId":"","quizId":"q")", "", false},
        {R"("completionEventId":"e")", "e", false},
        {R"("completionEventId":"e","quizId":"")", "e", false},
        {R"("completionEventId":"e","quizId":"q")", "e", true},
    };
    for (const auto& c : cases) {
        const DoneTodayItem read = item(c.extra);
        EXPECT_EQ(read.id(), c.id) << c.extra.constData();
        EXPECT_EQ(read.completionReference("s"), c.reference ? std::optional(QuizCompletionReference{"s", "e"})
                                                             : std::nullopt)
            << c.extra.constData();
    }
    EXPECT_EQ(item(R"("minutesCredited":null)").minutesCredited, std::nullopt);
    EXPECT_EQ(item().effortPoints, 2.0);
}

TEST(DoneTodayItem, RequiredFieldsAreStrict)
{
    for (const QByteArray& bad : {sorvel::testing::withoutKey(taskItem, "completedAt"), sorvel::testing::withoutKey(taskItem, "title"),
                                  sorvel::testing::withKeys(taskItem, R"("effortPoints":"2")"),
                                  sorvel::testing::withKeys(taskItem, R"("taskId":null)")})
        EXPECT_THROW(DoneTodayItem::fromJson(json::parseOrThrow(bad)), DecodingError) << bad.constData();
}

TEST(DoneTodayItem, TextsCompareByCanonicalEquivalence)
{
    const DoneTodayItem composed = item(R"("title":"Caf\u00e9")");
    const DoneTodayItem decomposed = item(R"("title":"Cafe\u0301")");
    EXPECT_EQ(composed, decomposed);
    // Hashing the raw code units would separate these two equal items and break lookups in hashed
    // containers.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    // Zero credited minutes is a recorded value and differs from none recorded.
    EXPECT_NE(item(), item(R"("minutesCredited":0)"));

    const QuizCompletionReference reference{"s", "\u00e9v"};
    const QuizCompletionReference decomposedReference{"s", QStringLiteral("e\u0301v")};
    EXPECT_EQ(reference, decomposedReference);
    EXPECT_EQ(qHash(reference), qHash(decomposedReference));
    EXPECT_NE(reference, (QuizCompletionReference{"s", "ev"}));
}
