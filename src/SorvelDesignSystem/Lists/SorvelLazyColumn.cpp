#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace sorvel {

namespace {

// A row hidden on purpose takes no room.
int measure(QWidget* row, int width)
{
    if (KeyedRows::hiddenOnPurpose(row))
        return 0;
    const int forWidth = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    return std::max(1, forWidth > 0 ? forWidth : row->sizeHint().height());
}

} // namespace

SorvelLazyColumn::SorvelLazyColumn(QWidget* parent) : QWidget(parent), SorvelKeyedPiece(this), marginFill_(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows past the viewport's edges wait for the event loop's next turn: the rows in view are
    // made, laid out and painted first.
    marginFill_->setSingleShot(true);
    marginFill_->setInterval(0);
    connect(marginFill_, &QTimer::timeout, this, [this] { fill(true); });
    // The keyboard walks the rows not made yet too (Home and End, an arrow past the made ones).
    KeyboardConventions::walksRowsNotYetMade(this, [this](const QWidget* from, bool forward) { return rowBeside(from, forward); });
}

// The rule goes first: the rows, deleted after, would ask it of keys gone.
SorvelLazyColumn::~SorvelLazyColumn() { retireSuccessorRule(); }

QWidget* SorvelLazyColumn::rowAt(qsizetype index, bool make)
{
    if (index < 0 || index >= keys().size())
        return nullptr;
    if (!madeRow(index) && make) {
        makeRowAt(index);
        relayout();
    }
    return madeRow(index);
}

void SorvelLazyColumn::setSpacing(int spacing)
{
    spacing_ = spacing;
    relayout();
    settleIfChanged();
}

void SorvelLazyColumn::setKeepsEnd(bool keeps) { keepsEnd_ = keeps; }

void SorvelLazyColumn::aboutToChangeRows()
{
    nestedChange_ = std::exchange(busy_, true);
    keptAcross_ = anchor();
}

void SorvelLazyColumn::placeRows(const Change& change)
{
    // The kept rows keep their heights; those still to be made stand in at the estimate.
    std::vector<int> heights(size_t(keys().size()), estimate_);
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (change.from[i] >= 0 && madeRow(i))
            heights[size_t(i)] = heights_[size_t(change.from[i])];
    heights_ = std::move(heights);
    relayout();
    // A row that could not be brought up to date is made again in its place.
    for (qsizetype i : change.remade)
        makeRowAt(i);
    attach();
    // A column given its rows before it stands in its place (still hidden, or in a page not yet
    // put in its scroll area) makes none yet: once shown it makes those in view, or every row
    // where it truly stands in no scroll area.
    if (!area_ && isVisible())
        makeAll();
    else if (!change.remade.isEmpty())
        relayout();
}

void SorvelLazyColumn::rowsChanged()
{
    const auto done = qScopeGuard([this] {
        busy_ = nestedChange_;
        settleIfChanged();
    });
    if (!area_)
        return;
    restore(keptAcross_);
    requestFill();
}

QWidget* SorvelLazyColumn::ensureRow(const QString& key)
{
    const qsizetype index = placeOf(key);
    if (index < 0)
        return nullptr;
    if (!madeRow(index)) {
        makeRowAt(index);
        relayout();
        settleIfChanged();
    }
    return madeRow(index);
}

QWidget* SorvelLazyColumn::rowBeside(const QWidget* from, bool forward)
{
    qsizetype index = forward ? 0 : keys().size() - 1;
    if (from) {
        const qsizetype at = indexOfRow(from);
        if (at < 0)
            return nullptr;
        index = at + (forward ? 1 : -1);
    }
    if (index < 0 || index >= keys().size())
        return nullptr;
    return ensureRow(keys()[index]);
}

void SorvelLazyColumn::makeAll()
{
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (!madeRow(i))
            makeRowAt(i);
    relayout();
}

QList<QWidget*> SorvelLazyColumn::madeRows() const
{
    QList<QWidget*> rows;
    rows.reserve(madeCount());
    for (QWidget* row : rowsByPlace())
        if (row)
            rows.append(row);
    return rows;
}

QList<qsizetype> SorvelLazyColumn::madeIndexes() const
{
    QList<qsizetype> indexes;
    indexes.reserve(madeCount());
    for (qsizetype i = 0; i < rowsByPlace().size(); ++i)
        if (madeRow(i))
            indexes.append(qsizetype(i));
    return indexes;
}

QSize SorvelLazyColumn::sizeHint() const { return {minimumWidth_, total_}; }

QSize SorvelLazyColumn::minimumSizeHint() const { return {minimumWidth_, total_}; }

void SorvelLazyColumn::attach()
{
    QScrollArea* found = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !found; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (area && area->widget() && (area->widget() == this || area->widget()->isAncestorOf(this)))
            found = area;
    }
    if (found == area_)
        return;
    if (area_) {
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
        area_->viewport()->removeEventFilter(this);
    }
    area_ = found;
    viewport_ = area_ ? area_->viewport() : nullptr;
    if (area_) {
        QScrollBar* bar = area_->verticalScrollBar();
        // Scrolled, or the page around the column changed height (which may move the column).
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
            atEnd_ = bar->value() >= bar->maximum();
            requestFill();
        });
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
            if (keepsEnd_ && atEnd_)
                bar->setValue(bar->maximum());
            requestFill();
        });
        area_->viewport()->installEventFilter(this);
    }
}

void SorvelLazyColumn::requestFill()
{
    if (std::exchange(fillQueued_, true))
        return;
    // After the layouts that are due, before the next paint (paints come at a lower priority).
    QMetaObject::invokeMethod(this, [this] { fill(false); }, Qt::QueuedConnection);
}

void SorvelLazyColumn::makeRowAt(qsizetype index)
{
    QWidget* row = makeRow(index);
    const int width = std::max(1, this->width());
    heights_[size_t(index)] = measure(row, width);
    // Placed before it is shown, a new row lays itself out once, at the size it keeps.
    row->setGeometry(0, tops_.empty() ? 0 : tops_[size_t(index)], width, heights_[size_t(index)]);
    KeyedRows::showMade(row);
}

void SorvelLazyColumn::fill(bool withMargin)
{
    if (!withMargin)
        fillQueued_ = false;
    if (busy_) {
        // A fill already under way; the margin comes with a fill after it.
        if (withMargin)
            requestFill();
        return;
    }
    busy_ = true;
    const auto done = qScopeGuard([this] {
        busy_ = false;
        settleIfChanged();
    });
    attach();
    if (!area_) {
        if (isVisible())
            makeAll();
        return;
    }
    if (!isVisible() || width() <= 0)
        return;
    // The page takes the column's new height first: a scroll bar that brings narrows the column,
    // and rows made at the old width would be laid out again at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (measuredWidth_ != width()) {
        const Anchor kept = anchor();
        relayout();
        restore(kept);
    }
    const Anchor kept = anchor();
    const qsizetype count = keys().size();
    const qsizetype madeBefore = madeCount();
    const int view = area_->viewport()->height();
    // The rows in view are made at once; those as far as half a viewport past each edge (made
    // before they scroll in) at the loop's next turn, once the rows in view have painted.
    const int margin = withMargin ? view / 2 : 0;
    bool marginLeft = false;
    // Whether a row past the edge, within the band the next turn makes, is still to be made: the
    // first one past it may be made already (kept from before) with new ones after it.
    const auto unmadeInBand = [&](qsizetype i, int y, int band, int step) {
        if (withMargin)
            return false;
        for (; i >= 0 && i < count && (step > 0 ? y < band : y > band); i += step) {
            if (!madeRow(i))
                return true;
            y += step * (heights_[size_t(i)] + spacing_);
        }
        return false;
    };
    // Rows are made outwards from the place that stays, each measured as it is made, so the next
    // one goes where it will be.
    const auto down = [&](qsizetype from, int y, int limit) {
        qsizetype i = from;
        for (; i < count && y < limit; ++i) {
            if (!madeRow(i))
                makeRowAt(i);
            y += heights_[size_t(i)] + spacing_;
        }
        marginLeft = marginLeft || unmadeInBand(i, y, limit + view / 2, 1);
    };
    const auto up = [&](qsizetype from, int y, int limit) {
        qsizetype i = from;
        for (; i >= 0 && y > limit; --i) {
            if (!madeRow(i))
                makeRowAt(i);
            y -= heights_[size_t(i)] + spacing_;
        }
        marginLeft = marginLeft || unmadeInBand(i, y, limit - view / 2, -1);
    };
    // Positions below are relative to the viewport's top as it will be once `kept` is restored.
    switch (kept.kind) {
    case Anchor::Kind::end:
        up(count - 1, view, -margin);
        break;
    case Anchor::Kind::row: {
        const qsizetype at = std::max<qsizetype>(0, findPlaceOf(kept.key));
        down(at, -kept.offset, view + margin);
        up(at - 1, -kept.offset - spacing_, -margin);
        break;
    }
    case Anchor::Kind::none: {
        const int top = viewportTop();
        if (top < 0)
            down(0, -top, view + margin);
        else
            up(count - 1, total_ - top, -margin);
        break;
    }
    }
    relayout();
    restore(kept);
    // A widget being shown asks for its paint through a posted event, which would come after the
    // paint that is due and paint the new rows a second time: their areas are marked now, so the
    // next paint draws them once.
    if (madeCount() != madeBefore)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    if (withMargin)
        marginFill_->stop();
    else if (marginLeft)
        marginFill_->start();
}

bool SorvelLazyColumn::relayout()
{
    const int width = this->width();
    const size_t count = size_t(rowsByPlace().size());
    int measuredSum = 0;
    int measured = 0;
    int minimumWidth = 0;
    for (size_t i = 0; i < count; ++i) {
        QWidget* row = madeRow(qsizetype(i));
        if (!row)
            continue;
        if (width > 0)
            heights_[i] = measure(row, width);
        if (KeyedRows::hiddenOnPurpose(row))
            continue;
        measuredSum += heights_[i];
        ++measured;
        minimumWidth = std::max(minimumWidth, row->minimumSizeHint().width());
    }
    if (width > 0)
        measuredWidth_ = width;
    // Rows not yet made take the mean height of those that were.
    if (measured > 0)
        estimate_ = std::max(1, measuredSum / measured);
    tops_.resize(count + 1);
    int y = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!madeRow(qsizetype(i)))
            heights_[i] = estimate_;
        tops_[i] = y;
        y += heights_[i] + (i + 1 < count && heights_[i] > 0 ? spacing_ : 0);
    }
    tops_[count] = y;
    if (width > 0)
        for (size_t i = 0; i < count; ++i)
            if (QWidget* row = madeRow(qsizetype(i)))
                row->setGeometry(0, tops_[i], width, heights_[i]);
    const bool changed = y != total_ || minimumWidth != minimumWidth_;
    total_ = y;
    minimumWidth_ = minimumWidth;
    if (changed) {
        updateGeometry();
        heightChanged_ = true;
    }
    return changed;
}

void SorvelLazyColumn::settleIfChanged()
{
    // Once per change, not at every measuring pass, and only for a column that lies deeper in its
    // page than the page's own layout: the layouts due, run where the column is placed, reach that one.
    if (std::exchange(heightChanged_, false) && area_ && parentWidget() != area_->widget())
        settleLayoutsAbove(this);
}

int SorvelLazyColumn::viewportTop() const
{
    return area_ ? mapFrom(area_->viewport(), QPoint(0, 0)).y() : 0;
}

SorvelLazyColumn::Anchor SorvelLazyColumn::anchor() const
{
    if (!area_ || !isVisible() || keys().isEmpty() || tops_.size() != size_t(keys().size()) + 1)
        return {};
    if (keepsEnd_ && atEnd_)
        return {Anchor::Kind::end};
    const int top = viewportTop();
    if (top < 0 || top >= total_)
        return {};
    const auto after = std::upper_bound(tops_.cbegin(), tops_.cend() - 1, top);
    const qsizetype index = std::clamp<qsizetype>(after - tops_.cbegin() - 1, 0, keys().size() - 1);
    return {Anchor::Kind::row, keys()[index], top - tops_[size_t(index)]};
}

void SorvelLazyColumn::restore(const Anchor& anchor)
{
    if (anchor.kind == Anchor::Kind::none || !area_)
        return;
    const qsizetype index = anchor.kind == Anchor::Kind::row ? findPlaceOf(anchor.key) : 0;
    if (index < 0)
        return;
    // The scroll area learns the column's new height through the layouts between them: let them
    // run now, so the range holds the place to go back to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settleIfChanged();
    QScrollBar* bar = area_->verticalScrollBar();
    if (anchor.kind == Anchor::Kind::end) {
        bar->setValue(bar->maximum());
        return;
    }
    const int shift = tops_[size_t(index)] + anchor.offset - viewportTop();
    if (shift != 0)
        bar->setValue(bar->value() + shift);
}

bool SorvelLazyColumn::event(QEvent* event)
{
    // A row's size changed (the column has no layout: Qt asks it directly).
    if (event->type() == QEvent::LayoutRequest) {
        if (busy_) {
            requestFill();
        } else {
            busy_ = true;
            const Anchor kept = anchor();
            relayout();
            restore(kept);
            busy_ = false;
            settleIfChanged();
            requestFill();
        }
    }
    return QWidget::event(event);
}

void SorvelLazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() != measuredWidth_)
        requestFill();
}

void SorvelLazyColumn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    requestFill();
}

void SorvelLazyColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    attach();
    // Shown where no scroll area holds it: every row, before the paint that shows the column.
    if (!area_ && !busy_) {
        busy_ = true;
        makeAll();
        busy_ = false;
        settleIfChanged();
        return;
    }
    requestFill();
}

bool SorvelLazyColumn::eventFilter(QObject* watched, QEvent* event)
{
    // Compared with the viewport kept at attach: while the scroll area is being destroyed its
    // viewport still sends events, and the area is no longer a QScrollArea to ask.
    if (viewport_ && watched == viewport_.data() && event->type() == QEvent::Resize)
        requestFill();
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel

#include "moc_SorvelLazyColumn.cpp"
