#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"

#include "SorvelDesignSystem/Support/PageLayout.h"

#include <QBoxLayout>

namespace sorvel {

SorvelKeyedBox::SorvelKeyedBox(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
{
    if (orientation == Qt::Vertical)
        layout_ = new QVBoxLayout(this);
    else
        layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // A row's control its owner turns off or hides outside a change of the rows hands the keyboard
    // on by the same rule.
    successorRule_ = KeyedRows::nameSuccessors(this, [this](QWidget* going) {
        return KeyedRows::successorIn(
            this, going, keys_, [this](const QWidget* row) { return rows_.indexOf(const_cast<QWidget*>(row)); },
            [this](qsizetype index, bool) { return rows_[index]; }, emptyStop_);
    });
}

// The rule goes first: the rows, deleted after, would ask it of keys gone.
SorvelKeyedBox::~SorvelKeyedBox() { delete successorRule_; }

void SorvelKeyedBox::setSpacing(int spacing) { layout_->setSpacing(spacing); }

void SorvelKeyedBox::setRowPlacement(int stretch, Qt::Alignment alignment)
{
    stretch_ = stretch;
    alignment_ = alignment;
    for (QWidget* row : std::as_const(rows_)) {
        layout_->setStretchFactor(row, stretch_);
        layout_->setAlignment(row, alignment_);
    }
}

void SorvelKeyedBox::setRows(QList<QString> keys, MakeRow make, UpdateRow update)
{
    const std::optional<KeyedRows::InItsPlace> inItsPlace = std::exchange(inItsPlace_, std::nullopt);
    // Where the keyboard is, before any row moves, changes or goes.
    const std::optional<KeyedRows::Holder> holder = KeyedRows::holderIn(
        this, keys_, [this](const QWidget* row) { return rows_.indexOf(const_cast<QWidget*>(row)); });
    const QList<QString> oldKeys = std::exchange(keys_, std::move(keys));
    // The rows that go: out of the layout now, hidden once the keyboard has left them.
    auto [rows, gone] = KeyedRows::matchRows(keys_, std::exchange(made_, {}), update);
    for (QWidget* row : std::as_const(gone))
        layout_->removeWidget(row);
    QList<QWidget*> fresh;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i])
            fresh.append(rows[i] = make(i));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        made_.insert(keys_[i], rows[i]);
        if (layout_->indexOf(rows[i]) == int(i))
            continue;
        layout_->removeWidget(rows[i]);
        layout_->insertWidget(int(i), rows[i], stretch_, alignment_);
    }
    rows_ = std::move(rows);
    // Shown now, as the layout would a turn later, so the keyboard can go to a new row at once.
    for (QWidget* row : std::as_const(fresh))
        KeyedRows::showMade(row);
    if (holder)
        KeyedRows::handOn(*holder, oldKeys, keys_, [this](qsizetype index, bool) { return rows_[index]; }, emptyStop_, inItsPlace);
    for (QWidget* row : std::as_const(gone))
        discardWidget(row);
}

} // namespace sorvel

#include "moc_SorvelKeyedBox.cpp"
