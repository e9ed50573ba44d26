/*
 * Runs the cancel callback from dispose and the destructor without clearing it in between, while
 * the null client hands out subscriptions with a callback that does nothing.
 */
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"

namespace sorvel {

TovoRealtimeSubscription::TovoRealtimeSubscription(std::function<void()> cancel)
    : id_(QUuid::createUuid()), cancel_(std::move(cancel))
{
}

TovoRealtimeSubscription::~TovoRealtimeSubscription()
{
    dispose();
}

void TovoRealtimeSubscription::dispose()
{
    // Calling an empty std::function throws, so a subscription built without a callback is
    // skipped.
    if (cancel_)
        cancel_();
}

std::shared_ptr<TovoRealtimeSubscription> NullTovoRealtimeClient::observe(Handler)
{
    return std::make_shared<TovoRealtimeSubscription>([] {});
}

} // namespace sorvel
