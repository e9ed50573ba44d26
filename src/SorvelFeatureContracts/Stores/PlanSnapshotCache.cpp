/*
 * Turns a subject and user into one preference key, then writes, reads or removes a plan as
 * compact JSON under it. Save, load and remove all build their key through planSnapshotCacheKey,
 * so a plan saved for one pair of ids is found again by the same pair alone, and a missing key
 * ends each call before the preferences are touched.
 */
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<QString> planSnapshotCacheKey(const QString& setId, const std::optional<QString>& userId)
{
    if (!userId)
        return std::nullopt;
    const QString user = text::trimmed(*userId);
    const QString set = text::trimmed(setId);
    // Checked after trimming, so an id of spaces counts as blank. User " u1 " with set "s1" gives
    // "plan.snapshot.v1.u1.s1".
    if (user.isEmpty() || set.isEmpty())
        return std::nullopt;
    return QStringLiteral("plan.snapshot.v1.") + user + u'.' + set;
}

void saveCachedPlanSnapshot(const PreferencesStore& preferences, const SubjectPlanSnapshot& snapshot,
                            const QString& setId, const std::optional<QString>& userId)
{
    const auto key = planSnapshotCacheKey(setId, userId);
    if (!key)
        return;
    QByteArray bytes;
    // Encoding comes before the write, so a snapshot that fails to encode leaves the earlier entry
    // as it was.
    try {
        bytes = json::toCompactJson(snapshot.toJson());
    } catch (const Error&) {
        return;
    }
    preferences.setData(PreferenceKey{*key}, bytes);
}

std::optional<SubjectPlanSnapshot> loadCachedPlanSnapshot(const PreferencesStore& preferences, const QString& setId,
                                                          const std::optional<QString>& userId)
{
    const auto key = planSnapshotCacheKey(setId, userId);
    if (!key)
        return std::nullopt;
    return preferences.loadCodable<SubjectPlanSnapshot>(PreferenceKey{*key});
}

void removeCachedPlanSnapshot(const PreferencesStore& preferences, const QString& setId,
                              const std::optional<QString>& userId)
{
    if (const auto key = planSnapshotCacheKey(setId, userId))
        preferences.remove(PreferenceKey{*key});
}

} // namespace sorvel
