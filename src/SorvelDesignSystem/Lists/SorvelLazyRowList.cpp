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

SorvelLazyRowList::SorvelLazyRowList(QWidget* parent) : QAbstractScrollArea(parent)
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
    // A row's control its owner turns off or hides outside a change of the rows hands the keyboard
    // on by the same rule.
    successorRule_ = KeyedRows::nameSuccessors(viewport(), [this](QWidget* going) {
        return painted_ ? nullptr
                        : KeyedRows::successorIn(
                            viewport(), going, keys_, [this](const QWidget* row) { return indexOfRow(row); },
                            [this](qsizetype index, bool make) { return rowAt(index, make); }, emptyStop_);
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
    delete successorRule_;
    for (const Made& row : std::as_const(live_))
        delete row.painted;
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

void SorvelLazyRowList::setRows(QList<QString> keys, MakeRow make, UpdateRow update)
{
    // Without an update, a row that stays is kept as it is.
    Refresh refresh = [update = std::move(update)](const Made& row, qsizetype index) {
        return row.widget && (!update || update(row.widget, index));
    };
    replaceRows(
        std::move(keys), [make = std::move(make)](qsizetype index) { return Made{make(index), nullptr}; }, std::move(refresh),
        false);
}

void SorvelLazyRowList::setPaintedRows(QList<QString> keys, PaintedFactory factory, PaintedReuse reuse)
{
    Refresh refresh;
    if (reuse)
        refresh = [reuse = std::move(reuse)](const Made& row, qsizetype index) { return row.painted && reuse(*row.painted, index); };
    replaceRows(
        std::move(keys), [factory = std::move(factory)](qsizetype index) { return Made{nullptr, factory(index).release()}; },
        std::move(refresh), true);
}

// A widget row may be running a handler of its own as it goes (a control of it turned off hands the
// keyboard on, which scrolls it far away): it is hidden and deleted later.
void SorvelLazyRowList::drop(const Made& row)
{
    discardWidget(row.widget);
    delete row.painted;
}

qsizetype SorvelLazyRowList::indexOfRow(const QWidget* row) const
{
    for (qsizetype i = liveBegin_; i < liveEnd_; ++i)
        if (live_.value(keys_[i]).widget == row)
            return i;
    for (qsizetype i : outside_)
        if (live_.value(keys_[i]).widget == row)
            return i;
    return -1;
}

std::optional<qsizetype> SorvelLazyRowList::indexHoldingTheKeyboard() const
{
    QWidget* focus = window()->focusWidget();
    // A control of a row turned off while it had the keyboard holds it while it waits for it.
    if (QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus); waiting && viewport()->isAncestorOf(waiting))
        focus = waiting;
    if (painted_ || !focus || focus == viewport() || !viewport()->isAncestorOf(focus))
        return std::nullopt;
    QWidget* row = focus;
    while (row && row->parentWidget() != viewport())
        row = row->parentWidget();
    const qsizetype index = !row || row == header_ ? -1 : indexOfRow(row);
    return index < 0 ? std::nullopt : std::optional(index);
}

QWidget* SorvelLazyRowList::rowAt(qsizetype index, bool make)
{
    if (painted_ || index < 0 || index >= keys_.size())
        return nullptr;
    const QString& key = keys_[index];
    if (const auto found = live_.constFind(key); found != live_.cend())
        return found->widget;
    if (!make || !make_)
        return nullptr;
    const Made row = make_(index);
    if (!row.widget) {
        drop(row);
        return nullptr;
    }
    row.widget->setParent(viewport());
    row.widget->ensurePolished();
    const int width = std::max(1, viewport()->width() - 2 * padding);
    heights_[std::size_t(index)] = measure(row, width);
    row.widget->setGeometry(padding, rowTop(index) - verticalScrollBar()->value(), width, heights_[std::size_t(index)]);
    KeyedRows::showMade(row.widget);
    live_.insert(key, row);
    outside_.append(index);
    return row.widget;
}

void SorvelLazyRowList::replaceRows(QList<QString> keys, Make make, Refresh refresh, bool painted)
{
    const std::optional<KeyedRows::InItsPlace> inItsPlace = std::exchange(inItsPlace_, std::nullopt);
    // Where the keyboard is, before any row moves, changes or goes.
    const std::optional<KeyedRows::Holder> holder =
        painted_ ? std::nullopt : KeyedRows::holderIn(viewport(), keys_, [this](const QWidget* row) { return indexOfRow(row); });
    const QList<QString> oldKeys = holder ? keys_ : QList<QString>();
    // Typing into a search mostly narrows the list: the rows on screen stay. The new keys are read
    // once, for the few made rows and the anchor; a list of thousands is not indexed for them.
    QHash<QString, qsizetype> sought; // made rows by key, with their old index
    if (refresh && painted == painted_) {
        for (qsizetype i = liveBegin_; i < liveEnd_; ++i)
            sought.insert(keys_[i], i);
        for (qsizetype i : std::as_const(outside_))
            sought.insert(keys_[i], i);
    }
    // The rows that go: dropped once the keyboard has left them.
    QList<Made> gone;
    QList<qsizetype> keptIndexes;
    QHash<QString, Made> kept;
    std::vector<std::pair<qsizetype, int>> keptHeights; // by new index
    std::optional<qsizetype> anchorIndex;
    const qsizetype wanted = sought.size() + (anchorKey_ ? 1 : 0);
    qsizetype found = 0;
    for (qsizetype i = 0; i < keys.size() && found < wanted; ++i) {
        const QString& key = keys[i];
        if (anchorKey_ && !anchorIndex && key == *anchorKey_) {
            anchorIndex = i;
            ++found;
        }
        const auto old = sought.constFind(key);
        if (old == sought.cend())
            continue;
        const Made row = live_.take(key);
        if (refresh(row, i)) {
            kept.insert(key, row);
            keptIndexes.append(i);
            keptHeights.emplace_back(i, heights_[std::size_t(old.value())]);
        } else {
            gone.append(row);
        }
        sought.erase(old);
        ++found;
    }
    // The anchor row may be missing from one refresh (its section reloading, a row redrawn under
    // another key): the nearest row above it that stays, or else below it, holds the place until the
    // anchor comes back, so what is on screen stays where it is instead of the list jumping to the top.
    std::optional<StandIn> standIn;
    const std::optional<qsizetype> place = anchorIndex_ ? anchorIndex_ : standIn_ ? std::optional(standIn_->index) : std::nullopt;
    if (anchorKey_ && !anchorIndex && place && tops_.size() == std::size_t(keys_.size()) + 1) {
        QHash<QString, qsizetype> indexOf;
        indexOf.reserve(keys.size());
        for (qsizetype i = keys.size(); i-- > 0;)
            indexOf.insert(keys[i], i);
        const int value = anchoredValue();
        const auto hold = [&](qsizetype old) {
            const auto found = indexOf.constFind(keys_[old]);
            if (found != indexOf.cend())
                standIn = StandIn{found.value(), value - rowTop(old)};
            return bool(standIn);
        };
        // From the row holding the place now (a stand-in may stay) upwards, then below it.
        qsizetype old = *place;
        while (old >= 0 && !hold(old))
            --old;
        for (old = *place + 1; !standIn && old < keys_.size(); ++old)
            hold(old);
    }
    for (const Made& row : std::as_const(live_))
        gone.append(row);
    live_ = std::move(kept);
    liveBegin_ = liveEnd_ = 0;
    // Until the layout places them, the rows kept stand away from any viewport.
    outside_ = std::move(keptIndexes);
    if (currentKey_)
        currentKey_ = KeyedRows::keyInPlaceOf(*currentKey_, keys_, keys);
    keys_ = std::move(keys);
    make_ = std::move(make);
    painted_ = painted;
    anchorIndex_ = anchorIndex;
    standIn_ = standIn;
    heights_.assign(keys_.size(), estimate_);
    for (const auto& [index, height] : keptHeights)
        heights_[std::size_t(index)] = height;
    relayout();
    // A list that draws its rows and holds the keyboard is on one of them: rows that come after it
    // took the keyboard (a read answering once the screen opened) put it on the row at the top,
    // where the learner was, not on the list as a whole.
    if (painted_ && !currentKey_ && !keys_.isEmpty() && hasFocus())
        currentKey_ = topKey().value_or(keys_.first());
    if (holder) {
        KeyedRows::handOn(*holder, oldKeys, keys_, [this](qsizetype index, bool make) { return rowAt(index, make); },
                          emptyStop_, inItsPlace);
        // A row made away from the viewport for the keyboard has its height now.
        if (!outside_.isEmpty())
            relayout();
    }
    for (const Made& row : std::as_const(gone))
        drop(row);
}

int SorvelLazyRowList::measure(const Made& row, int width) const
{
    if (row.painted)
        return std::max(1, row.painted->heightForWidth(width));
    // A row hidden on purpose takes no room.
    if (KeyedRows::hiddenOnPurpose(row.widget))
        return 0;
    const int forWidth = row.widget->hasHeightForWidth() ? row.widget->heightForWidth(width) : -1;
    return std::max(1, forWidth > 0 ? forWidth : row.widget->sizeHint().height());
}

void SorvelLazyRowList::relayout()
{
    if (laying_)
        return;
    laying_ = true;
    catchUpHeaderLayouts();
    const int width = std::max(1, viewport()->width() - 2 * padding);
    const int viewHeight = viewport()->height();
    const int headerHeight = header_ ? measure({header_, nullptr}, width) : 0;
    // Scrolled far away, the row holding the keyboard stays made.
    const std::optional<qsizetype> holding = indexHoldingTheKeyboard();
    for (int pass = 0; pass < 3; ++pass) {
        tops_.resize(keys_.size() + 1);
        int y = padding + headerHeight;
        for (std::size_t i = 0; i < heights_.size(); ++i) {
            tops_[i] = y;
            y += heights_[i];
        }
        tops_[keys_.size()] = y;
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
        while (begin > 0 && live_.contains(keys_[begin - 1]) && tops_[std::size_t(begin)] > scroll - keep)
            --begin;
        QHash<QString, Made> kept;
        bool resized = false;
        int measuredSum = 0;
        int measuredCount = 0;
        qsizetype i = begin;
        // Each row is measured as it is made and the next one goes below its real height: an
        // estimate learnt from rows of another kind (a few short lines before the files came)
        // would make twice the rows that fit, only to drop them again.
        int bottom = tops_[std::size_t(begin)];
        for (; i < keys_.size() && (bottom < high || (bottom < keepHigh && live_.contains(keys_[i]))); ++i) {
            const QString& key = keys_[i];
            Made row = live_.take(key);
            const bool made = !row;
            if (made) {
                row = make_(i);
                if (row.widget) {
                    row.widget->setParent(viewport());
                    row.widget->ensurePolished();
                }
            }
            kept.insert(key, row);
            const int height = measure(row, width);
            if (made && row.widget) {
                // Placed before it is shown, a new row lays itself out once, at the size it keeps.
                row.widget->setGeometry(padding, bottom - scroll, width, height);
                KeyedRows::showMade(row.widget);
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
        outside_.clear();
        if (holding && (*holding < begin || *holding >= i))
            if (const auto held = live_.find(keys_[*holding]); held != live_.end()) {
                kept.insert(held.key(), held.value());
                live_.erase(held);
                outside_.append(*holding);
            }
        for (const Made& row : std::as_const(live_))
            drop(row);
        live_ = std::move(kept);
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
    for (qsizetype i = liveBegin_; i < liveEnd_; ++i) {
        if (QWidget* widget = live_.value(keys_[i]).widget)
            widget->setGeometry(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
    }
    for (qsizetype i : std::as_const(outside_))
        if (QWidget* widget = live_.value(keys_[i]).widget)
            widget->setGeometry(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
    laying_ = false;
    if (painted_)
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
    anchorKey_ = anchorIndex_ ? std::optional(keys_[*anchorIndex_]) : std::nullopt;
    anchorOffset_ = anchorIndex_ ? scroll - rowTop(*anchorIndex_) : scroll;
}

std::optional<qsizetype> SorvelLazyRowList::topIndex() const
{
    if (keys_.isEmpty() || tops_.size() != std::size_t(keys_.size()) + 1)
        return std::nullopt;
    const int scroll = verticalScrollBar()->value();
    if (scroll < tops_[0])
        return std::nullopt;
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, scroll) - tops_.begin();
    return std::clamp<qsizetype>(after - 1, 0, keys_.size() - 1);
}

std::optional<QString> SorvelLazyRowList::topKey() const
{
    const std::optional<qsizetype> index = topIndex();
    return index ? std::optional(keys_[*index]) : std::nullopt;
}

void SorvelLazyRowList::scrollToKey(const QString& key)
{
    const qsizetype index = keys_.indexOf(key);
    if (index < 0)
        return;
    anchorKey_ = key;
    anchorIndex_ = index;
    anchorOffset_ = 0;
    standIn_.reset();
    relayout();
}

std::optional<qsizetype> SorvelLazyRowList::madeIndexOf(const QString& key) const
{
    if (!live_.contains(key))
        return std::nullopt;
    const auto begin = keys_.cbegin() + liveBegin_;
    const auto found = std::find(begin, keys_.cbegin() + liveEnd_, key);
    if (found != keys_.cbegin() + liveEnd_)
        return found - keys_.cbegin();
    for (qsizetype i : outside_)
        if (keys_[i] == key)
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
    if (keys_.isEmpty() || tops_.size() != std::size_t(keys_.size()) + 1 || y < tops_[0] || y >= tops_[keys_.size()])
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
        const QString& key = keys_[i];
        const PaintedRow* row = live_.value(key).painted;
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
    if (event->type() == QEvent::Paint && !keys_.isEmpty())
        rowsPaintedOnce_ = true;
    if (event->type() == QEvent::Paint && painted_) {
        paintRows(static_cast<QPaintEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace sorvel

#include "moc_SorvelLazyRowList.cpp"
