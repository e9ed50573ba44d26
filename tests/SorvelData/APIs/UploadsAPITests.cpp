/*
 * Checks UploadsAPI against a loopback server and its request and reply records on their own. One
 * table pairs each reply with a call and either expects the decoded value or the start of the
 * error's message, then looks at the request that was sent. Further tests cover the encoding of
 * ids in the path and the keys that absent values leave out of a body.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/UploadsAPI.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

struct UploadsApi : ::testing::Test {
    ApiServer server;
    UploadsAPI api{server.service()};
};

TEST_F(UploadsApi, RepliesDecodeWholeOrFail)
{
    using Check = std::function<void(const UploadsAPI&)>;
    // The calls hold their own expectations on the decoded value, so the loop needs to know only
    // whether an error is due.
    struct Case {
        const char* name;
        std::string reply;
        Check call;
        std::string target;
        QString failure; // prefix of the error's message; empty: success
    };
    // Makes a check for an expected count. The number is captured by copy, since the returned
    // function runs long after this call has ended.
    auto preparation = [](int expected) {
        return [expected](const UploadsAPI& api) { EXPECT_EQ(api.fetchPreparation("s1").size(), expected); };
    };
    auto chapters = [](const UploadsAPI& api) { EXPECT_TRUE(api.fetchChapters("s1", "h1").outline.isEmpty()); };
    // Tells a reply without outlines from one with an empty outlines object: the first leaves the
    // optional empty, the second fills it with no toc inside. A null meta reads as absent, like a
    // missing one.
    auto outlines = [](bool hasOutlines) {
        return [hasOutlines](const UploadsAPI& api) {
            const auto reply = api.fetchOutlines("s1", "h1");
            EXPECT_EQ(reply.outlines.has_value(), hasOutlines);
            if (reply.outlines) {
                EXPECT_FALSE(reply.outlines->toc);
            }
            EXPECT_FALSE(reply.preferredOutline);
            EXPECT_FALSE(reply.meta);
        };
    };
    // Compares the whole record, so an expiry that was not sent must also be absent from the
    // result.
    auto pdfURL = [](const UploadsAPI& api) {
        EXPECT_EQ(api.fetchPdfURL("s1", "h1"), (UploadsAPI::PdfUrlResponseDTO{.url = "https://x/y.pdf"}));
    };
    // The two URL replies treat the expiry differently: here it is required and "1700" in quotes
    // is read as 1700, while for the PDF it may be missing but a quoted "5" is refused.
    auto ocrURL = [](const UploadsAPI& api) { EXPECT_EQ(api.fetchOcrURL("s1", "h1").expiresAt, 1700); };
    auto mode = [](const UploadsAPI& api) { api.setQuestionBankMode("s1", "h1", SetFileQuestionBank::Mode::generate); };
    const std::string files = "/api/uploads/s1/h1/";
    // The rows come in pairs around each rule: an empty list is a value, a missing list is an
    // error, and one bad element fails the whole reply.
    const Case cases[] = {
        {"no plans", R"({"plans":[]})", preparation(0), "/api/upload-preparation/s1", {}},
        {"plans missing", "{}", preparation(0), "/api/upload-preparation/s1", "Decode failed: "},
        {"a plan's quiz not an object", R"({"plans":[{"quiz":3}]})", preparation(0), "/api/upload-preparation/s1",
         "Decode failed: "},
        {"no chapters", R"({"outline":[]})", chapters, files + "chapters", {}},
        {"outline missing", "{}", chapters, files + "chapters", "Decode failed: "},
        {"a chapter without source", R"({"outline":[{"id":"c","pageRange":{"start":0,"end":1}}]})", chapters,
         files + "chapters", "Decode failed: "},
        {"outlines empty", "{}", outlines(false), files + "outlines", {}},
        {"outlines without toc, null meta", R"({"outlines":{},"meta":null})", outlines(true), files + "outlines", {}},
        {"pdf url alone", R"({"url":"https://x/y.pdf"})", pdfURL, files + "pdf-url", {}},
        {"pdf expiry quoted", R"({"url":"https://x/y.pdf","expiresAt":"5"})", pdfURL, files + "pdf-url", "Decode failed: "},
        {"pdf expiry with a fraction", R"({"url":"https://x/y.pdf","expiresAt":1.5})", pdfURL, files + "pdf-url",
         "Decode failed: "},
        {"pdf url missing", R"({"storagePath":"p"})", pdfURL, files + "pdf-url", "Decode failed: "},
        {"ocr expiry quoted", R"({"url":"https://x/o.json","expiresAt":"1700"})", ocrURL, files + "ocr-url", {}},
        {"ocr expiry missing", R"({"url":"https://x/o.json"})", ocrURL, files + "ocr-url", "Decode failed: "},
        {"mode echoed", R"({"mode":"generate"})", mode, "/api/flashcard-set/s1/files/h1/question-bank-mode", {}},
        {"mode empty reply", "", mode, "/api/flashcard-set/s1/files/h1/question-bank-mode",
         "Empty response body for PUT flashcard-set/${flashcardSetId}/files/${fileHash}/question-bank-mode"},
        {"mode another word", R"({"mode":"both"})", mode, "/api/flashcard-set/s1/files/h1/question-bank-mode",
         "Decode failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The status is 200 in failing rows too, so the errors come from reading the body; that is
        // why 200 is expected as the error's status below.
        server.reply(200, c.reply);
        if (c.failure.isEmpty()) {
            c.call(api);
        } else {
            const auto error = expectThrow<HTTPError>([&] { c.call(api); });
            // Only the start is compared, because what follows "Decode failed: " depends on the
            // decoder. The message is printed if it does not match.
            EXPECT_TRUE(error.message.startsWith(c.failure)) << error.message.toStdString();
            EXPECT_EQ(error.statusCode, 200);
        }
        // The request is checked in failing rows as well, since it was sent before the reply could
        // be refused.
        const auto request = server.last();
        EXPECT_EQ(request.target, c.target);
        // The method follows from the target: the question bank mode is the one call in the table
        // that writes.
        EXPECT_EQ(request.method, c.target.find("question-bank") != std::string::npos ? "PUT" : "GET");
        if (request.method == "PUT") {
            EXPECT_EQ(compactBody(request), R"({"mode":"generate"})");
        }
    }
}

// The same id is used for the subject and the file, so both places in the path must be encoded
// alike and neither may add a segment.
TEST_F(UploadsApi, IdsArePercentEncodedInOnePathSegment)
{
    expectPathIdsEncoded(
        server, R"({"url":"https://x"})", [&](const QString& id) { api.fetchPdfURL(id, id); },
        [](const std::string& encoded) { return "/api/uploads/" + encoded + "/" + encoded + "/pdf-url"; });
}

// Needs no server, as the records are turned into JSON and back directly.
TEST(UploadsApiRecords, RequestBodiesLeaveOutWhatIsAbsent)
{
    EXPECT_EQ(json::toCompactJson(UploadsAPI::RetryPreparationBody{}.toJson()), "{}");
    EXPECT_EQ(json::toCompactJson(UploadsAPI::RetryPreparationBody{.requestId = "r1"}.toJson()), R"({"requestId":"r1"})");
    EXPECT_EQ(json::toCompactJson(UploadsAPI::SemanticSearchInput{.query = "cells"}.toJson()), R"({"query":"cells"})");
    EXPECT_EQ(json::toCompactJson(UploadsAPI::SemanticSearchInput{.query = "cells", .topK = 20}.toJson()),
              R"({"query":"cells","topK":20})");
    // The hits may be missing as a whole while the search is still building, but a hit that is
    // there must be complete: one with just an id and a text is refused.
    const auto search = json::decodeBytes<UploadsAPI::SemanticSearchResponseDTO>(R"({"status":"building"})");
    EXPECT_FALSE(search.hits);
    EXPECT_THROW(json::decodeBytes<UploadsAPI::SemanticSearchResponseDTO>(R"({"hits":[{"id":"a","text":"t"}]})"),
                 DecodingError);
}

} // namespace
