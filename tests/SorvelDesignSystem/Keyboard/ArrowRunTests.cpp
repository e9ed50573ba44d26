#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>

// Arrow runs: the buttons of a long run of rows are one Tab stop that the arrows walk.
namespace sorvel {
namespace {

using KeyboardArrowRuns = testing::DesignSystemTest;

// The check for row groups the keyboard crosses a Tab a row: a group of one-button rows is found
// until it is one Tab stop, also when its rows lie in a keyed box that is the group's one row; a
// group of one row, whose rows hold more than one control, whose rows hold a value (a form), or
// laid out in its own column (a card), is not.
TEST_F(KeyboardArrowRuns, RowGroupsTabbedRowByRowAreFoundUntilTheyAreOneTabStop)
{
    enum class Rows { buttons, inKeyedBox, buttonAndDelete, menusOfChoices, toggles, cardColumn };
    const struct {
        const char* name;
        int rows;
        Rows kind;
        bool oneTabStop;
        bool found;
    } cases[] = {
        {"three one-button rows", 3, Rows::buttons, false, true},
        {"the same, one Tab stop", 3, Rows::buttons, true, false},
        {"a single row", 1, Rows::buttons, false, false},
        {"three one-button rows of a keyed box, the group's one row", 3, Rows::inKeyedBox, false, true},
        {"the same, one Tab stop", 3, Rows::inKeyedBox, true, false},
        {"a keyed box of a single row", 1, Rows::inKeyedBox, false, false},
        {"rows with a button of their own at the end", 3, Rows::buttonAndDelete, false, false},
        {"a form of menus of choices", 3, Rows::menusOfChoices, false, false},
        {"a form of toggles", 3, Rows::toggles, false, false},
        {"a card that lays out its parts in its column", 3, Rows::cardColumn, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* group = new SorvelRowGroup;
        auto* box = new SorvelKeyedBox;
        QList<QString> boxKeys;
        QList<QWidget*> boxRows;
        for (int i = 0; i < c.rows; ++i) {
            auto* button = new SorvelButton(QStringLiteral("Row %1").arg(i), SorvelSecondaryButtonStyle{});
            switch (c.kind) {
            case Rows::buttons:
                group->addRow(button);
                break;
            case Rows::inKeyedBox:
                boxKeys << QString::number(i);
                boxRows << button;
                break;
            case Rows::buttonAndDelete: {
                auto* row = new QWidget;
                auto* line = new QHBoxLayout(row);
                line->addWidget(button);
                line->addWidget(new SorvelButton(QStringLiteral("Delete %1").arg(i), SorvelSecondaryButtonStyle{}));
                group->addRow(row);
                break;
            }
            case Rows::menusOfChoices: {
                auto* menu = new QToolButton;
                menu->setFocusPolicy(Qt::StrongFocus);
                menu->setMenu(new QMenu(menu));
                group->addRow(menu);
                delete button;
                break;
            }
            case Rows::toggles:
                button->setCheckable(true);
                group->addRow(button);
                break;
            case Rows::cardColumn:
                group->column()->addWidget(button);
                break;
            }
        }
        if (c.kind == Rows::inKeyedBox) {
            group->setRows({box});
            box->setRows(boxKeys, [&](qsizetype index) { return boxRows[index]; });
        } else {
            delete box;
        }
        column->addWidget(group);
        if (c.oneTabStop)
            KeyboardConventions::makeRowsOneTabStop(group);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(sorvelRowGroupsTabbedRowByRow(&window), c.found ? QList<SorvelRowGroup*>{group} : QList<SorvelRowGroup*>{});
    }
}

// A long run of rows marked as one Tab stop: Tab comes in on one of them and goes on past the
// rest, the arrows walk through them with the ring, and Tab comes back to the one last walked to;
// rows made again join the run.
TEST_F(KeyboardArrowRuns, ALongRunOfRowsIsOneTabStopWalkedWithTheArrows)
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
    const QWidget* ring = testing::shownRing(window);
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

// A screen names the member its run's Tab comes in on (the conversation just left), with the
// keyboard elsewhere: Tab comes in there; a hidden member named takes nothing from the one there.
TEST_F(KeyboardArrowRuns, ARunsStopNamedByItsScreenIsWhereTabComesIn)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("New", SorvelSecondaryButtonStyle{});
    column->addWidget(before);
    auto* run = new QWidget;
    auto* rows = new QVBoxLayout(run);
    QList<SorvelButton*> members;
    for (const char* name : {"row.a", "row.b", "row.c"}) {
        auto* row = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
        row->setObjectName(QString::fromLatin1(name));
        rows->addWidget(row);
        members << row;
    }
    column->addWidget(run);
    KeyboardConventions::makeRowsOneTabStop(run);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    KeyboardConventions::setRunStop(members[2]);
    EXPECT_TRUE(before->hasFocus()) << "the keyboard stays where it is";
    members[1]->hide();
    KeyboardConventions::setRunStop(members[1]);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "row.c");
}

// The run's one stop is a member that is on and shown: when the one Tab would come in on is
// turned off or hidden while the keyboard is elsewhere (an action the demo refuses, a row that
// hides), or the row it lies in is (a keyed list's row going, hidden and then deleted), Tab comes
// in on another member; one that comes on again where none was takes it.
TEST_F(KeyboardArrowRuns, ARunsStopMovesOffAMemberTurnedOffOrHidden)
{
    enum class Turn { off, hidden, allOffThenOneOn, rowOff, rowHidden, rowGone };
    const struct {
        const char* name;
        Turn turn;
        const char* entered;
    } cases[] = {
        {"the first turned off", Turn::off, "row.1"},
        {"the first hidden", Turn::hidden, "row.1"},
        {"every one off, then the last on", Turn::allOffThenOneOn, "row.2"},
        {"the first's row turned off", Turn::rowOff, "row.1"},
        {"the first's row hidden", Turn::rowHidden, "row.1"},
        {"the first's row hidden and deleted", Turn::rowGone, "row.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new SorvelButton("Before", SorvelSecondaryButtonStyle{});
        column->addWidget(before);
        auto* run = new QWidget;
        auto* rows = new QVBoxLayout(run);
        QList<SorvelButton*> members;
        QList<QWidget*> rowsMade;
        for (int i = 0; i < 3; ++i) {
            rowsMade << new QWidget;
            auto* line = new QHBoxLayout(rowsMade.last());
            members << new SorvelButton(QStringLiteral("Row %1").arg(i), SorvelSecondaryButtonStyle{});
            members.last()->setObjectName(QStringLiteral("row.%1").arg(i));
            line->addWidget(members.last());
            rows->addWidget(rowsMade.last());
        }
        column->addWidget(run);
        column->addWidget(new SorvelButton("After", SorvelSecondaryButtonStyle{}));
        KeyboardConventions::makeRowsOneTabStop(run);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        switch (c.turn) {
        case Turn::off:
            members[0]->setEnabled(false);
            break;
        case Turn::hidden:
            members[0]->hide();
            break;
        case Turn::allOffThenOneOn:
            for (SorvelButton* member : members)
                member->setEnabled(false);
            members[2]->setEnabled(true);
            break;
        case Turn::rowOff:
            rowsMade[0]->setEnabled(false);
            break;
        case Turn::rowHidden:
            rowsMade[0]->hide();
            break;
        case Turn::rowGone:
            rowsMade[0]->hide();
            delete rowsMade[0];
            break;
        }
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), QString::fromLatin1(c.entered));
    }
}

// A question standing in a row's place inside a run makes its answers Tab stops of their own,
// whether it is marked before the run is made or after: Tab goes from the run's stop to Keep, to
// the answer that acts, and only then past the run; the arrows still walk them with the rows.
TEST_F(KeyboardArrowRuns, AQuestionInARowsPlaceKeepsItsAnswersAsTabStops)
{
    for (const bool keptOutFirst : {true, false}) {
        SCOPED_TRACE(keptOutFirst ? "kept out before the run is made" : "kept out after");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* before = new SorvelButton("Before", SorvelSecondaryButtonStyle{});
        column->addWidget(before);
        auto* run = new QWidget;
        auto* rows = new QVBoxLayout(run);
        for (const char* name : {"row.narration", "row.skip"}) {
            auto* row = new SorvelButton(QString::fromLatin1(name), SorvelSecondaryButtonStyle{});
            row->setObjectName(QString::fromLatin1(name));
            rows->addWidget(row);
        }
        auto* question = new QWidget;
        auto* line = new QHBoxLayout(question);
        line->addWidget(new QLabel("Mark done?"));
        auto* keep = new SorvelButton("Keep", SorvelTextButtonStyle{});
        keep->setObjectName("question.keep");
        auto* confirm = new SorvelButton("Mark done", SorvelTextButtonStyle{});
        confirm->setObjectName("question.confirm");
        line->addWidget(keep);
        line->addWidget(confirm);
        rows->insertWidget(1, question);
        column->addWidget(run);
        auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
        after->setObjectName("after");
        column->addWidget(after);
        if (keptOutFirst)
            KeyboardConventions::makeOwnTabStops(question);
        KeyboardConventions::makeRowsOneTabStop(run);
        if (!keptOutFirst)
            KeyboardConventions::makeOwnTabStops(question);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

        before->setFocus(Qt::TabFocusReason);
        QStringList tabbed;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tabbed << focused();
        }
        EXPECT_EQ(tabbed, (QStringList{"row.narration", "question.keep", "question.confirm", "after"}));
        keep->setFocus(Qt::TabFocusReason);
        QTest::keyClick(keep, Qt::Key_Right);
        EXPECT_EQ(focused(), "question.confirm") << "Right along the question";
        QTest::keyClick(confirm, Qt::Key_Down);
        EXPECT_EQ(focused(), "row.skip") << "Down to the row under it";
    }
}

// The choices of one question, one chosen at a time, are one Tab stop as a radio group is: Tab
// comes in on the chosen one; an arrow from the chosen one chooses the one it reaches, from one not
// chosen it only moves.
TEST_F(KeyboardArrowRuns, ChoicesAreOneTabStopWhoseArrowsMoveTheChoiceFromTheChosenOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new SorvelButton("Before", SorvelSecondaryButtonStyle{});
    column->addWidget(before);
    auto* run = new QWidget;
    auto* rows = new QVBoxLayout(run);
    int chosen = 2;
    QList<SorvelButton*> choices;
    for (int i = 0; i < 4; ++i) {
        auto* choice = new SorvelButton(QStringLiteral("Choice %1").arg(i), SorvelSecondaryButtonStyle{});
        choice->setObjectName(QStringLiteral("choice.%1").arg(i));
        QObject::connect(choice, &QAbstractButton::clicked, [&chosen, i] { chosen = i; });
        rows->addWidget(choice);
        choices << choice;
    }
    column->addWidget(run);
    auto* after = new SorvelButton("After", SorvelSecondaryButtonStyle{});
    column->addWidget(after);
    KeyboardConventions::makeChoicesOneTabStop(run, [&](const QWidget* member) { return member == choices.value(chosen); });
    window.resize(400, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), choices[2]) << "Tab comes in on the chosen one";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "one Tab past the choices";
    press(Qt::Key_Backtab);
    const struct {
        Qt::Key key;
        int focused, chosen;
    } steps[] = {
        {Qt::Key_Up, 1, 1}, {Qt::Key_Home, 0, 0}, {Qt::Key_Up, 0, 0}, {Qt::Key_End, 3, 3}, {Qt::Key_Down, 3, 3},
    };
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(QApplication::focusWidget(), choices[step.focused]) << QKeySequence(step.key).toString().toStdString();
        EXPECT_EQ(chosen, step.chosen) << QKeySequence(step.key).toString().toStdString();
    }
    // With none chosen the arrows only move, and Space chooses.
    chosen = -1;
    press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), choices[2]);
    EXPECT_EQ(chosen, -1);
    press(Qt::Key_Space);
    EXPECT_EQ(chosen, 2);
}

// Arrows that move the keyboard along a row of buttons (a segmented control, a list of results)
// bring the ring with it, as Tab does.
TEST_F(KeyboardArrowRuns, ArrowsAlongButtonsMoveTheRing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int tone = 0;
    auto* tones = new SorvelSegmentedControl({"Warm", "Direct", "Playful"}, Binding<int>{[&] { return tone; }, [&](const int& t) { tone = t; }},
                                             SorvelSegmentedControl::Appearance::bordered);
    column->addWidget(tones);
    auto* hits = new QWidget;
    auto* hitRows = new QVBoxLayout(hits);
    auto* first = new SorvelButton("First hit", SorvelSecondaryButtonStyle{});
    auto* second = new SorvelButton("Second hit", SorvelSecondaryButtonStyle{});
    hitRows->addWidget(first);
    hitRows->addWidget(second);
    column->addWidget(hits);
    KeyboardConventions::makeRowsOneTabStop(hits);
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

// An arrow never takes the keyboard out of the pane it is in: Qt's own button takes one for Tab or
// Shift+Tab when it is in no group, so Up on the content's first button went to the sidebar's last
// (Sign out) and Down on a sheet's last button left the sheet. A plain button keeps the keyboard;
// a run walks its rows and keeps it at its ends; a group's choices still go along with the arrows.
TEST_F(KeyboardArrowRuns, AnArrowNeverTakesTheKeyboardOutOfItsPane)
{
    QWidget window;
    auto* panes = new QHBoxLayout(&window);
    const auto pane = [&](const QString& name, QBoxLayout* lines) {
        auto* area = new QWidget;
        area->setObjectName(name);
        area->setLayout(lines);
        panes->addWidget(area);
        return area;
    };
    const auto button = [](QBoxLayout* lines, const QString& name) {
        auto* made = new SorvelButton(name, SorvelSecondaryButtonStyle{});
        made->setObjectName(name);
        lines->addWidget(made);
        return made;
    };
    auto* sidebarLines = new QVBoxLayout;
    pane(QStringLiteral("sidebar"), sidebarLines);
    button(sidebarLines, QStringLiteral("sidebar.dashboard"));
    button(sidebarLines, QStringLiteral("sidebar.signOut"));
    auto* contentLines = new QVBoxLayout;
    pane(QStringLiteral("content"), contentLines);
    button(contentLines, QStringLiteral("content.plan"));
    button(contentLines, QStringLiteral("content.start"));
    auto* runLines = new QVBoxLayout;
    auto* run = new QWidget;
    run->setLayout(runLines);
    contentLines->addWidget(run);
    button(runLines, QStringLiteral("run.0"));
    button(runLines, QStringLiteral("run.1"));
    KeyboardConventions::makeRowsOneTabStop(run);
    auto* sheetLines = new QHBoxLayout;
    pane(QStringLiteral("sheet"), sheetLines);
    button(sheetLines, QStringLiteral("sheet.cancel"));
    button(sheetLines, QStringLiteral("sheet.done"));
    window.resize(700, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        const char* on;
        Qt::Key key;
        const char* lands;
    };
    const Case cases[] = {
        {"content.plan", Qt::Key_Up, "content.plan"},      // not to the sidebar's last
        {"content.plan", Qt::Key_Left, "content.plan"},
        {"content.start", Qt::Key_Down, "content.start"},  // not into the run below it
        {"content.start", Qt::Key_Right, "content.start"},
        {"sidebar.signOut", Qt::Key_Down, "sidebar.signOut"}, // not to the content's first
        {"sidebar.signOut", Qt::Key_Right, "sidebar.signOut"},
        {"sidebar.dashboard", Qt::Key_Up, "sidebar.dashboard"},
        {"sheet.done", Qt::Key_Down, "sheet.done"},          // not out of the sheet's row
        {"sheet.done", Qt::Key_Right, "sheet.done"},
        {"sheet.cancel", Qt::Key_Left, "sheet.cancel"},
        {"sheet.cancel", Qt::Key_Right, "sheet.cancel"},     // a row of plain buttons is no run
        {"run.0", Qt::Key_Down, "run.1"},                    // the run walks its rows
        {"run.1", Qt::Key_Down, "run.1"},                    // and keeps the keyboard at its ends
        {"run.0", Qt::Key_Up, "run.0"},
        {"run.1", Qt::Key_Right, "run.1"},
    };
    for (const Case& c : cases) {
        auto* on = window.findChild<QWidget*>(QString::fromUtf8(c.on));
        ASSERT_NE(on, nullptr) << c.on;
        on->setFocus(Qt::TabFocusReason);
        QTest::keyClick(on, c.key);
        const QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(now ? now->objectName() : QString(), QString::fromUtf8(c.lands)) << QKeySequence(c.key).toString().toStdString() << " on " << c.on;
    }
}

// Marks over a picture lie in no rows: an arrow goes to the nearest one that way, one in line with
// it before one off to the side, and nowhere past the last one that way (never round to the far
// side, as reading order does).
TEST_F(KeyboardArrowRuns, AnArrowAmongPlacesGoesToTheNearestThatWay)
{
    //  A . . . . B
    //  . . C . . . . . . . D
    //  E
    const QList<QRectF> places{{0, 0, 10, 10}, {50, 0, 10, 10}, {20, 40, 10, 10}, {100, 45, 10, 10}, {0, 100, 10, 10}};
    enum { A, B, C, D, E };
    const struct {
        int from;
        int key;
        std::optional<qsizetype> lands;
    } cases[] = {
        {A, Qt::Key_Right, B}, {B, Qt::Key_Left, A},       {C, Qt::Key_Right, D},
        {D, Qt::Key_Left, C},  {A, Qt::Key_Down, E},        {E, Qt::Key_Up, A},
        {E, Qt::Key_Right, C}, {B, Qt::Key_Down, C},        {D, Qt::Key_Up, B},
        {D, Qt::Key_Right, {}}, {A, Qt::Key_Left, {}},      {A, Qt::Key_Up, {}},
        {E, Qt::Key_Down, {}}, {A, Qt::Key_Home, {}},       {7, Qt::Key_Right, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyboardConventions::nearestThatWay(places, c.from, c.key), c.lands)
            << QKeySequence(c.key).toString().toStdString() << " from " << c.from;
}

// The check for runs over a picture: buttons side by side at different heights, walked in reading
// order, are found until the run walks by place; a run of rows, even of buttons of two heights
// on one line, is not.
TEST_F(KeyboardArrowRuns, RunsOverAPictureWalkedInReadingOrderAreFoundUntilTheyWalkByPlace)
{
    const struct {
        const char* name;
        QList<QRect> buttons;
        bool byPlace;
        bool found;
    } cases[] = {
        {"marks at different heights", {{0, 0, 40, 20}, {60, 10, 40, 20}, {10, 60, 40, 20}}, false, true},
        {"the same, walked by place", {{0, 0, 40, 20}, {60, 10, 40, 20}, {10, 60, 40, 20}}, true, false},
        {"rows of a list", {{0, 0, 100, 20}, {0, 24, 100, 20}, {0, 48, 100, 20}}, false, false},
        {"a line of two heights, centred", {{0, 10, 40, 20}, {60, 0, 40, 40}}, false, false},
        {"a row's small button at the top of its tall title", {{0, 0, 100, 40}, {110, 0, 20, 20}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(200, 120);
        auto* run = new QWidget(&window);
        run->setGeometry(0, 0, 200, 120);
        for (const QRect& place : c.buttons) {
            auto* button = new QToolButton(run);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setGeometry(place);
        }
        if (c.byPlace)
            KeyboardConventions::makePlacesOneTabStop(run);
        else
            KeyboardConventions::makeRowsOneTabStop(run);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(KeyboardConventions::runsWalkedOutOfPlace(&window), c.found ? QList<QWidget*>{run} : QList<QWidget*>{});
    }
}

} // namespace
} // namespace sorvel
