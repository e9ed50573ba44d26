#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/DatePickerConventions.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QToolButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

// What the keyboard does in every window: Return presses the default button, a focus ring follows
// focus that came from the keyboard, and a field takes clicks on its whole chrome.
namespace sorvel {
namespace {

using KeyboardTest = testing::DesignSystemTest;

// The page a sheet comes over: `window` shown and active, one button of it with the keyboard.
SorvelButton* showWithTheKeyboardOnAButton(QWidget& window)
{
    auto* column = new QVBoxLayout(&window);
    auto* below = new SorvelButton("Below", SorvelPrimaryButtonStyle{});
    column->addWidget(below);
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    below->setFocus();
    return below;
}

// An area of `window` (shown and active) holding one button, `stand`, where a landing waits.
std::pair<QWidget*, SorvelButton*> showAnAreaWithAStand(QWidget& window, const char* stand)
{
    auto* column = new QVBoxLayout(&window);
    auto* area = new QWidget;
    auto* inside = new QVBoxLayout(area);
    auto* button = new SorvelButton(stand, SorvelSecondaryButtonStyle{});
    inside->addWidget(button);
    column->addWidget(area);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    return {area, button};
}

struct Counted {
    SorvelButton* button;
    int clicks = 0;
};

TEST_F(KeyboardTest, ReturnPressesTheFocusedButtonElseTheNearestDefaultOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    auto* field = new QLineEdit;
    auto* notes = new QPlainTextEdit;
    Counted save{new SorvelButton("Save", SorvelPrimaryButtonStyle{})};
    Counted other{new SorvelButton("Other", SorvelTextButtonStyle{})};
    Counted outer{new SorvelButton("Outer", SorvelPrimaryButtonStyle{})};
    save.button->setDefault(true);
    outer.button->setDefault(true);
    for (QWidget* child : {static_cast<QWidget*>(field), static_cast<QWidget*>(notes), static_cast<QWidget*>(save.button),
                           static_cast<QWidget*>(other.button)})
        formColumn->addWidget(child);
    column->addWidget(form);
    column->addWidget(outer.button);
    for (Counted* counted : {&save, &other, &outer})
        QObject::connect(counted->button, &QAbstractButton::clicked, [counted] { ++counted->clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    const auto clicks = [&] { return std::tuple(save.clicks, other.clicks, outer.clicks); };

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(1, 0, 0)) << "the default button of the field's own part";
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(clicks(), std::tuple(2, 0, 0)) << "the keypad's Enter too, Shift+Return not";

    save.button->setEnabled(false);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 0, 1)) << "a disabled default gives way to the next one out";
    save.button->setEnabled(true);

    other.button->setFocus();
    QTest::keyClick(other.button, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 1, 1)) << "a focused button answers Return itself";

    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 1, 1)) << "a control that uses Return keeps it";
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("\n"));
}

TEST_F(KeyboardTest, ReturnPressesAFocusedRowOrToolButtonButSwitchesNothing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int opened = 0;
    auto* row = new SorvelListRow({.title = "New Card", .showsChevron = true, .onOpen = [&] { ++opened; }});
    auto* tool = new QToolButton;
    tool->setText("More");
    auto* box = new QCheckBox("Remind me");
    Counted save{new SorvelButton("Save", SorvelPrimaryButtonStyle{})};
    save.button->setDefault(true);
    QObject::connect(save.button, &QAbstractButton::clicked, [&] { ++save.clicks; });
    int tools = 0;
    QObject::connect(tool, &QAbstractButton::clicked, [&] { ++tools; });
    for (QWidget* child : {static_cast<QWidget*>(row), static_cast<QWidget*>(tool), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(save.button)})
        column->addWidget(child);
    window.show();
    QApplication::setActiveWindow(&window);

    row->mainPart()->setFocus();
    QTest::keyClick(row->mainPart(), Qt::Key_Return);
    tool->setFocus();
    QTest::keyClick(tool, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(std::tuple(opened, tools, save.clicks), std::tuple(1, 1, 0)) << "the focused row and tool button, not the default";

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked()) << "Return switches no box";
    EXPECT_EQ(save.clicks, 1) << "it presses the default button instead";

    // A design-system button that toggles (a panel's header) is still pressed.
    save.button->setCheckable(true);
    save.button->setFocus();
    QTest::keyClick(save.button, Qt::Key_Return);
    EXPECT_EQ(save.clicks, 2);
    EXPECT_TRUE(save.button->isChecked());
}

TEST_F(KeyboardTest, InASheetTabStaysInsideAndReturnPressesTheSheetsDefaultNotTheScreensBelow)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* below = new SorvelButton("Below", SorvelPrimaryButtonStyle{});
    below->setDefault(true);
    column->addWidget(below);
    int belowClicks = 0;
    QObject::connect(below, &QAbstractButton::clicked, [&] { ++belowClicks; });
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);

    auto* sheet = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* field = new QLineEdit;
    auto* create = new SorvelButton("Create", SorvelPrimaryButtonStyle{});
    create->setDefault(true);
    sheetColumn->addWidget(field);
    sheetColumn->addWidget(create);
    sheet->setFocusProxy(field);
    int created = 0;
    QObject::connect(create, &QAbstractButton::clicked, [&] { ++created; });
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
    EXPECT_TRUE(field->hasFocus()) << "a sheet with a focus proxy starts in it";
    // Tab goes round the sheet's own controls, never to the screen under the scrim.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(create->hasFocus());
    QTest::keyClick(create, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Backtab);
    EXPECT_TRUE(create->hasFocus());
    QTest::keyClick(create, Qt::Key_Backtab);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(belowClicks, 0);
    host->dismiss();
}

// Tab goes the way the sheet reads, whatever order its controls were made in: rows made again
// when data came stand where their layout puts them, a row's controls from its start, a bar that
// floats over the column after it; an area that sets its own order keeps it.
TEST_F(KeyboardTest, TabFollowsTheReadingOrderNotTheOrderControlsWereMadeIn)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);

    auto* sheet = new QWidget;
    sheet->setMinimumSize(400, 400);
    auto* floating = new SorvelButton("Floating", SorvelPrimaryButtonStyle{}, sheet);
    auto* column = new QVBoxLayout(sheet);
    auto* last = new SorvelButton("Last", SorvelPrimaryButtonStyle{});
    auto* rows = new QVBoxLayout;
    column->addLayout(rows);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    column->addWidget(last);
    auto* rowEnd = new SorvelButton("Row end", SorvelPrimaryButtonStyle{});
    auto* rowStart = new SorvelButton("Row start", SorvelPrimaryButtonStyle{});
    row->addWidget(rowStart);
    row->addWidget(rowEnd);
    auto* kept = new QWidget;
    auto* keptColumn = new QVBoxLayout(kept);
    auto* keptFirst = new SorvelButton("Kept first", SorvelPrimaryButtonStyle{});
    auto* keptSecond = new SorvelButton("Kept second", SorvelPrimaryButtonStyle{});
    keptColumn->addWidget(keptSecond);
    keptColumn->addWidget(keptFirst);
    KeyboardConventions::keepTabOrder(kept);
    column->addWidget(kept);
    // Made last, shown first.
    auto* madeAgain = new SorvelButton("Made again", SorvelPrimaryButtonStyle{});
    rows->addWidget(madeAgain);
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
    QWidget::setTabOrder(keptFirst, keptSecond);
    floating->move(0, 380);
    floating->raise();

    madeAgain->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        order << static_cast<QAbstractButton*>(QApplication::focusWidget())->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"Made again", "Row start", "Row end", "Last", "Kept first", "Kept second", "Floating"}));
    EXPECT_EQ(static_cast<QAbstractButton*>(QApplication::focusWidget())->text(), "Made again") << "the round goes on from the start";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), floating);
    host->dismiss();
}

// A list that draws its rows is their one Tab stop in a sheet, though its header holds buttons
// that take Tab too (a scrolling area whose controls are all widgets is none).
TEST_F(KeyboardTest, InASheetTabReachesAListThatDrawsItsRowsPastItsHeadersButtons)
{
    struct Line : SorvelLazyRowList::PaintedRow {
        int heightForWidth(int) const override { return 40; }
        void paint(QPainter&, const QRect&) const override {}
    };
    QWidget window;
    showWithTheKeyboardOnAButton(window);
    auto* sheet = new QWidget;
    sheet->setMinimumSize(400, 400);
    auto* column = new QVBoxLayout(sheet);
    auto* search = new SorvelButton("Search", SorvelSecondaryButtonStyle{});
    column->addWidget(search);
    auto* rows = new SorvelLazyRowList;
    rows->setFocusPolicy(Qt::StrongFocus);
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    auto* jump = new SorvelButton("p. 3", SorvelSecondaryButtonStyle{});
    headerRow->addWidget(jump);
    rows->setHeader(header);
    rows->setPaintedRows({"a", "b", "c"}, [](qsizetype) { return std::make_unique<Line>(); });
    column->addWidget(rows, 1);
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
    search->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_TRUE(reached.contains(jump)) << "the header's button is a stop";
    EXPECT_TRUE(reached.contains(rows)) << "Tab passed over the rows";
    EXPECT_EQ(reached.last(), search) << "the round is the three stops";
    host->dismiss();
}

// A scrolling page is no Tab stop (Qt makes every scroll area one): Tab goes from the control
// before it to the first control inside.
TEST_F(KeyboardTest, TabPassesOverAScrollingPage)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("Before", SorvelPrimaryButtonStyle{});
    column->addWidget(before);
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* inside = new QVBoxLayout(content);
    auto* button = new SorvelButton("Inside", SorvelPrimaryButtonStyle{});
    button->setObjectName(QStringLiteral("inside"));
    inside->addWidget(button);
    page->setWidget(content);
    column->addWidget(page);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(page->focusPolicy(), Qt::NoFocus);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("inside")) << "Tab stopped on the page";
}

// The sheet keeps the keyboard until it goes: its focused control hidden (an error took its place)
// or a focus put on the page under the scrim comes back into the sheet, where Escape closes it; once
// closed the focus is where it was before the sheet came.
TEST_F(KeyboardTest, ASheetKeepsTheKeyboardUntilItGoesAndEscapeClosesIt)
{
    QWidget window;
    SorvelButton* below = showWithTheKeyboardOnAButton(window);

    auto* sheet = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* save = new SorvelButton("Save", SorvelPrimaryButtonStyle{});
    auto* cancel = new SorvelButton("Cancel", SorvelSecondaryButtonStyle{});
    sheetColumn->addWidget(save);
    sheetColumn->addWidget(cancel);
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet, [&] { dismissed = true; });
    const QPointer<SorvelSheetHost> alive(host);
    ASSERT_TRUE(save->hasFocus()) << "a sheet opens on its first control";

    save->hide();
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(host->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == host)
        << "the hidden control's focus stays in the sheet";
    below->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(below->hasFocus()) << "the page under the scrim does not get the keyboard";
    // One control left: Tab stays on it rather than leave for the page.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(host->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == host);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dismissed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(below->hasFocus()) << "the focus is back where it was";
}

// The page behind a sheet may draw itself again while the sheet is up (a saved choice shown): the
// keyboard goes back to the control of the opener's name, not to wherever Qt hands it.
// A sheet whose opener went while it was up (its row deleted) gives the keyboard to the main
// control of the screen that presented it, never to the window's first control.
TEST_F(KeyboardTest, AClosingSheetWhoseOpenerWentGivesTheKeyboardToItsPresentersMainControl)
{
    QWidget window;
    SorvelButton* first = showWithTheKeyboardOnAButton(window);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    auto* opener = new SorvelButton("Add", SorvelSecondaryButtonStyle{});
    auto* main = new SorvelButton("Search", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(main);
    column->addWidget(opener);
    column->addWidget(main);
    window.layout()->addWidget(screen);
    screen->show();
    opener->setFocus();
    auto* sheet = new QWidget;
    (new QVBoxLayout(sheet))->addWidget(new SorvelButton("Save", SorvelPrimaryButtonStyle{}));
    SorvelSheetHost* host = SorvelSheetHost::present(screen, sheet);
    QCoreApplication::processEvents();
    delete opener;
    host->dismiss();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->hasFocus()) << "the keyboard is on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    EXPECT_FALSE(first->hasFocus());
}

// A screen lands the keyboard once, on its main control: now when it shows, else the moment it
// shows (a load that ends), but not after the keyboard moved meanwhile, by a key, a click or the
// program.
TEST_F(KeyboardTest, ALandingTakesTheMainControlThatComesLaterOnlyIfTheKeyboardStayed)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* name;
        std::function<void(SorvelButton* stand, SorvelButton* other)> meanwhile;
        bool lands;
    };
    const Case cases[] = {
        {"nothing moved it", [](SorvelButton*, SorvelButton*) {}, true},
        {"a key", [](SorvelButton* stand, SorvelButton*) { QTest::keyClick(stand, Qt::Key_Down); }, false},
        {"a click", [](SorvelButton*, SorvelButton* other) { QTest::mouseClick(other, Qt::LeftButton); }, false},
        {"the program", [](SorvelButton*, SorvelButton* other) { other->setFocus(Qt::OtherFocusReason); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        auto* area = new QWidget;
        auto* inside = new QVBoxLayout(area);
        auto* stand = new SorvelButton("Back", SorvelSecondaryButtonStyle{});
        auto* other = new SorvelButton("Other", SorvelSecondaryButtonStyle{});
        inside->addWidget(stand);
        inside->addWidget(other);
        column->addWidget(area);
        area->show();
        KeyboardConventions::landIn(area);
        ASSERT_TRUE(stand->hasFocus()) << "it waits on the first control";
        each.meanwhile(stand, other);
        QWidget* before = QApplication::focusWidget();
        auto* loaded = new SorvelButton("Start", SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(loaded);
        inside->addWidget(loaded);
        loaded->show();
        if (each.lands)
            EXPECT_TRUE(QTest::qWaitFor([&] { return loaded->hasFocus(); }, 1000));
        else {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), before) << "the late load took the keyboard";
        }
        delete area;
    }
}

// A transient that goes with the keyboard (a pill's Undo, a toast's button, a part) gives it to
// the successor its area names, else to the main control of the nearest area around it, ringed as
// it was; never to the window's first control.
// A toast the learner came to (by Tab, by a click on its Undo) hands the keyboard back where they
// came from as it goes, ringed: not to the window's first control, nor to the next in the chain.
TEST_F(KeyboardTest, AToastThatGoesGivesTheKeyboardBackWhereTheLearnerCameFrom)
{
    QWidget window;
    SorvelButton* first = showWithTheKeyboardOnAButton(window);
    auto* work = new SorvelButton("Work", SorvelSecondaryButtonStyle{});
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    window.layout()->addWidget(work);
    window.layout()->addWidget(after);
    work->show();
    after->show();
    for (const bool byAClick : {false, true}) {
        SCOPED_TRACE(byAClick ? "by a click" : "by Tab");
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        auto* toast = new SorvelToast("1 card suspended", undo);
        window.layout()->addWidget(toast);
        toast->show();
        work->setFocus(Qt::MouseFocusReason);
        if (byAClick)
            QTest::mouseClick(undo, Qt::LeftButton);
        else
            undo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(undo->hasFocus());
        toast->hide();
        QCoreApplication::processEvents();
        EXPECT_TRUE(work->hasFocus()) << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_TRUE(KeyboardConventions::hasRing(work)) << "its ring shows where the keyboard went";
        EXPECT_FALSE(first->hasFocus());
        delete toast;
    }
}

TEST_F(KeyboardTest, WhatGoesWithTheKeyboardHandsItToItsSuccessor)
{
    QWidget window;
    SorvelButton* first = showWithTheKeyboardOnAButton(window);
    auto* screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    auto* list = new SorvelButton("List", SorvelSecondaryButtonStyle{});
    auto* main = new SorvelButton("Main", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(main);
    column->addWidget(list);
    column->addWidget(main);
    window.layout()->addWidget(screen);
    screen->show();
    const auto transient = [&](bool named) {
        auto* pill = new QWidget;
        auto* undo = new SorvelButton("Undo", SorvelTextButtonStyle{});
        (new QHBoxLayout(pill))->addWidget(undo);
        column->addWidget(pill);
        pill->show();
        if (named)
            KeyboardConventions::setSuccessor(pill, [list] { return list; });
        return std::pair(pill, undo);
    };

    auto [named, undo] = transient(true);
    KeyboardConventions::giveKeyboardWithRing(undo);
    named->hide();
    EXPECT_TRUE(list->hasFocus()) << "the named successor";
    EXPECT_TRUE(KeyboardConventions::hasRing(list)) << "ringed, as the Undo was";

    auto [unnamed, undo2] = transient(false);
    QTest::mouseClick(undo2, Qt::LeftButton);
    ASSERT_TRUE(undo2->hasFocus());
    unnamed->hide();
    EXPECT_TRUE(main->hasFocus()) << "the screen's main control";
    EXPECT_FALSE(KeyboardConventions::hasRing(main)) << "after a click, no ring";
    EXPECT_FALSE(first->hasFocus());

    // A successor that went as well is passed over for the next rule out.
    auto [third, undo3] = transient(true);
    list->hide();
    undo3->setFocus();
    third->hide();
    EXPECT_TRUE(main->hasFocus());
}

// A screen with phases shows one page at a time: the keyboard on the page that goes goes to the
// new page's main control; elsewhere it stays, unless the screen's landing still waits.
TEST_F(KeyboardTest, ShowingAnotherPageMovesOnlyTheKeyboardThatWasOnTheOldOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* back = new SorvelButton("Back", SorvelSecondaryButtonStyle{});
    auto* pages = new QStackedWidget;
    column->addWidget(back);
    column->addWidget(pages);
    const auto page = [&](const char* control, bool marked = true) {
        auto* widget = new QWidget;
        auto* inside = new QVBoxLayout(widget);
        inside->addWidget(new SorvelButton("First", SorvelSecondaryButtonStyle{}));
        auto* main = new SorvelButton(control, SorvelPrimaryButtonStyle{});
        if (marked)
            KeyboardConventions::markLanding(main);
        inside->addWidget(main);
        pages->addWidget(widget);
        return std::pair(widget, main);
    };
    auto [loading, cancel] = page("Cancel", false);
    auto [setup, start] = page("Start");
    auto [question, answer] = page("Answer");
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    back->setFocus();
    KeyboardConventions::showPage(pages, setup);
    EXPECT_TRUE(back->hasFocus()) << "a load that ends leaves the keyboard where it is";

    KeyboardConventions::giveKeyboardWithRing(start);
    KeyboardConventions::showPage(pages, question);
    EXPECT_TRUE(answer->hasFocus()) << "the learner's step takes the keyboard on";
    EXPECT_TRUE(KeyboardConventions::hasRing(answer));

    back->setFocus();
    KeyboardConventions::showPage(pages, loading);
    KeyboardConventions::landIn(&window, back);
    ASSERT_TRUE(back->hasFocus());
    KeyboardConventions::showPage(pages, setup);
    EXPECT_TRUE(start->hasFocus()) << "the landing that waited takes the new page's main control";
}

// A screen that names no main control lands on its first control that stays on it: not on its
// Back, which a Return or Space meant for the screen would take; a screen of Back alone lands there.
TEST_F(KeyboardTest, ALandingPassesOverTheControlsThatLeaveTheScreen)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* pages = new QStackedWidget;
    column->addWidget(pages);
    const auto page = [&](bool withControl) {
        auto* widget = new QWidget;
        auto* inside = new QVBoxLayout(widget);
        auto* back = new SorvelButton("Back", SorvelGhostButtonStyle{});
        KeyboardConventions::markNavigation(back);
        inside->addWidget(back);
        SorvelButton* control = nullptr;
        if (withControl) {
            control = new SorvelButton("PDF", SorvelSecondaryButtonStyle{});
            inside->addWidget(control);
        }
        pages->addWidget(widget);
        return std::tuple(widget, back, control);
    };
    auto [list, listBack, open] = page(true);
    auto [reader, readerBack, mode] = page(true);
    auto [bare, bareBack, none] = page(false);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    KeyboardConventions::landIn(list);
    EXPECT_TRUE(open->hasFocus()) << "the list's control, not its Back";
    KeyboardConventions::showPage(pages, reader);
    EXPECT_TRUE(mode->hasFocus()) << "the page shown lands past its Back";
    KeyboardConventions::showPage(pages, bare);
    EXPECT_TRUE(bareBack->hasFocus()) << "a page of Back alone";
}

// A landing waits for the read its area opened with: the main control that read shows takes the
// keyboard, and one that a later read or news shows leaves it where it is.
TEST_F(KeyboardTest, ALandingWaitsOnlyForTheReadItsAreaOpenedWith)
{
    QWidget window;
    auto [area, stand] = showAnAreaWithAStand(window, "Restart");
    auto* inside = area->layout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto marked = [&](const char* text) {
        auto* control = new SorvelButton(text, SorvelPrimaryButtonStyle{});
        KeyboardConventions::markLanding(control);
        control->hide();
        inside->addWidget(control);
        return control;
    };

    auto* found = marked("Continue");
    KeyboardConventions::landIn(area, stand);
    ASSERT_TRUE(stand->hasFocus());
    found->show();
    KeyboardConventions::endLandingIn(area);
    EXPECT_TRUE(QTest::qWaitFor([&] { return found->hasFocus(); }, 1000)) << "the control the read showed";

    found->hide();
    auto* late = marked("Next task");
    KeyboardConventions::landIn(area, stand);
    ASSERT_TRUE(stand->hasFocus());
    KeyboardConventions::endLandingIn(area);
    QCoreApplication::processEvents();
    late->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stand->hasFocus()) << "a control a later read shows leaves the keyboard where it is";
}

// While a sheet's work runs its controls are disabled (a rename being saved); its keyboard stays in
// the sheet, and once they are enabled again (the save failed and says why) the keyboard is back
// on the control it was on, Tab goes round the sheet and Escape closes it.
TEST_F(KeyboardTest, ASheetKeepsTheKeyboardWhileItsControlsAreDisabledAndGivesItBackAfter)
{
    QWidget window;
    SorvelButton* below = showWithTheKeyboardOnAButton(window);

    auto* sheet = new QWidget;
    auto* sheetColumn = new QVBoxLayout(sheet);
    auto* field = new QLineEdit;
    auto* cancel = new SorvelButton("Cancel", SorvelSecondaryButtonStyle{});
    auto* save = new SorvelButton("Save", SorvelPrimaryButtonStyle{});
    sheetColumn->addWidget(sorvelFieldStyle(field));
    sheetColumn->addWidget(cancel);
    sheetColumn->addWidget(save);
    sheet->setFocusProxy(field);
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet, [&] { dismissed = true; });
    ASSERT_TRUE(field->hasFocus());
    const auto inSheet = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == host || host->isAncestorOf(focus));
    };

    // Saving: everything disabled, in the order a screen does it.
    host->setInteractiveDismissDisabled(true);
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(cancel), static_cast<QWidget*>(save)})
        control->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inSheet()) << "the keyboard stays in the sheet while its work runs";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(inSheet()) << "Tab does not leave for the page under the scrim";

    // The save failed: all enabled again.
    for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(cancel), static_cast<QWidget*>(save)})
        control->setEnabled(true);
    host->setInteractiveDismissDisabled(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasFocus()) << "the keyboard is back on the field it was on";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(inSheet()) << "Tab " << i + 1 << " goes round the sheet";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dismissed) << "Escape closes it";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(below->hasFocus()) << "the focus is back where it was";
}

// Where no window manager hands the activation on, the program's window takes the keyboard back
// itself: when a dialog over it closes with nothing active, and when Qt makes its native window
// again (the old one went with the keyboard).
TEST_F(KeyboardTest, TheWindowTakesTheKeyboardBackWhenADialogClosesOrItsNativeWindowIsMadeAgain)
{
    SorvelButton anyButton("Installs the conventions", SorvelTextButtonStyle{});
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto leaveNothingActive = [] {
        QWidget elsewhere;
        elsewhere.resize(40, 40);
        elsewhere.show();
        elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    };

    auto* dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    leaveNothingActive();
    dialog->close();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000)) << "after the dialog closed";

    leaveNothingActive();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QEvent madeAgain(QEvent::WinIdChange);
    QCoreApplication::sendEvent(&window, &madeAgain);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 1000)) << "after its native window was made again";
}

// The focus ring `window` shows, if any.
QWidget* shownRing(const QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>("sorvel.focusRing"))
        if (w->isVisible())
            return w;
    return nullptr;
}

TEST_F(KeyboardTest, AFocusRingFollowsTabbingAndGoesWithAClick)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    SorvelFieldStyle* chrome = sorvelFieldStyle(field);
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second", SorvelSecondaryButtonStyle{});
    column->addWidget(chrome);
    column->addWidget(first);
    column->addWidget(second);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto ring = [&] { return shownRing(window); };

    second->setFocus(Qt::OtherFocusReason);
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ring(), nullptr) << "focus from a click has no ring";
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->geometry().contains(first->geometry()));
    EXPECT_GT(ring()->geometry().width(), first->width()) << "drawn around the button, not inside it";

    // A button set off by contents margins is ringed round its shape, as one without them.
    second->setContentsMargins(0, 4, 0, 0);
    column->activate();
    const QRect around = ring()->geometry();
    const QRect shape = first->geometry();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    const QRect within = second->contentsRect().translated(second->pos());
    EXPECT_EQ(ring()->geometry().topLeft() - within.topLeft(), around.topLeft() - shape.topLeft());
    EXPECT_EQ(ring()->geometry().size() - within.size(), around.size() - shape.size());
    QTest::keyClick(second, Qt::Key_Backtab);
    ASSERT_TRUE(first->hasFocus());

    QTest::keyClick(first, Qt::Key_Backtab);
    ASSERT_TRUE(field->hasFocus());
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->geometry().contains(chrome->geometry())) << "a field is ringed with its chrome";

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(ring(), nullptr);
}

// Tab coming into a scrolled page from outside brings the control it reaches into view (Qt's own
// scroll area does so only for Tab pressed inside the page), and a taller one after it whole. The
// ring of a control as wide as the page stays clear of the scroll bar that lies over its margin.
TEST_F(KeyboardTest, TabBringsWhatItReachesIntoViewWholeWithItsRingClearOfThePagesBar)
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
    const QWidget* ring = shownRing(window);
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

// A control its screen draws again (fresh data) while it has the ring takes the keyboard back under
// its name: the ring comes with it, as it comes with any control the program gives the keyboard.
TEST_F(KeyboardTest, AControlDrawnAgainUnderItsNameKeepsTheRing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    const auto made = [&](const char* name) {
        auto* button = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
        button->setObjectName(QString::fromLatin1(name));
        column->addWidget(button);
        button->show();
        return button;
    };
    SorvelButton* row = made("screen.row");
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto ring = [&] { return shownRing(window); };

    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(row->hasFocus());
    ASSERT_NE(ring(), nullptr);
    delete row;
    SorvelButton* again = made("screen.row");
    again->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(ring(), nullptr) << "drawn again, ringed again";
    EXPECT_TRUE(ring()->geometry().contains(again->geometry()));

    delete again;
    SorvelButton* other = made("screen.other");
    other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(ring(), nullptr) << "another control";
    EXPECT_TRUE(ring()->geometry().contains(other->geometry()));
}

// Where the keyboard is shows however it came there (the program, a screen that handed it on, a
// key), except on a control the learner clicked into, until a key of theirs that is no typing and
// no chord; a page that took the keyboard as a whole hands it to its first control, and an area
// that waits for its controls shows no ring until the first comes and takes the keyboard.
TEST_F(KeyboardTest, TheKeyboardShowsWhereverItCameFromButAClick)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    column->addWidget(sorvelFieldStyle(field));
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    column->addWidget(second);
    auto* page = new QWidget;
    page->setObjectName("page");
    auto* inPage = new QVBoxLayout(page);
    auto* onPage = new SorvelButton("On the page", SorvelSecondaryButtonStyle{});
    inPage->addWidget(onPage);
    column->addWidget(page);
    auto* waiting = new QWidget;
    waiting->setMinimumHeight(20);
    new QVBoxLayout(waiting);
    column->addWidget(waiting);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto ringedRound = [&](const QWidget* control) {
        const QWidget* ring = shownRing(window);
        return ring && QRect(ring->mapTo(&window, QPoint()), ring->size()).contains(QRect(control->mapTo(&window, QPoint()), control->size()));
    };

    second->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(ringedRound(second)) << "the program gave it the keyboard";
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(shownRing(window), nullptr) << "clicked into";
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(shownRing(window), nullptr) << "a chord is no key of the learner's";
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(ringedRound(first)) << "a key shows where the keyboard is";

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "typed");
    EXPECT_EQ(shownRing(window), nullptr) << "typing into what was clicked";

    page->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return onPage->hasFocus(); }, 1000)) << "the page hands the keyboard on";
    EXPECT_TRUE(ringedRound(onPage));

    KeyboardConventions::landIn(waiting);
    ASSERT_TRUE(waiting->hasFocus());
    EXPECT_EQ(shownRing(window), nullptr) << "an area holding the keyboard is no control";
    auto* come = new SorvelButton("Come", SorvelSecondaryButtonStyle{});
    waiting->layout()->addWidget(come);
    EXPECT_TRUE(QTest::qWaitFor([&] { return come->hasFocus(); }, 1000)) << "the first control to come takes it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ringedRound(come); }, 1000));

    // A date field whose calendar the keyboard opened and closed.
    DatePickerConventions::ensureInstalled();
    auto* date = new QDateEdit(QDate(2027, 1, 4));
    date->setCalendarPopup(true);
    column->addWidget(date);
    date->show();
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->calendarWidget()->isVisible(); }, 1000));
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !date->calendarWidget()->isVisible(); }, 1000));
    QApplication::setActiveWindow(&window); // as a window manager gives it back
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, 1000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ringedRound(date)) << "the date field after its calendar";
}

// The ring lies outside what it goes round: round a row that fills its box edge to edge, whose
// texts start at its corners, it crosses none of them; round a list's current row (a focus place)
// it goes round that row and follows it.
TEST_F(KeyboardTest, TheRingLiesOutsideTheControlAndFollowsAListsRow)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    auto* row = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    row->setMinimumHeight(40);
    auto* list = new QWidget;
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFixedHeight(120);
    column->addWidget(row);
    column->addWidget(list);
    window.resize(300, 260);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    row->setFocus(Qt::OtherFocusReason);
    QWidget* ring = shownRing(window);
    ASSERT_NE(ring, nullptr);
    QImage drawn(ring->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    ring->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect inside(row->mapTo(ring->parentWidget(), QPoint()) - ring->pos(), row->size());
    int across = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            across += drawn.rect().contains(x, y) && qAlpha(drawn.pixel(x, y)) > 0;
    EXPECT_EQ(across, 0) << "ring pixels inside the row";

    list->setFocus(Qt::OtherFocusReason);
    const auto ringIn = [&] {
        QWidget* shown = shownRing(window);
        return shown ? QRect(list->mapFrom(&window, shown->mapTo(&window, QPoint())), shown->size()) : QRect();
    };
    const QRect first(0, 0, list->width(), 30);
    KeyboardConventions::setFocusPlace(list, first);
    EXPECT_TRUE(ringIn().contains(first));
    EXPECT_LT(ringIn().height(), 50) << "round the row, not the list";
    const QRect second(0, 30, list->width(), 30);
    KeyboardConventions::setFocusPlace(list, second);
    EXPECT_TRUE(ringIn().contains(second)) << "the ring follows the row";
    EXPECT_FALSE(ringIn().contains(first));
    EXPECT_EQ(KeyboardConventions::focusPlace(list), second);
}

// A long run of rows marked as one Tab stop: Tab comes in on one of them and goes on past the
// rest, the arrows walk through them with the ring, and Tab comes back to the one last walked to;
// rows made again join the run.
TEST_F(KeyboardTest, ALongRunOfRowsIsOneTabStopWalkedWithTheArrows)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("Before", SorvelSecondaryButtonStyle{});
    column->addWidget(before);
    auto* run = new QWidget;
    auto* rows = new QVBoxLayout(run);
    const auto fill = [&] {
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (QLayout* line = item->layout())
                while (QLayoutItem* inner = line->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            delete item;
        }
        for (int i = 0; i < 6; ++i) {
            auto* line = new QHBoxLayout;
            auto* open = new SorvelButton(QStringLiteral("Row %1").arg(i), SorvelSecondaryButtonStyle{});
            open->setObjectName(QStringLiteral("row.%1").arg(i));
            auto* remove = new SorvelButton(QStringLiteral("Delete %1").arg(i), SorvelSecondaryButtonStyle{});
            remove->setObjectName(QStringLiteral("delete.%1").arg(i));
            line->addWidget(open, 1);
            line->addWidget(remove);
            rows->addLayout(line);
        }
    };
    fill();
    column->addWidget(run);
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    column->addWidget(after);
    KeyboardConventions::makeRowsOneTabStop(run);
    window.resize(400, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(focused(), "row.0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "one Tab past the run";
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(focused(), "row.0");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focused(), "row.1") << "Down goes a row down";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focused(), "delete.1") << "Right along the row";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focused(), "row.2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focused(), "row.1") << "Up to the row above, at its start";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(focused(), "delete.5");
    const QWidget* ring = shownRing(window);
    ASSERT_NE(ring, nullptr) << "the arrows move a ring";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(focused(), "delete.5") << "back on the one last walked to";

    // Made again (the screen's Tab round goes by reading order, not by Qt's chain of them).
    after->setFocus(Qt::TabFocusReason);
    fill();
    QCoreApplication::processEvents();
    QStringList stops;
    for (QAbstractButton* button : run->findChildren<QAbstractButton*>())
        if (button->focusPolicy() & Qt::TabFocus)
            stops << button->objectName();
    EXPECT_EQ(stops, QStringList{"delete.5"}) << "the rows made again are one stop still";
}

TEST_F(KeyboardTest, AFieldTakesClicksOnItsWholeChrome)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit("hello");
    auto* other = new QLineEdit;
    SorvelFieldStyle* chrome = sorvelFieldStyle(field);
    column->addWidget(chrome);
    column->addWidget(other);
    column->addStretch(1);
    window.resize(400, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    column->activate();
    EXPECT_EQ(chrome->height(), chrome->sizeHint().height()) << "no taller than the field and its padding";

    other->setFocus();
    field->setCursorPosition(0);
    // The right end of the padding, 2 points inside the chrome's bottom edge.
    QTest::mouseClick(chrome, Qt::LeftButton, {}, QPoint(chrome->width() - 3, chrome->height() - 2));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 5) << "the caret goes to the nearest point of the text";
    QTest::mouseClick(chrome, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(field->cursorPosition(), 0);
}


// ---- the keyboard after the learner's actions ----

// Arrows that move the keyboard along a row of buttons (a segmented control, a list of results)
// bring the ring with it, as Tab does.
TEST_F(KeyboardTest, ArrowsAlongButtonsMoveTheRing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int tone = 0;
    auto* tones = new SorvelSegmentedControl({"Warm", "Direct", "Playful"}, Binding<int>{[&] { return tone; }, [&](const int& t) { tone = t; }},
                                             SorvelSegmentedControl::Appearance::bordered);
    column->addWidget(tones);
    auto* first = new SorvelButton("First hit", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second hit", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    column->addWidget(second);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    QAbstractButton* warm = tones->segments().first();
    QAbstractButton* direct = tones->segments().at(1);

    warm->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(warm, Qt::Key_Right);
    ASSERT_TRUE(direct->hasFocus()) << "Right moves along the segments";
    EXPECT_TRUE(KeyboardConventions::hasRing(direct));
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Down);
    ASSERT_TRUE(second->hasFocus()) << "Down moves along the list";
    EXPECT_TRUE(KeyboardConventions::hasRing(second));
}

// A marked control that shows after the learner pressed a key leaves the keyboard where it is.
TEST_F(KeyboardTest, ALandingDoesNotTakeTheKeyboardPastTheLearnersKey)
{
    QWidget window;
    auto [area, stand] = showAnAreaWithAStand(window, "Stand");
    auto* inside = static_cast<QVBoxLayout*>(area->layout());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    KeyboardConventions::landIn(area);
    ASSERT_TRUE(stand->hasFocus());
    QTest::keyClick(stand, Qt::Key_Down);
    auto* late = new SorvelButton("Late", SorvelSecondaryButtonStyle{});
    KeyboardConventions::markLanding(late);
    inside->insertWidget(0, late);
    QTest::qWait(50);
    EXPECT_TRUE(stand->hasFocus()) << "the learner's key made it theirs";
}

// Shift+F10 opens the context menu of the focused control, or of the row it lies in.
TEST_F(KeyboardTest, ShiftF10OpensTheContextMenuOfWhatHasTheKeyboard)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* row = new QWidget;
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* line = new QHBoxLayout(row);
    auto* title = new SorvelButton("Organic Chem", SorvelSecondaryButtonStyle{});
    line->addWidget(title);
    column->addWidget(row);
    int asked = 0;
    QObject::connect(row, &QWidget::customContextMenuRequested, row, [&] { ++asked; });
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    title->setFocus(Qt::TabFocusReason);
    QTest::keyClick(title, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(asked, 1);
    QTest::keyClick(title, Qt::Key_F10);
    EXPECT_EQ(asked, 1) << "F10 alone is no menu key";
}

// A sheet, a sheet in a window of its own or a menu that the learner closes by a key (Escape, or
// Space or Return on its button or entry) gives the keyboard back to its opener with the ring round
// it at once, however it was opened; closed by a click, the opener shows none.
TEST_F(KeyboardTest, WhatWentByAKeyGivesItsOpenerTheRingAndByAClickNone)
{
    enum class Kind { sheet, dialog, menu };
    enum class Closing { escape, keyOnItsButton, clickOnItsButton };
    const struct {
        const char* what;
        Kind kind;
        bool openedByKey;
        Closing closing;
    } cases[] = {
        {"a sheet opened by a click, Escape", Kind::sheet, false, Closing::escape},
        {"a sheet opened by a click, Space on its button", Kind::sheet, false, Closing::keyOnItsButton},
        {"a sheet opened by a click, a click on its button", Kind::sheet, false, Closing::clickOnItsButton},
        {"a sheet opened by a key, a click on its button", Kind::sheet, true, Closing::clickOnItsButton},
        {"a dialog opened by a click, Escape", Kind::dialog, false, Closing::escape},
        {"a dialog opened by a click, Space on its button", Kind::dialog, false, Closing::keyOnItsButton},
        {"a dialog opened by a click, a click on its button", Kind::dialog, false, Closing::clickOnItsButton},
        {"a dialog opened by a key, a click on its button", Kind::dialog, true, Closing::clickOnItsButton},
        {"a menu opened by a click, Escape", Kind::menu, false, Closing::escape},
        {"a menu opened by a click, Return on its entry", Kind::menu, false, Closing::keyOnItsButton},
        {"a menu opened by a click, a click on its entry", Kind::menu, false, Closing::clickOnItsButton},
        {"a menu opened by a key, a click on its entry", Kind::menu, true, Closing::clickOnItsButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new SorvelButton("Before", SorvelSecondaryButtonStyle{}));
        auto* opener = new SorvelButton("Open", SorvelSecondaryButtonStyle{});
        column->addWidget(opener);
        window.resize(600, 500);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QPointer<QWidget> front;
        SorvelButton* done = nullptr;
        QMenu* menu = nullptr;
        QObject::connect(opener, &QAbstractButton::clicked, &window, [&] {
            switch (c.kind) {
            case Kind::sheet: {
                auto* sheet = new QWidget;
                done = new SorvelButton("Done", SorvelSecondaryButtonStyle{});
                (new QVBoxLayout(sheet))->addWidget(done);
                SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
                QObject::connect(done, &QAbstractButton::clicked, host, &SorvelSheetHost::dismiss);
                front = host;
                break;
            }
            case Kind::dialog: {
                // A window of its own over the window (as the system's file dialog is).
                auto* dialog = new QDialog(&window);
                dialog->setWindowModality(Qt::WindowModal);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                done = new SorvelButton("Done", SorvelSecondaryButtonStyle{});
                (new QVBoxLayout(dialog))->addWidget(done);
                QObject::connect(done, &QAbstractButton::clicked, dialog, &QDialog::reject);
                dialog->open();
                front = dialog;
                break;
            }
            case Kind::menu:
                menu = new QMenu(&window);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->addAction(QStringLiteral("Done"));
                menu->popup(opener->mapToGlobal(QPoint(0, opener->height())));
                front = menu;
                break;
            }
        });
        if (c.openedByKey) {
            opener->setFocus(Qt::TabFocusReason);
            QTest::keyClick(opener, Qt::Key_Space);
        } else {
            QTest::mouseClick(opener, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return front && front->isVisible(); }, 1000));
        if (c.kind == Kind::dialog)
            ASSERT_TRUE(QTest::qWaitForWindowActive(front));
        if (done)
            ASSERT_TRUE(QTest::qWaitFor([&] { return done->hasFocus(); }, 1000)) << "it opens on its button";

        switch (c.closing) {
        case Closing::escape:
            QTest::keyClick(menu ? static_cast<QWidget*>(menu) : QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Closing::keyOnItsButton:
            if (menu) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(done, Qt::Key_Space);
            }
            break;
        case Closing::clickOnItsButton:
            if (menu)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
            else
                QTest::mouseClick(done, Qt::LeftButton);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !front || !front->isVisible(); }, 1000));
        if (c.kind == Kind::dialog)
            window.activateWindow(); // as a window manager hands the activation back
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener->hasFocus(); }, 1000)) << "the keyboard is back on the opener";
        QCoreApplication::processEvents();
        const bool byKey = c.closing != Closing::clickOnItsButton;
        EXPECT_EQ(KeyboardConventions::hasRing(opener), byKey);
        EXPECT_EQ(shownRing(window) != nullptr, byKey);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Escape in a search field empties it, as the learner's own edit; in an empty field it goes on to
// what is around it (a sheet closes).
TEST_F(KeyboardTest, EscapeEmptiesASearchFieldThenGoesOn)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    KeyboardConventions::clearsOnEscape(field);
    column->addWidget(field);
    QStringList edits;
    QObject::connect(field, &QLineEdit::textEdited, field, [&](const QString& text) { edits << text; });
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClicks(field, "membr");
    edits.clear();
    int escapesAround = 0;
    struct Around : QObject {
        int* count;
        explicit Around(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++*count;
            return false;
        }
    } around(&escapesAround);
    window.installEventFilter(&around);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(edits, QStringList{QString()}) << "an edit of the learner's";
    EXPECT_EQ(escapesAround, 0);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(escapesAround, 1) << "an empty field leaves Escape to the window";
}

// A control turned off while it has the keyboard (Choose PDFs during an upload) keeps it: once it
// is on again it has it back, with its ring; Tab meanwhile goes on from where it stands.
TEST_F(KeyboardTest, AControlTurnedOffKeepsTheKeyboardAndTakesItBackOnceOn)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* top = new SorvelButton("Top", SorvelSecondaryButtonStyle{});
    auto* page = new QWidget;
    auto* inside = new QVBoxLayout(page);
    auto* choose = new SorvelButton("Choose PDFs", SorvelSecondaryButtonStyle{});
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    inside->addWidget(choose);
    inside->addWidget(after);
    column->addWidget(top);
    column->addWidget(page);
    KeyboardConventions::keepKeyboardWhileOff(choose);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    top->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(top, Qt::Key_Tab);
    ASSERT_TRUE(choose->hasFocus());

    choose->setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page) << "held where Choose PDFs stands";
    choose->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(choose->hasFocus());
    EXPECT_TRUE(KeyboardConventions::hasRing(choose));

    // Moved on by the learner meanwhile: it stays where the learner put it.
    choose->setEnabled(false);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    choose->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(after->hasFocus());
}

// A run of pages is one Tab stop: Tab comes to the stop and goes on past the controls inside it,
// which still take a click.
TEST_F(KeyboardTest, ARunOfPagesIsOneTabStop)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("Back", SorvelSecondaryButtonStyle{});
    auto* reader = new QWidget;
    auto* pages = new QWidget(reader);
    auto* pageColumn = new QVBoxLayout(pages);
    (new QVBoxLayout(reader))->addWidget(pages);
    QList<QTextBrowser*> texts;
    for (int page = 0; page < 3; ++page) {
        texts << new QTextBrowser;
        pageColumn->addWidget(texts.last());
    }
    auto* search = new SorvelButton("Search", SorvelSecondaryButtonStyle{});
    column->addWidget(before);
    column->addWidget(reader);
    column->addWidget(search);
    KeyboardConventions::makeOneTabStop(reader, pages);
    auto* late = new QTextBrowser;
    pageColumn->addWidget(late);
    window.resize(400, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(reader->hasFocus());
    QTest::keyClick(reader, Qt::Key_Tab);
    EXPECT_TRUE(search->hasFocus()) << "past the pages, a page made later among them";
    QTest::mouseClick(texts[1]->viewport(), Qt::LeftButton);
    EXPECT_TRUE(texts[1]->hasFocus()) << "a page still takes a click";
}

} // namespace
} // namespace sorvel
