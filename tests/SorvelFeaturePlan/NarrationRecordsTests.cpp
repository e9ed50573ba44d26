/*
 * Checks the small records behind the narration: the tally of highlighted segments and its
 * summary, the test for errors that mean the plan task no longer exists, and the equality of
 * narration states. The cases work on plain values, with no player or server involved.
 */
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlanTaskNarration.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Carries its status through the HTTPStatusProviding base, so the check below is exercised with an
// error other than ServerRejectionError that also has a status.
class StatusError : public Error, public HTTPStatusProviding {
public:
    StatusError(qint64 status, QString text) : Error(std::move(text)), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    qint64 status_;
};

} // namespace

TEST(NarrationRecords, TallyKeepsPlacementAndSummarises)
{
    // A segment once placed stays placed, whatever the order of its records: "a" goes from true to
    // false and "b" from false to true, and both count. Only "c" is missed, which gives placed 2
    // and missed 1 below.
    NarrationHighlightTally tally;
    tally.record(QStringLiteral("a"), true);
    tally.record(QStringLiteral("a"), false);
    tally.record(QStringLiteral("b"), false);
    tally.record(QStringLiteral("b"), true);
    tally.record(QStringLiteral("c"), false);
    EXPECT_TRUE(tally.placedBySegmentId.value(QStringLiteral("a")));
    EXPECT_TRUE(tally.placedBySegmentId.value(QStringLiteral("b")));

    PlanTaskNarrationManifest manifest;
    // Only the segment with index 2 has its caption flag set; the other four leave it empty, so
    // the summary counts 5 segments and 1 caption.
    for (int i = 0; i < 5; ++i)
        manifest.segments.append({.id = QString::number(i), .caption = i == 2 ? std::optional(true) : std::nullopt});
    manifest.audio.finalized = true;
    EXPECT_EQ(tally.summary(manifest),
              (NarrationHighlightSummary{.segments = 5, .captions = 1, .placed = 2, .missed = 1, .finalized = true}));
}

TEST(NarrationRecords, PlanTaskGoneErrors)
{
    struct Case {
        std::exception_ptr error;
        bool gone;
    };
    // With status 409 or 410 the text does not matter, and 500 is not enough. Without a status the
    // message decides, and its case counts: "Plan task not found" matches while "plan task NOT
    // FOUND" does not.
    const Case cases[] = {
        {std::make_exception_ptr(StatusError(409, QStringLiteral("anything"))), true},
        {std::make_exception_ptr(StatusError(410, QStringLiteral("the quiz link is stale now"))), true},
        {std::make_exception_ptr(StatusError(500, QStringLiteral("Internal error"))), false},
        {std::make_exception_ptr(ServerRejectionError(409, QStringLiteral("x"))), true},
        {std::make_exception_ptr(Error(QStringLiteral("Plan task not found"))), true},
        {std::make_exception_ptr(Error(QStringLiteral("plan task NOT FOUND"))), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlanTaskGoneError(c.error), c.gone);
}

TEST(NarrationRecords, FailedStatesCompareByMessage)
{
    // The message is part of a failed state's identity, so a second failure with another text is
    // seen as a change.
    EXPECT_NE(ReadingNarrationState::failed(QStringLiteral("A")), ReadingNarrationState::failed(QStringLiteral("B")));
    EXPECT_EQ(ReadingNarrationState::idle(), ReadingNarrationState::idle());
}
