#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// The one contract of the keyed pieces (SorvelKeyedPiece.h, which runs it, and every piece on it):
// `setRows(records, keyOf, make, update)` shows one row per record, keyed by `keyOf` (the keys
// unique), in the records' order.
//  - A key that is new gets its row from `make(record)`, when the row is first needed (a lazy list
//    makes a row as it comes into view).
//  - A key that stays keeps its row: a reorder moves the row, and `update(row, record)` brings it
//    up to date through its setters. `update` may refuse (false) when the row cannot show what its
//    key holds now (a row of another kind under the same key): the row is made again by `make` in
//    its place. Without `update` a row that stays is kept as it is (its owner updates it, or it
//    shows only what its key names).
//  - A key that goes takes its row: hidden and deleted, never made again for another key.
// The keyboard in the list goes by one rule, decided in `setRows` from the old and the new keys,
// not from which hide, deletion, layout or read comes first:
//  - A row that stays (moved, updated) keeps the keyboard and its ring.
//  - When the row holding the keyboard goes, is made again, or its update takes the keyboard out of
//    it (turns off or hides the control holding it), the keyboard goes to the row now in its place
//    (the next row), else the one before, else the stop the owner names (`setEmptyStop`), ringed
//    when it was ringed or a sheet gone by a click handed it back there (unringed only where the
//    learner's own click put it). In a row it goes to the row's main control: its marked landing
//    (KeyboardConventions::markLanding), else the row itself when it is a control (a button the
//    row wide), else its first Tab stop. A row not made yet is made for it.
//  - A row that goes may name the key that comes in its place (`handOnTo(going, coming)` before
//    the `setRows` that makes the change: an editor and the folder it made): the keyboard on it
//    goes to that key's row, wherever it stands among the new keys.
//  - A control that keeps the keyboard while it is off (KeyboardConventions::keepKeyboardWhileOff)
//    keeps it through its row's update.
//  - The keyboard anywhere outside the list's rows is never moved.
//  - A row's control its owner turns off or hides between two changes goes by the same rule.
// A screen hands the piece its records, `make` and `update` and nothing more: it keeps no map of its
// row widgets and never picks a successor itself. The functions below are the rule's steps, which
// SorvelKeyedPiece runs in this order for every piece.
using MakeRow = std::function<QWidget*(qsizetype index)>;
using UpdateRow = std::function<bool(QWidget* row, qsizetype index)>;

namespace KeyedRows {

// The row holding the keyboard as a list's rows are about to change.
struct Holder {
    QString key;
    qsizetype index = -1; // among the old keys
    QPointer<QWidget> window;
    QPointer<QWidget> row;
    QPointer<QWidget> focus;
    bool ringed = false;
    // The focused control keeps the keyboard while it is off.
    bool waitsWhileOff = false;
    // How many times a keyed piece had handed the keyboard on when this was asked: a piece inside
    // the row (a row's own keyed box) that hands it on in the change moved it on purpose.
    quint64 handOnsBefore = 0;
};

// The row (a child of `container`) holding the keyboard now, if any; `indexOf` gives a row's place
// among `keys`, -1 for a child that is no row (a header).
std::optional<Holder> holderIn(QWidget* container, const QList<QString>& keys,
                               const std::function<qsizetype(const QWidget* row)>& indexOf);

// The row at a place among the new keys; with `make`, made first when it is not made yet.
using RowAt = std::function<QWidget*(qsizetype index, bool make)>;

// A key that goes and the key that comes in its place, for the next change of a list's rows.
struct InItsPlace {
    QString going;
    QString coming;
};

// Where the keyboard goes in a row: `mainControlOf` unless a piece says otherwise (a stack's page
// lands it as a page that opens).
using ControlIn = std::function<QWidget*(QWidget* row)>;

// After the rows changed, before the rows that went are hidden: the keyboard goes on from
// `holder` by the rule above. `oldKeys` are the keys `holder` was found among.
void handOn(const Holder& holder, const QList<QString>& oldKeys, const QList<QString>& newKeys, const RowAt& rowAt,
            QWidget* emptyStop, const std::optional<InItsPlace>& inItsPlace = std::nullopt, const ControlIn& controlIn = {});

// Where the keyboard goes when `going` (a row's control, or the row) goes outside a change of the
// rows, turned off or hidden by its owner: by the same rule, from the row it lies in, whose own main
// control comes first. None when `going` is no part of a row (the list going, or what is around it).
QWidget* successorIn(QWidget* container, QWidget* going, const QList<QString>& keys,
                     const std::function<qsizetype(const QWidget* row)>& indexOf, const RowAt& rowAt, QWidget* emptyStop,
                     const ControlIn& controlIn = {});
// Names that rule as the successor of what goes inside `container` (KeyboardConventions::setSuccessor);
// the rule returned ends with the list (its owner deletes it as it goes).
QObject* nameSuccessors(QWidget* container, std::function<QWidget*(QWidget* going)> successor);

// The key whose row stands in the place of `key`'s once the keys change from `oldKeys` to
// `newKeys`: itself when it stays, else the row now in its place, else the one before; none when no
// row is left. A list that draws its rows keeps the row the keyboard is on by it.
std::optional<QString> keyInPlaceOf(const QString& key, const QList<QString>& oldKeys, const QList<QString>& newKeys);

// Where the keyboard goes in `row`: its marked landing, else the row itself when it is a control,
// else its first Tab stop (a button of a run made one Tab stop counts); none when it has no control
// to take it.
QWidget* mainControlOf(QWidget* row);
// Each key's place in `keys`.
QHash<QString, qsizetype> placesOf(const QList<QString>& keys);
// The place in `keys` of each of `sought` (-1 for one not among them), read in one pass that ends
// once all are found: a lazy piece's few made rows are matched without a table of every key.
QHash<QString, qsizetype> placesAmong(const QList<QString>& keys, const QList<QString>& sought);
// How many keys the tables of places above have taken so far: a change of a long lazy list is held
// to the rows it made, counted, not timed.
qsizetype keysTabled();
// Whether `row` was hidden on purpose, by its `make` or its update (a row a search leaves out): a
// keyed piece leaves it hidden and gives it no room.
bool hiddenOnPurpose(const QWidget* row);
// Shows a row just made as it is placed, unless its `make` hid it.
void showMade(QWidget* row);

} // namespace KeyedRows

} // namespace sorvel
