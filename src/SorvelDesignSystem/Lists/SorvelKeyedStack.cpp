#include "SorvelDesignSystem/Lists/SorvelKeyedStack.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QVBoxLayout>

namespace sorvel {

SorvelKeyedStack::SorvelKeyedStack(QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void SorvelKeyedStack::setShowsLast(bool shows)
{
    showsLast_ = shows;
    if (shows && !keys().isEmpty() && current_ != keys().last())
        replaceRowsInPlace();
}

void SorvelKeyedStack::setCurrentKey(const std::optional<QString>& key)
{
    if (current_ == key || (key && placeOf(*key) < 0))
        return;
    current_ = key;
    replaceRowsInPlace();
}

QWidget* SorvelKeyedStack::ensurePage(const QString& key)
{
    const qsizetype index = placeOf(key);
    if (index < 0)
        return nullptr;
    if (QWidget* page = madeRow(index))
        return page;
    QWidget* page = makeRow(index);
    page->hide();
    putAway_.insert(page);
    layout_->addWidget(page);
    return page;
}

void SorvelKeyedStack::aboutToChangeRows()
{
    keysBefore_ = keys();
    QWidget* page = currentPage();
    const QWidget* focus = window()->focusWidget();
    pageWithTheKeyboard_ = page && focus && (page == focus || page->isAncestorOf(focus)) ? page : nullptr;
}

void SorvelKeyedStack::rowsChanged()
{
    // The keyboard came to another page, which lands it as a page that opens: on its landing, or
    // held for the landing its read brings (not while a control of its own turned off waits for it).
    QWidget* page = currentPage();
    QWidget* focus = window()->focusWidget();
    const QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus);
    const QPointer<QWidget> before = std::exchange(pageWithTheKeyboard_, nullptr);
    const bool inThePage = focus && (focus == page || page->isAncestorOf(focus));
    const bool leftThePage = !focus || focus == emptyStop();
    if (before && page && page->isVisible() && !(waiting && page->isAncestorOf(waiting))
        && (page != before ? inThePage || leftThePage : leftThePage))
        KeyboardConventions::landIn(page);
}

void SorvelKeyedStack::placeRows(const Change& change)
{
    for (QWidget* page : change.gone) {
        putAway_.remove(page);
        layout_->removeWidget(page);
    }
    const std::optional<QString> was = current_;
    if (keys().isEmpty())
        current_.reset();
    else if (showsLast_)
        current_ = keys().last();
    else if (current_ && placeOf(*current_) < 0)
        current_ = KeyedRows::keyInPlaceOf(*current_, keysBefore_, keys());
    keysBefore_.clear();
    QWidget* page = current_ ? ensurePage(*current_) : nullptr;
    // The one shown first, then the one before it put away: the keyboard on it goes on by the
    // rule once the pages are placed.
    if (page) {
        putAway_.remove(page);
        page->show();
    }
    for (QWidget* other : rowsByPlace())
        if (other && other != page && !other->isHidden()) {
            other->hide();
            putAway_.insert(other);
        }
    if (current_ && was != current_)
        emit currentChanged(*current_);
}

QWidget* SorvelKeyedStack::successorOf(QWidget* going)
{
    // What goes inside a page is the page's own to hand on (its landing, its areas' successors);
    // only a page that goes as a whole is the stack's.
    return placeOf(keyOf(going).value_or(QString())) >= 0 && rowWidget(*keyOf(going)) == going ? SorvelKeyedPiece::successorOf(going)
                                                                                                : nullptr;
}

QWidget* SorvelKeyedStack::rowAt(qsizetype index, bool make)
{
    // Only the page shown may take the keyboard: a hidden page is never made to find where it goes.
    return make && current_ && placeOf(*current_) == index ? rowWidget(*current_) : madeRow(index);
}

} // namespace sorvel

#include "moc_SorvelKeyedStack.cpp"
