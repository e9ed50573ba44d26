#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include "SorvelDesignSystem/Support/PageLayout.h"

namespace sorvel {

SorvelKeyedPiece::SorvelKeyedPiece(QWidget* rowsParent) : rowsParent_(rowsParent), watch_(std::make_unique<QObject>())
{
    // A row's control its owner turns off or hides between two changes of the rows hands the
    // keyboard on by the same rule.
    successorRule_ = KeyedRows::nameSuccessors(rowsParent_, [this](QWidget* going) { return successorOf(going); });
}

SorvelKeyedPiece::~SorvelKeyedPiece() { retireSuccessorRule(); }

void SorvelKeyedPiece::retireSuccessorRule()
{
    // The rule goes before the rows: deleted after it, they would ask it of a piece half gone.
    delete successorRule_;
}

std::optional<QString> SorvelKeyedPiece::keyOf(const QWidget* widget) const
{
    const qsizetype index = indexOfRow(widget);
    return index < 0 ? std::nullopt : std::optional(keys_[index]);
}

qsizetype SorvelKeyedPiece::indexOfRow(const QWidget* widget) const
{
    // The walk up stops at the piece: a widget outside it, or the piece itself, is in no row.
    if (!widget || widget == rowsParent_ || !rowsParent_->isAncestorOf(widget))
        return -1;
    const QWidget* row = widget;
    while (row && row->parentWidget() != rowsParent_)
        row = row->parentWidget();
    return row ? rows_.indexOf(const_cast<QWidget*>(row)) : -1;
}

qsizetype SorvelKeyedPiece::placeOf(const QString& key) const
{
    if (!placed_) {
        places_ = KeyedRows::placesOf(keys_);
        placed_ = true;
    }
    return places_.value(key, -1);
}

QWidget* SorvelKeyedPiece::makeRow(qsizetype index)
{
    QWidget* row = make_(index);
    row->setParent(rowsParent_);
    row->ensurePolished();
    rows_[index] = row;
    made_.insert(keys_[index], row);
    // A row deleted by another hand (a screen given to a stack, closed by its owner) is forgotten,
    // as if it had not been made yet.
    QObject::connect(row, &QObject::destroyed, watch_.get(), [this](QObject* gone) { forgetRow(gone); });
    return row;
}

void SorvelKeyedPiece::forgetRow(const QObject* gone)
{
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i] == gone) {
            rows_[i] = nullptr;
            made_.remove(keys_[i]);
        }
}

void SorvelKeyedPiece::discardRow(QWidget* row)
{
    QObject::disconnect(row, &QObject::destroyed, watch_.get(), nullptr);
    discardWidget(row);
}

void SorvelKeyedPiece::dropRow(qsizetype index)
{
    QWidget* row = std::exchange(rows_[index], nullptr);
    if (!row)
        return;
    made_.remove(keys_[index]);
    // It may be running a handler of its own (a control of it turned off, which moved the
    // keyboard and scrolled it far away).
    discardRow(row);
}

QWidget* SorvelKeyedPiece::rowAt(qsizetype index, bool make)
{
    if (index < 0 || index >= keys_.size())
        return nullptr;
    if (!rows_[index] && make && make_)
        KeyedRows::showMade(makeRow(index));
    return rows_[index];
}

void SorvelKeyedPiece::replaceRowsInPlace() { replaceRows(keys_, {}, {}); }

void SorvelKeyedPiece::replaceRows(QList<QString> keys, MakeAt make, UpdateAt update)
{
    aboutToChangeRows();
    const std::optional<KeyedRows::InItsPlace> inItsPlace = std::exchange(inItsPlace_, std::nullopt);
    // Where the keyboard is, before any row moves, changes or goes.
    const std::optional<KeyedRows::Holder> holder =
        KeyedRows::holderIn(rowsParent_, keys_, [this](const QWidget* row) { return indexOfRow(row); });
    const QList<QString> oldKeys = holder ? keys_ : QList<QString>();
    // The rows made before, by their new place: only the made rows' keys are sought among the new
    // ones (a lazy piece's few rows in view do not index its thousands of keys).
    Change change;
    change.from = QList<qsizetype>(keys.size(), -1);
    QList<QWidget*> rows(keys.size(), nullptr);
    if (!made_.isEmpty()) {
        const QHash<QString, qsizetype> places = KeyedRows::placesAmong(keys, made_.keys());
        for (qsizetype old = 0; old < rows_.size(); ++old) {
            QWidget* row = rows_[old];
            if (!row)
                continue;
            const qsizetype at = places.value(keys_[old], -1);
            if (at < 0) {
                change.gone.append(row);
                continue;
            }
            rows[at] = row;
            change.from[at] = old;
        }
    }
    keys_ = std::move(keys);
    rows_ = std::move(rows);
    placed_ = false;
    if (make)
        make_ = std::move(make);
    made_.clear();
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i])
            made_.insert(keys_[i], rows_[i]);
    // The rows that stay, brought up to date; one that cannot be is made again in its place.
    if (update)
        for (qsizetype i = 0; i < rows_.size(); ++i)
            if (QWidget* row = rows_[i]; row && !update(row, i)) {
                made_.remove(keys_[i]);
                change.gone.append(std::exchange(rows_[i], nullptr));
                change.remade.append(i);
            }
    placeRows(change);
    if (holder)
        KeyedRows::handOn(*holder, oldKeys, keys_, [this](qsizetype index, bool make) { return rowAt(index, make); }, emptyStop_,
                          inItsPlace, [this](QWidget* row) { return mainControlIn(row); });
    for (QWidget* row : std::as_const(change.gone))
        discardRow(row);
    rowsChanged();
}

QWidget* SorvelKeyedPiece::successorOf(QWidget* going)
{
    return KeyedRows::successorIn(
        rowsParent_, going, keys_, [this](const QWidget* row) { return indexOfRow(row); },
        [this](qsizetype index, bool make) { return rowAt(index, make); }, emptyStop_, [this](QWidget* row) { return mainControlIn(row); });
}

QWidget* SorvelKeyedPiece::mainControlIn(QWidget* row) const { return KeyedRows::mainControlOf(row); }

} // namespace sorvel
