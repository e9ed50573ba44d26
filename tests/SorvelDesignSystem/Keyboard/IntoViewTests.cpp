#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "support/Settle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QWheelEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

// Bringing into view: what the keyboard reaches in a scrolling page comes into view whole.
namespace sorvel {
namespace {

using KeyboardIntoView = testing::DesignSystemTest;

// A window holding one scrolling page 200 px high, its content a column to fill before `show`.
struct ScrolledPage {
    ScrolledPage()
    {
        page->setWidgetResizable(true);
        page->setFixedHeight(200);
        (new QVBoxLayout(&window))->addWidget(page);
    }
    // After the column is filled; whether the window came up active.
    bool show(QSize size)
    {
        page->setWidget(content);
        window.resize(size);
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    bool shown(const QWidget* control) const
    {
        return page->viewport()->rect().contains(QRect(control->mapTo(page->viewport(), QPoint()), control->size()));
    }

    QWidget window;
    QScrollArea* page = new QScrollArea;
    QWidget* content = new QWidget;
    QVBoxLayout* inside = new QVBoxLayout(content);
};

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

// A page that opens with the keyboard landing on a control near its foot, already in view with its
// ring, stays at its top (a sheet's one row under its heading): only Tab brings Qt's room round
// what it reaches. One the landing finds under the fold still comes into view.
TEST_F(KeyboardIntoView, ALandingInViewLeavesThePageAtItsTop)
{
    for (const int above : {120, 400}) {
        SCOPED_TRACE(above);
        ScrolledPage scrolled;
        // Where the keyboard was as the page opened.
        auto* before = new SorvelButton("Open", SorvelSecondaryButtonStyle{});
        scrolled.window.layout()->addWidget(before);
        scrolled.inside->setContentsMargins(0, 0, 0, 0);
        scrolled.inside->setSpacing(0);
        scrolled.inside->addSpacing(above);
        auto* row = new SorvelButton("12-week history", SorvelSecondaryButtonStyle{});
        scrolled.inside->addWidget(row);
        scrolled.inside->addSpacing(400);
        ASSERT_TRUE(scrolled.show(QSize(300, 300)));
        before->setFocus(Qt::OtherFocusReason);
        testing::settleOrFail();
        ASSERT_EQ(scrolled.page->verticalScrollBar()->value(), 0);
        const bool inView = scrolled.shown(row);
        KeyboardConventions::landIn(scrolled.content);
        ASSERT_TRUE(row->hasFocus());
        testing::settleOrFail();
        EXPECT_TRUE(scrolled.shown(row));
        if (inView)
            EXPECT_EQ(scrolled.page->verticalScrollBar()->value(), 0) << "the page left its top";
    }
}

// The learner moves a row to another place in its page (a subject moved to another folder of the
// tree by the keyboard): the row, holding the keyboard with its ring, comes into view where the
// layout put it. A row moved while the learner did not move it (news, a notice going), one reached
// by a click, or one the learner has wheeled away from since, stays where the page is.
TEST_F(KeyboardIntoView, ARowTheLearnerMovedComesIntoViewWhereItsPageLaysItOut)
{
    ScrolledPage scrolled;
    QScrollArea* page = scrolled.page;
    auto* above = new QWidget;
    above->setFixedHeight(20);
    scrolled.inside->addWidget(above);
    auto* row = new QWidget;
    auto* rowLine = new QHBoxLayout(row);
    auto* title = new SorvelButton("Organic Chem", SorvelSecondaryButtonStyle{});
    rowLine->addWidget(title);
    scrolled.inside->addWidget(row);
    scrolled.inside->addStretch(1);
    ASSERT_TRUE(scrolled.show({300, 260}));
    const auto shown = [&](const QWidget* control) { return scrolled.shown(control); };
    QWidget& window = scrolled.window;

    enum class Reached { byTheKeyboard, byAClick };
    struct Case {
        const char* what;
        Reached reached;
        bool followed;
        bool wheeledSince;
        bool comesIntoView;
    };
    for (const Case& c : {Case{"moved by the learner's keyboard", Reached::byTheKeyboard, true, false, true},
                          Case{"moved by news", Reached::byTheKeyboard, false, false, false},
                          Case{"moved by the learner's click", Reached::byAClick, true, false, false},
                          Case{"wheeled away from since", Reached::byTheKeyboard, true, true, false}}) {
        SCOPED_TRACE(c.what);
        QTest::keyClick(&window, Qt::Key_Shift); // the learner's next key ends what an earlier move followed
        above->setFixedHeight(20);
        testing::settleOrFail();
        page->verticalScrollBar()->setValue(0);
        if (c.reached == Reached::byTheKeyboard)
            KeyboardConventions::giveKeyboardWithRing(title);
        else
            QTest::mouseClick(title, Qt::LeftButton);
        ASSERT_TRUE(title->hasFocus());
        ASSERT_TRUE(shown(title));
        if (c.followed)
            KeyboardConventions::keepInViewAsItMoves(row);
        if (c.wheeledSince) {
            QWheelEvent wheel(QPointF(10, 10), page->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(page->viewport(), &wheel);
            page->verticalScrollBar()->setValue(0);
        }
        above->setFixedHeight(600); // the row moves far below the page's visible part
        testing::settleOrFail();
        ASSERT_GT(row->y(), 600);
        EXPECT_EQ(shown(title), c.comesIntoView);
    }
}

// A page held at its top as it opens stays there while the keyboard lands below the fold, by the
// program's hand or by a landing; the learner's first key brings that control into view and runs
// what the page shows by a key, once; a click or the wheel lets the page go unmoved.
TEST_F(KeyboardIntoView, APageHeldAtItsTopAsItOpensStaysUntilTheLearnersFirstKey)
{
    ScrolledPage scrolled;
    QScrollArea* page = scrolled.page;
    QWidget* content = scrolled.content;
    auto* heading = new SorvelButton("Heading", SorvelSecondaryButtonStyle{});
    scrolled.inside->addWidget(heading);
    scrolled.inside->addSpacing(400);
    auto* below = new SorvelButton("Below the fold", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(below);
    scrolled.inside->addWidget(below);
    // The screen's bar under the page (a make bar), outside what is held.
    auto* bar = new SorvelButton("In the bar", SorvelSecondaryButtonStyle{});
    scrolled.window.layout()->addWidget(bar);
    ASSERT_TRUE(scrolled.show({300, 300}));
    const auto shown = [&](const QWidget* control) { return scrolled.shown(control); };
    const auto settled = [] { testing::settleOrFail(); };

    // A first key that would take the keyboard on from the control the learner never saw (Tab onto
    // the bar, past Keep to Make) only shows it where it is, ringed; the next Tab goes on to the
    // bar, and the page stays where it now shows, not scrolled for a step the keyboard left.
    int shownByKeys = 0;
    KeyboardConventions::holdTopAsItOpens(page, [&] { ++shownByKeys; });
    KeyboardConventions::landIn(content);
    settled();
    ASSERT_TRUE(below->hasFocus());
    ASSERT_FALSE(shown(below));
    QTest::keyClick(below, Qt::Key_Tab);
    settled();
    ASSERT_EQ(QApplication::focusWidget(), below) << "Tab went on from a control the learner never saw";
    EXPECT_TRUE(shown(below));
    EXPECT_TRUE(KeyboardConventions::hasRing(below));
    EXPECT_EQ(shownByKeys, 1);
    const int shownAt = page->verticalScrollBar()->value();
    QTest::keyClick(below, Qt::Key_Tab);
    settled();
    ASSERT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(page->verticalScrollBar()->value(), shownAt) << "the page scrolled for a step the keyboard left";
    EXPECT_EQ(shownByKeys, 1);

    shownByKeys = 0;
    page->verticalScrollBar()->setValue(100);
    KeyboardConventions::holdTopAsItOpens(page, [&] { ++shownByKeys; });
    EXPECT_EQ(page->verticalScrollBar()->value(), 0) << "it opens at its top";
    KeyboardConventions::landIn(content);
    settled();
    ASSERT_TRUE(below->hasFocus());
    EXPECT_EQ(page->verticalScrollBar()->value(), 0) << "the landing scrolled the heading away";
    EXPECT_TRUE(KeyboardConventions::heldAtTopAround(below));
    QTest::keyClick(below, Qt::Key_Down);
    settled();
    EXPECT_TRUE(shown(below)) << "the first key shows where the keyboard is";
    EXPECT_FALSE(KeyboardConventions::heldAtTopAround(below));
    EXPECT_EQ(shownByKeys, 1);

    const struct {
        const char* name;
        std::function<void()> act;
    } lettingGo[] = {
        {"a click", [&] { QTest::mouseClick(heading, Qt::LeftButton); }},
        {"the wheel", [&] {
             QWheelEvent wheel(QPointF(10, 10), page->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 0),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(page->viewport(), &wheel);
         }},
    };
    for (const auto& c : lettingGo) {
        SCOPED_TRACE(c.name);
        below->clearFocus();
        KeyboardConventions::holdTopAsItOpens(page, [&] { ++shownByKeys; });
        c.act();
        EXPECT_FALSE(KeyboardConventions::heldAtTopAround(below));
        below->setFocus(Qt::OtherFocusReason);
        settled();
        EXPECT_TRUE(shown(below)) << "let go, the page brings the keyboard's control in again";
        EXPECT_EQ(shownByKeys, 1) << "nothing shown by a key";
    }
}

} // namespace
} // namespace sorvel
