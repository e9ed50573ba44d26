/*
 * Checks how onboarding state is stored, sent and faked. Drafts go through a preferences file in a
 * temporary directory. The live repository talks to a loopback server whose replies are set before
 * each call, and the recorded requests are then compared as method, target and compact JSON. The
 * demo repository runs without a server, on a manual clock, and its tests follow the daily study
 * time from its default through later answers.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/APIs/FlashcardSetsAPI.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const std::string rangesPath = "/api/flashcard-set/s1/coverage/excluded-page-ranges";
// The ranges a save sends and the body expected for them: {"f", 1, 4} becomes start 1, end 4.
// Bodies are compared as text, so the keys stand in alphabetical order here, and a new key has to
// be put in its sorted place.
const QList<OnboardingPageRange> ranges{{"f", 1, 4}, {"f", 9, 9}};
const std::string rangesBody = R"({"excludedPageRanges":[{"end":4,"fileHash":"f","start":1},{"end":9,"fileHash":"f","start":9}]})";
const std::string otherRanges = R"({"excludedPageRanges":[{"end":2,"fileHash":"f","start":2}]})";

// Runs a call that has to throw a SorvelError and hands back its text, so that the caller can
// check which feature the error names. The case is checked with EXPECT, which lets the text come
// back even when the case is wrong.
QString notConfigured(const std::function<void()>& call)
{
    const SorvelError error = expectThrow<SorvelError>(call);
    EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
    return error.text();
}

// GoogleTest builds a new fixture for each test, so replies and recorded requests don't carry over
// from one test to the next.
class LiveOnboardingTest : public ::testing::Test {
protected:
    // Counts recorded requests by HTTP method, which keeps the PUTs of a save apart from the GETs
    // it makes to read the ranges back.
    std::size_t requests(const std::string& method) const
    {
        std::size_t count = 0;
        for (const LoopbackRequest& request : h.api.requests())
            count += request.method == method;
        return count;
    }

    // The server has to be declared before the repository: members are initialised in declaration
    // order, and live is built from h.service().
    ApiServer h;
    LiveOnboardingRepository live{OnboardingAPI{h.service()}, h.service()};
};

} // namespace

TEST(OnboardingDraftRepository, OneDraftPerUserThatNeverFailsToRead)
{
    // Declared before the store, so the directory is removed only after the store that writes into
    // it is gone.
    QTemporaryDir dir;
    const UserDefaultsStore defaults(dir.path() + "/prefs.json");
    // The user id is trimmed before it goes into the key: " u1 \n" gives onboarding.draft.u1. A
    // blank id and no id at all share the anonymous key.
    EXPECT_EQ(UserDefaultsOnboardingDraftRepository(defaults, QString(" u1 \n"), Clock::system()).draftKey().rawValue, "onboarding.draft.u1");
    EXPECT_EQ(UserDefaultsOnboardingDraftRepository(defaults, QString("  "), Clock::system()).draftKey().rawValue, "onboarding.draft.anonymous");
    EXPECT_EQ(UserDefaultsOnboardingDraftRepository(defaults, std::nullopt, Clock::system()).draftKey().rawValue, "onboarding.draft.anonymous");

    UserDefaultsOnboardingDraftRepository drafts(defaults, QString("u1"), Clock::system());
    EXPECT_EQ(drafts.loadDraft(), std::nullopt);
    OnboardingDraft draft;
    draft.studyTrack = OnboardingStudyTrack::other;
    draft.lastStepIndex = 3;
    drafts.saveDraft(draft);
    EXPECT_EQ(drafts.loadDraft(), draft);
    // A track this build does not know makes the stored draft unreadable.
    defaults.setData(PreferenceKey{"onboarding.draft.u1"}, R"({"studyTrack":"exam"})");
    EXPECT_EQ(drafts.loadDraft(), std::nullopt);
    // Puts a readable draft back under u1, so the next check shows that u2 doesn't see it rather
    // than that nothing is stored.
    drafts.saveDraft(draft);
    EXPECT_EQ(UserDefaultsOnboardingDraftRepository(defaults, QString("u2"), Clock::system()).loadDraft(), std::nullopt);
    drafts.clearDraft();
    EXPECT_EQ(drafts.loadDraft(), std::nullopt);

    // Unreadable bytes read as no draft and stay until the next save.
    defaults.setData(PreferenceKey{"onboarding.draft.u1"}, "not json");
    EXPECT_EQ(drafts.loadDraft(), std::nullopt);
    EXPECT_EQ(defaults.data(PreferenceKey{"onboarding.draft.u1"}), QByteArray("not json"));
}

TEST_F(LiveOnboardingTest, PlanPreviewSendsOnlyWhatIsGivenAndRetriesAsIdempotent)
{
    const std::string path = "/api/flashcard-set/s1/coverage/preview";
    h.api.respond("POST", path, 200, R"({"status":"unavailable"})");
    // Arguments given as nullopt are left out of the body altogether, so only the date and the
    // time zone are sent.
    live.planPreview("s1", "2026-06-01", "Europe/Berlin", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(compactBody(h.last()), R"({"examDate":"2026-06-01","timeZone":"Europe/Berlin"})");
    // An empty list is not the same as none: it is sent as []. The last argument has two levels as
    // well: std::nullopt leaves reviewStartDate out, while an empty std::optional<QString> sends
    // it as null.
    live.planPreview("s1", "2026-06-01", "UTC", 1.5, 5, QList<OnboardingPageRange>{}, std::optional<QString>());
    EXPECT_EQ(compactBody(h.last()),
              R"({"examDate":"2026-06-01","excludedPageRanges":[],"reviewStartDate":null,"targetStudyHoursPerDay":1.5,"timeZone":"UTC","weeklyStudyDays":5})");
    live.planPreview("s1", "2026-06-01", "UTC", std::nullopt, std::nullopt, std::nullopt, std::optional<QString>("2026-05-01"));
    EXPECT_EQ(compactBody(h.last()), R"({"examDate":"2026-06-01","reviewStartDate":"2026-05-01","timeZone":"UTC"})");

    h.api.clearRequests();
    // The first attempt gets a 502 and the second a 200. Two recorded requests show that this POST
    // is repeated after a gateway error, and the caller sees just the second reply, with its 1500
    // ms.
    h.api.respondInSequence("POST", path, {{502, "{}"}, {200, R"({"status":"pending","retryAfterMs":1500})"}});
    EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return live.planPreview("s1", "d", "UTC", {}, {}, {}, {}); })
                  .pendingRetryAfterMs(),
              1500);
    EXPECT_EQ(h.api.requestCount(), 2u);
}

TEST_F(LiveOnboardingTest, AnExcludedRangesConflictIsReadBeforeAnythingIsSentAgain)
{
    const LoopbackServer::Reply conflict(409, R"({"code":"coverage_conflict"})");
    const LoopbackServer::Reply retryable(409, R"({"code":"coverage_busy","retryable":true})");
    // One save per row: the replies to successive PUTs, the reply to the read between them, and
    // what has to come of it. A 409 leads to a read of the stored ranges. If they equal the ones
    // being saved, the save counts as done. If they differ, the PUT is repeated only when the
    // refusal says retryable. In the fourth row the read itself fails with 404, yet the second PUT
    // is still sent and its 409 is what the caller gets.
    struct Case {
        const char* name;
        std::vector<LoopbackServer::Reply> puts;
        LoopbackServer::Reply read;
        std::optional<int> failure; // the status thrown; nothing: saved
        std::size_t putCount;
    } cases[] = {
        {"the server already holds these ranges", {conflict}, {200, rangesBody}, std::nullopt, 1},
        {"a real conflict is not overridden", {conflict, {200, rangesBody}}, {200, otherRanges}, 409, 1},
        {"a refusal marked retryable is sent again", {retryable, {200, rangesBody}}, {200, otherRanges}, std::nullopt, 2},
        {"the outcome of the second attempt stands", {retryable, retryable}, {404, "{}"}, 409, 2},
        {"other failures are not sent again", {{500, "{}"}}, {200, rangesBody}, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, because the counts below are meant for one save alone.
        h.api.clearRequests();
        h.api.respondInSequence("PUT", rangesPath, c.puts);
        h.api.respondInSequence("GET", rangesPath, {c.read});
        const auto save = [&] { runAdvancingClock(*h.clock, [&] { live.saveExcludedPageRanges("s1", ranges); }); };
        if (c.failure) {
            EXPECT_EQ(expectThrow<HTTPError>(save).statusCode, *c.failure);
        } else {
            EXPECT_NO_THROW(save());
        }
        // In the second row a 200 is waiting for a second PUT, so a wrong repeat would succeed
        // quietly; the count of 1 is what catches it.
        EXPECT_EQ(requests("PUT"), c.putCount);
        // The read happens exactly when the first PUT was answered with 409; after a 500 there is
        // no GET.
        EXPECT_EQ(requests("GET") > 0, c.puts.front().status == 409);
    }
    for (const LoopbackRequest& request : h.api.requests()) {
        if (request.method == "PUT") {
            EXPECT_EQ(compactBody(request), rangesBody);
        }
    }
}

TEST_F(LiveOnboardingTest, AccountEndpoints)
{
    // With no minutesPerDay in the reply, the saved value itself comes back. When the server names
    // another value, as with 60 for 45 below, the server's value wins.
    h.reply(200, "{}");
    EXPECT_EQ(live.saveStudyBudget(45), 45);
    EXPECT_EQ(compactBody(h.last()), R"({"minutesPerDay":45})");
    EXPECT_EQ(h.last().method, "PUT");
    h.reply(200, R"({"minutesPerDay":60})");
    EXPECT_EQ(live.saveStudyBudget(45), 60);
    // No new reply is set here: the last one keeps answering, so the fetch reads the same 60.
    EXPECT_EQ(live.fetchStudyBudget(), 60);
    EXPECT_EQ(h.last().target, "/api/account/study-budget");

    h.reply(200, R"({"marks":{"welcome":1.5}})");
    // Marks are sent as a list of keys without values, but come back as a map from key to number.
    // The result is the server's map, not the keys just sent.
    live.addGuideMarks({"A", "B"});
    EXPECT_EQ(h.last().target, "/api/account/guides");
    EXPECT_EQ(compactBody(h.last()), R"({"marks":[{"key":"A"},{"key":"B"}]})");
    EXPECT_EQ(live.guideMarks(), (QMap<QString, double>{{"welcome", 1.5}}));
    // A 200 whose body has no marks is reported as an HTTPError with a decode message, so callers
    // handle it like other failed requests.
    h.reply(200, "{}");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { live.addGuideMarks({"A"}); }).message.startsWith("Decode failed: "));
    EXPECT_THROW(live.studyOptions(), HTTPError);

    // An option with just an id fails the whole read. The next reply fills the other keys, mostly
    // with empty strings, which is enough for it to decode.
    h.reply(200, R"({"options":[{"id":"o1"}]})");
    EXPECT_THROW(live.studyOptions(), HTTPError);
    h.reply(200, R"({"options":[{"code":"","documents":[],"group":"","id":"o1","parent":"","provider":"",)"
                 R"("subjectName":"CFA","title":"","vertical":""}]})");
    EXPECT_EQ(live.studyOptions().value(0).subjectName, "CFA");
    h.reply(200, R"({"files":[]})");
    // The id goes into the query percent-encoded, so the space in "s 1" arrives as %20.
    live.fetchUploadIdentity("s 1");
    EXPECT_EQ(h.last().target, "/api/account/onboarding/identity?setId=s%201");
    // Only setId is returned; the reused flag does not turn the reply into an error.
    h.reply(200, R"({"setId":"new-set","reused":true})");
    EXPECT_EQ(live.createMaterialSubject("Biology"), "new-set");
    EXPECT_EQ(h.last().target, "/api/create-flashcard-set");

    h.reply(200, R"({"version":1,"completed":false})");
    // Empty answers still send both lists, while unset values, the second argument included, add
    // no key.
    live.submitOnboarding({}, std::nullopt);
    EXPECT_EQ(h.last().target, "/api/account/onboarding");
    EXPECT_EQ(compactBody(h.last()), R"({"answers":{"courseSchedules":[],"upcomingExams":[]}})");
    h.reply(200, R"({"id":"c1","displayName":"A level","aliases":[]})");
    EXPECT_EQ(live.confirmCurriculum("A level", "c1").displayName, "A level");
    EXPECT_EQ(compactBody(h.last()), R"({"curriculumId":"c1","input":"A level"})");
}

// One row for each call, so a changed route or body points straight to its row. The ids "s/1" and
// "s&1" are chosen because, left unescaped, they would change the path or the query.
TEST_F(LiveOnboardingTest, EachCallsMethodPathQueryAndBody)
{
    struct Call {
        const char* name;
        std::function<void()> call;
        // Has to be a body the call can decode, or the call throws before the request is looked
        // at.
        std::string reply;
        std::string method;
        std::string target;
        std::string body; // empty: none
    };
    // For the first subject the expected body is built from the API's own input type, so that row
    // follows changes to the type's encoding and checks just that the name is passed on.
    const Call calls[] = {
        {"curriculum guess", [&] { live.resolveCurriculum("A level"); }, R"({"candidates":[]})", "POST",
         "/api/curricula/resolve", R"({"input":"A level"})"},
        {"curriculum confirmation", [&] { live.confirmCurriculum("A level", "c1"); },
         R"({"id":"c1","displayName":"A level","aliases":[]})", "POST", "/api/curricula/confirm",
         R"({"curriculumId":"c1","input":"A level"})"},
        {"study options", [&] { live.studyOptions(); }, R"({"options":[]})", "GET", "/api/corpus/study-options", ""},
        {"first subject", [&] { live.createMaterialSubject("Biology"); }, R"({"setId":"s1"})", "POST",
         "/api/create-flashcard-set",
         json::toCompactJson(FlashcardSetsAPI::CreateFlashcardSetInput{.name = "Biology"}.toJson()).toStdString()},
        {"onboarding record", [&] { live.fetchOnboarding(); }, R"({"version":2,"completed":false})", "GET",
         "/api/account/onboarding", ""},
        {"plan preview", [&] { live.planPreview("s/1", "2026-06-01", "UTC", {}, {}, {}, {}); },
         R"({"status":"unavailable"})", "POST", "/api/flashcard-set/s%2F1/coverage/preview",
         R"({"examDate":"2026-06-01","timeZone":"UTC"})"},
        {"excluded ranges", [&] { live.saveExcludedPageRanges("s1", ranges); }, rangesBody, "PUT", rangesPath, rangesBody},
        {"study budget", [&] { live.fetchStudyBudget(); }, "{}", "GET", "/api/account/study-budget", ""},
        {"upload identity", [&] { live.fetchUploadIdentity("s&1"); }, R"({"files":[]})", "GET",
         "/api/account/onboarding/identity?setId=s%261", ""},
        {"guide marks", [&] { live.guideMarks(); }, R"({"marks":{}})", "GET", "/api/account/guides", ""},
        {"new guide marks", [&] { live.addGuideMarks({"bankOffer:s1:h:1"}); }, R"({"marks":{}})", "POST",
         "/api/account/guides", R"({"marks":[{"key":"bankOffer:s1:h:1"}]})"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        h.reply(200, c.reply);
        c.call();
        // The server is shared by the rows, so a count of 1 each time relies on h.reply starting a
        // new count.
        ASSERT_EQ(h.api.requestCount(), 1u);
        EXPECT_EQ(h.last().method, c.method);
        EXPECT_EQ(h.last().target, c.target);
        // Where no body is expected, the raw text is compared with the empty string and
        // compactBody is not used.
        EXPECT_EQ(c.body.empty() ? h.last().body : compactBody(h.last()), c.body);
    }
}

// The demo starts out as already onboarded but with no completion time. Submitting stamps the time
// from the injected clock, which is why an exact timestamp can be expected.
TEST(DemoOnboardingRepository, FixturesAndTheDailyTimeArgument)
{
    const auto clock = std::make_shared<ManualClock>();
    DemoOnboardingRepository demo(QStringList(), clock, std::make_shared<SeededRandom>(3));
    const OnboardingResponse fetched = demo.fetchOnboarding();
    EXPECT_TRUE(fetched.completed);
    EXPECT_EQ(fetched.completedAt, std::nullopt);
    EXPECT_EQ(demo.submitOnboarding({}, std::nullopt).completedAt, "2026-01-05T12:00:00Z");
    EXPECT_TRUE(demo.studyOptions().isEmpty());
    // The pattern asks for a version 4 UUID after the prefix: a 4 opens the third group, and 8, 9,
    // a or b the fourth.
    EXPECT_TRUE(QRegularExpression("^demo-set-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(demo.createMaterialSubject("x"))
                    .hasMatch());

    EXPECT_EQ(demo.fetchStudyBudget(), 45) << "the whole demo day";
    EXPECT_EQ(demo.saveStudyBudget(90), 90);
    EXPECT_EQ(demo.fetchStudyBudget(), 90) << "kept";
    // Calls the demo doesn't support throw and name the feature, rather than returning made-up
    // data.
    EXPECT_EQ(notConfigured([&] { demo.guideMarks(); }), "account/guides");
    EXPECT_EQ(notConfigured([&] { demo.resolveCurriculum("x"); }), "curricula/resolve");
    EXPECT_EQ(notConfigured([&] { demo.saveExcludedPageRanges("s", {}); }), "coverage/excluded-page-ranges");

    // With this argument the daily time starts out unanswered, until a save sets it. The guide
    // marks also come back empty here instead of throwing.
    DemoOnboardingRepository asking(QStringList{"-ui-testing-daily-time-ask"}, clock);
    EXPECT_EQ(asking.fetchStudyBudget(), std::nullopt);
    EXPECT_TRUE(asking.guideMarks().isEmpty());
    asking.saveStudyBudget(30);
    EXPECT_EQ(asking.fetchStudyBudget(), 30) << "answered";
}

// Of onboarding's answers the demo keeps the daily time, as its settings keep it: the study budget
// and the plan's day then tell the time chosen; an answer without one leaves the session's.
TEST(DemoOnboardingRepository, TheDailyTimeOfTheAnswersIsTheSessions)
{
    // Hours become minutes: 1.5 gives 90 and 0.25 gives 15. No answer and 0.0 both leave the
    // default of 45, so zero does not overwrite the session's budget.
    const struct {
        std::optional<double> hours;
        std::optional<qint64> kept;
    } cases[] = {{1.5, 90}, {0.25, 15}, {std::nullopt, 45}, {0.0, 45}};
    for (const auto& c : cases) {
        // -1 stands for no answer, which keeps that row apart from the 0.0 row in failure output.
        SCOPED_TRACE(c.hours.value_or(-1));
        DemoOnboardingRepository demo(QStringList(), std::make_shared<ManualClock>());
        OnboardingAnswers answers;
        answers.targetStudyHoursPerDay = c.hours;
        demo.submitOnboarding(answers, std::nullopt);
        EXPECT_EQ(demo.fetchStudyBudget(), c.kept);
    }
}
