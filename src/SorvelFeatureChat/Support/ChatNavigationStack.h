#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace sorvel {

class SorvelButton;

class ChatNavigationStack;

// A screen of a chat's stack (its root, or one pushed) is told so as the stack takes it: the stack
// it pushes its own screens onto and leaves from.
class ChatStackScreen {
public:
    virtual ~ChatStackScreen() = default;
    virtual void placedOn(ChatNavigationStack* stack) = 0;
};

// Where the chat's screens are pushed: a conversation from the list, a new chat from the chat's
// toolbar. The top screen fills it; "Back" pops it (and deletes it). The keyboard that was in the
// screen popped (or on Back) goes back to the control that had it when that screen was pushed
// (its opener), else to the main control of the screen now on top. A screen it takes that is a
// `ChatStackScreen` is told the stack it is on.
class ChatNavigationStack final : public QWidget {
    Q_OBJECT
public:
    explicit ChatNavigationStack(QWidget* root, QWidget* parent = nullptr);

    void push(QWidget* screen);
    // Pops the top screen; the root stays.
    void pop();
    // Pops `screen` and everything above it.
    void popTo(QWidget* screen);
    int depth() const;
    QWidget* top() const;
    // The screen it was made with, which never leaves it.
    QWidget* root() const;

signals:
    void changed();
    // `screen` was pushed and is on top.
    void pushed(QWidget* screen);
    // The screen left the stack; it is deleted later.
    void popped(QWidget* screen);

private:
    // Tells `screen` it is on this stack, if it asks to be.
    void place(QWidget* screen);

    QStackedWidget* stack_;
    SorvelButton* back_;
    // For each pushed screen, in order, the control that had the keyboard as it came.
    QList<QPointer<QWidget>> openers_;
};

} // namespace sorvel

Q_DECLARE_INTERFACE(sorvel::ChatStackScreen, "sorvel.ChatStackScreen")
