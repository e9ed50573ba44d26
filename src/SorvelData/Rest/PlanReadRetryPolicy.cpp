#include "SorvelData/Rest/PlanReadRetryPolicy.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

bool planReadShouldRetry(const std::exception& error, int attempt)
{
    if (attempt > 8)
        return false;
    if (dynamic_cast<const CancellationError*>(&error))
        return false;
    if (const auto* plan = dynamic_cast<const SubjectPlanReadError*>(&error))
        return plan->isRefreshing();
    if (const auto* network = dynamic_cast<const NetworkError*>(&error))
        return network->code() != NetworkError::Code::cancelled;
    if (const auto* http = dynamic_cast<const HTTPError*>(&error)) {
        if (http->retryable == true || !http->statusCode)
            return true;
        const qint64 status = *http->statusCode;
        return status == 408 || status == 429 || status >= 500;
    }
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error))
        return domain->errorCase() == SorvelError::Case::network || domain->errorCase() == SorvelError::Case::unknown;
    return false;
}

std::chrono::nanoseconds planReadRetryDelay(int attempt, const std::exception& error, double jitter)
{
    const int n = std::max(attempt, 0);
    const double base = n < 4 ? double(1000LL << n) : 10'000.0;
    const double clamped = std::clamp(std::isnan(jitter) ? 0.0 : jitter, -1.0, 1.0);
    // std::round rounds halves away from zero.
    double delay = base + std::round(base * 0.1 * clamped);
    delay = std::max(delay, 100.0);
    if (const auto* plan = dynamic_cast<const SubjectPlanReadError*>(&error)) {
        const auto hint = plan->retryAfterMilliseconds();
        if (plan->isRefreshing() && hint && *hint >= 0)
            delay = std::max(delay, double(*hint));
    }
    delay = std::min(delay, 10'000.0);
    return std::chrono::milliseconds(qint64(delay));
}

} // namespace sorvel
