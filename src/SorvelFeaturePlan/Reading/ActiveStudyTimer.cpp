/*
 * Reads, writes and expires the reading times that are kept per task in the preferences store. A
 * caller builds a key with activeStudyTimerStorageKey and hands it to the load and save functions,
 * which both pass the snapshot through normalised() so that stored and returned values obey the
 * same limits. prune() walks one user's keys by prefix and judges each entry by its update time.
 * An Error thrown while decoding or storing an entry is absorbed here, so callers see a missing
 * snapshot or an unsaved one instead.
 */
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanTask.h"

#include <QStringList>

namespace sorvel {

namespace {
// Decoding and encoding share this table, so renaming a field changes both at once; entries
// already stored under the old name would then lack it.
constexpr auto activeStudyTimerSnapshotFields = json::fields(
    json::required("elapsedMs", &ActiveStudyTimerSnapshot::elapsedMs),
    json::optional("firstStartedAt", &ActiveStudyTimerSnapshot::firstStartedAt),
    json::optional("updatedAt", &ActiveStudyTimerSnapshot::updatedAt),
    json::required("hadManualPause", &ActiveStudyTimerSnapshot::hadManualPause),
    json::required("manualPausedMs", &ActiveStudyTimerSnapshot::manualPausedMs));
} // namespace

ActiveStudyTimerSnapshot ActiveStudyTimerSnapshot::fromJson(const QJsonValue& value)
{
    return json::decodeFields(activeStudyTimerSnapshotFields, value);
}

QJsonValue ActiveStudyTimerSnapshot::toJson() const
{
    return json::encodeFields(activeStudyTimerSnapshotFields, *this);
}

namespace ActiveStudyTimer {

// For example, -5 becomes 0 and 30'000'000 becomes 28'800'000.
qint64 clampMs(qint64 milliseconds) { return std::clamp<qint64>(milliseconds, 0, maximumMs); }

std::optional<QDateTime> parseInstant(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return parseInternetDateTime(*text, FractionalSeconds::forbidden);
}

QString formatInstant(const QDateTime& instant) { return formatInternetDateTime(instant, DateTimePrecision::seconds); }

namespace {

std::optional<QString> normalisedInstant(const std::optional<QString>& text)
{
    const auto instant = parseInstant(text);
    // Text that does not parse becomes absent instead of being carried along, so later code has
    // just two cases to handle.
    return instant ? std::optional(formatInstant(*instant)) : std::nullopt;
}

QString userPart(const std::optional<QString>& userId)
{
    // An absent and an empty id share one name. Key building and prune() both come through here,
    // which keeps the prefix of one matching the keys of the other.
    return userId && !userId->isEmpty() ? *userId : QStringLiteral("anonymous");
}

} // namespace

void prune(const std::optional<QString>& userId, const PreferencesStore& preferences, const QDateTime& now)
{
    // The closing colon keeps user "12" from matching the entries of user "123".
    const QString prefix = QLatin1String(keyPrefix) + userPart(userId) + u':';
    // 72 hours become 259'200 seconds. The comparison below is strict, so an entry updated exactly
    // at the cutoff stays.
    const QDateTime cutoff = now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(retention).count());
    for (const QString& key : preferences.keysWithPrefix(prefix)) {
        const auto snapshot = loadActiveStudyTimerSnapshot(key, preferences);
        if (!snapshot)
            continue; // an undecodable entry was removed by the load
        const auto updated = parseInstant(snapshot->updatedAt);
        // An entry without a usable update time has no known age and would otherwise stay for
        // good.
        if (!updated || *updated < cutoff)
            preferences.remove(PreferenceKey{key});
    }
}

} // namespace ActiveStudyTimer

namespace {

ActiveStudyTimerSnapshot normalised(const ActiveStudyTimerSnapshot& snapshot)
{
    // Applied on load as well as on save, so a stored elapsedMs of -1 reaches the caller as 0.
    return {.elapsedMs = ActiveStudyTimer::clampMs(snapshot.elapsedMs),
            .firstStartedAt = ActiveStudyTimer::normalisedInstant(snapshot.firstStartedAt),
            .updatedAt = ActiveStudyTimer::normalisedInstant(snapshot.updatedAt),
            .hadManualPause = snapshot.hadManualPause,
            .manualPausedMs = ActiveStudyTimer::clampMs(snapshot.manualPausedMs)};
}

QString discriminator(const SubjectPlanTask& task)
{
    if (task.deepLink) {
        const auto& link = *task.deepLink;
        // The hash wins whenever it is present. If it is present but empty, the quiz id is not
        // consulted and the sources decide.
        const std::optional<QString> chosen = link.artifactSpecHash ? link.artifactSpecHash : link.quizId;
        if (chosen && !chosen->isEmpty())
            return *chosen;
    }
    QStringList sources;
    for (const PlanTaskSourceRef& source : task.sourceRefs) {
        // Missing parts keep their slot: kind "pdf" with hash "ab" and pages 3 to 5 gives
        // "pdf:ab:3:5", and without pages "pdf:ab::".
        sources.append(QStringList{source.kind, source.fileHash.value_or(QString()),
                                   source.pageStart ? QString::number(*source.pageStart) : QString(),
                                   source.pageEnd ? QString::number(*source.pageEnd) : QString()}
                           .join(u':'));
    }
    const QString signature = sources.join(u'|');
    // Even a source with four empty parts yields ":::", so this is empty only for a task without
    // sources.
    if (!signature.isEmpty())
        return signature;
    return task.planDate + u':' + task.kind.raw;
}

} // namespace

std::optional<QString> activeStudyTimerStorageKey(const std::optional<QString>& userId, const QString& setId,
                                                  const SubjectPlanTask& task)
{
    if (setId.isEmpty() || task.id.isEmpty())
        return std::nullopt;
    return QLatin1String(ActiveStudyTimer::keyPrefix) + ActiveStudyTimer::userPart(userId) + u':' + setId + u':' +
           task.id + u':' + discriminator(task);
}

QString readingCompletionTimeConfirmedKey()
{
    return QStringLiteral("sorvel:reading-completion-time-confirmed:v1");
}

std::optional<ActiveStudyTimerSnapshot> loadActiveStudyTimerSnapshot(const std::optional<QString>& key,
                                                                     const PreferencesStore& preferences)
{
    if (!key)
        return std::nullopt;
    const auto bytes = preferences.data(PreferenceKey{*key});
    if (!bytes)
        return std::nullopt;
    try {
        return normalised(json::decodeBytes<ActiveStudyTimerSnapshot>(*bytes));
    } catch (const Error&) {
        // Dropping the entry lets the next load find nothing instead of failing on the same bytes
        // again.
        preferences.remove(PreferenceKey{*key});
        return std::nullopt;
    }
}

ActiveStudyTimerSnapshot saveActiveStudyTimerSnapshot(const ActiveStudyTimerSnapshot& snapshot,
                                                      const std::optional<QString>& key,
                                                      const PreferencesStore& preferences, const QDateTime& now)
{
    ActiveStudyTimerSnapshot result = normalised(snapshot);
    // A valid update time is kept, not replaced by `now`. Saving a loaded snapshot unchanged
    // therefore does not extend its life in prune(); a caller that wants that must clear or set
    // updatedAt first.
    if (!result.updatedAt)
        result.updatedAt = ActiveStudyTimer::formatInstant(now);
    if (key) {
        // Storing is best effort: the caller gets the normalised snapshot even when the write
        // throws an Error.
        try {
            preferences.setData(PreferenceKey{*key}, json::toCompactJson(result.toJson()));
        } catch (const Error&) {
        }
    }
    return result;
}

} // namespace sorvel
