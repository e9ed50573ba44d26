// The plan read's reply envelope and the checks the plan API runs on it: whatever decodes either
// passes the availability contract (and then carries no plan and serves "v3"), declares no
// availability, or is refused with a DecodingError; a retry hint is never negative.
#include "FuzzSupport.h"

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/PlanWire.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    std::optional<PlanSnapshotEnvelope> envelope;
    try {
        envelope = PlanSnapshotEnvelope::fromJson(*value);
    } catch (const DecodingError&) {
        return 0;
    }
    FUZZ_CHECK(PlanSnapshotEnvelope::fromJson(*value) == *envelope);
    try {
        if (const auto availability = PlanAPI::decodePlanAvailability(*envelope)) {
            FUZZ_CHECK(!envelope->snapshot);
            FUZZ_CHECK(envelope->served == QLatin1String("v3"));
            FUZZ_CHECK(envelope->retryable == false);
            FUZZ_CHECK((*availability == PlanReadAvailability::building) == envelope->nextPollAfterMs.has_value());
        }
    } catch (const DecodingError& error) {
        FUZZ_CHECK(error.debugDescription() == QLatin1String("Invalid plan availability response"));
    }
    PlanAPI::isRefreshing(*envelope);
    const auto hint = PlanAPI::retryAfter(envelope->retryAfterMs, envelope->retryAfterSeconds);
    FUZZ_CHECK(!hint || *hint >= 0);
    return 0;
}
