#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedRows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

namespace sorvel {

namespace keyed_detail {

// The row type an update function takes as its first parameter.
template <class F>
struct RowOf : RowOf<decltype(&F::operator())> {};
template <class C, class R, class Row, class... Rest>
struct RowOf<R (C::*)(Row&, Rest...) const> {
    using type = Row;
};
template <class C, class R, class Row, class... Rest>
struct RowOf<R (C::*)(Row&, Rest...)> {
    using type = Row;
};

} // namespace keyed_detail

// What every keyed piece is (SorvelKeyedBox, SorvelKeyedLayer, SorvelLazyColumn and its tree,
// SorvelLazyRowList, SorvelKeyedStack, SorvelKeyedSlot): it holds the keys, the rows made for them,
// the stop for when no row is left and the key that comes in the place of one that goes, and on
// every change of its rows runs the keyed rows' sequence once (SorvelKeyedRows.h): who holds the
// keyboard, the rows made before matched to the new keys (kept and brought up to date, or made
// again), the rows placed, the keyboard handed on by the one rule, the rows that went discarded.
// A piece says only how it places its rows (`placeRows`), and a lazy one which it makes when.
//
// Its owner gives it the records themselves: `setRows(records, keyOf, make, update)` keys each by
// `keyOf(record)`, makes a new key's row by `make(record)` (when first needed: the piece keeps the
// records for that) and brings a kept row up to date by `update(row, record)`, typed as `make`
// returns it (a row of another type under the same key is made again, as is one `update` refuses
// by returning false). The owner keeps no copy of the records, no map of its rows and no key loop,
// and finds a row, typed, by `row<Row>(key)`.
class SorvelKeyedPiece {
public:
    SorvelKeyedPiece(const SorvelKeyedPiece&) = delete;
    SorvelKeyedPiece& operator=(const SorvelKeyedPiece&) = delete;
    virtual ~SorvelKeyedPiece();

    // One row per record, in the records' order, by the keyed rows' contract.
    template <std::ranges::input_range Records, class KeyOf, class Make, class Update>
        requires std::is_invocable_r_v<QString, KeyOf&, const std::ranges::range_value_t<Records>&>
                 && std::is_invocable_v<Make&, const std::ranges::range_value_t<Records>&>
    void setRows(const Records& records, KeyOf keyOf, Make make, Update update);
    // The same, a row that stays kept as it is (its owner updates it, or it shows only its key).
    template <std::ranges::input_range Records, class KeyOf, class Make>
        requires std::is_invocable_r_v<QString, KeyOf&, const std::ranges::range_value_t<Records>&>
                 && std::is_invocable_v<Make&, const std::ranges::range_value_t<Records>&>
    void setRows(const Records& records, KeyOf keyOf, Make make);
    // The update of a piece whose rows are of several types (a section of each kind): each of
    // `updates` takes the row as its own type and the record; a row goes to the one that takes its
    // type (what it returns, when it returns, says whether the row could be brought up to date),
    // and a row of a type none takes is kept as it is.
    template <class... Updates>
    static auto updateByType(Updates... updates)
    {
        return [updates...](QWidget& row, const auto& record) {
            bool taken = false;
            bool kept = true;
            const auto tryOne = [&](const auto& update) {
                using Row = typename keyed_detail::RowOf<std::remove_cvref_t<decltype(update)>>::type;
                if (taken)
                    return;
                if (auto* typed = dynamic_cast<Row*>(&row)) {
                    taken = true;
                    if constexpr (std::is_void_v<decltype(update(*typed, record))>)
                        update(*typed, record);
                    else
                        kept = bool(update(*typed, record));
                }
            };
            (tryOne(updates), ...);
            return kept;
        };
    }

    // A `keyOf` for records that may repeat a key (the same citation twice): each key is numbered
    // by how many records before it gave the same one ("<key>#0", "<key>#1"), so each repeat keeps
    // a row of its own. Made anew for each change of the rows.
    template <class KeyOf>
    static auto numberingRepeats(KeyOf keyOf)
    {
        return [keyOf = std::move(keyOf), seen = std::make_shared<QHash<QString, int>>()](const auto& record) -> QString {
            const QString key = keyOf(record);
            return key + u'#' + QString::number((*seen)[key]++);
        };
    }

    // A `keyOf` keying each record by its place ("0", "1", ...): a row shows whatever record comes
    // at its place (the lines of a card). Made anew for each change of the rows.
    static auto byPlace()
    {
        return [place = qsizetype(0)](const auto&) mutable -> QString { return QString::number(place++); };
    }

    // By place among the keys (unique): `make(index)`, `update(row, index)`. The front of the
    // callers not moved to the records yet.
    void setRows(QList<QString> keys, MakeRow make, UpdateRow update = {})
    {
        replaceRows(std::move(keys), std::move(make), std::move(update));
    }

    // Every row goes.
    void clearRows() { replaceRows({}, {}, {}); }

    // Where the keyboard goes when the row holding it goes and no row is left to take it.
    void setEmptyStop(QWidget* stop) { emptyStop_ = stop; }
    QWidget* emptyStop() const { return emptyStop_; }
    // The next change takes `going` away and `coming` stands in its place: the keyboard on
    // going's row goes to coming's (an editor and what it made), wherever it stands.
    void handOnTo(const QString& going, const QString& coming) { inItsPlace_ = KeyedRows::InItsPlace{going, coming}; }
    // Whether the next change has a key named to come in the place of one that goes.
    bool handsOnNext() const { return inItsPlace_.has_value(); }

    const QList<QString>& keys() const { return keys_; }
    // The made row of that key, if any; typed, none when it is no `Row`.
    QWidget* rowWidget(const QString& key) const { return made_.value(key); }
    template <class Row>
    Row* row(const QString& key) const
    {
        return dynamic_cast<Row*>(rowWidget(key));
    }
    // The key of the made row that is `widget` or holds it; none for a part of the piece that is
    // no row (its header, the piece itself).
    std::optional<QString> keyOf(const QWidget* widget) const;
    qsizetype madeCount() const { return made_.size(); }

protected:
    using MakeAt = std::function<QWidget*(qsizetype index)>;
    using UpdateAt = std::function<bool(QWidget* row, qsizetype index)>;

    // `rowsParent` is the widget whose children the rows are (the piece, or its viewport).
    explicit SorvelKeyedPiece(QWidget* rowsParent);

    // What a change did, for the piece to place its rows: `rows()` holds the rows kept, by their
    // new place, none where a row is to be made; `from` gives each kept row's old place (-1 for a
    // row to make), `remade` the places whose row was made before and is made again, `gone` the
    // rows that went (hidden and discarded once the keyboard has left them).
    struct Change {
        QList<qsizetype> from;
        QList<qsizetype> remade;
        QList<QWidget*> gone;
    };
    // Places the rows after a change: makes those it shows now (`makeRow`) and puts each where it
    // goes. A lazy piece makes the others later, as they come into view.
    virtual void placeRows(const Change& change) = 0;
    // The row at `index`, made now by `makeRow` with `make` when it is not made yet (a lazy piece
    // places it where it stands, out of view); none, or only a made one, for a piece that makes
    // no row but those it shows (a stack's pages).
    virtual QWidget* rowAt(qsizetype index, bool make);
    // Where the keyboard goes when `going` (a row, or a control of one) goes between two changes of
    // the rows: by the rule, from the row it lies in.
    virtual QWidget* successorOf(QWidget* going);
    // Where the keyboard goes in a row the rule hands it to: its main control (KeyedRows::mainControlOf).
    virtual QWidget* mainControlIn(QWidget* row) const;
    // Before and after a change of the rows (a lazy piece keeps its place scrolled to across it).
    virtual void aboutToChangeRows() {}
    virtual void rowsChanged() {}

    // Shows these keys (unique) by the contract: a new key's row from `make(index)`, a kept one
    // brought up to date by `update(row, index)`. Without `make` the piece's own stays (a stack
    // showing another page of the same keys).
    void replaceRows(QList<QString> keys, MakeAt make, UpdateAt update);
    // Runs the sequence for the same keys and rows, the piece placing them anew (a stack's
    // current page changed): the keyboard on a row that no longer shows goes on by the rule.
    void replaceRowsInPlace();

    QWidget* rowsParent() const { return rowsParent_; }
    // The made rows by place, none where a row is not made.
    const QList<QWidget*>& rowsByPlace() const { return rows_; }
    QWidget* madeRow(qsizetype index) const { return rows_[index]; }
    // Makes the row at `index` (a child of `rowsParent()`, polished, not shown yet).
    QWidget* makeRow(qsizetype index);
    // Drops the made row at `index`, far from view (a lazy list's): discarded, made again when
    // it is needed.
    void dropRow(qsizetype index);
    // The place of the made row `row` is or lies in (-1 for none), and of a key.
    qsizetype indexOfRow(const QWidget* row) const;
    qsizetype placeOf(const QString& key) const;
    // The same for one key sought once after a change: the keys are read, not tabled (a long lazy
    // piece's change is paid for by the rows it made).
    qsizetype findPlaceOf(const QString& key) const { return placed_ ? places_.value(key, -1) : keys_.indexOf(key); }
    // Ends the piece's rule for where the keyboard goes (a piece about to go calls it first).
    void retireSuccessorRule();

private:
    void forgetRow(const QObject* gone);
    // Hidden and deleted later, no longer watched.
    void discardRow(QWidget* row);

    QWidget* rowsParent_;
    QList<QString> keys_;
    QList<QWidget*> rows_;
    QHash<QString, QWidget*> made_;
    // Each key's place, hashed when first asked after the keys changed.
    mutable QHash<QString, qsizetype> places_;
    mutable bool placed_ = false;
    MakeAt make_;
    QPointer<QWidget> emptyStop_;
    std::optional<KeyedRows::InItsPlace> inItsPlace_;
    QPointer<QObject> successorRule_;
    // The context of the watch on each made row's deletion: it goes with the piece, before the
    // rows do (they are the piece's children).
    std::unique_ptr<QObject> watch_;
};

template <std::ranges::input_range Records, class KeyOf, class Make, class Update>
    requires std::is_invocable_r_v<QString, KeyOf&, const std::ranges::range_value_t<Records>&>
             && std::is_invocable_v<Make&, const std::ranges::range_value_t<Records>&>
void SorvelKeyedPiece::setRows(const Records& records, KeyOf keyOf, Make make, Update update)
{
    using Record = std::ranges::range_value_t<Records>;
    using Row = std::remove_pointer_t<std::invoke_result_t<Make&, const Record&>>;
    static_assert(std::is_base_of_v<QWidget, Row>, "make returns the row it made");
    static_assert(std::is_invocable_v<Update&, Row&, const Record&>, "update takes the row as make returns it, and its record");
    // A key built by `+` is a QStringBuilder, which may point at what keyOf made and let go.
    static_assert(std::is_same_v<std::invoke_result_t<KeyOf&, const Record&>, QString>, "keyOf returns a QString (write -> QString)");
    // The records are kept for the rows made later (a lazy piece makes them as they come into view).
    auto kept = std::make_shared<std::vector<Record>>(std::ranges::begin(records), std::ranges::end(records));
    QList<QString> keys;
    keys.reserve(qsizetype(kept->size()));
    for (const Record& record : *kept)
        keys.append(keyOf(record));
    replaceRows(
        std::move(keys), [kept, make = std::move(make)](qsizetype index) mutable -> QWidget* { return make((*kept)[size_t(index)]); },
        [kept, update = std::move(update)](QWidget* widget, qsizetype index) mutable {
            // A row of another type under the same key cannot show this record: made again.
            Row* row = dynamic_cast<Row*>(widget);
            if (!row)
                return false;
            if constexpr (std::is_void_v<std::invoke_result_t<Update&, Row&, const Record&>>) {
                update(*row, (*kept)[size_t(index)]);
                return true;
            } else {
                return bool(update(*row, (*kept)[size_t(index)]));
            }
        });
}

template <std::ranges::input_range Records, class KeyOf, class Make>
    requires std::is_invocable_r_v<QString, KeyOf&, const std::ranges::range_value_t<Records>&>
             && std::is_invocable_v<Make&, const std::ranges::range_value_t<Records>&>
void SorvelKeyedPiece::setRows(const Records& records, KeyOf keyOf, Make make)
{
    using Record = std::ranges::range_value_t<Records>;
    using Row = std::remove_pointer_t<std::invoke_result_t<Make&, const Record&>>;
    setRows(records, std::move(keyOf), std::move(make), [](Row&, const Record&) {});
}

} // namespace sorvel
