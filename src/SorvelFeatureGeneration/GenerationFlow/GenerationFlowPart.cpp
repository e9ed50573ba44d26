/*
 * Hands each part its owner's port and task bag, and ties its lifetime to a QObject parent.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowPart.h"

namespace sorvel {

GenerationFlowPart::GenerationFlowPart(const GenerationFlowContext& context)
    : QObject(&context.parent), owner_(context.owner), tasks_(context.tasks)
{
}

GenerationFlowPart::~GenerationFlowPart() = default;

} // namespace sorvel

#include "moc_GenerationFlowPart.cpp"
