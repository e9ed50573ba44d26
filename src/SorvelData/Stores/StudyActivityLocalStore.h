#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>

namespace sorvel {

// Recent study activity of one user on this device: at most 300 events of the last 120 days, in
// recording order, under "sorvel:studyActivity:v1:" and the user id. Never throws.
class StudyActivityLocalStore {
public:
    // The value stored under a key: format version (written as 1, ignored when read) and events.
    struct Store {
        qint64 v = 1;
        QList<StudyActivityEvent> events;

        static Store fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Store&) const = default;
    };

    static constexpr int maxEvents = 300;
    static constexpr std::chrono::days maxAgeDays{120};

    // A blank user id is "anonymous", the only store that reads the unscoped list of earlier releases.
    StudyActivityLocalStore(UserDefaultsStore defaults, const QString& userId);

    const PreferenceKey& scopedKey() const { return scopedKey_; }
    const PreferenceKey& legacyKey() const { return legacyKey_; }
    bool canReadLegacyKey() const { return canReadLegacyKey_; }

    void recordEvent(const StudyActivityEvent& event, const QDateTime& now) const;
    // Pruned; writes nothing back.
    QList<StudyActivityEvent> loadEvents(const QDateTime& now) const;
    QList<StudyActivityEvent> pruneEvents(QList<StudyActivityEvent> events, const QDateTime& now) const;

private:
    std::optional<QList<StudyActivityEvent>> storedEvents() const;

    UserDefaultsStore defaults_;
    PreferenceKey scopedKey_;
    PreferenceKey legacyKey_{QStringLiteral("sorvel:studyActivity:v1")};
    bool canReadLegacyKey_ = false;
};

} // namespace sorvel
