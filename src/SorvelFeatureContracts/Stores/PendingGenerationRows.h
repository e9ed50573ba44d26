#pragma once

#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"

#include <QList>
#include <QString>
#include <type_traits>

class QWidget;

namespace sorvel {

class PendingGenerationsStore;

// The row of one running generation: `doing` over the record's label, its error in its place once
// it failed, Dismiss, and Start again for a job the store can send again. Named `identifier`.
QWidget* makePendingGenerationRow(PendingGenerationsStore* store, const PendingGenerationRecord& record, const QString& doing,
                                  const QString& identifier);

// One row of a running generation, identified by its record's id.
template <class Row>
struct PendingGenerationRow {
    QString id;
    Row row;
};

// One row per record, in list order, each built by `row`. The caller places them.
template <class Build>
auto makePendingGenerationRows(const QList<PendingGenerationRecord>& records, Build&& row)
    -> QList<PendingGenerationRow<std::invoke_result_t<Build&, const PendingGenerationRecord&>>>
{
    QList<PendingGenerationRow<std::invoke_result_t<Build&, const PendingGenerationRecord&>>> rows;
    rows.reserve(records.size());
    for (const PendingGenerationRecord& record : records)
        rows.append({record.id, row(record)});
    return rows;
}

} // namespace sorvel
