/*
 * Checks the live and the demo image occlusion repositories. The live tests set a server reply or
 * expect calls on a mocked card repository, then look at the error, the request or the ids that
 * come back. The demo tests make cards and quizzes from a figure's masks and groups and read them
 * back through the demo deck and quizzes that the repository was given. Proposals wait on a manual
 * clock, so that test must advance the time itself. Drawing a figure needs a GUI application,
 * which is made on demand and whose absence limits or skips the checks that need it.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"

#include <QGuiApplication>
#include <QImage>
#include <future>
#include <memory>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::InSequence;
using ::testing::Throw;

namespace {

// Builds three masks, m1 to m3, in that order. Groups name masks by these ids, and the order
// matters to the tests that check which card or question comes first.
OcclusionCreateRequest request(qint64 pageIndex, std::optional<QList<OcclusionGroup>> groups)
{
    OcclusionCreateRequest request;
    request.figure.source.pageIndex = pageIndex;
    for (const char* id : {"m1", "m2", "m3"})
        request.masks.append({id, {}, "label", "ocr"});
    request.groups = std::move(groups);
    return request;
}

// Drawing text needs a GUI application; the test process makes one when it has none yet. It ends
// with the process, before the leak check, so what Qt holds for it (the font database) is freed.
bool guiApplication()
{
    // A process can have only one application object. If one exists without GUI support, a second
    // cannot be added, so the answer is false and the callers do without drawing.
    if (QCoreApplication* app = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(app) != nullptr;
    // The count and the argument array are static because QGuiApplication refers to them for as
    // long as it lives.
    static int argc = 1;
    static char name[] = "sorvel-tests";
    static char* argv[] = {name, nullptr};
    // Made on the first call only. Later calls find it through instance() and return true from the
    // check above.
    static const std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    return true;
}

class LiveImageOcclusionTest : public ::testing::Test {
protected:
    // The server and the mock are declared before the repository, whose initialiser uses both.
    ApiServer h;
    std::shared_ptr<FlashcardsRepositoryMock> flashcards = std::make_shared<FlashcardsRepositoryMock>();
    LiveImageOcclusionRepository live{ImageOcclusionAPI{h.service(), h.service()}, AssetsAPI{h.service()}, flashcards};
};

class DemoImageOcclusionTest : public ::testing::Test {
protected:
    // Shared with the repository, so a test can see that a call is asleep and decide when it
    // wakes.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DemoImageOcclusionRepository demo{clock};
};

} // namespace

TEST_F(LiveImageOcclusionTest, RefusalsBecomeTheOcclusionFlowsErrors)
{
    // The same set of refusals must be translated alike by all four calls. Empty requests are
    // enough, because the server answers each with an error.
    const std::function<void()> calls[] = {
        [&] { live.fetchFigureIndex("s1", "f"); },
        [&] { live.proposeFigure("s1", "f", 0, {}); },
        [&] { live.createOcclusionCards("s1", {}); },
        [&] { live.createOcclusionQuiz("s1", {}); },
    };
    // The last value means that the HTTPError arrives as it was thrown, with no translation.
    enum class Expect { noStoredPdf, rejection, unchanged };
    // The code decides the first case and the text the next two: "error" is trimmed, and "message"
    // is used when there is no "error". Blank texts leave nothing to show, so the HTTPError stays.
    // The 426 case stays one too, although it has a message.
    const struct {
        int status;
        std::string body;
        Expect expected;
        QString message;
    } cases[] = {
        {409, R"({"code":"OCCLUSION_NO_STORED_PDF","message":"No PDF"})", Expect::noStoredPdf, {}},
        {422, R"({"error":"  Too many labels \n"})", Expect::rejection, "Too many labels"},
        {500, R"({"message":"Broken"})", Expect::rejection, "Broken"},
        {422, R"({"message":" ","error":""})", Expect::unchanged, {}},
        {426, R"({"code":"planner_protocol_retired","message":"Update"})", Expect::unchanged, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // One reply set here answers all four calls of the inner loop.
        h.reply(c.status, c.body);
        for (const auto& call : calls) {
            // Handlers are tried from the top, so the two specific errors come ahead of HTTPError
            // and are told apart from it even if they derive from it.
            try {
                call();
                // Reached only if the call returns normally, which would mean that the refusal was
                // swallowed.
                ADD_FAILURE() << "no error";
            } catch (const OcclusionNoStoredPdfError&) {
                EXPECT_EQ(c.expected, Expect::noStoredPdf);
            } catch (const ServerRejectionError& error) {
                EXPECT_EQ(c.expected, Expect::rejection);
                EXPECT_EQ(error, ServerRejectionError(c.status, c.message));
            } catch (const HTTPError& error) {
                EXPECT_EQ(c.expected, Expect::unchanged);
                EXPECT_EQ(error.statusCode, c.status);
            }
        }
    }
}

TEST_F(LiveImageOcclusionTest, CardsAreDeletedOneByOneAndFailuresComeBackAsIds)
{
    EXPECT_TRUE(live.deleteOcclusionCards("s1", {}).isEmpty());
    {
        // Requires the deletions in the order a, b, c. The one for b throws, and c is still
        // expected, so a failure must not end the loop.
        InSequence order;
        EXPECT_CALL(*flashcards, deleteCard(QString("s1"), QString("a")));
        EXPECT_CALL(*flashcards, deleteCard(QString("s1"), QString("b"))).WillOnce(Throw(HTTPError("HTTP 500", 500)));
        EXPECT_CALL(*flashcards, deleteCard(QString("s1"), QString("c")));
    }
    // The exception does not reach the caller; the id it belonged to is returned in its place.
    EXPECT_EQ(live.deleteOcclusionCards("s1", {"a", "b", "c"}), QList<QString>{"b"});
}

TEST_F(LiveImageOcclusionTest, FigureImagesAreSignedForAnHour)
{
    h.reply(200, R"({"results":[{"storagePath":"p","url":"https://cdn.example.test/fig?sig=1","expiresAt":1}]})");
    EXPECT_EQ(live.fetchFigureImageURL("s1", "abc"), QUrl("https://cdn.example.test/fig?sig=1"));
    // The figure is requested by its hash as an image, with a lifetime of 3600 seconds, which is
    // the hour.
    EXPECT_EQ(compactBody(h.last()), R"({"items":[{"hash":"abc","kind":"image"}],"ttlSeconds":3600})");
    // A reply without results is not an error: the figure simply has no address.
    h.reply(200, R"({"results":[],"notFound":[]})");
    EXPECT_EQ(live.fetchFigureImageURL("s1", "abc"), std::nullopt);
}

TEST_F(DemoImageOcclusionTest, IndexListsTwelvePagesWithTheFiguresFirst)
{
    // The demo index does not depend on the ids passed in.
    const OcclusionFigureIndex index = demo.fetchFigureIndex("any", "any");
    EXPECT_EQ(index.pageCount, 12);
    ASSERT_EQ(index.pages.size(), 12);
    for (const OcclusionFiguresPage& page : index.pages) {
        // A page with a figure lists the figure first and the whole page after it, while other
        // pages list only themselves. That is why last() is the whole page in both cases.
        const bool figure = page.pageIndex == 2 || page.pageIndex == 4 || page.pageIndex == 7;
        ASSERT_EQ(page.candidates.size(), figure ? 2 : 1) << page.pageIndex;
        EXPECT_EQ(page.candidates.first().kind, figure ? "image" : "page");
        EXPECT_EQ(page.candidates.last().regionPt, (OcclusionRegionPt{0, 0, 612, 792}));
    }
    EXPECT_EQ(index.pages.at(4).candidates.first().heading, "Cranial nerves");
}

TEST_F(DemoImageOcclusionTest, ProposalsWaitThenReadTheFigureOfThePage)
{
    // The call blocks on the manual clock, so it runs on another thread while this one moves the
    // time forward.
    const auto propose = [&](qint64 page) {
        auto pending = std::async(std::launch::async, [&, page] { return demo.proposeFigure("s", "file", page, {1, 2, 3, 4}); });
        // Waits until the call is really asleep, so that the advance below has something to wake.
        EXPECT_TRUE(clock->waitForSleepers(1));
        // A short real wait shows that the call depends on the manual clock and does not finish by
        // itself.
        EXPECT_NE(pending.wait_for(20ms), std::future_status::ready);
        clock->advance(2500ms);
        // Rethrows here whatever the call threw on its own thread, which is how the refusal for
        // page 5 reaches expectThrow. That refusal also comes only after the wait.
        return pending.get();
    };
    const OcclusionDetection skull = propose(2);
    ASSERT_EQ(skull.proposals.size(), 1);
    const OcclusionProposal& proposal = skull.proposals.first();
    EXPECT_EQ(proposal.figure.hash, QString(64, u'a'));
    // The region passed in comes back as the source of the figure.
    EXPECT_EQ(proposal.figure.source.regionPt, (OcclusionRegionPt{1, 2, 3, 4}));
    EXPECT_EQ(proposal.masks.size(), 9);
    // Mask ids are built from the page index, the list and the position in it, so "2-keep-1" is
    // the second kept mask of page index 2.
    EXPECT_EQ(proposal.masks.at(1).id, "2-keep-1");
    EXPECT_EQ(proposal.reviewMasks->at(0).id, "2-review-0");
    EXPECT_EQ(proposal.reviewMasks->at(0).selection->decision, "review");
    EXPECT_EQ(proposal.dropped.size(), 3);
    EXPECT_FALSE(proposal.warnings);
    EXPECT_TRUE(skull.layout.resolved);

    // The demo's labels are known: no figure says its check did not finish.
    EXPECT_FALSE(propose(7).proposals.first().warnings);
    const OcclusionDetection nerves = propose(4);
    EXPECT_FALSE(nerves.proposals.first().warnings);
    // A figure with nothing in doubt has an empty review list, not an absent one.
    EXPECT_EQ(nerves.proposals.first().reviewMasks, QList<OcclusionMask>());
    // Page 5 is within the twelve pages of the index but has no figure to read, and the demo
    // refuses it as out of range.
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { propose(5); }), ServerRejectionError(400, "Page is out of range."));
}

// The demo's uncertain reading is a misreading of what the figure says, so a learner's fix is
// what the page and the revealed card show.
TEST_F(DemoImageOcclusionTest, AMisreadLabelIsPrintedRightOnTheFigure)
{
    const DemoImageOcclusionRepository::DemoFigure& skull = DemoImageOcclusionRepository::figures().first();
    ASSERT_EQ(skull.review.first().text, "Lacrimai");
    // The result is PDF page content, in which a text in parentheses followed by Tj is drawn as it
    // stands. This lets the test look for the printed words directly.
    const QByteArray page = DemoImageOcclusionRepository::figurePageContent(skull, 792);
    EXPECT_TRUE(page.contains("(Lacrimal) Tj"));
    EXPECT_FALSE(page.contains("Lacrimai"));
    // Dropped labels are printed as well, since the page shows them whether or not they become
    // masks. onThePage() gives the printed form, which for "Lacrimai" is "Lacrimal".
    for (const auto* labels : {&skull.keep, &skull.review, &skull.dropped})
        for (const auto& entry : *labels)
            EXPECT_TRUE(page.contains("(" + entry.onThePage().toLatin1() + ") Tj")) << entry.text.toStdString();
}

TEST_F(DemoImageOcclusionTest, CardsAndQuizzesCountUngroupedMasksAndGroups)
{
    // The group joins m2 and m3 while m1 stays alone, so three masks make two items.
    const OcclusionCreateRequest grouped = request(7, QList<OcclusionGroup>{{"g", {"m2", "m3"}, std::nullopt}});
    EXPECT_EQ(demo.createOcclusionCards("s", grouped), (OcclusionCardsResult{2, {"demo-occlusion-0", "demo-occlusion-1"}}));
    // The numbering continues over the life of the repository: the first make used 0 and 1, so
    // this one gets 2 and 3.
    EXPECT_EQ(demo.createOcclusionCards("s", grouped).cardIds, (QList<QString>{"demo-occlusion-2", "demo-occlusion-3"}))
        << "every card made is new";
    // Quizzes are numbered apart from cards and from 1, so this is the first although four cards
    // exist. Without groups, each of the three masks is an item of its own.
    EXPECT_EQ(demo.createOcclusionQuiz("s", request(2, std::nullopt)), (OcclusionQuizResult{"demo-occlusion-quiz-1", 3}));
    EXPECT_EQ(demo.createOcclusionQuiz("s", grouped), (OcclusionQuizResult{"demo-occlusion-quiz-2", 2})) << "every quiz made is new";
    // This repository has no deck, and an id it never made is not reported as a failure.
    EXPECT_TRUE(demo.deleteOcclusionCards("s", {"a"}).isEmpty());
    EXPECT_NO_THROW(demo.deleteOcclusionQuiz("s", "q"));
}

// The cards of a figure come in the order of its labels, a joined answer where its first label
// stands, not after every label asked alone.
TEST_F(DemoImageOcclusionTest, CardsComeInTheFiguresOrderOfTheirLabels)
{
    // In the last case m1 and m3 are joined around m2. The joined card takes the place of m1, so
    // it comes before m2 although m3 stands after it.
    const struct {
        QList<QString> joined;
        QStringList asked;
    } cases[] = {
        {{}, {"m1", "m2", "m3"}},
        {{"m1", "m2"}, {"m1 m2", "m3"}},
        {{"m2", "m3"}, {"m1", "m2 m3"}},
        {{"m1", "m3"}, {"m1 m3", "m2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.join(u',').toStdString());
        // Each case gets its own deck, so cards from an earlier one cannot appear among those
        // asked.
        const auto cards = std::make_shared<DemoFlashcardsRepository>([] { return QStringList(); }, clock);
        DemoImageOcclusionRepository making{clock, cards};
        making.createOcclusionCards("bio", request(7, c.joined.isEmpty() ? std::nullopt
                                                                           : std::optional(QList<OcclusionGroup>{{"g", c.joined, std::nullopt}})));
        QStringList asked;
        for (const Flashcard& card : cards->fetchFlashcards("bio")) {
            // Gives nothing for a card without a figure, which is how the subject's ordinary cards
            // are passed over.
            const auto figure = OcclusionCardHTML::read(card.questionHTML.value_or(QString()));
            if (!figure)
                continue;
            // A card for a group marks several masks as targets, so their ids are joined into one
            // entry such as "m1 m2".
            QStringList targets;
            for (const auto& mask : figure->masks)
                if (mask.target)
                    targets << mask.id;
            asked << targets.join(u' ');
        }
        EXPECT_EQ(asked, c.asked);
    }
}

// Cards made from a figure are the subject's cards from then on, each asking one of its items, until
// their make is taken back; another subject's deck is untouched.
TEST_F(DemoImageOcclusionTest, CardsMadeJoinTheSubjectsDeckUntilTheyAreTakenBack)
{
    const auto cards = std::make_shared<DemoFlashcardsRepository>([] { return QStringList(); }, clock);
    DemoImageOcclusionRepository making{clock, cards};
    // The group is given its own label below, and that text is the expected answer of its card,
    // not the labels of the two masks.
    OcclusionCreateRequest grouped = request(7, QList<OcclusionGroup>{{"g", {"m2", "m3"}, std::nullopt}});
    grouped.figure.source.fileHash = "demo-file-hash";
    grouped.masks[0].label = "Parietal";
    grouped.groups->first().label = "External acoustic meatus";
    const OcclusionCardsResult made = making.createOcclusionCards("bio", grouped);
    const QList<Flashcard> deck = cards->fetchFlashcards("bio");
    // Two cards of the subject's own come first and the two made ones follow, so the made cards
    // are at positions 2 and 3.
    ASSERT_EQ(deck.size(), 4);
    EXPECT_EQ(deck[2].id, made.cardIds[0]);
    EXPECT_EQ(deck[3].id, made.cardIds[1]);
    ASSERT_TRUE(deck[2].meta);
    EXPECT_EQ(deck[2].meta->fileHash, "demo-file-hash");
    EXPECT_EQ(deck[2].meta->pageIndex, 7);
    const auto front = OcclusionCardHTML::read(deck[2].questionHTML.value_or(QString()));
    ASSERT_TRUE(front);
    // A card shows all the masks of the figure, not just the one it asks about; the target flag
    // tells them apart.
    ASSERT_EQ(front->masks.size(), 3);
    EXPECT_TRUE(front->masks[0].target && !front->masks[0].revealed) << "the first card asks the first label";
    EXPECT_TRUE(OcclusionCardHTML::read(deck[2].answerHTML.value_or(QString()))->masks[0].revealed);
    // Each card asks its item over all its masks and answers it with the text the learner set, which
    // the picture may not show (a fixed misprint, a drawn label).
    const struct {
        // One row per made card: its position in the deck, which of the three masks it asks about,
        // and the answer. Card 2 asks m1 alone and card 3 asks m2 and m3 together.
        qsizetype card;
        QList<bool> asked;
        QString answer;
    } answers[] = {{2, {true, false, false}, "Parietal"}, {3, {false, true, true}, "External acoustic meatus"}};
    for (const auto& [card, asked, answer] : answers) {
        SCOPED_TRACE(answer.toStdString());
        const auto question = OcclusionCardHTML::read(deck[card].questionHTML.value_or(QString()));
        const auto shown = OcclusionCardHTML::read(deck[card].answerHTML.value_or(QString()));
        ASSERT_TRUE(question && shown);
        for (qsizetype mask = 0; mask < 3; ++mask) {
            EXPECT_EQ(question->masks[mask].target, asked[mask]) << mask;
            EXPECT_EQ(shown->masks[mask].revealed, asked[mask]) << mask;
        }
        EXPECT_TRUE(shown->rest.contains(answer)) << shown->rest.toStdString();
        EXPECT_FALSE(question->rest.contains(answer)) << "the question gives nothing away";
    }
    // The limit of 10 is above the deck's size, so the review holds the made cards next to the
    // subject's own.
    EXPECT_EQ(cards->loadReviewSession("bio", 10).cards.size(), 4);
    EXPECT_EQ(cards->fetchFlashcards("chem").size(), 2);

    // What a figure picked again already has: its page's figure cards of that file, and no other.
    EXPECT_EQ(making.fetchMadeCardCounts("bio", "demo-file-hash"), (QHash<qint64, qint64>{{7, 2}}));
    // The count depends on both the file and the subject: the same subject with another file has
    // none, and neither has another subject with the same file.
    EXPECT_TRUE(making.fetchMadeCardCounts("bio", "another-file").isEmpty());
    EXPECT_TRUE(making.fetchMadeCardCounts("chem", "demo-file-hash").isEmpty());

    EXPECT_TRUE(making.deleteOcclusionCards("bio", made.cardIds).isEmpty());
    // Only the made cards go; the two that the subject had before remain.
    EXPECT_EQ(cards->fetchFlashcards("bio").size(), 2);
    EXPECT_TRUE(making.fetchMadeCardCounts("bio", "demo-file-hash").isEmpty()) << "taken back, they are not counted";
}

// A quiz made from a figure is the subject's quiz from then on: listed, read with one question per
// item, each asking its label on the figure among the others, its figure served; until its make is
// taken back. Another subject's quizzes are untouched.
TEST_F(DemoImageOcclusionTest, AQuizMadeJoinsTheSubjectsQuizzesUntilItIsTakenBack)
{
    // Settled before the quiz is made. Everything but the check of the picture itself runs without
    // an application too.
    const bool drawn = guiApplication(); // figures are drawn only with one
    const auto quizzes = std::make_shared<DemoQuizzesRepository>(clock);
    // Works without a deck, since making a quiz touches only the quizzes.
    DemoImageOcclusionRepository making{clock, nullptr, quizzes};
    OcclusionCreateRequest grouped = request(2, QList<OcclusionGroup>{{"g", {"m2", "m3"}, std::nullopt}});
    grouped.figure.hash = QString(64, u'a');
    grouped.figure.caption = "Figure 3.1 Bones of the skull, lateral view";
    grouped.masks[0].label = "Parietal";
    grouped.masks[0].box = {0.5, 0.25, 0.1, 0.05};
    grouped.masks[1].label = "Frontal";
    // The group has no label of its own here, so its answer is put together from its masks in
    // order: "Frontal" and "bone" give "Frontal bone".
    grouped.masks[2].label = "bone";
    const OcclusionQuizResult made = making.createOcclusionQuiz("bio", grouped);
    const QList<Quiz> listed = quizzes->listQuizzes("bio");
    // One quiz was there already, and the new one is listed after it.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].id, made.quizId);
    EXPECT_EQ(listed[1].name, grouped.figure.caption);
    EXPECT_EQ(listed[1].questionCount, 2);
    EXPECT_EQ(quizzes->listQuizzes("chem").size(), 1);

    const Quiz quiz = quizzes->readQuiz("bio", made.quizId);
    EXPECT_EQ(quiz.name, grouped.figure.caption);
    ASSERT_TRUE(quiz.questions);
    ASSERT_EQ(quiz.questions->size(), 2);
    const auto& first = std::get<QuizQuestion::MCQSingle>(quiz.questions->at(0).value);
    EXPECT_EQ(first.correctAnswer, "Parietal");
    // The options are the answers of the figure's items, one per item and not per mask. They do
    // not follow the order of the items, so the correct one is not first here.
    EXPECT_EQ(first.options, (QList<QString>{"Frontal bone", "Parietal"}));
    ASSERT_TRUE(first.occlusion);
    EXPECT_EQ(first.occlusion->target, "m1");
    EXPECT_EQ(first.occlusion->figure.hash, QString(64, u'a'));
    // The question keeps all three masks, including those it does not ask about, so the others can
    // stay covered on the figure.
    EXPECT_EQ(first.occlusion->masks.size(), 3);
    EXPECT_EQ(first.occlusion->masks[0].x, 0.5);
    const auto& group = std::get<QuizQuestion::MCQSingle>(quiz.questions->at(1).value);
    EXPECT_EQ(group.correctAnswer, "Frontal bone");
    // A question about a group names all its masks in one string, with a space between the ids.
    EXPECT_EQ(group.occlusion->target, "m2 m3");
    if (drawn)
        EXPECT_TRUE(quizzes->figureImageURL("bio", QString(64, u'a')).value_or(QString()).startsWith("data:image/png;base64,"));

    making.deleteOcclusionQuiz("bio", made.quizId);
    EXPECT_EQ(quizzes->listQuizzes("bio").size(), 1);
}

TEST_F(DemoImageOcclusionTest, FigureImagesAreDrawnWithTheApplicationsFont)
{
    // Everything below looks at drawn pictures, so the whole test is skipped, while the quiz test
    // above leaves out only one check.
    if (!guiApplication())
        GTEST_SKIP() << "this process already runs without a GUI application";
    EXPECT_EQ(demo.fetchFigureImageURL("s", "unknown"), std::nullopt);

    // The demo's figure hashes are one letter repeated 64 times, so a letter is enough to pick a
    // figure. The picture is decoded from the part of the data URL after the comma.
    const auto image = [&](QChar letter) {
        const auto url = demo.fetchFigureImageURL("s", QString(64, letter));
        EXPECT_TRUE(url && url->toString().startsWith("data:image/png;base64,"));
        return QImage::fromData(QByteArray::fromBase64(url->toString().section(',', 1).toLatin1()), "PNG");
    };
    // Counts dark pixels at every second column and row, so the result is about a quarter of the
    // true number. The threshold below applies to this sample.
    const auto inkPixels = [](const QImage& picture) {
        int count = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                count += qGray(picture.pixel(x, y)) < 120;
        return count;
    };
    // A point on the outline of the larger ellipse, away from every label.
    const auto onOutline = [](const QImage& picture) { return qGray(picture.pixel(330, 480)) < 200; };

    // The first figure has an outline at the tested point and the second does not, which shows
    // that each hash gets its own picture.
    const QImage skull = image('a');
    EXPECT_EQ(skull.size(), QSize(1400, 1000));
    EXPECT_TRUE(onOutline(skull));
    const QImage nerves = image('b');
    EXPECT_FALSE(onOutline(nerves));
    EXPECT_GT(inkPixels(nerves), 100) << "the labels' text is drawn";
}
