#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Materials/MaterialRecords.h"

#include <QList>

namespace sorvel {

// What a newer list of durable uploads changed for the learner, one change per subject: a file
// recorded (new in the list), accepted (its cards may follow), failed, cancelled or removed touches
// the subject's documents. Sending, on its way through its phases, changes nothing.
QList<SorvelDomainEvent> durableUploadChanges(const QList<DurableUploadSnapshot>& before, const QList<DurableUploadSnapshot>& after);

} // namespace sorvel
