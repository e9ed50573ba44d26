#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"

#include <QCoreApplication>
#include <QEvent>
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
    viewport()->setAutoFillBackground(false);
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

void SorvelLazyRowList::setRows(QList<QString> keys, Factory factory, Reuse reuse)
{
    QList<std::pair<qsizetype, int>> keptHeights; // by new index
    if (reuse) {
        // Typing into the search mostly narrows the list: the rows on screen stay.
        QHash<QString, qsizetype> indexOf;
        indexOf.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            indexOf.insert(keys[i], i);
        for (auto it = live_.begin(); it != live_.end();) {
            const auto index = indexOf.constFind(it.key());
            const qsizetype old = keys_.indexOf(it.key(), liveBegin_);
            if (index != indexOf.cend() && old >= 0 && reuse(it.value(), index.value())) {
                keptHeights.append({index.value(), heights_[std::size_t(old)]});
                ++it;
            } else {
                delete it.value();
                it = live_.erase(it);
            }
        }
    } else {
        for (QWidget* widget : std::as_const(live_))
            delete widget;
        live_.clear();
    }
    liveBegin_ = liveEnd_ = 0;
    keys_ = std::move(keys);
    factory_ = std::move(factory);
    heights_.assign(keys_.size(), estimate_);
    for (const auto& [index, height] : std::as_const(keptHeights))
        heights_[std::size_t(index)] = height;
    relayout();
}

int SorvelLazyRowList::measure(QWidget* widget, int width) const
{
    const int forWidth = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return std::max(1, forWidth > 0 ? forWidth : widget->sizeHint().height());
}

int SorvelLazyRowList::rowTop(qsizetype index) const { return tops_[std::size_t(index)]; }

void SorvelLazyRowList::relayout()
{
    if (laying_)
        return;
    laying_ = true;
    const int width = std::max(1, viewport()->width() - 2 * padding);
    const int viewHeight = viewport()->height();
    const int headerHeight = header_ ? measure(header_, width) : 0;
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
        QHash<QString, QWidget*> kept;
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
            QWidget* widget = live_.take(key);
            const bool made = !widget;
            if (made) {
                widget = factory_(i);
                widget->setParent(viewport());
                widget->ensurePolished();
            }
            kept.insert(key, widget);
            const int height = measure(widget, width);
            if (made) {
                // Placed before it is shown, a new row lays itself out once, at the size it keeps.
                widget->setGeometry(padding, bottom - scroll, width, height);
                widget->show();
            }
            measuredSum += height;
            ++measuredCount;
            if (height != heights_[std::size_t(i)]) {
                heights_[std::size_t(i)] = height;
                resized = true;
            }
            bottom += height;
        }
        for (QWidget* widget : std::as_const(live_))
            delete widget;
        live_ = std::move(kept);
        liveBegin_ = begin;
        liveEnd_ = i;
        if (measuredCount > 0) {
            const int estimate = measuredSum / measuredCount;
            if (estimate != estimate_) {
                for (std::size_t row = 0; row < heights_.size(); ++row) {
                    const bool live = qsizetype(row) >= liveBegin_ && qsizetype(row) < liveEnd_;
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
        if (QWidget* widget = live_.value(keys_[i]))
            widget->setGeometry(padding, rowTop(i) - scroll, width, heights_[std::size_t(i)]);
    }
    laying_ = false;
    showScrollBarNow();
    reportTop();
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
    if (anchorKey_) {
        const qsizetype index = keys_.indexOf(*anchorKey_);
        if (index >= 0)
            return rowTop(index) + anchorOffset_;
    }
    return anchorOffset_;
}

void SorvelLazyRowList::rememberAnchor()
{
    const int scroll = verticalScrollBar()->value();
    const std::optional<QString> top = topKey();
    anchorKey_ = top;
    anchorOffset_ = top ? scroll - rowTop(keys_.indexOf(*top)) : scroll;
}

std::optional<QString> SorvelLazyRowList::topKey() const
{
    if (keys_.isEmpty() || tops_.size() != std::size_t(keys_.size()) + 1)
        return std::nullopt;
    const int scroll = verticalScrollBar()->value();
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, scroll) - tops_.begin();
    const qsizetype index = std::clamp<qsizetype>(after - 1, 0, keys_.size() - 1);
    if (scroll < tops_[0])
        return std::nullopt;
    return keys_[index];
}

void SorvelLazyRowList::scrollToKey(const QString& key)
{
    if (!keys_.contains(key))
        return;
    anchorKey_ = key;
    anchorOffset_ = 0;
    relayout();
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
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace sorvel

#include "moc_SorvelLazyRowList.cpp"
