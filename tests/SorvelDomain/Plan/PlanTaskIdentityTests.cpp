/*
 * Covers how task ids are matched and what depends on that matching: tasks, planned quiz contexts
 * and the decision whether a quiz link opens as part of the current plan. An id is trimmed and
 * percent-decoded step by step into a list of forms, and two ids match when their lists share a
 * form. Tasks and contexts can be matched through their work key as well as their task id. The
 * remaining tests check strict decoding of the quiz context and weak topic records.
 */
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Plan/PlannedQuizContext.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace plan_task_identity_tests {

using sorvel::testing::expectRoundTrips;

namespace {

QList<QString> formsOf(const std::optional<QString>& text) { return PlanTaskIdentity::parse(text).forms(); }

SubjectPlanTask task(QString id, std::optional<QString> workKey = {})
{
    return {.id = std::move(id), .workKey = std::move(workKey), .status = PlanTaskStatus::of(PlanTaskStatusCase::todo)};
}

} // namespace

TEST(PlanTaskIdentity, ParsesTrimmedAndDecodedForms)
{
    // The forms are listed from the trimmed text to its last decoding. For "a%2520b" the first
    // decoding gives "a%20b" and the second "a b". A form that is blank after trimming is left
    // out, so "%20" keeps just its own text, while "%20abc" also gives "abc". A plus sign stays a
    // plus and is not read as a space.
    struct Case {
        std::optional<QString> text;
        QList<QString> forms;
    } cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {" \n\t", {}},
        {" t1\n", {"t1"}},
        {"a%2520b", {"a%2520b", "a%20b", "a b"}},
        {"100%", {"100%"}},
        {"%20", {"%20"}},
        {"%20abc", {"%20abc", "abc"}},
        {"a+b%2Bc", {"a+b%2Bc", "a+b+c"}},
        {"plan%2Ftask", {"plan%2Ftask", "plan/task"}},
        {"caf%C3%A9", {"caf%C3%A9", QString::fromUtf8("café")}},
        // Strict decoding: a bad escape, invalid UTF-8, an overlong form or a lone surrogate ends the list.
        {"a%2", {"a%2"}},
        {"a%zz", {"a%zz"}},
        {"a%FF", {"a%FF"}},
        {"a%C0%AF", {"a%C0%AF"}},
        {"a%ED%A0%80", {"a%ED%A0%80"}},
        {"a%C3", {"a%C3"}},
        // A decoded byte-order mark is content, not something to drop.
        {"%EF%BB%BFx", {"%EF%BB%BFx", QString(QChar(0xfeff)) + "x"}},
        // Encoded five times over: the text and three decodings.
        {"x%2525252520y", {"x%2525252520y", "x%25252520y", "x%252520y", "x%2520y"}},
    };
    for (const Case& c : cases) {
        // The trace tells an absent text from an empty one, which would otherwise look the same in
        // a failure message.
        SCOPED_TRACE(c.text.value_or("(absent)").toStdString());
        EXPECT_EQ(formsOf(c.text), c.forms);
    }
}

TEST(PlanTaskIdentity, MatchesThroughEncodingButNotAcrossCase)
{
    // In the second row one side decodes twice, from "plan%252Ftask" through "plan%2Ftask" to
    // "plan/task", and the other side is trimmed to the same form. Blank ids have no forms, so two
    // empty ids do not match.
    struct Case {
        QString a;
        QString b;
        bool match;
    } cases[] = {
        {"plan%2Ftask", "plan/task", true},
        {"plan%252Ftask", " plan/task ", true},
        {"Task-1", "task-1", false},
        {"", "", false},
        {" ", "t1", false},
        // Canonically equivalent texts are one key.
        {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"), true},
        {"caf%C3%A9", QString::fromUtf8("cafe\u0301"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        EXPECT_EQ(PlanTaskIdentity::idsMatch(c.a, c.b), c.match);
        // Matching must not depend on which side is the encoded one.
        EXPECT_EQ(PlanTaskIdentity::idsMatch(c.b, c.a), c.match);
    }
    EXPECT_TRUE(PlanTaskIdentity::isDisjoint({}, {}));

    const SubjectPlanTask t = task("t1", "wk%3A7");
    EXPECT_TRUE(t.matchesTaskId("wk:7"));
    EXPECT_TRUE(t.matchesTaskId("t1"));
    EXPECT_FALSE(t.matchesTaskId("t2"));
    // A task with a blank id and an empty work key has no keys, so a blank request cannot pick it.
    EXPECT_FALSE(task(" ", "").matchesTaskId(" "));
    // The id's forms come before those of the work key, and the decoded "wk:7" follows the encoded
    // text.
    EXPECT_EQ(t.identityKeys().forms(), (QList<QString>{"t1", "wk%3A7", "wk:7"}));
}

TEST(PlannedQuizContext, ReadsStrictlyAndClampsOnlyWhenBuilt)
{
    // The keys are already sorted, so this text is also its own expected output.
    const QByteArray base = R"({"artifactSpecHash":"h","pageIndices":[3,4],"quizId":"q1","requiredQuestionIds":["a"],)"
                            R"("setId":"s1","targetQuestionCount":-5,"taskId":"t1"})";
    // The base has a single closing brace, so replacing it appends keys at the end. In the second
    // row the null and the unknown key vanish, while the empty page list is kept and moves to its
    // sorted place before quizId.
    expectRoundTrips<PlannedQuizContext>({
        {base, base},
        {QByteArray(base).replace("}", R"(,"planTaskPageIndices":[],"runId":null,"x":1})"),
         QByteArray(base).replace(R"("quizId")", R"("planTaskPageIndices":[],"quizId")")},
        {QByteArray(base).replace(R"("pageIndices":[3,4],)", ""), "fails at pageIndices"},
        {QByteArray(base).replace(R"([3,4])", R"([3,"4"])"), "fails at pageIndices[1]"},
        {QByteArray(base).replace("}", R"(,"attachment":{"taskId":"t1"}})"), "fails at attachment.runId"},
    });
    const auto decoded = json::decodeBytes<PlannedQuizContext>(base);
    EXPECT_EQ(decoded.targetQuestionCount, -5);
    // An absent page list and an empty one are different values.
    EXPECT_NE(decoded, json::decodeBytes<PlannedQuizContext>(QByteArray(base).replace("}", R"(,"planTaskPageIndices":[]})")));

    // Building clamps the question count from -5 to 0, whereas decoding above kept -5. The work
    // key "wk%3A1" still matches in its decoded form.
    const auto built = PlannedQuizContext::make("s1", "t1", "wk%3A1", 3, {}, {}, {}, "h", "q1", -5, {}, {}, {}, {}, {});
    EXPECT_EQ(built.targetQuestionCount, 0);
    EXPECT_TRUE(built.matchesTaskId("wk:1"));
    EXPECT_FALSE(built.matchesTaskId("t2"));
}

TEST(SubjectPlanWeakTopic, ScoresAreOptionalNumbers)
{
    expectRoundTrips<SubjectPlanWeakTopic>({
        {R"({"mastery":null,"readiness":0.5,"title":"Osmosis","topicId":"k1"})",
         R"({"readiness":0.5,"title":"Osmosis","topicId":"k1"})"},
        {R"({"coverage":1,"title":"T","topicId":"k1"})", R"({"coverage":1,"title":"T","topicId":"k1"})"},
        {R"({"mastery":"0.5","title":"T","topicId":"k1"})", "fails at mastery"},
        {R"({"title":"T"})", "fails at topicId"},
    });
    // A missing score is not equal to a given one.
    EXPECT_NE((SubjectPlanWeakTopic{.topicId = "k", .title = "t", .mastery = 0.5}),
              (SubjectPlanWeakTopic{.topicId = "k", .title = "t"}));
}

TEST(PlannedQuizDeepLinkPolicy, OpensAsThePlanTaskOnlyWhenEverythingAgrees)
{
    using enum PlannedQuizDeepLinkDecision;
    // The planned link is deliberately untidy: padded tab and hash, and a quiz id that decodes to
    // "quiz-1". The first row passes only if these are normalised before comparison.
    SubjectPlanTask planned = task("t1", "wk:1");
    planned.launcher = SubjectPlanTaskLauncher{.kind = "generate_quiz"};
    planned.deepLink = PlanTaskDeepLink{.tab = " quizzes ", .quizId = "quiz%2D1", .artifactSpecHash = " h1 "};

    // The defaults describe a request that agrees with the plan, so a row states just what departs
    // from it. Rows are filled by position, so changing a late field means spelling out those
    // before it. A missing task id in the request or a missing hash on the quiz does not stop the
    // link from opening in the plan. A link without a hash falls back to standalone when the quiz
    // has both task id and hash, but not when the quiz has no task id.
    struct Case {
        const char* name;
        std::function<void(SubjectPlanTask&)> edit;
        bool belongs = true;
        std::optional<QString> requestTaskId = "wk%3A1";
        std::optional<QString> quizTaskId = "t1";
        std::optional<QString> quizHash = "h1";
        QString quizId = "quiz-1";
        PlannedQuizDeepLinkDecision decision = allowCurrentPlan;
    } cases[] = {
        {"everything agrees", {}},
        {"link not of the plan", {}, false, "wk%3A1", "t1", "h1", "quiz-1", allowStandalone},
        {"task done", [](auto& t) { t.status = PlanTaskStatus::of(PlanTaskStatusCase::done); }, true, "wk%3A1", "t1", "h1",
         "quiz-1", allowStandalone},
        {"unknown status", [](auto& t) { t.status = PlanTaskStatus::fromRawText("paused"); }, true, "wk%3A1", "t1", "h1",
         "quiz-1", allowStandalone},
        {"request names another task", {}, true, "t2", "t1", "h1", "quiz-1", allowStandalone},
        {"request without a task id uses the task's own", {}, true, std::nullopt},
        {"quiz of another task", {}, true, "t1", "t9", "h1", "quiz-1", allowStandalone},
        {"another launcher", [](auto& t) { t.launcher->kind = "open_reader"; }, true, "t1", "t1", "h1", "quiz-1",
         allowStandalone},
        {"no launcher", [](auto& t) { t.launcher.reset(); }, true, "t1", "t1", "h1", "quiz-1", allowStandalone},
        {"tab in another case", [](auto& t) { t.deepLink->tab = "Quizzes"; }, true, "t1", "t1", "h1", "quiz-1",
         allowStandalone},
        {"another quiz", {}, true, "t1", "t1", "h1", "quiz-2", allowStandalone},
        {"link without a quiz", [](auto& t) { t.deepLink->quizId.reset(); }, true, "t1", "t1", "h1", "quiz-1",
         allowStandalone},
        {"quiz without a hash", {}, true, "t1", "t1", std::nullopt},
        {"quiz hash but no task id", [](auto& t) { t.deepLink->artifactSpecHash.reset(); }, true, "t1", std::nullopt},
        {"link without a hash", [](auto& t) { t.deepLink->artifactSpecHash.reset(); }, true, "t1", "t1", "h1", "quiz-1",
         allowStandalone},
        {"another hash", [](auto& t) { t.deepLink->artifactSpecHash = "h2"; }, true, "t1", "t1", "h1", "quiz-1",
         allowStandalone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Edits work on a fresh copy, so one row cannot affect the next.
        SubjectPlanTask current = planned;
        // Calling an empty std::function would throw, and several rows have no edit.
        if (c.edit)
            c.edit(current);
        EXPECT_EQ(PlannedQuizDeepLinkPolicy::decide(c.belongs, c.requestTaskId, c.quizTaskId, c.quizHash, current,
                                                    c.quizId),
                  c.decision);
    }
    // Without a current task there is nothing to agree with, even though the other arguments fit.
    EXPECT_EQ(PlannedQuizDeepLinkPolicy::decide(true, "t1", "t1", "h1", std::nullopt, "quiz-1"), allowStandalone);
}

}  // namespace plan_task_identity_tests
