#pragma once

#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"
#include "SorvelDomain/Plan/CoveragePreviewRequest.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

class Clock;
class OnboardingRepository;

// A finished coverage preview with the request it answers.
struct CoveragePreviewLoaded {
    OnboardingPlanPreview::Ready ready{};
    CoveragePreviewRequest request{};

    bool operator==(const CoveragePreviewLoaded&) const = default;
};

// Asks for the preview, and again after each pending answer (waits growing from 0.5 s, doubled up to
// 10 s, never shorter than the server's hint) until it is ready, unavailable, or a pending answer
// comes after `limit`. Blocks on the clock; call it on a worker. Never throws: a failed ask, an
// unavailable preview, the deadline and cancellation all give nothing. The device's zone is read
// afresh for every ask.
std::optional<CoveragePreviewLoaded> loadCoveragePreview(const CoveragePreviewRequest& request,
                                                         OnboardingRepository& repository,
                                                         std::chrono::nanoseconds limit, Clock& clock,
                                                         const std::function<QString()>& deviceTimeZoneId);

} // namespace sorvel
