/*
 * Checks the four mastery fetches against a test server: a reply is set, a call made, and the
 * recorded request and the decoded value are compared. The tables hold each call as a lambda, so
 * one loop body serves all the fetches. Later tests cover replies without the expected member, the
 * encoding of path ids, and a span key that is refused before sending. The fixture is built anew
 * for each test, so no request or reply carries over.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/MasteryAPI.h"
#include "SorvelDomain/Core/SorvelError.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class MasteryApi : public ::testing::Test {
protected:
    // Must stay above api: members are initialised in declaration order, and api is built from
    // this server's service.
    ApiServer h;
    MasteryAPI api{h.service()};
};

} // namespace

TEST_F(MasteryApi, GetsUnwrapTheirReplies)
{
    // Each reply carries an extra "k", and no expected object has it, because only known members
    // survive decoding. Three replies are unwrapped from their envelope; the span reply keeps its
    // "spans" member in the result.
    struct Case {
        const char* name;
        std::function<QJsonObject()> call;
        // Compared as sent, escapes included. The quiz id "q/1 %" becomes q/1%20%25, with its
        // slash left alone, and the span keys are joined by commas in the given order with the
        // repeat kept.
        std::string target;
        std::string reply;
        QJsonObject expected = {{"k", 1}};
    } cases[] = {
        {"snapshot", [&] { return api.fetchMastery("s1").toJson().toObject(); }, "/api/flashcard-set/s1/mastery",
         R"({"snapshot":{"summary":{"skillCount":1,"assessedSkillCount":0,"coverage":0.5,"weakSkillCount":0,)"
         R"("recentAttemptCount":0},"skills":[],"weakSkills":[],"k":1}})",
         QJsonObject{{"summary", QJsonObject{{"skillCount", 1}, {"assessedSkillCount", 0}, {"coverage", 0.5},
                                             {"weakSkillCount", 0}, {"recentAttemptCount", 0}}},
                     {"skills", QJsonArray()}, {"weakSkills", QJsonArray()}}},
        {"progress", [&] { return api.fetchObjectiveProgress("s1", "q/1 %").toJson().toObject(); },
         "/api/flashcard-set/s1/mastery/lo-progress?quizId=q/1%20%25", R"({"progress":{"projectionPending":true,"los":[],"k":1}})",
         QJsonObject{{"projectionPending", true}, {"los", QJsonArray()}}},
        {"overview", [&] { return api.fetchObjectiveOverview("s1").toJson().toObject(); },
         "/api/flashcard-set/s1/mastery/lo-overview",
         R"({"overview":{"moduleCount":0,"loCount":1,"measuredLoCount":0,"modules":[],"k":1}})",
         QJsonObject{{"moduleCount", 0}, {"loCount", 1}, {"measuredLoCount", 0}, {"modules", QJsonArray()}}},
        {"spans in order with repeats", [&] { return api.fetchSpanObjectives("s1", {"h:1-2", "h:3", "h:1-2"}).toJson().toObject(); },
         "/api/flashcard-set/s1/mastery/span-objectives?spans=h:1-2,h:3,h:1-2", R"({"spans":{},"k":1})",
         QJsonObject{{"spans", QJsonObject()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.reply(200, c.reply);
        // The call happens inside this check, so it has to come before the checks on the last
        // request.
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(h.last().method, "GET");
        EXPECT_EQ(h.last().target, c.target);
        EXPECT_TRUE(h.last().body.empty());
    }
}

TEST_F(MasteryApi, AMissingOrNullMemberFailsTheDecoding)
{
    // These lambdas drop the fetched value, since only the exception matters here.
    const std::function<void()> calls[] = {
        [&] { api.fetchMastery("s1"); },
        [&] { api.fetchObjectiveProgress("s1", "q"); },
        [&] { api.fetchObjectiveOverview("s1"); },
        [&] { api.fetchSpanObjectives("s1", {"k"}); },
    };
    // The first body has all four members as null and the second has none of them. Each fetch
    // looks at its own member, so one body can serve all four calls, and null and absent must end
    // in the same error.
    for (const char* reply : {R"({"snapshot":null,"progress":null,"overview":null,"spans":null})", "{}"}) {
        h.reply(200, reply);
        for (const auto& call : calls)
            EXPECT_TRUE(expectThrow<HTTPError>(call).message.startsWith("Decode failed: "));
    }
}

TEST_F(MasteryApi, PathIdsAndSpanKeys)
{
    // Runs parallel to tails below: entry i of one belongs to entry i of the other. A new fetch
    // needs a line in both and a higher loop bound.
    const std::function<void(const QString&)> calls[] = {
        [&](const QString& id) { api.fetchMastery(id); },
        [&](const QString& id) { api.fetchObjectiveProgress(id, "q"); },
        [&](const QString& id) { api.fetchObjectiveOverview(id); },
        [&](const QString& id) { api.fetchSpanObjectives(id, {"k"}); },
    };
    const char* tails[] = {"", "/lo-progress?quizId=q", "/lo-overview", "/span-objectives?spans=k"};
    // The reply holds a valid value for each of the four members, so whichever fetch is under test
    // decodes without error and only the path is in question. The last lambda builds the expected
    // target around the encoded id.
    for (int i = 0; i < 4; ++i)
        expectPathIdsEncoded(h,
                             R"({"snapshot":{"summary":{"skillCount":0,"assessedSkillCount":0,"coverage":0,)"
                             R"("weakSkillCount":0,"recentAttemptCount":0},"skills":[],"weakSkills":[]},)"
                             R"("progress":{"projectionPending":false,"los":[]},"spans":{},)"
                             R"("overview":{"moduleCount":0,"loCount":0,"measuredLoCount":0,"modules":[]}})",
                             calls[i],
                             [&](const std::string& id) { return "/api/flashcard-set/" + id + "/mastery" + tails[i]; });

    // A key holding a comma would reach the server as two keys.
    h.api.clearRequests();
    // One bad key refuses the whole call, although "a" on its own would be fine.
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.fetchSpanObjectives("s1", {"a", "b,c"}); }).errorCase(),
              SorvelError::Case::validation);
    // The encoding checks above did send requests, which is why the record was cleared first. Zero
    // now shows that the keys are checked before anything goes out.
    EXPECT_EQ(h.api.requestCount(), 0u);
}
