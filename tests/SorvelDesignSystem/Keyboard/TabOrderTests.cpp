#include "SorvelDesignSystem/Keyboard/KeyboardTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Tab order: the order the learner reads the controls in, and runs of parts that are one stop.
namespace sorvel {
namespace {

using KeyboardTabOrder = testing::DesignSystemTest;

// Tab goes the way the sheet reads, whatever order its controls were made in: rows made again
// when data came stand where their layout puts them, a row's controls from its start, a bar that
// floats over the column after it; an area that sets its own order keeps it.
TEST_F(KeyboardTabOrder, TabFollowsTheReadingOrderNotTheOrderControlsWereMadeIn)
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
TEST_F(KeyboardTabOrder, InASheetTabReachesAListThatDrawsItsRowsPastItsHeadersButtons)
{
    struct Line : SorvelLazyRowList::PaintedRow {
        int heightForWidth(int) const override { return 40; }
        void paint(QPainter&, const QRect&) const override {}
    };
    QWidget window;
    testing::showWithTheKeyboardOnAButton(window);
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
TEST_F(KeyboardTabOrder, TabPassesOverAScrollingPage)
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

// A run of pages is one Tab stop: Tab comes to the stop and goes on past the controls inside it,
// which still take a click.
TEST_F(KeyboardTabOrder, ARunOfPagesIsOneTabStop)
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

// One step of Tab through a round of stops, from wherever the keyboard is: on a stop, on an area
// holding stops, inside a compound stop, or on a widget Tab does not stop at.
TEST_F(KeyboardTabOrder, AStepThroughTheStopsGoesOnFromWhereverTheKeyboardIs)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new SorvelButton("First", SorvelSecondaryButtonStyle{});
    column->addWidget(first);
    auto* area = new QWidget;
    auto* inArea = new QVBoxLayout(area);
    auto* inside = new SorvelButton("Inside", SorvelSecondaryButtonStyle{});
    inArea->addWidget(inside);
    column->addWidget(area);
    auto* compound = new QWidget;
    auto* inCompound = new QVBoxLayout(compound);
    auto* part = new QWidget;
    inCompound->addWidget(part);
    column->addWidget(compound);
    auto* passed = new QWidget;
    passed->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(passed);
    auto* last = new SorvelButton("Last", SorvelSecondaryButtonStyle{});
    column->addWidget(last);
    const QList<QWidget*> stops{first, inside, compound, last};
    const struct {
        const char* what;
        QWidget* focus;
        bool next;
        QWidget* to;
        std::optional<qsizetype> from;
    } cases[] = {
        {"Tab on a stop", first, true, inside, 0},
        {"Shift+Tab on a stop", inside, false, first, 1},
        {"Tab from the last stop comes round", last, true, first, 3},
        {"Shift+Tab from the first stop comes round", first, false, last, 0},
        {"Tab on an area holding stops goes into it", area, true, inside, std::nullopt},
        {"Shift+Tab on an area holding stops goes before it", area, false, first, std::nullopt},
        {"Tab inside a compound stop goes on from it", part, true, last, 2},
        {"Tab on a widget Tab passes goes to the stop after it", passed, true, last, 2},
        {"Shift+Tab on a widget Tab passes goes to the stop before it", passed, false, compound, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyboardConventions::TabStep step = KeyboardConventions::stepThrough(stops, c.focus, c.next);
        EXPECT_EQ(step.to, c.to);
        EXPECT_EQ(step.from, c.from);
    }
}

} // namespace
} // namespace sorvel
