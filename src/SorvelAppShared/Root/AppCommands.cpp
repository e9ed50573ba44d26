#include "SorvelAppShared/Root/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sorvel {

namespace {

QAction* command(QWidget* window, const QString& name, const QString& title, const QKeySequence& keys,
                 std::function<void()> handler)
{
    auto* action = new QAction(title, window);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(action, &QAction::triggered, window, [handler = std::move(handler)] {
        if (handler)
            handler();
    });
    window->addAction(action);
    return action;
}

} // namespace

AppCommands::AppCommands(QWidget* window, Handlers handlers)
    : QObject(window),
      quit_(command(window, QStringLiteral("menu.quit"), QCoreApplication::translate("App", "Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                    std::move(handlers.quit))),
      signOut_(command(window, QStringLiteral("menu.signOut"), QCoreApplication::translate("App", "Sign Out"),
                       QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Q), std::move(handlers.signOut)))
{
    qApp->installEventFilter(this);
}

AppCommands::~AppCommands() { qApp->removeEventFilter(this); }

QAction* AppCommands::commandFor(const QKeyEvent& event) const
{
    if (event.isAutoRepeat())
        return nullptr;
    const QKeySequence pressed(event.keyCombination());
    for (QAction* action : {quit_, signOut_}) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence& keys : action->shortcuts())
            if (keys.matches(pressed) == QKeySequence::ExactMatch)
                return action;
    }
    return nullptr;
}

bool AppCommands::take(const QKeyEvent& event)
{
    QAction* action = commandFor(event);
    if (action)
        action->trigger();
    return action;
}

bool AppCommands::eventFilter(QObject* watched, QEvent* event)
{
    // A key that arrives as a key press was not taken by Qt's shortcuts: a modal sheet or box over
    // the window holding the actions, or no active window, keeps them from matching. It is taken
    // where it first arrives (its window, else the widget it is sent to).
    if (event->type() == QEvent::KeyPress && (watched->isWindowType() || watched->isWidgetType())
        && take(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace sorvel
