#pragma once

namespace sorvel {

struct ChatViewModelServices;
struct SubjectWorkspaceDependencies;

// What the chats of a subject workspace run on: the system clock and randomness, the session's
// preferences (the ledger of decisions on suggested changes) and the workspace's fetches of photos.
ChatViewModelServices chatTabServices(const SubjectWorkspaceDependencies& dependencies);

} // namespace sorvel
