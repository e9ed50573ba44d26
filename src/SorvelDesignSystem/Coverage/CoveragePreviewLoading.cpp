/*
 * Polls the repository for a plan preview until one is ready or there is a reason to stop.
 * Cancellation is swallowed by the waits and looked up again at the top of the loop.
 */
#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <algorithm>

namespace sorvel {

namespace {

bool cancelled()
{
    try {
        checkCancellation();
        return false;
    } catch (const CancellationError&) {
        return true;
    }
}

// A wait that ends early by cancellation still counts as over.
void waitOut(Clock& clock, std::chrono::nanoseconds duration)
{
    try {
        clock.sleep(duration);
    } catch (const CancellationError&) {
    }
}

} // namespace

std::optional<CoveragePreviewLoaded> loadCoveragePreview(const CoveragePreviewRequest& request,
                                                         OnboardingRepository& repository,
                                                         std::chrono::nanoseconds limit, Clock& clock,
                                                         const std::function<QString()>& deviceTimeZoneId)
{
    using namespace std::chrono;
    // A request cancelled during this first wait is never sent, so quick successive changes
    // needn't each reach the repository.
    waitOut(clock, milliseconds(300));
    const nanoseconds deadline = clock.uptime() + limit;
    qint64 previousDelayMs = 0;
    while (!cancelled()) {
        OnboardingPlanPreview preview;
        try {
            preview = repository.planPreview(request.setId, request.examDate, deviceTimeZoneId(), request.hours,
                                             request.weeklyStudyDays, request.excludedParts, request.reviewStartDate);
        } catch (...) {
            return std::nullopt;
        }
        if (auto ready = preview.ready())
            return CoveragePreviewLoaded{*ready, request};
        const std::optional<qint64> retryAfterMs = preview.pendingRetryAfterMs();
        // The deadline is checked only after an answer, so the last wait may run past it and is
        // followed by one more ask.
        if (!retryAfterMs || clock.uptime() >= deadline)
            return std::nullopt;
        // With a hint of 0 the waits are 500, 1000, 2000, 4000, 8000 and then 10000 ms. The cap
        // applies only to the doubled value, so a hint of 15000 is kept in full.
        const qint64 delayMs = std::max({std::min<qint64>(previousDelayMs * 2, 10'000), *retryAfterMs, qint64(500)});
        waitOut(clock, milliseconds(delayMs));
        previousDelayMs = delayMs;
    }
    return std::nullopt;
}

} // namespace sorvel
