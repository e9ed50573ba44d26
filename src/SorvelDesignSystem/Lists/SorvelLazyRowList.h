#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace sorvel {

// A scrolling column of rows keyed by text, with a header above them. Only the rows near the
// viewport exist: they are made on demand and dropped once scrolled far away, so a list of
// thousands of rows costs no more than a screenful. A row is a widget, or for lists of thousands a
// PaintedRow the list draws itself (a row painter: no widget per row, so a search that brings twenty
// rows on screen lays out twenty texts and nothing more). Heights of rows not yet made are
// estimated from those that were. The key of the row at the top is the scroll anchor: the place
// scrolled to stays with that row while rows come and go or come back in another order, heights are
// learnt and the header changes height, until the learner scrolls again; while a refresh leaves the
// anchor row out, the nearest row that stays holds what is on screen where it is. A keyed piece
// (SorvelKeyedPiece.h): widget rows keep the keyed rows' contract and their keyboard rule; the row
// holding the keyboard is kept while it is scrolled far away.
class SorvelLazyRowList : public QAbstractScrollArea, public SorvelKeyedPiece {
    Q_OBJECT
public:
    // One row drawn by the list, for the list's width.
    class PaintedRow {
    public:
        virtual ~PaintedRow() = default;
        virtual int heightForWidth(int width) const = 0;
        virtual void paint(QPainter& painter, const QRect& rect) const = 0;
    };

    using PaintedFactory = std::function<std::unique_ptr<PaintedRow>(qsizetype index)>;
    using PaintedReuse = std::function<bool(PaintedRow& row, qsizetype index)>;

    explicit SorvelLazyRowList(QWidget* parent = nullptr);
    ~SorvelLazyRowList() override;

    // Replaces the header (owned from then on).
    void setHeader(QWidget* header);
    QWidget* header() const { return header_; }
    // `setRows` (SorvelKeyedPiece) shows widget rows, made as they come into view, a made row
    // whose key stays brought up to date and kept with its height. `setPaintedRows` shows rows the
    // list paints: a made row whose key stays is kept when `reuse` brings it up to date; every
    // other made row goes.
    void setPaintedRows(QList<QString> keys, PaintedFactory factory, PaintedReuse reuse = {});
    // The row of that key while it is made.
    PaintedRow* paintedRow(const QString& key) const { return painted_.value(key); }
    template <class Row>
    Row* paintedRow(const QString& key) const
    {
        return dynamic_cast<Row*>(paintedRow(key));
    }
    // Whether the list draws its rows itself: then, taking Tab, it is their one stop.
    bool drawsRows() const { return drawsRows_; }
    // The row the keyboard is on among the rows the list draws (its owner moves it with the arrows);
    // none until one is set, or until rows come while the list holds the keyboard (then the top
    // one). When its key goes it moves to the row now in its place, else the one
    // before, by the keyed rows' rule; none once no row is left.
    const std::optional<QString>& currentKey() const { return currentKey_; }
    void setCurrentKey(std::optional<QString> key) { currentKey_ = std::move(key); }
    qsizetype liveRowCount() const { return drawsRows_ ? painted_.size() : madeCount(); }
    // The keys of the made rows around the viewport, in list order.
    QList<QString> liveKeys() const { return keys().mid(liveBegin_, liveEnd_ - liveBegin_); }
    // Where the row of that key is in the viewport; empty while it is not made.
    QRect rowRect(const QString& key) const;
    std::optional<QString> topKey() const;
    // Brings the row of that key to the top; nothing for an unknown key.
    void scrollToKey(const QString& key);
    void relayout();

signals:
    void topKeyChanged(const std::optional<QString>& key);

protected:
    // Draws a made painted row: by default the row itself.
    virtual void paintRow(QPainter& painter, const QString& key, const PaintedRow& row, const QRect& rect) const;
    // After every layout, with the made rows in place.
    virtual void rowsLaidOut() {}
    // The index of the made row at that point of the viewport.
    std::optional<qsizetype> madeRowAt(const QPoint& point) const;
    // Scrolls the least that shows the row at `index` whole.
    void bringIntoView(qsizetype index);
    // Scrolls the least that shows that control of a row or the header whole.
    void bringControlIntoView(QWidget* control);

    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

    void placeRows(const Change& change) override;
    // The made row at `index`, made now (away from the viewport) when it is not yet.
    QWidget* rowAt(qsizetype index, bool make) override;
    void aboutToChangeRows() override;
    void rowsChanged() override;

private:
    // Whether the row at `index` is made (a widget, or a row the list draws), and drops it.
    bool isMade(qsizetype index) const;
    void dropMade(qsizetype index);
    // The index of the made row holding the keyboard, if any.
    std::optional<qsizetype> indexHoldingTheKeyboard() const;
    int rowTop(qsizetype index) const { return tops_[std::size_t(index)]; }
    std::optional<qsizetype> topIndex() const;
    // The index of the made row of that key, and the places of all made rows.
    std::optional<qsizetype> madeIndexOf(const QString& key) const;
    QList<qsizetype> madeIndexes() const;
    // Where the anchor row stands now, plus the offset scrolled into it (from the top when none).
    int anchoredValue() const;
    void rememberAnchor();
    void catchUpHeaderLayouts();
    int measure(QWidget* row, int width) const;
    int measure(qsizetype index, int width) const;
    void paintRows(QPaintEvent* event);
    void reportTop();
    void showScrollBarNow();

    QWidget* header_ = nullptr;
    // The rows the list draws, and their making: in use while `drawsRows_`; widget rows are the
    // piece's own.
    QHash<QString, PaintedRow*> painted_;
    PaintedFactory paintedFactory_;
    PaintedReuse paintedReuse_;
    bool drawsRows_ = false;
    bool paintedChange_ = false;
    QList<QString> keysBefore_;
    std::vector<int> heights_;
    std::vector<int> tops_;
    int estimate_ = 72;
    // The made rows are those of keys()[liveBegin_, liveEnd_), and those of outside_: made away
    // from the viewport, the one holding the keyboard (and, as it is handed on, the one it goes to).
    qsizetype liveBegin_ = 0;
    qsizetype liveEnd_ = 0;
    QList<qsizetype> outside_;
    std::optional<QString> reportedTop_;
    std::optional<QString> currentKey_;
    // The anchor row's key, and its index while keys_ holds it.
    std::optional<QString> anchorKey_;
    std::optional<qsizetype> anchorIndex_;
    int anchorOffset_ = 0;
    // The row holding the place while the anchor row is not among the rows, and where the place is
    // from its top.
    struct StandIn {
        qsizetype index = 0;
        int offset = 0;
    };
    std::optional<StandIn> standIn_;
    bool laying_ = false;
    bool rowsPaintedOnce_ = false;
};

} // namespace sorvel
