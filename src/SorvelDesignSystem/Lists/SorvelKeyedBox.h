#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedRows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

// A short run of keyed rows laid out by a box layout, top to bottom or side by side from the
// start (a strip of entries): every row is made at once and stands as a widget added to a
// QBoxLayout would, with the stretch and alignment its owner gives every row. Beside the lazy
// lists, for the few rows of a card, a panel or a sheet, it keeps the keyed rows' contract and
// their keyboard rule (SorvelKeyedRows.h). A row that `make` hid stays hidden (a row a search
// leaves out, shown again by its update); the keyboard passes over hidden rows. A row group it
// lies in draws its dividers between its rows.
class SorvelKeyedBox : public QWidget {
    Q_OBJECT
public:
    explicit SorvelKeyedBox(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    ~SorvelKeyedBox() override;

    void setSpacing(int spacing);
    // How each row stands in the box: its stretch along it and its alignment across it.
    void setRowPlacement(int stretch, Qt::Alignment alignment);
    // Shows these keys (unique), a new key's row made by `make`, a row whose key stays brought up
    // to date by `update`, by the keyed rows' contract. A row whose key goes is hidden and deleted
    // later, since it may be running a handler of its own.
    void setRows(QList<QString> keys, MakeRow make, UpdateRow update = {});
    // Where the keyboard goes when the row holding it goes and no row is left to take it.
    void setEmptyStop(QWidget* stop) { emptyStop_ = stop; }
    // The next `setRows` takes `going` away and `coming` stands in its place: the keyboard on
    // going's row goes to coming's (an editor and what it made).
    void handOnTo(const QString& going, const QString& coming) { inItsPlace_ = KeyedRows::InItsPlace{going, coming}; }
    const QList<QString>& keys() const { return keys_; }
    QWidget* rowWidget(const QString& key) const { return made_.value(key); }
    // The rows in key order.
    const QList<QWidget*>& rows() const { return rows_; }

private:
    QBoxLayout* layout_;
    QList<QString> keys_;
    QList<QWidget*> rows_;
    QHash<QString, QWidget*> made_;
    int stretch_ = 0;
    Qt::Alignment alignment_;
    QPointer<QWidget> emptyStop_;
    std::optional<KeyedRows::InItsPlace> inItsPlace_;
    QPointer<QObject> successorRule_;
};

} // namespace sorvel
