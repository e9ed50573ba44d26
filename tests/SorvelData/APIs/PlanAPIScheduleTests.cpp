/*
 * Runs the planner's settings, focus and date calls against a loopback server and compares what
 * the caller sees as one line of text. The fixture gives set "s" one source before each test.
 * Server state such as revisions, digests and stored sections carries over between calls within a
 * test, and answerAll then fixes the status and body for the tables of replies. Where a test has
 * both kinds of check, the stateful ones come before the fixed replies.
 */
#include "PlanApiTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const std::string update = "Update Sorvel to continue studying. Your saved answers remain on this device.";
const std::string overlaps = "This section overlaps one that already has a date or hold.";

// A focus save's outcome, with the save error's case and payload spelled out.
std::string focusOutcome(const std::function<void()>& call)
{
    // The inner catch stores its text here and swallows the error, so outcome sees a call that
    // returned normally. That is why this text takes precedence at the end, with outcome's own
    // result left for success and other exceptions.
    std::optional<std::string> saveError;
    const std::string other = outcome([&] {
        try {
            call();
        } catch (const StudyFocusesSaveError& error) {
            QStringList ids;
            for (const StudyFocus& focus : error.focuses().value_or(QList<StudyFocus>()))
                ids.append(focus.id);
            switch (error.errorCase()) {
            case StudyFocusesSaveError::Case::changed:
                // Absent and empty lists stay apart: a missing one prints none, a present one
                // without entries prints []. With focus f2 and digest d2 the text is "changed [f2]
                // d2".
                saveError = "changed " + (error.focuses() ? "[" + ids.join(',').toStdString() + "]" : std::string("none"))
                    + " " + error.digest().value_or("none").toStdString();
                break;
            case StudyFocusesSaveError::Case::rejected:
                saveError = "rejected " + error.codes().join(',').toStdString();
                break;
            case StudyFocusesSaveError::Case::unavailable:
                saveError = "unavailable";
                break;
            }
        }
    });
    return saveError.value_or(other);
}

struct PlanSchedules : PlanApiTest {
    // The 300 bounds the pages a section may name: 250 to 260 is stored further down, while 290 to
    // 301 is refused.
    void SetUp() override { planner.putSources("s", QJsonArray{LoopbackPlannerServer::source("src", "h1", 300)}); }
};

} // namespace

TEST_F(PlanSchedules, SettingsWritesAreGuardedByTheRevision)
{
    // The write names the revision it was based on. The first send matches 0 and raises it to 1,
    // so sending the same target again is stale and must throw.
    const PlanSchedulesAPI::UpdateLearningPlanSettingsInput target{.setId = "s", .expectedPlannerInputRevision = 0,
                                                          .targetNewCardsPerDay = 20};
    EXPECT_EQ(api.schedules().updateLearningPlanSettings(target).plannerInputRevision, 1);
    try {
        api.schedules().updateLearningPlanSettings(target);
        ADD_FAILURE() << "a stale settings write was accepted";
    } catch (const LearningPlanSettingsConflict& conflict) {
        EXPECT_EQ(conflict.current().plannerInputRevision, 1);
        EXPECT_EQ(conflict.current().targetNewCardsPerDay, 20);
    }
    EXPECT_EQ(outcome([&] { api.schedules().anchorLearningPlanBasis("s", LearningPlanBasis::exam("", std::nullopt, "c"), "UTC"); }),
              "ServerRejectionError 422 Pick an exam date first.");

    const auto anchor = [&] { api.schedules().anchorLearningPlanBasis("s", LearningPlanBasis::exam("2026-06-01", std::nullopt, "c"), "UTC"); };
    const auto schedule = [&] { api.schedules().updateLearningPlanSchedule("s", "2026-06-01", "2026-05-01", "UTC"); };
    const auto settings = [&] { api.schedules().updateLearningPlanSettings(target); };
    // Anchoring turns a 422 message into a rejection after trimming it; a blank message counts as
    // no sentence, and the error field is not used in its place. The schedule write leaves a 422
    // as a plain HTTPError even with a message. An empty 200 body fails for anchor and settings,
    // while the schedule write is content with a bare null.
    const struct {
        const char* name;
        std::function<void()> call;
        int status;
        std::string body;
        std::string outcome;
    } cases[] = {
        {"conflict without settings", settings, 409, "", "HTTPError 409 HTTP 409"},
        {"conflict not JSON", settings, 409, "busy", "HTTPError 409 HTTP 409"},
        {"anchor refused with a sentence", anchor, 422, R"({"message":"  Pick a later date.  "})",
         "ServerRejectionError 422 Pick a later date."},
        {"anchor refused with blanks", anchor, 422, R"({"message":"   ","error":"e"})", "HTTPError 422 HTTP 422"},
        {"anchor refused without a sentence", anchor, 422, "{}", "HTTPError 422 HTTP 422"},
        {"schedule keeps the refusal", schedule, 422, R"({"message":"m"})", "HTTPError 422 HTTP 422"},
        {"schedule takes any reply", schedule, 200, "null", "ok"},
        {"anchor needs a reply", anchor, 200, "", "HTTPError 200 Empty response body for POST learning-plan-config"},
        {"settings need a reply", settings, 200, "", "HTTPError 200 Empty response body for POST learning-plan-config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row now decides the reply, so the stale revision in target plays no part in the
        // settings rows.
        answerAll(c.status, c.body);
        EXPECT_EQ(outcome(c.call), c.outcome);
    }
}

TEST_F(PlanSchedules, FocusSavesAreGuardedByTheDigest)
{
    const StudyFocuses read = api.schedules().fetchPlanStructure("s");
    EXPECT_TRUE(read.available);
    EXPECT_EQ(read.digest, "focuses-0");
    ASSERT_EQ(read.sources.size(), 1);
    EXPECT_EQ(read.sources.first().fileHash, "h1");

    const StudyFocusMember wholeFile{"src", std::nullopt, std::nullopt};
    const StudyFocuses saved = api.schedules().saveStudyFocuses("s", {{{.title = "Cells", .members = {wholeFile}}}, read.digest});
    ASSERT_EQ(saved.focuses.size(), 1);
    EXPECT_EQ(saved.focuses.first().origin, StudyFocusOrigin::user);
    EXPECT_EQ(saved.digest, "focuses-1");

    // Another device saves meanwhile: the stale write gets the server's focuses and digest.
    planner.putFocuses("s", QJsonArray{QJsonObject{{"id", "theirs"}, {"title", "Theirs"}}});
    // This save still quotes focuses-1, but putFocuses has moved the server on to focuses-2, so
    // the error hands back the list and digest now stored there.
    EXPECT_EQ(focusOutcome([&] { api.schedules().saveStudyFocuses("s", {{saved.focuses.first().asInput()}, saved.digest}); }),
              "changed [theirs] focuses-2");
    // Content refusals come back as the server's codes, in order, repeats kept.
    EXPECT_EQ(focusOutcome([&] {
                  // The digest is current, so the refusal is about content. The first focus has a
                  // member but no title and gives one code; the second lacks both and gives two,
                  // three codes in total.
                  api.schedules().saveStudyFocuses("s", {{{.title = "", .members = {wholeFile}}, {.title = ""}}, "focuses-2"});
              }),
              "rejected title_invalid,title_invalid,focus_empty");

    // A 400 is a rejection when issues has entries and they carry codes; one entry without a code
    // turns the whole reply into a plain HTTPError. A 404 means unavailable unless error is a
    // string, and even an empty string counts. On a 409, focuses_changed reads its list from
    // structure and reports an empty one if that is missing, while structure_conflict reports
    // neither list nor digest, even when the reply has them.
    const struct {
        int status;
        std::string body;
        std::string outcome;
    } cases[] = {
        {400, R"({"issues":[]})", "HTTPError 400 HTTP 400"},
        {400, R"({"message":"m"})", "HTTPError 400 HTTP 400"},
        {400, R"({"issues":[{"code":"a"},{}]})", "HTTPError 400 HTTP 400"},
        {400, R"({"issues":[{"code":"too_many_focuses"}]})", "rejected too_many_focuses"},
        {404, "", "unavailable"},
        {404, "not found", "unavailable"},
        {404, "{}", "unavailable"},
        {404, R"({"error":null})", "unavailable"},
        {404, R"({"error":""})", "HTTPError 404 HTTP 404"},
        {409, R"({"code":"focuses_changed"})", "changed [] none"},
        {409, R"({"code":"focuses_changed","structure":{"focuses":[{"id":"f2"}]},"focusesDigest":"d2"})", "changed [f2] d2"},
        {409, R"({"code":"structure_conflict","focuses":[{"id":"f2"}],"focusesDigest":"d2"})", "changed none none"},
        {409, R"({"code":"planner_protocol_retired"})", "HTTPError 409 " + update},
        {409, "{}", "HTTPError 409 HTTP 409"},
        {500, R"({"message":"down"})", "HTTPError 500 HTTP 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answerAll(c.status, c.body);
        EXPECT_EQ(focusOutcome([&] { api.schedules().saveStudyFocuses("s", {}); }), c.outcome);
    }
}

TEST_F(PlanSchedules, SectionBatchesHoldOneToTwoHundredChanges)
{
    const auto batchError = [&](const QList<SectionSchedulePatch>& patches) {
        try {
            api.schedules().saveSectionSchedule("s", patches);
        } catch (const SectionScheduleBatchError& error) {
            return std::optional(error.errorCase());
        }
        // The type is spelled out because both returns of the lambda must deduce the same one. An
        // empty value means the batch was accepted.
        return std::optional<SectionScheduleBatchError::Case>();
    };
    QList<SectionSchedulePatch> patches;
    // Gives 201 one-page sections that do not overlap, one over the limit; removing the last later
    // leaves exactly 200.
    for (qint64 page = 1; page <= 201; ++page)
        patches.append(sectionPatch(page, page));
    EXPECT_EQ(batchError({}), SectionScheduleBatchError::Case::empty);
    EXPECT_EQ(batchError(patches), SectionScheduleBatchError::Case::tooMany);
    // Both refusals happen before anything is sent. The count of 2 below relies on this.
    EXPECT_EQ(h.api.requestCount(), 0u);

    // Stored on pages clear of 1 to 200, so the total of 201 below shows that a batch adds to the
    // stored rows and does not replace them.
    EXPECT_EQ(api.schedules().saveSectionSchedule("s", {sectionPatch(250, 260)}).first().sectionSchedule.value->size(), 1);
    patches.removeLast();
    const auto sources = api.schedules().saveSectionSchedule("s", patches);
    EXPECT_EQ(h.api.requestCount(), 2u);
    EXPECT_EQ(sources.first().sectionSchedule.value->size(), 201);
    EXPECT_EQ(sources.first().row(200, 200)->finishBy, "2026-02-01");

    // The server's own refusals, in the learner's words.
    const struct {
        // Pages 255 to 270 cut into the stored 250 to 260, page 301 lies past the file's 300, and
        // 2026-01-04 is before the fixture's today. Sending one patch per call ties each text to
        // one cause.
        SectionSchedulePatch patch;
        std::string outcome;
    } refused[] = {
        {sectionPatch(255, 270), "ServerRejectionError 400 " + overlaps},
        {sectionPatch(290, 301), "ServerRejectionError 400 Those pages are not in the file."},
        {sectionPatch(280, 281, "2026-01-04"), "ServerRejectionError 400 Pick a finish-by date from today on."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(outcome([&] { api.schedules().saveSectionSchedule("s", {c.patch}); }), c.outcome);
    EXPECT_TRUE(api.schedules().fetchSectionStructure("s").first().row(250, 260));
}

TEST_F(PlanSchedules, SectionRefusalsAreReadInOrder)
{
    const std::string conflict = "Section dates changed on another device. The latest dates are shown.";
    // The rows pin which part of a reply wins. A 404 without an error field means the feature is
    // not there, even with the retired-protocol code; on a 400 or 409 that code beats issues and
    // message. A known first issue gives its own text, and an unknown one falls through to message
    // without a look at the second. structure_conflict beats message, and message beats error.
    const struct {
        const char* name;
        int status;
        std::string body;
        std::string outcome;
        // Rows that leave this out expect a single request. The 503 readiness row expects 4, the
        // first try and three more.
        std::size_t requests = 1;
    } cases[] = {
        {"no route", 404, "", "Error Section dates aren't available yet."},
        {"no route before the app's age", 404, R"({"code":"planner_protocol_retired"})", "Error Section dates aren't available yet."},
        {"a real absence", 404, R"({"error":" gone "})", "ServerRejectionError 404 gone"},
        {"a real absence, explained", 404, R"({"error":"gone","message":"Moved on."})", "ServerRejectionError 404 Moved on."},
        {"an absence without words", 404, R"({"error":""})", "HTTPError 404 HTTP 404"},
        {"the app's age before issues", 400, R"({"code":"planner_protocol_retired","issues":[{"code":"range_invalid"}]})",
         "HTTPError 400 " + update},
        {"the app's age before a sentence", 409, R"({"code":"planner_protocol_retired","message":"m"})", "HTTPError 409 " + update},
        {"first issue only", 400, R"({"issues":[{"code":"range_overlaps"},{"code":"range_invalid"}]})",
         "ServerRejectionError 400 " + overlaps},
        {"shared issue", 400, R"({"issues":[{"code":"finish_by_after_exam"}]})",
         "ServerRejectionError 400 Pick a date on or before your exam."},
        {"unknown first issue", 400, R"({"issues":[{"code":"new_rule"},{"code":"range_invalid"}],"message":"m"})",
         "ServerRejectionError 400 m"},
        {"unknown issue, no sentence", 400, R"({"issues":[{"code":"new_rule"}]})", "HTTPError 400 HTTP 400"},
        {"no issues", 400, R"({"issues":[],"error":"e"})", "ServerRejectionError 400 e"},
        {"conflict", 409, R"({"code":"structure_conflict","message":"m"})", "ServerRejectionError 409 " + conflict},
        {"other conflict", 409, R"({"code":"other","message":"m"})", "ServerRejectionError 409 m"},
        {"failure with a sentence", 500, R"({"message":"down"})", "ServerRejectionError 500 down"},
        {"readiness gate", 503, R"({"code":"worker_role_no_api","message":"Warming up"})", "ServerRejectionError 503 Warming up", 4},
        {"empty", 200, "", "HTTPError 200 Empty response body for PUT flashcard-set/${flashcardSetId}/plan/section-schedule"},
        {"lenient sources", 200, R"({"sources":"x"})", "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(c.status, c.body);
        h.api.clearRequests();
        EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return outcome([&] { api.schedules().saveSectionSchedule("s", {sectionPatch(1, 2)}); }); }),
                  c.outcome);
        EXPECT_EQ(h.api.requestCount(), c.requests);
    }
    answerAll(200, R"({"structure":null})");
    EXPECT_TRUE(api.schedules().fetchSectionStructure("s").isEmpty());
    answerAll(200, R"({"structure":"x"})");
    // The first 27 characters end right after "Decode failed", which leaves out the detail that
    // follows.
    EXPECT_EQ(outcome([&] { api.schedules().fetchSectionStructure("s"); }).substr(0, 27), "HTTPError 200 Decode failed");
}

TEST_F(PlanSchedules, FileDatesShareTheRefusalTexts)
{
    const auto saved = api.schedules().saveSourceSchedule("s", filePatch("src", SchedulePatch<QString>::set("2026-02-01")));
    ASSERT_TRUE(saved.sources);
    EXPECT_EQ(saved.sources->size(), 1);
    EXPECT_EQ(saved.settings->plannerInputRevision, 0);
    EXPECT_EQ(outcome([&] { api.schedules().saveSourceSchedule("s", filePatch("other")); }),
              "ServerRejectionError 400 This file isn't part of your plan.");

    // As with sections, the missing 404 route outranks the retired-protocol code, which outranks
    // issues. range_invalid has no text for a file, and without a message it stays a plain
    // HTTPError. Unlike the section save, this one refuses a reply whose sources has the wrong
    // type.
    const struct {
        int status;
        std::string body;
        std::string outcome;
    } cases[] = {
        {404, R"({"code":"planner_protocol_retired"})", "Error File dates aren't available yet."},
        {400, R"({"code":"planner_protocol_retired","issues":[{"code":"finish_by_past"}]})", "HTTPError 400 " + update},
        {400, R"({"issues":[{"code":"finish_by_past"},{"code":"source_not_studyable"}]})",
         "ServerRejectionError 400 Pick a finish-by date from today on."},
        {400, R"({"issues":[{"code":"range_invalid"}]})", "HTTPError 400 HTTP 400"},
        {409, R"({"code":"structure_conflict","message":"m"})",
         "ServerRejectionError 409 This PDF changed on another device. The latest dates are shown."},
        {200, R"({"sources":"x"})", "HTTPError 200 Decode failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answerAll(c.status, c.body);
        const std::string got = outcome([&] { api.schedules().saveSourceSchedule("s", filePatch("src")); });
        EXPECT_EQ(got.substr(0, c.outcome.size()), c.outcome);
    }
    answerAll(200, R"({"sources":[],"settings":{"plannerInputRevision":"x"}})");
    const auto lenient = api.schedules().saveSourceSchedule("s", filePatch("src"));
    // An empty list in the reply stays present and empty, which differs from a missing one.
    // Settings with an unreadable revision are dropped without failing the save.
    EXPECT_EQ(lenient.sources, QList<AnyCodable>{});
    EXPECT_FALSE(lenient.settings);
}
