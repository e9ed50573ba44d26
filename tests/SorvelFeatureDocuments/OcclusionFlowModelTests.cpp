// The occlusion flow's view model over a scripted repository and the manual clock: the figure
// index and picking, reading one figure at a time, split choices, pictures, making, replacing and
// undoing, toasts and the leave's wait for saves.
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImageLoader.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "support/Gate.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace occlusion_flow_model_tests {

namespace {

using Stage = OcclusionFlowViewModel::Stage;
using Phase = OcclusionReviewFigure::Phase::Kind;
using CommitKind = OcclusionReviewFigure::Commit::Kind;
using PositionKind = OcclusionReviewSession::Position::Kind;

// Tests call this before asserting that something did not happen, since an absence gives no
// condition to wait for. Where a positive condition exists they wait on that instead.
void settle()
{
    settleOrFail(Settling::Held::work);
}

class StatusError final : public Error, public HTTPStatusProviding {
public:
    // Passing nullopt makes a failure that carries no HTTP status at all, which the background
    // test uses for a read that broke before any reply.
    explicit StatusError(std::optional<qint64> status) : status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    std::optional<qint64> status_;
};

// A refusal whose reply status was lost on the way: only its own status code says 429.
class StatuslessRejection final : public ServerRejectionError {
public:
    using ServerRejectionError::ServerRejectionError;
    std::optional<qint64> httpStatusCode() const override { return std::nullopt; }
};

// Hands out one canned reply and counts the requests, so a test can tell an address refused before
// the network from a reply refused afterwards. The counter is atomic because get may run on
// another thread than the one that checks it.
class RecordingFetcher final : public UrlFetching {
public:
    Reply reply{200, {}};
    std::atomic<int> calls = 0;
    Reply get(const QUrl&) override
    {
        ++calls;
        return reply;
    }
};

// The picture is 4 by 3 rather than square, so a loader that swapped width and height would fail
// the size check.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Pages count from 0 and titles from 1, so page 1 is "Figure 2". Every figure made here has the
// same region, which leaves the page as the only part that sets their pick keys apart.
OcclusionFigureCandidate pageFigure(qint64 page)
{
    return figureCandidate(page, {100, 200, 400, 500}, QStringLiteral("Figure %1").arg(page + 1));
}

// Two clean labels (Aorta, Vena cava) and one doubtful (Atrium).
OcclusionProposal heartProposal(const QString& hash = QStringLiteral("heart"))
{
    // Only Atrium asks for a decision of "review"; the other two leave that field at its default.
    // Callers that read several pages pass a different hash for each, so that the figures are not
    // taken for the same picture.
    return figureProposal(hash, {{.text = QStringLiteral("Aorta"), .box = {0.1, 0.1, 0.1, 0.05}},
                                 {.text = QStringLiteral("Vena cava"), .box = {0.1, 0.5, 0.1, 0.05}},
                                 {.text = QStringLiteral("Atrium"), .decision = QStringLiteral("review"),
                                  .box = {0.6, 0.3, 0.1, 0.05}}});
}

class OcclusionFlowModelTest : public ::testing::Test {
protected:
    void SetUp() override { makeModel(); }

    // Replaces the model but keeps the repository, the clock and the stored preferences. Recorded
    // calls therefore survive a second makeModel, and a test that counts them again has to clear
    // them itself. The random source is new and seeded the same, so each model starts from the
    // same sequence.
    void makeModel()
    {
        model = std::make_unique<OcclusionFlowViewModel>(OcclusionFlowViewModel::Inputs{
            .setId = QStringLiteral("set"),
            .fileHash = QStringLiteral("file"),
            .fileName = QStringLiteral("Heart.pdf"),
            .repository = repository,
            .dependencies = {},
            .defaults = defaults,
            .clock = clock,
            .random = std::make_shared<SeededRandom>(7),
            .urlFetcher = fetcher,
            .allowsLoopbackHttp = false,
        });
    }

    // The script captures the list by value because the repository keeps it after this function
    // returns. It replaces any earlier index script, so a test of a failing load sets its own
    // script and calls the model directly.
    void loadIndex(const QList<OcclusionFigureCandidate>& candidates)
    {
        repository->index = [candidates] { return figureIndex(candidates); };
        model->loadIndex();
        ASSERT_TRUE(processEventsUntil([&] {
            return model->indexState().kind != OcclusionFlowViewModel::IndexState::Kind::loading;
        }));
    }

    // Picks every candidate, starts, and waits until the reading loop has nothing left.
    void run(const QList<OcclusionFigureCandidate>& candidates)
    {
        // Needs a model without picks, because togglePick would drop a figure already picked.
        // Tests that run more than once call makeModel in between.
        loadIndex(candidates);
        for (const OcclusionFigureCandidate& candidate : model->candidates())
            model->togglePick(candidate);
        model->start();
        waitForReading();
    }

    // Reading also ends when figures are stopped or come out unread, so this says nothing about
    // success; callers check the phases. A failed assertion leaves only this helper and not the
    // test that called it.
    void waitForReading()
    {
        ASSERT_TRUE(processEventsUntil([&] { return !model->isReading(); })) << "still reading";
    }

    // Returns a copy, so a figure kept in a variable does not follow later changes to the session;
    // call it again to see the new state. The index counts all figures in the session, also those
    // replaced or dropped.
    OcclusionReviewFigure figure(qsizetype index) const { return model->session().figures().at(index); }

    QList<Phase> phases() const
    {
        QList<Phase> all;
        for (const OcclusionReviewFigure& f : model->session().figures())
            all.append(f.phase.kind);
        return all;
    }

    // The board's figure with its clean step kept and its doubtful label covered.
    void checkFigureOnBoard()
    {
        // The order matters: decideCurrent acts on whatever the board is asking about, and that is
        // the doubtful label only once the clean step has been kept. Afterwards all three labels
        // of heartProposal are covered, which is why a first make gives 3 cards.
        model->keepClean();
        model->decideCurrent(OcclusionLabel::State::cover, std::nullopt);
    }

    // Idle is the state after a successful save or undo but also the state before one, so begin
    // the work before waiting for idle, or the wait can end at once. An id that is not in the
    // session counts as not there yet.
    void waitForCommit(const QString& id, CommitKind kind = CommitKind::idle)
    {
        ASSERT_TRUE(processEventsUntil([&] {
            const auto f = model->session().figure(id);
            return f && f->commit.kind == kind;
        }));
    }

    std::shared_ptr<ScriptedOcclusionRepository> repository = std::make_shared<ScriptedOcclusionRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingFetcher> fetcher = std::make_shared<RecordingFetcher>();
    QTemporaryDir directory;
    // Must stay below directory, because members are initialised in the order they are declared
    // and this one asks directory for its path.
    std::shared_ptr<UserDefaultsStore> defaults =
        std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
    // Declared last, so it is destroyed first, while the fixture's repository, clock and
    // preference store still exist.
    std::unique_ptr<OcclusionFlowViewModel> model;
};

TEST(OcclusionPickKey, CornersRoundHalfAwayFromZeroAndOutsizedOnesSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A key is the page, a colon and the four rounded corners. In the first row -0.5 becomes -1,
    // 2.5 becomes 3, 10.49 becomes 10 and 10.5 becomes 11. Negative zero must print as plain 0.
    // NaN becomes 0 and outsized values stop at the ends of the 64-bit range, since C++ leaves the
    // conversion of such doubles to an integer undefined.
    const struct {
        OcclusionRegionPt region;
        const char* key;
    } cases[] = {
        {{-0.5, 2.5, 10.49, 10.5}, "3:-1,3,10,11"},
        {{0.4999, -2.5, 0, -0.0}, "3:0,-3,0,0"},
        {{nan, inf, -inf, 1e300}, "3:0,9223372036854775807,-9223372036854775808,9223372036854775807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OcclusionFlowViewModel::pickKey(figureCandidate(3, c.region)), QString::fromLatin1(c.key));
}

TEST_F(OcclusionFlowModelTest, TheIndexKeepsTheFirstCandidateOfEachKeyAndOnlyPictures)
{
    // The first two candidates differ but share the key 0:10,20,30,40, as 10.2 and 9.8 both round
    // to 10 and 20.4 rounds to 20. The last one starts at 11 so that its key differs from the
    // table's, and it stays listed whether tables are filtered out before or after duplicates.
    const auto first = figureCandidate(0, {10.2, 20, 30, 40}, QStringLiteral("first"));
    const auto sameKey = figureCandidate(0, {9.8, 20.4, 30, 40}, QStringLiteral("same key"));
    const auto table = figureCandidate(1, {10, 20, 30, 40}, QStringLiteral("a table"), QStringLiteral("table"));
    const auto other = figureCandidate(1, {11, 20, 30, 40}, QStringLiteral("other"));
    loadIndex({first, sameKey, table, other});
    EXPECT_EQ(model->indexState().kind, OcclusionFlowViewModel::IndexState::Kind::loaded);
    EXPECT_EQ(model->candidates(), (QList<OcclusionFigureCandidate>{first, other}));

    // A failing reload keeps the list; no stored PDF has a state of its own.
    repository->index = [] () -> OcclusionFigureIndex { throw StatusError(500); };
    model->loadIndex();
    ASSERT_TRUE(processEventsUntil([&] { return model->indexState().kind == OcclusionFlowViewModel::IndexState::Kind::failed; }));
    EXPECT_FALSE(model->indexState().message.isEmpty());
    EXPECT_EQ(model->candidates().size(), 2);
    repository->index = [] () -> OcclusionFigureIndex { throw OcclusionNoStoredPdfError(); };
    model->loadIndex();
    ASSERT_TRUE(processEventsUntil([&] { return model->indexState().kind == OcclusionFlowViewModel::IndexState::Kind::noStoredPdf; }));
}

TEST_F(OcclusionFlowModelTest, PickingStopsAtTenWithANoticeThatOnlyAnUnpickClears)
{
    QList<OcclusionFigureCandidate> candidates;
    // Twelve candidates leave some over once the limit of ten is reached.
    for (int page = 0; page < 12; ++page)
        candidates.append(pageFigure(page));
    loadIndex(candidates);
    for (int i = 0; i < 10; ++i)
        model->togglePick(candidates[i]);
    EXPECT_FALSE(model->pickNotice());
    model->togglePick(candidates[10]);
    EXPECT_EQ(model->picked().size(), 10);
    EXPECT_EQ(model->pickNotice(), QStringLiteral("Up to 10 figures per run. Start with these, then pick more."));
    model->togglePick(candidates[10]); // refused again: the notice stays
    EXPECT_TRUE(model->pickNotice());
    // Unpicking brings the count to nine, which clears the notice and makes room, so the candidate
    // refused twice above is now accepted as the tenth.
    model->togglePick(candidates[0]);
    EXPECT_FALSE(model->pickNotice());
    model->togglePick(candidates[10]);
    EXPECT_EQ(model->picked().size(), 10);
    EXPECT_FALSE(model->pickNotice());
}

TEST_F(OcclusionFlowModelTest, AStartTakesThePicksStillListedInIndexOrder)
{
    const auto a = pageFigure(0), b = pageFigure(1), c = pageFigure(2);
    repository->propose = [](qint64) { return OcclusionDetection{}; };
    loadIndex({a, b, c});
    // Picked out of page order on purpose, so that the order of the started figures cannot come
    // from the order of picking.
    model->togglePick(c);
    model->togglePick(a);
    model->togglePick(b);
    model->setQuery(QStringLiteral("figure 2")); // a search hides picks but does not drop them
    EXPECT_EQ(model->visibleCandidates(), QList<OcclusionFigureCandidate>{b});
    // After a reload without b, only a and c start, in the index's order.
    loadIndex({c, a});
    model->start();
    // Checked without processing events, so start has to change the stage before it returns and
    // not when the first read ends.
    EXPECT_EQ(model->stage(), Stage::review);
    // The reload listed c before a, and c was also picked before a, yet a starts first. The pick
    // of b is left out because the reloaded index no longer has it.
    EXPECT_EQ(idsOf(model->session().figures()),
              (QStringList{OcclusionFlowViewModel::pickKey(a), OcclusionFlowViewModel::pickKey(c)}));
    EXPECT_EQ(figure(1).title, QStringLiteral("Figure 3"));
}

TEST_F(OcclusionFlowModelTest, TheCardStyleAndProductAreReadExactlyAndWrittenOnChange)
{
    // Stored text must match exactly: another letter case or an unknown word such as "cards" falls
    // back to hide-all and flashcards, the same as nothing stored.
    const struct {
        std::optional<QString> style, product;
        OcclusionMode mode;
        OcclusionProduct made;
    } cases[] = {
        {std::nullopt, std::nullopt, OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards},
        {QStringLiteral("hide-one-guess-one"), QStringLiteral("quiz"), OcclusionMode::hideOneGuessOne, OcclusionProduct::quiz},
        {QStringLiteral("HIDE-ONE-GUESS-ONE"), QStringLiteral("Quiz"), OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards},
        {QStringLiteral("hide-all-guess-one"), QStringLiteral("cards"), OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards},
    };
    const PreferenceKey style{QStringLiteral("occlusion.cardStyle")}, product{QStringLiteral("occlusion.product")};
    for (const auto& c : cases) {
        defaults->setString(style, c.style);
        defaults->setString(product, c.product);
        // A new model per row makes the values come from the store and not from what the previous
        // row left behind.
        makeModel();
        EXPECT_EQ(model->mode(), c.mode) << c.style.value_or("none").toStdString();
        EXPECT_EQ(model->product(), c.made);
    }
    // The last row left hide-all and flashcards, so both setters make a real change, which is what
    // has to reach the store.
    model->setMode(OcclusionMode::hideOneGuessOne);
    model->setProduct(OcclusionProduct::quiz);
    EXPECT_EQ(defaults->string(style), QStringLiteral("hide-one-guess-one"));
    EXPECT_EQ(defaults->string(product), QStringLiteral("quiz"));
}

TEST_F(OcclusionFlowModelTest, ABackgroundFailureWaitsForTheForegroundThenRetriesOnce)
{
    // Has to exist before the run starts, because the test waits for the first failure's log entry
    // and later reads both entries.
    FeatureLogEvents log;
    std::atomic<int> calls = 0;
    repository->propose = [&](qint64 page) -> OcclusionDetection {
        // The page is tested first, so only reads of page 0 are counted. Its first two reads fail
        // and a third would succeed; ending unread after exactly two calls therefore shows that
        // there was no third.
        if (page == 0 && calls++ < 2)
            throw StatusError(std::nullopt);
        return oneProposal(heartProposal(QStringLiteral("h%1").arg(page)));
    };
    model->setForeground(false);
    loadIndex({pageFigure(0), pageFigure(1)});
    model->togglePick(model->candidates()[0]);
    model->togglePick(model->candidates()[1]);
    model->start();
    // The log entry shows that the failure has been handled; settling afterwards gives a wrongly
    // early retry the chance to appear before the calls are counted.
    ASSERT_TRUE(processEventsUntil([&] { return log.of(QStringLiteral("occlusion.detect.failed")).size() == 1; }));
    settle();
    EXPECT_EQ(phases(), (QList<Phase>{Phase::reading, Phase::queued})) << "waits for the learner";
    EXPECT_EQ(repository->calls().count(QStringLiteral("propose 0")), 1);

    // The foreground is set before the waiters are resumed, so that the read woken here finds the
    // app in front and goes on to its retry.
    model->setForeground(true);
    model->resumeForegroundWaiters();
    waitForReading();
    EXPECT_EQ(repository->calls().count(QStringLiteral("propose 0")), 2) << "one retry only";
    EXPECT_EQ(phases(), (QList<Phase>{Phase::unread, Phase::review})) << "the next figure is read";
    const QStringList failures = log.of(QStringLiteral("occlusion.detect.failed"));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("attempt=0"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[1].contains(QStringLiteral("attempt=1"))) << failures[1].toStdString();
}

TEST_F(OcclusionFlowModelTest, ReadingFailuresAreRetriedOnceOrStopTheRun)
{
    // The calls column counts reads of page 0: 2 is the first read and its one retry, 1 means that
    // the failure stopped the run at once. The notice column also selects the further checks on
    // the second figure and the stage.
    const struct {
        const char* name;
        std::function<void()> raise;
        int calls;
        Phase phase;
        bool notice;
    } cases[] = {
        {"500", [] { throw StatusError(500); }, 2, Phase::unread, false},
        {"429", [] { throw StatusError(429); }, 1, Phase::stopped, true},
        {"a 429 refusal without its reply status", [] { throw StatuslessRejection(429, QStringLiteral("Slow down")); }, 1,
         Phase::stopped, true},
        {"a 500 reply status beats the refusal's code", [] { throw ServerRejectionError(500, QStringLiteral("x")); }, 2,
         Phase::unread, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        repository->clearCalls();
        makeModel();
        // Every read of either page fails in the same way. The empty detection after raise only
        // satisfies the return type, as each raise in the table throws.
        repository->propose = [&](qint64) -> OcclusionDetection {
            c.raise();
            return {};
        };
        run({pageFigure(0), pageFigure(1)});
        EXPECT_EQ(repository->calls().count(QStringLiteral("propose 0")), c.calls);
        EXPECT_EQ(figure(0).phase.kind, c.phase);
        EXPECT_EQ(model->stopNotice().has_value(), c.notice);
        if (c.notice) {
            EXPECT_EQ(figure(1).phase.kind, Phase::stopped) << "queued figures stop too";
            EXPECT_FALSE(repository->calls().contains(QStringLiteral("propose 1")));
            EXPECT_EQ(model->stage(), Stage::done) << "nothing left to review";
        }
    }
}

TEST_F(OcclusionFlowModelTest, A429OnTheThirdOfFiveKeepsWhatWasReadAndStopsTheRest)
{
    repository->propose = [](qint64 page) -> OcclusionDetection {
        if (page == 2)
            throw StatusError(429);
        return oneProposal(heartProposal(QStringLiteral("h%1").arg(page)));
    };
    run({pageFigure(0), pageFigure(1), pageFigure(2), pageFigure(3), pageFigure(4)});
    // Pages count from 0, so page 2 is the third figure. The two read before it keep their review
    // phase, and they are what holds the stage at review; the 429 rows of the previous test, with
    // nothing read, end at done.
    EXPECT_EQ(phases(), (QList<Phase>{Phase::review, Phase::review, Phase::stopped, Phase::stopped, Phase::stopped}));
    EXPECT_TRUE(model->stopNotice());
    EXPECT_EQ(model->stage(), Stage::review) << "the read figures are still to review";
}

TEST_F(OcclusionFlowModelTest, LosingTheStoredPdfWhileReadingGoesBackToPicking)
{
    repository->propose = [](qint64) -> OcclusionDetection { throw OcclusionNoStoredPdfError(); };
    // Here the missing PDF is discovered by a read and not by an index load, so the reading loop
    // itself has to move the index state and the stage. The second figure stops without being
    // read.
    run({pageFigure(0), pageFigure(1)});
    EXPECT_EQ(model->stage(), Stage::pick);
    EXPECT_EQ(model->indexState().kind, OcclusionFlowViewModel::IndexState::Kind::noStoredPdf);
    EXPECT_EQ(phases(), (QList<Phase>{Phase::stopped, Phase::stopped}));
    EXPECT_EQ(model->picked().size(), 2) << "picks are kept";
}

TEST_F(OcclusionFlowModelTest, StopWorkWhileAReadWaitsForTheForegroundChangesNothingMore)
{
    repository->propose = [](qint64) -> OcclusionDetection { throw StatusError(503); };
    model->setForeground(false);
    loadIndex({pageFigure(0), pageFigure(1)});
    model->togglePick(model->candidates()[0]);
    model->togglePick(model->candidates()[1]);
    model->start();
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls().contains(QStringLiteral("propose 0")); }));
    // The recorded call only shows that the read began. Settling lets its failure arrive and the
    // read reach its wait for the foreground, which is the state stopWork has to end.
    settle();
    model->stopWork();
    // This pair is what triggers the retry in the background test above. After stopWork it must
    // trigger nothing, so the count of reads stays at 1.
    model->setForeground(true);
    model->resumeForegroundWaiters();
    settle();
    EXPECT_EQ(repository->calls().count(QStringLiteral("propose 0")), 1);
    EXPECT_EQ(phases(), (QList<Phase>{Phase::stopped, Phase::stopped}));
    EXPECT_FALSE(model->isReading());
}

TEST_F(OcclusionFlowModelTest, ASplitChoiceKeepsTheFigureWholeOrReadsItsPanelsNext)
{
    OcclusionDetection twoPanels;
    twoPanels.proposals = {heartProposal(QStringLiteral("left")), heartProposal(QStringLiteral("right"))};
    // The two panels cut the region of pageFigure, 100 to 400 across, in half at 250. The second
    // has no title of its own.
    twoPanels.layout.panels = {{{100, 200, 250, 500}, QStringLiteral("Left")}, {{250, 200, 400, 500}, QString()}};
    // The figure holds two diagrams; each panel, read on its own, is one.
    std::atomic<int> reads = 0;
    repository->propose = [&](qint64) { return reads++ == 0 ? twoPanels : oneProposal(heartProposal()); };

    run({pageFigure(0)});
    ASSERT_EQ(model->session().position().kind, PositionKind::split);
    model->keepAsOne();
    EXPECT_EQ(phases(), QList<Phase>{Phase::review});
    // The choice is gone after the first answer, so a repeated call must leave the figure as it
    // is.
    model->keepAsOne(); // no split choice any more
    EXPECT_EQ(phases(), QList<Phase>{Phase::review});

    makeModel();
    // The counter goes back to 0 so that the new model's first read again finds two panels; later
    // reads give a single diagram and so raise no further split choice.
    reads = 0;
    repository->clearCalls();
    run({pageFigure(0)});
    model->splitFigure();
    waitForReading();
    // The whole figure stays in the list as replaced and its panels follow it. The 3 reads are one
    // of the whole and one for each of the two panels, all on page 0.
    EXPECT_EQ(phases(), (QList<Phase>{Phase::replaced, Phase::review, Phase::review}));
    EXPECT_EQ(repository->calls().count(QStringLiteral("propose 0")), 3) << "the panels were read after the figure";
}

TEST_F(OcclusionFlowModelTest, OnlyOpenFiguresOpenAndTheNotesListThoseSkipped)
{
    // Pages 0 and 2 are read, page 1 has nothing to ask (dropped), page 3 proposes nothing (unread).
    repository->propose = [](qint64 page) {
        // One proposal without labels and no proposal at all are different results: the first
        // means read with nothing to ask and gives dropped, the second gives unread.
        if (page == 1)
            return oneProposal(figureProposal(QStringLiteral("empty"), {}));
        if (page == 3)
            return OcclusionDetection{};
        return oneProposal(heartProposal(QStringLiteral("h%1").arg(page)));
    };
    run({pageFigure(0), pageFigure(1), pageFigure(2), pageFigure(3)});
    ASSERT_EQ(phases(), (QList<Phase>{Phase::review, Phase::dropped, Phase::review, Phase::unread}));
    EXPECT_EQ(idsOf(model->skippedFigures()), QStringList{}) << "nothing passed over before the first figure";
    // Going from figure 0 to figure 2 passes over the dropped figure 1, which puts it in the
    // notes. Figure 3 lies further on and is not listed.
    model->openFigure(figure(2).id);
    EXPECT_EQ(idsOf(model->skippedFigures()), QStringList{figure(1).id});
    // Comparing a copy of the whole session catches any change made by a refused open, not just a
    // changed position.
    const auto before = model->session();
    model->openFigure(figure(1).id);
    model->openFigure(figure(3).id);
    EXPECT_EQ(model->session(), before) << "dropped and unread figures never open";
    model->dismissNote(figure(1).id);
    EXPECT_TRUE(model->skippedFigures().isEmpty());
}

TEST_F(OcclusionFlowModelTest, KeepingASplitFigureWholeWithNothingToAskEndsTheRun)
{
    OcclusionDetection empty;
    // Two proposals with two panels are enough to raise the split choice, although neither has a
    // label. Only after keepAsOne does it show that nothing can be asked, and with no other figure
    // the run has to end right there.
    empty.proposals = {figureProposal(QStringLiteral("a"), {}), figureProposal(QStringLiteral("b"), {})};
    empty.layout.panels = {{{100, 200, 250, 500}, QString()}, {{250, 200, 400, 500}, QString()}};
    repository->propose = [&](qint64) { return empty; };
    run({pageFigure(0)});
    ASSERT_EQ(model->session().position().kind, PositionKind::split);
    model->keepAsOne();
    EXPECT_EQ(phases(), QList<Phase>{Phase::dropped});
    EXPECT_EQ(model->stage(), Stage::done) << "not left on a spinner";
}

TEST(OcclusionFigureImageLoader, OnlyInlineBase64AndGoodHttpsRepliesGivePictures)
{
    const QByteArray png = pngBytes();
    const QString inlinePng = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    // The downloads column separates refusals made before a request (0) from those that judge the
    // reply (1). The oversized body begins with a good PNG, so its refusal has to come from the
    // length. Plain http to another host is refused even with loopback allowed.
    const struct {
        const char* name;
        QString address;
        UrlFetching::Reply reply;
        bool loopback;
        bool picture;
        int downloads;
    } cases[] = {
        {"inline PNG", inlinePng, {}, false, true, 0},
        {"inline, not Base64", QStringLiteral("data:image/png;base64,iVBOR*w0K"), {}, false, false, 0},
        {"inline, Base64 with a line break", QStringLiteral("data:image/png;base64,") +
                                                 QString::fromLatin1(png.toBase64()).insert(8, u'\n'),
         {}, false, false, 0},
        {"data without a comma is an address", QStringLiteral("data:image/png"), {}, false, false, 0},
        {"https picture", QStringLiteral("https://cdn.example/f.png"), {200, png}, false, true, 1},
        {"https 404", QStringLiteral("https://cdn.example/f.png"), {404, png}, false, false, 1},
        {"https, not a picture", QStringLiteral("https://cdn.example/f.png"), {200, "<html>"}, false, false, 1},
        {"https, too big", QStringLiteral("https://cdn.example/f.png"),
         {200, png + QByteArray(OcclusionFigureImageLoader::maximumBytes, '\0')}, false, false, 1},
        {"plain http", QStringLiteral("http://cdn.example/f.png"), {200, png}, true, false, 0},
        {"plain http to this machine in development", QStringLiteral("http://127.0.0.1:8080/f.png"), {200, png}, true,
         true, 1},
        {"plain http to this machine otherwise", QStringLiteral("http://127.0.0.1:8080/f.png"), {200, png}, false,
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fetcher for each row starts the download count at 0.
        auto fetcher = std::make_shared<RecordingFetcher>();
        fetcher->reply = c.reply;
        const auto picture = OcclusionFigureImageLoader(fetcher, c.loopback).load(c.address);
        EXPECT_EQ(picture.has_value(), c.picture);
        EXPECT_EQ(fetcher->calls, c.downloads);
        if (picture) {
            EXPECT_EQ(picture->size(), QSize(4, 3));
        }
    }
}

TEST(OcclusionFigureImageLoader, StrictBase64TakesOnlyCanonicalText)
{
    EXPECT_EQ(OcclusionFigureImageLoader::strictBase64("nYs="), QByteArray("\x9d\x8b"));
    // Three characters carry 18 bits for two bytes, so the last two bits must be zero; "nYt="
    // differs from the accepted "nYs=" only there and is refused. The others have missing, surplus
    // or misplaced padding, a space, a lone character that cannot fill a byte, or text after the
    // padding.
    for (const char* text : {"nYt=", "nYs", "nY=s", "nY s=", "nYs==", "n===", "nYs=nYs="})
        EXPECT_FALSE(OcclusionFigureImageLoader::strictBase64(text)) << text;
    // Empty text is valid and gives an empty array, which differs from the empty optional that
    // marks a refusal.
    EXPECT_EQ(OcclusionFigureImageLoader::strictBase64(""), QByteArray());
}

TEST_F(OcclusionFlowModelTest, EachDetectedFigureHasItsPictureAndAddressLoadedOnce)
{
    const QString inlinePng = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
    repository->imageUrl = [&](const QString& hash) -> std::optional<QUrl> {
        if (hash == QLatin1String("gone"))
            throw StatusError(500);
        return QUrl(inlinePng);
    };
    repository->propose = [](qint64 page) {
        return oneProposal(heartProposal(page == 0 ? QStringLiteral("heart") : QStringLiteral("gone")));
    };
    FeatureLogEvents log;
    run({pageFigure(0), pageFigure(1)});
    // Pictures load apart from the reading loop, so the end of run does not mean that they have
    // arrived.
    ASSERT_TRUE(processEventsUntil([&] { return model->figureImages().contains(QStringLiteral("heart")); }));
    EXPECT_EQ(model->figureAddresses().value(QStringLiteral("heart")), inlinePng);
    EXPECT_TRUE(model->figureImage(figure(0)).has_value());
    EXPECT_FALSE(model->figureImage(figure(1)).has_value());
    // Waiting for the log entry makes sure that the failed lookup for "gone" has finished and did
    // not disturb the picture already loaded.
    ASSERT_TRUE(processEventsUntil([&] { return !log.of(QStringLiteral("occlusion.figure-image.failed")).isEmpty(); }));
    // A picture already held must not be asked for again, hence the single "image heart" call
    // after an explicit second fetch.
    model->fetchFigureImage(QStringLiteral("heart"));
    settle();
    EXPECT_EQ(repository->calls().count(QStringLiteral("image heart")), 1);
    EXPECT_EQ(fetcher->calls, 0) << "inline pictures are never downloaded";
}

// Each test here starts with two figures read and the first one fully checked, so it can be made
// at once. The second gives an advancing make somewhere to go.
class OcclusionMakeTest : public OcclusionFlowModelTest {
protected:
    void SetUp() override
    {
        OcclusionFlowModelTest::SetUp();
        repository->propose = [](qint64 page) { return oneProposal(heartProposal(QStringLiteral("h%1").arg(page))); };
        repository->createCards = [this](const OcclusionCreateRequest& request) {
            // Each successful creation gets its own number, so three masks give c1.0, c1.1 and
            // c1.2 the first time and c2.0 onwards the next. Cards made again during a restore
            // thus never share an id with the ones they replace.
            const int batch = ++batches;
            QList<QString> ids;
            for (qsizetype i = 0; i < request.masks.size(); ++i)
                ids.append(QStringLiteral("c%1.%2").arg(batch).arg(i));
            return OcclusionCardsResult{ids.size(), ids};
        };
        run({pageFigure(0), pageFigure(1)});
        first = figure(0).id;
        checkFigureOnBoard();
    }

    // Makes the board's figure and waits for the save to end.
    void makeFirst(bool advance = false)
    {
        model->make(first, advance);
        // Seeing the save begin first keeps the wait below from passing on the state before it.
        // That wait accepts any state other than saving, so the helper also serves makes that are
        // meant to fail.
        waitForCommit(first, CommitKind::saving);
        settle();
        ASSERT_TRUE(processEventsUntil([&] { return figure(0).commit.kind != CommitKind::saving; }));
        // As the screen says once the toast is on it.
        if (model->toast())
            model->toastShown(model->toast()->id);
    }

    std::atomic<int> batches = 0;
    QString first;
};

TEST_F(OcclusionMakeTest, AFirstMakeToastsItsCountAndMovesOnToTheNextFigure)
{
    makeFirst(true);
    ASSERT_TRUE(figure(0).made);
    EXPECT_EQ(figure(0).made->count, 3);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("3 cards made from Figure 1"));
    EXPECT_FALSE(model->toast()->previous);
    EXPECT_EQ(model->session().position().figureId, figure(1).id) << "the next figure is on the board";
    EXPECT_EQ(model->madeCount(), 3);
}

TEST_F(OcclusionMakeTest, MakeReplaceAndUndoFailuresLeaveTheFigureAsTheLearnerExpects)
{
    makeFirst();
    // Copies of the receipt and labels, as both change in the session during the test and later
    // serve as the expected values.
    const OcclusionSaveReceipt firstMake = *figure(0).made;
    const QList<OcclusionLabel> firstLabels = figure(0).labels;
    // The learner changes a label and makes again: the earlier cards go first.
    model->changeBoard([&](OcclusionBoardState& board) { board.pick = firstLabels[0].id; });
    model->flipPicked();
    ASSERT_TRUE(figure(0).edited);
    const QList<OcclusionLabel> editedLabels = figure(0).labels;

    // One earlier card cannot be deleted: nothing new is made and the figure keeps that card.
    repository->deleteCards = [](const QList<QString>& ids) { return QList<QString>{ids.first()}; };
    makeFirst();
    EXPECT_EQ(figure(0).commit, OcclusionReviewFigure::Commit::failed(
                                    QStringLiteral("Could not remove the earlier cards, so nothing new was made.")));
    ASSERT_TRUE(figure(0).made);
    EXPECT_EQ(figure(0).made->cardIds, QList<QString>{firstMake.cardIds.first()});
    EXPECT_EQ(figure(0).made->count, 1);
    EXPECT_EQ(repository->calls().count(QStringLiteral("cards")), 1);

    // Deleting works but creating fails: the earlier cards are made again from their request, the
    // learner's labels stay, and the failure shows.
    repository->deleteCards = {};
    std::atomic<bool> failCreate = true;
    // The capture copies the current script before the assignment replaces it, so make is the
    // numbering script from SetUp. The exchange fails only the first call: the new cards fail and
    // the next call, which restores the earlier ones, goes through.
    repository->createCards = [&, make = repository->createCards](const OcclusionCreateRequest& request) {
        if (failCreate.exchange(false))
            throw StatusError(500);
        return make(request);
    };
    FeatureLogEvents log;
    makeFirst();
    EXPECT_EQ(figure(0).commit.kind, CommitKind::failed);
    ASSERT_TRUE(figure(0).made) << "the earlier make is back";
    // The restore sends the first make's whole request again, although the receipt had shrunk to
    // one card by then.
    EXPECT_EQ(figure(0).made->request, firstMake.request);
    EXPECT_EQ(figure(0).labels, editedLabels);
    EXPECT_EQ(log.of(QStringLiteral("occlusion.make.failed")).size(), 1);

    // When making the earlier ones again fails too, the figure is left unmade with the failure.
    repository->createCards = [](const OcclusionCreateRequest&) -> OcclusionCardsResult { throw StatusError(500); };
    makeFirst();
    EXPECT_FALSE(figure(0).made);
    EXPECT_EQ(figure(0).commit.kind, CommitKind::failed);
    EXPECT_EQ(figure(0).labels, editedLabels);
    EXPECT_EQ(log.of(QStringLiteral("occlusion.undo-make.restore-failed")).size(), 1);
    EXPECT_FALSE(model->toast());
}

TEST_F(OcclusionMakeTest, UndoRemovesAMakeOrRestoresTheOneItReplaced)
{
    makeFirst();
    const OcclusionSaveReceipt firstMake = *figure(0).made;
    const QList<OcclusionLabel> firstLabels = figure(0).labels;
    // Undo of a first make deletes its cards and reopens the figure.
    model->undoMake();
    waitForCommit(first);
    EXPECT_FALSE(figure(0).made);
    EXPECT_TRUE(repository->calls().contains(QStringLiteral("delete ") + QStringList(firstMake.cardIds).join(u',')));
    EXPECT_FALSE(model->toast());

    // A remake's undo deletes the new cards and makes the earlier ones again with their labels.
    makeFirst();
    model->changeBoard([&](OcclusionBoardState& board) { board.pick = firstLabels[0].id; });
    model->flipPicked();
    makeFirst();
    ASSERT_TRUE(model->toast());
    // One of three covered labels was flipped, which leaves 2 cards; the undo below brings back
    // the count of 3 and the labels from before the flip.
    EXPECT_EQ(model->toast()->text, QStringLiteral("Updated: 2 cards"));
    model->undoMake();
    waitForCommit(first);
    ASSERT_TRUE(figure(0).made);
    EXPECT_EQ(figure(0).made->count, 3);
    EXPECT_EQ(figure(0).labels, firstLabels);
    EXPECT_FALSE(model->toast()) << "a restored figure shows no toast";

    // An undo that cannot remove the cards offers Retry, which tries again.
    makeFirst();
    // Returning all ids means that none could be deleted. It is set after the make, which still
    // had to remove the cards it replaced.
    repository->deleteCards = [](const QList<QString>& ids) { return ids; };
    model->undoMake();
    waitForCommit(first);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Could not remove the cards."));
    EXPECT_TRUE(model->toast()->failed);
    // Ten seconds is well past the six after which a success toast goes.
    clock->advance(std::chrono::seconds(10));
    settle();
    EXPECT_TRUE(model->toast()) << "a failure toast has no timer";
    repository->deleteCards = {};
    model->undoMake();
    waitForCommit(first);
    EXPECT_FALSE(model->toast());
    ASSERT_TRUE(figure(0).made) << "the make it had replaced is back";
}

TEST_F(OcclusionMakeTest, AQuizIsUndoneThroughTheQuizDeletion)
{
    repository->createQuiz = [](const OcclusionCreateRequest&) { return OcclusionQuizResult{QStringLiteral("q1"), 3}; };
    model->setProduct(OcclusionProduct::quiz);
    makeFirst();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("3 questions made from Figure 1"));
    model->undoMake();
    waitForCommit(first);
    EXPECT_TRUE(repository->calls().contains(QStringLiteral("deleteQuiz q1")));
    // The space matters: card deletions are recorded as "delete " followed by ids, while
    // "deleteQuiz q1" has no space at that point and does not match.
    EXPECT_FALSE(repository->calls().join(u' ').contains(QStringLiteral("delete ")));
}

TEST_F(OcclusionMakeTest, AToastGoesAfterSixSecondsButAReplacedToastsTimerLeavesTheNewOne)
{
    makeFirst();
    // The run's clock and the toast's timer sleep before time moves.
    ASSERT_TRUE(clock->waitForSleepers(2));
    // Up to the end of the test the clock reads 5 s, 7 s and 11 s. The first toast would have gone
    // at 6 s, so finding the second at 7 s shows that the old timer does nothing; the second,
    // begun at 5 s, goes at 11 s.
    clock->advance(std::chrono::seconds(5));
    settle();
    ASSERT_TRUE(model->toast());
    model->changeBoard([&](OcclusionBoardState& board) { board.pick = figure(0).labels[0].id; });
    model->flipPicked();
    makeFirst(); // a new toast at 5 s
    const QUuid second = model->toast()->id;
    // The first toast's cancelled timer may still count as a sleeper: wait for the new timer's own.
    ASSERT_TRUE(processEventsUntil([&] {
        return clock->requestedSleeps().count(std::chrono::nanoseconds(OcclusionFlowViewModel::toastLifetime)) == 2;
    }));
    clock->advance(std::chrono::seconds(2));
    settle();
    ASSERT_TRUE(model->toast()) << "the first toast's timer does not remove the second";
    EXPECT_EQ(model->toast()->id, second);
    ASSERT_TRUE(clock->waitForSleepers(2));
    clock->advance(std::chrono::seconds(4));
    EXPECT_TRUE(processEventsUntil([&] { return !model->toast(); }));
}

TEST_F(OcclusionMakeTest, NothingIsMadeWithoutCoversOrFromOneQuizAnswerOrWhileSaving)
{
    model->setProduct(OcclusionProduct::quiz);
    // Three different answers: a quiz may be made; two of them taken back leaves one.
    for (const OcclusionLabel& label : figure(0).coveredLabels().mid(1)) {
        model->changeBoard([&](OcclusionBoardState& board) { board.pick = label.id; });
        model->flipPicked();
    }
    EXPECT_FALSE(model->session().canMakeQuiz(first));
    model->make(first, true);
    settle();
    EXPECT_EQ(figure(0).commit.kind, CommitKind::idle);
    EXPECT_FALSE(repository->calls().contains(QStringLiteral("quiz")));

    Gate gate;
    // The gate holds the creation open, which keeps the figure in its saving state for as long as
    // the checks need. One covered label is enough for flashcards, though not for a quiz.
    repository->createCards = [&](const OcclusionCreateRequest&) {
        gate.pass();
        return OcclusionCardsResult{1, {QStringLiteral("c")}};
    };
    model->setProduct(OcclusionProduct::flashcards);
    model->make(first, false);
    ASSERT_TRUE(gate.waitForArrivals(1));
    // Taken once the save has reached the repository, so any later difference could only come from
    // the second make or the edit.
    const auto saving = model->session();
    model->make(first, false);
    model->decideCurrent(OcclusionLabel::State::visible, std::nullopt);
    EXPECT_EQ(model->session(), saving) << "a saving figure takes no second make and no edit";
    gate.open();
    waitForCommit(first);
}

TEST_F(OcclusionMakeTest, FinishSavingWaitsForSavesAndStaysOnAFailureNotAccepted)
{
    Gate gate;
    std::atomic<bool> fail = true;
    repository->createCards = [&](const OcclusionCreateRequest&) -> OcclusionCardsResult {
        gate.pass();
        if (fail)
            throw StatusError(500);
        return {1, {QStringLiteral("c")}};
    };
    model->make(first, false);
    ASSERT_TRUE(gate.waitForArrivals(1));
    std::optional<bool> answer;
    // The empty first argument accepts no failure, so once the held save fails the answer is false
    // and the stage moves to done, where the learner stays.
    model->finishSaving({}, [&](bool closes) { answer = closes; });
    settle();
    EXPECT_FALSE(answer) << "waits for the save";
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(model->stage(), Stage::done);

    answer.reset();
    // No save is running any more, so the answer comes before finishSaving returns and is checked
    // without processing events. Naming the failed figure turns it into true.
    model->finishSaving({first}, [&](bool closes) { answer = closes; });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(*answer) << "the failure was accepted";
}

} // namespace

}  // namespace occlusion_flow_model_tests
