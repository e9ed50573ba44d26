#pragma once

#include "SorvelData/Rest/APIClient.h"
#include "SorvelData/Rest/HTTPMethod.h"
#include "SorvelData/Rest/HttpReply.h"

#include <QString>
#include <optional>

namespace sorvel {

// One successful exchange of the REST road, as an observer sees it.
struct FinishedExchange {
    const QString& endpoint;     // the template as the caller gave it
    HTTPMethod method;
    std::optional<APIHost> host; // the host the call named, if any
    const HttpReply& reply;
    const RequestTiming& timing;
};

// Told by RestService about each successful exchange (after the re-send that follows a 401, when
// there was one), on the calling thread, before the reply is handed back. It must return at once
// and never throw: anything slow it starts runs elsewhere.
class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;
    virtual void exchangeFinished(const FinishedExchange& exchange) const noexcept = 0;
};

} // namespace sorvel
