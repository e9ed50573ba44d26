#include "SorvelDesignSystem/Lists/SorvelKeyedLayer.h"

namespace sorvel {

SorvelKeyedLayer::SorvelKeyedLayer(QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this) {}

void SorvelKeyedLayer::placeRows(const Change&)
{
    QList<QWidget*> fresh;
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (!madeRow(i))
            fresh.append(makeRow(i));
    // Later rows lie over earlier ones, as they are drawn.
    for (QWidget* row : rows())
        row->raise();
    for (QWidget* row : std::as_const(fresh))
        KeyedRows::showMade(row);
}

} // namespace sorvel

#include "moc_SorvelKeyedLayer.cpp"
