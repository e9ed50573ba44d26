/*
 * Checks the live and the demo generation repositories by their effects. The live one talks to a
 * test server whose reply is set beforehand, and the tests then compare the request that arrived
 * and the result or error that came back. The demo one writes into demo stores it shares with the
 * test, so a test starts a generation and then reads the deck, the quizzes or the documents to see
 * what was made. Cases that read those stores build new ones each time, because made items are
 * found by position or id. The last test compares what is made with and without an option against
 * the repository's own answer on refusing it.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/GenerationRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <set>
#include <variant>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The helpers fix every field but the file hash, so the expected request bodies can be written out
// in full while a test varies the one value that decides whether a study guide may start.
class GenerationRepositoryTest : public ::testing::Test {
protected:
    static GenerationRequestScope scope(std::optional<QString> fileHash)
    {
        GenerationRequestScope scope;
        scope.fileHash = std::move(fileHash);
        scope.sourceSetDocumentId = "doc-7";
        scope.mode = GenerationScopeMode::chapter;
        scope.chapterId = "ch2";
        // Page indices travel as they stand, so the bodies below hold [3,4]; the shift to page
        // numbers counted from one shows only in the titles the demo writes.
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

    // Must stay above the repository: members are initialised in declaration order, and the next
    // initialiser already calls h.service().
    ApiServer h;
    LiveGenerationRepository live{GenerationAPI{h.service()}};
};

} // namespace

TEST_F(GenerationRepositoryTest, FlashcardsSendTheWholeScopeAndQuizRefusalsPassThrough)
{
    // The reply has to be in place before the call, which returns its parsed result directly.
    h.reply(200, R"({"runId":"run-1","progressChannel":"ch"})");
    FlashcardsGenerationRequest flashcards;
    flashcards.setId = "s1";
    flashcards.scope = scope("f1");
    flashcards.makeClozeCards = false;
    // The reply has only two keys, so the third field is expected to be absent, not an empty
    // string.
    EXPECT_EQ(live.startFlashcardsGeneration(flashcards), (FlashcardsGenerationStart{"run-1", "ch", std::nullopt}));
    EXPECT_EQ(h.last().target, "/api/create-flashcards-from-hash");
    // The set id goes out as flashcardSetId, and makeClozeCards is written even though it is
    // false. Options the test leaves alone have no key. Keys are in alphabetical order, as
    // QJsonObject keeps them, so the body can be compared as one string.
    EXPECT_EQ(compactBody(h.last()),
              R"({"chapterId":"ch2","fileHash":"f1","flashcardSetId":"s1","makeClozeCards":false,"mode":"chapter","pageIndices":[3,4],"sourceSetDocumentId":"doc-7"})");

    // This quiz has no file hash and is still sent, unlike a study guide, which is refused without
    // one.
    QuizGenerationRequest quiz;
    quiz.setId = "s1";
    quiz.requestId = "req";
    h.reply(200, R"({"quizId":"q1","requestId":"req"})");
    EXPECT_EQ(live.startQuizGeneration(quiz), (QuizGenerationStart{"q1", "req"}));
    EXPECT_EQ(h.last().target, "/api/create-quiz-from-hash");
    // The server's text is trimmed, so " No pages " becomes "No pages", and the status 422 is kept
    // next to it in the error.
    h.reply(422, R"({"error":" No pages "})");
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { live.startQuizGeneration(quiz); }), ServerRejectionError(422, "No pages"));
}

TEST_F(GenerationRepositoryTest, StudyGuidesNeedAFileAndADocument)
{
    // An absent hash and an empty one count as the same thing and give the same message.
    for (const std::optional<QString>& missing : {std::optional<QString>(), std::optional<QString>("")}) {
        EXPECT_EQ(expectThrow<SorvelError>([&] { live.startStudyGuideGeneration(guide(missing)); }).text(),
                  "Study guide requires fileHash scope.");
    }
    // The refusal comes before anything is sent: after both attempts the server has still seen no
    // request.
    EXPECT_EQ(h.api.requestCount(), 0u);

    const QString noDocument = "Study guide did not return documentId.";
    // The study guide's own id stands in for the document's only when documentId is absent: the
    // first reply gives "g1", while the second has both and gives "d1". An empty documentId does
    // not fall back, so the third reply is refused although it holds "g1", and so is the empty
    // object.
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
        // The reply differs per case while the request stays the same, so the outcome depends on
        // the reply alone.
        h.reply(200, c.reply);
        if (c.documentId)
            EXPECT_EQ(live.startStudyGuideGeneration(guide("f1")).documentId, *c.documentId);
        else
            EXPECT_EQ(expectThrow<SorvelError>([&] { live.startStudyGuideGeneration(guide("f1")); }).text(), noDocument);
    }
    // The set document of the scope is not part of a study guide.
    EXPECT_EQ(compactBody(h.last()),
              R"({"chapterId":"ch2","fileHash":"f1","flashcardSetId":"s1","mode":"chapter","pageIndices":[3,4],"reasoningTier":"fast"})");
    // This is the request of the last case, the one answered with an empty object. It can be
    // examined because that refusal comes from reading the reply, after the request has gone out.
    EXPECT_EQ(h.last().target, "/api/create-study-guide-from-hash");
}

TEST_F(GenerationRepositoryTest, DemoAnswersAtOnce)
{
    // Made without a deck, quizzes or documents, so it has no store to write to and the starts
    // must still answer, with fixed ids.
    DemoGenerationRepository demo;
    EXPECT_EQ(demo.startFlashcardsGeneration(FlashcardsGenerationRequest()),
              (FlashcardsGenerationStart{"demo-run", std::nullopt, std::nullopt}));
    QuizGenerationRequest quiz;
    EXPECT_EQ(demo.startQuizGeneration(quiz), (QuizGenerationStart{"demo-quiz", std::nullopt}));
    // The request id is echoed: absent in the first answer because none was given, "r9" once it is
    // set.
    quiz.requestId = "r9";
    EXPECT_EQ(demo.startQuizGeneration(quiz).requestId, "r9");
    // No file hash is given here, which the live repository refuses and the demo accepts.
    EXPECT_EQ(demo.startStudyGuideGeneration(guide(std::nullopt)),
              (StudyGuideGenerationStart{"demo-doc", "demo-run", std::nullopt, std::nullopt, "building"}));
}

namespace {

// The demo's session: its deck, quizzes and documents, with a generation over them.
struct DemoGenerationWorld {
    // One clock serves all three stores. It is declared first because their initialisers read it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DemoFlashcardsRepository> deck =
        std::make_shared<DemoFlashcardsRepository>([] { return QStringList(); }, clock);
    std::shared_ptr<DemoQuizzesRepository> quizzes = std::make_shared<DemoQuizzesRepository>(clock);
    std::shared_ptr<DemoDocumentsRepository> documents = std::make_shared<DemoDocumentsRepository>(clock);
    // Holds the same stores the tests read, so whatever a start makes appears in their next fetch.
    // It comes last because it is built from the three members above.
    DemoGenerationRepository generation{deck, quizzes, documents};
};

} // namespace

// What the demo makes follows what was asked: cards under the pages chosen, and none under a page
// when no pages were; before, every card landed under "No page".
TEST(DemoGeneration, CardsLandUnderThePagesAsked)
{
    // Every request makes three cards. Pages 9, 10 and 11 get one each, page 4 alone gets all
    // three, and without pages the three cards have no page at all.
    struct Case {
        std::optional<QList<qint64>> pages;
        QList<std::optional<qint64>> filed;
    };
    const Case cases[] = {
        {QList<qint64>{9, 10, 11}, {9, 10, 11}},
        {QList<qint64>{4}, {4, 4, 4}},
        {std::nullopt, {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        // A new world per case keeps the cards of one case out of the next one's deck.
        DemoGenerationWorld world;
        // The subject already has cards of its own. New ones are added behind them, so the old
        // length marks where the made cards begin.
        const QList<Flashcard> before = world.deck->fetchFlashcards("bio");
        FlashcardsGenerationRequest request;
        request.setId = "bio";
        request.scope.fileHash = "demo-file-hash";
        request.scope.pageIndices = c.pages;
        world.generation.startFlashcardsGeneration(request);
        QList<std::optional<qint64>> filed;
        // Skips the cards that were there before. A card without meta counts as having no page,
        // the same as one whose meta lacks it.
        for (const Flashcard& card : world.deck->fetchFlashcards("bio").mid(before.size()))
            filed.append(card.meta ? card.meta->pageIndex : std::nullopt);
        EXPECT_EQ(filed, c.filed);
    }
}

// A quiz made in the demo holds as many questions as asked, of the format asked; before, every quiz
// was the demo quiz's two multiple-choice questions.
TEST(DemoGeneration, QuizHoldsTheCountAndFormatAskedAndIsNamedByItsPages)
{
    struct Case {
        std::optional<QString> format;
        qint64 count;
        // Whether the questions are expected as the LongAnswer alternative, which is how a
        // "shortAnswer" quiz is held.
        bool written;
    };
    const Case cases[] = {{"shortAnswer", 8, true}, {"mcq", 3, false}, {"mcq", 12, false}};
    for (const Case& c : cases) {
        DemoGenerationWorld world;
        QuizGenerationRequest request;
        request.setId = "bio";
        request.questionFormat = c.format;
        request.questionCount = c.count;
        // These pages are set on the quiz request itself, not on its scope, which has a field of
        // the same name.
        request.pageIndices = QList<qint64>{50, 51};
        const QString id = world.generation.startQuizGeneration(request).quizId.value_or(QString());
        const Quiz quiz = world.quizzes->readQuiz("bio", id);
        // Stops the test here if the questions are absent, since the lines below dereference them.
        ASSERT_TRUE(quiz.questions);
        EXPECT_EQ(quiz.questions->size(), c.count);
        EXPECT_EQ(quiz.settings.questionFormat, c.format);
        // Ids have to be unique even where the wording of questions repeats: a quiz of 12 must
        // leave 12 entries in the set, and a repeated id would shrink it.
        QSet<QString> ids;
        for (const QuizQuestion& question : *quiz.questions) {
            EXPECT_EQ(std::holds_alternative<QuizQuestion::LongAnswer>(question.value), c.written);
            // Each kind of question has its own type in the variant, so a generic visitor reads
            // the id from whichever one is held.
            ids.insert(std::visit([](const auto& q) { return q.id; }, question.value));
        }
        EXPECT_EQ(ids.size(), c.count);
        // The list entry carries its own question count, which must agree with the quiz that was
        // read. The new quiz is the last one listed.
        const auto listed = world.quizzes->listQuizzes("bio");
        EXPECT_EQ(listed.last().questionCount, c.count);
        // Indices count from zero and titles from one, so 50 and 51 read as pages 51-52.
        EXPECT_EQ(quiz.name, QStringLiteral("Quiz: Pages 51-52")) << "named by the pages it asks about";
    }
}

// A study guide for some pages is titled by them.
TEST(DemoGeneration, StudyGuideIsTitledByThePagesAsked)
{
    // Indices 50 to 55 become "Pages 51-56", a single index 7 becomes the singular "Page 8", and
    // without pages the title falls back to "The Cell", the name of the whole PDF.
    struct Case {
        std::optional<QList<qint64>> pages;
        QString title;
    };
    const Case cases[] = {{QList<qint64>{50, 51, 52, 53, 54, 55}, "Study Guide: Pages 51-56"},
                          {QList<qint64>{7}, "Study Guide: Page 8"},
                          {std::nullopt, "Study Guide: The Cell"}};
    for (const Case& c : cases) {
        DemoGenerationWorld world;
        StudyGuideGenerationRequest request;
        request.setId = "bio";
        request.scope.fileHash = "demo-file-hash";
        request.scope.pageIndices = c.pages;
        const QString id = world.generation.startStudyGuideGeneration(request).documentId;
        // Stays empty when the id is not in the list, so a guide that was never listed fails the
        // comparison too.
        QString title;
        for (const SetDocumentListItem& item : world.documents->listDocuments("bio"))
            if (item.id == id)
                title = item.title.value_or(QString());
        EXPECT_EQ(title, c.title);
    }
}

// A section asked for (a chapter scope) is asked for its pages: its cards are filed under them, and
// its quiz and study guide are named by it and teach it, never the whole PDF's "The Cell".
TEST(DemoGeneration, ASectionAskedForIsWhatIsMade)
{
    std::optional<CoverageUnit> section;
    for (const CoverageUnitsFile& file : DemoSubjectPlanRepository::demoCoverageUnits({}, QString()).files)
        for (const CoverageUnit& unit : file.units)
            if (unit.kind == CoverageUnitKind::tocSection)
                section = unit; // the last: the one a guide of the whole PDF ends with
    ASSERT_TRUE(section);
    // Were the section to begin at index 0, a card filed under the first page by default would
    // pass the range check below unnoticed.
    ASSERT_GT(section->pageStart, 0);
    // Only the chapter id is given and no pages, so the demo has to look up the section's pages
    // itself.
    const GenerationRequestScope scope{.fileHash = QStringLiteral("demo-file-hash"), .mode = GenerationScopeMode::chapter,
                                       .chapterId = section->id};
    // Both ends belong to the section, and a card without a page counts as outside it.
    const auto inTheSection = [&](const std::optional<qint64>& page) {
        return page && *page >= section->pageStart && *page <= section->pageEnd;
    };
    DemoGenerationWorld world;

    FlashcardsGenerationRequest cards;
    cards.setId = "bio";
    cards.scope = scope;
    // Taken before the start, so that only the cards made by it are checked against the section.
    const qsizetype before = world.deck->fetchFlashcards("bio").size();
    world.generation.startFlashcardsGeneration(cards);
    for (const Flashcard& card : world.deck->fetchFlashcards("bio").mid(before))
        EXPECT_TRUE(inTheSection(card.meta ? card.meta->pageIndex : std::nullopt)) << card.id.toStdString();

    QuizGenerationRequest quiz;
    quiz.setId = "bio";
    quiz.scope = scope;
    quiz.questionCount = 3;
    const Quiz made = world.quizzes->readQuiz("bio", world.generation.startQuizGeneration(quiz).quizId.value_or(QString()));
    EXPECT_EQ(made.name, QStringLiteral("Quiz: ") + section->title);

    StudyGuideGenerationRequest guide;
    guide.setId = "bio";
    guide.scope = scope;
    const QString id = world.generation.startStudyGuideGeneration(guide).documentId;
    for (const SetDocumentListItem& item : world.documents->listDocuments("bio"))
        if (item.id == id)
            EXPECT_EQ(item.title.value_or(QString()), QStringLiteral("Study Guide: ") + section->title);
    // The title alone would not show what the guide is about, so its body is searched for the
    // section's name as well.
    const SetDocument written = world.documents->fetchDocument("bio", id);
    EXPECT_TRUE(written.docJSON.value_or(QString()).contains(section->title)) << "it teaches the section asked";
}

// A quiz asks about what was asked: a section's quiz only about that section, a quiz of some pages
// only about the sections they fall in.
TEST(DemoGeneration, AQuizAsksAboutTheSectionAsked)
{
    // Either a section id or a list of pages is set in each case, and the expected value is the
    // set of distinct question texts, without order or repeats.
    struct Case {
        const char* name;
        std::optional<QString> section;
        std::optional<QList<qint64>> pages;
        QString format;
        QSet<QString> asked;
    };
    // Sections differ in how many questions they have: demo-unit-3 has three for each format,
    // while demo-unit-1 yields a single multiple-choice one. Indices 50 and 51 lie in 3.2
    // Membranes, so that quiz asks only its question.
    const Case cases[] = {
        {"3.3 Organelles", "demo-unit-3", std::nullopt, "mcq",
         {"Which organelle contains genetic material?", "Which organelle makes most of the cell's ATP?", "What do ribosomes build?"}},
        {"3.3 Organelles, written", "demo-unit-3", std::nullopt, "shortAnswer",
         {"Name the organelle that makes most of the cell's ATP and the process it uses.",
          "What do ribosomes build, and from what instructions?", "Where in the cell is DNA kept?"}},
        {"3.1 Cell structure", "demo-unit-1", std::nullopt, "mcq", {"What is the smallest unit of life?"}},
        {"3.4 Cell division, written", "demo-unit-4", std::nullopt, "shortAnswer", {"Explain the difference between mitosis and meiosis."}},
        {"pages of 3.2 Membranes", std::nullopt, QList<qint64>{50, 51}, "mcq", {"What does the cell membrane control?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoGenerationWorld world;
        QuizGenerationRequest request;
        request.setId = "bio";
        // The mode follows the case: chapter when a section is named, whole when only pages are,
        // and those pages go on the request below.
        request.scope = {.fileHash = QStringLiteral("demo-file-hash"),
                         .mode = c.section ? GenerationScopeMode::chapter : GenerationScopeMode::whole,
                         .chapterId = c.section};
        request.pageIndices = c.pages;
        request.questionFormat = c.format;
        // More than the distinct questions of any case here, which number one to three. The quiz
        // must still reach four by repeating its own questions, never by borrowing from another
        // section.
        request.questionCount = 4;
        const Quiz quiz = world.quizzes->readQuiz("bio", world.generation.startQuizGeneration(request).quizId.value_or(QString()));
        ASSERT_TRUE(quiz.questions);
        EXPECT_EQ(quiz.questions->size(), 4);
        QSet<QString> asked;
        for (const QuizQuestion& question : *quiz.questions)
            asked.insert(std::visit([](const auto& q) { return q.question; }, question.value));
        EXPECT_EQ(asked, c.asked);
    }
}

// A study guide is about what was asked: a heading for each section of the PDF its pages reach, and
// the pages outside every section by their own text, never the same notes whatever was asked.
TEST(DemoGeneration, StudyGuideTeachesThePagesAsked)
{
    struct Case {
        QList<qint64> pages;
        QStringList headings;
    };
    // Pages 48 to 50 cross from 3.1 into 3.2 and give both headings. Neighbouring pages outside
    // the sections share one, so 9 to 11 read "Pages 10-12". Separate ones stand alone and in page
    // order: 5, 44 and 30 give "Page 6", "Page 31" and then the section that holds 44. No pages
    // means all six sections.
    const Case cases[] = {
        {{62, 63, 64, 65}, {"3.4 Cell division"}},
        {{48, 49, 50}, {"3.1 Cell structure", "3.2 Membranes"}},
        {{9, 10, 11}, {"Pages 10-12"}},
        {{5, 44, 30}, {"Page 6", "Page 31", "3.1 Cell structure"}},
        {{}, {"3.1 Cell structure", "3.2 Membranes", "3.3 Organelles", "3.4 Cell division", "3.5 Practice set",
              "3.6 Practice set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headings.join(", ").toStdString());
        DemoGenerationWorld world;
        StudyGuideGenerationRequest request;
        request.setId = "bio";
        request.scope.fileHash = "demo-file-hash";
        // An empty list in the table stands for a request without pages, so the field is left
        // unset instead of being sent empty.
        if (!c.pages.isEmpty())
            request.scope.pageIndices = c.pages;
        const QString id = world.generation.startStudyGuideGeneration(request).documentId;
        const SetDocument guide = world.documents->fetchDocument("bio", id);
        // The document is JSON text whose "content" array holds the blocks. Absent or unreadable
        // text ends as an empty array, which then fails the comparison of headings.
        const QJsonArray nodes =
            QJsonDocument::fromJson(guide.docJSON.value_or(QString()).toUtf8()).object().value("content").toArray();
        QStringList headings;
        QStringList paragraphs;
        // Only the first piece of text in a block is read, and any block that is not a heading
        // counts as a paragraph. A block without text gives an empty string, which the checks
        // after the loop catch.
        for (const QJsonValue& node : nodes) {
            const QString text = node["content"].toArray().first()["text"].toString();
            (node["type"].toString() == "heading" ? headings : paragraphs) << text;
        }
        EXPECT_EQ(headings, c.headings);
        EXPECT_EQ(paragraphs.size(), headings.size()) << "each heading has its text";
        EXPECT_FALSE(paragraphs.contains("")) << "no heading stands empty";
    }
}

// Every option a generation sheet offers either changes what the demo makes or is refused before
// anything is made: found by making with and without it, so an option the demo quietly ignores
// (or one it follows yet calls refused) shows here.
TEST(DemoGeneration, AnOptionIsRefusedExactlyWhenItChangesNothingMade)
{
    // What a start makes, as the learner would find it.
    using Made = std::variant<Quiz, QList<Flashcard>, QString>;
    // The defaults are set before choose runs, so a case can override them. Each making has a new
    // world, so two results can differ only through the option and not through something an
    // earlier start left behind.
    const auto makeQuiz = [](const std::function<void(QuizGenerationRequest&)>& choose) -> Made {
        DemoGenerationWorld world;
        QuizGenerationRequest request;
        request.setId = "bio";
        request.intent = "generate";
        request.questionFormat = "mcq";
        request.questionCount = 4;
        choose(request);
        return world.quizzes->readQuiz("bio", world.generation.startQuizGeneration(request).quizId.value_or(QString()));
    };
    // Returns the whole deck, including the cards that were there before; those are the same in
    // both makings and do not affect the comparison.
    const auto makeCards = [](const std::function<void(FlashcardsGenerationRequest&)>& choose) -> Made {
        DemoGenerationWorld world;
        FlashcardsGenerationRequest request;
        request.setId = "bio";
        request.scope.fileHash = "demo-file-hash";
        choose(request);
        world.generation.startFlashcardsGeneration(request);
        return world.deck->fetchFlashcards("bio");
    };
    // Compares the body of the guide only, so its title plays no part in whether an option counts
    // as changing something.
    const auto makeGuide = [](const std::function<void(StudyGuideGenerationRequest&)>& choose) -> Made {
        DemoGenerationWorld world;
        StudyGuideGenerationRequest request;
        request.setId = "bio";
        request.scope.fileHash = "demo-file-hash";
        choose(request);
        const QString id = world.generation.startStudyGuideGeneration(request).documentId;
        return world.documents->fetchDocument("bio", id).docJSON.value_or(QString());
    };
    struct Case {
        GenerationOption option;
        std::function<Made(bool chosen)> make;
    };
    // An option may have several cases, as aiStrength has for quiz, cards and guide. The
    // repository gives one answer per option whatever is being made, so all cases of an option
    // must agree: if it changed the cards but not the guide, one of them would fail.
    const Case cases[] = {
        {GenerationOption::aiStrength,
         [&](bool chosen) { return makeQuiz([&](auto& r) { r.reasoningTier = chosen ? "fast" : "pro"; }); }},
        {GenerationOption::aiStrength,
         [&](bool chosen) { return makeCards([&](auto& r) { r.reasoningTier = chosen ? "fast" : "pro"; }); }},
        {GenerationOption::aiStrength,
         [&](bool chosen) { return makeGuide([&](auto& r) { r.reasoningTier = chosen ? "fast" : "pro"; }); }},
        {GenerationOption::correctAnswers,
         [&](bool chosen) { return makeQuiz([&](auto& r) { r.answerMode = chosen ? "multiple" : "single"; }); }},
        {GenerationOption::difficulty,
         [&](bool chosen) { return makeQuiz([&](auto& r) { r.difficulty = chosen ? "hard" : "easy"; }); }},
        {GenerationOption::reveal,
         [&](bool chosen) { return makeQuiz([&](auto& r) { r.revealMode = chosen ? "onSelect" : "afterSubmit"; }); }},
        {GenerationOption::cognitiveFocus, [&](bool chosen) {
             // Here "not chosen" leaves the mix unset, instead of setting a second value. The
             // chosen mix adds up to 1.
             return makeQuiz([&](auto& r) {
                 if (chosen)
                     r.targetCognitiveMix = CognitiveMix{.knowledge = 0.1, .understanding = 0.1, .thinking = 0.8};
             });
         }},
        {GenerationOption::grouping, [&](bool chosen) {
             // Both grouping fields change together, so an effect of either one would show.
             return makeQuiz([&](auto& r) {
                 r.grouped = chosen;
                 r.targetGroupSize = chosen ? 3 : 2;
             });
         }},
        {GenerationOption::copyVerbatim,
         [&](bool chosen) { return makeCards([&](auto& r) { r.copyVerbatim = chosen; }); }},
        {GenerationOption::copyVerbatim,
         [&](bool chosen) { return makeGuide([&](auto& r) { r.copyVerbatim = chosen; }); }},
        {GenerationOption::keywords, [&](bool chosen) { return makeCards([&](auto& r) { r.useKeywordGen = chosen; }); }},
        {GenerationOption::biteSize, [&](bool chosen) { return makeCards([&](auto& r) { r.isBiteSizeMode = chosen; }); }},
    };
    // Has no stores, as a refusal must depend on the option alone and be known before anything is
    // made.
    const DemoGenerationRepository demo;
    std::set<GenerationOption> tried;
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.option).toStdString());
        tried.insert(c.option);
        // Both results come from the same maker and so hold the same alternative of the variant,
        // which leaves their contents to decide.
        const bool changesNothing = c.make(false) == c.make(true);
        // Holds in both directions. The loop at the end also wants a refusal text from every
        // option, so an option that begins to have an effect needs changes here and there.
        EXPECT_EQ(demo.optionRefusal(c.option).has_value(), changesNothing);
    }
    // Walks the enum's own table, so an option added later without a case above fails by name.
    for (const auto& [option, raw] : sorvelEnumTable(GenerationOption{}))
        EXPECT_TRUE(tried.count(option)) << "no case makes with and without " << raw;
    // Said as the instructions are: in a sentence that tells the learner the demo makes its own.
    for (const auto& [option, raw] : sorvelEnumTable(GenerationOption{}))
        EXPECT_TRUE(demo.optionRefusal(option).value_or(QString()).endsWith("it makes its own sample content.")) << raw;
}
