#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <optional>

namespace sorvel {

// Paces the spoken status of each file on the book map: a file is announced at most once every
// 15 seconds, changes in between collapse into the newest text, and a change back to what was last
// said is not repeated. A plain value; the time always comes as an argument.
struct SorvelBookMapAnnouncer {
    static constexpr std::chrono::seconds minimumGap{15};

    QMap<QUuid, QString> spoken{};
    QMap<QUuid, QDateTime> spokenAt{};
    QMap<QUuid, QString> pending{};

    bool operator==(const SorvelBookMapAnnouncer&) const = default;

    // Takes the current text of every file; answers what to say now, in order.
    QStringList update(const QMap<QUuid, QString>& texts, const QDateTime& now);
    // Releases the pending texts whose gap has passed, in ascending order of their text.
    QStringList flush(const QDateTime& now);
    // When the next pending text may be released; nothing while none waits on a gap.
    std::optional<QDateTime> nextDue() const;
};

} // namespace sorvel
