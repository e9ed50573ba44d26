#pragma once

#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QList>
#include <functional>

class QWidget;

namespace sorvel {

// One row per record, in list order, each built by `row` and named after its record's id
// ("pendingGeneration.<id>"), stacked 12 points apart in a new widget without parent.
QWidget* makePendingGenerationRows(const QList<PendingGenerationRecord>& records,
                                   const std::function<QWidget*(const PendingGenerationRecord&)>& row);

} // namespace sorvel
