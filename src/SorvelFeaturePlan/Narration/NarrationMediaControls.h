#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The desktop's media controls for the narration: the "now playing" entry and the remote commands
// (play, pause, toggle, seek to a position, previous and next). Lives on the GUI thread; handlers
// are called there.
class NarrationMediaControls {
public:
    struct NowPlaying {
        QString title{};
        QString artist{};
        double durationSeconds = 0;
        double elapsedSeconds = 0;
        double rate = 0;

        bool operator==(const NowPlaying&) const = default;
    };
    enum class PlaybackState { playing, paused, stopped };
    struct Handlers {
        std::function<void()> play{};
        std::function<void()> pause{};
        std::function<void()> toggle{};
        std::function<void()> previous{};
        std::function<void()> next{};
        // A position in whole milliseconds.
        std::function<void(qint64)> seekTo{};
    };

    virtual ~NarrationMediaControls() = default;
    // Registers the command handlers (replacing earlier ones) and offers the commands.
    virtual void install(Handlers handlers) = 0;
    // Withdraws the commands and drops the handlers.
    virtual void remove() = 0;
    virtual void setSegmentCommandsEnabled(bool previous, bool next) = 0;
    // None clears the entry.
    virtual void setNowPlaying(const std::optional<NowPlaying>& nowPlaying) = 0;
    virtual void setPlaybackState(PlaybackState state) = 0;

    // Controls that show nothing anywhere.
    static std::shared_ptr<NarrationMediaControls> none();
    // The desktop's own media controls (MPRIS on the session bus); nothing shows without a bus.
    static std::shared_ptr<NarrationMediaControls> desktop();
};

} // namespace sorvel
