#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QString>
#include <optional>

namespace sorvel {

class PreferencesStore;

// The last applied plan of each subject, per signed-in user, in the preferences, so the plan home
// can show it at once before any read. Separate from the durable repository's canonical snapshot
// store. Every failure (no user, blank ids, a value that does not encode or no longer decodes) means
// no cached plan, silently.

// "plan.snapshot.v1.<user>.<set>" with both ids trimmed; none without a user or with a blank id.
std::optional<QString> planSnapshotCacheKey(const QString& setId, const std::optional<QString>& userId);
void saveCachedPlanSnapshot(const PreferencesStore& preferences, const SubjectPlanSnapshot& snapshot,
                            const QString& setId, const std::optional<QString>& userId);
// An entry that no longer decodes stays stored until the next save replaces it.
std::optional<SubjectPlanSnapshot> loadCachedPlanSnapshot(const PreferencesStore& preferences, const QString& setId,
                                                          const std::optional<QString>& userId);
void removeCachedPlanSnapshot(const PreferencesStore& preferences, const QString& setId,
                              const std::optional<QString>& userId);

} // namespace sorvel
