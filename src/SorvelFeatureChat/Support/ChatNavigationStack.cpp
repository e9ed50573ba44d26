/*
 * Keeps the chat's screens in a QStackedWidget below a Back button, the root at index 0 and each
 * pushed screen after the last. Each push adds one entry to openers_ and each pop takes the last,
 * so the entry taken belongs to the screen that leaves. popTo only repeats pop, so focus, signals
 * and deletion follow one path.
 */
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>

#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

ChatNavigationStack::ChatNavigationStack(QWidget* root, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chat.navigation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    back_ = new SorvelButton(QCoreApplication::translate("Chat", "Back"), SorvelTextButtonStyle{}, this);
    back_->setSymbol(QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("chat.back"));
    KeyboardConventions::markNavigation(back_);
    back_->hide();
    connect(back_, &QAbstractButton::clicked, this, &ChatNavigationStack::pop);
    layout->addWidget(back_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    stack_->addWidget(root);
    layout->addWidget(stack_, 1);
    // Told last, once back_ and stack_ exist, so placedOn can already use this stack.
    place(root);
}

void ChatNavigationStack::place(QWidget* screen)
{
    if (auto* onAStack = qobject_cast<ChatStackScreen*>(screen))
        onAStack->placedOn(this);
}

void ChatNavigationStack::push(QWidget* screen)
{
    // Read before the screen changes, since hiding the old one moves the focus. Focus elsewhere is
    // stored as null, which keeps one entry per push.
    QWidget* focus = QApplication::focusWidget();
    openers_.append(focus && isAncestorOf(focus) ? focus : nullptr);
    stack_->addWidget(screen);
    place(screen);
    stack_->setCurrentWidget(screen);
    back_->show();
    emit pushed(screen);
    emit changed();
}

void ChatNavigationStack::pop()
{
    if (stack_->count() <= 1)
        return;
    QWidget* top = stack_->widget(stack_->count() - 1);
    const QPointer<QWidget> opener = openers_.isEmpty() ? nullptr : openers_.takeLast();
    // Made before removeWidget, which can take the focus out of the leaving screen.
    const KeyboardConventions::KeyboardBefore keyboard({back_, top});
    stack_->removeWidget(top);
    back_->setVisible(stack_->count() > 1);
    if (keyboard.held()) {
        QWidget* now = stack_->currentWidget();
        QWidget* back = opener && opener->isVisible() && opener->isEnabled() ? opener.data() : nullptr;
        // No opener to go back to (the screen was put back after the place was built again): the
        // program picks the control, so it shows where the keyboard went.
        const bool picked = !back;
        if (!back)
            back = KeyboardConventions::landingStopIn(now);
        keyboard.handTo(back, picked);
    }
    // removeWidget leaves the screen a child of the stack, so it is detached here. Deletion waits
    // for the event loop, so receivers of popped still get a live pointer.
    top->hide();
    top->setParent(nullptr);
    top->deleteLater();
    emit popped(top);
    emit changed();
}

void ChatNavigationStack::popTo(QWidget* screen)
{
    // An unknown screen gives -1 and the root 0, and both change nothing. With root, A and B,
    // popTo(A) has index 1 and pops twice, leaving the root.
    const int index = stack_->indexOf(screen);
    if (index < 1)
        return;
    while (stack_->count() > index)
        pop();
}

int ChatNavigationStack::depth() const { return stack_->count(); }

QWidget* ChatNavigationStack::top() const { return stack_->currentWidget(); }

QWidget* ChatNavigationStack::root() const { return stack_->widget(0); }

} // namespace sorvel

#include "moc_ChatNavigationStack.cpp"
