#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/GenerationRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class GenerationRepositoryTest : public ::testing::Test {
protected:
    static GenerationRequestScope scope(std::optional<QString> fileHash)
    {
        GenerationRequestScope scope;
        scope.fileHash = std::move(fileHash);
        scope.sourceSetDocumentId = "doc-7";
        scope.mode = GenerationScopeMode::chapter;
        scope.chapterId = "ch2";
        scope.pageIndices = QList<qint64>{3, 4};
        return scope;
    }
    static StudyGuideGenerationRequest guide(std::optional<QString> fileHash)
    {
        StudyGuideGenerationRequest request;
        request.setId = "s1";
        request.scope = scope(std::move(fileHash));
        request.reasoningTier = "fast";
        return request;
    }

    ApiServer h;
    LiveGenerationRepository live{GenerationAPI{h.service()}};
};

} // namespace

TEST_F(GenerationRepositoryTest, FlashcardsSendTheWholeScopeAndQuizRefusalsPassThrough)
{
    h.reply(200, R"({"runId":"run-1","progressChannel":"ch"})");
    FlashcardsGenerationRequest flashcards;
    flashcards.setId = "s1";
    flashcards.scope = scope("f1");
    flashcards.makeClozeCards = false;
    EXPECT_EQ(live.startFlashcardsGeneration(flashcards), (FlashcardsGenerationStart{"run-1", "ch", std::nullopt}));
    EXPECT_EQ(h.last().target, "/api/create-flashcards-from-hash");
    EXPECT_EQ(compactBody(h.last()),
              R"({"chapterId":"ch2","fileHash":"f1","flashcardSetId":"s1","makeClozeCards":false,"mode":"chapter","pageIndices":[3,4],"sourceSetDocumentId":"doc-7"})");

    QuizGenerationRequest quiz;
    quiz.setId = "s1";
    quiz.requestId = "req";
    h.reply(200, R"({"quizId":"q1","requestId":"req"})");
    EXPECT_EQ(live.startQuizGeneration(quiz), (QuizGenerationStart{"q1", "req"}));
    EXPECT_EQ(h.last().target, "/api/create-quiz-from-hash");
    h.reply(422, R"({"error":" No pages "})");
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { live.startQuizGeneration(quiz); }), ServerRejectionError(422, "No pages"));
}

TEST_F(GenerationRepositoryTest, StudyGuidesNeedAFileAndADocument)
{
    for (const std::optional<QString>& missing : {std::optional<QString>(), std::optional<QString>("")}) {
        EXPECT_EQ(expectThrow<SorvelError>([&] { live.startStudyGuideGeneration(guide(missing)); }).text(),
                  "Study guide requires fileHash scope.");
    }
    EXPECT_EQ(h.api.requestCount(), 0u);

    const QString noDocument = "Study guide did not return documentId.";
    struct Case {
        std::string reply;
        std::optional<QString> documentId; // nothing: refused
    } cases[] = {
        {R"({"studyGuideId":"g1","runId":"r","status":"queued"})", "g1"},
        {R"({"documentId":"d1","studyGuideId":"g1"})", "d1"},
        {R"({"documentId":"","studyGuideId":"g1"})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        h.reply(200, c.reply);
        if (c.documentId)
            EXPECT_EQ(live.startStudyGuideGeneration(guide("f1")).documentId, *c.documentId);
        else
            EXPECT_EQ(expectThrow<SorvelError>([&] { live.startStudyGuideGeneration(guide("f1")); }).text(), noDocument);
    }
    // The set document of the scope is not part of a study guide.
    EXPECT_EQ(compactBody(h.last()),
              R"({"chapterId":"ch2","fileHash":"f1","flashcardSetId":"s1","mode":"chapter","pageIndices":[3,4],"reasoningTier":"fast"})");
    EXPECT_EQ(h.last().target, "/api/create-study-guide-from-hash");
}

TEST_F(GenerationRepositoryTest, DemoAnswersAtOnce)
{
    DemoGenerationRepository demo;
    EXPECT_EQ(demo.startFlashcardsGeneration(FlashcardsGenerationRequest()),
              (FlashcardsGenerationStart{"demo-run", std::nullopt, std::nullopt}));
    QuizGenerationRequest quiz;
    EXPECT_EQ(demo.startQuizGeneration(quiz), (QuizGenerationStart{"demo-quiz", std::nullopt}));
    quiz.requestId = "r9";
    EXPECT_EQ(demo.startQuizGeneration(quiz).requestId, "r9");
    EXPECT_EQ(demo.startStudyGuideGeneration(guide(std::nullopt)),
              (StudyGuideGenerationStart{"demo-doc", "demo-run", std::nullopt, std::nullopt, "building"}));
}
