/*
 * Stores quiz snapshots and opened flags as preferences whose keys are built from a prefix, an
 * optional user id, the set id and the quiz id, with task and artifact parts added when present.
 * Ids pass through the same trimming before a key is built, so loading, saving and clearing meet
 * at the same key. A store with a user id also looks at the unscoped keys when loading plain
 * progress, moves what it finds to the user's key, and clears both places together.
 */
#include "SorvelData/Stores/QuizProgressStore.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {
const QChar separator = QLatin1Char(':');
}

QuizProgressStore::QuizProgressStore(UserDefaultsStore defaults, const std::optional<QString>& userId,
                                     std::shared_ptr<Clock> clock)
    : defaults_(std::move(defaults)), clock_(std::move(clock))
{
    const auto user = normalizedOptional(userId);
    usesLegacyPrefix_ = !user;
    // User "u1" gives "sorvel:quizProgress:v1:u1"; an absent or blank user gives the bare prefix,
    // which makes the scoped and the legacy key the same.
    scopedPrefix_ = user ? legacyPrefix + separator + *user : legacyPrefix;
    scopedOpenHistoryPrefix_ = user ? openHistoryPrefix + separator + *user : openHistoryPrefix;
}

std::optional<QuizProgressStore::Ids> QuizProgressStore::normalizedIds(const QString& setId, const QString& quizId)
{
    Ids ids{text::trimmed(setId), text::trimmed(quizId)};
    if (ids.setId.isEmpty() || ids.quizId.isEmpty())
        return std::nullopt;
    return ids;
}

// Turns blank text into an absent value, so "" and "  " count as no user, no task or no artifact
// everywhere in this store.
std::optional<QString> QuizProgressStore::normalizedOptional(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    QString trimmed = text::trimmed(*value);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QuizProgressSnapshot> QuizProgressStore::loadSnapshot(const PreferenceKey& key) const
{
    const auto bytes = defaults_.data(key);
    if (!bytes)
        return std::nullopt;
    const auto value = json::parse(*bytes);
    if (!value || !value->isObject())
        return std::nullopt;
    return QuizProgressSnapshot::fromJson(*value, *clock_);
}

void QuizProgressStore::storeSnapshot(const QuizProgressSnapshot& snapshot, const PreferenceKey& key) const
{
    QByteArray bytes;
    try {
        bytes = json::toCompactJson(snapshot.toJson());
    } catch (const Error&) {
        // A grade that JSON cannot carry: a later load finds nothing rather than an older snapshot.
        defaults_.remove(key);
        return;
    }
    defaults_.setData(key, bytes);
}

PreferenceKey QuizProgressStore::progressKey(const Ids& ids) const
{
    return {scopedPrefix_ + separator + ids.setId + separator + ids.quizId};
}

// Set "s1", quiz "q1", task "t1" and hash "h1" append ":s1:q1:task:t1:artifact:h1" to the prefix.
// With neither task nor hash this is the plain progress key. The labels keep a task and a hash
// with the same text apart.
PreferenceKey QuizProgressStore::taskProgressKey(const Ids& ids, const std::optional<QString>& planTaskId,
                                                 const std::optional<QString>& hash) const
{
    PreferenceKey key = progressKey(ids);
    if (planTaskId)
        key.rawValue += QStringLiteral(":task:") + *planTaskId;
    if (hash)
        key.rawValue += QStringLiteral(":artifact:") + *hash;
    return key;
}

PreferenceKey QuizProgressStore::legacyProgressKey(const Ids& ids) const
{
    return {legacyPrefix + separator + ids.setId + separator + ids.quizId};
}

// Uses a prefix of its own, so clearing progress leaves the record of opened quizzes alone.
PreferenceKey QuizProgressStore::openedFlagKey(const Ids& ids) const
{
    return {scopedOpenHistoryPrefix_ + separator + ids.setId + separator + ids.quizId};
}

std::optional<QuizProgressSnapshot> QuizProgressStore::loadProgress(const QString& setId, const QString& quizId) const
{
    const auto ids = normalizedIds(setId, quizId);
    if (!ids)
        return std::nullopt;
    const PreferenceKey key = progressKey(*ids);
    if (auto snapshot = loadSnapshot(key))
        return snapshot;
    // Without a user the legacy key is the one just tried, so a second look would be pointless.
    if (usesLegacyPrefix_)
        return std::nullopt;
    const PreferenceKey legacyKey = legacyProgressKey(*ids);
    auto legacy = loadSnapshot(legacyKey);
    if (!legacy)
        return std::nullopt;
    // Stored under the user's key before the old one is removed, so stopping in between leaves a
    // copy. Once moved, the legacy snapshot is no longer there for the next user who loads this
    // quiz.
    storeSnapshot(*legacy, key);
    defaults_.remove(legacyKey);
    return legacy;
}

std::optional<QuizProgressSnapshot> QuizProgressStore::loadPlanTaskProgress(const QString& setId, const QString& quizId,
                                                                            const std::optional<QString>& planTaskId,
                                                                            const std::optional<QString>& artifactSpecHash) const
{
    const auto task = normalizedOptional(planTaskId);
    const auto hash = normalizedOptional(artifactSpecHash);
    // Plain progress is used only when neither value was given; a task without a snapshot of its
    // own gets nothing rather than the plain one.
    if (!task && !hash)
        return loadProgress(setId, quizId);
    const auto ids = normalizedIds(setId, quizId);
    if (!ids)
        return std::nullopt;
    // The key alone is not proof of a match, because ids may contain the separator: task
    // "t:artifact:h" without a hash and task "t" with hash "h" both end in ":task:t:artifact:h".
    // The ids inside the snapshot settle it.
    auto snapshot = loadSnapshot(taskProgressKey(*ids, task, hash));
    if (!snapshot)
        return std::nullopt;
    // The snapshot must belong to exactly the task and artifact asked for.
    if (normalizedOptional(snapshot->planTaskId) != task || normalizedOptional(snapshot->artifactSpecHash) != hash)
        return std::nullopt;
    return snapshot;
}

// The key comes from the ids within the snapshot, normalized as in loadPlanTaskProgress(), so a
// snapshot with only blank task and hash is saved as plain progress.
void QuizProgressStore::saveProgress(const QuizProgressSnapshot& snapshot) const
{
    const auto ids = normalizedIds(snapshot.setId, snapshot.quizId);
    if (!ids)
        return;
    const PreferenceKey key = taskProgressKey(*ids, normalizedOptional(snapshot.planTaskId), normalizedOptional(snapshot.artifactSpecHash));
    storeSnapshot(snapshot, key);
}

void QuizProgressStore::clearKeyAndVariants(const PreferenceKey& key) const
{
    // The separator at the end of the prefix limits the match to variants of this quiz: clearing
    // quiz "q1" takes "...:q1:task:t1" but not "...:q10". The plain key has no trailing separator
    // and needs the second call.
    defaults_.removeKeysWithPrefix(key.rawValue + separator);
    defaults_.remove(key);
}

void QuizProgressStore::clearProgress(const QString& setId, const QString& quizId) const
{
    const auto ids = normalizedIds(setId, quizId);
    if (!ids)
        return;
    // Also clears the snapshots of every task and artifact of the quiz, not just the plain one.
    clearKeyAndVariants(progressKey(*ids));
    // If the legacy snapshot stayed, the next loadProgress() would move it to the user's key and
    // the cleared progress would be back.
    if (!usesLegacyPrefix_)
        clearKeyAndVariants(legacyProgressKey(*ids));
}

void QuizProgressStore::clearPlanTaskProgress(const QString& setId, const QString& quizId,
                                              const std::optional<QString>& planTaskId,
                                              const std::optional<QString>& artifactSpecHash) const
{
    const auto task = normalizedOptional(planTaskId);
    const auto hash = normalizedOptional(artifactSpecHash);
    if (!task && !hash) {
        clearProgress(setId, quizId);
        return;
    }
    const auto ids = normalizedIds(setId, quizId);
    if (!ids)
        return;
    // Removes this one key only; plain progress and the snapshots of other tasks or artifacts
    // stay.
    defaults_.remove(taskProgressKey(*ids, task, hash));
}

bool QuizProgressStore::hasOpenedQuiz(const QString& setId, const QString& quizId) const
{
    const auto ids = normalizedIds(setId, quizId);
    return ids && defaults_.boolValue(openedFlagKey(*ids));
}

void QuizProgressStore::markQuizOpened(const QString& setId, const QString& quizId) const
{
    if (const auto ids = normalizedIds(setId, quizId))
        defaults_.setBool(openedFlagKey(*ids), true);
}

} // namespace sorvel
