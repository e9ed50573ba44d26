/*
 * Gathers what chat view models need from the workspace's dependencies; the random source is the
 * one entry not taken from them.
 */
#include "SorvelPlaces/Support/ChatTabServices.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

namespace sorvel {

ChatViewModelServices chatTabServices(const SubjectWorkspaceDependencies& dependencies)
{
    // pendingGenerations is handed over as a bare pointer, so its owner must outlive the chats.
    return ChatViewModelServices{
        .clock = dependencies.clock,
        .random = RandomSource::system(),
        .preferences = dependencies.planDependencies.preferences,
        .pendingGenerations = dependencies.generationDependencies.pendingGenerations.get(),
        .imageFetcher = dependencies.urlFetcher,
    };
}

} // namespace sorvel
