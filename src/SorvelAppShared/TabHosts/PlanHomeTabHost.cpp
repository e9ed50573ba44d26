/*
 * Passes a home context on to the plan home, focus before payload.
 */
#include "SorvelAppShared/TabHosts/PlanHomeTabHost.h"

namespace sorvel {

void PlanHomeTabHost::apply(const SubjectHomeTabContext& context)
{
    setFocusOnly(context.focusOnly);
    setPayload(context.payload);
}

} // namespace sorvel

#include "moc_PlanHomeTabHost.cpp"
