/*
 * Compares the log fields that QuizzesTabView::payloadLogFields builds from a set id and an
 * optional payload with a table of expected maps. Whole maps are compared, so a missing or extra
 * key fails just as a wrong value does.
 */
#include "SorvelAppShared/TabHosts/QuizzesTabView.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

TEST(QuizzesPlacePayloadLog, NamesTheTrimmedIdsAndNilForWhatIsMissingOrBlank)
{
    using Fields = QMap<QString, QString>;
    // No payload and an empty payload differ only in hasPayload. Text is trimmed before it is
    // judged, so " \n" ends up as "nil" and "\tH" as "H". A page that is set is logged as it
    // stands: 0 gives "0" and -4 gives "-4", not "nil".
    const struct {
        const char* name;
        std::optional<SubjectTabPayload> payload;
        Fields expected;
    } cases[] = {
        {"none",
         std::nullopt,
         {{"setId", "s1"}, {"hasPayload", "false"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "nil"}, {"page", "nil"}}},
        {"empty",
         SubjectTabPayload{},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "nil"}, {"page", "nil"}}},
        {"blank and spaced",
         SubjectTabPayload{.quizId = " \n", .questionId = " e1 ", .answerMode = "photo ", .planTaskId = "",
                           .fileHash = "\tH", .page = 0},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "nil"}, {"planTaskId", "nil"}, {"questionId", "e1"},
          {"answerMode", "photo"}, {"fileHash", "H"}, {"page", "0"}}},
        {"full",
         SubjectTabPayload{.quizId = "q1", .planTaskId = "task-1", .fileHash = "abc", .page = -4},
         {{"setId", "s1"}, {"hasPayload", "true"}, {"quizId", "q1"}, {"planTaskId", "task-1"}, {"questionId", "nil"},
          {"answerMode", "nil"}, {"fileHash", "abc"}, {"page", "-4"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuizzesTabView::payloadLogFields(QStringLiteral("s1"), c.payload), c.expected) << c.name;
}

} // namespace
