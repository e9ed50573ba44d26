#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardRowPreview.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelMarkdown/Math/MathTypesetter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace sorvel {

namespace {

constexpr int padding = 24;

// One card row to assistive technology: the question as its name, the status line as its
// description, pressing it as the row's tap, and its edit button and actions menu as actions.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(FlashcardRowList* list, QString key) : list_(list), key_(std::move(key)) {}

    bool isValid() const override { return list_ && row(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text kind) const override
    {
        const FlashcardBrowseRow* shown = row();
        if (!shown)
            return {};
        if (kind == QAccessible::Name)
            return shown->accessibleName(FlashcardBrowseRow::Part::content);
        if (kind == QAccessible::Description)
            return shown->accessibleDescription();
        return {};
    }

    QRect rect() const override
    {
        if (!list_)
            return {};
        const QRect local = list_->rowRect(key_);
        return local.isEmpty() ? QRect() : QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const FlashcardBrowseRow* shown = row();
        if (!shown)
            return state;
        const auto& inputs = shown->inputs();
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->focusedKey() == key_;
        state.disabled = inputs.deleting;
        if (inputs.isSelected) {
            state.selectable = true;
            state.checkable = true;
            state.selected = *inputs.isSelected;
            state.checked = *inputs.isSelected;
        }
        state.invisible = !list_->viewport()->rect().intersects(list_->rowRect(key_));
        state.offscreen = state.invisible;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const FlashcardBrowseRow* shown = row();
        if (!shown || shown->inputs().deleting)
            return {};
        QStringList names{pressAction()};
        if (shown->parts().contains(FlashcardBrowseRow::Part::edit))
            names.append(shown->accessibleName(FlashcardBrowseRow::Part::edit));
        if (shown->parts().contains(FlashcardBrowseRow::Part::actions))
            names.append(showMenuAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        const FlashcardBrowseRow* shown = row();
        if (!shown)
            return;
        if (name == pressAction()) {
            shown->activate(FlashcardBrowseRow::Part::content);
        } else if (name == showMenuAction()) {
            const QRect at = list_->partRect(key_, FlashcardBrowseRow::Part::actions);
            shown->openActions(list_, list_->viewport()->mapToGlobal(at.bottomLeft()));
        } else if (name == shown->accessibleName(FlashcardBrowseRow::Part::edit)) {
            shown->activate(FlashcardBrowseRow::Part::edit);
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QString& key() const { return key_; }

private:
    const FlashcardBrowseRow* row() const { return list_ ? list_->row(key_) : nullptr; }

    QPointer<FlashcardRowList> list_;
    QString key_;
};

// The list to assistive technology: its header, then the rows that are made.
class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(FlashcardRowList* list) : QAccessibleWidget(list, QAccessible::List), list_(list) {}

    ~RowListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(headerCount() + rowKeys().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < headerCount())
            return QAccessible::queryAccessibleInterface(header());
        const QList<QString> keys = rowKeys();
        const qsizetype at = index - headerCount();
        return at < keys.size() ? rowInterface(keys[at]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (headerCount() && child->object() == header())
            return 0;
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                const qsizetype at = rowKeys().indexOf(it.key());
                return at < 0 ? -1 : int(headerCount() + at);
            }
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* each = child(i);
            if (each && each->rect().contains(x, y))
                return each;
        }
        return nullptr;
    }

private:
    QWidget* header() const { return list_->header(); }
    int headerCount() const { return header() ? 1 : 0; }
    QList<QString> rowKeys() const { return list_->liveKeys(); }

    QAccessibleInterface* rowInterface(const QString& key) const
    {
        if (const auto found = rows_.constFind(key); found != rows_.cend())
            return QAccessible::accessibleInterface(found.value());
        // Interfaces of rows long gone are dropped as new ones come.
        if (rows_.size() > 256) {
            for (auto it = rows_.begin(); it != rows_.end();) {
                if (!list_->row(it.key())) {
                    QAccessible::deleteAccessibleInterface(it.value());
                    it = rows_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        auto* made = new RowAccessible(list_, key);
        rows_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    FlashcardRowList* list_;
    mutable QHash<QString, QAccessible::Id> rows_;
};

QAccessibleInterface* rowListAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("sorvel::FlashcardRowList") && object && object->isWidgetType())
        return new RowListAccessible(static_cast<FlashcardRowList*>(object));
    return nullptr;
}

} // namespace

FlashcardRowList::FlashcardRowList(QWidget* parent) : QAbstractScrollArea(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(rowListAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    // The texts follow the fonts and colours of the appearance.
    onThemeChange(this, [this] {
        FlashcardRowPreview::dropAll();
        for (FlashcardBrowseRow* each : std::as_const(live_))
            each->invalidate();
        relayout();
    });
    // A formula's image makes its preview taller once typeset. The preview's own text views take
    // the image in a queued call posted when they heard of it; measuring waits until after that.
    connect(&MathTypesetEngine::shared(), &MathTypesetEngine::rendered, this, [this] {
        if (std::exchange(formulaRelayoutPosted_, true))
            return;
        QMetaObject::invokeMethod(this, [this] {
            formulaRelayoutPosted_ = false;
            QMetaObject::invokeMethod(this, [this] {
                for (FlashcardBrowseRow* each : std::as_const(live_))
                    each->invalidate();
                relayout();
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
}

FlashcardRowList::~FlashcardRowList() = default;

void FlashcardRowList::setHeader(QWidget* header)
{
    delete header_;
    header_ = header;
    if (header_) {
        header_->setParent(viewport());
        header_->show();
    }
    relayout();
}

void FlashcardRowList::setRows(QList<QString> keys, Factory factory, Reuse reuse)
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
            if (index != indexOf.cend() && old >= 0 && reuse(*it.value(), index.value())) {
                keptHeights.append({index.value(), heights_[std::size_t(old)]});
                ++it;
            } else {
                delete it.value();
                it = live_.erase(it);
            }
        }
    } else {
        qDeleteAll(live_);
        live_.clear();
    }
    liveBegin_ = liveEnd_ = 0;
    keys_ = std::move(keys);
    factory_ = std::move(factory);
    heights_.assign(keys_.size(), estimate_);
    for (const auto& [index, height] : std::as_const(keptHeights))
        heights_[std::size_t(index)] = height;
    if (focused_ && !keys_.contains(*focused_))
        focused_.reset();
    if (pressed_ && !keys_.contains(pressed_->key))
        pressed_.reset();
    relayout();
}

int FlashcardRowList::rowWidth() const { return std::max(1, viewport()->width() - 2 * padding); }

int FlashcardRowList::rowTop(qsizetype index) const { return tops_[std::size_t(index)]; }

void FlashcardRowList::relayout()
{
    if (laying_)
        return;
    laying_ = true;
    const int width = rowWidth();
    const int viewHeight = viewport()->height();
    const int headerHeight = [&] {
        if (!header_)
            return 0;
        const int forWidth = header_->hasHeightForWidth() ? header_->heightForWidth(width) : -1;
        return std::max(0, forWidth > 0 ? forWidth : header_->sizeHint().height());
    }();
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
        const int scroll = verticalScrollBar()->value();
        const int margin = viewHeight / 2;
        const int low = scroll - margin;
        const int high = scroll + viewHeight + margin;
        const auto first = std::upper_bound(tops_.begin(), tops_.end() - 1, low) - tops_.begin();
        const qsizetype begin = std::max<qsizetype>(0, first - 1);
        QHash<QString, FlashcardBrowseRow*> kept;
        bool resized = false;
        int measuredSum = 0;
        int measuredCount = 0;
        qsizetype i = begin;
        for (; i < keys_.size() && tops_[std::size_t(i)] < high; ++i) {
            const QString& key = keys_[i];
            FlashcardBrowseRow* made = live_.take(key);
            if (!made) {
                made = factory_(i).release();
                made->setParent(this);
            }
            kept.insert(key, made);
            const int height = std::max(1, made->heightForWidth(width));
            measuredSum += height;
            ++measuredCount;
            if (height != heights_[std::size_t(i)]) {
                heights_[std::size_t(i)] = height;
                resized = true;
            }
        }
        qDeleteAll(live_);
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
    if (header_)
        header_->setGeometry(padding, padding - verticalScrollBar()->value(), width, headerHeight);
    placeDeletingMarks();
    viewport()->update();
    laying_ = false;
    reportTop();
}

void FlashcardRowList::placeDeletingMarks()
{
    QHash<QString, QWidget*> kept;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        if (!it.value()->inputs().deleting)
            continue;
        QWidget* mark = deletingMarks_.take(it.key());
        if (!mark) {
            mark = new ActivityIndicator(ActivityIndicator::Size::small, Theme::Colors::textSecondary(), viewport());
            mark->setObjectName(QStringLiteral("flashcards.browse.deleting.") + it.key());
            mark->setAccessibleName(flashcardsText("Deleting..."));
            mark->show();
        }
        const QRect row = rowRect(it.key());
        const QSize size = mark->sizeHint();
        mark->setGeometry(row.right() + 1 - size.width() - 8, row.top() + 8, size.width(), size.height());
        kept.insert(it.key(), mark);
    }
    qDeleteAll(deletingMarks_);
    deletingMarks_ = std::move(kept);
}

QRect FlashcardRowList::rowRect(const QString& key) const
{
    if (!live_.contains(key))
        return {};
    const qsizetype index = keys_.indexOf(key, liveBegin_);
    if (index < 0 || index >= liveEnd_)
        return {};
    return QRect(padding, rowTop(index) - verticalScrollBar()->value(), rowWidth(), heights_[std::size_t(index)]);
}

QRect FlashcardRowList::partRect(const QString& key, Part part) const
{
    const QRect row = rowRect(key);
    if (row.isEmpty())
        return {};
    const QRect local = live_.value(key)->partRect(part, row.width());
    return local.isEmpty() ? QRect() : local.translated(row.topLeft());
}

FlashcardRowList::Hit FlashcardRowList::hitAt(const QPoint& point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    if (keys_.isEmpty() || tops_.size() != std::size_t(keys_.size()) + 1 || y < tops_[0] || y >= tops_[keys_.size()])
        return {};
    const qsizetype index = std::upper_bound(tops_.begin(), tops_.end() - 1, y) - tops_.begin() - 1;
    if (index < liveBegin_ || index >= liveEnd_)
        return {};
    const QString& key = keys_[index];
    const QRect row = rowRect(key);
    const FlashcardBrowseRow* made = live_.value(key);
    if (!made || !row.contains(point) || made->inputs().deleting)
        return {key, Part::none};
    return {key, made->partAt(point - row.topLeft(), row.width())};
}

void FlashcardRowList::press(const Hit& hit)
{
    FlashcardBrowseRow* made = live_.value(hit.key);
    if (!made || hit.part == Part::none)
        return;
    if (hit.part == Part::actions) {
        made->openActions(this, viewport()->mapToGlobal(partRect(hit.key, Part::actions).bottomLeft()));
        return;
    }
    made->activate(hit.part);
}

void FlashcardRowList::paintRows(QPaintEvent* event)
{
    QPainter painter(viewport());
    const bool ringed = keyboardFocus_ && hasFocus();
    for (qsizetype i = liveBegin_; i < liveEnd_; ++i) {
        const QString& key = keys_[i];
        const FlashcardBrowseRow* made = live_.value(key);
        const QRect rect = rowRect(key);
        if (!made || !rect.intersects(event->rect()))
            continue;
        FlashcardBrowseRow::Look look;
        if (pressed_ && pressed_->key == key && pressedInside_)
            look.pressed = pressed_->part;
        if (ringed && focused_ == key)
            look.focused = focusedPart_;
        made->paint(painter, rect, look);
    }
}

std::optional<QString> FlashcardRowList::topKey() const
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

void FlashcardRowList::scrollToKey(const QString& key)
{
    const qsizetype index = keys_.indexOf(key);
    if (index < 0)
        return;
    relayout();
    verticalScrollBar()->setValue(rowTop(index));
    relayout();
}

void FlashcardRowList::reportTop()
{
    const std::optional<QString> top = topKey();
    if (top == reportedTop_)
        return;
    reportedTop_ = top;
    emit topKeyChanged(top);
}

void FlashcardRowList::moveFocus(int rows)
{
    if (keys_.isEmpty())
        return;
    qsizetype index = focused_ ? keys_.indexOf(*focused_) : -1;
    if (index < 0) {
        const std::optional<QString> top = topKey();
        index = top ? keys_.indexOf(*top) : 0;
    } else {
        index = std::clamp<qsizetype>(index + rows, 0, keys_.size() - 1);
    }
    focused_ = keys_[index];
    focusedPart_ = Part::content;
    keyboardFocus_ = true;
    // Keep the focused row in view.
    const int scroll = verticalScrollBar()->value();
    const int top = rowTop(index);
    const int bottom = top + heights_[std::size_t(index)];
    if (top < scroll)
        verticalScrollBar()->setValue(top);
    else if (bottom > scroll + viewport()->height())
        verticalScrollBar()->setValue(bottom - viewport()->height());
    relayout();
    announceFocus();
}

void FlashcardRowList::moveFocusPart(int steps)
{
    const FlashcardBrowseRow* made = focused_ ? live_.value(*focused_) : nullptr;
    if (!made)
        return;
    const QList<Part> parts = made->parts();
    const qsizetype at = std::max<qsizetype>(0, parts.indexOf(focusedPart_));
    focusedPart_ = parts[std::clamp<qsizetype>(at + steps, 0, parts.size() - 1)];
    keyboardFocus_ = true;
    viewport()->update();
}

void FlashcardRowList::announceFocus()
{
    if (!focused_ || !hasFocus() || !QAccessible::isActive())
        return;
    const qsizetype index = keys_.indexOf(*focused_, liveBegin_);
    if (index < 0 || index >= liveEnd_)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int((header_ ? 1 : 0) + index - liveBegin_));
    QAccessible::updateAccessibility(&event);
}

void FlashcardRowList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        moveFocus(1);
        return;
    case Qt::Key_Up:
        moveFocus(-1);
        return;
    case Qt::Key_Left:
        moveFocusPart(-1);
        return;
    case Qt::Key_Right:
        moveFocusPart(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused_ && live_.contains(*focused_)) {
            press({*focused_, focusedPart_});
            return;
        }
        break;
    case Qt::Key_Menu:
        if (focused_ && live_.contains(*focused_)) {
            press({*focused_, Part::actions});
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool FlashcardRowList::openContextMenu(QContextMenuEvent* event, const QPoint& viewportPosition)
{
    const Hit hit = event->reason() == QContextMenuEvent::Keyboard && focused_ ? Hit{*focused_, Part::actions} : hitAt(viewportPosition);
    const FlashcardBrowseRow* made = live_.value(hit.key);
    if (!made || hit.part == Part::none)
        return false;
    made->openActions(this, event->globalPos());
    return true;
}

void FlashcardRowList::contextMenuEvent(QContextMenuEvent* event)
{
    if (!openContextMenu(event, viewport()->mapFrom(this, event->pos())))
        QAbstractScrollArea::contextMenuEvent(event);
}

void FlashcardRowList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
        keyboardFocus_ = true;
        if (!focused_)
            moveFocus(0);
    }
    viewport()->update();
}

void FlashcardRowList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void FlashcardRowList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void FlashcardRowList::scrollContentsBy(int, int) { relayout(); }

bool FlashcardRowList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        relayout();
        break;
    case QEvent::Paint:
        paintRows(static_cast<QPaintEvent*>(event));
        return true;
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // Elsewhere it goes on to the list's ancestors.
        return openContextMenu(menu, menu->pos());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        keyboardFocus_ = false;
        const Hit hit = hitAt(mouse->position().toPoint());
        if (hit.part == Part::none)
            break;
        pressed_ = hit;
        pressedInside_ = true;
        focused_ = hit.key;
        focusedPart_ = hit.part;
        viewport()->update();
        return true;
    }
    case QEvent::MouseMove:
        if (pressed_) {
            const bool inside = hitAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == *pressed_;
            if (inside != pressedInside_) {
                pressedInside_ = inside;
                viewport()->update();
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressed_)
            break;
        const Hit pressed = *std::exchange(pressed_, std::nullopt);
        viewport()->update();
        if (hitAt(mouse->position().toPoint()) == pressed)
            press(pressed);
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace sorvel

#include "moc_FlashcardRowList.cpp"
