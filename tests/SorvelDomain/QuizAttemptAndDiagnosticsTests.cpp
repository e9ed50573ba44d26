#include "SorvelDomain/Diagnostics/DiagnosticSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {
QuizAttemptRecord record(const char* text)
{
    return json::decodeBytes<QuizAttemptRecord>(QByteArray(text));
}
} // namespace

TEST(QuizAttemptRecord, FlatObjectWithLenientSealAndStartTime)
{
    EXPECT_EQ(record("{}"), QuizAttemptRecord{});
    EXPECT_EQ(json::toCompactJson(QuizAttemptRecord{}.toJson()), QByteArray("{}"));

    const QuizAttemptRecord r = record(R"({"revision":3,"value":"completed","sessionId":"s","baseRevision":7,
        "commandId":"c","startTime":12.9,"completionSeal":{"quizId":"q"}})");
    EXPECT_EQ(r.revision, 3);
    EXPECT_EQ(r.cursor.value, "completed");
    EXPECT_EQ(r.cursor.sessionId, "s");
    EXPECT_FALSE(r.cursor.baseRevision || r.cursor.commandId);
    EXPECT_EQ(r.cursor.startTime, 12);
    EXPECT_FALSE(r.completionSeal); // a seal without "id" is dropped, not fatal
    EXPECT_EQ(record(R"({"startTime":-2.5})").cursor.startTime, -2);
    EXPECT_FALSE(record(R"({"startTime":"12"})").cursor.startTime);
    EXPECT_EQ(record(R"({"completionSeal":{"id":"x"}})").completionSeal->id, "x");

    EXPECT_THROW(record(R"({"revision":"3"})"), DecodingError);
    EXPECT_THROW(record(R"({"questionOrderIds":["a",1]})"), DecodingError);

    QuizAttemptRecord withCommand = r;
    withCommand.cursor.baseRevision = 7;
    EXPECT_FALSE(withCommand.toJson().toObject().contains("baseRevision"));
    EXPECT_EQ(QuizAttemptRecord::fromJson(r.toJson()), r);
}

TEST(QuizAttemptConflict, StateIsRequiredAndClosed)
{
    const auto conflict = json::decodeBytes<QuizAttemptConflict>(R"({"state":"restart_required","attemptResetEpoch":2})");
    EXPECT_EQ(conflict.state, QuizAttemptConflictState::restartRequired);
    EXPECT_EQ(conflict.attemptResetEpoch, 2);
    EXPECT_THROW(json::decodeBytes<QuizAttemptConflict>(R"({"reason":"x"})"), DecodingError);
    EXPECT_THROW(json::decodeBytes<QuizAttemptConflict>(R"({"state":"Conflict"})"), DecodingError);
}

TEST(SubjectPlanReadError, CasesEqualityAndText)
{
    EXPECT_EQ(SubjectPlanReadError::refreshing(std::nullopt, std::nullopt).description(), "Your plan is refreshing.");
    EXPECT_EQ(SubjectPlanReadError::notConfigured().description(), "Add an exam date to set up your plan.");
    EXPECT_FALSE(SubjectPlanReadError::refreshing(1500, std::nullopt) == SubjectPlanReadError::refreshing(std::nullopt, std::nullopt));
    EXPECT_EQ(SubjectPlanReadError::refreshing(1500, 2), SubjectPlanReadError::refreshing(1500, 2));
    EXPECT_EQ(qHash(SubjectPlanReadError::refreshing(1500, 2)), qHash(SubjectPlanReadError::refreshing(1500, 2)));
    EXPECT_FALSE(SubjectPlanReadError::notConfigured().retryAfterMilliseconds());
    EXPECT_FALSE(SubjectPlanReadError::notConfigured().isRefreshing());
    EXPECT_TRUE(SubjectPlanReadError::refreshing(std::nullopt, std::nullopt).isRefreshing());
    EXPECT_EQ(SubjectPlanReadError::refreshing(1500, 2).retryAfterMilliseconds(), 1500);
}

TEST(DiagnosticSink, TicketedClearLeavesANewerReceiver)
{
    DiagnosticSink<int> sink;
    EXPECT_FALSE(sink.deliver(1));
    int first = 0, second = 0;
    const quint64 a = sink.install([&](const int& v) { first += v; });
    EXPECT_TRUE(sink.deliver(2));
    const quint64 b = sink.install([&](const int& v) { second += v; });
    EXPECT_FALSE(sink.clear(a));
    EXPECT_TRUE(sink.deliver(3));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    EXPECT_TRUE(sink.clear(b));
    EXPECT_FALSE(sink.isInstalled());
}

namespace {
// Process uptime that a test moves by hand.
struct SteppedUptime final : ProcessUptime {
    std::optional<std::chrono::milliseconds> sinceStart() const override
    {
        if (!known)
            return std::nullopt;
        return now += std::chrono::milliseconds(10);
    }
    mutable std::chrono::milliseconds now{100};
    bool known = true;
};
} // namespace

TEST(LaunchTrace, OneReportPerProcess)
{
    EXPECT_EQ(LaunchTrace::millisecondsSinceProcessStart(), -1); // nothing installed
    auto uptime = std::make_shared<SteppedUptime>();
    LaunchTrace::setProcessUptime(uptime);
    QList<LaunchTrace::Report> reports;
    LaunchTrace::sink().install([&](const LaunchTrace::Report& report) { reports.append(report); });
    LaunchTrace::mark(LaunchTrace::Milestone::home); // before begin: ignored
    LaunchTrace::begin();
    LaunchTrace::begin();
    LaunchTrace::mark(LaunchTrace::Milestone::firstResponse);
    LaunchTrace::mark(LaunchTrace::Milestone::firstResponse);
    uptime->known = false;
    LaunchTrace::mark(LaunchTrace::Milestone::home);
    LaunchTrace::mark(LaunchTrace::Milestone::homeCached);
    ASSERT_EQ(reports.size(), 1);
    // The second begin reads the time too (before it finds the trace begun).
    EXPECT_EQ(reports[0].ms, (QMap<QString, qint64>{{"init", 110}, {"firstResponse", 130}, {"home", -1}}));
    LaunchTrace::sink().clear();
    LaunchTrace::setProcessUptime(nullptr);
}
