/*
 * Packs the stored bundles and the arguments of one opening into the input a workspace screen is
 * built from.
 */
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceComposer.h"

namespace sorvel {

SubjectWorkspaceComposer::SubjectWorkspaceComposer(SubjectWorkspaceDependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

SubjectWorkspaceInput SubjectWorkspaceComposer::makeInput(const QString& setId, SubjectTab initialTab,
                                                          const std::optional<SubjectTabPayload>& payload,
                                                          const SubjectWorkspaceNavigationActions& actions,
                                                          const SubjectTabFactories& tabFactories) const
{
    // The fields are copies, so changing one input affects neither the composer nor inputs made
    // earlier, though objects held by shared pointers, such as the clock, remain common.
    return SubjectWorkspaceInput{
        .dependencies = dependencies_,
        .setId = setId,
        .initialTab = initialTab,
        .payload = payload,
        .actions = actions,
        .tabFactories = tabFactories,
    };
}

} // namespace sorvel
