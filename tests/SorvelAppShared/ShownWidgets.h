#pragma once

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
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

// Clicks the button of that name under `root` once one of them is visible; false when none shows.
inline bool clickShown(QWidget* root, const QString& name)
{
    QAbstractButton* button = nullptr;
    processEventsUntil([&] {
        for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>(name))
            if (candidate->isVisible())
                button = candidate;
        return button != nullptr;
    });
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

} // namespace sorvel::testing
