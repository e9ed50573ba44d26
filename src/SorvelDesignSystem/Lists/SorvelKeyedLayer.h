#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QWidget>

namespace sorvel {

// Keyed rows that their owner places itself, each where it belongs over what the layer covers
// (the marks over a figure): no layout, `make` and `update` set each row's geometry. A keyed piece
// (SorvelKeyedPiece.h) beside SorvelKeyedBox, it keeps the keyed rows' contract and their keyboard
// rule, so a row holding the keyboard stays across a change of what it shows, and a row that goes
// hands it to the row in its place. The layer itself takes no input: a click between its rows
// reaches what lies under it.
class SorvelKeyedLayer : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelKeyedLayer(QWidget* parent = nullptr);

    // The rows in key order.
    const QList<QWidget*>& rows() const { return rowsByPlace(); }

protected:
    void placeRows(const Change& change) override;
};

} // namespace sorvel
