#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"

#include <QBoxLayout>

namespace sorvel {

SorvelKeyedBox::SorvelKeyedBox(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this)
{
    if (orientation == Qt::Vertical)
        layout_ = new QVBoxLayout(this);
    else
        layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

void SorvelKeyedBox::setSpacing(int spacing) { layout_->setSpacing(spacing); }

void SorvelKeyedBox::setRowPlacement(int stretch, Qt::Alignment alignment)
{
    stretch_ = stretch;
    alignment_ = alignment;
    for (QWidget* row : rows()) {
        layout_->setStretchFactor(row, stretch_);
        layout_->setAlignment(row, alignment_);
    }
}

void SorvelKeyedBox::placeRows(const Change& change)
{
    // The rows that go leave the layout now; they are hidden once the keyboard has left them.
    for (QWidget* row : change.gone)
        layout_->removeWidget(row);
    QList<QWidget*> fresh;
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (!madeRow(i))
            fresh.append(makeRow(i));
    for (qsizetype i = 0; i < keys().size(); ++i) {
        QWidget* row = madeRow(i);
        if (layout_->indexOf(row) == int(i))
            continue;
        layout_->removeWidget(row);
        layout_->insertWidget(int(i), row, stretch_, alignment_);
    }
    // Shown now, as the layout would a turn later, so the keyboard can go to a new row at once.
    for (QWidget* row : std::as_const(fresh))
        KeyedRows::showMade(row);
}

} // namespace sorvel

#include "moc_SorvelKeyedBox.cpp"
