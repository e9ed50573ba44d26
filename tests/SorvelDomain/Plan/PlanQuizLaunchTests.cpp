/*
 * Pins the rules that decide whether tapping a plan task may open its quiz directly, and how a
 * refused launch is read. The policy functions work on values passed in, so the tests start from
 * one task that meets every condition and change a field at a time. Direct launches need more than
 * a released offer does, and both are checked for plan tasks as well as for dashboard launches.
 * The last part feeds errors with different statuses and bodies to the refusal checks, which read
 * the same three body fields.
 */
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Plan/PlanQuizLaunchPolicy.h"
#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"
#include "PlanFixtures.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace sorvel;
using namespace sorvel::testing;
namespace Policy = PlanQuizLaunchPolicy;

namespace {

SubjectPlanTask task()
{
    return json::decodeBytes<SubjectPlanTask>(minimalTaskJson);
}

// A task that opens its quiz at once when tapped as "t1".
SubjectPlanTask directQuizTask()
{
    SubjectPlanTask quiz = task();
    quiz.workKey = "wk/1";
    // The spaces, tab and newline around the ids and the offer are deliberate: results must come
    // back trimmed. The tab and state values have no padding because those are compared exactly.
    quiz.deepLink = PlanTaskDeepLink{.tab = "quizzes", .quizId = " q1 ", .artifactSpecHash = "h"};
    quiz.admission = PlannerActivityOffer{.state = "released", .activityId = "\tact\n", .offer = " tok "};
    return quiz;
}

using HomeLaunch = PlannerHomeTaskLaunch;

// A failed HTTP exchange as the plan repository throws it.
struct HttpFailure : Error, HTTPResponseProviding {
    // Status and body are both optional so that a case can leave out either one.
    HttpFailure(std::optional<qint64> status, std::optional<QByteArray> body)
        : Error(QStringLiteral("HTTP failure")), status(status), body(std::move(body))
    {
    }
    std::optional<qint64> httpStatusCode() const override { return status; }
    std::optional<QByteArray> httpResponseBody() const override { return body; }
    std::optional<qint64> status;
    std::optional<QByteArray> body;
};

// Reports only a status, no body.
struct StatusOnly : Error, HTTPStatusProviding {
    StatusOnly() : Error(QStringLiteral("status only")) {}
    std::optional<qint64> httpStatusCode() const override { return 409; }
};

} // namespace

TEST(PlanQuizLaunchRequest, RoundTripsAndComparesTheTapInstant)
{
    // Already in the form in which tasks are written, so it can stand on both sides of a round
    // trip. The local name hides the helper function task() in this test.
    const QByteArray task = minimalTaskJson;
    // Null and unknown keys leave an empty request, since neither member is required. An offered
    // task that is present must be complete, however, and the failure path leads into it.
    expectRoundTrips<PlanQuizLaunchRequest>({
        {"{}", "{}"},
        {R"({"offeredTask":)" + task + "}", R"({"offeredTask":)" + task + "}"},
        {R"({"offeredTask":)" + task + R"(,"tappedAt":"2025-03-04T08:00:00.250Z"})",
         R"({"offeredTask":)" + task + R"(,"tappedAt":"2025-03-04T08:00:00.250Z"})"},
        {R"({"offeredTask":null,"tappedAt":null,"planTaskId":"t1"})", "{}"},
        {R"({"offeredTask":{}})", "fails at offeredTask.id"},
        {R"({"tappedAt":"yesterday"})", "fails at tappedAt"},
    });

    const PlanQuizLaunchRequest withTask{.offeredTask = directQuizTask()};
    EXPECT_EQ(json::decode<PlanQuizLaunchRequest>(withTask.toJson()), withTask);
    // This is 2025-03-04T08:00:00.250Z, the instant used in the JSON above; the milliseconds show
    // that fractions of a second survive encoding.
    const QDateTime tap = QDateTime::fromMSecsSinceEpoch(1741075200250, Qt::UTC);
    PlanQuizLaunchRequest tapped = withTask;
    tapped.tappedAt = tap;
    EXPECT_EQ(json::decode<PlanQuizLaunchRequest>(tapped.toJson()), tapped);
    PlanQuizLaunchRequest later = tapped;
    later.tappedAt = tap.addMSecs(1);
    // One millisecond is enough to make two taps different.
    EXPECT_NE(tapped, later);
    EXPECT_NE(PlanQuizLaunchRequest{.tappedAt = tap}, tapped) << "an absent task differs from any task";
    // The same instant in another zone is the same tap.
    PlanQuizLaunchRequest elsewhere = tapped;
    // An offset of 3600 seconds writes the instant as 09:00:00.250+01:00. Equality and hash must
    // both follow the instant, or equal requests would land in different hash buckets.
    elsewhere.tappedAt = tap.toOffsetFromUtc(3600);
    EXPECT_EQ(elsewhere, tapped);
    EXPECT_EQ(qHash(elsewhere), qHash(tapped));
}

TEST(PlanQuizLaunchPolicy, DecideTakesEveryConditionInTurn)
{
    using Change = std::function<void(SubjectPlanTask&)>;
    const Policy::DirectLaunch launch{"q1", "tok", "act"};
    // Each row either varies the tapped id or breaks one condition of an otherwise valid task, so
    // a failure names the condition at fault. Ids and offers are trimmed, and blank ones count as
    // missing, while tab and state must match exactly, so "quizzes " and "Released" are refused.
    const struct {
        const char* name;
        std::optional<QString> tappedId;
        Change change;
        std::optional<Policy::DirectLaunch> result;
    } cases[] = {
        {"every condition holds; results trimmed", "t1", {}, launch},
        {"tapped by work key", "wk/1", {}, launch},
        {"tapped id trimmed", "  t1\n", {}, launch},
        {"tapped id percent-encoded", "wk%2F1", {}, launch},
        {"another task", "t2", {}, std::nullopt},
        {"blank tapped id", " ", {}, std::nullopt},
        {"no tapped id", std::nullopt, {}, std::nullopt},
        {"done", "t1", [](auto& t) { t.status = PlanTaskStatus::fromRawText("done"); }, std::nullopt},
        {"skipped", "t1", [](auto& t) { t.status = PlanTaskStatus::fromRawText("skipped"); }, std::nullopt},
        {"no deep link", "t1", [](auto& t) { t.deepLink.reset(); }, std::nullopt},
        {"no tab", "t1", [](auto& t) { t.deepLink->tab.reset(); }, std::nullopt},
        {"tab in other case", "t1", [](auto& t) { t.deepLink->tab = "Quizzes"; }, std::nullopt},
        {"tab not trimmed", "t1", [](auto& t) { t.deepLink->tab = "quizzes "; }, std::nullopt},
        {"blank quiz id", "t1", [](auto& t) { t.deepLink->quizId = " "; }, std::nullopt},
        {"no artifact spec hash", "t1", [](auto& t) { t.deepLink->artifactSpecHash.reset(); }, std::nullopt},
        {"blank artifact spec hash", "t1", [](auto& t) { t.deepLink->artifactSpecHash = "\n"; }, std::nullopt},
        {"no admission", "t1", [](auto& t) { t.admission.reset(); }, std::nullopt},
        {"offer not released", "t1", [](auto& t) { t.admission->state = "pending"; }, std::nullopt},
        {"state not trimmed", "t1", [](auto& t) { t.admission->state = "released "; }, std::nullopt},
        {"state in other case", "t1", [](auto& t) { t.admission->state = "Released"; }, std::nullopt},
        {"blank offer", "t1", [](auto& t) { t.admission->offer = "  "; }, std::nullopt},
        {"no activity id", "t1", [](auto& t) { t.admission->activityId.reset(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh task for each row keeps one row's change out of the next.
        SubjectPlanTask quiz = directQuizTask();
        // Rows with {} hold an empty std::function, and calling that would throw.
        if (c.change)
            c.change(quiz);
        EXPECT_EQ(Policy::decide(quiz, c.tappedId), c.result);
    }
}

TEST(PlanQuizLaunchPolicy, TappedIdsMatchUpToThreePercentDecodings)
{
    SubjectPlanTask quiz = directQuizTask();
    quiz.id = "a b";
    QString encoded = quiz.id;
    // Each pass encodes the last result again: "a b" becomes "a%20b", then "a%2520b", then
    // "a%252520b". The third form takes three decodings to get back to the id and still matches;
    // the fourth would take one more than the policy tries.
    for (int times = 1; times <= 4; ++times) {
        encoded = QString::fromUtf8(QUrl::toPercentEncoding(encoded));
        SCOPED_TRACE(times);
        EXPECT_EQ(Policy::decide(quiz, encoded).has_value(), times <= 3);
    }
    // A form that cannot be decoded ends the keys: "%zz" is kept as it is.
    quiz.id = "%zz";
    // The id must match in its raw form even though decoding gets nowhere with it.
    EXPECT_TRUE(Policy::decide(quiz, QString("%zz")));
}

TEST(PlanQuizLaunchPolicy, ReleasedOffersAndQuizIds)
{
    const PlannerActivityOffer released{.state = "released", .activityId = " act ", .offer = " tok "};
    const Policy::ReleasedOffer offer{"tok", "act"};
    EXPECT_EQ(Policy::releasedOffer(released), offer);
    EXPECT_EQ(Policy::releasedOffer(std::nullopt), std::nullopt);
    // The fields are state, activity id and offer, in that order. The first two rows fail on the
    // spelling of the state, the others on a missing activity id and a blank offer.
    const PlannerActivityOffer unreleased[] = {
        {"released ", "a", "t"}, {"RELEASED", "a", "t"}, {"released", std::nullopt, "t"}, {"released", "a", " "}};
    for (const PlannerActivityOffer& o : unreleased) {
        SCOPED_TRACE(o.state.toStdString());
        EXPECT_EQ(Policy::releasedOffer(o), std::nullopt);
    }

    // No expected id, or a blank one, conflicts with nothing, but once an id is expected a blank
    // actual id does conflict. Both sides are trimmed and case counts. The last row spells the
    // same word with a single accented letter and with a letter plus combining accent, and the two
    // must be equal.
    const struct {
        std::optional<QString> expected;
        QString quizId;
        bool conflicts;
    } quizIds[] = {
        {std::nullopt, "", false}, {" ", "q", false}, {"q1", "", true}, {"q1", "  ", true},
        {"q1", " q1\n", false},    {"q1", "q2", true}, {"q1", "Q1", true},
        {"caf\u00e9", "cafe\u0301", false},
    };
    for (const auto& c : quizIds) {
        SCOPED_TRACE(c.quizId.toStdString());
        EXPECT_EQ(Policy::quizIdConflicts(c.expected, c.quizId), c.conflicts);
    }

    // A task without an artifact spec hash opens no direct launch, but its offer still admits the quiz.
    SubjectPlanTask quiz = directQuizTask();
    quiz.deepLink->artifactSpecHash.reset();
    EXPECT_EQ(Policy::decide(quiz, QString("t1")), std::nullopt);
    EXPECT_EQ(Policy::releasedOfferForQuiz(quiz, "q1"), (Policy::ReleasedOffer{"tok", "act"}));
    EXPECT_EQ(Policy::releasedOfferForQuiz(quiz, "q2"), std::nullopt);
    quiz.deepLink.reset();
    // Without a deep link the task expects no particular quiz, so its offer holds for whichever id
    // is asked about.
    EXPECT_EQ(Policy::releasedOfferForQuiz(quiz, "any"), (Policy::ReleasedOffer{"tok", "act"}));
}

TEST(PlanQuizLaunchPolicy, DashboardLaunchesStandForReleasedOffers)
{
    // The values are activity id, offer, quiz id and artifact hash, in that order, padded to show
    // that the results are trimmed.
    const HomeLaunch home{" act ", " tok ", " q1 ", "h"};
    EXPECT_EQ(Policy::decideDashboardLaunch(home), (Policy::DirectLaunch{"q1", "tok", "act"}));
    EXPECT_EQ(Policy::dashboardReleasedOffer(home), (Policy::ReleasedOffer{"tok", "act"}));
    EXPECT_EQ(Policy::dashboardReleasedOfferForQuiz(home, "q1"), (Policy::ReleasedOffer{"tok", "act"}));
    EXPECT_EQ(Policy::dashboardReleasedOfferForQuiz(home, "q2"), std::nullopt);

    // The two flags separate the requirements: a missing hash or blank quiz id rules out only the
    // direct launch, while a blank offer or activity id rules out the released offer as well.
    const struct {
        const char* name;
        HomeLaunch launch;
        bool direct;
        bool released;
    } cases[] = {
        {"spaces for artifact hash", {"act", "tok", "q1", "   "}, false, true},
        {"no artifact hash", {"act", "tok", "q1", std::nullopt}, false, true},
        {"blank quiz id", {"act", "tok", " ", "h"}, false, true},
        {"blank offer", {"act", "", "q1", "h"}, false, false},
        {"blank activity", {"\n", "tok", "q1", "h"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::decideDashboardLaunch(c.launch).has_value(), c.direct);
        EXPECT_EQ(Policy::dashboardReleasedOffer(c.launch).has_value(), c.released);
    }
    // A blank quiz id on the launch expects none, so any quiz id is accepted.
    EXPECT_TRUE(Policy::dashboardReleasedOfferForQuiz(HomeLaunch{"act", "tok", "", "h"}, "q9"));
}

TEST(PlanQuizLaunchPolicy, TaskIsCurrentUnderTheTappedGenerationAndQuiz)
{
    SubjectPlanTask quiz = directQuizTask();
    // Without a tapped generation any observed one will do. A missing observed generation counts
    // as 0, so it matches a tap at 0 but not one at 3. The quiz id must match too, and a blank one
    // fails while the task's link names a quiz.
    const struct {
        std::optional<qint64> tapped;
        std::optional<qint64> observed;
        QString quizId;
        bool current;
    } cases[] = {
        {std::nullopt, 0, "q1", true}, {std::nullopt, std::nullopt, "q1", true}, {0, std::nullopt, "q1", true},
        {3, std::nullopt, "q1", false}, {3, 3, "q1", true},  {3, 4, "q1", false},
        {3, 3, "q2", false},            {3, 3, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quizId.toStdString());
        quiz.observedProgressResetGeneration = c.observed;
        EXPECT_EQ(Policy::isTaskCurrent(c.tapped, c.quizId, quiz), c.current);
    }
    quiz.deepLink.reset();
    // The loop's last row left the observed generation at 3, so the generations agree and only the
    // quiz rule is tested.
    EXPECT_TRUE(Policy::isTaskCurrent(3, "", quiz)) << "no deep-link quiz id expects none";
}

TEST(PlanQuizLaunchPolicy, RefusalsByStatusAndBody)
{
    // Refresh needs status 409 with either the input-stale code or the exact refresh action, and
    // the epoch-stale code overrides that action. A stale revision is recognized under 409 and
    // 410, and there the action does not add a refresh. One field of the wrong type voids the
    // whole body, so {"code":409} hides a valid reason beside it, whereas null fields and unknown
    // keys do no harm.
    const struct {
        const char* name;
        std::optional<qint64> status;
        std::optional<QByteArray> body;
        bool refresh;
        bool artifactNotReady;
        bool sliceMissing;
        bool mismatch;
        bool stale;
    } cases[] = {
        {"input stale", 409, R"({"code":"admission_input_stale"})", true, false, false, false, false},
        {"epoch stale beats the action", 409, R"({"code":"admission_epoch_stale","action":"refresh_plan"})", false,
         false, false, false, false},
        {"refresh action, no code", 409, R"({"action":"refresh_plan"})", true, false, false, false, false},
        {"refresh action, other code", 409, R"({"code":"x","action":"refresh_plan"})", true, false, false, false,
         false},
        {"other action", 409, R"({"action":"Refresh_plan"})", false, false, false, false, false},
        {"artifact not ready", 409, R"({"reason":"assessment_artifact_not_ready"})", false, true, false, false, false},
        {"slice lineage", 409, R"({"reason":"question_slice_lineage_missing"})", false, false, true, false, false},
        {"quiz task mismatch", 409, R"({"reason":"quiz_task_mismatch"})", false, false, false, true, false},
        {"mismatch needs 409", 410, R"({"reason":"quiz_task_mismatch"})", false, false, false, false, false},
        {"stale under 409", 409, R"({"code":"stale-revision"})", false, false, false, false, true},
        {"stale under 410", 410, R"({"code":"stale-revision","action":"refresh_plan"})", false, false, false, false,
         true},
        {"refresh needs 409", 410, R"({"code":"admission_input_stale"})", false, false, false, false, false},
        {"other status", 400, R"({"code":"stale-revision","reason":"quiz_task_mismatch"})", false, false, false,
         false, false},
        {"no status", std::nullopt, R"({"code":"stale-revision"})", false, false, false, false, false},
        {"no body", 409, std::nullopt, false, false, false, false, false},
        {"not JSON", 409, "<html>conflict</html>", false, false, false, false, false},
        {"not an object", 409, R"(["stale-revision"])", false, false, false, false, false},
        {"numeric code spoils the body", 409, R"({"code":409,"reason":"quiz_task_mismatch"})", false, false, false,
         false, false},
        {"no keys", 409, "{}", false, false, false, false, false},
        {"nulls", 409, R"({"code":null,"action":null,"reason":"quiz_task_mismatch","extra":1})", false, false, false,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row runs through all five checks, so a body that one check claims by mistake shows
        // up even when the intended check is right.
        const HttpFailure error(c.status, c.body);
        EXPECT_EQ(Policy::requiresPlanRefresh(error), c.refresh);
        EXPECT_EQ(Policy::isArtifactNotReady(error), c.artifactNotReady);
        EXPECT_EQ(Policy::isQuestionSliceLineageMissing(error), c.sliceMissing);
        EXPECT_EQ(Policy::isQuizTaskMismatch(error), c.mismatch);
        EXPECT_EQ(Policy::isStaleRevision(error), c.stale);
    }

    // The second argument lists the accepted statuses. The array under "x" is ignored because the
    // type matters only for the three known fields.
    EXPECT_EQ(Policy::readRefusal(HttpFailure(409, R"({"code":"c","action":"a","reason":"r","x":[]})"), {409}),
              (Policy::Refusal{"c", "a", "r"}));
    // A readable body without known keys gives an empty refusal, which is different from no
    // refusal at all, the result when the status is not in the accepted set.
    EXPECT_EQ(Policy::readRefusal(HttpFailure(409, "{}"), {409}), Policy::Refusal{});
    EXPECT_EQ(Policy::readRefusal(HttpFailure(409, "{}"), {410}), std::nullopt);
    // Errors that are not HTTP failures with a body give no refusal.
    EXPECT_EQ(Policy::readRefusal(StatusOnly(), {409}), std::nullopt);
    // The checks also take errors unrelated to HTTP, including plain standard exceptions, and
    // answer false instead of throwing.
    EXPECT_FALSE(Policy::isStaleRevision(Error(QStringLiteral("offline"))));
    EXPECT_FALSE(Policy::requiresPlanRefresh(std::runtime_error("boom")));
}
