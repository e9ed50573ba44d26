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
    QWidget* focus = window()->focusWidget();
    pageWithTheKeyboard_ = page && focus && (page == focus || page->isAncestorOf(focus)) ? page : nullptr;
    shownBefore_ = current_;
    focusBefore_ = focus;
}

void SorvelKeyedStack::rowsChanged()
{
    // The keyboard came to another page, which lands it as a page that opens: on its landing, or
    // held for the landing its read brings (not while a control of its own turned off waits for it).
    QWidget* page = currentPage();
    QWidget* focus = window()->focusWidget();
    const QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus);
    const QPointer<QWidget> before = std::exchange(pageWithTheKeyboard_, nullptr);
    // Gone back to its opener, the keyboard stays there.
    if (const QPointer<QWidget> opener = std::exchange(returningTo_, nullptr); opener && focus == opener.data())
        return;
    const bool inThePage = focus && page && (focus == page || page->isAncestorOf(focus));
    const bool leftThePage = !focus || focus == emptyStop();
    if (before && page && page->isVisible() && !(waiting && page->isAncestorOf(waiting))
        && (page != before ? inThePage || leftThePage : leftThePage)) {
        KeyboardConventions::landIn(page);
        // Put there by the program, also after the click that showed the page: ringed, so the
        // learner sees where it went.
        if (QWidget* now = window()->focusWidget(); page != before && now && now != page && page->isAncestorOf(now))
            KeyboardConventions::giveKeyboardWithRing(now);
    }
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
    if (showsLast_ && shownBefore_ && current_ != shownBefore_) {
        if (placeOf(*shownBefore_) >= 0) {
            // Pushed over the page shown before: the control of it that had the keyboard opened it.
            // A control: a place the keyboard is parked on while its control is off, or a page
            // holding it for its landing, opened nothing.
            const QWidget* under = rowWidget(*shownBefore_);
            if (current_ && under && focusBefore_ && (under == focusBefore_ || under->isAncestorOf(focusBefore_))
                && (focusBefore_->focusPolicy() & Qt::TabFocus) && !KeyboardConventions::controlWaitingForTheKeyboardAt(focusBefore_))
                openers_.insert(*current_, focusBefore_);
        } else {
            // The page shown went: its opener takes the keyboard back, if it is in the page now shown.
            returningTo_ = openers_.value(*shownBefore_);
        }
    }
    for (auto it = openers_.begin(); it != openers_.end();)
        it = placeOf(it.key()) < 0 || !it.value() ? openers_.erase(it) : std::next(it);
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

QWidget* SorvelKeyedStack::mainControlIn(QWidget* row) const
{
    // The opener of the page that went, in the page now shown, when it can take the keyboard.
    if (QWidget* opener = returningTo_.data(); opener && row && (row == opener || row->isAncestorOf(opener)) && opener->isVisible()
                                               && opener->isEnabled() && opener->focusPolicy() != Qt::NoFocus)
        return opener;
    return SorvelKeyedPiece::mainControlIn(row);
}

QWidget* SorvelKeyedStack::rowAt(qsizetype index, bool make)
{
    // Only the page shown may take the keyboard: a hidden page is never made to find where it goes.
    return make && current_ && placeOf(*current_) == index ? rowWidget(*current_) : madeRow(index);
}

} // namespace sorvel

#include "moc_SorvelKeyedStack.cpp"
