/*
 * Holds each file's unsaid text in `pending` until its gap has run out. `update` refreshes that
 * map and then flushes it, while `flush` moves due texts into `spoken` and `spokenAt`, which later
 * calls compare against.
 */
#include "SorvelDesignSystem/FilePreparation/SorvelBookMapAnnouncer.h"

#include <algorithm>

namespace sorvel {

QStringList SorvelBookMapAnnouncer::update(const QMap<QUuid, QString>& texts, const QDateTime& now)
{
    pending.removeIf([&](const auto& entry) { return !texts.contains(entry.key()); });
    for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
        // `value` gives a default string for an unknown file, so `contains` is what proves that
        // the text was really said.
        if (spoken.value(text.key()) == *text && spoken.contains(text.key()))
            pending.remove(text.key());
        else
            pending.insert(text.key(), *text);
    }
    return flush(now);
}

QStringList SorvelBookMapAnnouncer::flush(const QDateTime& now)
{
    QList<std::pair<QUuid, QString>> waiting;
    for (auto entry = pending.cbegin(); entry != pending.cend(); ++entry)
        waiting.append({entry.key(), *entry});
    // The sort is stable, so files with equal texts keep the id order of the map.
    std::stable_sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    QStringList released;
    for (const auto& [id, text] : waiting) {
        const auto last = spokenAt.constFind(id);
        // Said at 0 s, a file is held back at 14.9 s and released at exactly 15 s.
        if (last != spokenAt.cend() && last->msecsTo(now) < std::chrono::milliseconds(minimumGap).count())
            continue;
        spoken.insert(id, text);
        spokenAt.insert(id, now);
        pending.remove(id);
        released.append(text);
    }
    return released;
}

std::optional<QDateTime> SorvelBookMapAnnouncer::nextDue() const
{
    std::optional<QDateTime> earliest;
    for (auto entry = pending.cbegin(); entry != pending.cend(); ++entry) {
        const auto last = spokenAt.constFind(entry.key());
        // A file never announced has no gap to wait for; the next `flush` releases it.
        if (last == spokenAt.cend())
            continue;
        const QDateTime due = last->addSecs(minimumGap.count());
        if (!earliest || due < *earliest)
            earliest = due;
    }
    return earliest;
}

} // namespace sorvel
