/*
 * Drives a ReadingNarrationController through a fake player, fake media controls and a manual
 * clock, so no sound is played. The fixture records what the controller reports (failures, ticks,
 * remote seeks), while the tests push events in from two ends: ticks and stalls from the player,
 * skips and seeks from the desktop controls. `player` is set when the controller calls its
 * factory, so the tests read it only after load().
 */
#include "ReadingFakes.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationController.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

struct ControllerTest : ::testing::Test {
    ControllerTest()
    {
        ensureCoreApplication();
        controller.onPlaybackFailed = [this](const QString& message) { failures.append(message); };
        controller.onTick = [this](qint64 ms, const std::optional<PlanTaskNarrationSegment>& segment) {
            ticks.append({ms, segment ? segment->id : QString()});
        };
        controller.onRemoteSeek = [this] { ++remoteSeeks; };
        manifest.audio.totalDurationMs = 6000;
        // The segments touch at 3000 ms, and that instant belongs to "b": after a skip to 3000 the
        // previous command is on and the next one off.
        manifest.segments = {{.id = QStringLiteral("a"), .index = 0, .startMs = 0, .endMs = 3000},
                             {.id = QStringLiteral("b"), .index = 1, .startMs = 3000, .endMs = 6000}};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeMediaControls> controls = std::make_shared<FakeMediaControls>();
    FakeNarrationPlayer* player = nullptr;
    ReadingNarrationController controller{[this]() -> std::unique_ptr<NarrationAudioPlayer> {
                                              auto made = std::make_unique<FakeNarrationPlayer>();
                                              // The controller owns the player. The fixture keeps
                                              // a bare pointer to send it events and must not
                                              // delete it.
                                              player = made.get();
                                              return made;
                                          },
                                          controls, clock};
    PlanTaskNarrationManifest manifest;
    QStringList failures;
    QList<std::pair<qint64, QString>> ticks;
    int remoteSeeks = 0;
};

} // namespace

TEST_F(ControllerTest, UnloadedPlayDoesNothingAndStopClearsTheDesktopEntry)
{
    controller.play();
    EXPECT_FALSE(controller.playbackRequested());
    controller.load(QUrl(QStringLiteral("file:///n.wav")), manifest, QStringLiteral("Chapter"));
    EXPECT_TRUE(controller.isLoaded());
    EXPECT_EQ(controls->nowPlaying->artist, QStringLiteral("Sorvel")) << "a source without a title";
    EXPECT_TRUE(controls->installed);
    controller.stop();
    EXPECT_FALSE(controls->nowPlaying);
    EXPECT_EQ(controls->state, NarrationMediaControls::PlaybackState::stopped);
    EXPECT_FALSE(controls->installed);
    EXPECT_EQ(controller.title(), QStringLiteral("Chapter"));
}

TEST_F(ControllerTest, SeeksClampAndReplayAfterTheEnd)
{
    controller.load(QUrl(QStringLiteral("file:///n.wav")), manifest, QStringLiteral("T"));
    // A seek reports a tick itself, so the clamped position 0 and its segment "a" arrive without
    // any player tick.
    controller.seek(-250);
    EXPECT_EQ(player->position, 0);
    EXPECT_EQ(ticks.last(), (std::pair<qint64, QString>{0, QStringLiteral("a")}));
    controller.play();
    player->tickAt(6000);
    player->finished();
    EXPECT_FALSE(controller.playbackRequested());
    controller.play();
    EXPECT_EQ(player->seeks.last(), 0) << "playing after the end starts again";
}

TEST_F(ControllerTest, RemoteSegmentCommandsFollowThePosition)
{
    controller.load(QUrl(QStringLiteral("file:///n.wav")), manifest, QStringLiteral("T"));
    EXPECT_FALSE(controls->previousEnabled);
    EXPECT_TRUE(controls->nextEnabled);
    // The handlers are called as the desktop would call them. Previous, next and seekTo each add
    // one to remoteSeeks, which makes the 3 at the end.
    controls->handlers.previous();
    EXPECT_EQ(player->position, 0);
    EXPECT_EQ(remoteSeeks, 1) << "a command at the first segment still reports";
    controls->handlers.next();
    EXPECT_EQ(player->position, 3000);
    // Nothing here called play(): a remote skip also asks for playback.
    EXPECT_TRUE(controller.playbackRequested());
    EXPECT_TRUE(controls->previousEnabled);
    EXPECT_FALSE(controls->nextEnabled);
    controls->handlers.seekTo(4500);
    EXPECT_EQ(player->position, 4500);
    EXPECT_EQ(remoteSeeks, 3);
}

TEST_F(ControllerTest, StallsAreRetriedThriceThenReportedOnce)
{
    controller.load(QUrl(QStringLiteral("https://cdn.test/stream")), manifest, QStringLiteral("T"));
    controller.play();
    player->tickAt(1000);
    player->stalled();
    EXPECT_TRUE(controller.isRecoveringFromStall());
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(clock->waitForSleepers(1));
        player->tickAt(1000 + 499); // not enough progress
        clock->advance(4s);
        if (attempt < 3) {
            // Waits for the next attempt's own sleep, since the one just ended may still count as
            // a sleeper. After attempt 1 that means a second requested sleep (2 > 1). The third
            // attempt is the last, so no further sleep follows it.
            ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() > attempt; }));
        }
    }
    ASSERT_TRUE(processEventsUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures, QStringList{QStringLiteral(
                            "Narration stopped because the audio stream could not continue. Check your connection and "
                            "try again.")});
    player->itemFailed(QStringLiteral("again"));
    EXPECT_EQ(failures.size(), 1) << "one failure per loaded item";
    // One play from the learner and three from the retries.
    EXPECT_EQ(player->plays, 4);
}

TEST_F(ControllerTest, ProgressEndsAStallRecovery)
{
    controller.load(QUrl(QStringLiteral("https://cdn.test/stream")), manifest, QStringLiteral("T"));
    controller.play();
    // A player that reports `waiting` starts a recovery too, without a stalled() signal. It ends
    // at 500 ms of progress, and 499 is not enough.
    player->timeControlChanged(NarrationAudioPlayer::TimeControl::waiting);
    EXPECT_TRUE(controller.isRecoveringFromStall());
    player->tickAt(499);
    EXPECT_TRUE(controller.isRecoveringFromStall());
    player->tickAt(500);
    EXPECT_FALSE(controller.isRecoveringFromStall());
}
