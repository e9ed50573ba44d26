#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What applied tutor changes touched, remembered for the life of the process so that caches of a
// subject's cards can tell they went stale. Safe from any thread: one lock guards the record.
namespace sorvel::ChatActionRefresh {

// Records that an applied change touched the cards of these subjects at `at`; a later record of a
// subject replaces an earlier one.
void recordCardsChange(const QList<QString>& setIds, const QDateTime& at);

// Whether an applied change touched the subject's cards at or after `since`.
bool hasChangeSince(const QString& setId, const QDateTime& since);

} // namespace sorvel::ChatActionRefresh
