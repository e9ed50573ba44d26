#pragma once

#include <QTest>
#include <QWindow>
#include <chrono>

namespace sorvel::testing {

// A left click at `at` of `window` that comes `after` the previous one, as a learner's second
// click of a double click does: QTest's own clock otherwise keeps its clicks a double-click
// interval apart.
inline void clickSoonAfter(QWindow* window, QPoint at, std::chrono::milliseconds after = std::chrono::milliseconds(150))
{
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval - int(after.count());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

} // namespace sorvel::testing
