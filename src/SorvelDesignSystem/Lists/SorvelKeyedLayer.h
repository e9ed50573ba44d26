#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedRows.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace sorvel {

// Keyed rows that their owner places itself, each where it belongs over what the layer covers
// (the marks over a figure): no layout, `make` and `update` set each row's geometry. Beside
// SorvelKeyedBox it keeps the keyed rows' contract and their keyboard rule (SorvelKeyedRows.h), so
// a row holding the keyboard stays across a change of what it shows, and a row that goes hands it
// to the row in its place. The layer itself takes no input: a click between its rows reaches what
// lies under it.
class SorvelKeyedLayer : public QWidget {
    Q_OBJECT
public:
    explicit SorvelKeyedLayer(QWidget* parent = nullptr);
    ~SorvelKeyedLayer() override;

    // Shows these keys (unique), a new key's row made by `make`, a row whose key stays brought up
    // to date by `update`, by the keyed rows' contract. A row whose key goes is hidden and deleted
    // later, since it may be running a handler of its own.
    void setRows(QList<QString> keys, MakeRow make, UpdateRow update = {});
    // Where the keyboard goes when the row holding it goes and no row is left to take it.
    void setEmptyStop(QWidget* stop) { emptyStop_ = stop; }
    // The next `setRows` takes `going` away and `coming` stands in its place.
    void handOnTo(const QString& going, const QString& coming) { inItsPlace_ = KeyedRows::InItsPlace{going, coming}; }
    const QList<QString>& keys() const { return keys_; }
    QWidget* rowWidget(const QString& key) const { return made_.value(key); }
    // The rows in key order.
    const QList<QWidget*>& rows() const { return rows_; }

private:
    QList<QString> keys_;
    QList<QWidget*> rows_;
    QHash<QString, QWidget*> made_;
    QPointer<QWidget> emptyStop_;
    std::optional<KeyedRows::InItsPlace> inItsPlace_;
    QPointer<QObject> successorRule_;
};

} // namespace sorvel
