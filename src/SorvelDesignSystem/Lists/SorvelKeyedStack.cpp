#include "SorvelDesignSystem/Lists/SorvelKeyedStack.h"

#include <QResizeEvent>

namespace sorvel {

SorvelKeyedStack::SorvelKeyedStack(QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this) {}

QSize SorvelKeyedStack::sizeHint() const
{
    const QWidget* page = currentPage();
    return page ? page->sizeHint() : QSize();
}

QSize SorvelKeyedStack::minimumSizeHint() const
{
    const QWidget* page = currentPage();
    return page ? page->minimumSizeHint() : QSize();
}

void SorvelKeyedStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* page = currentPage())
        page->setGeometry(rect());
}

void SorvelKeyedStack::setShowsLast(bool shows)
{
    showsLast_ = shows;
    if (shows && !keys().isEmpty() && current_ != keys().last())
        replaceRowsInPlace();
}

void SorvelKeyedStack::setCurrentKey(const QString& key)
{
    if (current_ == key || placeOf(key) < 0)
        return;
    current_ = key;
    replaceRowsInPlace();
}

void SorvelKeyedStack::aboutToChangeRows() { keysBefore_ = keys(); }

void SorvelKeyedStack::placeRows(const Change& change)
{
    for (QWidget* page : change.gone)
        putAway_.remove(page);
    const std::optional<QString> was = current_;
    if (keys().isEmpty())
        current_.reset();
    else if (showsLast_ || !current_)
        current_ = keys().last();
    else if (placeOf(*current_) < 0)
        current_ = KeyedRows::keyInPlaceOf(*current_, keysBefore_, keys());
    keysBefore_.clear();
    QWidget* page = current_ ? rowWidget(*current_) : nullptr;
    if (current_ && !page)
        page = makeRow(placeOf(*current_));
    // The one shown first, then the one before it put away: the keyboard on it goes on by the
    // rule once the pages are placed.
    if (page) {
        page->setGeometry(rect());
        if (putAway_.remove(page))
            page->show();
        else
            KeyedRows::showMade(page);
    }
    for (QWidget* other : madeRows())
        if (other && other != page && !other->isHidden()) {
            other->hide();
            putAway_.insert(other);
        }
    updateGeometry();
    if (current_ && was != current_)
        emit currentChanged(*current_);
}

QWidget* SorvelKeyedStack::rowAt(qsizetype index, bool make)
{
    // Only the page shown may take the keyboard: a hidden page is never made to find where it goes.
    return make && current_ && placeOf(*current_) == index ? rowWidget(*current_) : madeRow(index);
}

} // namespace sorvel

#include "moc_SorvelKeyedStack.cpp"
