/*
 * Tests LibraryAPI for folders, placements and moves of cards or files between subjects, over a
 * loopback server. One table pins method, path and body of the calls, and further tests turn
 * sample replies into domain values. The remaining tables pin how failures are treated, which
 * differs by kind of call: folder writes throw a LibraryError for certain statuses, reads answer a
 * 404 with an empty value, a preview returns a refusal as a value, and a decision returns 404 and
 * 409 as results.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/LibraryAPI.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A card payload the proposal parser accepts.
const std::string card =
    R"({"kind":"action_proposal","v":1,"proposalId":"p1","state":"open","rev":2,"revision":1,"family":"cards_move","op":"move",)"
    R"("title":{"id":"t","text":"Move"},"expiresAt":"2026-01-02T03:04:05Z","lines":[],"affects":{"areas":["cards"],"setIds":["a","b"]}})";

// The proposal id goes into the path and the rest into the body; the missing choice is left out of
// it. Revision 3 is sent as given and is not taken from the card above, whose revision is 1.
const ChatActionDecision decision{"p1", "confirm", std::nullopt, 3, "op-1"};

class LibraryApi : public ::testing::Test {
protected:
    ApiServer h;
    LibraryAPI api{h.service()};
};

} // namespace

TEST_F(LibraryApi, EndpointsMethodsAndBodies)
{
    // The third field, "label", is in none of the expected move bodies: it is not sent.
    const auto cards = SubjectMoveRequest{SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds({"c1", "c2"})), "a", "label"};
    // Absent values are treated in two ways. A missing parent is written as "parentId":null, for a
    // new folder and for a placement, while a missing index or choice drops its key.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string method;
        std::string target;
        std::string body; // empty: no body
    } cases[] = {
        {"library", [&] { api.fetchLibrary(); }, "GET", "/api/library", ""},
        {"top-level folder", [&] { api.createFolder("F", std::nullopt); }, "POST", "/api/library/folders",
         R"({"name":"F","parentId":null})"},
        {"sub folder", [&] { api.createFolder("F", "p"); }, "POST", "/api/library/folders", R"({"name":"F","parentId":"p"})"},
        {"rename", [&] { api.renameFolder("f1", "G"); }, "PATCH", "/api/library/folders/f1", R"({"name":"G"})"},
        {"place subject", [&] { api.placeItem({LibraryItemKind::subject, "s1", std::nullopt, std::nullopt}); }, "PUT",
         "/api/library/placement", R"({"id":"s1","kind":"subject","parentId":null})"},
        {"place folder", [&] { api.placeItem({LibraryItemKind::folder, "f1", "f0", 2}); }, "PUT", "/api/library/placement",
         R"({"id":"f1","index":2,"kind":"folder","parentId":"f0"})"},
        {"delete folder", [&] { api.deleteFolder("f1"); }, "DELETE", "/api/library/folders/f1", ""},
        {"preview cards", [&] { api.previewMove(cards, "b"); }, "POST", "/api/library/moves",
         R"({"kind":"cards","selector":{"cardIds":["c1","c2"]},"sourceSetId":"a","targetSetId":"b"})"},
        {"preview by hash",
         [&] { api.previewMove({SubjectMoveRequest::Kind::cards(SubjectMoveSelector::fileHash("h")), "a", ""}, "b"); },
         "POST", "/api/library/moves", R"({"kind":"cards","selector":{"fileHash":"h"},"sourceSetId":"a","targetSetId":"b"})"},
        {"preview no source file",
         [&] { api.previewMove({SubjectMoveRequest::Kind::cards(SubjectMoveSelector::noSourceFile()), "a", ""}, "b"); },
         "POST", "/api/library/moves", R"({"kind":"cards","selector":{"noSourceFile":true},"sourceSetId":"a","targetSetId":"b"})"},
        {"preview file", [&] { api.previewMove({SubjectMoveRequest::Kind::file("h"), "a", ""}, "b"); }, "POST",
         "/api/library/moves", R"({"fileHash":"h","kind":"file","sourceSetId":"a","targetSetId":"b"})"},
        {"read move", [&] { api.fetchMove("p1"); }, "GET", "/api/library/moves/p1", ""},
        {"undoable", [&] { api.fetchUndoableMoves(); }, "GET", "/api/library/moves?undoable=1", ""},
        {"decide", [&] { api.decideMove(decision); }, "POST", "/api/library/moves/p1/action",
         R"({"clientOperationId":"op-1","decision":"confirm","revision":3})"},
        {"decide with choice", [&] { api.decideMove({"p1", "confirm", "fresh", 3, "op-1"}); }, "POST",
         "/api/library/moves/p1/action", R"({"choice":"fresh","clientOperationId":"op-1","decision":"confirm","revision":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty object is enough for all these calls to return without throwing, so the table
        // needs no reply of its own per row.
        h.reply(200, "{}");
        c.call();
        const LoopbackRequest sent = h.last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, c.target);
        // Checked on the raw body, since an absent body has no JSON to compact.
        if (c.body.empty())
            EXPECT_TRUE(sent.body.empty());
        else
            EXPECT_EQ(compactBody(sent), c.body);
    }
}

TEST_F(LibraryApi, RepliesBecomeDomainValues)
{
    // The two flags that the reply omits read as false, and the folder's missing parent reads as
    // nothing.
    h.reply(200, R"({"folders":[{"id":"f1","name":"A","order":1}],"maxDepth":4,"libraryMoves":true})");
    EXPECT_EQ(api.fetchLibrary(), (LibraryState{{{"f1", "A", std::nullopt, 1, std::nullopt}}, 4, false, false, true}));

    // The new folder's id is taken from inside the "folder" object, and a placement without a
    // parent keeps nothing there.
    h.reply(200, R"({"folder":{"id":"f9"},"placements":[{"setId":"s","order":2}]})");
    EXPECT_EQ(api.createFolder("F", std::nullopt), (LibraryWriteReply{std::nullopt, "f9", {{"s", std::nullopt, 2}}}));

    // The same reply serves the preview and the fetchMove below, since both read the move from
    // "card".
    h.reply(200, R"({"card":)" + card + "}");
    const auto preview = api.previewMove({SubjectMoveRequest::Kind::file("h"), "a", ""}, "b");
    ASSERT_TRUE(preview.proposal());
    EXPECT_EQ(preview.proposal()->proposalId, "p1");
    EXPECT_EQ(api.fetchMove("p1")->rev, 2);

    h.reply(200, R"({"moves":[{"proposalId":"p1","sourceSetId":"a","targetSetId":"b","card":)" + card + "}]}");
    ASSERT_EQ(api.fetchUndoableMoves().size(), 1);

    // 202 is an ordinary result here; the status is handed on so that a caller can tell it from
    // 200.
    h.reply(202, R"({"outcome":"applying","card":)" + card + "}");
    const auto result = api.decideMove(decision);
    EXPECT_EQ(result.status, 202);
    EXPECT_EQ(result.outcome, "applying");
    ASSERT_TRUE(result.card);
    // A decision hands its card back as an unparsed payload, unlike the preview, so the test runs
    // the proposal parser on it.
    EXPECT_EQ(ChatActionProposal::parse(result.card)->proposalId, "p1");
    EXPECT_FALSE(result.message);
}

TEST_F(LibraryApi, PathIdsAreEncodedAndDotSegmentsRefused)
{
    expectPathIdsEncoded(h, "{}", [&](const QString& id) { api.renameFolder(id, "n"); },
                         [](const std::string& id) { return "/api/library/folders/" + id; });
    expectPathIdsEncoded(h, "{}", [&](const QString& id) { api.deleteFolder(id); },
                         [](const std::string& id) { return "/api/library/folders/" + id; });
    expectPathIdsEncoded(h, "{}", [&](const QString& id) { api.fetchMove(id); },
                         [](const std::string& id) { return "/api/library/moves/" + id; });
    // The id stands in the middle of this route, so the encoded id must still be followed by
    // "/action".
    expectPathIdsEncoded(h, "{}", [&](const QString& id) { api.decideMove({id, "cancel", std::nullopt, 1, "o"}); },
                         [](const std::string& id) { return "/api/library/moves/" + id + "/action"; });
}

TEST_F(LibraryApi, FolderWriteErrorTable)
{
    // The status is looked at first: 400, 404 and 409 become a LibraryError, while 422 and 500
    // pass through even with a known code in the body. Within the mapped statuses the code is
    // matched by exact case, so FOLDER_NAME_TAKEN gives unavailable, as does an empty body.
    struct Case {
        int status;
        std::string body;
        std::optional<LibraryErrorCode> code; // nothing: the HTTPError passes unchanged
    } cases[] = {
        {409, R"({"code":"folder_name_taken"})", LibraryErrorCode::folderNameTaken},
        {400, R"({"code":"folder_depth"})", LibraryErrorCode::folderDepth},
        {404, R"({"code":"not_found"})", LibraryErrorCode::notFound},
        {409, R"({"code":"FOLDER_NAME_TAKEN"})", LibraryErrorCode::unavailable},
        {409, "", LibraryErrorCode::unavailable},
        {422, R"({"code":"folder_name_taken"})", std::nullopt},
        {500, R"({"code":"invalid"})", std::nullopt},
    };
    // These four writes share one error mapping, so each row runs against each of them: 7 rows by
    // 4 writes make 28 calls.
    const std::function<void()> writes[] = {
        [&] { api.createFolder("F", std::nullopt); },
        [&] { api.renameFolder("f", "F"); },
        [&] { api.placeItem({LibraryItemKind::folder, "f", std::nullopt, std::nullopt}); },
        [&] { api.deleteFolder("f"); },
    };
    for (const Case& c : cases) {
        for (const auto& write : writes) {
            // Names the reply but not the write; a failure that shows up for one write alone has
            // to be traced by its place in the list.
            SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
            h.reply(c.status, c.body);
            if (c.code)
                EXPECT_EQ(expectThrow<LibraryError>(write).code, *c.code);
            else
                EXPECT_EQ(expectThrow<HTTPError>(write).statusCode, c.status);
        }
    }

    // Even a delete needs a body on success: an empty 200 is reported as an error, under the
    // route's template and not the id.
    h.reply(200, "");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.deleteFolder("f1"); }).message,
              "Empty response body for DELETE library/folders/${folderId}");
}

TEST_F(LibraryApi, ReadsAnswerA404WithNothing)
{
    // One 404 is set for all three reads: the library comes back empty, the single move as nothing
    // and the list without entries.
    h.reply(404, "{}");
    EXPECT_EQ(api.fetchLibrary(), LibraryState::empty());
    EXPECT_EQ(api.fetchMove("p1"), std::nullopt);
    EXPECT_TRUE(api.fetchUndoableMoves().isEmpty());

    // No other failure may pass for an empty library. A 500 throws, and so does a 200 whose body
    // is an array instead of an object.
    h.reply(500, "{}");
    EXPECT_THROW(api.fetchLibrary(), HTTPError);
    EXPECT_THROW(api.fetchMove("p1"), HTTPError);
    EXPECT_THROW(api.fetchUndoableMoves(), HTTPError);
    h.reply(200, "[]");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { api.fetchLibrary(); }).message.startsWith("Decode failed: "));
}

TEST_F(LibraryApi, PreviewRefusalTable)
{
    // A 200 without a usable card is refused as invalid_reply. For a refused status the code comes
    // from "error" if that is a string, else it is unavailable: {"error":7} at 409 gives
    // unavailable with no message. 401, 422 and 503 are thrown even though their body has an error
    // text.
    struct Case {
        int status;
        std::string body;
        std::optional<SubjectMovePreview> expected; // nothing: thrown
    } cases[] = {
        {200, "{}", SubjectMovePreview::refused("invalid_reply", std::nullopt)},
        {200, R"({"card":{"kind":"choices"}})", SubjectMovePreview::refused("invalid_reply", std::nullopt)},
        {429, R"({"error":"rate_limited","message":"Later"})", SubjectMovePreview::refused("rate_limited", "Later")},
        {403, R"({"message":"No"})", SubjectMovePreview::refused("unavailable", "No")},
        {409, R"({"error":7})", SubjectMovePreview::refused("unavailable", std::nullopt)},
        {500, "not json", SubjectMovePreview::refused("unavailable", std::nullopt)},
        {410, "", SubjectMovePreview::refused("unavailable", std::nullopt)},
        {401, R"({"error":"x"})", std::nullopt},
        {503, R"({"error":"x"})", std::nullopt},
        {422, R"({"error":"x"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        h.reply(c.status, c.body);
        // Returns the preview, so that one lambda serves both the value check and the throw check.
        const auto call = [&] { return api.previewMove({SubjectMoveRequest::Kind::file("h"), "a", ""}, "b"); };
        // For the thrown rows the exception's type is left open, unlike in the folder table.
        if (c.expected)
            EXPECT_EQ(call(), *c.expected);
        else
            EXPECT_ANY_THROW(call());
    }
}

TEST_F(LibraryApi, DecisionTable)
{
    // 404 and 409 are results even with an unreadable body: "<html>" at 409 leaves just the status
    // filled in. At 200 an unreadable body throws, since there is no outcome to return. A field of
    // the wrong type, such as "error":5, reads as nothing and does not spoil the rest.
    struct Case {
        int status;
        std::string body;
        std::optional<ChatActionDecisionResult> expected; // nothing: an HTTPError with the status
    } cases[] = {
        {200, R"({"outcome":"cancelled","error":5})", ChatActionDecisionResult{200, "cancelled", std::nullopt, std::nullopt, std::nullopt}},
        {409, R"({"outcome":"none","error":"action_decision_conflict","card":{"kind":"x"}})",
         ChatActionDecisionResult{409, "none", "action_decision_conflict", ChatMessagePayload{{{"kind", AnyCodable::string("x")}}}, std::nullopt}},
        {409, "<html>", ChatActionDecisionResult{409, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {404, "", ChatActionDecisionResult{404, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {200, "", std::nullopt},
        {200, "<html>", std::nullopt},
        {503, R"({"code":"publication_cutover_not_ready"})", std::nullopt},
        {422, "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        h.reply(c.status, c.body);
        if (c.expected) {
            EXPECT_EQ(api.decideMove(decision), *c.expected);
        } else {
            // The result carries a status of its own, so the thrown error is held to the same one,
            // including 200 for the unreadable bodies.
            const auto error = expectThrow<HTTPError>([&] { api.decideMove(decision); });
            EXPECT_EQ(error.statusCode, c.status);
            if (c.status == 200) {
                // An empty body and "<html>" get the same text here, where the folder delete has a
                // separate message for an empty body.
                EXPECT_EQ(error.message, "Unreadable body for POST library/moves/${proposalId}/action");
            }
        }
        // Sent once: a decision carries no idempotency key, so not even the gate is retried.
        EXPECT_EQ(h.api.requestCount(), 1u);
    }
}
