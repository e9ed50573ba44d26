/*
 * Fixes the order of quiz questions and the request objects of a quiz to known values. The hash
 * behind the order is checked first on its own, then through seededOrder(), which sorts ids by the
 * key they get under a seed. The request tests build help and source requests from untidy fields
 * and check the identity and the attachment that come out. Nothing here needs an event loop or a
 * repository, since each check is a plain call on values.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Reference values computed with an independent script of the same hash.
TEST(QuizAttemptOrder, KeysAreTheSeededHashOfTheUtf8Bytes)
{
    // The texts outside ASCII make the encoding count: "Å" is two bytes in UTF-8 but one unit in a
    // QString, so a hash over the string's own units gives another key.
    const std::pair<QString, quint64> vectors[] = {
        {QString(), 0x14650fb0739d0383ULL},
        {QStringLiteral("a"), 0x44bd8ad473cd9906ULL},
        {QStringLiteral("S:questions:q1"), 0x741a56ba98d72b79ULL},
        {QStringLiteral("Å:é"), 0x4f98f2a372204887ULL},
        {QStringLiteral("5B9D0B3A-1C2E-4F60-8A7B-9C0D1E2F3A4B:questions:q-α"), 0xb5015b681c463f2eULL},
    };
    for (const auto& [text, key] : vectors)
        EXPECT_EQ(QuizAttemptOrder::answerOrderHash(text), key) << text.toStdString();
}

TEST(QuizAttemptOrder, QuestionsFollowTheSessionsKeysAsUnsignedNumbers)
{
    const QList<QString> ids{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                             QStringLiteral("delta"), QStringLiteral("q10"), QStringLiteral("q2"),
                             QStringLiteral("épée"), QStringLiteral("z")};
    // "delta" and "q2" have keys above 2^63: a signed comparison would put them first.
    EXPECT_EQ(QuizAttemptOrder::seededOrder(ids, QStringLiteral("5B9D0B3A-1C2E-4F60-8A7B-9C0D1E2F3A4B:questions")),
              (QList<QString>{QStringLiteral("épée"), QStringLiteral("gamma"), QStringLiteral("beta"),
                              QStringLiteral("q10"), QStringLiteral("z"), QStringLiteral("alpha"), QStringLiteral("q2"),
                              QStringLiteral("delta")}));
    // The same ids under another seed come out in another order, so the seed takes part in each
    // key and the order is not one fixed by the ids alone.
    EXPECT_EQ(QuizAttemptOrder::seededOrder(ids, QuizAttemptOrder::questionSeed(QStringLiteral("1767614400000"))),
              (QList<QString>{QStringLiteral("épée"), QStringLiteral("gamma"), QStringLiteral("z"), QStringLiteral("q2"),
                              QStringLiteral("alpha"), QStringLiteral("q10"), QStringLiteral("delta"),
                              QStringLiteral("beta")}));
    const QList<QString> repeated{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")};
    const auto ordered = QuizAttemptOrder::seededOrder(repeated, QStringLiteral("s"));
    EXPECT_EQ(ordered.count(QStringLiteral("b")), 2);
    // An id does not come before itself. Standard sorts need such a strict comparison, and
    // repeated ids put equal items before it.
    EXPECT_FALSE(QuizAttemptOrder::answerOrderPrecedes(QStringLiteral("s"), QStringLiteral("b"), QStringLiteral("b")));
}

TEST(QuizAttemptRequests, HelpAndSourceRequestsNameTheirPages)
{
    // The end page lies before the start page on purpose: it is raised to the start, so 4 to 2
    // becomes 4 to 4 and the label reads "Page 4". The blank question id drops out of the
    // identity, which leaves the trimmed quiz id.
    QuizQuestionHelpRequest help{.prompt = QStringLiteral("Explain"), .quizId = QStringLiteral(" quiz "),
                                 .questionId = QStringLiteral("  "), .fileHash = QStringLiteral(" abc "), .startPage = 4,
                                 .endPage = 2};
    EXPECT_EQ(help.identity(), QStringLiteral("quiz"));
    const auto attachments = help.attachments();
    ASSERT_EQ(attachments.size(), 1);
    const auto* pages = std::get_if<ChatAttachment::PdfPages>(&attachments.first().value);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->fileHash, QStringLiteral("abc"));
    EXPECT_EQ(pages->endPage, 4);
    EXPECT_EQ(pages->label, QStringLiteral("Page 4"));
    help.endPage = 6;
    EXPECT_EQ(std::get<ChatAttachment::PdfPages>(help.attachments().first().value).label, QStringLiteral("Pages 4-6"));
    help.quizId.reset();
    EXPECT_EQ(help.identity(), QStringLiteral("Explain"));
    help.startPage.reset();
    EXPECT_TRUE(help.attachments().isEmpty());

    // Pages are forced into order from the start on: start 0 becomes 1, end -3 becomes 1, and
    // target 9 is held within 1 to 1. The missing question id leaves its place empty, hence the
    // two colons in "h::1:1:1".
    const auto source = QuizPdfSourceRequest::make(
        {.fileHash = QStringLiteral("h"), .startPage = 0, .endPage = -3, .targetPage = 9, .questionId = std::nullopt});
    EXPECT_EQ(source.identity(), QStringLiteral("h::1:1:1"));
}

TEST(QuizAttemptRequests, HelpConversationsAreKeyedByTheTrimmedIdsAndAttachOnlyANamedFirstPage)
{
    // Ids are trimmed but the prompt that stands in for them is not, as " Why? " shows. An end
    // page missing or equal to the start gives the singular label.
    const struct {
        const char* name;
        QuizQuestionHelpRequest request;
        const char* key;
        const char* label; // empty: no attachment
    } cases[] = {
        {"both ids", {.prompt = "P", .quizId = " q1\n", .questionId = " e2 ", .fileHash = "h", .startPage = 3}, "q1:e2", "Page 3"},
        {"question only", {.prompt = "P", .quizId = " ", .questionId = "e2", .fileHash = "h", .startPage = 3, .endPage = 5}, "e2", "Pages 3-5"},
        {"no ids", {.prompt = " Why? ", .fileHash = "h", .startPage = 3, .endPage = 3}, " Why? ", "Page 3"},
        {"own label", {.prompt = "P", .quizId = "q1", .fileHash = "h", .startPage = 3, .label = "Figure 2"}, "q1", "Figure 2"},
        {"blank file", {.prompt = "P", .quizId = "q1", .fileHash = " \t", .startPage = 3}, "q1", ""},
        {"no file", {.prompt = "P", .quizId = "q1", .startPage = 3}, "q1", ""},
        {"no first page", {.prompt = "P", .quizId = "q1", .fileHash = "h", .endPage = 4}, "q1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.identity(), QString::fromUtf8(c.key));
        const QList<ChatAttachment> attachments = c.request.attachments();
        if (!*c.label) {
            EXPECT_TRUE(attachments.isEmpty());
            continue;
        }
        ASSERT_EQ(attachments.size(), 1);
        const auto* pages = std::get_if<ChatAttachment::PdfPages>(&attachments.first().value);
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->label, QString::fromUtf8(c.label));
        EXPECT_EQ(pages->query, std::nullopt);
    }
}

} // namespace
