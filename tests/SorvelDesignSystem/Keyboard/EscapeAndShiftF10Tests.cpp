#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Escape in a search field, and Shift+F10 for a context menu.
namespace sorvel {
namespace {

using KeyboardKeys = testing::DesignSystemTest;

// Shift+F10 opens the context menu of the focused control, or of the row it lies in.
TEST_F(KeyboardKeys, ShiftF10OpensTheContextMenuOfWhatHasTheKeyboard)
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

// Escape in a search field empties it, as the learner's own edit; in an empty field it goes on to
// what is around it (a sheet closes).
TEST_F(KeyboardKeys, EscapeEmptiesASearchFieldThenGoesOn)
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


// Escape on a pushed screen presses its Back once nothing inside took the key: from a button, from
// an emptied search field (a search with text is emptied first); a Back hidden or off is not pressed.
TEST_F(KeyboardKeys, EscapeOnAScreenPressesItsBackWhenNothingInsideTookIt)
{
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* back = new SorvelButton("Back", SorvelTextButtonStyle{});
    auto* search = new QLineEdit;
    KeyboardConventions::clearsOnEscape(search);
    auto* action = new SorvelButton("Read", SorvelSecondaryButtonStyle{});
    column->addWidget(back);
    column->addWidget(search);
    column->addWidget(action);
    int backs = 0;
    QObject::connect(back, &QAbstractButton::clicked, &screen, [&] { ++backs; });
    KeyboardConventions::escapeGoesBack(&screen, back);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));

    action->setFocus(Qt::TabFocusReason);
    QTest::keyClick(action, Qt::Key_Escape);
    EXPECT_EQ(backs, 1) << "from a button";
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, "cell");
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(backs, 1) << "a search with text is emptied first";
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(backs, 2) << "from the emptied search";
    back->setEnabled(false);
    QTest::keyClick(search, Qt::Key_Escape);
    back->setEnabled(true);
    back->hide();
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(backs, 2) << "a Back off or hidden";
}

} // namespace
} // namespace sorvel
