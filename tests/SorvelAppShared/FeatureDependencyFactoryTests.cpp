#include "SorvelAppShared/SessionFixture.h"
#include "SorvelData/Repositories/OnboardingRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {
class FeatureFactoryTest : public SessionFixture {};
} // namespace

TEST_F(FeatureFactoryTest, TheDemoOnboardingHasNoPushWhileSettingsKeepsThePermission)
{
    launchArguments = QStringList{"-ui-testing-tablet-layout"};
    AppEnvironment& env = start();
    env.authSession()->enterDemoMode();
    const auto factory = env.sessionScope()->featureDependencyFactory();
    const OnboardingFeatureDependencies onboarding = factory->makeOnboardingDependencies();
    EXPECT_EQ(onboarding.pushPermissionService, nullptr);
    EXPECT_EQ(onboarding.pushNotificationRepository, nullptr);
    EXPECT_EQ(onboarding.durableUploads, nullptr);
    // The draft is kept in the session's preferences, under the user.
    const auto drafts = std::dynamic_pointer_cast<UserDefaultsOnboardingDraftRepository>(onboarding.draftRepository);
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
    ASSERT_TRUE(processEventsUntil([&] { return env.sessionScope()->processingGenerations().size() == 1; }));
    const SettingsFeatureDependencies settings = env.sessionScope()->featureDependencyFactory()->makeSettingsDependencies();
    const ChatFeatureDependencies chat = env.sessionScope()->featureDependencyFactory()->makeChatDependencies();
    EXPECT_EQ(chat.scopeSelection.processingGenerationsProvider().size(), 1);
    EXPECT_EQ(chat.realtimeClient, lastRealtimeClient);
    settings.onTovoProfileUpdated(TovoProfile{.userId = "u"});
    EXPECT_TRUE(settings.currentTovoProfile().has_value());

    session->assign(AuthSessionState::signedOut());
    EXPECT_TRUE(chat.scopeSelection.processingGenerationsProvider().isEmpty());
    EXPECT_FALSE(settings.currentTovoProfile().has_value());
    settings.onTovoProfileUpdated(TovoProfile{});
}
