#pragma once

#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

namespace sorvel {

// Makes the inputs of subject workspaces over one set of session bundles. Each input gets its own
// copy of the bundles (sharing the repositories inside them); nothing is checked or defaulted, so an
// empty set id or any tab passes through as given.
class SubjectWorkspaceComposer {
public:
    explicit SubjectWorkspaceComposer(SubjectWorkspaceDependencies dependencies);

    const SubjectWorkspaceDependencies& dependencies() const { return dependencies_; }

    SubjectWorkspaceInput makeInput(const QString& setId, SubjectTab initialTab,
                                    const std::optional<SubjectTabPayload>& payload,
                                    const SubjectWorkspaceNavigationActions& actions,
                                    const SubjectTabFactories& tabFactories) const;

private:
    SubjectWorkspaceDependencies dependencies_;
};

} // namespace sorvel
