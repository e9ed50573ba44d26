/*
 * Drives RestService from URL building to decoded reply, with loopback servers on the other end.
 * The first tests call makeURL and resolveHost directly; the RestPipeline tests go through the
 * harness, which supplies the servers, the services and a clock. Together they pin down the order
 * of a call: the URL and body are checked first, then a token is asked for, then the request is
 * sent, perhaps again after a 401 or a time-out, and last the reply is decoded and the observer
 * told. Several tests repeat calls on one service to show that nothing from an earlier call
 * reaches a later one.
 */
#include "RestTestSupport.h"

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The smallest record that can fail to decode: "value" is required and must be a string, so null
// or a number in its place is an error.
struct Echo {
    QString value;
    static Echo fromJson(const QJsonValue& json) { return {json::Reader(json).required<QString>("value")}; }
    QJsonValue toJson() const { return json::Writer().set("value", value).value(); }
    bool operator==(const Echo&) const = default;
};

// The base carries a path on purpose: the results start at /api, so "/base/" is dropped.
// FullyEncoded keeps the escapes visible, so they can be compared as text.
QString urlOf(const RestService::Params& params, const QString& endpoint)
{
    return RestService::makeURL(QUrl("https://api.example.test/base/"), endpoint, params).toString(QUrl::FullyEncoded);
}

// Holds a double so that a body can contain NaN or infinity, for which JSON has no notation.
struct Reading {
    double value = 0;
    static Reading fromJson(const QJsonValue& json) { return {json::Reader(json).required<double>("value")}; }
    QJsonValue toJson() const { return json::Writer().set("value", value).value(); }
};

// Keeps what it is told: endpoint, method, the host the call named, and the reply's status.
class RecordingObserver final : public ExchangeObserver {
public:
    using Seen = std::tuple<QString, HTTPMethod, std::optional<APIHost>, int>;
    // The interface makes this method const, which is why the list and the mutex are mutable.
    void exchangeFinished(const FinishedExchange& exchange) const noexcept override
    {
        std::lock_guard lock(mutex_);
        seen_.append({exchange.endpoint, exchange.method, exchange.host, exchange.reply.statusCode});
    }
    // Returns a copy taken under the lock, so the caller can compare it while further exchanges
    // are reported.
    QList<Seen> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    mutable QList<Seen> seen_;
};

} // namespace

TEST(RestUrlBuilding, PlaceholdersQueryTemplateAndSortedParameters)
{
    // A placeholder uses up its parameter, and what is left goes to the query in name order. In
    // the first row threadId "a/b c" becomes the single segment a%2Fb%20c, and limit, which no
    // placeholder names, becomes ?limit=20. A query already in the endpoint stays in front:
    // "x?y=${id}&z" with id 1 and extra e gives y=1&z&extra=e. A bare "?" with nothing after it is
    // dropped.
    struct Case {
        QString endpoint;
        RestService::Params params;
        QString expected;
    } cases[] = {
        {"tovo/threads/${threadId}/messages", {{"threadId", "a/b c"}, {"limit", "20"}},
         "https://api.example.test/api/tovo/threads/a%2Fb%20c/messages?limit=20"},
        {"x?y=${id}&z", {{"id", "1"}, {"extra", "e"}}, "https://api.example.test/api/x?y=1&z&extra=e"},
        {"list", {{"b", "2"}, {"a", "1"}}, "https://api.example.test/api/list?a=1&b=2"},
        {"list", {}, "https://api.example.test/api/list"},
        {"list?", {}, "https://api.example.test/api/list"},
        // A value cannot add a segment, a query item or a fragment.
        {"s/${id}", {{"id", "x?y=1&z#f"}}, "https://api.example.test/api/s/x%3Fy%3D1%26z%23f"},
        {"q", {{"k", "a&b=c+d e"}}, "https://api.example.test/api/q?k=a%26b%3Dc%2Bd%20e"},
        // Names sort by code point: U+E000 before U+1F600, whose UTF-16 surrogates sort first.
        {"cp", {{QString::fromUtf8("\U0001F600"), "2"}, {QString::fromUtf8("\uE000"), "1"}, {"z", "0"}},
         "https://api.example.test/api/cp?z=0&%EE%80%80=1&%F0%9F%98%80=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint.toStdString());
        EXPECT_EQ(urlOf(c.params, c.endpoint).toStdString(), c.expected.toStdString());
    }
}

TEST(RestUrlBuilding, UnresolvedPlaceholdersFail)
{
    // For a path the message shows the whole template with its /api prefix; for a query, below, it
    // shows only the part that holds the placeholder. Status and body stay unset because no reply
    // exists.
    auto error = expectThrow<HTTPError>([] { urlOf({{"other", "1"}}, "tovo/threads/${threadId}/messages"); });
    EXPECT_EQ(error.message, "Unresolved URL placeholder in endpoint template: /api/tovo/threads/${threadId}/messages");
    EXPECT_FALSE(error.statusCode.has_value());
    EXPECT_FALSE(error.body.has_value());

    auto query = expectThrow<HTTPError>([] { urlOf({}, "x?y=${missing}"); });
    EXPECT_EQ(query.message, "Unresolved URL placeholder in endpoint template: ${missing}");

    // An empty base URL is refused too, and the message names the endpoint.
    auto noBase = expectThrow<HTTPError>([] { RestService::makeURL(QUrl(), "x", {}); });
    EXPECT_EQ(noBase.message, "Invalid URL for endpoint: x");
}

TEST(RestUrlBuilding, DotSegmentPathValuesAreRefused)
{
    // libcurl would resolve "/api/s/.." to "/api", another route; a query value is just text.
    for (const QString& id : {QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        auto error = expectThrow<HTTPError>([&] { urlOf({{"id", id}}, "s/${id}/x"); });
        EXPECT_EQ(error.message, QStringLiteral("Path parameter \"id\" cannot be \"%1\" in endpoint template: /api/s/${id}/x").arg(id));
        EXPECT_FALSE(error.statusCode.has_value());
    }
    // Only a whole path value of one or two dots is refused. Three dots are an ordinary name, and
    // ".." may stand in a query.
    EXPECT_EQ(urlOf({{"id", "..."}, {"q", ".."}}, "s/${id}?q=${q}").toStdString(), "https://api.example.test/api/s/...?q=..");
    // The slash is escaped, so "a/.." stays one segment, a%2F.., which is no dot segment.
    EXPECT_EQ(urlOf({{"id", "a/.."}}, "s/${id}").toStdString(), "https://api.example.test/api/s/a%2F..");
}

TEST(RestUrlBuilding, ARepeatedCallGetsTheSameAnswerAsTheFirst)
{
    // Calls that differ in any one input must not be answered with another call's URL, and a
    // failing call fails again when repeated.
    const QUrl base("https://api.example.test/");
    // The order of the rows matters. Row 1 repeats row 0, and rows 2 to 5 each change one input:
    // strict, a parameter, the endpoint, the base. Rows 6 and 7 lack id and must both fail, and
    // row 8 repeats row 4 to show that the failures left nothing behind.
    struct Call {
        QUrl base;
        QString endpoint;
        RestService::Params params;
        // Decides how a slash in a query value is written: a/b becomes a%2Fb when true and stays
        // a/b when false.
        bool strict;
        QString expected; // empty: the call fails
    } calls[] = {
        {base, "s/${id}", {{"id", "1"}, {"q", "a/b"}}, false, "https://api.example.test/api/s/1?q=a/b"},
        {base, "s/${id}", {{"id", "1"}, {"q", "a/b"}}, false, "https://api.example.test/api/s/1?q=a/b"},
        {base, "s/${id}", {{"id", "1"}, {"q", "a/b"}}, true, "https://api.example.test/api/s/1?q=a%2Fb"},
        {base, "s/${id}", {{"id", "2"}, {"q", "a/b"}}, true, "https://api.example.test/api/s/2?q=a%2Fb"},
        {base, "t/${id}", {{"id", "2"}, {"q", "a/b"}}, true, "https://api.example.test/api/t/2?q=a%2Fb"},
        {QUrl("http://other.example.test:8080"), "t/${id}", {{"id", "2"}, {"q", "a/b"}}, true,
         "http://other.example.test:8080/api/t/2?q=a%2Fb"},
        {base, "t/${id}", {{"q", "a/b"}}, true, ""},
        {base, "t/${id}", {{"q", "a/b"}}, true, ""},
        {base, "t/${id}", {{"id", "2"}, {"q", "a/b"}}, true, "https://api.example.test/api/t/2?q=a%2Fb"},
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        const Call& c = calls[i];
        if (c.expected.isEmpty()) {
            EXPECT_THROW(RestService::makeURL(c.base, c.endpoint, c.params, c.strict), HTTPError);
            continue;
        }
        EXPECT_EQ(RestService::makeURL(c.base, c.endpoint, c.params, c.strict).toString(QUrl::FullyEncoded).toStdString(),
                  c.expected.toStdString());
    }
}

TEST(RestUrlBuilding, HostChoice)
{
    // Without an explicit host only the exact path upload-files, with or without a query, goes to
    // uploads. Longer paths below it, such as the chunked ones, go to api.
    EXPECT_EQ(RestService::resolveHost("upload-files", std::nullopt), APIHost::uploads);
    EXPECT_EQ(RestService::resolveHost("upload-files?x=1", std::nullopt), APIHost::uploads);
    EXPECT_EQ(RestService::resolveHost("upload-files/chunked/init", std::nullopt), APIHost::api);
    // A host named by the call wins over the one the endpoint would get.
    EXPECT_EQ(RestService::resolveHost("anything", APIHost::uploads), APIHost::uploads);
    EXPECT_EQ(RestService::resolveHost("upload-files", APIHost::same), APIHost::same);
    // Raw method names are matched with their case, so "get" and "Patch" are unknown.
    EXPECT_FALSE(fromRaw<HTTPMethod>(u"get").has_value());
    EXPECT_FALSE(fromRaw<HTTPMethod>(u"Patch").has_value());
    EXPECT_EQ(fromRaw<HTTPMethod>(u"DELETE"), HTTPMethod::delete_);
}

// gtest builds a new fixture for each test, so routes, recorded requests and kept connections do
// not carry over between tests.
class RestPipeline : public ::testing::Test {
protected:
    RestHarness h;
};

TEST_F(RestPipeline, HostChoiceReachesTheRightServer)
{
    // Both servers answer /api/upload-files, each with its own name, so the decoded value tells
    // which one was reached.
    h.api.respond("*", "/api/upload-files/chunked/init", 200, R"({"value":"api"})");
    h.uploads.respond("*", "/api/upload-files", 200, R"({"value":"uploads"})");
    h.uploads.respond("*", "/api/ping", 200, R"({"value":"uploads"})");
    h.api.respond("*", "/api/upload-files", 200, R"({"value":"api"})");
    const RestService service = h.service();
    EXPECT_EQ(service.get<Echo>("upload-files").value, "uploads");
    EXPECT_EQ(service.get<Echo>("upload-files?x=1").value, "uploads");
    EXPECT_EQ(service.get<Echo>("upload-files/chunked/init").value, "api");
    EXPECT_EQ(service.get<Echo>("upload-files", {}, RestOverride().withHost(APIHost::same)).value, "api");
    EXPECT_EQ(service.get<Echo>("ping", {}, RestOverride().withHost(APIHost::uploads)).value, "uploads");
}

TEST_F(RestPipeline, HeaderFieldsInOrderWithOverrides)
{
    const RestService service = h.service();
    // The protocol field given here is meant to lose: the request must carry 5 and not 4.
    const RestOverride override = RestOverride().withHeader("X-Planner-Protocol", "4").withHeader("X-Extra", "e");
    const HttpRequest request = service.makeRequest(QUrl("https://a.test/api/x"), HTTPMethod::post, QByteArray("{}"),
                                                    override, "tok");
    QList<QByteArray> names;
    for (const auto& field : request.headers)
        names << field.name.toByteArray();
    // The order is part of the check: token, version, language and body type first, then the
    // override's own field, and the protocol field last.
    EXPECT_EQ(names, QList<QByteArray>({"Authorization", "X-Client-Version", "Accept-Language", "Content-Type",
                                        "X-Extra", "X-Planner-Protocol"}));
    EXPECT_EQ(request.headers.combinedValue("x-planner-protocol"), "5");
    EXPECT_EQ(request.headers.combinedValue("Authorization"), "Bearer tok");
    EXPECT_EQ(request.headers.combinedValue("Accept-Language"), RestService::acceptLanguage().toUtf8());
    // The override sets no time-out, so this is the default.
    EXPECT_EQ(request.idleTimeout, 60s);

    // On the wire: the override's Authorization wins, the protocol field is always 5, a GET has no
    // Content-Type.
    h.api.respond("GET", "/api/h", 200, R"({"value":"ok"})");
    service.get<Echo>("h", {}, RestOverride().withHeader("Authorization", "Bearer override").withHeader("X-Planner-Protocol", "4"));
    const auto sent = h.api.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->header("Authorization"), "Bearer override");
    // A count of one shows that the override's field was replaced and not sent beside the fixed
    // one.
    EXPECT_EQ(sent->headerCount("X-Planner-Protocol"), 1u);
    EXPECT_EQ(sent->header("X-Planner-Protocol"), "5");
    EXPECT_EQ(sent->header("X-Client-Version"), "test-1.0");
    EXPECT_FALSE(sent->hasHeader("Content-Type"));
}

// Calls on one thread in a row: each head carries its own call's token, version, body type and
// fields, however the calls before it looked.
TEST_F(RestPipeline, EachRequestHeadIsThatOfItsOwnCall)
{
    struct Row {
        QString version;
        QString token;
        bool body;
        QMap<QString, QString> extra;
    };
    // Neighbouring rows differ on purpose. Row 1 repeats row 0; then the version, the token and
    // the body change one at a time. Row 6 adds an extra field that row 7 must not inherit, and
    // row 8 has a token outside ASCII, which must go out as UTF-8.
    const QList<Row> rows{
        {"1.0", "a", false, {}},          {"1.0", "a", false, {}},         {"2.0", "a", false, {}},
        {"2.0", "b", false, {}},          {"2.0", "b", true, {}},          {"2.0", "b", false, {}},
        {"1.0", "b", true, {{"X-Extra", "e"}}}, {"1.0", "b", true, {}},    {"1.0", "\u00e9t\u00e9", false, {}},
    };
    const QUrl url("https://a.test/api/x");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        SCOPED_TRACE(i);
        // The service is made anew for each row, so its version can change while the calls stay on
        // one thread.
        RestService service = h.service();
        service.clientVersion = row.version;
        RestOverride override;
        override.headers = row.extra;
        const HttpRequest request = service.makeRequest(
            url, row.body ? HTTPMethod::post : HTTPMethod::get,
            row.body ? std::optional<QByteArray>("{}") : std::nullopt, override, row.token);
        using Field = std::pair<QByteArray, QByteArray>;
        QList<Field> fields;
        for (const auto& field : request.headers)
            fields.append(Field(field.name.toByteArray(), field.value.toByteArray()));
        QList<Field> expected{{"Authorization", "Bearer " + row.token.toUtf8()},
                              {"X-Client-Version", row.version.toUtf8()},
                              {"Accept-Language", RestService::acceptLanguage().toUtf8()}};
        if (row.body)
            expected.append(Field("Content-Type", "application/json"));
        // QMap iterates in key order, which gives extra fields a fixed place between Content-Type
        // and the protocol field.
        for (auto it = row.extra.begin(); it != row.extra.end(); ++it)
            expected.append(Field(it.key().toLatin1(), it.value().toUtf8()));
        expected.append(Field("X-Planner-Protocol", "5"));
        EXPECT_EQ(fields, expected);
    }
}

TEST_F(RestPipeline, TokenIsForcedOnceWhenTheFirstAnswerIsNothing)
{
    h.api.respond("GET", "/api/t", 200, R"({"value":"ok"})");
    // The list holds the provider's answers in turn, and calls() gives the force flag of each
    // request for a token. A first answer of nothing leads to one more request with the flag set.
    auto tokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{std::nullopt, "forced"});
    h.service(tokens).get<Echo>("t");
    EXPECT_EQ(tokens->calls(), QList<bool>({false, true}));
    EXPECT_EQ(h.api.lastRequest()->header("Authorization"), "Bearer forced");

    // Here the forced request gets nothing either. The call ends as unauthorized after two
    // requests for a token, and nothing reaches the server.
    auto none = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{std::nullopt});
    h.api.clearRequests();
    auto error = expectThrow<SorvelError>([&] { h.service(none).get<Echo>("t"); });
    EXPECT_EQ(error.errorCase(), SorvelError::Case::unauthorized);
    EXPECT_EQ(none->calls(), QList<bool>({false, true}));
    EXPECT_EQ(h.api.requestCount(), 0u);

    // Having no provider at all also fails before anything is sent.
    RestService noProvider = h.service();
    noProvider.tokenProvider.reset();
    EXPECT_THROW(noProvider.get<Echo>("t"), SorvelError);
    EXPECT_EQ(h.api.requestCount(), 0u);
}

TEST_F(RestPipeline, UnresolvedPlaceholderFailsBeforeAnyTokenIsAsked)
{
    // Shared by both calls below, so one look at its empty call list covers a missing parameter as
    // well as a refused dot value. The order matters: a URL that cannot be built should not cost a
    // token.
    auto tokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{"t"});
    EXPECT_THROW(h.service(tokens).get<Echo>("a/${b}"), HTTPError);
    EXPECT_THROW(h.service(tokens).get<Echo>("a/${b}", {{"b", ".."}}), HTTPError);
    EXPECT_TRUE(tokens->calls().isEmpty());
    EXPECT_EQ(h.api.requestCount(), 0u);
}

TEST_F(RestPipeline, A401IsResentOnceWithAForcedToken)
{
    // The first answer rejects the old token and the second accepts, so success needs exactly one
    // resend with the forced token.
    h.api.respondInSequence("GET", "/api/r", {{401, R"({"error":"expired"})"}, {200, R"({"value":"ok"})"}});
    auto tokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{"old", "new"});
    EXPECT_EQ(h.service(tokens).get<Echo>("r").value, "ok");
    EXPECT_EQ(tokens->calls(), QList<bool>({false, true}));
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer old");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer new");

    h.api.clearRequests();
    // Now the 401 never goes away. Two requests are the limit, and the failure is a SorvelError
    // and not an HTTPError.
    h.api.respond("GET", "/api/r", 401);
    auto error = expectThrow<SorvelError>([&] { h.service().get<Echo>("r"); });
    EXPECT_EQ(error.errorCase(), SorvelError::Case::unauthorized);
    EXPECT_EQ(h.api.requestCount(), 2u);

    h.api.clearRequests();
    // A 403 is not resent, since only a 401 asks for a new token. The message is built from the
    // status alone; the "message" in the reply body is not used.
    h.api.respond("GET", "/api/r", 403, R"({"message":"no"})");
    auto forbidden = expectThrow<HTTPError>([&] { h.service().get<Echo>("r"); });
    EXPECT_EQ(forbidden.statusCode, 403);
    EXPECT_EQ(forbidden.message, "HTTP 403");
    EXPECT_EQ(h.api.requestCount(), 1u);
}

TEST_F(RestPipeline, NotModifiedNeedsIfNoneMatch)
{
    h.api.respond("GET", "/api/plan", 304, "", "");
    const RestService service = h.service();
    // No If-None-Match was sent, so the caller has no stored copy to fall back on and 304 is an
    // error.
    auto error = expectThrow<HTTPError>([&] { service.performRequest("plan", HTTPMethod::get, {}, {}, {}); });
    EXPECT_EQ(error.statusCode, 304);
    EXPECT_EQ(error.message, "HTTP 304");

    // The null tag shows that the presence of the field decides, not its text.
    for (const QString& tag : {QString("\"v1\""), QString()}) {
        const auto reply = service.performRequest("plan", HTTPMethod::get, {}, {}, RestOverride().withHeader("If-None-Match", tag));
        EXPECT_EQ(reply.statusCode, 304);
        EXPECT_TRUE(reply.body.isEmpty());
    }
}

TEST_F(RestPipeline, ReplyDecodingAndItsFailures)
{
    const RestService service = h.service();
    h.api.respond("DELETE", "/api/tovo/threads/t1", 200, "", "");
    // EmptyResponse accepts a reply without a body. The same reply is an error for Echo just
    // below, with a message that names the method and the template, not the filled-in path, and
    // with the status still 200.
    EXPECT_EQ(service.send<EmptyResponse>("tovo/threads/${threadId}", HTTPMethod::delete_, {}, {{"threadId", "t1"}}),
              EmptyResponse{});
    auto empty = expectThrow<HTTPError>(
        [&] { service.send<Echo>("tovo/threads/${threadId}", HTTPMethod::delete_, {}, {{"threadId", "t1"}}); });
    EXPECT_EQ(empty.message, "Empty response body for DELETE tovo/threads/${threadId}");
    EXPECT_EQ(empty.statusCode, 200);

    h.api.respond("GET", "/api/e", 204, "", "");
    EXPECT_EQ(service.get<EmptyResponse>("e"), EmptyResponse{});
    EXPECT_EQ(expectThrow<HTTPError>([&] { service.get<Echo>("e"); }).message, "Empty response body for GET e");

    // EmptyResponse takes any of these JSON values and ignores the content.
    for (const char* body : {"{}", "[]", "null", "3"}) {
        h.api.respond("GET", "/api/j", 200, body);
        EXPECT_NO_THROW(service.get<EmptyResponse>("j")) << body;
    }
    h.api.respond("GET", "/api/j", 200, "null");
    // A JSON null is a valid answer for an optional record, while the plain record on the next
    // line fails to decode.
    EXPECT_FALSE(service.get<std::optional<Echo>>("j").has_value());
    auto nullRecord = expectThrow<HTTPError>([&] { service.get<Echo>("j"); });
    EXPECT_TRUE(nullRecord.message.startsWith("Decode failed: "));

    h.api.respond("GET", "/api/j", 200, "plain text", "text/plain");
    // Even EmptyResponse needs a body that is either missing or valid JSON. The raw text is kept
    // in the error.
    auto notJson = expectThrow<HTTPError>([&] { service.get<EmptyResponse>("j"); });
    EXPECT_TRUE(notJson.message.startsWith("Decode failed: "));
    EXPECT_EQ(notJson.body, QByteArray("plain text"));

    h.api.respond("GET", "/api/j", 200, R"({"value":3})");
    auto wrongType = expectThrow<HTTPError>([&] { service.get<Echo>("j"); });
    EXPECT_TRUE(wrongType.message.startsWith("Decode failed: "));
    // The decode message names the field at fault, which is what helps to find a changed reply.
    EXPECT_TRUE(wrongType.message.contains("value"));

    h.api.respond("GET", "/api/j", 200, R"([{"value":"a"},{"value":"b"}])");
    EXPECT_EQ(service.get<QList<Echo>>("j").size(), 2);
    h.api.respond("GET", "/api/j", 200, R"({"a":1,"b":[true]})");
    EXPECT_EQ(service.get<AnyCodable::Object>("j").value("a"), AnyCodable::integer(1));
}

TEST_F(RestPipeline, TypedBodiesAreEncodedOnceAndSent)
{
    // Sends the request body straight back, so the decoded value has passed through both encoding
    // and decoding.
    h.api.handle("POST", "/api/echo", [](const LoopbackRequest& request, LoopbackResponse& response) {
        response.setContent(request.body, "application/json");
    });
    const RestService service = h.service();
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((service.post<Echo, Echo>("echo", Echo{"hé"}).value), "hé");
    const auto sent = h.api.lastRequest();
    EXPECT_EQ(sent->header("Content-Type"), "application/json");
    EXPECT_EQ(sent->body, R"({"value":"hé"})");

    h.api.respond("POST", "/api/nobody", 200, R"({"value":"ok"})");
    // A missing body sends neither content nor a Content-Type.
    service.post<Echo, Echo>("nobody", std::nullopt);
    EXPECT_TRUE(h.api.lastRequest()->body.empty());
    EXPECT_FALSE(h.api.lastRequest()->hasHeader("Content-Type"));
}

TEST_F(RestPipeline, NonFiniteNumbersInABodyAreRefusedBeforeAnythingIsSent)
{
    // The server would accept these calls, so a failure can only come from encoding the body.
    h.api.respond("*", "/api/readings", 200, R"({"value":"ok"})");
    auto tokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{"t"});
    const RestService service = h.service(tokens);
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        EXPECT_THROW((service.post<Echo, Reading>("readings", Reading{value})), EncodingError);
        EXPECT_THROW((service.put<Echo, Reading>("readings", Reading{value})), EncodingError);
        EXPECT_THROW((service.patch<Echo, Reading>("readings", Reading{value})), EncodingError);
    }
    // After nine refused calls, three values with three methods, no request was sent and no token
    // asked for: the body is encoded before both steps.
    EXPECT_EQ(h.api.requestCount(), 0u);
    EXPECT_TRUE(tokens->calls().isEmpty());
    // A finite number on the same route goes through, so the refusals above were due to the
    // values.
    EXPECT_EQ((service.post<Echo, Reading>("readings", Reading{1.5}).value), "ok");
}

TEST_F(RestPipeline, TheObserverHearsOfEachSuccessfulExchangeOnce)
{
    auto observer = std::make_shared<RecordingObserver>();
    RestService service = h.service();
    service.observer = observer;
    // The rejected try and its resend count as one exchange, so the observer hears only of the
    // final 200. The failing POST is not reported.
    h.api.respondInSequence("GET", "/api/r", {{401}, {200, R"({"value":"ok"})"}});
    h.api.respond("POST", "/api/fail", 500);
    h.uploads.respond("DELETE", "/api/d/7", 204, "", "");

    service.get<Echo>("r");
    EXPECT_THROW((service.post<EmptyResponse, Echo>("fail", Echo{"x"})), HTTPError);
    service.delete_<EmptyResponse>("d/${id}", {{"id", "7"}}, RestOverride().withHost(APIHost::uploads));
    // The observer gets the endpoint as the caller wrote it, placeholder included, and the host
    // the call named. The first call named none, so its host is empty and not the one that was
    // chosen for it.
    EXPECT_EQ(observer->seen(), (QList<RecordingObserver::Seen>{{"r", HTTPMethod::get, std::nullopt, 200},
                                                                {"d/${id}", HTTPMethod::delete_, APIHost::uploads, 204}}));
}

TEST_F(RestPipeline, CancellationEndsAnExchangePromptly)
{
    h.api.handle("GET", "/api/slow", [&](const LoopbackRequest&, LoopbackResponse& response) {
        h.api.sleepFor(20s);
        response.setContent(R"({"value":"late"})", "application/json");
    });
    const RestService service = h.service();
    auto token = CancellationToken::make();
    // An exception cannot leave the worker thread by itself, as that would end the process. It is
    // kept here and read only after join, which orders the write before the read.
    std::exception_ptr failure;
    std::thread worker([&] {
        // The scope is opened on the worker because that is the thread that makes the call; the
        // token is cancelled from the test thread.
        CancellationScope scope(token);
        try {
            service.get<Echo>("slow");
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Cancelling before the request has arrived would test a call that had not yet started its
    // exchange.
    ASSERT_TRUE(h.api.waitForRequests(1));
    const auto started = std::chrono::steady_clock::now();
    token->cancel();
    worker.join();
    // The handler sleeps for 20 s, so ending within half a second shows that the reply was not
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), CancellationError);
}

TEST_F(RestPipeline, TimedOutGetsAreRetriedTwice)
{
    // A transport whose total limit is short stands in for a slow network. The limit leaves a prompt
    // reply room even under a sanitizer; a slow reply never comes within it (stopping the server
    // ends its wait).
    RestService service = h.service();
    service.client = APIClient(std::make_shared<HttpTransport>(HttpTransportSettings{60s, 1s}));
    const LoopbackServer::Reply slow(200, R"({"value":"late"})", "application/json", 10s);
    // Two slow replies use up both retries, and the third try gets the prompt one, hence three
    // requests.
    h.api.respondInSequence("GET", "/api/t", {slow, slow, {200, R"({"value":"ok"})"}});
    // The harness clock is moved on while the call runs, so the pauses between tries need not pass
    // in real time.
    EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return service.get<Echo>("t"); }).value, "ok");
    EXPECT_EQ(h.api.requestCount(), 3u);

    h.api.clearRequests();
    // A sequence of one reply keeps giving it, so all three tries time out and the last failure
    // reaches the caller.
    h.api.respondInSequence("GET", "/api/t", {slow});
    auto error = expectThrow<NetworkError>([&] { runAdvancingClock(*h.clock, [&] { return service.get<Echo>("t"); }); });
    EXPECT_EQ(error.code(), NetworkError::Code::timedOut);
    EXPECT_EQ(h.api.requestCount(), 3u);
}

TEST_F(RestPipeline, TheRequestTimeOutIsAnIdleTimeOut)
{
    // The server stays silent for 4 s, longer than the 1 s limit of the call.
    h.api.respondInSequence("GET", "/api/idle", {{200, R"({"value":"late"})", "application/json", 4000ms}});
    const auto started = std::chrono::steady_clock::now();
    auto error = expectThrow<NetworkError>([&] {
        // An empty backoff list turns retries off; otherwise further tries would add to the
        // measured time.
        h.service().get<Echo>("idle", {}, RestOverride().withTimeout(1s).withTransientRetryBackoff({}));
    });
    EXPECT_EQ(error.code(), NetworkError::Code::timedOut);
    // The bound lies below the 4 s delay, so the call must have ended before the reply came.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3500ms);
}

TEST_F(RestPipeline, RefusedConnectionIsANetworkError)
{
    RestHarness other;
    // Taken before the server stops, so the service still points to the port where nothing listens
    // any more.
    BuildConfig config = other.config();
    other.api.stop();
    RestService service(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("t"); }), "v", Clock::system());
    auto error = expectThrow<NetworkError>([&] { service.get<EmptyResponse>("x"); });
    EXPECT_EQ(error.code(), NetworkError::Code::cannotConnectToHost);
}

TEST_F(RestPipeline, ConnectionsAreReusedAcrossCalls)
{
    h.api.respond("GET", "/api/k", 200, R"({"value":"ok"})");
    const RestService service = h.service();
    for (int i = 0; i < 5; ++i)
        service.get<Echo>("k");
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 5u);
    // remotePort is the client's end of the connection as the server sees it, so equal ports mean
    // one connection.
    for (const auto& request : sent)
        EXPECT_EQ(request.remotePort, sent.front().remotePort);
}

TEST_F(RestPipeline, AKeptConnectionSendsEachCallsOwnUrlAndFields)
{
    // One handle serves every call in turn; what it keeps of the last call must never leak into
    // the next one.
    h.api.respond("*", "/api/k", 200, R"({"value":"ok"})");
    h.api.respond("*", "/api/l", 200, R"({"value":"ok"})");
    const RestService service = h.service();
    // The first two calls are alike; the third changes path, query and field. After the POST, the
    // last GET has no extra field, so a leftover X-Extra, body type or key would show up there.
    service.get<Echo>("k", {{"n", "1"}}, RestOverride().withHeader("X-Extra", "a"));
    service.get<Echo>("k", {{"n", "1"}}, RestOverride().withHeader("X-Extra", "a"));
    service.get<Echo>("l", {{"n", "2"}}, RestOverride().withHeader("X-Extra", "b"));
    // With a key, so the server can tell a repeat and the kept connection carries it too.
    service.post<Echo>("k", std::optional<Echo>(Echo{"x"}), {{"n", "1"}}, RestOverride().withHeader("Idempotency-Key", "k1"));
    service.get<Echo>("k", {{"n", "1"}});
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 5u);
    // Method, target, X-Extra and Content-Type of each request in order. An empty text means that
    // the field must be absent.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> expected{
        {"GET", "/api/k?n=1", "a", ""},
        {"GET", "/api/k?n=1", "a", ""},
        {"GET", "/api/l?n=2", "b", ""},
        {"POST", "/api/k?n=1", "", "application/json"},
        {"GET", "/api/k?n=1", "", ""},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [method, target, extra, type] = expected[i];
        EXPECT_EQ(sent[i].method, method);
        EXPECT_EQ(sent[i].target, target);
        EXPECT_EQ(sent[i].header("X-Extra"), extra);
        EXPECT_EQ(sent[i].hasHeader("X-Extra"), !extra.empty());
        EXPECT_EQ(sent[i].header("Content-Type"), type);
        // Only the POST, at index 3, has a key.
        EXPECT_EQ(sent[i].hasHeader("Idempotency-Key"), i == 3);
        EXPECT_EQ(sent[i].remotePort, sent.front().remotePort);
    }
    EXPECT_EQ(sent[3].body, R"({"value":"x"})");
}

TEST_F(RestPipeline, APostTheServerCannotTellFromARepeatReachesItAtMostOnce)
{
    // A server (or a middlebox) that resets a kept connection after reading a request: libcurl
    // would send that request again on a new connection, so a thread would be made twice.
    h.api.respond("GET", "/api/tovo/threads", 200, R"({"threads":[]})");
    // Atomic because the handler runs on a thread of the server while the test thread reads the
    // count.
    std::atomic<int> creates{0};
    h.api.handle("POST", "/api/tovo/threads", [&](const LoopbackRequest&, LoopbackResponse& response) {
        ++creates;
        response.resetConnection = true;
    });
    const RestService service = h.service();
    const TovoAPI tovo{service};
    tovo.listThreads(); // leaves a kept connection
    EXPECT_THROW(tovo.createThread(QStringLiteral("Cells"), std::nullopt), NetworkError);
    // The error alone would not show a resend; the handler's own count does.
    EXPECT_EQ(creates.load(), 1);

    // A request the server can tell from a repeat may still use the kept connection.
    h.api.respond("*", "/api/k", 200, R"({"value":"ok"})");
    // Forgets the thread calls above, so the indexes below refer to the next three requests alone.
    h.api.clearRequests();
    service.get<EmptyResponse>("tovo/threads");
    service.post<Echo>("k", std::optional<Echo>(Echo{"x"}), {}, RestOverride().withHeader("Idempotency-Key", "k1"));
    service.patch<Echo>("k", std::optional<Echo>(Echo{"x"}));
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 3u);
    // The POST has a key and so shares the connection of the GET before it.
    EXPECT_EQ(sent[1].remotePort, sent[0].remotePort);
    EXPECT_NE(sent[2].remotePort, sent[1].remotePort) << "a PATCH without a key goes on a new connection";
}

TEST_F(RestPipeline, AKeptConnectionCarriesNoMethodBodyOrTimeOutIntoTheNextCall)
{
    // Each call sets only what differs from the call before it on the same handle, so every
    // change of method, body and time-out in a row must reach the server as asked.
    h.api.respond("*", "/api/m", 200, R"({"value":"ok"})");
    // The reply takes 1.5 s, longer than the 1 s limit set by the call just before it. If that
    // limit stayed on the handle, this call would time out.
    h.api.respondInSequence("GET", "/api/slow", {{200, R"({"value":"late"})", "application/json", 1500ms}});
    const RestService service = h.service();
    const auto body = std::optional<Echo>(Echo{"x"});
    service.post<Echo>("m", body);
    service.get<Echo>("m");
    // A PUT without a body right after a GET: neither the earlier POST's content nor its
    // Content-Type may come back.
    service.put<Echo, Echo>("m", std::nullopt);
    service.get<Echo>("m");
    service.patch<Echo>("m", body);
    service.delete_<Echo>("m");
    service.get<Echo>("m");
    service.get<Echo>("m");
    // A short time-out, then the default one again: the slow reply must still be waited for.
    service.get<Echo>("m", {}, RestOverride().withTimeout(1s));
    // Retries are off, so a time-out carried over would fail the call directly.
    EXPECT_EQ(service.get<Echo>("slow", {}, RestOverride().withTransientRetryBackoff({})).value, "late");
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 10u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"POST", R"({"value":"x"})"}, {"GET", ""}, {"PUT", ""}, {"GET", ""}, {"PATCH", R"({"value":"x"})"},
        {"DELETE", ""}, {"GET", ""}, {"GET", ""}, {"GET", ""}, {"GET", ""},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].method, expected[i].first);
        EXPECT_EQ(sent[i].body, expected[i].second);
        EXPECT_EQ(sent[i].hasHeader("Content-Type"), !expected[i].second.empty());
        // A PUT without a body still states its length, so this field follows the method, whereas
        // Content-Type above follows the body.
        EXPECT_EQ(sent[i].hasHeader("Content-Length"), sent[i].method != "GET" && sent[i].method != "DELETE");
    }
}
