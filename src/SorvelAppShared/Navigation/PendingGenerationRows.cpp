/*
 * Stacks the widgets that a caller's function makes from generation records, leaving the look of a
 * row to the caller.
 */
#include "SorvelAppShared/Navigation/PendingGenerationRows.h"

#include <QVBoxLayout>
#include <QWidget>

namespace sorvel {

QWidget* makePendingGenerationRows(const QList<PendingGenerationRecord>& records,
                                   const std::function<QWidget*(const PendingGenerationRecord&)>& row)
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("pendingGenerations"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const PendingGenerationRecord& record : records) {
        // The function must return a widget, not null; an object name it has set itself is
        // replaced below.
        QWidget* built = row(record);
        built->setObjectName(QStringLiteral("pendingGeneration.") + record.id);
        column->addWidget(built);
    }
    return rows;
}

} // namespace sorvel
