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

} // namespace
} // namespace sorvel
