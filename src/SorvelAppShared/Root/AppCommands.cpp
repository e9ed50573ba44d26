#include "SorvelAppShared/Root/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace sorvel {

namespace {

QAction* command(QWidget* window, const QString& name, const QString& title, const QKeySequence& keys,
                 Qt::ShortcutContext context, std::function<void()> handler)
{
    auto* action = new QAction(title, window);
    action->setObjectName(name);
    action->setShortcut(keys);
    action->setShortcutContext(context);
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
      quit_(command(window, QStringLiteral("menu.quit"), QCoreApplication::translate("App", "Quit"), QKeySequence::Quit,
                    Qt::WindowShortcut, std::move(handlers.quit))),
      signOut_(command(window, QStringLiteral("menu.signOut"), QCoreApplication::translate("App", "Sign Out"),
                       QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Q), Qt::ApplicationShortcut, std::move(handlers.signOut)))
{
}

} // namespace sorvel
