/*
 * Runs DocumentsAPI against a loopback server with canned replies and checks both what it sends
 * and how it reads the answer. The tests tell three kinds of failure apart: a reply that can't be
 * decoded is an HTTPError whose message starts with "Decode failed", a well-formed ok:false is a
 * SorvelError, and a refusal with a usable sentence becomes a ServerRejectionError for some calls.
 * A server.reply() stays in force for the calls that follow it. The last test feeds damaged JSON
 * straight to the decoder without a server.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/DocumentsAPI.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <random>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

struct DocumentsApi : ::testing::Test {
    ApiServer server;
    DocumentsAPI api{server.service()};
};

AnyCodable parsed(const char* text)
{
    return AnyCodable::parse(QString::fromUtf8(text)).value();
}

TEST_F(DocumentsApi, PlanStructureTellsMissingFromNull)
{
    struct Case {
        const char* reply;
        std::optional<const char*> read;  // the read's answer as JSON; none: no structure
        std::optional<const char*> saved; // the same reply to a save
    };
    // For the reply with structure null, a read returns a value that holds JSON null, while a save
    // returns no value. A missing key gives no value either way.
    const Case cases[] = {
        {"{}", std::nullopt, std::nullopt},
        {R"({"structure":null})", "null", std::nullopt},
        {R"({"ok":true})", std::nullopt, std::nullopt},
        {R"({"structure":{"expectedSources":[]},"revision":4})", R"({"expectedSources":[]})", R"({"expectedSources":[]})"},
        {R"({"structure":[1,"a"]})", R"([1,"a"])", R"([1,"a"])"},
    };
    // 9007199254740993 is 2^53 + 1; passing through a double would turn it into 9007199254740992.
    // The slashes in x/y and a/b have to survive too, in a key and in a value.
    const AnyCodable structure = parsed(R"({"expectedSources":[{"id":"s1","n":9007199254740993}],"x/y":"a/b"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.reply(200, c.reply);
        const auto read = api.fetchPlanStructure("s1");
        EXPECT_EQ(read.has_value(), c.read.has_value());
        if (read && c.read) {
            EXPECT_EQ(*read, parsed(*c.read));
        }
        EXPECT_EQ(server.last().method, "GET");
        EXPECT_EQ(server.last().target, "/api/flashcard-set/s1/plan/structure");

        const auto saved = api.savePlanStructure("s1", structure);
        EXPECT_EQ(saved.has_value(), c.saved.has_value());
        if (saved && c.saved) {
            EXPECT_EQ(*saved, parsed(*c.saved));
        }
        const auto put = server.last();
        EXPECT_EQ(put.method, "PUT");
        EXPECT_EQ(put.target, "/api/flashcard-set/s1/plan/structure");
        // The body is the structure itself, whole numbers beyond a double's precision included.
        EXPECT_EQ(AnyCodable::parse(QString::fromStdString(put.body)), structure);
    }
    // An object without the key means no structure, but a reply that isn't an object is an error,
    // so the two can't be confused.
    for (const char* reply : {"[]", "null", "not json"}) {
        SCOPED_TRACE(reply);
        server.reply(200, reply);
        const auto error = expectThrow<HTTPError>([&] { api.fetchPlanStructure("s1"); });
        EXPECT_TRUE(error.message.startsWith("Decode failed: ")) << error.message.toStdString();
    }
}

TEST_F(DocumentsApi, RefusalsCarryTheServersSentence)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        std::optional<const char*> sentence; // none: the HTTPError itself comes through
    };
    // The sentence is message, trimmed, if it is text and not blank, otherwise error if that isn't
    // empty. "  That file is gone. " loses its outer spaces; a message of 3 falls through to
    // "Busy." With neither usable, or a body that isn't an object, the HTTPError is passed on with
    // its status.
    const Case cases[] = {
        {"message", 404, R"({"message":"  That file is gone. ","error":"x"})", "That file is gone."},
        {"blank message, error", 404, R"({"message":"   ","error":"Not yours."})", "Not yours."},
        {"message not text", 409, R"({"message":3,"error":"Busy."})", "Busy."},
        {"neither", 404, R"({"message":" ","error":""})", std::nullopt},
        {"not an object", 404, R"(["Gone."])", std::nullopt},
        {"no body", 403, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(c.status, c.body);
        auto deleteFile = [&] { api.deleteUploadedFile("s1", "h1"); };
        auto save = [&] { api.savePlanStructure("s1", parsed("{}")); };
        for (const auto& call : {std::function<void()>(deleteFile), std::function<void()>(save)}) {
            if (c.sentence) {
                const auto error = expectThrow<ServerRejectionError>(call);
                EXPECT_EQ(error.statusCode(), c.status);
                EXPECT_EQ(error.message(), QString::fromUtf8(*c.sentence));
            } else {
                EXPECT_EQ(expectThrow<HTTPError>(call).statusCode, c.status);
            }
        }
        // The delete runs before the save, so the earliest recorded request is the delete.
        EXPECT_EQ(server.api.requests().front().target, "/api/uploads/s1/h1");
        EXPECT_EQ(server.api.requests().front().method, "DELETE");
    }
    // A document delete maps nothing; the app-update refusal of a save keeps its kind.
    server.reply(404, R"({"message":"Gone."})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.deleteDocument("s1", "d1"); }).statusCode, 404);
    server.reply(426, R"({"code":"planner_protocol_retired","message":"Old."})");
    const auto retired = expectThrow<HTTPError>([&] { api.savePlanStructure("s1", parsed("{}")); });
    EXPECT_EQ(retired.code, HTTPError::plannerProtocolRetiredCode);
}

TEST_F(DocumentsApi, PatchAndDeleteSucceedOnlyWhenConfirmed)
{
    // ok has to be a real boolean. true succeeds, false is a refusal, and a missing ok or the
    // string "true" counts as an undecodable reply, so a vague 200 isn't taken for success.
    struct Case {
        const char* reply;
        enum { done, refused, undecodable } outcome;
    };
    const Case cases[] = {
        {R"({"ok":true})", Case::done},
        {R"({"ok":true,"updatedAt":"2026-01-02T03:04:05Z"})", Case::done},
        {R"({"ok":false})", Case::refused},
        {"{}", Case::undecodable},
        {R"({"ok":"true"})", Case::undecodable},
    };
    UpdateSetDocumentRequestDTO patch;
    patch.title = "T";
    const std::function<void()> calls[] = {
        [&] { api.patchDocument("s1", "d1", patch); },
        [&] { api.deleteDocument("s1", "d1"); },
        [&] { api.deleteUploadedFile("s1", "h1"); },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.reply(200, c.reply);
        for (const auto& call : calls) {
            if (c.outcome == Case::done)
                call();
            else if (c.outcome == Case::refused)
                EXPECT_EQ(expectThrow<SorvelError>(call).errorCase(), SorvelError::Case::unknown);
            else
                EXPECT_TRUE(expectThrow<HTTPError>(call).message.startsWith("Decode failed: "));
        }
    }
    server.reply(200, R"({"ok":true})");
    EXPECT_EQ(api.patchDocument("s1", "d1", patch), DocumentsAPI::PatchResponseDTO{.ok = true});
    EXPECT_EQ(server.last().method, "PATCH");
    EXPECT_EQ(server.last().target, "/api/flashcard-set/s1/documents/d1");
    // Only title was set, so only title is sent; unset fields are left out, not sent as null.
    EXPECT_EQ(compactBody(server.last()), R"({"title":"T"})");
}

TEST_F(DocumentsApi, DocumentsListReadAndCreate)
{
    server.reply(200, R"({"documents":[{"id":"d1","title":"A"},{"id":"d2"}],"more":1})");
    const auto list = api.listDocuments("s/1");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].id, "d2");
    // The slash in the id becomes %2F, so the id stays a single path segment.
    EXPECT_EQ(server.last().target, "/api/flashcard-set/s%2F1/documents");

    server.reply(200, R"({"document":{"id":"d1","doc":{"type":"doc"}}})");
    EXPECT_EQ(api.readDocument("s1", "d1").document.id, "d1");

    server.reply(201, R"({"id":"new"})");
    CreateSetDocumentRequestDTO body;
    body.title = "N";
    body.tags = QList<QString>{"bio"};
    EXPECT_EQ(api.createDocument("s1", body), "new");
    EXPECT_EQ(server.last().method, "POST");
    EXPECT_EQ(compactBody(server.last()), R"({"tags":["bio"],"title":"N"})");

    // Each reply spoils one of the three calls in its own way and lacks the key the other two
    // need, so all nine pairs must fail to decode.
    for (const char* reply : {R"({"documents":[{"title":"no id"}]})", R"({"document":null})", R"({"id":5})"}) {
        SCOPED_TRACE(reply);
        server.reply(200, reply);
        const std::function<void()> calls[] = {[&] { api.listDocuments("s1"); }, [&] { api.readDocument("s1", "d"); },
                                               [&] { api.createDocument("s1", body); }};
        for (const auto& call : calls)
            EXPECT_TRUE(expectThrow<HTTPError>(call).message.startsWith("Decode failed: "));
    }
}

// Mangled replies either decode or fail as decoding failures; nothing else escapes.
TEST(DocumentsApiRecords, MangledRepliesFailCleanly)
{
    // The order matters: round % 4 picks both the seed here and the record type in the switch
    // below.
    const QByteArray seeds[] = {
        R"({"documents":[{"id":"d1","title":"A","tags":["x"],"generation":{"kind":"k","status":"s"}}]})",
        R"({"document":{"id":"d1","doc":{"type":"doc","content":[]},"pageIndices":[1,2]}})",
        R"({"ok":true,"updatedAt":"2026-01-02T03:04:05Z"})",
        R"({"id":"n1"})",
    };
    // A fixed seed makes every run damage the replies in the same way, so a failure can be
    // repeated.
    std::mt19937 random(74);
    const char alphabet[] = "{}[]\":,0123456789-eE.truefalsn \\u";
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = seeds[round % 4];
        // One to four edits, each a replaced, removed or inserted piece. Checking isEmpty() first
        // keeps the modulo by size from dividing by zero after removals.
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random() % bytes.size());
            switch (random() % 3) {
            case 0: bytes[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
            case 1: bytes.remove(at, 1 + int(random() % 3)); break;
            default: bytes.insert(at, alphabet[random() % (sizeof alphabet - 1)]);
            }
        }
        // Only DecodingError is caught; any other exception leaves the test body and GoogleTest
        // reports it as a failure.
        try {
            switch (round % 4) {
            case 0: json::decodeBytes<DocumentsAPI::ListResponseDTO>(bytes); break;
            case 1: json::decodeBytes<DocumentsAPI::ReadResponseDTO>(bytes); break;
            case 2: json::decodeBytes<DocumentsAPI::PatchResponseDTO>(bytes); break;
            default: json::decodeBytes<DocumentsAPI::CreateResponseDTO>(bytes);
            }
            ++decoded;
        } catch (const DecodingError&) {
        }
    }
    // Without one success the loop would prove little, as every round could have failed before
    // reaching a record.
    EXPECT_GT(decoded, 0);
}

} // namespace
