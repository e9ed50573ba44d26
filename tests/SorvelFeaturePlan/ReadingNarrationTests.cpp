/*
 * Takes a reading session's narration from the button press to teardown, with a mocked plan
 * service, a manifest and audio held in memory, and a fake player. A press asks the service for an
 * artifact: a ready answer is fetched through the cache and played, while a generating one is
 * polled for on the manual clock. From there the tests cover page jumps and their undo, the
 * highlight tally, the panel and the PDF reader that follows the voice. Work finishes later than
 * the call that starts it, so a test settles on a condition before it reads the outcome.
 */
#include "ReadingSessionFixture.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/Reading/NarrationPanel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionView.h"
#include "SorvelFeaturePlan/Reading/ReadingContentPane.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QTest>
#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;

namespace {

// Answers from a map instead of the network, and an address that is not in the map gets a 404 with
// no body. The lock and the atomic count let get() be called from another thread. The fixture
// fills the map in its constructor, before a session exists to fetch from it.
class MemoryFetcher final : public UrlFetching {
public:
    Reply get(const QUrl& url) override
    {
        ++fetches;
        std::lock_guard lock(mutex);
        return replies.value(url.toString(), Reply{404, {}});
    }
    std::mutex mutex;
    QMap<QString, Reply> replies;
    std::atomic<int> fetches = 0;
};

// Three segments of three seconds. Page index 9 holds only "a", while index 10 holds the caption
// "b" followed by "c". A jump to index 10 therefore lands on a caption, and "Third" is the only
// text on that page that can be highlighted.
PlanTaskNarrationManifest manifest()
{
    PlanTaskNarrationManifest m;
    m.audio.totalDurationMs = 9000;
    m.source.sourceTitle = QStringLiteral("Biology");
    m.segments = {
        {.id = QStringLiteral("a"), .index = 0, .text = QStringLiteral("First"), .pageIndex = 9, .pageNumber = 10,
         .startMs = 0, .endMs = 3000},
        {.id = QStringLiteral("b"), .index = 1, .text = QStringLiteral("Figure"), .pageIndex = 10, .pageNumber = 11,
         .startMs = 3000, .endMs = 6000, .caption = true},
        {.id = QStringLiteral("c"), .index = 2, .text = QStringLiteral("Third"), .pageIndex = 10, .pageNumber = 11,
         .startMs = 6000, .endMs = 9000},
    };
    return m;
}

// The URLs are filled in whatever the status is, so a session that stays in `generating` shows
// that the status decides and not the presence of an address.
PlanTaskArtifactResponse artifact(PlanTaskArtifactStatusCase status)
{
    PlanTaskArtifactResponse r;
    r.status = PlanTaskArtifactStatus::of(status);
    r.artifactId = QStringLiteral("art");
    r.manifestUrl = QStringLiteral("https://cdn.test/m.json");
    r.audioUrl = QStringLiteral("https://cdn.test/a.wav");
    return r;
}

struct NarrationSessionTest : ReadingSessionTest {
    NarrationSessionTest()
    {
        // Only the two marks of a WAV header are there, RIFF at byte 0 and WAVE at byte 8. The
        // rest can stay zero because the fake player decodes nothing.
        QByteArray wav(64, '\0');
        wav.replace(0, 4, "RIFF");
        wav.replace(8, 4, "WAVE");
        fetcher->replies.insert(QStringLiteral("https://cdn.test/m.json"),
                                {200, json::toCompactJson(manifest().toJson())});
        fetcher->replies.insert(QStringLiteral("https://cdn.test/a.wav"), {200, wav});
        // Set in the constructor so that it is in place before a test calls make(), which builds
        // the session.
        narrationCache = std::make_shared<ReadingNarrationCache>(dir.filePath(QStringLiteral("narration")), fetcher);
    }
    // Brings the session to a narration that is loaded and playing. An ASSERT that fails in here
    // leaves only this helper, and the calling test runs on.
    void playReadyNarration()
    {
        ON_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).WillByDefault([](auto&, auto&, auto&, auto) {
            return artifact(PlanTaskArtifactStatusCase::ready);
        });
        model->narration().toggleNarration();
        settle([&] { return model->narration().narrationState() == ReadingNarrationState::ready(); });
        ASSERT_TRUE(player);
        // The fake is told by hand to report that sound has begun. `ready` means only that the
        // narration is loaded.
        player->emit timeControlChanged(NarrationAudioPlayer::TimeControl::playing);
    }
    std::shared_ptr<MemoryFetcher> fetcher = std::make_shared<MemoryFetcher>();
};

} // namespace

TEST_F(NarrationSessionTest, AReadyReplyLoadsAtOnceAndTogglesWithoutRequests)
{
    make();
    // A first press asks with "launch" and false. Only the retry after a failed attempt, tested
    // further down, sends "regenerate" and true.
    EXPECT_CALL(*plan, prepareNarrationArtifact(QStringLiteral("s1"), QStringLiteral("t1"), QStringLiteral("launch"),
                                                std::optional(false)))
        .WillOnce([](auto&, auto&, auto&, auto) { return artifact(PlanTaskArtifactStatusCase::ready); });
    // A ready answer to the first request leaves nothing to poll for.
    EXPECT_CALL(*plan, fetchNarrationArtifact(_, _)).Times(0);
    model->narration().toggleNarration();
    model->narration().toggleNarration(); // a second press while preparing starts nothing
    EXPECT_EQ(model->narration().narrationButtonTitle(), QStringLiteral("Preparing"));
    settle([&] { return model->narration().narrationState() == ReadingNarrationState::ready(); });
    EXPECT_EQ(model->narration().narrationSegments().size(), 3);
    EXPECT_EQ(model->narration().narrationDurationMs(), 9000);
    EXPECT_EQ(model->narration().activeNarrationSegment()->id, QStringLiteral("a"));
    EXPECT_TRUE(model->narration().isTranscriptExpanded());
    EXPECT_EQ(player->plays, 1) << "autoplay";
    EXPECT_TRUE(player->seeks.isEmpty()) << "nothing to resume at 0 ms";
    EXPECT_EQ(controls->nowPlaying->artist, QStringLiteral("Biology"));

    // The expectation above allows one request, so these two presses can only pause and resume
    // what is already loaded.
    model->narration().toggleNarration();
    EXPECT_FALSE(model->narration().narrationController().playbackRequested());
    model->narration().toggleNarration();
    EXPECT_TRUE(model->narration().narrationController().playbackRequested());
}

// The pauses before the polls are 0.5 s, 1 s and then 2 s each. With the sixty polls of the test's
// name, the session gives up after 0.5 + 1 + 58 × 2 = 117.5 seconds on the clock.
TEST_F(NarrationSessionTest, PollingBacksOffToTwoSecondsAndGivesUpAfterSixtyPolls)
{
    make();
    // Atomic because the service may be called on another thread than the one that waits for the
    // count.
    std::atomic<int> polls = 0;
    ON_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).WillByDefault([](auto&, auto&, auto&, auto) {
        return artifact(PlanTaskArtifactStatusCase::generating);
    });
    ON_CALL(*plan, fetchNarrationArtifact(_, _)).WillByDefault([&](auto&, auto&) {
        ++polls;
        return artifact(PlanTaskArtifactStatusCase::generating);
    });
    model->narration().toggleNarration();
    settle([&] { return model->narration().narrationState() == ReadingNarrationState::generating(); });
    // A sleep measures from the time it begins, so the clock moves only once the poller sleeps again
    // (beside the session's ticker). The wait turns the event loop: the ticker goes back to sleep
    // from a step on this thread, which a blocking wait would hold up.
    const auto expectPollsAt = [&](std::chrono::milliseconds step, int expected) {
        settle([&] { return clock->sleeperCount() == 2; });
        clock->advance(step);
        settle([&] { return polls == expected; });
    };
    // 499 ms leaves the first sleep one millisecond short, and the next step completes it at 500
    // ms.
    expectPollsAt(499ms, 0);
    expectPollsAt(1ms, 1);
    expectPollsAt(1s, 2);
    expectPollsAt(2s, 3);
    for (int poll = 4; poll <= PdfStudySessionNarration::narrationPollLimit; ++poll)
        expectPollsAt(2s, poll);
    settle([&] { return model->narration().narrationState().kind == ReadingNarrationState::Kind::failed; });
    EXPECT_EQ(model->narration().narrationState().message, QStringLiteral("Couldn't prepare narration. Try again."));
    EXPECT_EQ(model->narration().narrationButtonTitle(), QStringLiteral("Retry"));
    // Ten seconds is five times the longest pause, enough to wake a poller that had not stopped.
    clock->advance(10s);
    settleOrFail();
    EXPECT_EQ(polls, PdfStudySessionNarration::narrationPollLimit);
}

TEST_F(NarrationSessionTest, TeardownWhilePollingLeavesIdleAndIgnoresTheLateAnswer)
{
    make();
    ON_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).WillByDefault([](auto&, auto&, auto&, auto) {
        // An obsolete artifact is treated like one still in the making: the session goes to
        // `generating` and polls.
        return artifact(PlanTaskArtifactStatusCase::obsolete);
    });
    ON_CALL(*plan, fetchNarrationArtifact(_, _)).WillByDefault([](auto&, auto&) {
        // The poll would answer ready, so a poller that outlived the teardown would show itself by
        // loading the narration.
        return artifact(PlanTaskArtifactStatusCase::ready);
    });
    model->narration().toggleNarration();
    settle([&] { return model->narration().narrationState() == ReadingNarrationState::generating(); });
    model->narration().teardownNarration();
    EXPECT_EQ(model->narration().narrationState(), ReadingNarrationState::idle());
    // The first poll is due after 500 ms, so one second is past it.
    clock->advance(1s);
    settleOrFail();
    EXPECT_EQ(model->narration().narrationState(), ReadingNarrationState::idle());
    EXPECT_FALSE(model->narration().narrationController().isLoaded());
}

TEST_F(NarrationSessionTest, StaleFailsAtOnceAndARetryRegeneratesOnlyWithoutAManifest)
{
    make();
    // Stale is final for this attempt: the state becomes `failed` without a poll, and the next
    // press starts a new request.
    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, QStringLiteral("launch"), std::optional(false)))
        .WillOnce([](auto&, auto&, auto&, auto) { return artifact(PlanTaskArtifactStatusCase::stale); });
    model->narration().toggleNarration();
    settle([&] { return model->narration().narrationState().kind == ReadingNarrationState::Kind::failed; });
    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, QStringLiteral("regenerate"), std::optional(true)))
        .WillOnce([](auto&, auto&, auto&, auto) { return artifact(PlanTaskArtifactStatusCase::ready); });
    model->narration().toggleNarration();
    settle([&] { return model->narration().narrationState() == ReadingNarrationState::ready(); });

    // The player's own message becomes the text of the failed state, word for word.
    player->emit itemFailed(QStringLiteral("Decoder gone"));
    EXPECT_EQ(model->narration().narrationState(), ReadingNarrationState::failed(QStringLiteral("Decoder gone")));
    player = nullptr;
    // Sends a playback report by hand, as one that arrives after the failure. It must not bring
    // the state back to playing or ready.
    model->narration().narrationController().onPlaybackStateChanged(true);
    EXPECT_EQ(model->narration().narrationState().kind, ReadingNarrationState::Kind::failed) << "a failure is not undone by a report";
}

TEST_F(NarrationSessionTest, WithoutANarrationServiceThePanelSaysSoOnceAndOffersNothing)
{
    make();
    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, _, _))
        .WillOnce([](auto&, auto&, auto&, auto) -> PlanTaskArtifactResponse {
            // This error is told apart from the others. It leads to `unavailable`, where the main
            // button is off, and not to `failed`, where the button offers a retry.
            throw SorvelError::notConfigured(QStringLiteral("Narration"));
        });
    NarrationPanel panel(*model);
    model->narration().toggleNarration();
    settle([&] { return model->narration().narrationState().kind == ReadingNarrationState::Kind::unavailable; });
    EXPECT_EQ(panel.titleText(), "Narration isn't available here.");
    EXPECT_FALSE(panel.findChild<QAbstractButton*>("reader.narration.main")->isEnabled());
    EXPECT_NE(model->narration().narrationButtonSymbol(), QStringLiteral("pause.fill"));
    model->narration().toggleNarration(); // nothing more is asked
    settleOrFail();
    EXPECT_EQ(model->narration().narrationState().kind, ReadingNarrationState::Kind::unavailable);
}

TEST_F(NarrationSessionTest, ASessionThatNarratesNothingSaysWhyBeforePlay)
{
    // Stubbed before make(), because the refusal already shows in the state of a session that has
    // just been built, with no press and no request.
    ON_CALL(*plan, narrationRefusal()).WillByDefault([] { return std::optional<QString>(QStringLiteral("No narration here.")); });
    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).Times(0);
    make();
    NarrationPanel panel(*model);
    EXPECT_EQ(model->narration().narrationState().kind, ReadingNarrationState::Kind::unavailable);
    EXPECT_EQ(panel.titleText(), "No narration here.");
    auto* speaker = panel.findChild<SorvelButton*>("reader.narration.main");
    ASSERT_NE(speaker, nullptr);
    EXPECT_FALSE(speaker->isEnabled());
    // Drawn as turned off, not in the colour of a Play that would work.
    panel.resize(panel.sizeHint());
    const QImage off = speaker->grab().toImage();
    // Turned on only to get a picture to compare with, and turned off again before the press
    // below.
    speaker->setEnabled(true);
    EXPECT_NE(speaker->grab().toImage(), off) << "the speaker is drawn on while it is off";
    speaker->setEnabled(false);
    model->narration().toggleNarration();
    settleOrFail();
    EXPECT_EQ(panel.titleText(), "No narration here.");
}

// The jump at 1500 ms goes to "b" at 3000 and offers a way back to 1500. A second jump from there
// keeps 1500 as its anchor instead of taking 3000, so a single undo returns to where the learner
// was before the first one. The undo names page 11 for index 10, since numbers start at one.
TEST_F(NarrationSessionTest, PageJumpsChainTheirUndoAndTheWindowCloses)
{
    make();
    playReadyNarration();
    player->tickAt(1500);
    model->narration().jumpNarrationToPage(10);
    EXPECT_EQ(model->narration().narrationPageUndo(), (NarrationPageUndo{.pageNumber = 11, .anchorMs = 1500}));
    EXPECT_EQ(model->narration().activeNarrationSegment()->id, QStringLiteral("b")) << "a caption is a valid target";
    EXPECT_FALSE(model->narration().activeNarrationText()) << "captions are not highlighted";
    model->narration().jumpNarrationToPage(9);
    EXPECT_EQ(model->narration().narrationPageUndo()->anchorMs, 1500) << "undo goes back before the first jump";
    model->narration().undoNarrationPageJump();
    EXPECT_EQ(player->position, 1500);
    EXPECT_FALSE(model->narration().narrationPageUndo());

    // The cancelled window's thread may still count as a sleeper: wait for the new window's own sleep.
    const auto windows = clock->requestedSleeps().count(std::chrono::nanoseconds(4s));
    model->narration().jumpNarrationToPage(10);
    // The four seconds start with this call and not with the jump. A visible panel makes it when
    // its Undo appears, but there is no panel here, so the test does it.
    model->narration().narrationPageUndoShown();
    settle([&] { return clock->requestedSleeps().count(std::chrono::nanoseconds(4s)) > windows; });
    clock->advance(4s);
    settle([&] { return !model->narration().narrationPageUndo(); });
    model->narration().jumpNarrationToPage(42); // no narration on that page
    EXPECT_FALSE(model->narration().narrationPageUndo());
    // The narration must be playing for a jump to move it. Index 9 does have a segment, so only
    // the pause can be what stops this one.
    model->narration().narrationController().pause();
    model->narration().jumpNarrationToPage(9);
    EXPECT_FALSE(model->narration().narrationPageUndo()) << "no jump while paused";
}

// The keyboard on the jump's Undo holds it past its window; it goes as the keyboard leaves.
TEST_F(NarrationSessionTest, AJumpsUndoStaysWhileTheKeyboardIsOnIt)
{
    make();
    playReadyNarration();
    player->tickAt(1500);
    const auto windows = clock->requestedSleeps().count(std::chrono::nanoseconds(4s));
    model->narration().jumpNarrationToPage(10);
    model->narration().narrationPageUndoShown();
    // The hold is set before the window ends. It does not stop the four seconds, it only keeps the
    // undo when they are over.
    model->narration().holdNarrationPageUndo(true);
    settle([&] { return clock->requestedSleeps().count(std::chrono::nanoseconds(4s)) > windows; });
    clock->advance(4s);
    // Overdue records that the window ended during the hold. Letting go then removes the undo at
    // once, with no further step of the clock.
    settle([&] { return model->narration().narrationPageUndoOverdue(); });
    EXPECT_TRUE(model->narration().narrationPageUndo()) << "held through its window";
    model->narration().holdNarrationPageUndo(false);
    EXPECT_FALSE(model->narration().narrationPageUndo()) << "let go after its window ended";
}

// A jump's Undo gives its four seconds from when it comes on screen, and a new jump while it is
// on screen gives them again.
TEST_F(NarrationSessionTest, AJumpsUndoTimeRunsFromWhenItComesOnScreen)
{
    make();
    NarrationPanel panel(*model);
    playReadyNarration();
    player->tickAt(1500);
    const auto windows = [&] { return clock->requestedSleeps().count(std::chrono::nanoseconds(4s)); };
    const auto before = windows();
    model->narration().jumpNarrationToPage(10);
    // Lets a window that had started too early reach its sleep before the count is compared.
    settleOrFail();
    EXPECT_EQ(windows(), before) << "its time ran while it was not on screen";
    ASSERT_TRUE(model->narration().narrationPageUndo());

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* undo = panel.findChild<QAbstractButton*>("reader.narration.undo");
    ASSERT_TRUE(undo && undo->isVisible());
    settle([&] { return windows() == before + 1; });
    // The jump replaces the running window with a new one, so exactly one more sleep of four
    // seconds is requested.
    model->narration().jumpNarrationToPage(9);
    settle([&] { return windows() == before + 2; });
    EXPECT_TRUE(undo->isVisible());
    clock->advance(4s);
    settle([&] { return !model->narration().narrationPageUndo(); });
}

TEST_F(NarrationSessionTest, TicksPublishOncePerSecondOrOnANewSegment)
{
    make();
    playReadyNarration();
    int clockChanges = 0;
    // Connected after the narration has started, so the changes made while loading are not in the
    // count.
    QObject::connect(&model->narrationClock(), &NarrationClock::changed, [&] { ++clockChanges; });
    // 1400 ms enters second 1 and publishes, and 1900 is still in second 1 and does not. 3100
    // brings both a new second and the new segment "b", yet it publishes once, which makes two.
    player->tickAt(1400);
    player->tickAt(1900);
    EXPECT_EQ(clockChanges, 1);
    player->tickAt(3100);
    EXPECT_EQ(model->narration().activeNarrationSegment()->id, QStringLiteral("b"));
    EXPECT_EQ(clockChanges, 2);
    EXPECT_TRUE(model->narration().hasPreviousNarrationSegment());
    EXPECT_TRUE(model->narration().hasNextNarrationSegment());
}

// The tally goes by segment and not by call. "a" is missed and then placed, which counts as
// placed. "c", reached at 6500 ms, is only missed. Three calls thus give one placed and one
// missed.
TEST_F(NarrationSessionTest, TeardownReportsTheHighlightTallyOnce)
{
    QList<NarrationHighlightSummary> summaries;
    // The sink is shared beyond this test and the callback refers to a local list, so the ticket
    // is used to remove it before the list goes away.
    const quint64 ticket =
        NarrationHighlightSummary::sink().install([&](const NarrationHighlightSummary& s) { summaries.append(s); });
    int ended = 0;
    readingActivity.endActivity = [&] { ++ended; };
    make();
    playReadyNarration();
    model->narration().recordNarrationHighlight(false);
    model->narration().recordNarrationHighlight(true);
    player->tickAt(6500);
    model->narration().recordNarrationHighlight(false);
    model->narration().teardownNarration();
    // The second teardown finds nothing left to report, so there is still one summary.
    model->narration().teardownNarration();
    NarrationHighlightSummary::sink().clear(ticket);
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0], (NarrationHighlightSummary{.segments = 3, .captions = 1, .placed = 1, .missed = 1, .finalized = std::nullopt}));
    EXPECT_FALSE(model->narration().narrationController().isLoaded());
    EXPECT_GE(ended, 1);
    EXPECT_FALSE(controls->nowPlaying) << "the desktop's entry is cleared";
    model.reset(); // its end of activity reaches `ended`, which lives only in this test
}

TEST_F(NarrationSessionTest, NarrationIsOnlyForPlannedReadingsWithAFile)
{
    // Neither a quiz nor a section opened from the map asks the service for anything. A press on
    // them leaves the state at `idle`, not at a failure.
    EXPECT_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).Times(0);
    SubjectPlanTask quiz = readingTask();
    quiz.kind = PlanTaskKind::of(PlanTaskKindCase::quiz);
    make(quiz);
    model->narration().toggleNarration();
    make(readingTask(), MapSectionRead{.fileHash = QStringLiteral("H")});
    model->narration().toggleNarration();
    EXPECT_EQ(model->narration().narrationState(), ReadingNarrationState::idle());
    EXPECT_EQ(model->narration().narrationButtonTitle(), QStringLiteral("Listen"));
    EXPECT_EQ(model->narration().narrationButtonSymbol(), QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(model->narrationTargetPageIndex(), 9);
    // The page shown to the learner is one above the index, so index 0 reads as 1.
    model->setCurrentPage(0);
    EXPECT_EQ(model->narrationDisplayPageNumber(), 1);
}

TEST_F(NarrationSessionTest, TheReaderFollowsTheSpokenSegmentAndKnowsWhereThePanelCoversIt)
{
    // Twelve pages, so that the indices 9 and 10 spoken by the manifest exist in the book.
    const QString pdf = writePdf(dir.filePath(QStringLiteral("book.pdf")), 12);
    // Put into the cache under its hash before the session is made, so the reader opens the book
    // without a download.
    PdfCache(dir.filePath(QStringLiteral("pdf-cache")), clock).storeMoving(pdf, QStringLiteral("H"), std::nullopt);
    make();
    // The view takes the model over on the next line and `model` is empty after that. This pointer
    // holds as long as the view does.
    PdfStudySessionViewModel* session = model.get();
    PdfStudySessionView view(std::move(model), {});
    view.resize(480, 720);
    view.show();
    settle([&] { return session->document().pdfPageCount() == 12; });
    PdfReaderView* reader = view.contentPane()->pdfReader();
    // Measured anew at each check, since the panel's top edge moves when the panel changes its
    // height.
    const auto panelTop = [&] { return double(view.narrationPanel()->mapTo(&view, QPoint(0, 0)).y()); };
    EXPECT_EQ(reader->narration(), PdfReaderView::Narration{.coveredTopY = panelTop()}) << "nothing spoken yet";

    ON_CALL(*plan, prepareNarrationArtifact(_, _, _, _)).WillByDefault([](auto&, auto&, auto&, auto) {
        return artifact(PlanTaskArtifactStatusCase::ready);
    });
    session->narration().toggleNarration();
    settle([&] { return session->narration().narrationState() == ReadingNarrationState::ready(); });
    player->emit timeControlChanged(NarrationAudioPlayer::TimeControl::playing);
    const QList<PlanTaskNarrationSegment> segments = manifest().segments;

    session->narration().seekNarration(segments[2]);
    EXPECT_EQ(reader->currentPageIndex(), 10) << "the page follows the spoken segment";
    // Captions are left out of the page's segments. "Third" is the third segment of the manifest,
    // but the only one listed for page index 10, so its ordinal there is 0.
    EXPECT_EQ(reader->narration(), (PdfReaderView::Narration{.highlightText = QStringLiteral("Third"),
                                                             .highlightPageIndex = 10,
                                                             .pageSegments = {QStringLiteral("Third")},
                                                             .segmentOrdinal = 0,
                                                             .isPlaying = true,
                                                             .coveredTopY = panelTop()}));

    // A figure description is spoken but has no words on the page to mark.
    session->narration().seekNarration(segments[1]);
    EXPECT_FALSE(reader->narration().highlightText);
    EXPECT_EQ(reader->narration().highlightPageIndex, 10);
    EXPECT_FALSE(reader->narration().segmentOrdinal);

    // While the window is in the background the page stays where the learner left it.
    view.contentPane()->setSceneActive(false);
    session->narration().seekNarration(segments[0]);
    EXPECT_EQ(reader->currentPageIndex(), 10);
    // Coming back to the front catches up at once: the reader goes to the page of the segment
    // being spoken, without a new seek.
    view.contentPane()->setSceneActive(true);
    EXPECT_EQ(reader->currentPageIndex(), 9);

    // Answers over the reader take the panel away.
    view.answerSession()->setPresentation(ReaderAnswerSession::Presentation::compact);
    EXPECT_FALSE(reader->narration().coveredTopY);
}
