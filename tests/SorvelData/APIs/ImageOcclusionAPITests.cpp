/*
 * Checks the image occlusion calls over two loopback servers, one for ordinary requests and one
 * for detection, so a request on the wrong pipeline is noticed. Endpoints, bodies, path encoding
 * and reply decoding come first. A table then feeds ready-made exceptions to mapOcclusionError,
 * and the delete test shows that mapping together with the readiness retry. The last test uses the
 * real detection session to check its settings and that a waiting detection can be cancelled.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/ImageOcclusionAPI.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Built during static initialisation: if parseOrThrow threw on this JSON, the program would end
// before a test could report it.
const OcclusionCreateRequest createRequest{
    .figure = OcclusionFigure::fromJson(json::parseOrThrow(
        R"({"hash":"f1","width":800,"height":600,"source":{"fileHash":"h","pageIndex":0,"regionPt":{"x0":1,"y0":2,"x1":3,"y1":4},"dpi":144}})")),
    .masks = {{"m1", {0.1, 0.2, 0.3, 0.4}, "Nucleus", "ocr"}},
    .mode = OcclusionMode::hideOneGuessOne,
    .groups = std::nullopt};

const std::string detectionReply = R"({"proposals":[],"layout":{"panels":[],"resolved":true}})";

class ImageOcclusionApi : public ::testing::Test {
protected:
    ApiServer h;
    // Detection goes to a server of its own here, to show which pipeline a call takes.
    ApiServer detection;
    // Takes both services at construction, so the two servers must be declared above it.
    ImageOcclusionAPI api{h.service(), detection.service()};
};

} // namespace

TEST_F(ImageOcclusionApi, EndpointsBodiesAndReplies)
{
    h.reply(200, R"({"pageCount":2,"pages":[]})");
    // The plus sign has to become %2B, since a bare plus in a query is commonly read as a space;
    // the slash is legal there and stays.
    EXPECT_EQ(api.fetchFigures("s1", "a+b/c").pageCount, 2);
    EXPECT_EQ(h.last().method, "GET");
    EXPECT_EQ(h.last().target, "/api/flashcard-sets/s1/occlusion/figures?fileHash=a%2Bb/c");

    detection.reply(200, detectionReply);
    EXPECT_TRUE(api.proposeFigure("s1", "h", 0, {5, 6, 5, 6}).layout.resolved);
    EXPECT_EQ(detection.last().method, "POST");
    EXPECT_EQ(detection.last().target, "/api/flashcard-sets/s1/occlusion/propose-figure");
    // The region is given as x0, y0, x1, y1 but appears with sorted keys, x0, x1, y0, y1. Its zero
    // width and height are sent as they are, without a client-side check.
    EXPECT_EQ(compactBody(detection.last()), R"({"fileHash":"h","pageIndex":0,"regionPt":{"x0":5,"x1":5,"y0":6,"y1":6}})");

    h.reply(200, R"({"created":1,"cardIds":["c1"]})");
    EXPECT_EQ(api.createCards("s1", createRequest), (OcclusionCardsResult{1, {"c1"}}));
    EXPECT_EQ(h.last().target, "/api/flashcard-sets/s1/occlusion/cards");
    EXPECT_EQ(compactBody(h.last()), json::toCompactJson(createRequest.toJson()).toStdString());

    h.reply(200, R"({"quizId":"q","questionCount":3})");
    // Cards and quiz send the same body for the same request; the path alone tells the server
    // which one to make.
    EXPECT_EQ(api.createQuiz("s1", createRequest), (OcclusionQuizResult{"q", 3}));
    EXPECT_EQ(h.last().target, "/api/flashcard-sets/s1/occlusion/quiz");
    EXPECT_EQ(compactBody(h.last()), json::toCompactJson(createRequest.toJson()).toStdString());

    // The reply of a delete is ignored, whatever it holds.
    h.reply(200, "not json");
    // Here the ids travel in the body, so the slash and the space need no percent-encoding, unlike
    // ids placed in a path.
    api.deleteQuiz("s/1", "q 1");
    EXPECT_EQ(h.last().method, "DELETE");
    EXPECT_EQ(h.last().target, "/api/quiz/delete");
    EXPECT_EQ(compactBody(h.last()), R"({"flashcardSetId":"s/1","quizId":"q 1"})");

    h.reply(200, "");
    // The message names the route with its placeholder, not the id "s1" that was sent.
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.createQuiz("s1", createRequest); }).message,
              "Empty response body for POST flashcard-sets/${flashcardSetId}/occlusion/quiz");
}

TEST_F(ImageOcclusionApi, PathIdsAreEncodedAndDotSegmentsRefused)
{
    // Turns the tail of a route into a function from an encoded id to the full expected target.
    // The inner lambda copies rest, because it is used after the argument that rest refers to is
    // gone.
    const auto under = [](const std::string& rest) {
        return [rest](const std::string& id) { return "/api/flashcard-sets/" + id + "/occlusion/" + rest; };
    };
    expectPathIdsEncoded(h, R"({"pageCount":0,"pages":[]})", [&](const QString& id) { api.fetchFigures(id, "h"); },
                         under("figures?fileHash=h"));
    expectPathIdsEncoded(h, R"({"created":0,"cardIds":[]})", [&](const QString& id) { api.createCards(id, createRequest); },
                         under("cards"));
    expectPathIdsEncoded(h, R"({"quizId":"q","questionCount":0})",
                         [&](const QString& id) { api.createQuiz(id, createRequest); }, under("quiz"));
    // The server passed in must be the one the call reaches, and the reply must decode for that
    // call, hence detection and its own reply here.
    expectPathIdsEncoded(detection, detectionReply, [&](const QString& id) { api.proposeFigure(id, "h", 1, {}); },
                         under("propose-figure"));
}

TEST(OcclusionErrors, MapTable)
{
    // same means that the very exception passed in comes back.
    enum Kind { same, noStoredPdf, rejection };
    struct Case {
        const char* name;
        std::exception_ptr error;
        Kind expected;
        QString message;
    } cases[] = {
        {"not an HTTP error", std::make_exception_ptr(NetworkError(NetworkError::Code::timedOut)), same, {}},
        {"app update", std::make_exception_ptr(HTTPError("x", 426, R"({"code":"planner_protocol_retired","message":"Old"})")), same, {}},
        {"no stored PDF", std::make_exception_ptr(HTTPError("x", 409, R"({"code":"OCCLUSION_NO_STORED_PDF","message":"m"})")), noStoredPdf, {}},
        {"no stored PDF at any status", std::make_exception_ptr(HTTPError("x", 200, R"({"code":"OCCLUSION_NO_STORED_PDF"})")), noStoredPdf, {}},
        {"blank message, error text", std::make_exception_ptr(HTTPError("x", 422, R"({"message":" ","error":"Too small"})")), rejection, "Too small"},
        {"no usable text", std::make_exception_ptr(HTTPError("x", 422, R"({"message":3})")), same, {}},
        {"not an object", std::make_exception_ptr(HTTPError("x", 422, R"(["m"])")), same, {}},
        {"below 400", std::make_exception_ptr(HTTPError("x", 302, R"({"message":"m"})")), same, {}},
        {"no status", std::make_exception_ptr(HTTPError("x", std::nullopt, R"({"message":"m"})")), same, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapper returns an exception pointer instead of throwing, so it is rethrown below to
        // let the catch clauses sort it by type.
        const std::exception_ptr mapped = ImageOcclusionAPI::mapOcclusionError(c.error);
        try {
            std::rethrow_exception(mapped);
        } catch (const OcclusionNoStoredPdfError&) {
            EXPECT_EQ(c.expected, noStoredPdf);
        } catch (const ServerRejectionError& error) {
            EXPECT_EQ(c.expected, rejection);
            // The status is fixed at 422 because the single rejection row uses it; a row with
            // another status needs this line changed.
            EXPECT_EQ(error, ServerRejectionError(422, c.message));
        } catch (...) {
            EXPECT_EQ(c.expected, same);
            // Equal exception pointers refer to the same exception object, so this also rules out
            // a copy with equal contents.
            EXPECT_EQ(mapped, c.error);
        }
    }
}

TEST_F(ImageOcclusionApi, DeleteRetriesOnlyTheGateAndTakesA404AsDone)
{
    const LoopbackServer::Reply gate(503, R"({"code":"worker_role_no_api","message":"Not ready"})");
    h.reply(404, "{}");
    EXPECT_NO_THROW(api.deleteQuiz("s", "q"));

    // Sent again after each readiness delay; the last refusal is then mapped.
    h.replyInTurn({gate});
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { runAdvancingClock(*h.clock, [&] { api.deleteQuiz("s", "q"); }); }),
              ServerRejectionError(503, "Not ready"));
    EXPECT_EQ(h.api.requestCount(), 4u);
    // A 404 also counts as done when it answers a repeat, here the second request.
    h.replyInTurn({gate, {404, ""}});
    EXPECT_NO_THROW(runAdvancingClock(*h.clock, [&] { api.deleteQuiz("s", "q"); }));
    EXPECT_EQ(h.api.requestCount(), 2u);

    // A 502 is not the readiness gate: it is sent once, and without usable text it stays an
    // HTTPError.
    h.reply(502, "{}");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.deleteQuiz("s", "q"); }).statusCode, 502);
    EXPECT_EQ(h.api.requestCount(), 1u);
    h.reply(409, R"({"code":"OCCLUSION_NO_STORED_PDF"})");
    EXPECT_THROW(api.deleteQuiz("s", "q"), OcclusionNoStoredPdfError);
}

TEST(OcclusionDetectionSession, OwnLongTimeoutsAndCancellable)
{
    ApiServer h;
    const ImageOcclusionAPI api = ImageOcclusionAPI::make(h.service());
    const auto session = ImageOcclusionAPI::detectionSession();
    // Two calls give the same session, so detections share one transport instead of opening one
    // each.
    EXPECT_EQ(session, ImageOcclusionAPI::detectionSession());
    EXPECT_EQ(session->settings(), (HttpTransportSettings{300s, 330s}));
    EXPECT_EQ(api.detectionRest.client.session(), session);
    // Ordinary calls stay on the shared transport, so the long timeouts apply to detection alone,
    // while both pipelines address the same base URL.
    EXPECT_EQ(api.rest.client.session(), HttpTransport::shared());
    EXPECT_EQ(api.detectionRest.config.apiBaseURL, api.rest.config.apiBaseURL);

    // A detection the server sits on ends promptly when its task is cancelled.
    h.api.handle("POST", "/api/flashcard-sets/s/occlusion/propose-figure",
                 [&](const LoopbackRequest&, LoopbackResponse& response) {
                     // Far longer than the 2 s allowed below, so a prompt end can only come from
                     // the cancellation and not from the reply.
                     h.api.sleepFor(10s);
                     response.setContent(detectionReply, "application/json");
                 });
    const auto token = CancellationToken::make();
    auto detecting = std::async(std::launch::async, [&] {
        // The scope is opened inside the task, on the thread that makes the blocking call.
        CancellationScope scope(token);
        api.proposeFigure("s", "h", 0, {});
    });
    // Waits until the request has reached the server; cancelling sooner could stop the call before
    // it was sent and would not test a waiting one.
    ASSERT_TRUE(h.api.waitForRequests(1));
    const auto cancelledAt = std::chrono::steady_clock::now();
    token->cancel();
    // get() rethrows in this thread what the task threw.
    EXPECT_THROW(detecting.get(), CancellationError);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 2s);
}
