#pragma once

#include <QLayout>
#include <QList>

namespace sorvel {

// A row when the children fit side by side, else a vertical stack (judged on the width alone).
//  - equalColumns: n equal columns covering the width exactly, each child given its whole cell;
//    fits when n times the widest child's ideal width is not more than the width. Stacked, each
//    child takes the full width.
//  - spread: the first child at the leading edge, the last at the trailing edge, vertically
//    centred; the last may be taller than the row by `overhang` above and below without making
//    the row taller, and is then centred on the row's line (drawn clipped to the row). Stacked,
//    children keep their ideal widths at the leading edge.
class FitLayout : public QLayout {
public:
    enum class Kind { equalColumns, spread };

    explicit FitLayout(Kind kind, QWidget* parent = nullptr);
    ~FitLayout() override;

    void setOverhang(int overhang) { overhang_ = overhang; }
    // True when the children were last laid out in a row.
    bool isRow() const { return row_; }
    bool fits(int contentWidth) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;

private:
    int itemHeight(QLayoutItem* item, int width) const;
    int contentHeight(int contentWidth) const;

    Kind kind_;
    QList<QLayoutItem*> items_;
    int overhang_ = 0;
    bool row_ = true;
};

} // namespace sorvel
