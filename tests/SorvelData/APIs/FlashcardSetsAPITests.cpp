/*
 * Runs FlashcardSetsAPI against a loopback HTTP server and checks both directions: the request
 * that goes out and the value or exception made from the reply. A test first sets the reply on the
 * fixture's server, then calls the API, then inspects the result or the recorded request. The
 * tables also pin how the endpoints differ: create turns a refusal's text into a
 * ServerRejectionError, while delete and attach report the same reply as a plain HTTPError.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/FlashcardSetsAPI.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class FlashcardSetsApi : public ::testing::Test {
protected:
    // Must stay declared before api, whose initialiser calls h.service(); members are built in
    // declaration order.
    ApiServer h;
    FlashcardSetsAPI api{h.service()};
};

} // namespace

TEST_F(FlashcardSetsApi, EachCallIsOnePostWithItsBody)
{
    struct Case {
        const char* name;
        // The lambdas capture the fixture by reference and run inside the loop, after the reply
        // for that pass has been set.
        std::function<void()> call;
        std::string target;
        std::string body;
    } cases[] = {
        {"create with an empty name", [&] { api.createSubject(""); }, "/api/create-flashcard-set",
         R"({"description":"","isPublic":false,"name":"","path":"","tags":[]})"},
        {"delete", [&] { api.deleteSubject("s/1"); }, "/api/delete-flashcard-set", R"({"setId":"s/1"})"},
        {"attach", [&] { api.attachCorpus("s1", "law"); }, "/api/corpus/attach", R"({"setId":"s1","vertical":"law"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 503 is not retried: the bodies carry no idempotency key.
        h.reply(503, "{}");
        EXPECT_THROW(c.call(), HTTPError);
        // The server is shared by the three passes, yet the count expected is 1 on each, so this
        // relies on h.reply starting the count afresh.
        EXPECT_EQ(h.api.requestCount(), 1u);
        const LoopbackRequest sent = h.last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
        // The comparison is on text, so expected bodies are written without spaces and with their
        // keys in alphabetical order.
        EXPECT_EQ(compactBody(sent), c.body);
    }
}

TEST_F(FlashcardSetsApi, CreateReadsTheReusedFlag)
{
    // A missing flag and a null one both read as false, and the unknown key "extra" does not
    // disturb decoding.
    h.reply(200, R"({"setId":"s1","extra":1})");
    EXPECT_EQ(api.createSubject("Bio"), (CreatedFlashcardSet{"s1", false}));
    h.reply(200, R"({"setId":"s1","reused":null})");
    EXPECT_EQ(api.createSubject("Bio"), (CreatedFlashcardSet{"s1", false}));
    h.reply(200, R"({"setId":"s1","reused":true})");
    EXPECT_EQ(api.createSubject("Bio"), (CreatedFlashcardSet{"s1", true}));
}

TEST_F(FlashcardSetsApi, RefusalTable)
{
    enum Kind { rejection, http, ok };
    struct Case {
        const char* name;
        std::function<void()> call;
        int status;
        std::string body;
        Kind expected;
        // Compared whole for a rejection, as a prefix for an HTTPError, and not at all for ok.
        QString message;
    } cases[] = {
        {"create 409 error text", [&] { api.createSubject("x"); }, 409, R"({"error":"  Name taken \n"})", rejection, "Name taken"},
        {"create 422 blank message", [&] { api.createSubject("x"); }, 422, R"({"message":"  ","error":"Bad name"})", rejection, "Bad name"},
        {"create 500 not an object", [&] { api.createSubject("x"); }, 500, "[1]", http, "HTTP 500"},
        {"create 500 no text", [&] { api.createSubject("x"); }, 500, R"({"message":5})", http, "HTTP 500"},
        {"create empty 200", [&] { api.createSubject("x"); }, 200, "", http, "Empty response body for POST create-flashcard-set"},
        {"create without setId", [&] { api.createSubject("x"); }, 200, R"({"reused":true})", http, "Decode failed: "},
        {"delete 409", [&] { api.deleteSubject("s"); }, 409, R"({"error":"Name taken"})", http, "HTTP 409"},
        {"attach 409", [&] { api.attachCorpus("s", "v"); }, 409, R"({"error":"Name taken"})", http, "HTTP 409"},
        {"delete empty 200", [&] { api.deleteSubject("s"); }, 200, "", http, "Empty response body for POST delete-flashcard-set"},
        {"attach empty 200", [&] { api.attachCorpus("s", "v"); }, 204, "", http, "Empty response body for POST corpus/attach"},
        {"delete any JSON", [&] { api.deleteSubject("s"); }, 200, "[]", ok, {}},
        {"attach any JSON", [&] { api.attachCorpus("s", "v"); }, 200, "{}", ok, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.reply(c.status, c.body);
        switch (c.expected) {
        case rejection: {
            const auto error = expectThrow<ServerRejectionError>(c.call);
            // The text is trimmed and a blank one is passed over: "  Name taken \n" gives "Name
            // taken", and a 422 whose message is two spaces falls through to its error, "Bad
            // name".
            EXPECT_EQ(error, ServerRejectionError(c.status, c.message));
            break;
        }
        case http: {
            const auto error = expectThrow<HTTPError>(c.call);
            // A prefix check, because a decode failure goes on with details after "Decode failed:
            // ".
            EXPECT_TRUE(error.message.startsWith(c.message)) << error.message.toStdString();
            // The status is kept even when the request succeeded and the body was the problem: an
            // empty 204 raises an HTTPError that carries 204.
            EXPECT_EQ(error.statusCode, c.status);
            break;
        }
        case ok:
            EXPECT_NO_THROW(c.call());
            break;
        }
    }
}
