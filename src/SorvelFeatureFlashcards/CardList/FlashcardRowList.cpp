/*
 * Paints flashcard rows without giving them widgets of their own, so one list object carries the
 * mouse, keyboard, context menu and accessibility handling for them. A point becomes a key and a
 * part through hitAt(), and press() turns that pair into the row's action; the keyboard builds the
 * same pair from the current key and focusedPart_. Rows exist only while the list has them made,
 * so code holds keys and looks the row up again at each use. After rows are replaced, laid out or
 * scrolled to, the focus ring is placed again from fresh rectangles. The two accessibility classes
 * number children as the list does: the header if there is one, then liveKeys() in order.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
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

#include <algorithm>
#include <utility>

namespace sorvel {

namespace {

// One card row to assistive technology: the question as its name, the status line as its
// description, pressing it as the row's tap, and its edit button and actions menu as actions.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(FlashcardRowList* list, QString key) : list_(list), key_(std::move(key)) {}

    // An interface can outlive its row: it stays registered under the key after the row is
    // dropped, and becomes valid again if a row of that key is made again.
    bool isValid() const override { return list_ && row(); }
    // The row is no QObject, so null here. RowListAccessible::indexOfChild() therefore recognises
    // rows by their registered interface and not by object.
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
        // rowRect() is in viewport coordinates while assistive technology expects screen ones, so
        // only the corner is mapped and the size kept. An empty rectangle is passed on as empty
        // instead of being given a place on screen.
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
        // A row carries a selection value only when it can be selected; without one it reports
        // neither a selectable nor a checkable state.
        if (inputs.isSelected) {
            state.selectable = true;
            state.checkable = true;
            state.selected = *inputs.isSelected;
            state.checked = *inputs.isSelected;
        }
        // Rows are made near the viewport as well as in it, so being made doesn't mean being seen;
        // the rectangle decides.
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
        // A row being deleted offers no actions, in line with hitAt(), which finds no part to
        // press on such a row.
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
        // Names are matched against the same calls that actionNames() builds its list from, so the
        // two methods have to change together.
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
    // Looked up at each use and never stored, since the list may drop the row between two calls.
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
        // Registering handed the interfaces to QAccessible, which keeps them until they are
        // deleted by id; without this they would outlast the list's own interface.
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
        // Index 0 belongs to the header when there is one: with a header, child 3 is rowKeys()[2],
        // without one it is rowKeys()[3].
        const qsizetype at = index - headerCount();
        return at < keys.size() ? rowInterface(keys[at]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // The headerCount() test matters: a row's object() is null, and so is header() when there
        // is none, so comparing the two alone would report a row as child 0.
        if (headerCount() && child->object() == header())
            return 0;
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                // A registered interface whose row is no longer made has no place among the
                // children and gives -1.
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
        // One interface per key is registered and handed out again, so a client that asks twice
        // for the same row gets the same object.
        if (const auto found = rows_.constFind(key); found != rows_.cend())
            return QAccessible::accessibleInterface(found.value());
        // Interfaces of rows long gone are dropped as new ones come.
        if (rows_.size() > 256) {
            for (auto it = rows_.begin(); it != rows_.end();) {
                // Interfaces of rows still made stay whatever their number, so the table can
                // remain above 256 after a sweep.
                if (!list_->row(it.key())) {
                    QAccessible::deleteAccessibleInterface(it.value());
                    it = rows_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        auto* made = new RowAccessible(list_, key);
        // From here on QAccessible owns the interface; the table keeps just its id.
        rows_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    FlashcardRowList* list_;
    mutable QHash<QString, QAccessible::Id> rows_;
};

// Qt offers an object to the installed factories by its meta-object class name, namespace
// included. Null means the object isn't ours, and Qt goes on looking.
QAccessibleInterface* rowListAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("sorvel::FlashcardRowList") && object && object->isWidgetType())
        return new RowListAccessible(static_cast<FlashcardRowList*>(object));
    return nullptr;
}

} // namespace

FlashcardRowList::FlashcardRowList(QWidget* parent) : SorvelLazyRowList(parent)
{
    // The factory serves the whole process, so a function-local static installs it with the first
    // list and later lists skip it.
    static const bool accessible = [] {
        QAccessible::installFactory(rowListAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is the only time
    // viewportEvent() uses them.
    viewport()->setMouseTracking(false);
    // The texts follow the fonts and colours of the appearance.
    onThemeChange(this, [this] {
        FlashcardRowPreview::dropAll();
        for (const QString& key : liveKeys())
            row(key)->invalidate();
        relayout();
    });
    // A formula's image makes its preview taller once typeset. The preview's own text views take
    // the image in a queued call posted when they heard of it; measuring waits until after that.
    connect(&MathTypesetEngine::shared(), &MathTypesetEngine::rendered, this, [this] {
        // Many formulas may finish in one go; the first posts the pass and the others find the
        // flag set and leave it at that.
        if (std::exchange(formulaRelayoutPosted_, true))
            return;
        // Two queued hops are needed: a preview may hear of the image after this list does and
        // post its own call behind the first hop. The second hop is posted when the first runs, so
        // it comes after that call. Passing `this` as context drops both if the list is destroyed.
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the second hop, so a formula that finishes between the two posts a
            // pass of its own instead of relying on one that may measure too early.
            formulaRelayoutPosted_ = false;
            QMetaObject::invokeMethod(this, [this] {
                for (const QString& key : liveKeys())
                    row(key)->invalidate();
                relayout();
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
}

FlashcardRowList::~FlashcardRowList() = default;

void FlashcardRowList::setRows(QList<QString> keys, Factory factory, Reuse reuse)
{
    // Stays empty when no `reuse` was given. Wrapping an empty function would yield one that looks
    // callable and throws when called.
    PaintedReuse paintedReuse;
    if (reuse) {
        paintedReuse = [reuse = std::move(reuse)](PaintedRow& made, qsizetype index) {
            // The base list knows only PaintedRow; a row of another type counts as not reusable
            // and is made anew.
            auto* row = dynamic_cast<FlashcardBrowseRow*>(&made);
            return row && reuse(*row, index);
        };
    }
    // A copy, not a reference: setPaintedRows() may change the current key, and the comparison
    // below needs the old one.
    const std::optional<QString> before = currentKey();
    setPaintedRows(
        std::move(keys), [factory = std::move(factory)](qsizetype index) -> std::unique_ptr<PaintedRow> { return factory(index); },
        std::move(paintedReuse));
    // The card the keyboard was on went: it is on the card now in its place, on the card itself.
    if (currentKey() != before) {
        focusedPart_ = Part::content;
        announceFocus();
    }
    placeFocusRing();
    // A press on a card that has gone is forgotten, so the coming release presses nothing.
    // `this->` is required because the parameter `keys` hides the method and has already been
    // moved from.
    if (pressed_ && !this->keys().contains(pressed_->key))
        pressed_.reset();
}

// Row rectangles have just changed, and both the spinners and the ring are placed from them.
void FlashcardRowList::rowsLaidOut()
{
    placeDeletingMarks();
    placeFocusRing();
}

void FlashcardRowList::placeFocusRing()
{
    // Round the part of the row the keyboard is on, in the list's own coordinates.
    const QRect part = currentKey() ? partRect(*currentKey(), focusedPart_) : QRect();
    // partRect() answers in viewport coordinates; the viewport's offset turns them into the
    // list's. With the viewport at (1, 1), a part at (10, 20) is ringed at (11, 21). An empty
    // rectangle is passed untranslated, meaning no ring.
    KeyboardConventions::setFocusPlace(this, part.isEmpty() ? QRect() : part.translated(viewport()->pos()));
}

void FlashcardRowList::placeDeletingMarks()
{
    for (const QString& key : liveKeys()) {
        FlashcardBrowseRow* made = row(key);
        if (!made->inputs().deleting) {
            made->setDeletingMark(nullptr);
            continue;
        }
        // A spinner already there is kept and only moved, so a new layout doesn't create another.
        QWidget* mark = made->deletingMark();
        if (!mark) {
            mark = new ActivityIndicator(ActivityIndicator::Size::small, Theme::Colors::textSecondary(), viewport());
            mark->setObjectName(QStringLiteral("flashcards.browse.deleting.") + key);
            mark->setAccessibleName(flashcardsText("Deleting..."));
            mark->show();
            made->setDeletingMark(mark);
        }
        const QRect at = rowRect(key);
        const QSize size = mark->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1. For a row from x = 0, 300 wide,
        // and a 16 wide spinner: 299 + 1 - 16 - 8 = 276, so it ends 8 pixels short of the row's
        // right edge.
        mark->setGeometry(at.right() + 1 - size.width() - 8, at.top() + 8, size.width(), size.height());
    }
}

QRect FlashcardRowList::partRect(const QString& key, Part part) const
{
    const QRect at = rowRect(key);
    // Also guards the lookup below, which is dereferenced unchecked: a row that isn't made has an
    // empty rectangle.
    if (at.isEmpty())
        return {};
    const QRect local = row(key)->partRect(part, at.width());
    return local.isEmpty() ? QRect() : local.translated(at.topLeft());
}

FlashcardRowList::Hit FlashcardRowList::hitAt(const QPoint& point) const
{
    const std::optional<qsizetype> index = madeRowAt(point);
    if (!index)
        return {};
    const QString& key = keys()[*index];
    const QRect at = rowRect(key);
    const FlashcardBrowseRow* made = row(key);
    // Over a row being deleted the key is still reported but with Part::none, which press(), the
    // mouse handling and the context menu take as nothing hit.
    if (!made || !at.contains(point) || made->inputs().deleting)
        return {key, Part::none};
    return {key, made->partAt(point - at.topLeft(), at.width())};
}

void FlashcardRowList::press(const Hit& hit)
{
    // Looked up afresh, since a hit holds only a key and its row may have been dropped since.
    FlashcardBrowseRow* made = row(hit.key);
    if (!made || hit.part == Part::none)
        return;
    if (hit.part == Part::actions) {
        made->openActions(this, viewport()->mapToGlobal(partRect(hit.key, Part::actions).bottomLeft()));
        return;
    }
    made->activate(hit.part);
}

void FlashcardRowList::paintRow(QPainter& painter, const QString& key, const PaintedRow& made, const QRect& rect) const
{
    FlashcardBrowseRow::Look look;
    // The pressed look shows only while the pointer is over the part it went down on.
    if (pressed_ && pressed_->key == key && pressedInside_)
        look.pressed = pressed_->part;
    if (const auto* row = dynamic_cast<const FlashcardBrowseRow*>(&made))
        row->paint(painter, rect, look);
}

void FlashcardRowList::moveFocus(int rows)
{
    const QList<QString>& all = keys();
    if (all.isEmpty())
        return;
    // With no current row, the focus lands on the top row whatever `rows` says; focusInEvent()
    // relies on that with 0. Otherwise it moves and stops at the ends: on index 4 of five rows, 1
    // gives 5, clamped to 4.
    qsizetype index = currentKey() ? all.indexOf(*currentKey()) : -1;
    if (index < 0) {
        const std::optional<QString> top = topKey();
        index = top ? all.indexOf(*top) : 0;
    } else {
        index = std::clamp<qsizetype>(index + rows, 0, all.size() - 1);
    }
    setCurrentKey(all[index]);
    focusedPart_ = Part::content;
    // Scrolling comes before the last two steps: the ring needs the row's final rectangle, and
    // announceFocus() finds only rows that are made.
    bringIntoView(index);
    placeFocusRing();
    announceFocus();
}

void FlashcardRowList::moveFocusPart(int steps)
{
    const FlashcardBrowseRow* made = currentKey() ? row(*currentKey()) : nullptr;
    if (!made)
        return;
    const QList<Part> parts = made->parts();
    // A part the row no longer has gives -1 and counts as the first. With three parts and the
    // focus on the second, a step of 1 reaches index 2, and another stays there.
    const qsizetype at = std::max<qsizetype>(0, parts.indexOf(focusedPart_));
    focusedPart_ = parts[std::clamp<qsizetype>(at + steps, 0, parts.size() - 1)];
    placeFocusRing();
}

void FlashcardRowList::announceFocus()
{
    if (!currentKey() || !hasFocus() || !QAccessible::isActive())
        return;
    const qsizetype at = liveKeys().indexOf(*currentKey());
    if (at < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // The number must match RowListAccessible::child(): with a header, the third made row is 1 + 2
    // = 3.
    event.setChild(int((header() ? 1 : 0) + at));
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
        // With no made row to press, the key goes on to the base list instead of being swallowed.
        if (currentKey() && row(*currentKey())) {
            press({*currentKey(), focusedPart_});
            return;
        }
        break;
    case Qt::Key_Menu:
        if (currentKey() && row(*currentKey())) {
            press({*currentKey(), Part::actions});
            return;
        }
        break;
    default:
        break;
    }
    SorvelLazyRowList::keyPressEvent(event);
}

bool FlashcardRowList::openContextMenu(QContextMenuEvent* event, const QPoint& viewportPosition)
{
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard && currentKey();
    const Hit hit = byKey ? Hit{*currentKey(), Part::actions} : hitAt(viewportPosition);
    const FlashcardBrowseRow* made = row(hit.key);
    if (!made || hit.part == Part::none)
        return false;
    // Asked for by a key (Shift+F10, the menu key), the menu opens at the row's "…", as its press
    // does, not where the window puts a keyboard's menu (the list's middle or foot).
    made->openActions(this, byKey ? viewport()->mapToGlobal(partRect(hit.key, Part::actions).bottomLeft()) : event->globalPos());
    return true;
}

void FlashcardRowList::contextMenuEvent(QContextMenuEvent* event)
{
    // This event's position is relative to the list, while hitAt() wants the viewport's; events
    // that reach viewportEvent() are in viewport coordinates already.
    if (!openContextMenu(event, viewport()->mapFrom(this, event->pos())))
        SorvelLazyRowList::contextMenuEvent(event);
}

void FlashcardRowList::focusInEvent(QFocusEvent* event)
{
    SorvelLazyRowList::focusInEvent(event);
    // The keyboard is always on a row, the one a click pressed or else the top one.
    if (!currentKey() && event->reason() != Qt::MouseFocusReason)
        moveFocus(0);
}

void FlashcardRowList::focusOutEvent(QFocusEvent* event)
{
    SorvelLazyRowList::focusOutEvent(event);
    viewport()->update();
}

bool FlashcardRowList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // Elsewhere it goes on to the list's ancestors.
        return openContextMenu(menu, menu->pos());
    }
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click; handling it as a press lets
    // both clicks count.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const Hit hit = hitAt(mouse->position().toPoint());
        if (hit.part == Part::none)
            break;
        pressed_ = hit;
        pressedInside_ = true;
        setCurrentKey(hit.key);
        focusedPart_ = hit.part;
        placeFocusRing();
        viewport()->update();
        return true;
    }
    case QEvent::MouseMove:
        if (pressed_) {
            // Key and part must both match, so sliding from one button to its neighbour lifts the
            // pressed look, and sliding back restores it.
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
        // Taken out before press() runs, because an action may change the rows and come back into
        // this list; no stale press is left by then.
        const Hit pressed = *std::exchange(pressed_, std::nullopt);
        viewport()->update();
        // Released elsewhere, the press is cancelled, yet the event is still consumed because its
        // press was.
        if (hitAt(mouse->position().toPoint()) == pressed)
            press(pressed);
        return true;
    }
    default:
        break;
    }
    return SorvelLazyRowList::viewportEvent(event);
}

} // namespace sorvel

#include "moc_FlashcardRowList.cpp"
