/*
 * Checks a plan task both as a strict JSON record and as the source of page ranges, quiz pages,
 * file hash and title. Most cases start from one minimal task: taskWith overrides keys in its
 * text, and taskWithSources decodes that text and swaps in source references. The lookups prefer
 * what the launcher says and fall back to the sources, but they differ in which launcher values
 * they accept, so each has its own table. Nested records get their own round-trip tests.
 */
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// The nine required keys and an empty source list, as the server writes them (sorted).
const QByteArray required = R"("cognitiveLevel":"knowledge","effortPoints":3,"id":"t1","kind":"read_section",)"
                            R"("planDate":"2025-03-04","recommendedMinutes":20,"sourceRefs":[],"status":"todo",)"
                            R"("subjectId":"s1","title":"Osmosis")";

// The required task with the given keys added or replaced, keys sorted as written.
QByteArray taskWith(const QByteArray& extra)
{
    // The braces are added here because required is only a member list. Merging parsed objects
    // replaces a key that is already there, where joining the texts would leave a duplicate. An
    // empty extra parses as {} and changes nothing.
    QJsonObject task = json::parseOrThrow("{" + required + "}").toObject();
    const QJsonObject changes = json::parseOrThrow("{" + extra + "}").toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        task.insert(it.key(), it.value());
    // QJsonObject writes its keys sorted, so the result can stand as expected output whatever
    // order extra was written in.
    return json::toCompactJson(task);
}

// Either end may be absent. A start alone, an end alone and a full pair are treated differently by
// the page lookups.
PlanTaskSourceRef pages(std::optional<qint64> start, std::optional<qint64> end)
{
    return {.kind = "document_section", .pageStart = start, .pageEnd = end};
}

// The sources are set after decoding, so odd ranges such as -2 to 5 reach the lookups without
// going through the JSON reader.
SubjectPlanTask taskWithSources(QList<PlanTaskSourceRef> sources)
{
    SubjectPlanTask task = json::decodeBytes<SubjectPlanTask>(taskWith(""));
    task.sourceRefs = std::move(sources);
    return task;
}

// The kind is a parameter because quizPageIndices obeys only one launcher kind, while pageRange
// takes indices from others too.
SubjectPlanTaskLauncher quizLauncher(QString kind, std::optional<QList<qint64>> indices, std::optional<qint64> page = {})
{
    return {.kind = std::move(kind), .page = page,
            .quizSettings = PlanTaskQuizLauncherSettings{.pageIndices = std::move(indices)}};
}

} // namespace

// Optional members that are present must be written even when false, as bonusTask is here.
// Vocabulary text is matched exactly, so "Done" stays an unknown status and is not turned into
// "done".
TEST(SubjectPlanTask, ReadsStrictlyAndWritesBackWhatItRead)
{
    const QByteArray full = taskWith(
        R"("admission":{"activityId":"a1","offer":"tok","state":"released"},"artifactStatus":"ready",)"
        R"("bonusTask":false,"completedAt":"2025-03-04T09:15:22Z",)"
        R"("completionRule":{"minAccuracy":0.7,"targetCount":8,"type":"quiz_accuracy"},)"
        R"("deepLink":{"quizId":"q1","tab":"quizzes"},"earnedEffortPoints":3,"focusId":"f1","isRevisit":true,)"
        R"("lane":"weak","launcher":{"kind":"generate_quiz"},"observedProgressResetGeneration":2,"planRevision":41,)"
        R"("readSlice":{"pageEnd":12,"pageStart":3,"unitId":"u1"},"selectionReason":"due","subtitle":"Ch. 2",)"
        R"("taskRevision":3,"workKey":"wk:1","workUnitId":"u1","workUnitType":"section")");
    expectRoundTrips<SubjectPlanTask>({
        {taskWith(""), taskWith("")},
        {full, full},
        // Null optionals read as absent and are left out; unknown keys are dropped.
        {taskWith(R"("deepLink":null,"launcher":null,"lane":null,"extra":{"a":1})"), taskWith("")},
        // Unknown vocabulary values keep their text.
        {R"({"cognitiveLevel":"synthesis","effortPoints":3,"id":"t1","kind":"timed_drill","lane":"bonus",)"
         R"("artifactStatus":"queued","planDate":"d","recommendedMinutes":20,"sourceRefs":[],"status":"Done",)"
         R"("subjectId":"s1","title":"T"})",
         R"({"artifactStatus":"queued","cognitiveLevel":"synthesis","effortPoints":3,"id":"t1","kind":"timed_drill",)"
         R"("lane":"bonus","planDate":"d","recommendedMinutes":20,"sourceRefs":[],"status":"Done","subjectId":"s1",)"
         R"("title":"T"})"},
        // Plain JSON types only: no quoted or fractional numbers, no non-string vocabulary values.
        {taskWith(R"("recommendedMinutes":"20")"), "fails at recommendedMinutes"},
        {taskWith(R"("effortPoints":2.5)"), "fails at effortPoints"},
        {taskWith(R"("lane":3)"), "fails at lane"},
        {taskWith(R"("bonusTask":"true")"), "fails at bonusTask"},
        {taskWith(R"("taskRevision":"3")"), "fails at taskRevision"},
        // A present nested record that fails fails the task.
        {taskWith(R"("admission":{})"), "fails at admission.state"},
        {taskWith(R"("completionRule":{"type":"x","targetCount":"8"})"), "fails at completionRule.targetCount"},
        {taskWith(R"("readSlice":{"pageStart":1})"), "fails at readSlice.pageEnd"},
        {taskWith(R"("launcher":{"page":1})"), "fails at launcher.kind"},
    });
    // Required keys and the source list.
    for (const char* key : {"id", "subjectId", "planDate", "title", "kind", "cognitiveLevel", "recommendedMinutes",
                            "effortPoints", "status", "sourceRefs"}) {
        SCOPED_TRACE(key);
        QJsonObject object = json::parseOrThrow(taskWith("")).toObject();
        // The object is complete before this removal, so a failure can only come from the key
        // under test.
        object.remove(QString::fromLatin1(key));
        EXPECT_EQ(roundTrip<SubjectPlanTask>(json::toCompactJson(object)), QByteArray("fails at ") + key);
        object.insert(QString::fromLatin1(key), QJsonValue::Null);
        // For a required key, null counts as missing and fails at the same path; for an optional
        // one it just reads as absent.
        EXPECT_EQ(roundTrip<SubjectPlanTask>(json::toCompactJson(object)), QByteArray("fails at ") + key);
    }
    // The index in the path is zero-based: the first reference has a kind and passes, the second
    // lacks it and is reported as [1].
    EXPECT_EQ(roundTrip<SubjectPlanTask>(taskWith(R"("sourceRefs":[{"kind":"topic"},{"pageStart":1}])")),
              "fails at sourceRefs[1].kind");
}

TEST(SubjectPlanTask, ComparesAndHashesEveryField)
{
    const auto a = json::decodeBytes<SubjectPlanTask>(taskWith(R"("kind":"timed_drill")"));
    auto b = a;
    // Both kinds are outside the known vocabulary, so comparing the parsed case alone would call
    // them equal; the raw text has to be compared and hashed too.
    b.kind = PlanTaskKind::fromRawText("timed_drill2");
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // Restoring b from a before each edit keeps the difference down to one field, so a failure
    // points at that field.
    b = a;
    b.completionRule = PlanTaskCompletionRule{.type = "x"};
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    b = a;
    b.lane = PlanTaskLane::fromRawText("new");
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // The enumerator ends in an underscore because new is a C++ keyword; the text it stands for is
    // plain "new".
    EXPECT_EQ(b.lane->value, PlanTaskLaneCase::new_);

    // A copy is a value: editing it never shows in the original.
    b = a;
    b.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    EXPECT_EQ(a.status.value, PlanTaskStatusCase::todo);

    // Offers and rules compare every field; "released" is matched exactly by its readers.
    const PlannerActivityOffer offer{.state = "released", .activityId = "a1", .offer = "x"};
    // Only the activity id is missing here, and only the offer text differs in the next check, so
    // each field is tested alone.
    EXPECT_NE(offer, (PlannerActivityOffer{.state = "released", .offer = "x"}));
    EXPECT_NE(offer, (PlannerActivityOffer{.state = "released", .activityId = "a1", .offer = "y"}));
    // A whole JSON number is accepted as a double and is not rescaled: 80 stays 80.0 and does not
    // become 0.8.
    EXPECT_EQ(json::decode<PlanTaskCompletionRule>(json::parseOrThrow(R"({"type":"t","minAccuracy":80})")).minAccuracy,
              80.0);
}

// Type checks are strict but there is no range check: a minimum word count of -1 is kept, while a
// target count of 8.5 is refused, not rounded.
TEST(PlanTaskCompletionRule, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    expectRoundTrips<PlanTaskCompletionRule>({
        {R"({"type":"quiz_accuracy"})", R"({"type":"quiz_accuracy"})"},
        {R"({"type":"t","targetCount":8,"minAccuracy":0.75,"minWordCount":-1})",
         R"({"minAccuracy":0.75,"minWordCount":-1,"targetCount":8,"type":"t"})"},
        // Any number is an accuracy; counts are whole numbers.
        {R"({"type":"t","minAccuracy":80})", R"({"minAccuracy":80,"type":"t"})"},
        {R"({"type":"t","targetCount":null,"minAccuracy":null,"words":3})", R"({"type":"t"})"},
        {R"({})", "fails at type"},
        {R"({"type":null})", "fails at type"},
        {R"({"type":3})", "fails at type"},
        {R"({"type":"t","targetCount":8.5})", "fails at targetCount"},
        {R"({"type":"t","minAccuracy":"0.8"})", "fails at minAccuracy"},
        {R"({"type":"t","minWordCount":"100"})", "fails at minWordCount"},
    });
}

// The state is carried untrimmed and with its case unchanged, so " Released " comes back as it was
// and does not equal "released". Unknown members such as expiresAt are dropped.
TEST(PlannerActivityOffer, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    expectRoundTrips<PlannerActivityOffer>({
        {R"({"state":"released"})", R"({"state":"released"})"},
        // Any state is carried; only the policy gives "released" a meaning.
        {R"({"state":" Released ","activityId":"a","offer":"tok"})",
         R"({"activityId":"a","offer":"tok","state":" Released "})"},
        {R"({"state":"held","activityId":null,"offer":null,"expiresAt":"x"})", R"({"state":"held"})"},
        {R"({"activityId":"a"})", "fails at state"},
        {R"({"state":null})", "fails at state"},
        {R"({"state":true})", "fails at state"},
        {R"({"state":"released","offer":{}})", "fails at offer"},
        {R"({"state":"released","activityId":7})", "fails at activityId"},
    });
}

// Sources are joined into one span that may cover gaps: 3 to 5 with 10 to 12 gives 3 to 12, pages
// 6 to 9 included. A start and an end may come from different sources. A negative start or a
// reversed pair gives no range at all.
TEST(SubjectPlanTask, PageRangesAndStartPage)
{
    struct Case {
        const char* name;
        QList<PlanTaskSourceRef> sources;
        std::optional<SubjectPlanTaskLauncher> launcher;
        // Depends on the sources alone, so it stays 3 to 5 even when launcher indices change the
        // overall range.
        std::optional<std::pair<qint64, qint64>> sourceRange;
        // Launcher indices, when not empty, replace the source range with their lowest and highest
        // value: 9, 4, -1 gives -1 to 9, with negatives let through.
        std::optional<std::pair<qint64, qint64>> range;
        // The launcher page comes first, then the start of the range. Page 0 is a real page, so
        // presence must be tested and not truth: with indices 9 and 4 the answer is 0, not 4.
        std::optional<qint64> startPage;
    } cases[] = {
        {"two sources", {pages(3, 5), pages(10, 12)}, {}, std::pair(3, 12), std::pair(3, 12), 3},
        {"starts without any end", {pages(3, {}), pages(8, {})}, {}, {}, {}, {}},
        {"an end on another source", {pages(3, {}), pages({}, 9)}, {}, std::pair(3, 9), std::pair(3, 9), 3},
        {"negative start", {pages(-2, 5)}, {}, {}, {}, {}},
        {"end before start", {pages(7, 4)}, {}, {}, {}, {}},
        {"no sources", {}, {}, {}, {}, {}},
        {"quiz indices of any launcher, unchecked", {pages(3, 5)}, quizLauncher("open_reader", QList<qint64>{9, 4, -1}),
         std::pair(3, 5), std::pair(-1, 9), -1},
        {"launcher page 0 wins", {pages(3, 5)}, quizLauncher("generate_quiz", QList<qint64>{9, 4}, 0), std::pair(3, 5),
         std::pair(4, 9), 0},
        {"empty indices fall back to the sources", {pages(3, 5)}, quizLauncher("generate_quiz", QList<qint64>{}),
         std::pair(3, 5), std::pair(3, 5), 3},
        {"launcher page without a range", {}, SubjectPlanTaskLauncher{.kind = "open_reader", .page = 7}, {}, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubjectPlanTask task = taskWithSources(c.sources);
        task.launcher = c.launcher;
        EXPECT_EQ(task.sourcePageRange(), c.sourceRange);
        EXPECT_EQ(task.pageRange(), c.range);
        EXPECT_EQ(task.startPage(), c.startPage);
    }
}

// Unlike pageRange, this returns a sorted list without duplicates or negatives, and uses launcher
// indices only for the exact kind "generate_quiz". If cleaning leaves nothing, as with a lone -4,
// the sources are used.
TEST(SubjectPlanTask, QuizPageIndices)
{
    struct Case {
        const char* name;
        QList<PlanTaskSourceRef> sources;
        std::optional<SubjectPlanTaskLauncher> launcher;
        // A start without an end adds one page, an end without a start adds none. A range from -3
        // to 2 is clipped to 0, 1, 2, but a lone start of -1 is dropped, not moved to 0.
        QList<qint64> pages;
    } cases[] = {
        {"quiz launcher indices, cleaned", {pages(20, 22)}, quizLauncher("generate_quiz", QList<qint64>{7, -1, 3, 7}),
         {3, 7}},
        {"nothing usable falls back to the sources", {pages(20, 21)}, quizLauncher("generate_quiz", QList<qint64>{-4}),
         {20, 21}},
        {"absent settings fall back", {pages(1, 1)}, SubjectPlanTaskLauncher{.kind = "generate_quiz"}, {1}},
        {"another launcher kind ignores its indices", {pages(5, 6)}, quizLauncher("Generate_quiz", QList<qint64>{1}),
         {5, 6}},
        {"negative start clipped, start-only source", {pages(-3, 2), pages(2, {})}, {}, {0, 1, 2}},
        {"end before start adds nothing", {pages(5, 4), pages({}, 9)}, {}, {}},
        {"overlapping and repeated sources", {pages(8, 10), pages(2, 3), pages(9, 12), pages(3, {})}, {},
         {2, 3, 8, 9, 10, 11, 12}},
        {"negative start only", {pages(-1, {})}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubjectPlanTask task = taskWithSources(c.sources);
        task.launcher = c.launcher;
        EXPECT_EQ(task.quizPageIndices(), c.pages);
    }

    // A malformed end page cannot make the list unbounded.
    const SubjectPlanTask huge = taskWithSources({pages(0, std::numeric_limits<qint64>::max()),
                                                  pages(std::numeric_limits<qint64>::max(), {})});
    // The list stops at 100000 entries, so pages 0 to 99999 fill it and the second source adds
    // nothing. Both sources reach the largest qint64, where a loop that steps past its end page
    // would overflow.
    const QList<qint64> capped = huge.quizPageIndices();
    EXPECT_EQ(capped.size(), 100000);
    EXPECT_EQ(capped.last(), 99999);
}

// Blank values are skipped and the rest trimmed. Hash and title are searched independently, so the
// hash can come from the third source while the title comes from the second.
TEST(SubjectPlanTask, PrimaryFileAndTitle)
{
    SubjectPlanTask task = taskWithSources({
        {.kind = "a", .sourceTitle = " \n"},
        {.kind = "b", .fileHash = " ", .sourceTitle = "  Cell biology "},
        {.kind = "c", .fileHash = " abc ", .sourceTitle = "Later"},
    });
    // A blank launcher hash must not end the search; only a non-blank one, like the later "\tl1 ",
    // outranks the sources.
    task.launcher = SubjectPlanTaskLauncher{.kind = "open_reader", .fileHash = "  "};
    task.deepLink = PlanTaskDeepLink{.fileHash = "link"};
    EXPECT_EQ(task.primaryFileHash(), "abc");
    EXPECT_EQ(task.primarySourceTitle(), "Cell biology");
    task.launcher->fileHash = "\tl1 ";
    EXPECT_EQ(task.primaryFileHash(), "l1");
    task.sourceRefs.clear();
    task.launcher.reset();
    // The deep link still holds a hash at this point, so an empty result shows that it is not used
    // as a fallback.
    EXPECT_EQ(task.primaryFileHash(), std::nullopt);
    EXPECT_EQ(task.primarySourceTitle(), std::nullopt);

    // The answer follows the kind: nothing else on the task changes between these checks and the
    // quiz one below.
    for (const char* kind : {"read_section", "chat_reflection"}) {
        task.kind = PlanTaskKind::fromRawText(kind);
        EXPECT_TRUE(task.isReadingOrReflection()) << kind;
    }
    task.kind = PlanTaskKind::fromRawText("quiz");
    EXPECT_FALSE(task.isReadingOrReflection());
}

// Each edited text stays valid JSON, so a failure is about the one field: removing runId takes its
// trailing comma along.
TEST(PlanTaskAttemptAttachment, EveryFieldIsRequired)
{
    const QByteArray full = R"({"attemptId":"a","attemptResetEpoch":1,"attemptSessionId":"s","completionSpecHash":"c",)"
                            R"("progressResetGeneration":2,"quizId":"q","quizSpecDigest":"d","runId":"r","taskId":"t"})";
    // QByteArray::replace edits in place, so each row works on a copy. A pattern that matched
    // nothing would leave a complete record, which would round-trip and so miss its expected
    // failure.
    expectRoundTrips<PlanTaskAttemptAttachment>({
        {full, full},
        {QByteArray(full).replace(R"("runId":"r",)", ""), "fails at runId"},
        {QByteArray(full).replace(R"("quizSpecDigest":"d")", R"("quizSpecDigest":null)"), "fails at quizSpecDigest"},
        {QByteArray(full).replace(R"("attemptResetEpoch":1)", R"("attemptResetEpoch":"1")"), "fails at attemptResetEpoch"},
    });
}
