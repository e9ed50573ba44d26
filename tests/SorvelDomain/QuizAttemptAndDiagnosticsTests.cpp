/*
 * Checks small domain types around quiz attempts, plan read errors and launch diagnostics: what
 * JSON they accept, how they compare and who receives a report. The quiz tests decode text and
 * compare the result or expect a DecodingError. LaunchTrace keeps its state for the whole process,
 * so its measured launches run in child processes that print what they saw and answer with an exit
 * status. Receivers and message handlers have to be in place before LaunchTrace::begin, because
 * begin already takes a time and opens the signpost intervals.
 */
#include "SorvelDomain/Diagnostics/DiagnosticSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Diagnostics/Signposts.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {
// A decoding failure leaves here as the DecodingError thrown by decodeBytes, which the
// EXPECT_THROW checks below rely on.
QuizAttemptRecord record(const char* text)
{
    return json::decodeBytes<QuizAttemptRecord>(QByteArray(text));
}
} // namespace

TEST(QuizAttemptRecord, FlatObjectWithLenientSealAndStartTime)
{
    // No key is required, so an empty object gives the default record. The next check shows the
    // reverse: unset fields are left out on writing.
    EXPECT_EQ(record("{}"), QuizAttemptRecord{});
    EXPECT_EQ(json::toCompactJson(QuizAttemptRecord{}.toJson()), QByteArray("{}"));

    // The cursor's keys sit beside revision in one flat object. baseRevision and commandId are
    // supplied to prove that the record ignores them.
    const QuizAttemptRecord r = record(R"({"revision":3,"value":"completed","sessionId":"s","baseRevision":7,
        "commandId":"c","startTime":12.9,"completionSeal":{"quizId":"q"}})");
    EXPECT_EQ(r.revision, 3);
    EXPECT_EQ(r.cursor.value, "completed");
    EXPECT_EQ(r.cursor.sessionId, "s");
    EXPECT_FALSE(r.cursor.baseRevision || r.cursor.commandId);
    // A fractional start time is cut toward zero: 12.9 gives 12, and -2.5 below gives -2, where
    // rounding down would give -3.
    EXPECT_EQ(r.cursor.startTime, 12);
    EXPECT_FALSE(r.completionSeal); // a seal without "id" is dropped, not fatal
    EXPECT_EQ(record(R"({"startTime":-2.5})").cursor.startTime, -2);
    EXPECT_FALSE(record(R"({"startTime":"12"})").cursor.startTime);
    EXPECT_EQ(record(R"({"completionSeal":{"id":"x"}})").completionSeal->id, "x");

    // Leniency ends at the seal and the start time. A quoted revision throws, and one number among
    // the question ids fails the whole list instead of being skipped.
    EXPECT_THROW(record(R"({"revision":"3"})"), DecodingError);
    EXPECT_THROW(record(R"({"questionOrderIds":["a",1]})"), DecodingError);

    // Writing leaves baseRevision out even when it is set in memory. r has none, so its own round
    // trip comes back equal.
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
    // An unknown state throws just as a missing one does; neither falls back to a default.
    EXPECT_THROW(json::decodeBytes<QuizAttemptConflict>(R"({"state":"Conflict"})"), DecodingError);
}

TEST(SubjectPlanReadError, CasesEqualityAndText)
{
    EXPECT_EQ(SubjectPlanReadError::refreshing(std::nullopt, std::nullopt).description(), "Your plan is refreshing.");
    EXPECT_EQ(SubjectPlanReadError::notConfigured().description(), "Add an exam date to set up your plan.");
    // The retry delay takes part in equality, so 1500 and no delay are different errors although
    // both are refreshing.
    EXPECT_FALSE(SubjectPlanReadError::refreshing(1500, std::nullopt) == SubjectPlanReadError::refreshing(std::nullopt, std::nullopt));
    EXPECT_EQ(SubjectPlanReadError::refreshing(1500, 2), SubjectPlanReadError::refreshing(1500, 2));
    // Equal errors must hash alike, or a QHash or QSet could miss an entry it holds.
    EXPECT_EQ(qHash(SubjectPlanReadError::refreshing(1500, 2)), qHash(SubjectPlanReadError::refreshing(1500, 2)));
    EXPECT_FALSE(SubjectPlanReadError::notConfigured().retryAfterMilliseconds());
    EXPECT_FALSE(SubjectPlanReadError::notConfigured().isRefreshing());
    EXPECT_TRUE(SubjectPlanReadError::refreshing(std::nullopt, std::nullopt).isRefreshing());
    EXPECT_EQ(SubjectPlanReadError::refreshing(1500, 2).retryAfterMilliseconds(), 1500);
}

TEST(DiagnosticSink, TicketedClearLeavesANewerReceiver)
{
    DiagnosticSink<int> sink;
    // deliver returns whether a receiver took the value. Nothing is kept for later: this 1 is
    // missing from both sums below.
    EXPECT_FALSE(sink.deliver(1));
    int first = 0, second = 0;
    const quint64 a = sink.install([&](const int& v) { first += v; });
    EXPECT_TRUE(sink.deliver(2));
    const quint64 b = sink.install([&](const int& v) { second += v; });
    // The second install replaced the first receiver, so ticket a is stale and its clear is
    // refused. A late cleanup by an earlier owner thus cannot remove the newer receiver, and the 3
    // reaches only second.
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
    // Reading has a side effect: the time moves on by 10 ms before it is returned, so the first
    // read gives 110 and the next 120. An unknown uptime returns early and leaves the time alone.
    // The expected values therefore also count how often LaunchTrace reads the clock.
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
    // From here the uptime cannot be read, so home is recorded as -1 rather than left out. home
    // also sends the report, so the homeCached after it adds nothing.
    uptime->known = false;
    LaunchTrace::mark(LaunchTrace::Milestone::home);
    LaunchTrace::mark(LaunchTrace::Milestone::homeCached);
    ASSERT_EQ(reports.size(), 1);
    // The second begin reads the time too (before it finds the trace begun).
    EXPECT_EQ(reports[0].ms, (QMap<QString, qint64>{{"init", 110}, {"firstResponse", 130}, {"home", -1}}));
    // The receiver holds the list by reference, so it has to go before the list leaves scope.
    LaunchTrace::sink().clear();
    LaunchTrace::setProcessUptime(nullptr);
}

namespace {

// The trace is one per process, so each launch runs in a process of its own: the test program is
// started again for it and reports through its exit status.
struct Launch {
    const char* name;
    std::function<void()> steps;
    std::optional<QMap<QString, qint64>> reported; // nothing: no report
    // Compared only when a report is expected.
    bool prewarmed = false;
    const char* prewarm = nullptr;                  // "ActivePrewarm", when set
};

[[noreturn]] void runLaunch(const Launch& launch)
{
    // The child inherits the environment of the test run, so the variable is removed when the
    // launch sets none. A value from outside could otherwise change the prewarmed flag.
    if (launch.prewarm)
        qputenv("ActivePrewarm", launch.prewarm);
    else
        qunsetenv("ActivePrewarm");
    LaunchTrace::setProcessUptime(std::make_shared<SteppedUptime>());
    QList<LaunchTrace::Report> reports;
    LaunchTrace::sink().install([&](const LaunchTrace::Report& report) { reports.append(report); });
    launch.steps();
    // The whole list is compared, so a second report fails as surely as a wrong time, and a
    // suppressed launch fails on any report.
    const QList<LaunchTrace::Report> expected =
        launch.reported ? QList<LaunchTrace::Report>{{*launch.reported, launch.prewarmed}} : QList<LaunchTrace::Report>{};
    if (reports != expected) {
        for (const LaunchTrace::Report& report : reports) {
            for (auto it = report.ms.cbegin(); it != report.ms.cend(); ++it)
                std::fprintf(stderr, "%s=%lld ", qPrintable(it.key()), static_cast<long long>(it.value()));
            std::fprintf(stderr, "prewarmed=%d\n", report.prewarmed);
        }
        // _Exit skips destructors and exit handlers, so no teardown can alter the status.
        std::_Exit(1);
    }
    std::_Exit(0);
}

using M = LaunchTrace::Milestone;
void mark(std::initializer_list<M> milestones)
{
    for (const M milestone : milestones)
        LaunchTrace::mark(milestone);
}

} // namespace

TEST(LaunchTrace, OneMeasuredLaunchPerProcess)
{
    // The threadsafe style starts the program afresh for each child. A plain fork would inherit a
    // trace that OneReportPerProcess may already have begun.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each read of the uptime moves it on by 10 ms from 100 ms.
    const Launch launches[] = {
        {"begun twice", [] { LaunchTrace::begin(); LaunchTrace::begin(); mark({M::home}); },
         QMap<QString, qint64>{{"init", 110}, {"home", 130}}},
        {"first marks only",
         [] { LaunchTrace::begin(); mark({M::firstResponse, M::firstResponse, M::firstResponse, M::homeCached, M::home, M::home}); },
         QMap<QString, qint64>{{"init", 110}, {"firstResponse", 120}, {"homeCached", 130}, {"home", 140}}},
        {"home before its cached form", [] { LaunchTrace::begin(); mark({M::home, M::homeCached}); },
         QMap<QString, qint64>{{"init", 110}, {"home", 120}}},
        {"marks before the trace began", [] { mark({M::home}); LaunchTrace::begin(); mark({M::home}); },
         QMap<QString, qint64>{{"init", 110}, {"home", 120}}},
        {"report suppressed", [] { LaunchTrace::begin(); LaunchTrace::suppressReport(); mark({M::firstResponse, M::home}); },
         std::nullopt},
        {"prewarmed", [] { LaunchTrace::begin(); mark({M::home}); }, QMap<QString, qint64>{{"init", 110}, {"home", 120}},
         true, "1"},
        {"prewarm flag not 1", [] { LaunchTrace::begin(); mark({M::home}); },
         QMap<QString, qint64>{{"init", 110}, {"home", 120}}, false, "0"},
    };
    for (const Launch& launch : launches) {
        // All launches share one check, so the name tells which of them failed.
        SCOPED_TRACE(launch.name);
        EXPECT_EXIT(runLaunch(launch), ::testing::ExitedWithCode(0), "");
    }
}

namespace {
// A Qt message handler is a plain function that cannot capture, so the lines are gathered in a
// global.
QStringList signpostLines;
void keepSignpost(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // QByteArray compares the text of the category, not its address. Messages of other categories
    // are dropped while this handler is installed.
    if (QByteArray(context.category) == "app.sorvel.desktop.signposts")
        signpostLines.append(message);
}

[[noreturn]] void runSignposts()
{
    // The category is off by default, so the rule must be set before begin writes its first line.
    QLoggingCategory::setFilterRules(QStringLiteral("app.sorvel.desktop.signposts.debug=true"));
    qInstallMessageHandler(keepSignpost);
    LaunchTrace::begin();
    mark({M::homeCached, M::home, M::home});
    qInstallMessageHandler(nullptr);
    // begin opens all four intervals at once. auth and firstResponse are not marked here and stay
    // open, and the second home adds no further end.
    const QStringList expected{"begin launch.auth", "begin launch.firstResponse", "begin launch.homeCached",
                               "begin launch.home", "end launch.homeCached", "end launch.home"};
    QStringList names;
    for (const QString& line : signpostLines)
        names.append(line.section(u' ', 0, 1));
    // An interval ends under the id it began with.
    const auto id = [](qsizetype i) { return signpostLines.value(i).section(u' ', 2); };
    // Entries 2 and 4 open and close homeCached, 3 and 5 home. The two ids must also differ, or
    // one id shared by both intervals would pass.
    const bool sameIds = signpostLines.size() == 6 && id(4) == id(2) && id(5) == id(3) && id(2) != id(3);
    std::fprintf(stderr, "%s\n", qPrintable(signpostLines.join(u'|')));
    std::_Exit(names == expected && sameIds ? 0 : 1);
}
} // namespace

TEST(LaunchTrace, EachMilestoneIsAnIntervalOnTheSignpostTimeline)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this check too, before runSignposts sets its rule.
    EXPECT_FALSE(Signposts::category().isDebugEnabled()) << "off unless a logging rule turns it on";
    EXPECT_EXIT(runSignposts(), ::testing::ExitedWithCode(0), "");
}
