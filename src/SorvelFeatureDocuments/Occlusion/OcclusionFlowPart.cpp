/*
 * Ties a part to its owner's port and task bag, as a QObject child of the context's parent.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"

namespace sorvel {

OcclusionFlowPart::OcclusionFlowPart(const OcclusionFlowContext& context)
    : QObject(&context.parent), owner_(context.owner), tasks_(context.tasks)
{
}

OcclusionFlowPart::~OcclusionFlowPart() = default;

} // namespace sorvel

#include "moc_OcclusionFlowPart.cpp"
