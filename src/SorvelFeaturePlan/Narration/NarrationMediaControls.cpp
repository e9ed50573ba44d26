/*
 * Supplies two implementations of the desktop controls, one inert and one speaking MPRIS. Both are
 * returned as shared pointers to the interface, so a caller makes the same calls with either.
 */
#include "SorvelFeaturePlan/Narration/NarrationMediaControls.h"

#include "SorvelFeaturePlan/Narration/MprisMediaControls.h"

namespace sorvel {

namespace {

// The controller falls back to this when it is given no controls, which spares it null checks.
class NoMediaControls final : public NarrationMediaControls {
public:
    void install(Handlers) override {}
    void remove() override {}
    void setSegmentCommandsEnabled(bool, bool) override {}
    void setNowPlaying(const std::optional<NowPlaying>&) override {}
    void setPlaybackState(PlaybackState) override {}
};

} // namespace

std::shared_ptr<NarrationMediaControls> NarrationMediaControls::none() { return std::make_shared<NoMediaControls>(); }

std::shared_ptr<NarrationMediaControls> NarrationMediaControls::desktop() { return std::make_shared<MprisMediaControls>(); }

} // namespace sorvel
