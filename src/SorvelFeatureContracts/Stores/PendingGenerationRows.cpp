/*
 * Connects a record and its store to the design system's generic job row.
 */
#include "SorvelFeatureContracts/Stores/PendingGenerationRows.h"

#include "SorvelDesignSystem/States/PendingJobRow.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include <QPointer>

namespace sorvel {

QWidget* makePendingGenerationRow(PendingGenerationsStore* store, const PendingGenerationRecord& record, const QString& doing,
                                  const QString& identifier)
{
    // Whether the row offers Start again is settled here: startAgainAction() returns an empty
    // function when the store holds no restart for this id.
    return makePendingJobRow({.doing = doing,
                              .label = record.label,
                              .error = record.error,
                              .onDismiss = [store = QPointer(store), id = record.id] {
                                  // The click may come after the store is destroyed, which turns
                                  // the QPointer null. The id is captured by value because the
                                  // record is only a reference for the duration of this call.
                                  if (store)
                                      store->remove(id);
                              },
                              .onStartAgain = PendingGenerationsStore::startAgainAction(store, record.id),
                              .identifier = identifier});
}

} // namespace sorvel
