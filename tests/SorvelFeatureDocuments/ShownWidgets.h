#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace sorvel::testing {

// The named widget when it is shown inside `root` (hidden leftovers of a redraw are passed over).
template <class Widget = QWidget>
Widget* shown(const QWidget& root, const QString& name)
{
    for (Widget* widget : root.findChildren<Widget*>(name)) {
        if (widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

// A left click in the middle of the widget, which must be there.
inline void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace sorvel::testing
