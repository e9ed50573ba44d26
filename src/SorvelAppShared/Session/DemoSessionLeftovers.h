#pragma once

#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelData/Stores/UserDefaultsStore.h"

#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// Nothing of a demo session outlives it. The session keeps its preferences in memory and stages
// its files in a folder of its own under the caches, which goes at its end; what a session ended
// by a crash, or an earlier release, left in the app's own places goes at the next start: the
// preferences keys scoped to the demo user, the copies its stored onboarding draft names, and its
// folders.
namespace DemoSessionLeftovers {

// The preferences of one demo session: empty at its start, gone with it.
std::shared_ptr<UserDefaultsStore> sessionPreferences();

// The folder a demo session keeps its files in, under `cachesRoot`; none without one.
std::optional<QString> sessionFolder(const QString& cachesRoot);

// Whether the preferences key belongs to the demo user: one of its dotted or colon-separated
// parts is the demo's uid.
bool isDemoKey(const QString& key);

// Removes everything of the demo from the places of live sessions: their preferences, caches,
// upload lists and staging folder.
void clear(const SessionScope::Environment& places);

} // namespace DemoSessionLeftovers

} // namespace sorvel
