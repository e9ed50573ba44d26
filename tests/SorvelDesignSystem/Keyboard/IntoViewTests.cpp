#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTest>
#include <QVBoxLayout>

// Bringing into view: what the keyboard reaches in a scrolling page comes into view whole.
namespace sorvel {
namespace {

using KeyboardIntoView = testing::DesignSystemTest;

// Tab coming into a scrolled page from outside brings the control it reaches into view (Qt's own
// scroll area does so only for Tab pressed inside the page), and a taller one after it whole. The
// ring of a control as wide as the page stays clear of the scroll bar that lies over its margin.
TEST_F(KeyboardIntoView, TabBringsWhatItReachesIntoViewWholeWithItsRingClearOfThePagesBar)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("Before", SorvelSecondaryButtonStyle{});
    column->addWidget(before);
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setFixedHeight(200);
    auto* content = new QWidget;
    auto* inside = new QVBoxLayout(content);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* wide = new SorvelButton("As wide as the page", SorvelSecondaryButtonStyle{});
    wide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inside->addWidget(wide);
    inside->addSpacing(400);
    auto* text = new QTextBrowser;
    text->setFixedHeight(160);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard); // it has a cursor
    text->setPlainText(QStringLiteral("A page of text\nwith lines\nbelow its first"));
    inside->addWidget(text);
    inside->addSpacing(60); // room to scroll it above a panel
    page->setWidget(content);
    QScrollBar* bar = overlayScrollBar(page, QStringLiteral("test.bar"));
    column->addWidget(page);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto shown = [page](const QWidget* control) {
        return page->viewport()->rect().contains(QRect(control->mapTo(page->viewport(), QPoint()), control->size()));
    };

    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    ASSERT_FALSE(shown(wide));
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(wide->hasFocus());
    EXPECT_TRUE(shown(wide)) << "the keyboard came in from outside the page";
    ASSERT_TRUE(bar->isVisible());
    const QWidget* ring = testing::shownRing(window);
    ASSERT_NE(ring, nullptr);
    const QRect ringInPage(ring->mapTo(page, QPoint()), ring->size());
    const QRect wideInPage(wide->mapTo(page, QPoint()), wide->size());
    EXPECT_LT(ringInPage.right(), bar->geometry().left()) << "under the bar";
    EXPECT_GE(ringInPage.left(), 0);
    EXPECT_TRUE(ringInPage.contains(wideInPage.adjusted(0, 0, -(wideInPage.right() - bar->geometry().left() + 1), 0)))
        << "round what shows of the control";

    QTest::keyClick(wide, Qt::Key_Tab);
    ASSERT_TRUE(text->hasFocus());
    EXPECT_TRUE(shown(text));

    // Above a panel lying over the page's lower part.
    auto* panel = new QWidget(&window);
    const QPoint viewTop = page->viewport()->mapTo(&window, QPoint(0, 0));
    panel->setGeometry(viewTop.x(), viewTop.y() + page->viewport()->height() - 30, page->viewport()->width(), 30);
    panel->show();
    KeyboardConventions::markCoveredBy(&window, panel);
    const int panelTop = panel->y();
    page->verticalScrollBar()->setValue(0);
    wide->setFocus(Qt::TabFocusReason);
    QTest::keyClick(wide, Qt::Key_Tab);
    QCoreApplication::sendPostedEvents(); // what runs before the next paint
    ASSERT_TRUE(text->hasFocus());
    EXPECT_TRUE(shown(text));
    EXPECT_LE(text->mapTo(&window, QPoint(0, text->height())).y(), panelTop) << "under the panel";
}

} // namespace
} // namespace sorvel
