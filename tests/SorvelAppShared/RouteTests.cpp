#include "SorvelAppShared/Navigation/AppRouter.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(RouteTest, ParsesTheAppsOwnLinks)
{
    const auto subject = [](const char* url) -> QString {
        const auto route = Route::parse(QUrl(url));
        if (!route)
            return QStringLiteral("none");
        if (const auto* s = route->as<Route::Subject>())
            return s->setId + "/" + toRaw(s->tab);
        return route->description();
    };
    EXPECT_EQ(subject("sorvel://subjects/abc"), QStringLiteral("abc/documents"));
    EXPECT_EQ(subject("SORVEL://SUBJECTS/abc"), QStringLiteral("abc/documents"));
    EXPECT_EQ(subject("sorvel:///subjects/abc"), QStringLiteral("abc/documents"));
    EXPECT_EQ(subject("sorvel://subjects/%20abc%20"), QStringLiteral("abc/documents"));
    EXPECT_EQ(subject("sorvel://subjects/abc/other/more"), QStringLiteral("abc/documents"));
    EXPECT_EQ(subject("sorvel://subjects/%20%20"), QStringLiteral("none"));
    EXPECT_EQ(subject("sorvel://dashboard"), QStringLiteral("dashboard"));
    EXPECT_EQ(subject("sorvel://subjects"), QStringLiteral("dashboard"));
    EXPECT_EQ(subject("sorvel://"), QStringLiteral("dashboard"));
    EXPECT_EQ(subject("sorvel:///dashboard"), QStringLiteral("dashboard"));
    EXPECT_EQ(subject("sorvel://dashboard/extra"), QStringLiteral("none"));
    EXPECT_EQ(subject("sorvel://documents"), QStringLiteral("none"));
    EXPECT_EQ(subject("https://sorvel.app/pricing"), QStringLiteral("none"));
    // A subject link always carries a payload, even an empty one.
    EXPECT_TRUE(Route::parse(QUrl("sorvel://subjects/abc"))->as<Route::Subject>()->payload.has_value());
}

TEST(AppRouterTest, SubjectsReplaceThePathAndOnlyNonDashboardRoutesSelectStudy)
{
    AppRouter router;
    router.setSelectedMainTab(AppMainTab::you);
    router.push(Route(Route::Dashboard{}));
    EXPECT_EQ(router.selectedMainTab(), AppMainTab::you);
    router.push(Route(Route::QuizResults{{"s", "e"}}));
    router.push(Route(Route::QuizResults{{"s", "e"}}));
    EXPECT_EQ(router.selectedMainTab(), AppMainTab::study);
    EXPECT_EQ(router.path().size(), 3);
    router.showSubject("abc", SubjectTab::home, std::nullopt);
    ASSERT_EQ(router.path().size(), 1);
    EXPECT_EQ(router.path().first().as<Route::Subject>()->setId, QStringLiteral("abc"));

    const AssessmentLaunchRequest quiz{AssessmentLaunchRequest::QuizTarget{"q1"}, QDateTime(), {}, {}};
    AssessmentLaunchRequest tappedLater = quiz;
    tappedLater.tappedAt = QDateTime::currentDateTimeUtc();
    router.showAssessment("abc", quiz);
    router.showAssessment("abc", tappedLater);
    EXPECT_EQ(router.path().size(), 2);
    router.showAssessment("other", quiz);
    EXPECT_EQ(router.path().size(), 3);
    router.returnToRoot();
    EXPECT_TRUE(router.path().isEmpty());
}
