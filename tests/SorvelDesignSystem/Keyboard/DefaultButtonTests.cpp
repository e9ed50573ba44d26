/*
 * Sends Return and Enter to real widgets in a shown, activated window and counts clicked signals
 * to tell which button answered. The tests share one pattern: lay out the widgets, connect
 * counters, show and activate the window, then move the focus and press keys. Counters are not
 * reset between steps, so expectations state running totals and depend on the steps before them.
 * The last test puts a sheet over the window and checks that Tab and Return stay within it.
 */
#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

// Return and Enter: the focused button, else the nearest default one.
namespace sorvel {
namespace {

using KeyboardDefaultButton = testing::DesignSystemTest;

TEST_F(KeyboardDefaultButton, ReturnPressesTheFocusedButtonElseTheNearestDefaultOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* form = new QWidget;
    auto* formColumn = new QVBoxLayout(form);
    auto* field = new QLineEdit;
    auto* notes = new QPlainTextEdit;
    testing::Counted save{new SorvelButton("Save", SorvelPrimaryButtonStyle{})};
    testing::Counted other{new SorvelButton("Other", SorvelTextButtonStyle{})};
    // Outer sits beside the form rather than in it, so from the field it is the farther of the two
    // default buttons.
    testing::Counted outer{new SorvelButton("Outer", SorvelPrimaryButtonStyle{})};
    save.button->setDefault(true);
    outer.button->setDefault(true);
    // The casts give the braced list one element type; with mixed pointer types it could not be
    // deduced.
    for (QWidget* child : {static_cast<QWidget*>(field), static_cast<QWidget*>(notes), static_cast<QWidget*>(save.button),
                           static_cast<QWidget*>(other.button)})
        formColumn->addWidget(child);
    column->addWidget(form);
    column->addWidget(outer.button);
    // The lambda copies the pointer, which refers to a local of the test, so the count still lands
    // in the right place after the loop ends.
    for (testing::Counted* counted : {&save, &other, &outer})
        QObject::connect(counted->button, &QAbstractButton::clicked, [counted] { ++counted->clicks; });
    window.show();
    // Widgets hold the keyboard focus only while their window is active, so this comes before the
    // setFocus() calls.
    QApplication::setActiveWindow(&window);
    const auto clicks = [&] { return std::tuple(save.clicks, other.clicks, outer.clicks); };

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(1, 0, 0)) << "the default button of the field's own part";
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    // Both keys are sent before one check: the total going from 1 to 2 shows that just one of them
    // pressed Save.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(clicks(), std::tuple(2, 0, 0)) << "the keypad's Enter too, Shift+Return not";

    save.button->setEnabled(false);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 0, 1)) << "a disabled default gives way to the next one out";
    // Save is enabled again so that the next steps have a near default button that could wrongly
    // answer.
    save.button->setEnabled(true);

    other.button->setFocus();
    QTest::keyClick(other.button, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 1, 1)) << "a focused button answers Return itself";

    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(clicks(), std::tuple(2, 1, 1)) << "a control that uses Return keeps it";
    // The newline shows that the key reached the editor and was not merely swallowed.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("\n"));

    // A field that acts on Return has it alone, even when its action moved the keyboard on.
    int submitted = 0;
    // Connected last, because the earlier steps need a field whose Return nobody handles. Moving
    // the focus to Other inside the handler sets the trap: a second handling of the same key would
    // give (2, 2, 1) through Other or (3, 1, 1) through Save.
    QObject::connect(field, &QLineEdit::returnPressed, [&] {
        ++submitted;
        other.button->setFocus();
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(clicks(), std::tuple(2, 1, 1)) << "no default button acts on the field's Return once more";
}

TEST_F(KeyboardDefaultButton, ReturnPressesAFocusedRowOrToolButtonButSwitchesNothing)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int opened = 0;
    auto* row = new SorvelListRow({.title = "New Card", .showsChevron = true, .onOpen = [&] { ++opened; }});
    auto* tool = new QToolButton;
    tool->setText("More");
    auto* box = new QCheckBox("Remind me");
    testing::Counted save{new SorvelButton("Save", SorvelPrimaryButtonStyle{})};
    save.button->setDefault(true);
    QObject::connect(save.button, &QAbstractButton::clicked, [&] { ++save.clicks; });
    int tools = 0;
    QObject::connect(tool, &QAbstractButton::clicked, [&] { ++tools; });
    for (QWidget* child : {static_cast<QWidget*>(row), static_cast<QWidget*>(tool), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(save.button)})
        column->addWidget(child);
    window.show();
    QApplication::setActiveWindow(&window);

    // The focus goes to the row's main part, not to the row widget itself.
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
    // Save is now focused, default and checkable at once; going from 1 to 2 shows that one Return
    // presses it just once.
    save.button->setFocus();
    QTest::keyClick(save.button, Qt::Key_Return);
    EXPECT_EQ(save.clicks, 2);
    EXPECT_TRUE(save.button->isChecked());
}

TEST_F(KeyboardDefaultButton, InASheetTabStaysInsideAndReturnPressesTheSheetsDefaultNotTheScreensBelow)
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
    // Set before the sheet is presented, since the starting focus is checked straight afterwards.
    sheet->setFocusProxy(field);
    int created = 0;
    QObject::connect(create, &QAbstractButton::clicked, [&] { ++created; });
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
    EXPECT_TRUE(field->hasFocus()) << "a sheet with a focus proxy starts in it";
    // Tab goes round the sheet's own controls, never to the screen under the scrim.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(create->hasFocus());
    // Create is the sheet's last control, so this Tab has to wrap forward to the field.
    QTest::keyClick(create, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    // From the first control, Backtab has to wrap the other way, to the last.
    QTest::keyClick(field, Qt::Key_Backtab);
    EXPECT_TRUE(create->hasFocus());
    QTest::keyClick(create, Qt::Key_Backtab);
    // An assertion that stops the test, as the Return step means nothing unless the field has the
    // keyboard.
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(belowClicks, 0);
    host->dismiss();
}

} // namespace
} // namespace sorvel
