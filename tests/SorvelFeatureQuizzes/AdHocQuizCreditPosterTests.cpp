/*
 * Checks how the credit for an ad hoc quiz is reported to the study plan: which failures are tried
 * again, how long the poster waits between tries, and what result and log entry are left at the
 * end. A scripted repository throws or accepts on each report, and a clock that notes its waits
 * without sleeping lets the whole retry schedule run at once. The main test is a table in which
 * each case gives the script and the expected result, waits and number of log entries.
 */
#include "QuizAttemptFakes.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using Kind = AdHocQuizCreditResult::Kind;

namespace {

// Waits return at once; the clock only remembers them.
class InstantClock final : public Clock {
public:
    // The time stands still, even after a sleep, so the list of waits is the one trace of time
    // passing.
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()); }
    std::chrono::nanoseconds uptime() const override { return {}; }
    void sleep(std::chrono::nanoseconds duration) override { waits.append(duration); }
    QList<std::chrono::nanoseconds> waits;
};

// Having both bases lets a handler catch this as a std::exception and still reach the transport
// code by a dynamic cast to TransportErrorProviding.
class TransportFailure : public std::runtime_error, public TransportErrorProviding {
public:
    explicit TransportFailure(TransportErrorCode code) : std::runtime_error("transport"), code_(code) {}
    TransportErrorCode transportErrorCode() const override { return code_; }

private:
    TransportErrorCode code_;
};

// Answers each report with the next scripted outcome; the last one repeats.
class ActivityPlan : public SubjectPlanRepositoryMock {
public:
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& request) override
    {
        // The report is noted before the outcome is looked up, so posts that fail are counted as
        // well, and the size of the list gives the position in the script.
        requests.append({setId, request});
        // With the outcomes {503, ok} the first report takes index 0 and the second and later ones
        // index 1. The script needs at least one entry, since an empty one would give the index
        // -1.
        const auto& next = outcomes[std::min<qsizetype>(requests.size() - 1, outcomes.size() - 1)];
        // A null pointer in the script stands for an accepted report.
        if (next)
            std::rethrow_exception(next);
        return PlanActivityResult{.updatedUnitIds = {QStringLiteral("u1"), QStringLiteral("u2")}};
    }
    QList<std::exception_ptr> outcomes;
    QList<std::pair<QString, PlanActivityRequest>> requests;
};

// The exception is stored under the static type of the argument, so pass the concrete failure and
// not a reference to its base, which would slice it.
template <class E>
std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

TEST(AdHocQuizCreditPoster, RetriesTransientFailuresAndDeclinesRefusals)
{
    ensureCoreApplication();
    const std::exception_ptr ok{};
    const auto timeout = error(TransportFailure(TransportErrorCode::timedOut));
    // Three delays allow four posts. The case "four timeouts" scripts a single timeout, which
    // repeats until these waits are used up and the result is failed.
    const QList<std::chrono::nanoseconds> all{1s, 2500ms, 5s};
    const struct {
        const char* name;
        QList<std::exception_ptr> outcomes;
        Kind kind;
        QList<std::chrono::nanoseconds> waits;
        int logged;
        // A case that leaves this field out runs with the standard delays. The last case passes an
        // empty list, so even a 503, which is otherwise retried, ends after one post and is
        // logged.
        QList<std::chrono::nanoseconds> delays = AdHocQuizCreditPoster::standardRetryDelays;
    } cases[] = {
        {"a busy server, then accepted", {error(HttpFailure(503)), ok}, Kind::credited, {1s}, 0},
        {"four timeouts", {timeout}, Kind::failed, all, 1},
        {"rate limited and gateway failures are retried",
         {error(HttpFailure(429)), error(HttpFailure(502)), error(HttpFailure(504)), ok}, Kind::credited, all, 0},
        {"a lost network, then accepted", {error(SorvelError::network()), ok}, Kind::credited, {1s}, 0},
        {"no host, then accepted", {error(TransportFailure(TransportErrorCode::cannotFindHost)), ok}, Kind::credited,
         {1s}, 0},
        {"a conflict is declined at once", {error(HttpFailure(409))}, Kind::declined, {}, 0},
        {"a payment refusal is declined at once", {error(ServerRejectionError(402, QStringLiteral("Pay")))},
         Kind::declined, {}, 0},
        {"a stale plan epoch is declined", {error(PlanActivityEpochStale())}, Kind::declined, {}, 0},
        {"a server error is not retried", {error(HttpFailure(500))}, Kind::failed, {}, 1},
        {"a missing route is not retried", {error(HttpFailure(404))}, Kind::failed, {}, 1},
        {"a cancelled transfer is not retried", {error(TransportFailure(TransportErrorCode::cancelled))}, Kind::failed,
         {}, 1},
        {"without delays one post", {error(HttpFailure(503))}, Kind::failed, {}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureLogEntries log;
        // Each case gets its own plan and clock, so the requests and waits counted below start
        // from zero.
        auto plan = std::make_shared<ActivityPlan>();
        plan->outcomes = c.outcomes;
        auto clock = std::make_shared<InstantClock>();
        PlanQuizComplete report;
        report.activityId = QStringLiteral("set-1:quiz-1:s1");
        report.quizId = QStringLiteral("quiz-1");
        const auto result = AdHocQuizCreditPoster(plan, clock, c.delays).post(QStringLiteral("set-1"), report);
        EXPECT_EQ(result.kind, c.kind);
        const QList<QString> units{QStringLiteral("u1"), QStringLiteral("u2")};
        // The updated units are passed on only when the report was credited; a declined or failed
        // one must leave the list empty.
        EXPECT_EQ(result.updatedUnitIds, c.kind == Kind::credited ? units : QList<QString>());
        EXPECT_EQ(clock->waits, c.waits);
        // A wait comes before every post except the first, so there is one more post than there
        // are waits.
        EXPECT_EQ(plan->requests.size(), c.waits.size() + 1);
        EXPECT_TRUE(std::holds_alternative<PlanQuizComplete>(plan->requests.first().second.activity));
        const auto failed = log.of(QStringLiteral("quiz.adhoc-credit.failed"));
        // A failure is logged once however many tries it took, and a refusal that counts as
        // declined is not logged. This has to be an ASSERT, because the lines below read the first
        // entry.
        ASSERT_EQ(failed.size(), c.logged);
        if (c.logged) {
            EXPECT_TRUE(failed[0].startsWith(QStringLiteral("WARN ")) &&
                        failed[0].contains(QStringLiteral("activityId=set-1:quiz-1:s1")) &&
                        failed[0].contains(QStringLiteral("quizId=quiz-1")) &&
                        failed[0].contains(QStringLiteral("setId=set-1")))
                << failed[0].toStdString();
        }
    }
}

TEST(AdHocQuizCreditPoster, AReportWithoutQuizLogsNil)
{
    ensureCoreApplication();
    FeatureLogEntries log;
    auto plan = std::make_shared<ActivityPlan>();
    plan->outcomes = {error(HttpFailure(500))};
    PlanQuizComplete report;
    report.activityId = QStringLiteral("a");
    // No delays are passed here, so the poster uses its default ones. A 500 is not retried, so the
    // single outcome is used once and leaves one log entry.
    AdHocQuizCreditPoster(plan, std::make_shared<InstantClock>()).post(QStringLiteral("set-1"), report);
    const auto failed = log.of(QStringLiteral("quiz.adhoc-credit.failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(QStringLiteral("quizId=nil")));
}

} // namespace
