#include "SorvelAppShared/PaintedScreen.h"
#include "SorvelDesignSystem/Support/MenuPlacement.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace sorvel::testing;

namespace {

// What lies past its window's edge is named, what scrolling takes past a view's edge is not. Menus
// are kept inside their windows as in the program, whatever ran before: only one too wide for its
// window still runs past its edge.
TEST(PartsPastTheirWindow, NameWhatTheWindowsEdgeCutsNotWhatIsScrolledAway)
{
    sorvel::keepMenusInsideTheirWindows();
    QWidget window;
    window.setGeometry(40, 40, 400, 300);
    auto* inside = new QPushButton(QStringLiteral("Inside"), &window);
    inside->setObjectName(QStringLiteral("inside"));
    inside->setGeometry(10, 10, 100, 30);
    auto* past = new QPushButton(QStringLiteral("Start"), &window);
    past->setObjectName(QStringLiteral("past"));
    past->setGeometry(150, 280, 100, 40);
    auto* area = new QScrollArea(&window);
    area->setGeometry(10, 60, 200, 100);
    auto* page = new QWidget;
    page->resize(180, 400);
    auto* scrolled = new QPushButton(QStringLiteral("Far down"), page);
    scrolled->setObjectName(QStringLiteral("scrolled"));
    scrolled->setGeometry(10, 80, 100, 40);
    area->setWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct {
        const char* name;
        QPoint menuAt; // in the window
        QString action;
        QStringList past;
    } cases[] = {
        {"a menu inside the window", {20, 20}, QStringLiteral("Rename"), {}},
        {"a menu opened at the right edge, moved inside", {380, 20}, QStringLiteral("Rename"), {}},
        {"a menu wider than its window", {20, 20}, QString(120, u'W'), {QStringLiteral("QMenu menu")}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QMenu menu(&window);
        menu.setObjectName(QStringLiteral("menu"));
        menu.addAction(each.action);
        menu.addAction(QStringLiteral("Delete"));
        menu.popup(window.mapToGlobal(each.menuAt));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QStringList found;
        for (const QString& part : partsPastTheirWindow())
            found << part.section(QStringLiteral(" at "), 0, 0);
        QStringList wanted = each.past;
        wanted << QStringLiteral("QPushButton past \"Start\"");
        found.sort();
        wanted.sort();
        EXPECT_EQ(found, wanted);
        menu.hide();
    }
}

} // namespace
