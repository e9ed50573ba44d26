// The main view's keyboard when the control that has it goes: it goes on to the next control of
// the screen, never to the sidebar.
#include "SorvelAppShared/Root/MainKeyboard.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

SorvelButton* named(const char* name, QBoxLayout* layout)
{
    auto* button = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    button->show();
    return button;
}

// The main view: a sidebar beside the current screen, its keyboard kept by a MainKeyboard once shown,
// which moves the focus on for it as the app's view has it do.
struct MainView {
    struct View : QWidget {
        std::optional<MainKeyboard>* keyboard = nullptr;
        bool focusNextPrevChild(bool next) override
        {
            return (keyboard && *keyboard && (*keyboard)->moveFocus(next)) || QWidget::focusNextPrevChild(next);
        }
    };
    View view;
    QWidget* sidebar = new QWidget;
    QWidget* screen = new QWidget;
    QVBoxLayout* sideColumn = new QVBoxLayout(sidebar);
    QVBoxLayout* column = new QVBoxLayout(screen);
    std::optional<MainKeyboard> keyboard;

    MainView()
    {
        view.keyboard = &keyboard;
        auto* row = new QHBoxLayout(&view);
        row->addWidget(sidebar);
        row->addWidget(screen);
    }
    bool show()
    {
        keyboard.emplace(&view, sidebar, [this] { return screen; });
        view.resize(600, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        return QTest::qWaitForWindowActive(&view);
    }
};

// A control that goes with the keyboard (its row deleted) hands it to the one after it in its
// screen, never to the sidebar; nothing is looked up by name, so a control of the same name made
// later does not take it.
TEST(MainKeyboard, AControlGoneHandsTheKeyboardToTheNextOneOfItsScreen)
{
    MainView main;
    named("side.first", main.sideColumn);
    named("screen.first", main.column);
    SorvelButton* rowButton = named("screen.row.2", main.column);
    SorvelButton* last = named("screen.last", main.column);
    ASSERT_TRUE(main.show());

    rowButton->setFocus(Qt::TabFocusReason);
    delete rowButton;
    SorvelButton* again = named("screen.row.2", main.column);
    ASSERT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), last) << qPrintable(QApplication::focusWidget()->objectName());
    EXPECT_NE(QApplication::focusWidget(), again);

    delete last;
    ASSERT_TRUE(processEventsUntil([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_TRUE(main.screen->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard stays in the screen, " << qPrintable(QApplication::focusWidget()->objectName());
}

// The control holding the keyboard goes (deleted, hidden, or with the part it lies in): the
// keyboard is on the next control of its screen as it goes, in that very turn (the design system's
// rule, the screen a place of its own), not nowhere until a later turn lands it; a control of the
// sidebar that goes hands it into the screen, the sidebar being a way out.
TEST(MainKeyboard, AControlThatGoesHandsTheKeyboardOnInItsScreenAsItGoes)
{
    enum class How { deleted, hidden, partHidden, partDeleted };
    const struct {
        const char* name;
        How how;
        bool inTheSidebar;
        const char* expected;
    } cases[] = {
        {"deleted", How::deleted, false, "screen.last"},
        {"hidden", How::hidden, false, "screen.last"},
        {"its part hidden", How::partHidden, false, "screen.last"},
        {"its part deleted", How::partDeleted, false, "screen.last"},
        {"a sidebar control hidden", How::hidden, true, "screen.first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainView main;
        named("side.first", main.sideColumn);
        auto* part = new QWidget;
        auto* inPart = new QVBoxLayout(part);
        named("screen.first", main.column);
        (c.inTheSidebar ? main.sideColumn : main.column)->addWidget(part);
        SorvelButton* going = named("going", inPart);
        named("screen.last", main.column);
        // Made last: Qt's Tab chain has it after the screen's controls.
        named("side.last", main.sideColumn);
        ASSERT_TRUE(main.show());

        going->setFocus(Qt::TabFocusReason);
        switch (c.how) {
        case How::deleted:
            delete going;
            break;
        case How::hidden:
            going->hide();
            break;
        case How::partHidden:
            part->hide();
            break;
        case How::partDeleted:
            delete part;
            break;
        }
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nowhere"), QString::fromLatin1(c.expected));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focus) << "and it stays there";
    }
}

// The learner works in the sidebar (a library row renamed, then its name field closed): the program
// handing the keyboard on there from the control the learner was on, as a keyed list does when that
// row goes, leaves it in the sidebar, however often, rather than taking it back to the screen.
TEST(MainKeyboard, TheKeyboardHandedOnInTheSidebarFromTheLearnersControlStaysThere)
{
    MainView main;
    SorvelButton* row = named("side.row", main.sideColumn);
    SorvelButton* editor = named("side.editor", main.sideColumn);
    SorvelButton* again = named("side.row.again", main.sideColumn);
    named("screen.first", main.column);
    ASSERT_TRUE(main.show());

    row->setFocus(Qt::MouseFocusReason);
    editor->setFocus(Qt::OtherFocusReason);
    delete row;
    again->setFocus(Qt::OtherFocusReason);
    delete editor;
    // What the view checks once the current events are handled.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), again)
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
}

// The program takes the keyboard to the sidebar on its way elsewhere (a screen that goes with the
// learner's control on it) and bringing that control into view scrolls the sidebar: the keyboard
// goes back to the screen, and the sidebar's list to where the learner left it.
TEST(MainKeyboard, TheSidebarTakenTheKeyboardByNoneOfTheLearnersStaysScrolledWhereItWas)
{
    MainView main;
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    for (int i = 0; i < 12; ++i)
        named(QStringLiteral("side.row.%1").arg(i).toLatin1().constData(), rows);
    SorvelButton* far = named("side.far", rows);
    area->setWidget(list);
    area->setFixedHeight(150);
    main.sideColumn->addWidget(area);
    SorvelButton* screenButton = named("screen.first", main.column);
    ASSERT_TRUE(main.show());
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the sidebar's list scrolls";
    ASSERT_EQ(area->verticalScrollBar()->value(), 0);

    screenButton->setFocus(Qt::MouseFocusReason);
    far->setFocus(Qt::OtherFocusReason);
    area->ensureWidgetVisible(far);
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == screenButton; }));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "the sidebar stays scrolled to the control it was taken to";
}

// A control that takes its own part of the screen away as it is pressed (a panel's hide button):
// the keyboard lands on the next control ringed only when the learner pressed it by a key, as a
// sheet closed by a click gives its opener back no ring.
TEST(MainKeyboard, AControlThatGoesAsItIsPressedRingsItsSuccessorOnlyWhenPressedByAKey)
{
    struct Case {
        const char* how;
        bool byAKey;
    };
    for (const Case& pressing : {Case{"clicked", false}, Case{"pressed by Space", true}}) {
        SCOPED_TRACE(pressing.how);
        MainView main;
        named("side.first", main.sideColumn);
        auto* panel = new QWidget;
        auto* panelColumn = new QVBoxLayout(panel);
        main.column->addWidget(panel);
        SorvelButton* hide = named("screen.panel.hide", panelColumn);
        SorvelButton* after = named("screen.after", main.column);
        QObject::connect(hide, &QAbstractButton::clicked, panel, &QWidget::hide);
        ASSERT_TRUE(main.show());

        if (pressing.byAKey) {
            hide->setFocus(Qt::TabFocusReason);
            QTest::keyClick(hide, Qt::Key_Space);
        } else {
            QTest::mouseClick(hide, Qt::LeftButton);
        }
        ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == after; }))
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
        QCoreApplication::processEvents();
        EXPECT_EQ(KeyboardConventions::hasRing(after), pressing.byAKey);
    }
}

// A sheet over the window opened from the sidebar (a library folder's delete, Chat Settings) gives
// the keyboard back to its opener as it goes: the learner goes on in the sidebar, not in the screen.
// A sheet whose work opened another screen (a subject made) leaves the keyboard to that screen.
TEST(MainKeyboard, ASheetOpenedFromTheSidebarGivesTheKeyboardBackThereUnlessAnotherScreenOpened)
{
    for (const bool anotherScreen : {false, true}) {
        SCOPED_TRACE(anotherScreen ? "another screen opened" : "the same screen");
        QWidget window;
        auto* whole = new QVBoxLayout(&window);
        auto* view = new QWidget;
        whole->addWidget(view);
        auto* row = new QHBoxLayout(view);
        auto* sidebar = new QWidget;
        auto* first = new QWidget;
        auto* second = new QWidget;
        row->addWidget(sidebar);
        row->addWidget(first);
        row->addWidget(second);
        SorvelButton* opener = named("side.opener", new QVBoxLayout(sidebar));
        named("first.control", new QVBoxLayout(first));
        SorvelButton* opened = named("second.control", new QVBoxLayout(second));
        second->hide();
        auto* sheet = new QWidget(&window);
        SorvelButton* confirm = named("sheet.confirm", new QVBoxLayout(sheet));
        QWidget* shown = first;
        MainKeyboard keyboard(view, sidebar, [&shown] { return shown; });
        window.resize(600, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        opener->setFocus(Qt::TabFocusReason);
        sheet->show();
        sheet->raise();
        confirm->setFocus(Qt::TabFocusReason);
        if (anotherScreen) {
            first->hide();
            second->show();
            shown = second;
            keyboard.screenChanged();
        }
        // The sheet's dismissal: the opener first, then the sheet hides.
        opener->setFocus(Qt::OtherFocusReason);
        sheet->hide();
        QWidget* expected = anotherScreen ? static_cast<QWidget*>(opened) : opener;
        EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == expected; }))
            << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    }
}

} // namespace

// A timed notice with an action lies at the content's end: Tab reaches it from the last control,
// and Shift+Tab from the first control comes to it too before the sidebar, then goes on to the
// sidebar; Tab from it so reached goes back to the content's first control.
TEST(MainKeyboard, ATimedNoticeIsReachedByShiftTabFromTheContentsFirstControlAsByTab)
{
    MainView main;
    SorvelButton* sideLast = nullptr;
    named("side.first", main.sideColumn);
    sideLast = named("side.last", main.sideColumn);
    SorvelButton* first = named("screen.first", main.column);
    SorvelButton* last = named("screen.last", main.column);
    auto* notice = new QWidget;
    auto* noticeRow = new QHBoxLayout(notice);
    SorvelButton* undo = named("notice.undo", noticeRow);
    main.column->addWidget(notice);
    KeyboardConventions::holdWhileReached(notice, [](bool) {});
    ASSERT_TRUE(main.show());
    const auto move = [&](bool next) {
        main.keyboard->moveFocus(next);
        return QApplication::focusWidget();
    };
    const struct {
        const char* what;
        QWidget* from;
        bool next;
        QWidget* to;
    } steps[] = {
        {"Tab from the last control", last, true, undo},
        {"Tab from the notice reached by Tab", undo, true, nullptr /* the sidebar's first */},
        {"Shift+Tab from the first control", first, false, undo},
        {"Shift+Tab on from the notice", undo, false, sideLast},
        {"Shift+Tab from the first control again", first, false, undo},
        {"Tab from the notice reached by Shift+Tab", undo, true, first},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (QApplication::focusWidget() != step.from)
            step.from->setFocus(Qt::TabFocusReason);
        QWidget* reached = move(step.next);
        if (step.to)
            EXPECT_EQ(reached, step.to) << (reached ? qPrintable(reached->objectName()) : "none");
        else
            EXPECT_TRUE(main.sidebar->isAncestorOf(reached)) << (reached ? qPrintable(reached->objectName()) : "none");
    }
    // Without a notice Shift+Tab from the first control goes to the sidebar.
    delete notice;
    first->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(move(false), sideLast);
}
