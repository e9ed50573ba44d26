/*
 * Checks how coverage activity is read, written, stamped with a time and compared. A request holds
 * one of two activities, a page view or a quiz completion, and the type key picks which one is
 * decoded. The JSON tables pair an input with the text written back or with the path where
 * decoding fails. The remaining tests build requests directly and check that stamping returns a
 * changed copy and that the kind of activity counts in equality and hashing.
 */
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Foundation/Json.h"
#include "RoundTrip.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::decodingFailure;
using sorvel::testing::expectRoundTrips;

TEST(CoverageActivityRequest, ReadsAndWritesBothCases)
{
    // A page view must carry a state string, but its content is not kept: "finished" is written
    // back as "started", and a questions key is ignored. For a quiz completion, missing or null
    // questions become an empty list, and a pageNumber is ignored. An empty question object is
    // valid and stays empty.
    expectRoundTrips<CoverageActivityRequest>({
        // A page view without time or generation writes four keys; its state is always "started".
        {R"({"type":"page_view","fileHash":"f","pageNumber":3,"state":"started"})",
         R"({"fileHash":"f","pageNumber":3,"state":"started","type":"page_view"})"},
        {R"({"type":"page_view","fileHash":"f","pageNumber":3,"state":"finished","questions":[{}]})",
         R"({"fileHash":"f","pageNumber":3,"state":"started","type":"page_view"})"},
        {R"({"type":"page_view","fileHash":"f","pageNumber":3,"state":"started","occurredAt":"t",)"
         R"("observedProgressResetGeneration":4})",
         R"({"fileHash":"f","observedProgressResetGeneration":4,"occurredAt":"t","pageNumber":3,"state":"started",)"
         R"("type":"page_view"})"},
        {R"({"type":"page_view","fileHash":"f","pageNumber":3})", "fails at state"},
        {R"({"type":"page_view","fileHash":"f","pageNumber":3,"state":1})", "fails at state"},
        {R"({"type":"page_view","state":"started","pageNumber":3})", "fails at fileHash"},
        {R"({"type":"page_view","state":"started","fileHash":"f","pageNumber":"3"})", "fails at pageNumber"},
        {R"({"type":"page_view","state":"started","fileHash":"f","pageNumber":3,"occurredAt":1})", "fails at occurredAt"},
        // A quiz completion always writes its questions, an empty list included.
        {R"({"type":"quiz_complete","fileHash":"f"})", R"({"fileHash":"f","questions":[],"type":"quiz_complete"})"},
        {R"({"type":"quiz_complete","fileHash":"f","questions":null,"pageNumber":3})",
         R"({"fileHash":"f","questions":[],"type":"quiz_complete"})"},
        {R"({"type":"quiz_complete","fileHash":"f","questions":[{"pageNumbers":[2,3],"cognitiveLevel":"thinking"},{}]})",
         R"({"fileHash":"f","questions":[{"cognitiveLevel":"thinking","pageNumbers":[2,3]},{}],"type":"quiz_complete"})"},
        {R"({"type":"quiz_complete","fileHash":"f","questions":[{"pageNumbers":"2"}]})", "fails at questions[0].pageNumbers"},
        {R"({"type":"quiz_complete","fileHash":"f","questions":[{"cognitiveLevel":2}]})",
         "fails at questions[0].cognitiveLevel"},
        {R"({"type":"quiz_complete","fileHash":"f","observedProgressResetGeneration":"4"})",
         "fails at observedProgressResetGeneration"},
        {R"({"fileHash":"f"})", "fails at type"},
    });
    // The type is matched with its case. The failure text starts with the path, then gives the
    // value as it was received.
    EXPECT_EQ(decodingFailure<CoverageActivityRequest>(R"({"type":"PAGE_VIEW","fileHash":"f"})"),
              "type: Unknown CoverageActivityRequest type: PAGE_VIEW");
    // Decoded on its own, the page state is strict and refuses "finished", unlike the same word
    // inside a page view request.
    EXPECT_THROW(json::decode<CoverageActivityPageState>(QJsonValue("finished")), DecodingError);
}

TEST(CoverageActivityRequest, StampsTheOccurrenceOnce)
{
    // The zone is one hour ahead of UTC, so 09:15:22.005 must be written as 08:15:22.005Z. The 5
    // milliseconds show that the fraction is padded to three digits.
    const QDateTime first(QDate(2025, 3, 4), QTime(9, 15, 22, 5), QTimeZone(3600));
    const QDateTime later = first.addSecs(60);
    for (CoverageActivityRequest request :
         {CoverageActivityRequest{CoverageActivityPageView{.fileHash = "f", .pageNumber = 2}},
          CoverageActivityRequest{CoverageActivityQuizComplete{.fileHash = "f"}}}) {
        const CoverageActivityRequest stamped = request.withOccurredAt(first);
        EXPECT_EQ(stamped.occurredAt(), "2025-03-04T08:15:22.005Z");
        // A request that already has a time keeps it, so stamping again a minute later changes
        // nothing.
        EXPECT_EQ(stamped.withOccurredAt(later), stamped);
        EXPECT_EQ(stamped.activity.index(), request.activity.index());
        // Also shows that stamping left the request itself untouched, as otherwise the two would
        // be equal.
        EXPECT_NE(stamped, request);
        EXPECT_NE(qHash(stamped), qHash(request));
    }
}

// Both requests hold the same hash and no other set value, so the kind of activity is what tells
// them apart. The hash has to mix it in too.
TEST(CoverageActivityRequest, CasesWithEqualFieldsDiffer)
{
    const CoverageActivityRequest view{CoverageActivityPageView{.fileHash = "f"}};
    const CoverageActivityRequest quiz{CoverageActivityQuizComplete{.fileHash = "f"}};
    EXPECT_NE(view, quiz);
    EXPECT_NE(qHash(view), qHash(quiz));
}

TEST(CoverageActivityResult, BothKeysAreRequired)
{
    // Unknown keys such as "extra" are ignored and not written back. An empty id list does not
    // stand in for the count, a count of 0 does not stand in for the list, and a count given as a
    // string is refused.
    expectRoundTrips<CoverageActivityResult>({
        {R"({"updatedUnitCount":2,"updatedUnitIds":["u1","u2"],"extra":1})",
         R"({"updatedUnitCount":2,"updatedUnitIds":["u1","u2"]})"},
        {R"({"updatedUnitCount":0})", "fails at updatedUnitIds"},
        {R"({"updatedUnitIds":[]})", "fails at updatedUnitCount"},
        {R"({"updatedUnitCount":"2","updatedUnitIds":[]})", "fails at updatedUnitCount"},
    });
}
