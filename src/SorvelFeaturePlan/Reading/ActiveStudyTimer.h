#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <optional>

namespace sorvel {

class PreferencesStore;
struct SubjectPlanTask;

// The measured active reading time of one plan task, kept in the preferences so that it survives a
// closed screen, a quit or a crash. Both millisecond fields stay within 0 to 8 hours; the instants
// are internet date-times in UTC with whole seconds.
struct ActiveStudyTimerSnapshot {
    qint64 elapsedMs = 0;
    std::optional<QString> firstStartedAt{};
    std::optional<QString> updatedAt{};
    bool hadManualPause = false;
    qint64 manualPausedMs = 0;

    // "elapsedMs", "hadManualPause" and "manualPausedMs" are required; the instants are optional.
    static ActiveStudyTimerSnapshot fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ActiveStudyTimerSnapshot&) const = default;
};

namespace ActiveStudyTimer {

// Eight hours: the cap of every reading time.
inline constexpr qint64 maximumMs = 28'800'000;
// Entries not written for this long belong to readings that were abandoned; they are removed.
inline constexpr std::chrono::hours retention{72};
inline constexpr auto keyPrefix = "plan-task-active-time:v1:";

qint64 clampMs(qint64 milliseconds);
// Absent, empty or blank text is no instant; other text must be a whole-second internet date-time
// as it stands (no trimming, no fraction).
std::optional<QDateTime> parseInstant(const std::optional<QString>& text);
QString formatInstant(const QDateTime& instant);

// Removes the user's entries whose last write is older than the retention, and entries that do not
// decode. Entries of other users are left alone.
void prune(const std::optional<QString>& userId, const PreferencesStore& preferences, const QDateTime& now);

} // namespace ActiveStudyTimer

// The preferences key of a task's timer: the prefix, the signed-in user ("anonymous" when none),
// the set id, the task id and a discriminator (the deep link's artifact spec hash or quiz id, else
// the signature of the task's sources, else its plan date and kind), joined with ":". None when the
// set id or the task id is empty.
std::optional<QString> activeStudyTimerStorageKey(const std::optional<QString>& userId, const QString& setId,
                                                  const SubjectPlanTask& task);
// The stored snapshot, normalised; none without a key or an entry. An entry that does not decode is
// removed.
std::optional<ActiveStudyTimerSnapshot> loadActiveStudyTimerSnapshot(const std::optional<QString>& key,
                                                                     const PreferencesStore& preferences);
// Normalises the snapshot (an unusable update time becomes `now`), stores it under the key when one
// is given and returns it.
ActiveStudyTimerSnapshot saveActiveStudyTimerSnapshot(const ActiveStudyTimerSnapshot& snapshot,
                                                      const std::optional<QString>& key,
                                                      const PreferencesStore& preferences, const QDateTime& now);

// The preferences flag set once a completion with a confirmed reading time was saved. One per device:
// it only spares the time question, and the migrated flag of older versions lives under this key.
QString readingCompletionTimeConfirmedKey();

// How the learner marks a reading done.
struct ReadingCompletionChoice {
    enum class Kind { timed, automatic, alreadyKnew };
    Kind kind = Kind::automatic;
    // For `timed`: the minutes the learner entered.
    qint64 minutes = 0;

    static ReadingCompletionChoice timed(qint64 minutes) { return {Kind::timed, minutes}; }
    static ReadingCompletionChoice automatic() { return {Kind::automatic, 0}; }
    static ReadingCompletionChoice alreadyKnew() { return {Kind::alreadyKnew, 0}; }
    bool operator==(const ReadingCompletionChoice&) const = default;
};

} // namespace sorvel
