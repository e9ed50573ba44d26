#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QWidget>
#include <optional>

namespace sorvel {

// One replaceable part keyed by what it shows (a task's Start control by its state, an error box
// by its error): a keyed piece (SorvelKeyedPiece.h) of at most one row. A part whose key stays is
// kept and brought up to date; one whose key changes is replaced, and the keyboard on it goes to
// the part in its place (its main control), ringed as it was, else to the stop the owner names.
class SorvelKeyedSlot : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelKeyedSlot(QWidget* parent = nullptr);

    // Shows the part of `record`, keyed by `keyOf(record)`: made by `make(record)` when its key is
    // new, brought up to date by `update(part, record)` while it stays; none empties the slot.
    template <class Record, class KeyOf, class Make, class Update>
    void setPart(const std::optional<Record>& record, KeyOf keyOf, Make make, Update update)
    {
        setRows(record ? QList<Record>{*record} : QList<Record>{}, std::move(keyOf), std::move(make), std::move(update));
    }
    template <class Record, class KeyOf, class Make>
    void setPart(const std::optional<Record>& record, KeyOf keyOf, Make make)
    {
        setRows(record ? QList<Record>{*record} : QList<Record>{}, std::move(keyOf), std::move(make));
    }
    void clear() { clearRows(); }
    QWidget* part() const { return rowsByPlace().isEmpty() ? nullptr : rowsByPlace().first(); }
    template <class Part>
    Part* part() const
    {
        return dynamic_cast<Part*>(part());
    }

protected:
    void placeRows(const Change& change) override;
};

} // namespace sorvel
