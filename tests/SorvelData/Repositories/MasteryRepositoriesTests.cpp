#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/MasteryRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

TEST(LiveMasteryRepository, SpanObjectivesWithoutKeysOrSubjectAreAnswers)
{
    ApiServer h;
    LiveMasteryRepository live{MasteryAPI{h.service()}};
    EXPECT_EQ(live.fetchSpanObjectives("s1", {}), (SpanObjectives{QJsonObject{{"spans", QJsonObject()}}}));
    EXPECT_EQ(h.api.requestCount(), 0u);

    h.reply(200, R"({"spans":{"f:1-2":{"status":"none","objectives":[]}}})");
    EXPECT_EQ(live.fetchSpanObjectives("s1", {"f:1-2"})->json.value("spans")["f:1-2"]["status"], "none");
    EXPECT_EQ(h.last().target, "/api/flashcard-set/s1/mastery/span-objectives?spans=f:1-2");
    h.reply(404, "{}");
    EXPECT_EQ(live.fetchSpanObjectives("s1", {"f:1-2"}), std::nullopt);
    h.reply(500, "{}");
    EXPECT_THROW(live.fetchSpanObjectives("s1", {"f:1-2"}), HTTPError);

    h.reply(200, R"({"snapshot":{"summary":{}}})");
    EXPECT_EQ(live.fetchMasterySnapshot("s1").json, (QJsonObject{{"summary", QJsonObject()}}));
}

TEST(DemoMasteryRepository, OneCellBiologySubject)
{
    DemoMasteryRepository demo;
    const QJsonObject snapshot = demo.fetchMasterySnapshot("any").json;
    const QJsonObject summary = snapshot.value("summary").toObject();
    EXPECT_EQ(summary.value("overallMastery"), 0.55);
    EXPECT_FALSE(summary.contains("overallReadiness"));
    EXPECT_EQ(snapshot.value("skills").toArray().size(), 2);
    const QJsonArray weak = snapshot.value("weakSkills").toArray();
    ASSERT_EQ(weak.size(), 1);
    EXPECT_EQ(weak.first()["lo"]["id"], "s1");
    EXPECT_EQ(weak.first()["state"]["loId"], "s1");
    EXPECT_EQ(weak.first(), snapshot.value("skills").toArray().first());

    EXPECT_EQ(demo.fetchQuizLoProgress("any", "q").json.value("los"), QJsonArray());
    const SubjectLoOverview overview = *demo.fetchLoOverview("any");
    EXPECT_EQ(overview.modules.size(), 1);
    EXPECT_EQ(overview.modules.first().los, DemoMasteryRepository::objectives());
    // The overview decodes as the server's would.
    EXPECT_EQ(SubjectLoOverview::fromJson(overview.toJson()), overview);

    const QJsonObject spans = demo.fetchSpanObjectives("any", {"a", "b"})->json.value("spans").toObject();
    EXPECT_EQ(spans.keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(spans.value("a"), spans.value("b"));
    EXPECT_EQ(spans.value("a")["status"], "ready");
    EXPECT_EQ(demo.fetchSpanObjectives("any", {})->json, (QJsonObject{{"spans", QJsonObject()}}));
}
