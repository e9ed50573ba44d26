#include "SorvelDesignSystem/Support/Keyboard/EscapeAndShiftF10.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace sorvel::KeyboardConventions {

namespace {

bool plainEscape(const QKeyEvent& key) { return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier; }

// Sees the key once the focused control and those between it and the screen left it unused.
class EscapeGoesBack : public QObject {
public:
    EscapeGoesBack(QWidget* screen, QAbstractButton* back) : QObject(screen), screen_(screen), back_(back) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != screen_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!plainEscape(*key) || !back_ || !back_->isVisible()
            || !back_->isEnabled())
            return false;
        back_->click();
        return true;
    }

private:
    QObject* screen_;
    QPointer<QAbstractButton> back_;
};

// Clears the field's text when it has some, as the learner's own edit; an empty field leaves the key
// to what is around it.
class ClearOnEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field || !plainEscape(*key) || field->text().isEmpty()
            || field->isReadOnly())
            return false;
        // Taken before a shortcut of the window's (Escape leaving a screen) can have it.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            field->selectAll();
            field->del();
        }
        return true;
    }
};

} // namespace

namespace detail {

// Shift+F10, the desktop's other key for a context menu (the Menu key comes as one from the
// platform): the context menu of the focused control or of what it lies in, at the control.
bool openContextMenu(QWidget* window, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window || !focus->isEnabled())
        return false;
    const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() ? cursor.center() : QPoint(focus->width() / 2, focus->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key.modifiers());
    QApplication::sendEvent(focus, &menu);
    return true;
}

} // namespace detail

void clearsOnEscape(QLineEdit* field)
{
    static QPointer<ClearOnEscape> filter;
    if (!filter)
        filter = new ClearOnEscape(QCoreApplication::instance());
    field->installEventFilter(filter);
}

void escapeGoesBack(QWidget* screen, QAbstractButton* back) { screen->installEventFilter(new EscapeGoesBack(screen, back)); }

} // namespace sorvel::KeyboardConventions
