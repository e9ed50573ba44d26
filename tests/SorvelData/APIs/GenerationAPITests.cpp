/*
 * Checks how the generation calls build their JSON and read their replies. A QuizGenerationRequest
 * passes through QuizInput::fromRequest, which picks one of two shapes, and the result is compared
 * as compact text; the fixture tests then send such inputs to a loopback server. The last test
 * covers failures: which start turns a refusal into a ServerRejectionError, and which starts are
 * sent again after a 503 readiness reply.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/GenerationAPI.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Gives one fixed text for a value, so that a missing, extra or wrongly nested key shows up as a
// plain string difference.
std::string compact(const QJsonValue& value)
{
    return json::toCompactJson(value).toStdString();
}

// A request that sets every field that either shape may drop.
QuizGenerationRequest fullRequest()
{
    QuizGenerationRequest request;
    request.setId = "s1";
    // The scope's page 7 differs on purpose from the request's own pages 1 and 2 below: the
    // expected JSON holds [1,2], which proves which list is sent.
    request.scope = {.fileHash = "h", .mode = GenerationScopeMode::semantic, .query = "cells", .topK = 20,
                     .pageIndices = QList<qint64>{7}};
    request.reasoningTier = "high";
    request.chosenLanguage = "de";
    request.promptInjection = "focus";
    request.quizName = "Q";
    request.questionCount = 10;
    request.answerMode = "mc";
    request.generationInstruction = "only dates";
    request.instructionDriven = true;
    request.questionFormat = "short";
    request.difficulty = "hard";
    request.revealMode = "end";
    request.grouped = true;
    request.targetGroupSize = 3;
    // One member is set, so the expected targetCognitiveMix holds just "knowledge".
    request.targetCognitiveMix = CognitiveMix{.knowledge = 0.5};
    request.pageIndices = QList<qint64>{1, 2};
    request.requestId = "r1";
    // intent and copyVerbatim are still unset here; the shape table fills them in for each case.
    return request;
}

class GenerationApi : public ::testing::Test {
protected:
    ApiServer h;
    GenerationAPI api{h.service()};
};

} // namespace

TEST(QuizInputFromRequest, ShapeByIntentAndCopyVerbatim)
{
    // copyVerbatim is a ready-made fragment with its trailing comma, such as "copyVerbatim":true,
    // so that an empty string removes the key and still leaves valid JSON. It sits between
    // answerMode and difficulty because keys are in alphabetical order.
    const auto generated = [](const std::string& intent, const std::string& copyVerbatim) {
        return R"({"chosenLanguage":"de","fileHash":"h","flashcardSetId":"s1","generationInstruction":"only dates",)"
               R"("instructionDriven":true,"intent":)" + intent + R"(,"mode":"semantic","pageIndices":[1,2],)"
               R"("promptInjection":"focus","query":"cells","quizName":"Q","reasoningTier":"high","requestId":"r1",)"
               R"("settings":{"answerMode":"mc",)" + copyVerbatim + R"("difficulty":"hard","grouped":true,)"
               R"("questionCount":10,"questionFormat":"short","revealMode":"end",)"
               R"("targetCognitiveMix":{"knowledge":0.5},"targetGroupSize":3},"topK":20})";
    };
    // The import shape drops the language, the prompt texts and every setting but revealMode. It
    // always states copyVerbatim as true, even in the first case, where the request left it unset.
    const auto imported = [](const std::string& intent) {
        return R"({"fileHash":"h","flashcardSetId":"s1","intent":)" + intent
            + R"(,"mode":"semantic","pageIndices":[1,2],"query":"cells","quizName":"Q","reasoningTier":"high",)"
              R"("requestId":"r1","settings":{"copyVerbatim":true,"revealMode":"end"},"topK":20})";
    };

    // Intent "import" gives the import shape, and so does copyVerbatim true unless the intent is
    // exactly "generate". The match is case-sensitive: "Import" with no copy flag gets the
    // generate shape. A missing intent with the copy flag is sent as "import", while another
    // spelling is passed on unchanged.
    struct Case {
        const char* name;
        std::optional<QString> intent;
        std::optional<bool> copyVerbatim;
        std::string expected;
    } cases[] = {
        {"import", QString("import"), std::nullopt, imported(R"("import")")},
        {"generate keeps copyVerbatim", QString("generate"), true, generated(R"("generate")", R"("copyVerbatim":true,)")},
        {"no intent, copy verbatim", std::nullopt, true, imported(R"("import")")},
        {"other intent, copy verbatim", QString("Import"), true, imported(R"("Import")")},
        {"other intent", QString("Import"), std::nullopt, generated(R"("Import")", "")},
        {"other intent, copy false", QString("Import"), false, generated(R"("Import")", R"("copyVerbatim":false,)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuizGenerationRequest request = fullRequest();
        request.intent = c.intent;
        request.copyVerbatim = c.copyVerbatim;
        EXPECT_EQ(compact(GenerationAPI::QuizInput::fromRequest(request).toJson()), c.expected);
    }

    // No intent, no copy: no "intent" key, the generate shape; settings is sent even when empty; the
    // scope's pages are not the quiz's.
    QuizGenerationRequest bare;
    bare.setId = "s1";
    bare.scope.pageIndices = QList<qint64>{4};
    EXPECT_EQ(compact(GenerationAPI::QuizInput::fromRequest(bare).toJson()), R"({"flashcardSetId":"s1","settings":{}})");
}

TEST(GenerationInputs, EncodeOnlyWhatIsSetAndReadBack)
{
    EXPECT_EQ(compact(GenerationAPI::FlashcardsInput{.flashcardSetId = "s"}.toJson()), R"({"flashcardSetId":"s"})");
    // An empty file hash counts as set and is sent as ""; a field is left out when its optional
    // holds nothing.
    EXPECT_EQ(compact(GenerationAPI::StudyGuideInput{.flashcardSetId = "s", .fileHash = ""}.toJson()),
              R"({"fileHash":"","flashcardSetId":"s"})");

    const auto quiz = GenerationAPI::QuizInput::fromRequest(fullRequest());
    EXPECT_EQ(GenerationAPI::QuizInput::fromJson(quiz.toJson()), quiz);
    // false and an empty page list are values too: both must appear in the JSON and survive the
    // round trip, not be taken for unset.
    const GenerationAPI::FlashcardsInput cards{.flashcardSetId = "s", .isBiteSizeMode = false,
                                               .mode = GenerationScopeMode::chapter, .chapterId = "c",
                                               .pageIndices = QList<qint64>{}};
    EXPECT_EQ(compact(cards.toJson()), R"({"chapterId":"c","flashcardSetId":"s","isBiteSizeMode":false,"mode":"chapter","pageIndices":[]})");
    EXPECT_EQ(GenerationAPI::FlashcardsInput::fromJson(cards.toJson()), cards);
}

TEST_F(GenerationApi, StartsPostTheirBodiesAndReturnTheReplies)
{
    // The reply lacks the third field, which reads as nothing, and its unknown key "extra" is
    // ignored.
    h.reply(200, R"({"runId":"r","progressChannel":"c","extra":[1]})");
    EXPECT_EQ(api.startFlashcards({.flashcardSetId = "s", .fileHash = "h"}),
              (GenerationAPI::FlashcardsStartResponse{"r", "c", std::nullopt}));
    EXPECT_EQ(h.last().method, "POST");
    EXPECT_EQ(h.last().target, "/api/create-flashcards-from-hash");
    EXPECT_EQ(compactBody(h.last()), R"({"fileHash":"h","flashcardSetId":"s"})");

    // An explicit null for requestId reads the same as a missing key.
    h.reply(200, R"({"quizId":"q","requestId":null})");
    const auto quiz = GenerationAPI::QuizInput::fromRequest(fullRequest());
    EXPECT_EQ(api.startQuiz(quiz), (GenerationAPI::QuizStartResponse{"q", std::nullopt}));
    EXPECT_EQ(h.last().target, "/api/create-quiz-from-hash");
    // The shape itself is pinned by the table above, so it is enough here that the body equals the
    // input's own JSON.
    EXPECT_EQ(compactBody(h.last()), compact(quiz.toJson()));

    h.reply(200, R"({"documentId":"d","status":"queued"})");
    EXPECT_EQ(api.startStudyGuide({.flashcardSetId = "s", .fileHash = "h", .topK = 5}),
              (GenerationAPI::StudyGuideStartResponse{.documentId = "d", .status = "queued"}));
    EXPECT_EQ(h.last().target, "/api/create-study-guide-from-hash");
    EXPECT_EQ(compactBody(h.last()), R"({"fileHash":"h","flashcardSetId":"s","topK":5})");

    // A runId of the wrong type is not converted to text; it fails the decode and surfaces as an
    // HTTPError.
    h.reply(200, R"({"runId":5})");
    const auto error = expectThrow<HTTPError>([&] { api.startFlashcards({.flashcardSetId = "s"}); });
    EXPECT_TRUE(error.message.startsWith("Decode failed: "));
    h.reply(201, "");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.startStudyGuide({.flashcardSetId = "s"}); }).message,
              "Empty response body for POST create-study-guide-from-hash");
}

TEST_F(GenerationApi, OnlyTheQuizMapsRefusalsAndOnlyKeyedStartsRetryTheGate)
{
    // This one reply stays in force for the three calls that follow, so the same 429 shows the
    // quiz mapping it and the other two passing it through.
    h.reply(429, R"({"message":"Slow down"})");
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { api.startQuiz({.flashcardSetId = "s"}); }),
              ServerRejectionError(429, "Slow down"));
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.startFlashcards({.flashcardSetId = "s"}); }).statusCode, 429);
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.startStudyGuide({.flashcardSetId = "s"}); }).statusCode, 429);

    const LoopbackServer::Reply gate(503, R"({"code":"publication_cutover_not_ready"})");
    struct Case {
        const char* name;
        // A start is repeated when it carries a key: requestId for the quiz, idempotencyKey for
        // the study guide. A request id of one space counts as no key, so that quiz is sent once.
        std::function<void()> call;
        // 2 is the refused attempt plus its repeat; 1 means that the 503 was final.
        std::size_t requests;
    } cases[] = {
        {"quiz with a request id", [&] { api.startQuiz({.requestId = "r1", .flashcardSetId = "s"}); }, 2},
        {"quiz with a blank request id", [&] { api.startQuiz({.requestId = " ", .flashcardSetId = "s"}); }, 1},
        {"study guide with a key", [&] { api.startStudyGuide({.flashcardSetId = "s", .idempotencyKey = "k"}); }, 2},
        {"flashcards", [&] { api.startFlashcards({.flashcardSetId = "s"}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The success reply holds an id for flashcards and one for the study guide, so a single
        // reply serves the whole table. It has no quizId, so a quiz reply must decode without one,
        // or the status check in the catch would fail.
        h.replyInTurn({gate, {200, R"({"runId":"r","documentId":"d"})"}});
        try {
            // The pause before a repeat runs on the fixture's clock, which is moved on here, so
            // the test need not sit through it.
            runAdvancingClock(*h.clock, c.call);
        } catch (const HTTPError& error) {
            // A start that is not repeated ends with the gate's 503. The repeated ones do not
            // throw, so it is the request count below that tells the cases apart.
            EXPECT_EQ(error.statusCode, 503);
        }
        EXPECT_EQ(h.api.requestCount(), c.requests);
    }
}
