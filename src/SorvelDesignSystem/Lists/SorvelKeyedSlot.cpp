/*
 * Holds the slot's part in a column without margins or spacing, taking a part that went out of the
 * layout before its replacement is made, added and shown.
 */
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"

#include <QVBoxLayout>

namespace sorvel {

SorvelKeyedSlot::SorvelKeyedSlot(QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SorvelKeyedSlot::placeRows(const Change& change)
{
    // removeWidget does not delete the part or change its parent.
    for (QWidget* gone : change.gone)
        layout()->removeWidget(gone);
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (!madeRow(i)) {
            QWidget* part = makeRow(i);
            layout()->addWidget(part);
            KeyedRows::showMade(part);
        }
}

} // namespace sorvel

#include "moc_SorvelKeyedSlot.cpp"
