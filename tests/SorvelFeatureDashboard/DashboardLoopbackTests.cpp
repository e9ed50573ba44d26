/*
 * Wires a DashboardViewModel to live plan and study-activity repositories that reach the loopback
 * API of one RestHarness, while DashboardFakes fills the other dependencies. The replies are
 * registered first, the bundle is altered next and the model is built last, from the finished
 * bundle. After one awaited refresh the test reads the model's state and then the recorded
 * requests.
 */
#include "../SorvelData/Rest/RestTestSupport.h"
#include "DashboardFakes.h"
#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "SorvelData/Repositories/DefaultStudyActivityRepository.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"
#include "support/LoopbackPlannerServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

// One refresh of the dashboard over the live repositories and a loopback planner back end: what
// goes on the wire and what the dashboard shows of the replies.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

TEST(DashboardOverLoopback, ARefreshAsksForThePlannerHomeAndTheStudyActivityInTheDevicesZone)
{
    RestHarness h;
    LoopbackPlannerServer planner{h.api, h.clock};
    // The subject counts two tasks to do, while the totals of the reply stay empty, so a shown
    // total of 2 can only come from adding up the subjects.
    QJsonObject subject = QJsonDocument::fromJson(json::toCompactJson(subjectOf("s1", 2).toJson())).object();
    planner.putPlannerHome(QJsonObject{{"date", "2026-01-05"},
                                       {"timeZone", "Etc/GMT+5"},
                                       {"generatedAt", "2026-01-05T12:00:00Z"},
                                       {"subjects", QJsonArray{subject}},
                                       {"totals", QJsonObject{}}});
    h.api.respond("GET", "/api/study-activity", 200,
                  R"({"today":"2026-01-05","timeZone":"Etc/GMT+5","weeklyTarget":4,)"
                  R"("streak":{"current":3,"best":7,"activeToday":true,"atRisk":false,"missesLeftInWindow":1},"days":[]})");

    PlanAPI api{h.service()};
    // Etc zones have their sign reversed: Etc/GMT+5 lies five hours behind UTC. The API gets the
    // zone here and the fakes get it below, since both requests have to carry it.
    api.currentTimeZoneId = [] { return QStringLiteral("Etc/GMT+5"); };
    DashboardFakes f;
    f.clock = h.clock;
    f.zone = QTimeZone("Etc/GMT+5");
    DashboardFeatureDependencies bundle = f.bundle();
    // The pacer runs on the system clock, so no wait of its own hangs on h.clock being advanced.
    bundle.plannerHomeRepository = std::make_shared<LiveSubjectPlanRepository>(
        api, QStringLiteral("u1"), LiveSubjectPlanRepositoryEnvironment{.pacingClock = PlanBeaconReadPacer::Clock::system()});
    bundle.studyActivityRepository = std::make_shared<DefaultStudyActivityRepository>(*f.preferences, QStringLiteral("u1"),
                                                                                      std::nullopt, h.service(), h.clock);
    // Without this repository the daily-time ask adds no calls to the refresh.
    bundle.onboardingRepository = nullptr;

    DashboardViewModel model(bundle);
    bool done = false;
    model.refresh([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));

    ASSERT_TRUE(model.plannerHome());
    ASSERT_EQ(model.plannerHome()->subjects.size(), 1);
    EXPECT_EQ(model.plannerHome()->subjects.first().subjectId, QStringLiteral("s1"));
    EXPECT_EQ(model.plannerHome()->totals.todoTaskCount, 2) << "the totals are the subjects' sums";
    ASSERT_TRUE(model.studyActivity());
    EXPECT_EQ(model.studyActivity()->streak.current, 3);

    // "+" must be encoded, or the server would read a space.
    QStringList targets;
    for (const LoopbackRequest& request : h.api.requests()) {
        targets << QString::fromStdString(request.target);
        // params holds the decoded value and target the raw one: a plus sign here, %2B below.
        EXPECT_EQ(request.params.find("timeZone")->second, "Etc/GMT+5");
    }
    // The two requests may arrive in either order.
    targets.sort();
    EXPECT_EQ(targets, (QStringList{"/api/planner/home?date=&timeZone=Etc/GMT%2B5", "/api/study-activity?timeZone=Etc/GMT%2B5"}));
}

} // namespace
