#include "SorvelDesignSystem/Support/FitLayout.h"

#include <QWidget>

namespace sorvel {

FitLayout::FitLayout(Kind kind, QWidget* parent) : QLayout(parent), kind_(kind)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

FitLayout::~FitLayout()
{
    while (!items_.isEmpty())
        delete items_.takeFirst();
}

void FitLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FitLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FitLayout::itemHeight(QLayoutItem* item, int width) const
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

bool FitLayout::fits(int contentWidth) const
{
    if (items_.isEmpty())
        return true;
    if (kind_ == Kind::equalColumns) {
        int widest = 0;
        for (QLayoutItem* item : items_)
            widest = std::max(widest, item->sizeHint().width());
        return widest * int(items_.size()) <= contentWidth;
    }
    int total = spacing() * int(items_.size() - 1);
    for (QLayoutItem* item : items_)
        total += item->sizeHint().width();
    return total <= contentWidth;
}

int FitLayout::contentHeight(int contentWidth) const
{
    if (items_.isEmpty())
        return 0;
    if (fits(contentWidth)) {
        int tallest = 0;
        if (kind_ == Kind::equalColumns) {
            const int column = contentWidth / int(items_.size());
            for (QLayoutItem* item : items_)
                tallest = std::max(tallest, itemHeight(item, column));
        } else {
            for (qsizetype i = 0; i < items_.size(); ++i) {
                const bool last = i == items_.size() - 1 && items_.size() > 1;
                tallest = std::max(tallest, itemHeight(items_[i], items_[i]->sizeHint().width()) - (last ? 2 * overhang_ : 0));
            }
        }
        return tallest;
    }
    int total = 0;
    for (QLayoutItem* item : items_)
        total += itemHeight(item, kind_ == Kind::equalColumns ? contentWidth : std::min(contentWidth, item->sizeHint().width()));
    return total;
}

QSize FitLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    int width = 0;
    if (kind_ == Kind::equalColumns) {
        for (QLayoutItem* item : items_)
            width = std::max(width, item->sizeHint().width());
        width *= int(items_.size());
    } else {
        for (QLayoutItem* item : items_)
            width += item->sizeHint().width();
        width += spacing() * std::max(0, int(items_.size()) - 1);
    }
    return {width + m.left() + m.right(), contentHeight(width) + m.top() + m.bottom()};
}

QSize FitLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    int width = 0;
    for (QLayoutItem* item : items_)
        width = std::max(width, item->minimumSize().width());
    // The height a width really gives comes from heightForWidth; the minimum is that of one row,
    // so a parent never reserves the stacked height for a layout that is shown as a row.
    return {width + m.left() + m.right(), sizeHint().height()};
}

int FitLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return contentHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

void FitLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    row_ = fits(area.width());
    if (items_.isEmpty())
        return;
    const int n = int(items_.size());
    if (row_ && kind_ == Kind::equalColumns) {
        // Columns are cut from the exact width so together they cover it without a gap.
        for (int i = 0; i < n; ++i) {
            const int left = area.left() + area.width() * i / n;
            const int right = area.left() + area.width() * (i + 1) / n;
            items_[i]->setGeometry(QRect(left, area.top(), right - left, area.height()));
        }
        return;
    }
    if (row_) {
        const int height = area.height();
        for (int i = 0; i < n; ++i) {
            QLayoutItem* item = items_[i];
            const QSize hint = item->sizeHint();
            const bool last = i == n - 1 && n > 1;
            const int width = std::min(hint.width(), area.width());
            // What may overhang the row keeps its height, up to the overhang above and below, and
            // is centred on the row's line: given the line's height instead, a taller control in it
            // (a 44-point button) kept its size from the line's top, its middle below the line's
            // and its lower part over what lies under the row. Qt draws no part of a child outside
            // its parent: what overhangs is clipped, the parts centred on the line are whole.
            const int itemH = last && overhang_ > 0 ? std::min(itemHeight(item, width), height + 2 * overhang_)
                                                    : itemHeight(item, width);
            const int x = last ? area.right() + 1 - width : area.left();
            const int y = area.top() + (height - itemH) / 2;
            // Qt's own item would move a widget that starts above its parent down into it,
            // shortened: an overhanging one is placed itself.
            if (QWidget* widget = item->widget(); widget && y < 0)
                widget->setGeometry(x, y, width, itemH);
            else
                item->setGeometry(QRect(x, y, width, itemH));
        }
        return;
    }
    int y = area.top();
    for (QLayoutItem* item : items_) {
        const int width = kind_ == Kind::equalColumns ? area.width() : std::min(item->sizeHint().width(), area.width());
        const int height = itemHeight(item, width);
        item->setGeometry(QRect(area.left(), y, width, height));
        y += height;
    }
}

} // namespace sorvel
