#pragma once

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace sorvel::testing {

// What the learner sees: a visible widget laid out with an area. One shown before its window's
// layout has run (a busy machine is slow to get to it) has none, and a click on it hits nothing.
inline bool seenByTheLearner(const QWidget* widget)
{
    return widget->isVisible() && !widget->rect().isEmpty();
}

// A widget the learner sees of that name (any name when empty) in any window of the application.
template <class T = QWidget>
T* shownWidget(const QString& name = {})
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (T* widget : window->findChildren<T*>(name))
            if (seenByTheLearner(widget))
                return widget;
    return nullptr;
}

// Clicks the button of that name under `root` once the learner sees one; false when none shows.
inline bool clickShown(QWidget* root, const QString& name)
{
    QAbstractButton* button = nullptr;
    processEventsUntil([&] {
        for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>(name))
            if (seenByTheLearner(candidate))
                button = candidate;
        return button != nullptr;
    });
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

} // namespace sorvel::testing
