#include "SorvelDesignSystem/Lists/SorvelKeyedLayer.h"

#include "SorvelDesignSystem/Support/PageLayout.h"

namespace sorvel {

SorvelKeyedLayer::SorvelKeyedLayer(QWidget* parent) : QWidget(parent)
{
    // A row's control its owner turns off or hides outside a change of the rows hands the keyboard
    // on by the same rule.
    successorRule_ = KeyedRows::nameSuccessors(this, [this](QWidget* going) {
        return KeyedRows::successorIn(
            this, going, keys_, [this](const QWidget* row) { return rows_.indexOf(const_cast<QWidget*>(row)); },
            [this](qsizetype index, bool) { return rows_[index]; }, emptyStop_);
    });
}

// The rule goes first: the rows, deleted after, would ask it of keys gone.
SorvelKeyedLayer::~SorvelKeyedLayer() { delete successorRule_; }

void SorvelKeyedLayer::setRows(QList<QString> keys, MakeRow make, UpdateRow update)
{
    const std::optional<KeyedRows::InItsPlace> inItsPlace = std::exchange(inItsPlace_, std::nullopt);
    // Where the keyboard is, before any row moves, changes or goes.
    const std::optional<KeyedRows::Holder> holder = KeyedRows::holderIn(
        this, keys_, [this](const QWidget* row) { return rows_.indexOf(const_cast<QWidget*>(row)); });
    const QList<QString> oldKeys = std::exchange(keys_, std::move(keys));
    auto [rows, gone] = KeyedRows::matchRows(keys_, std::exchange(made_, {}), update);
    QList<QWidget*> fresh;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i]) {
            fresh.append(rows[i] = make(i));
            rows[i]->setParent(this);
        }
    // Later rows lie over earlier ones, as they are drawn.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        made_.insert(keys_[i], rows[i]);
        rows[i]->raise();
    }
    rows_ = std::move(rows);
    for (QWidget* row : std::as_const(fresh))
        KeyedRows::showMade(row);
    if (holder)
        KeyedRows::handOn(*holder, oldKeys, keys_, [this](qsizetype index, bool) { return rows_[index]; }, emptyStop_, inItsPlace);
    for (QWidget* row : std::as_const(gone))
        discardWidget(row);
}

} // namespace sorvel

#include "moc_SorvelKeyedLayer.cpp"
