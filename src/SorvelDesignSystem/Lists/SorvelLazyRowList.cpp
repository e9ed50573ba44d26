#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace sorvel {

namespace {

constexpr int padding = 24;

} // namespace

SorvelLazyRowList::SorvelLazyRowList(QWidget* parent) : QAbstractScrollArea(parent), SorvelKeyedPiece(viewport())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    // A list is often as tall as the window: drawn in one go, its bar's fills wait on Qt's pool.
    drawScrollBarInBands(verticalScrollBar());
    viewport()->setAutoFillBackground(false);
    // The rows are the list's own, not a scroll area's widget: the control the keyboard moves to
    // in one of them (by Tab, or given it by a screen) is brought into view here, as a scrolling
    // page does for its controls. A click lands where the learner already looks.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && viewport()->isAncestorOf(now) && QApplication::mouseButtons() == Qt::NoButton)
            bringControlIntoView(now);
    });
}

void SorvelLazyRowList::bringControlIntoView(QWidget* control)
{
    // The least scroll that shows the control whole, with room round it as far as the view has it.
    constexpr int room = 24;
    const QRect place(control->mapTo(viewport(), QPoint(0, 0)), control->size());
    const int height = viewport()->height();
    const int around = std::clamp((height - place.height()) / 2, 0, room);
    int by = 0;
    if (place.height() + 2 * around > height || place.top() - around < 0)
        by = place.top() - around;
    else if (place.bottom() + around >= height)
        by = place.bottom() + around - height + 1;
    if (by != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
}

// Widget rows go with the viewport; painted rows are the list's own.
SorvelLazyRowList::~SorvelLazyRowList()
{
    // The rule goes first: the rows, deleted after, would ask it of keys gone.
    retireSuccessorRule();
    qDeleteAll(painted_);
}

void SorvelLazyRowList::setHeader(QWidget* header)
{
    delete header_;
    header_ = header;
    if (header_) {
        header_->setParent(viewport());
        header_->show();
    }
    relayout();
}

void SorvelLazyRowList::setPaintedRows(QList<QString> keys, PaintedFactory factory, PaintedReuse reuse)
{
    // Rows that were widgets go first: a list draws its rows or holds widget rows, not both.
    if (!drawsRows_)
        for (qsizetype i = 0; i < this->keys().size(); ++i)
            dropRow(i);
    paintedFactory_ = std::move(factory);
    paintedReuse_ = std::move(reuse);
    paintedChange_ = true;
    replaceRows(std::move(keys), {}, {});
}

bool SorvelLazyRowList::isMade(qsizetype index) const
{
    return drawsRows_ ? painted_.contains(keys()[index]) : madeRow(index) != nullptr;
}

void SorvelLazyRowList::dropMade(qsizetype index)
{
    if (drawsRows_)
        delete painted_.take(keys()[index]);
    else
        dropRow(index);
}

std::optional<qsizetype> SorvelLazyRowList::indexHoldingTheKeyboard() const
{
    QWidget* focus = window()->focusWidget();
    // A control of a row turned off while it had the keyboard holds it while it waits for it.
    if (QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus); waiting && viewport()->isAncestorOf(waiting))
        focus = waiting;
    const qsizetype index = drawsRows_ ? -1 : indexOfRow(focus);
    return index < 0 ? std::nullopt : std::optional(index);
}

QWidget* SorvelLazyRowList::rowAt(qsizetype index, bool make)
{
    if (drawsRows_ || index < 0 || index >= keys().size())
        return nullptr;
    if (QWidget* row = madeRow(index); row || !make)
        return row;
    // Made away from the viewport, where its key stands, for the keyboard.
    QWidget* row = makeRow(index);
    const int width = std::max(1, viewport()->width() - 2 * padding);
    heights_[std::size_t(index)] = measure(index, width);
    row->setGeometry(padding, rowTop(index) - verticalScrollBar()->value(), width, heights_[std::size_t(index)]);
    KeyedRows::showMade(row);
    outside_.append(index);
    return row;
}

void SorvelLazyRowList::aboutToChangeRows() { keysBefore_ = keys(); }

void SorvelLazyRowList::placeRows(const Change& change)
{
    const bool painted = std::exchange(paintedChange_, false);
    const QList<QString>& keys = this->keys();
    std::vector<int> heights(std::size_t(keys.size()), estimate_);
    // The made rows by their new place; until the layout places them, they stand away from any viewport.
    QList<qsizetype> kept;
    if (painted) {
        // The rows drawn before, matched to the new keys: kept when `reuse` brings one up to date.
        QHash<QString, PaintedRow*> reused;
        if (drawsRows_ && paintedReuse_) {
            const QHash<QString, qsizetype> places = KeyedRows::placesAmong(keys, painted_.keys());
            for (qsizetype old : madeIndexes()) {
                const QString& key = keysBefore_[old];
                const qsizetype index = places.value(key, -1);
                if (PaintedRow* row = painted_.value(key); row && index >= 0 && paintedReuse_(*row, index)) {
                    heights[std::size_t(index)] = heights_[std::size_t(old)];
                    reused.insert(key, painted_.take(key));
                    kept.append(index);
                }
            }
        }
        qDeleteAll(painted_);
        painted_ = std::move(reused);
    } else {
        qDeleteAll(std::exchange(painted_, {}));
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (change.from[i] >= 0 && madeRow(i)) {
                heights[std::size_t(i)] = heights_[std::size_t(change.from[i])];
                kept.append(i);
            }
    }
    std::optional<qsizetype> anchorIndex;
    if (anchorKey_)
        if (const qsizetype at = keys.indexOf(*anchorKey_); at >= 0)
            anchorIndex = at;
    // The anchor row may be missing from one refresh (its section reloading, a row redrawn under
    // another key): the nearest row above it that stays, or else below it, holds the place until the
    // anchor comes back, so what is on screen stays where it is instead of the list jumping to the top.
    std::optional<StandIn> standIn;
    const std::optional<qsizetype> place = anchorIndex_ ? anchorIndex_ : standIn_ ? std::optional(standIn_->index) : std::nullopt;
    if (anchorKey_ && !anchorIndex && place && tops_.size() == std::size_t(keysBefore_.size()) + 1) {
        const int value = anchoredValue();
        const auto hold = [&](qsizetype old) {
            if (const qsizetype at = placeOf(keysBefore_[old]); at >= 0)
                standIn = StandIn{at, value - rowTop(old)};
            return bool(standIn);
        };
        // From the row holding the place now (a stand-in may stay) upwards, then below it.
        qsizetype old = *place;
        while (old >= 0 && !hold(old))
            --old;
        for (old = *place + 1; !standIn && old < keysBefore_.size(); ++old)
            hold(old);
    }
    liveBegin_ = liveEnd_ = 0;
    std::sort(kept.begin(), kept.end());
    outside_ = std::move(kept);
    if (currentKey_)
        currentKey_ = KeyedRows::keyInPlaceOf(*currentKey_, keysBefore_, keys);
    keysBefore_.clear();
    drawsRows_ = painted;
    anchorIndex_ = anchorIndex;
    standIn_ = standIn;
    heights_ = std::move(heights);
    relayout();
    // A list that draws its rows and holds the keyboard is on one of them: rows that come after it
    // took the keyboard (a read answering once the screen opened) put it on the row at the top,
    // where the learner was, not on the list as a whole.
    if (drawsRows_ && !currentKey_ && !keys.isEmpty() && hasFocus())
        currentKey_ = topKey().value_or(keys.first());
}

void SorvelLazyRowList::rowsChanged()
{
    // A row made away from the viewport for the keyboard has its height now.
    if (!outside_.isEmpty())
        relayout();
}

int SorvelLazyRowList::measure(QWidget* row, int width) const
{
    // A row hidden on purpose takes no room.
    if (KeyedRows::hiddenOnPurpose(row))
        return 0;
    const int forWidth = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    return std::max(1, forWidth > 0 ? forWidth : row->sizeHint().height());
}

int SorvelLazyRowList::measure(qsizetype index, int width) const
{
    if (drawsRows_)
        return std::max(1, painted_.value(keys()[index])->heightForWidth(width));
    return measure(madeRow(index), width);
}

void SorvelLazyRowList::relayout()
{
    if (laying_)
        return;
    laying_ = true;
    catchUpHeaderLayouts();
    const int width = std::max(1, viewport()->width() - 2 * padding);
    const int viewHeight = viewport()->height();
    const int headerHeight = header_ ? measure(header_, width) : 0;
    // Scrolled far away, the row holding the keyboard stays made.
    const std::optional<qsizetype> holding = indexHoldingTheKeyboard();
    const QList<QString>& keys = this->keys();
    for (int pass = 0; pass < 3; ++pass) {
        tops_.resize(keys.size() + 1);
        int y = padding + headerHeight;
        for (std::size_t i = 0; i < heights_.size(); ++i) {
            tops_[i] = y;
            y += heights_[i];
        }
        tops_[keys.size()] = y;
        const int total = y + padding;
        verticalScrollBar()->setPageStep(viewHeight);
        verticalScrollBar()->setRange(0, std::max(0, total - viewHeight));
        // The place scrolled to follows its row as rows and the header change height; a header
        // that is short for a moment cuts the range only until it is whole again.
        verticalScrollBar()->setValue(anchoredValue());
        const int scroll = verticalScrollBar()->value();
        // Rows are made for the viewport and a thin band around it, so the first paint pays for
        // little more than what it shows; rows already made stay up to half a viewport away, so
        // scrolling back and forth does not make them again.
        const int reach = viewHeight / 8;
        const int keep = viewHeight / 2;
        const int low = scroll - reach;
        const int high = scroll + viewHeight + reach;
        const int keepHigh = scroll + viewHeight + keep;
        const auto first = std::upper_bound(tops_.begin(), tops_.end() - 1, low) - tops_.begin();
        qsizetype begin = std::max<qsizetype>(0, first - 1);
        while (begin > 0 && isMade(begin - 1) && tops_[std::size_t(begin)] > scroll - keep)
            --begin;
        bool resized = false;
        int measuredSum = 0;
        int measuredCount = 0;
        qsizetype i = begin;
        // Each row is measured as it is made and the next one goes below its real height: an
        // estimate learnt from rows of another kind (a few short lines before the files came)
        // would make twice the rows that fit, only to drop them again.
        int bottom = tops_[std::size_t(begin)];
        for (; i < keys.size() && (bottom < high || (bottom < keepHigh && isMade(i))); ++i) {
            const bool made = !isMade(i);
            QWidget* widget = nullptr;
            if (made && drawsRows_)
                painted_.insert(keys[i], paintedFactory_(i).release());
            else if (made)
                widget = makeRow(i);
            const int height = measure(i, width);
            if (widget) {
                // Placed before it is shown, a new row lays itself out once, at the size it keeps.
                widget->setGeometry(padding, bottom - scroll, width, height);
                KeyedRows::showMade(widget);
            }
            if (height > 0) {
                measuredSum += height;
                ++measuredCount;
            }
            if (height != heights_[std::size_t(i)]) {
                heights_[std::size_t(i)] = height;
                resized = true;
            }
            bottom += height;
        }
        // The rows made outside the band go, but the one holding the keyboard.
        const QList<qsizetype> madeBefore = madeIndexes();
        outside_.clear();
        const auto keepOrDrop = [&](qsizetype index) {
            if (index >= begin && index < i)
                return;
            if (holding == index)
                outside_.append(index);
            else
                dropMade(index);
        };
        for (qsizetype at : madeBefore)
            keepOrDrop(at);
        liveBegin_ = begin;
        liveEnd_ = i;
        if (measuredCount > 0) {
            const int estimate = measuredSum / measuredCount;
            if (estimate != estimate_) {
                for (std::size_t row = 0; row < heights_.size(); ++row) {
                    const bool live = (qsizetype(row) >= liveBegin_ && qsizetype(row) < liveEnd_) || outside_.contains(qsizetype(row));
                    if (heights_[row] == estimate_ && !live)
                        heights_[row] = estimate;
                }
                estimate_ = estimate;
                resized = true;
            }
        }
        if (!resized)
            break;
    }
    const int scroll = verticalScrollBar()->value();
    if (header_)
        header_->setGeometry(padding, padding - scroll, width, headerHeight);
    if (!drawsRows_) {
        for (qsizetype i = liveBegin_; i < liveEnd_; ++i)
            if (QWidget* widget = madeRow(i))
                widget->setGeometry(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
        for (qsizetype i : std::as_const(outside_))
            if (QWidget* widget = madeRow(i))
                widget->setGeometry(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
    }
    laying_ = false;
    if (drawsRows_)
        viewport()->update();
    rowsLaidOut();
    showScrollBarNow();
    reportTop();
}

// A part deep in the header that changes size tells its parent on the next turn, which tells its own
// parent a turn later: measured meanwhile, the header is short (or tall) for a few turns, and so is
// the range, which moves the place and the rows under the pointer. The header's own pending
// layouts are run here, deepest first, so one pass carries a change up to the header; parts with
// nothing pending cost a look each, and the rest of the window waits for its turn. Before the rows'
// first paint nothing on screen can move, and that paint does not wait for them.
void SorvelLazyRowList::catchUpHeaderLayouts()
{
    if (!header_ || !rowsPaintedOnce_)
        return;
    const QList<QWidget*> parts = header_->findChildren<QWidget*>();
    for (auto part = parts.crbegin(); part != parts.crend(); ++part)
        QCoreApplication::sendPostedEvents(*part, QEvent::LayoutRequest);
}

// The scroll area shows or hides its scroll bar at its next layout request, which comes after the
// next paint: the rows would be painted at one width, then laid out and painted again at the
// other. Laying the scroll bar out now paints them once, at the width they keep.
void SorvelLazyRowList::showScrollBarNow()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool wanted = bar->maximum() > bar->minimum();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || wanted == bar->isVisibleTo(this) || !isVisible())
        return;
    // The narrower or wider viewport lays the rows out again, which may ask once more; Qt's own
    // layout request settles anything beyond that.
    static bool laying = false;
    if (laying)
        return;
    laying = true;
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    laying = false;
}

int SorvelLazyRowList::anchoredValue() const
{
    if (anchorIndex_)
        return rowTop(*anchorIndex_) + anchorOffset_;
    return standIn_ ? rowTop(standIn_->index) + standIn_->offset : anchorOffset_;
}

void SorvelLazyRowList::rememberAnchor()
{
    const int scroll = verticalScrollBar()->value();
    standIn_.reset();
    anchorIndex_ = topIndex();
    anchorKey_ = anchorIndex_ ? std::optional(keys()[*anchorIndex_]) : std::nullopt;
    anchorOffset_ = anchorIndex_ ? scroll - rowTop(*anchorIndex_) : scroll;
}

std::optional<qsizetype> SorvelLazyRowList::topIndex() const
{
    if (keys().isEmpty() || tops_.size() != std::size_t(keys().size()) + 1)
        return std::nullopt;
    const int scroll = verticalScrollBar()->value();
    if (scroll < tops_[0])
        return std::nullopt;
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, scroll) - tops_.begin();
    return std::clamp<qsizetype>(after - 1, 0, keys().size() - 1);
}

std::optional<QString> SorvelLazyRowList::topKey() const
{
    const std::optional<qsizetype> index = topIndex();
    return index ? std::optional(keys()[*index]) : std::nullopt;
}

void SorvelLazyRowList::scrollToKey(const QString& key)
{
    const qsizetype index = keys().indexOf(key);
    if (index < 0)
        return;
    anchorKey_ = key;
    anchorIndex_ = index;
    anchorOffset_ = 0;
    standIn_.reset();
    relayout();
}

QList<qsizetype> SorvelLazyRowList::madeIndexes() const
{
    QList<qsizetype> made;
    made.reserve(liveEnd_ - liveBegin_ + outside_.size());
    for (qsizetype i = liveBegin_; i < liveEnd_; ++i)
        made.append(i);
    for (qsizetype i : outside_)
        if (i < liveBegin_ || i >= liveEnd_)
            made.append(i);
    return made;
}

std::optional<qsizetype> SorvelLazyRowList::madeIndexOf(const QString& key) const
{
    // Sought among the made rows only: a long list is not indexed for the few in view.
    if (drawsRows_ ? !painted_.contains(key) : !rowWidget(key))
        return std::nullopt;
    for (qsizetype i : madeIndexes())
        if (keys()[i] == key)
            return i;
    return std::nullopt;
}

QRect SorvelLazyRowList::rowRect(const QString& key) const
{
    const std::optional<qsizetype> index = madeIndexOf(key);
    if (!index)
        return {};
    return QRect(padding, rowTop(*index) - verticalScrollBar()->value(), std::max(1, viewport()->width() - 2 * padding),
                 heights_[std::size_t(*index)]);
}

std::optional<qsizetype> SorvelLazyRowList::madeRowAt(const QPoint& point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    if (keys().isEmpty() || tops_.size() != std::size_t(keys().size()) + 1 || y < tops_[0] || y >= tops_[keys().size()])
        return std::nullopt;
    const qsizetype index = std::upper_bound(tops_.begin(), tops_.end() - 1, y) - tops_.begin() - 1;
    if (index < liveBegin_ || index >= liveEnd_)
        return std::nullopt;
    return index;
}

void SorvelLazyRowList::bringIntoView(qsizetype index)
{
    const int scroll = verticalScrollBar()->value();
    const int top = rowTop(index);
    const int bottom = top + heights_[std::size_t(index)];
    if (top < scroll)
        verticalScrollBar()->setValue(top);
    else if (bottom > scroll + viewport()->height())
        verticalScrollBar()->setValue(bottom - viewport()->height());
    relayout();
}

void SorvelLazyRowList::paintRow(QPainter& painter, const QString&, const PaintedRow& row, const QRect& rect) const
{
    row.paint(painter, rect);
}

void SorvelLazyRowList::paintRows(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int scroll = verticalScrollBar()->value();
    const int width = std::max(1, viewport()->width() - 2 * padding);
    for (qsizetype i = liveBegin_; i < liveEnd_; ++i) {
        const QString& key = keys()[i];
        const PaintedRow* row = painted_.value(key);
        const QRect rect(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
        if (row && rect.intersects(event->rect()))
            paintRow(painter, key, *row, rect);
    }
}

void SorvelLazyRowList::reportTop()
{
    const std::optional<QString> top = topKey();
    if (top == reportedTop_)
        return;
    reportedTop_ = top;
    emit topKeyChanged(top);
}

void SorvelLazyRowList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void SorvelLazyRowList::scrollContentsBy(int, int)
{
    // A scroll of the learner's (not one of the layout's own) moves the place that is kept.
    if (!laying_)
        rememberAnchor();
    relayout();
}

bool SorvelLazyRowList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    if (event->type() == QEvent::Paint && !keys().isEmpty())
        rowsPaintedOnce_ = true;
    if (event->type() == QEvent::Paint && drawsRows_) {
        paintRows(static_cast<QPaintEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace sorvel

#include "moc_SorvelLazyRowList.cpp"
