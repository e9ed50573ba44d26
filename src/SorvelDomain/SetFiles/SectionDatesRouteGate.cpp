/*
 * Creates one gate on the first call and hands the same one to every caller.
 */
#include "SorvelDomain/SetFiles/SectionDatesRouteGate.h"

namespace sorvel {

const std::shared_ptr<SectionDatesRouteGate>& SectionDatesRouteGate::shared()
{
    static const auto gate = std::make_shared<SectionDatesRouteGate>();
    return gate;
}

} // namespace sorvel
