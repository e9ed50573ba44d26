/*
 * Matches two upload lists by uploadId and merges the differences into one event per subject. The
 * first pass takes each match out of the hash, so what is left for the second pass was removed;
 * the passes cannot be swapped.
 */
#include "SorvelDomain/Materials/DurableUploadChanges.h"

#include <QHash>

namespace sorvel {

QList<SorvelDomainEvent> durableUploadChanges(const QList<DurableUploadSnapshot>& before, const QList<DurableUploadSnapshot>& after)
{
    using Area = SorvelDomainEvent::Area;
    QHash<QUuid, const DurableUploadSnapshot*> earlier;
    for (const DurableUploadSnapshot& upload : before)
        earlier.insert(upload.uploadId, &upload);
    // In the order the subjects first changed, so the posts are stable.
    QList<SorvelDomainEvent> changes;
    // Merges areas, so an accepted and a removed upload of one subject give a single event.
    const auto touch = [&](const QString& setId, SorvelDomainEvent::Areas areas) {
        for (SorvelDomainEvent& change : changes) {
            if (change.subjectIds.first() == setId) {
                change.areas |= areas;
                return;
            }
        }
        changes << SorvelDomainEvent::of(areas, setId);
    };
    for (const DurableUploadSnapshot& upload : after) {
        const DurableUploadSnapshot* was = earlier.take(upload.uploadId);
        const bool ended = upload.phase == DurableUploadPhase::accepted || upload.phase == DurableUploadPhase::blocked
                           || upload.phase == DurableUploadPhase::cancelled;
        // A known upload counts only on entering an ended phase; a new one counts in any phase.
        if (was && (was->phase == upload.phase || !ended))
            continue;
        SorvelDomainEvent::Areas areas = Area::documents;
        if (upload.phase == DurableUploadPhase::accepted)
            areas |= Area::cards;
        touch(upload.setId, areas);
    }
    // Walks the list, since QHash has no stable order.
    for (const DurableUploadSnapshot& upload : before) {
        if (earlier.contains(upload.uploadId))
            touch(upload.setId, Area::documents);
    }
    return changes;
}

} // namespace sorvel
