/*
 * Runs the account and onboarding calls against a loopback server with prepared replies, checking
 * both the request sent and what the caller gets back. A test sets a reply, makes the call, then
 * reads the recorded requests; setting a reply also starts the request count afresh. A single
 * reply goes on answering until another is set, and the last of a series repeats in the same way.
 * Calls that wait before sending again run under runAdvancingClock, which moves the server
 * helper's clock.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/AccountAPI.h"
#include "SorvelData/APIs/OnboardingAPI.h"
#include "SorvelDomain/Core/SorvelError.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A 503 with this code is what the PUT calls wait out and send again; the POST calls tested below
// pass it on at once as an HTTPError.
const LoopbackServer::Reply readinessGate(503, R"({"code":"publication_cutover_not_ready"})");

// One row of the request table: the call, the body the server answers with, and the request it
// should have received. A row's call may also check the decoded result itself.
struct Call {
    const char* name;
    std::function<void(const AccountAPI&)> call;
    std::string reply;
    std::string method;
    std::string target;
    // A body of "{}" is not the same as none: revoking all sessions without an id to keep still
    // sends an empty object with its content type.
    std::optional<std::string> body; // none: no body and no content type
};

} // namespace

TEST(AccountApi, EachCallsMethodPathQueryAndBody)
{
    const InfluencerAttribution attribution{"inf-1", "spring", "2025-01-02T03:04:05Z"};
    const std::string session = R"({"sessionId":"s1","isCurrent":true})";
    // Optional fields that are unset are left out of a body, while set ones are sent even when
    // false or empty, such as the locale "". Expected bodies list their keys in alphabetical
    // order. Escaping differs by place: in the path "a/b c" becomes a%2Fb%20c, so the id stays one
    // segment, while in the query "a b/c" becomes a%20b/c with its slash kept. An empty session id
    // adds no query, just like an absent one.
    const Call calls[] = {
        {"bootstrap", [](const AccountAPI& a) { a.bootstrapAccount("en-CA,fr-CA", std::nullopt); }, "", "POST",
         "/api/account/bootstrap", R"({"locale":"en-CA,fr-CA"})"},
        {"bootstrap with a referral", [&](const AccountAPI& a) { a.bootstrapAccount("", attribution); }, "", "POST",
         "/api/account/bootstrap",
         R"({"firstLandingAt":"2025-01-02T03:04:05Z","influencerId":"inf-1","locale":"","refSlug":"spring"})"},
        {"profile", [](const AccountAPI& a) { EXPECT_EQ(a.fetchProfile().displayName, "Ada"); },
         R"({"displayName":"Ada"})", "GET", "/api/account/profile", std::nullopt},
        {"profile update", [](const AccountAPI& a) { a.updateProfile({std::nullopt, "de", false}); }, "", "PUT",
         "/api/account/profile", R"({"generationCompleteEmailEnabled":false,"locale":"de"})"},
        {"registration", [](const AccountAPI& a) { a.registerSession({"s1", "host", std::nullopt, std::nullopt, std::nullopt, "macos", "UTC", std::nullopt}); },
         "", "POST", "/api/account/security/sessions", R"({"client":"macos","deviceName":"host","sessionId":"s1","timezone":"UTC"})"},
        {"sessions without id", [](const AccountAPI& a) { EXPECT_EQ(a.listSessions(std::nullopt).size(), 1); },
         "[" + session + "]", "GET", "/api/account/security/sessions", std::nullopt},
        {"sessions with an empty id", [](const AccountAPI& a) { a.listSessions(QString()); }, "[]", "GET",
         "/api/account/security/sessions", std::nullopt},
        {"sessions with id", [](const AccountAPI& a) { a.listSessions("a b/c"); }, "[]", "GET",
         "/api/account/security/sessions?currentSessionId=a%20b/c", std::nullopt},
        {"revoke one", [](const AccountAPI& a) { a.revokeSession("a/b c"); }, "{}", "DELETE",
         "/api/account/security/sessions/a%2Fb%20c", std::nullopt},
        {"revoke all", [](const AccountAPI& a) { a.revokeAllSessions(std::nullopt); }, "", "POST",
         "/api/account/security/sessions/revoke-all", "{}"},
        {"revoke all but one", [](const AccountAPI& a) { a.revokeAllSessions("keep"); }, "", "POST",
         "/api/account/security/sessions/revoke-all", R"({"keepSessionId":"keep"})"},
        {"two-factor status", [](const AccountAPI& a) { EXPECT_EQ(a.fetchTwoFactorStatus().recoveryCodesRemaining, 4); },
         R"({"enabled":true,"pending":false,"recoveryCodesRemaining":4})", "GET", "/api/account/security/2fa", std::nullopt},
        {"two-factor start", [](const AccountAPI& a) { EXPECT_EQ(a.startTwoFactorEnrollment().secret, "S"); },
         R"({"secret":"S","otpauthUrl":"otpauth://x","qrCodeDataUrl":"data:,"})", "POST",
         "/api/account/security/2fa/start", std::nullopt},
        {"two-factor confirm", [](const AccountAPI& a) { EXPECT_EQ(a.confirmTwoFactor("123456").recoveryCodes, QList<QString>{"r1"}); },
         R"({"recoveryCodes":["r1"]})", "POST", "/api/account/security/2fa/confirm", R"({"token":"123456"})"},
        {"two-factor off by recovery code", [](const AccountAPI& a) { a.disableTwoFactor(std::nullopt, "rc-1"); }, "",
         "POST", "/api/account/security/2fa/disable", R"({"recoveryCode":"rc-1"})"},
        {"two-factor off with nothing", [](const AccountAPI& a) { a.disableTwoFactor(std::nullopt, std::nullopt); }, "",
         "POST", "/api/account/security/2fa/disable", "{}"},
        {"deletion", [](const AccountAPI& a) { a.deleteAccount(); }, "", "POST", "/api/account/delete", std::nullopt},
    };
    ApiServer h;
    const AccountAPI api{h.service()};
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        // Has to come before the call, as it also restarts the count that is expected to be
        // exactly 1 for this row.
        h.reply(200, c.reply);
        c.call(api);
        ASSERT_EQ(h.api.requestCount(), 1u);
        const LoopbackRequest sent = h.last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, c.target);
        if (c.body) {
            EXPECT_EQ(compactBody(sent), *c.body);
            EXPECT_EQ(sent.header("Content-Type"), "application/json");
        } else {
            EXPECT_TRUE(sent.body.empty());
            EXPECT_FALSE(sent.hasHeader("Content-Type"));
        }
    }
}

TEST(AccountApi, RepliesRefreshesAndRetries)
{
    ApiServer h;
    const AccountAPI api{h.service()};

    // An empty 2xx body: typed reads fail, reply-less calls and the revocation succeed.
    h.reply(200);
    // The message names the method and the path without the /api/ prefix, and the status stays
    // that of the reply, 200, although the call failed.
    const HTTPError empty = expectThrow<HTTPError>([&] { api.fetchProfile(); });
    EXPECT_EQ(empty.message, "Empty response body for GET account/profile");
    EXPECT_EQ(empty.statusCode, 200);
    EXPECT_THROW(api.startTwoFactorEnrollment(), HTTPError);
    EXPECT_NO_THROW(api.bootstrapAccount("en", std::nullopt));
    EXPECT_NO_THROW(api.revokeSession("s1"));
    // The revocation reads a body when there is one, so it accepts an empty reply but not this
    // one. The deletion ignores the body and succeeds with the same reply.
    h.reply(200, "not json");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { api.revokeSession("s1"); }).message.startsWith("Decode failed: "));
    EXPECT_NO_THROW(api.deleteAccount());
    h.reply(201, R"({"enabled":true})");
    const HTTPError undecodable = expectThrow<HTTPError>([&] { api.fetchTwoFactorStatus(); });
    EXPECT_TRUE(undecodable.message.startsWith("Decode failed: "));
    // The error carries the status the server really sent, here 201, not a fixed 200.
    EXPECT_EQ(undecodable.statusCode, 201);

    // A 401 is answered with one forced refresh and one re-send.
    h.replyInTurn({{401, R"({"error":"expired"})"}, {200, "[]"}});
    EXPECT_TRUE(api.listSessions("s1").isEmpty());
    ASSERT_EQ(h.api.requestCount(), 2u);
    // The second request has to carry the refreshed token; sending the old one again would only
    // repeat the refusal.
    EXPECT_EQ(h.api.requests()[1].header("Authorization"), "Bearer fresh");
    // This reply answers the re-sent request with 401 as well. The call then ends in a SorvelError
    // instead of an HTTPError, and the count of 2 shows that there is no second round.
    h.reply(401, R"({"error":"expired"})");
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.fetchProfile(); }).errorCase(), SorvelError::Case::unauthorized);
    EXPECT_EQ(h.api.requestCount(), 2u);

    // A readiness-gate refusal is waited out on the PUT only; the POSTs carry no idempotency key.
    h.replyInTurn({readinessGate});
    EXPECT_EQ(expectThrow<HTTPError>([&] { runAdvancingClock(*h.clock, [&] { api.updateProfile({"Ada", std::nullopt, std::nullopt}); }); }).statusCode, 503);
    EXPECT_EQ(h.api.requestCount(), 4u);
    // Here the gate opens at the second try, and a 204 without a body is enough for the update to
    // succeed.
    h.replyInTurn({readinessGate, {204}});
    EXPECT_NO_THROW(runAdvancingClock(*h.clock, [&] { api.updateProfile({"Ada", std::nullopt, std::nullopt}); }));
    EXPECT_EQ(h.api.requestCount(), 2u);
    for (const auto& post : std::vector<std::function<void()>>{
             [&] { api.registerSession({"s1", "host", std::nullopt, std::nullopt, std::nullopt, "macos", "UTC", std::nullopt}); }, [&] { api.confirmTwoFactor("1"); }, [&] { api.deleteAccount(); }}) {
        // The 200 waiting in second place would let a repeated POST succeed. The 503 and the count
        // of 1 therefore show that nothing was sent again.
        h.replyInTurn({readinessGate, {200, "{}"}});
        EXPECT_EQ(expectThrow<HTTPError>(post).statusCode, 503);
        EXPECT_EQ(h.api.requestCount(), 1u);
    }
}

TEST(OnboardingApi, ReadAndSubmitOnTheOneResource)
{
    ApiServer h;
    const OnboardingAPI api{h.service()};
    const std::string record = R"({"version":2,"completed":true})";

    h.reply(200, record);
    EXPECT_TRUE(api.fetchOnboarding().completed);
    EXPECT_EQ(h.last().method, "GET");
    EXPECT_EQ(h.last().target, "/api/account/onboarding");
    // The reply set above still answers here. Empty answers are sent as two empty lists, not left
    // out, while an absent tutor gives no key at all.
    api.submitOnboarding({}, std::nullopt);
    EXPECT_EQ(h.last().method, "PUT");
    EXPECT_EQ(h.last().target, "/api/account/onboarding");
    EXPECT_EQ(compactBody(h.last()), R"({"answers":{"courseSchedules":[],"upcomingExams":[]}})");
    OnboardingTutor tutor;
    tutor.emoji = "🦉";
    api.submitOnboarding({}, tutor);
    // Parsed instead of compared as text, so the check rests on the top-level keys and the emoji
    // alone, whatever else the tutor object holds.
    const QJsonObject body = json::parseOrThrow(QByteArray::fromStdString(h.last().body)).toObject();
    EXPECT_EQ(body.keys(), (QStringList{"answers", "tutor"}));
    EXPECT_EQ(body["tutor"].toObject()["emoji"], "🦉");

    // Unlike the account calls that take no result, the submit decodes its reply as the read does.
    // Both fail on an empty body, and on a version that is text where a number belongs.
    for (const auto& [method, call] : std::vector<std::pair<QString, std::function<void()>>>{
             {"GET", [&] { api.fetchOnboarding(); }}, {"PUT", [&] { api.submitOnboarding({}, std::nullopt); }}}) {
        h.reply(200);
        EXPECT_EQ(expectThrow<HTTPError>(call).message, "Empty response body for " + method + " account/onboarding");
        h.reply(200, R"({"version":"two"})");
        EXPECT_TRUE(expectThrow<HTTPError>(call).message.startsWith("Decode failed: "));
    }

    // The submit waits out the readiness gate but not a 504; the read retries the 504.
    h.replyInTurn({readinessGate, readinessGate, {200, record}});
    EXPECT_NO_THROW(runAdvancingClock(*h.clock, [&] { return api.submitOnboarding({}, std::nullopt); }));
    EXPECT_EQ(h.api.requestCount(), 3u);
    h.replyInTurn({{504, "{}"}, {200, record}});
    // Called without moving the clock, since no wait is expected. The record queued behind the 504
    // is never asked for, which the count of 1 confirms.
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.submitOnboarding({}, std::nullopt); }).statusCode, 504);
    EXPECT_EQ(h.api.requestCount(), 1u);
    // The read gets past two 504s in a row and succeeds at its third request.
    h.replyInTurn({{504, "{}"}, {504, "{}"}, {200, record}});
    EXPECT_NO_THROW(runAdvancingClock(*h.clock, [&] { return api.fetchOnboarding(); }));
    EXPECT_EQ(h.api.requestCount(), 3u);
}
