/*
 * Checks how upload replies are decoded and what is derived from them: a tolerant progress record,
 * a strict plan status and a strict objective preview. Progress drops a field it cannot read and
 * keeps the rest, while the other two refuse the document and name the path that failed. The
 * derived answers (pending labels, failures, readiness, section order and counts) are then asked
 * of values built in memory. The tests share no mutable state, so they can run in any order.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Materials/UploadStatus.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace upload_status_tests {

namespace {

using Progress = UploadIngestProgress;
using Tool = PdfUploadPlanStatus::Tool;

// Parses and decodes in one step. Both halves may throw, so an expected DecodingError does not
// tell which of them refused the text.
Progress progressOf(const QByteArray& json) { return Progress::fromJson(json::parseOrThrow(json)); }

// Sets the three fields that decide a tool's state. The texts error and runError stay unset, so a
// case that needs them assigns them afterwards.
Tool tool(std::optional<bool> enabled, std::optional<QString> status, std::optional<QString> runStatus = std::nullopt)
{
    return {.enabled = enabled, .status = std::move(status), .runStatus = std::move(runStatus)};
}

} // namespace

TEST(UploadIngestProgress, ReadsEachFieldOnItsOwn)
{
    struct Case {
        const char* json;
        Progress expected;
    };
    // The top-level chapterCount wins over the nested one when it is a number: 7 beats 9, while
    // null and "7" fall back to 9. A top-level -1 still wins and is then dropped as negative, so
    // the result is empty and not 9. Page counters come from ingestProgress alone: the outer
    // pagesOcrDone of 1 loses to the inner 12. Whole numbers written as 2.0 count as 2, but 2.5 is
    // dropped, and one bad heading drops the whole heading list.
    const Case cases[] = {
        {R"({"status":"ready","chapterCount":4})", {.indexStatus = "ready", .chapterCount = 4}},
        {R"({"status":"ready","ingestProgress":"x"})", {.indexStatus = "ready"}},
        {R"({"ingestProgress":[1]})", {}},
        {R"({"ingestProgress":null,"stage":"ocr","pagesTotal":3})", {}},
        {R"({"pagesOcrDone":1,"ingestProgress":{"pagesOcrDone":12,"pagesTotal":40}})", {.pagesOcrDone = 12, .pagesTotal = 40}},
        {R"({"chapterCount":7,"ingestProgress":{"chapterCount":9}})", {.chapterCount = 7}},
        {R"({"chapterCount":null,"ingestProgress":{"chapterCount":9}})", {.chapterCount = 9}},
        {R"({"chapterCount":"7","ingestProgress":{"chapterCount":9}})", {.chapterCount = 9}},
        {R"({"ingestProgress":{"chapterCount":9}})", {.chapterCount = 9}},
        {R"({"chapterCount":-1,"ingestProgress":{"chapterCount":9}})", {}},
        {R"({"ingestProgress":{"pagesTotal":-3,"pagesOcrDone":0,"sectionsFound":2.0}})", {.pagesOcrDone = 0, .pagesTotal = std::nullopt, .sectionsFound = 2}},
        {R"({"ingestProgress":{"pagesTotal":"40","stage":"ocr","sectionsFound":2.5}})", {.stage = "ocr"}},
        {R"({"ingestProgress":{"searchState":"ready","searchPassagesDone":5,"searchPassagesTotal":9}})",
         {.searchState = Progress::SearchState::ready, .searchPassagesDone = 5, .searchPassagesTotal = 9}},
        {R"({"ingestProgress":{"searchState":"READY"}})", {}},
        {R"({"ingestProgress":{"searchState":1}})", {}},
        {R"({"ingestProgress":{"recentHeadings":["A","B"]}})", {.recentHeadings = {"A", "B"}}},
        {R"({"ingestProgress":{"recentHeadings":["A",2]}})", {}},
        {R"({"ingestProgress":{"updatedAt":"2024-05-01T10:00:00.000Z","structurePagesDone":3,"structurePagesTotal":8}})",
         {.updatedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()), .structurePagesDone = 3, .structurePagesTotal = 8}},
        {R"({"ingestProgress":{"updatedAt":"yesterday","stage":7}})", {}},
        {R"({"status":"ready","other":1,"ingestProgress":{"other":2}})", {.indexStatus = "ready"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progressOf(c.json), c.expected) << c.json;
    // Tolerance ends at the root. A wrongly typed field is skipped, but a reply that is no object
    // at all must throw, or it would pass for an upload without progress.
    for (const char* notAnObject : {"[]", R"("x")", "3", "null"})
        EXPECT_THROW(progressOf(notAnObject), DecodingError) << notAnObject;
    // Values built in code go through the same filter as decoded ones: -1 becomes absent, while 0
    // is a real count and stays.
    EXPECT_EQ(Progress::make({.pagesTotal = -1, .sectionsFound = 0}), (Progress{.sectionsFound = 0}));
    // The unknown key "a" leaves no trace in the value, so it must not reach the hash either.
    EXPECT_EQ(qHash(progressOf(R"({"a":1,"status":"s"})")), qHash(progressOf(R"({"status":"s"})")));
}

TEST(PdfUploadPlanStatus, DecodesStrictlyWithEveryKeyOptional)
{
    // Each pair holds the input and either the JSON written back or the path of the failure. Null
    // and unknown keys vanish on the way out, so {"quiz":null,"status":"completed","x":1} comes
    // back with status alone.
    expectRoundTrips<PdfUploadPlanStatus>({
        {"{}", "{}"},
        {R"({"quiz":null,"status":"completed","x":1})", R"({"status":"completed"})"},
        {R"({"quiz":{"enabled":true,"result":{"runId":"r"},"status":"launched"}})",
         R"({"quiz":{"enabled":true,"result":{"runId":"r"},"status":"launched"}})"},
        {R"({"quiz":{"enabled":"true"}})", "fails at quiz.enabled"},
        {R"({"status":3})", "fails at status"},
        {R"({"flashcards":"on"})", "fails at flashcards"},
        {R"({"studyGuide":{"result":"r"}})", "fails at studyGuide.result"},
    });
}

TEST(PdfUploadPlanStatus, PendingLabelsAndFailures)
{
    struct Case {
        const char* name;
        PdfUploadPlanStatus status;
        QList<QString> pending;
        std::optional<QString> failure;
        QList<QString> failedKeys;
    };
    // The fallback when something failed but neither the request nor the tool brought a text of
    // its own.
    const QString generic = QStringLiteral("Study task generation failed.");
    Tool quizFailed = tool(true, "failed");
    quizFailed.error = "quiz error";
    // Carries both texts, so the case below shows that runError is preferred to error.
    Tool quizRunFailed = tool(true, "launched", "failed");
    quizRunFailed.runError = "run error";
    quizRunFailed.error = "quiz error";
    Tool flashcardsFailed = tool(true, "failed");
    flashcardsFailed.error = "cards error";
    // A tool is pending only when enabled is true. Having no status yet still counts as pending,
    // but a completed or failed run does not. A failure needs no enabled flag: a tool with enabled
    // unset and status "failed" is reported. Figure selection is left out of the pending labels
    // even when it is pending. When the request itself fails, its reason is the message and a
    // pending quiz also joins the failed tools.
    const Case cases[] = {
        {"finished flashcards, launched quiz",
         {.flashcards = tool(true, "launched", "completed"), .quiz = tool(true, "launched")}, {"quiz"}, std::nullopt, {}},
        {"switched off or unknown", {.flashcards = tool(std::nullopt, "launched"), .quiz = tool(false, "pending")}, {}, std::nullopt, {}},
        {"every pending tool in order",
         {.flashcards = tool(true, "pending"), .quiz = tool(true, std::nullopt), .studyGuide = tool(true, "launched", "running"),
          .imageOcclusion = tool(true, "pending")},
         {"flashcards", "quiz", "study guide"}, std::nullopt, {}},
        {"a failed run is not pending", {.quiz = quizRunFailed}, {}, "run error", {"quiz"}},
        {"the tool's error without a run error", {.quiz = quizFailed}, {}, "quiz error", {"quiz"}},
        {"no texts", {.quiz = tool(std::nullopt, "failed")}, {}, generic, {"quiz"}},
        {"the first failed tool speaks", {.flashcards = flashcardsFailed, .quiz = quizFailed}, {}, "cards error", {"flashcards", "quiz"}},
        {"the request failed", {.status = "failed", .failureReason = "no pages", .quiz = tool(true, "pending")},
         {"quiz"}, "no pages", {"quiz"}},
        {"the request failed silently", {.status = "failed"}, {}, generic, {}},
        {"pending tools fail only with the request", {.status = "completed", .quiz = tool(true, "pending")}, {"quiz"}, std::nullopt, {}},
        {"a figure selection that failed",
         {.imageOcclusion = tool(std::nullopt, "launched", "failed")}, {}, generic, {"imageOcclusion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.pendingToolLabels(), c.pending);
        EXPECT_EQ(c.status.failureMessage(), c.failure);
        // Only the keys are compared here, in the order failedTools returns them. The label that
        // goes with a key is checked once, after the loop.
        QList<QString> keys;
        for (const auto& failed : c.status.failedTools())
            keys.append(failed.key);
        EXPECT_EQ(keys, c.failedKeys);
    }
    // Key and label differ for this tool: "imageOcclusion" is the field name and "figure
    // selection" the wording for people.
    const PdfUploadPlanStatus figure{.imageOcclusion = tool(true, "failed")};
    EXPECT_EQ(figure.failedTools(), (QList<PdfUploadPlanStatus::FailedTool>{{"imageOcclusion", "figure selection"}}));
}

TEST(PdfUploadPlanStatus, IsReadyOnlyForItsFileAndRequestWithEveryToolInPlace)
{
    const PdfUploadPlanStatus base{.requestId = "r", .fileHash = "h", .status = "completed"};
    // Changes a fresh copy of base, so one case cannot leak into the next.
    const auto with = [&](auto change) {
        PdfUploadPlanStatus status = base;
        change(status);
        return status;
    };
    struct Case {
        const char* name;
        PdfUploadPlanStatus status;
        bool ready;
    };
    // The status must be exactly "completed", with no folding of case. A quiz needs enabled to be
    // true and its run completed, while a figure selection is in place once launched, even if its
    // run failed later.
    const Case cases[] = {
        {"no tools at all", base, true},
        {"status in capitals", with([](auto& s) { s.status = "Completed"; }), false},
        {"status shortened", with([](auto& s) { s.status = "complete"; }), false},
        {"no file hash", with([](auto& s) { s.fileHash.reset(); }), false},
        {"another request", with([](auto& s) { s.requestId = "other"; }), false},
        {"finished tools", with([](auto& s) { s.quiz = s.flashcards = tool(true, "launched", "completed"); }), true},
        {"a quiz switched off", with([](auto& s) { s.quiz = tool(false, "launched", "completed"); }), false},
        {"a quiz still running", with([](auto& s) { s.quiz = tool(true, "launched", "running"); }), false},
        {"a pending figure selection", with([](auto& s) { s.imageOcclusion = tool(true, "pending"); }), false},
        {"a launched figure selection whose run failed", with([](auto& s) { s.imageOcclusion = tool(true, "launched", "failed"); }), true},
    };
    // The file hash comes first and the request id second. Both are strings, so swapping them
    // compiles and would turn the true rows false.
    for (const Case& c : cases)
        EXPECT_EQ(c.status.isReady("h", "r"), c.ready) << c.name;
}

TEST(UploadObjectivePreview, DecodesStrictly)
{
    // The keys stand in sorted order, as QJsonObject writes them, so the same text serves as input
    // and as expected output.
    const QByteArray section = R"({"endPage":4,"id":"s","objectives":[{"text":"Explain"}],"startPage":2,"status":"ready","title":"T"})";
    const auto preview = [](const QByteArray& state, const QByteArray& sections) {
        return R"({"fileHash":"h","sections":[)" + sections + R"(],"state":")" + state + R"("})";
    };
    // State and section status have separate sets of values: "finalizing" is a valid state, but
    // fails as the status of a section. The sections key is required even when the list is empty,
    // and a failure inside a list carries its index.
    expectRoundTrips<UploadObjectivePreview>({
        {preview("processing", ""), preview("processing", "")},
        {preview("finalizing", section), preview("finalizing", section)},
        {R"({"compilationInputId":null,"fileHash":"h","publishedRevisionId":"v1","sections":[],"state":"ready"})",
         R"({"fileHash":"h","publishedRevisionId":"v1","sections":[],"state":"ready"})"},
        {preview("processing", withKeys(section, R"("status":"finalizing")")), "fails at sections[0].status"},
        {preview("done", ""), "fails at state"},
        {preview("ready", withoutKey(section, "objectives")), "fails at sections[0].objectives"},
        {preview("ready", withKeys(section, R"("objectives":[{"text":null}])")), "fails at sections[0].objectives[0].text"},
        {R"({"fileHash":"h","state":"ready"})", "fails at sections"},
    });
}

TEST(UploadObjectivePreview, OrdersAndCountsSections)
{
    using Section = UploadObjectivePreview::Section;
    using Status = Section::Status;
    // Only the number of objectives matters to the counts below, so their texts are just o0, o1
    // and so on.
    const auto section = [](const char* id, qint64 start, qint64 end, Status status, int objectives) {
        Section s{.id = id, .title = id, .startPage = start, .endPage = end, .status = status};
        for (int k = 0; k < objectives; ++k)
            s.objectives.append({QStringLiteral("o%1").arg(k)});
        return s;
    };
    // Sorted by start page, then end page: narrow (1-2) comes before wide (1-8), and late (9) is
    // last. The twins share pages 4-5 and keep the order they were received in.
    UploadObjectivePreview preview{.fileHash = "h",
                                   .state = UploadObjectivePreview::State::ready,
                                   .sections = {section("late", 9, 9, Status::ready, 2), section("wide", 1, 8, Status::processing, 5),
                                                section("narrow", 1, 2, Status::blocked, 3), section("twin-a", 4, 5, Status::empty, 0),
                                                section("twin-b", 4, 5, Status::ready, 1)}};
    QList<QString> order;
    for (const Section& s : preview.sortedSections())
        order.append(s.id);
    EXPECT_EQ(order, (QList<QString>{"narrow", "wide", "twin-a", "twin-b", "late"}));
    EXPECT_EQ(preview.sections.first().id, "late") << "the received order stays";
    // Five sections less the one still processing. Blocked and empty sections count as processed,
    // since nothing more is awaited for them.
    EXPECT_EQ(preview.processedSectionCount(), 4);
    // Only ready sections count: 2 from "late" and 1 from "twin-b". The 5 of "wide" and the 3 of
    // "narrow" are left out.
    EXPECT_EQ(preview.readyObjectiveCount(), 3);
    // Published needs both a revision id and the state ready. The id is missing here, and further
    // down the state is taken away again.
    EXPECT_FALSE(preview.isPublished());
    preview.publishedRevisionId = "v1";
    EXPECT_TRUE(preview.isPublished());
    preview.state = UploadObjectivePreview::State::finalizing;
    EXPECT_FALSE(preview.isPublished());
    EXPECT_EQ((UploadObjectivePreview{}).processedSectionCount(), 0);
}

}  // namespace upload_status_tests
