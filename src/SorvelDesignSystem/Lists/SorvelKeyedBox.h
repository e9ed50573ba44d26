#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QWidget>

class QBoxLayout;

namespace sorvel {

// A short run of keyed rows laid out by a box layout, top to bottom or side by side from the
// start (a strip of entries): every row is made at once and stands as a widget added to a
// QBoxLayout would, with the stretch and alignment its owner gives every row. Beside the lazy
// lists, for the few rows of a card, a panel or a sheet; a keyed piece (SorvelKeyedPiece.h), it
// keeps the keyed rows' contract and their keyboard rule. A row that `make` hid stays hidden (a row
// a search leaves out, shown again by its update); the keyboard passes over hidden rows. A row group
// it lies in draws its dividers between its rows.
class SorvelKeyedBox : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelKeyedBox(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    void setSpacing(int spacing);
    // How each row stands in the box: its stretch along it and its alignment across it.
    void setRowPlacement(int stretch, Qt::Alignment alignment);
    // The rows in key order.
    const QList<QWidget*>& rows() const { return rowsByPlace(); }

protected:
    void placeRows(const Change& change) override;

private:
    QBoxLayout* layout_;
    int stretch_ = 0;
    Qt::Alignment alignment_;
};

} // namespace sorvel
