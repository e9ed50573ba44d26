/*
 * Runs the onboarding flow against a loopback HTTP server, so the request bodies, the clearing of
 * the stored draft and the number of requests are checked together. A test first registers its PUT
 * handlers, then builds a RestService on the server's address, puts a live repository into the
 * fixture's dependencies, seeds drafts->stored and makes the model last. The first test waits for
 * each step to finish. The other two hold the server's reply at a Gate, destroy the model
 * meanwhile, and then check what the late answer does to the stored draft.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelData/Repositories/PushAndSupportRepositories.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Foundation/Json.h"
#include "support/Gate.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <atomic>
#include <QJsonObject>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A body that is empty or not a JSON object gives an empty object here, so a malformed request
// shows up as missing values in the expectations, not as a parse error.
QJsonObject bodyOf(const LoopbackRequest& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// The submission and the reminders reach a real server through the live repositories.
TEST_F(OnboardingFlowTest, TheAnswersAndTheReminderPreferencesReachTheServer)
{
    LoopbackServer server;
    server.handleRegex("PUT", ".*/account/onboarding", [](const LoopbackRequest&, LoopbackResponse& response) {
        response.setContent(R"({"version":2,"completed":true,"firstUploadSetId":null})", "application/json");
    });
    // Echoes the request, so the answer always agrees with the preferences the client sent.
    server.handleRegex("PUT", ".*/notifications/preferences", [](const LoopbackRequest& request, LoopbackResponse& response) {
        response.setContent(request.body, "application/json");
    });
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server.baseUrl();
    config.uploadsBaseURL = server.baseUrl();
    RestService rest(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
                     QStringLiteral("test-1.0"), clock);
    rest.random = random;
    // The live repositories go into the dependencies before makeModel() runs, so the model is
    // built with them and not with the fixture's own.
    dependencies.onboardingRepository = std::make_shared<LiveOnboardingRepository>(OnboardingAPI{rest}, rest);
    dependencies.pushNotificationRepository =
        std::make_shared<LivePushNotificationRepository>(PushNotificationAPI{rest, ClientAppMetadata{}});
    auto permissions = std::make_shared<FakePushPermissionService>();
    permissions->status = QStringLiteral("authorized");
    dependencies.pushPermissionService = permissions;

    drafts->stored = readyToSubmitDraft();
    const auto model = makeModel();
    ASSERT_EQ(model->currentStep(), Step::track);
    finish(model->submit());
    ASSERT_TRUE(model->isSubmitted()) << model->errorMessage().value_or(QString()).toStdString();

    // Read before the reminders step, because the preferences request takes over the last-request
    // slot further down.
    const auto submitted = server.lastRequest();
    ASSERT_TRUE(submitted);
    EXPECT_EQ(submitted->method, "PUT");
    const QJsonObject answers = bodyOf(*submitted).value(QStringLiteral("answers")).toObject();
    EXPECT_EQ(answers.value(QStringLiteral("major")).toString(), QStringLiteral("Biology"));
    EXPECT_EQ(answers.value(QStringLiteral("studyTrack")).toString(), QStringLiteral("course_or_degree"));
    // An empty exam list fails this comparison and does not crash: first() on an empty QJsonArray
    // gives an undefined value, which reads as an empty string.
    EXPECT_EQ(answers.value(QStringLiteral("upcomingExams")).toArray().first().toObject().value(QStringLiteral("examDate")).toString(),
              dayKey(30));

    model->setReminderHour(7);
    finish(model->handleReminders(Model::RemindersControl::primary));
    const auto preferences = server.lastRequest();
    ASSERT_TRUE(preferences);
    EXPECT_NE(preferences->target.find("notifications/preferences"), std::string::npos);
    // Compares the whole object, so an extra or a missing key fails as well as a wrong value. The
    // hour 7 set above must arrive as the number 7.
    EXPECT_EQ(bodyOf(*preferences), (QJsonObject{{"studyRemindersEnabled", true},
                                                  {"deadlineNudgesEnabled", true},
                                                  {"paceAlertsEnabled", true},
                                                  {"reminderHourLocal", 7},
                                                  {"timezone", "UTC"}}));
    // One completion with no destination: finishing the reminders ends the flow exactly once.
    EXPECT_EQ(completions, (QList<std::optional<OnboardingCompletionDestination>>{std::nullopt}));
}

// The answers reach the server after the learner closed onboarding: the draft goes all the same,
// with the staged copies, so the next start neither resubmits nor points at deleted files.
TEST_F(OnboardingFlowTest, ASubmissionTheServerAcceptsAfterTheScreenWentStillClearsTheDraft)
{
    LoopbackServer server;
    Gate reply;
    // Atomic because the handler runs on another thread than the test: it blocks in reply.wait()
    // while the test goes on processing events and later opens the gate.
    std::atomic<bool> arrived = false;
    server.handleRegex("PUT", ".*/account/onboarding", [&](const LoopbackRequest&, LoopbackResponse& response) {
        arrived = true;
        reply.wait();
        response.setContent(R"({"version":2,"completed":true})", "application/json");
    });
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server.baseUrl();
    config.uploadsBaseURL = server.baseUrl();
    RestService rest(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
                     QStringLiteral("test-1.0"), clock);
    rest.random = random;
    dependencies.onboardingRepository = std::make_shared<LiveOnboardingRepository>(OnboardingAPI{rest}, rest);

    OnboardingDraft draft = readyToSubmitDraft();
    const OnboardingMaterialFile staged = stagedFile(QStringLiteral("notes.pdf"), QStringLiteral("hash-notes"));
    draft.setMaterialBatch({staged});
    drafts->stored = draft;
    auto model = makeModel();
    model->submit();
    // Both conditions matter. The request must be at the server before the model goes, and the
    // model must have moved on to the reminders without waiting for the reply.
    ASSERT_TRUE(processEventsUntil([&] { return arrived && model->currentStep() == Step::reminders; }));
    // The model is destroyed before the gate opens. In the other order the living model could
    // handle the answer, and the case under test would not occur.
    model.reset();
    reply.open();

    EXPECT_TRUE(processEventsUntil([&] { return drafts->clears == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(drafts->stored, std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(staged.localURL.toLocalFile()));
    // The submission is the single request: losing the model causes no second one, and the late
    // answer reports no completion either.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(completions.isEmpty());
}

// A second screen opens over the same stored draft (sign-out and sign-in as the same learner) while
// the first one's submission is still out: once the server accepts, the cleared draft stays cleared
// whatever the second screen saves, so the next start does not submit it again.
TEST_F(OnboardingFlowTest, ASecondScreenDoesNotWriteBackADraftAReleasedSubmissionCleared)
{
    LoopbackServer server;
    Gate reply;
    std::atomic<bool> arrived = false;
    server.handleRegex("PUT", ".*/account/onboarding", [&](const LoopbackRequest&, LoopbackResponse& response) {
        arrived = true;
        reply.wait();
        response.setContent(R"({"version":2,"completed":true})", "application/json");
    });
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = server.baseUrl();
    RestService rest(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
                     QStringLiteral("test-1.0"), clock);
    rest.random = random;
    dependencies.onboardingRepository = std::make_shared<LiveOnboardingRepository>(OnboardingAPI{rest}, rest);
    drafts->stored = readyToSubmitDraft();
    auto first = makeModel();
    first->submit();
    ASSERT_TRUE(processEventsUntil([&] { return arrived.load(); }));
    first.reset();
    // Made while the reply is still held, so the second model loads the draft before it is
    // cleared. The goal text proves it holds content that a later save could write back.
    const auto second = makeModel();
    ASSERT_TRUE(second->draft().trackGoalText());
    reply.open();
    ASSERT_TRUE(processEventsUntil([&] { return drafts->clears == 1; }, std::chrono::seconds(20)));

    // A changed value, a step back and an explicit save: after all three the store must still be
    // empty.
    second->setReminderHour(9);
    second->goBack();
    second->saveDraft();
    EXPECT_EQ(drafts->stored, std::nullopt);
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
