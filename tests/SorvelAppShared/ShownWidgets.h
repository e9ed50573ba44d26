#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace sorvel::testing {

// A visible widget of that name (any name when empty) in any window of the application.
template <class T = QWidget>
T* shownWidget(const QString& name = {})
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (T* widget : window->findChildren<T*>(name))
            if (widget->isVisible())
                return widget;
    return nullptr;
}

} // namespace sorvel::testing
