/*
 * Starts app sessions through SessionFixture, asks the session's feature dependency factory for
 * the bundles that screens are built from, and checks what the bundles hold and what their
 * callbacks do. Three of the tests enter demo mode; another signs in a user and ends the session
 * while its bundles are still held. The page-link table needs no session, since it calls a static
 * function with a link and a subject id. Widgets that the bundles' functions return go into a
 * unique_ptr here, so the test deletes them.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureGeneration/Upload/UploadObjectivePreviewView.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {
class FeatureFactoryTest : public SessionFixture {};
} // namespace

TEST_F(FeatureFactoryTest, TheDemoOnboardingHasNoPushWhileSettingsKeepsThePermission)
{
    // Set ahead of start(), and answered by the forcesTabletLayout check further down.
    launchArguments = QStringList{"-ui-testing-tablet-layout"};
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const auto factory = env.sessionScope()->featureDependencyFactory();
    const OnboardingFeatureDependencies onboarding = factory->makeOnboardingDependencies();
    // Null members are how the bundle says that the demo's onboarding has no push and no durable
    // uploads. Settings, made by the same factory, still gets the fixture's own permissions
    // object, compared by pointer below.
    EXPECT_EQ(onboarding.pushPermissionService, nullptr);
    EXPECT_EQ(onboarding.pushNotificationRepository, nullptr);
    EXPECT_EQ(onboarding.durableUploads, nullptr);
    // The draft is kept in the session's preferences, under the user.
    const auto drafts = std::dynamic_pointer_cast<UserDefaultsOnboardingDraftRepository>(onboarding.draftRepository);
    // The cast gives null for a repository of another type, and the next line dereferences it, so
    // the test has to stop here.
    ASSERT_NE(drafts, nullptr);
    EXPECT_EQ(drafts->draftKey().rawValue, QStringLiteral("onboarding.draft.demo"));
    EXPECT_FALSE(onboarding.onDismissPreparation);
    ASSERT_TRUE(onboarding.quizDependencies.has_value());
    EXPECT_NE(onboarding.quizDependencies->progressRepository, nullptr);
    const SettingsFeatureDependencies settings = factory->makeSettingsDependencies();
    EXPECT_EQ(settings.pushPermissionService, permissions);
    EXPECT_TRUE(settings.isDemoMode);
    EXPECT_EQ(settings.user.uid, QStringLiteral("demo"));
    EXPECT_TRUE(factory->makeReviewDependencies().forcesTabletLayout);
    // Compared by identity: the plan bundle shares the session's own preferences object rather
    // than opening another one.
    EXPECT_EQ(factory->makePlanDependencies().preferences, env.sessionScope()->dependencies().infra.userDefaults);
    // Two bundles are two values over the same repositories.
    EXPECT_EQ(factory->makeChatDependencies().chatRepository, factory->makeChatDependencies().chatRepository);
}

TEST_F(FeatureFactoryTest, ABundleOutlivingItsSessionAnswersEmptyValues)
{
    AppEnvironment& env = start();
    session->signIn("alice");
    ProcessingGeneration job;
    job.id = QStringLiteral("job");
    listeners.deliver({job});
    // The delivered job is waited for in the scope before the bundles are made, so the count of 1
    // read through the chat bundle cannot depend on timing.
    ASSERT_TRUE(processEventsUntil([&] { return env.sessionScope()->processingGenerations().size() == 1; }));
    const SettingsFeatureDependencies settings = env.sessionScope()->featureDependencyFactory()->makeSettingsDependencies();
    const ChatFeatureDependencies chat = env.sessionScope()->featureDependencyFactory()->makeChatDependencies();
    // The provider is a function that looks the list up at each call. It gives one job here, and
    // the same function gives an empty list after the sign-out below.
    EXPECT_EQ(chat.scopeSelection.processingGenerationsProvider().size(), 1);
    EXPECT_EQ(chat.realtimeClient, lastRealtimeClient);
    settings.onTovoProfileUpdated(TovoProfile{.userId = "u"});
    EXPECT_TRUE(settings.currentTovoProfile().has_value());

    // Ends the session while settings and chat still hold callbacks made from it. From here on the
    // callbacks have to answer with empty values instead of reaching for what the session owned.
    session->assign(AuthSessionState::signedOut());
    EXPECT_TRUE(chat.scopeSelection.processingGenerationsProvider().isEmpty());
    EXPECT_FALSE(settings.currentTovoProfile().has_value());
    // Nothing is expected of this call except that it returns, there being no session left to take
    // the profile.
    settings.onTovoProfileUpdated(TovoProfile{});
}

TEST(FeatureFactoryPdfPageLink, OpensAFileOfTheSameSubjectAtItsPage)
{
    // Links count pages from 1 and the viewer from 0, so page=5 gives 4 and page=1 gives 0. page=0
    // gives 0 as well rather than -1, and a link without a page opens at the first one. With a
    // conversationId the link counts as a file's only when open=pdf is there too, and
    // open=study_guides rules it out. std::nullopt stands for a link that opens no file of set-1.
    const struct {
        const char* link;
        std::optional<qint64> page;
        const char* fileHash;
    } cases[] = {
        {"sorvel://subjects/set-1?fileHash=abc&page=5", 4, "abc"},
        {"sorvel://subjects/set-1?fileHash=abc&page=1", 0, "abc"},
        {"sorvel://subjects/set-1?fileHash=abc&page=0", 0, "abc"},
        {"sorvel://subjects/set-1?fileHash=abc", 0, "abc"},
        {"sorvel://subjects/set-1?open=pdf&fileHash=abc&conversationId=c&page=3", 2, "abc"},
        {"sorvel://subjects/set-1?fileHash=abc&conversationId=c", std::nullopt, ""},
        {"sorvel://subjects/set-1?open=study_guides&fileHash=abc", std::nullopt, ""},
        {"sorvel://subjects/set-1", std::nullopt, ""},
        {"sorvel://subjects/other?fileHash=abc", std::nullopt, ""},
        {"sorvel://dashboard", std::nullopt, ""},
        {"sorvel://subjects/set-1/quiz-results/q1", std::nullopt, ""},
        {"mailto:someone@example.com", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a hash found by the case before cannot pass for this one's. A
        // refused link has to leave it empty.
        QString fileHash;
        EXPECT_EQ(DefaultFeatureDependencyFactory::pdfPageIndex(QUrl(QString::fromLatin1(c.link)), QStringLiteral("set-1"),
                                                                &fileHash),
                  c.page)
            << c.link;
        EXPECT_EQ(fileHash, QString::fromLatin1(c.fileHash)) << c.link;
    }
}

TEST_F(FeatureFactoryTest, TheViewerFactoriesOpenTheViewer)
{
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const auto factory = env.sessionScope()->featureDependencyFactory();
    const DocumentsFeatureDependencies documents = factory->makeDocumentsDependencies();
    ASSERT_TRUE(documents.pdfViewer);
    // The last two arguments are the page index, counted from 0, and whether the file is still
    // being processed; both are read back from the viewer's model below.
    std::unique_ptr<QWidget> viewer(documents.pdfViewer(QStringLiteral("set-1"), QStringLiteral("abc"), 3, true));
    auto* pdf = qobject_cast<PdfViewerView*>(viewer.get());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->model().targetPageIndex(), 3);
    EXPECT_TRUE(pdf->model().fileProcessing());
    EXPECT_TRUE(factory->makeUploadDependencies().pdfViewer);
    EXPECT_TRUE(factory->makeOnboardingDependencies().pdfViewer);
    const ChatFeatureDependencies chat = factory->makeChatDependencies();
    EXPECT_EQ(chat.pdfPageLink(QUrl(QStringLiteral("sorvel://dashboard")), QStringLiteral("set-1")), nullptr);
    // The link's page=2 becomes index 1 in the viewer, by the same rule as in the table above. A
    // link that is no file's gives a null widget instead.
    std::unique_ptr<QWidget> linked(chat.pdfPageLink(QUrl(QStringLiteral("sorvel://subjects/set-1?fileHash=abc&page=2")),
                                                     QStringLiteral("set-1")));
    ASSERT_TRUE(qobject_cast<PdfViewerView*>(linked.get()));
    EXPECT_EQ(qobject_cast<PdfViewerView*>(linked.get())->model().targetPageIndex(), 1);
}

TEST_F(FeatureFactoryTest, TheOnboardingGetsTheWarmupQuizAndObjectivesScreensOfTheirFeatures)
{
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const OnboardingFeatureDependencies onboarding = env.sessionScope()->featureDependencyFactory()->makeOnboardingDependencies();
    ASSERT_TRUE(onboarding.warmupQuiz);
    ASSERT_TRUE(onboarding.quizDependencies.has_value());
    // The bundle hands onboarding a function returning a plain QWidget, so the cast below is what
    // shows that the quiz feature's own screen was made.
    std::unique_ptr<QWidget> screen(onboarding.warmupQuiz(WarmupQuizLaunch{
        .dependencies = *onboarding.quizDependencies,
        .setId = QStringLiteral("set-1"),
        .quizId = QStringLiteral("quiz-1"),
        .clock = clock,
        .random = RandomSource::system(),
    }));
    auto* attempt = qobject_cast<QuizAttemptView*>(screen.get());
    ASSERT_TRUE(attempt);
    EXPECT_EQ(attempt->viewModel()->setId(), QStringLiteral("set-1"));
    EXPECT_EQ(attempt->viewModel()->quizId(), QStringLiteral("quiz-1"));
    EXPECT_TRUE(attempt->viewModel()->inputs().autoStartOnLoad) << "a warm-up starts as soon as it has loaded";

    ASSERT_TRUE(onboarding.objectivesPreview);
    std::unique_ptr<QWidget> preview(onboarding.objectivesPreview(ObjectivesPreviewLaunch{
        .setId = QStringLiteral("set-1"),
        .fileHash = QStringLiteral("abc"),
        .repository = onboarding.uploadsRepository,
        .clock = clock,
    }));
    EXPECT_TRUE(qobject_cast<UploadObjectivePreviewView*>(preview.get()));
}
