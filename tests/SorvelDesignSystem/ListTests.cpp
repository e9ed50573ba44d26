#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedRows.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Lists/ScrollPlaceKeeper.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace sorvel {
namespace {

using ListTest = testing::DesignSystemTest;
namespace C = Theme::Colors;

SorvelListRow* plainRow(const QString& title)
{
    return new SorvelListRow({
        .title = title,
        .combinesText = true,
    });
}

TEST_F(ListTest, GroupDrawsDividersBetweenRowsOnlyAndInheritsItsFill)
{
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* inherited = new SorvelRowGroup;
    auto* own = new SorvelRowGroup(SorvelRowGroupFill::surface);
    auto* single = new SorvelRowGroup;
    for (const char* title : {"One", "Two", "Three"})
        inherited->addRow(plainRow(title));
    own->addRow(plainRow("Own"));
    own->addRow(plainRow("Fill"));
    single->addRow(plainRow("Alone"));
    // One row whose parts lie in the group's own column, as a subject's card lays out its parts.
    auto* laidOut = new SorvelRowGroup;
    laidOut->column()->addWidget(plainRow("Parts"));
    column->addWidget(inherited);
    column->addWidget(own);
    column->addWidget(single);
    column->addWidget(laidOut);
    sorvelSetRowGroupFill(&screen, SorvelRowGroupFill::muted);
    screen.resize(400, 600);
    screen.show();
    column->activate();

    const QList<QRectF> dividers = inherited->dividerRects();
    ASSERT_EQ(dividers.size(), 2);
    EXPECT_EQ(dividers[0].left(), 16);
    EXPECT_EQ(dividers[0].right(), inherited->width());
    EXPECT_EQ(single->dividerRects().size(), 0);
    EXPECT_EQ(inherited->effectiveFill(), SorvelRowGroupFill::muted);
    EXPECT_EQ(own->effectiveFill(), SorvelRowGroupFill::surface);

    const QImage mutedImage = render(*inherited);
    EXPECT_COLOR_NEAR(mutedImage.pixelColor(inherited->width() / 2, inherited->height() - 3), C::surfaceMuted().current());
    const int line = int(dividers[0].top());
    EXPECT_COLOR_NEAR(mutedImage.pixelColor(100, line), over(C::border().opacity(0.7).current(), C::surfaceMuted().current()));
    EXPECT_COLOR_NEAR(mutedImage.pixelColor(8, line), C::surfaceMuted().current()); // starts 16 in
    const QImage ownImage = render(*own);
    EXPECT_COLOR_NEAR(ownImage.pixelColor(100, int(own->dividerRects()[0].top())), C::surfaceSelected().current());
    EXPECT_EQ(SorvelRowGroup().sizeHint().height(), 0);
    EXPECT_EQ(laidOut->dividerRects().size(), 0);
    EXPECT_COLOR_NEAR(render(*laidOut).pixelColor(laidOut->width() / 2, laidOut->height() - 3), C::surfaceMuted().current())
        << "a group laid out in its own column paints its fill";
}

// A column that makes its rows as they come into view, as a group's one row, is divided between the
// rows it made, as rows of the group would be.
TEST_F(ListTest, GroupDividesTheRowsOfALazyColumnInIt)
{
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* group = new SorvelRowGroup;
    auto* rows = new SorvelLazyColumn(group);
    group->addRow(rows);
    rows->setRows({"a", "b", "c"}, [](qsizetype index) { return plainRow(QString::number(index)); });
    layout->addWidget(group);
    layout->addStretch(1);
    screen.resize(400, 600);
    screen.show();
    const auto laidOut = [&] {
        const QList<QWidget*> made = rows->madeRows();
        return made.size() == 3 && made[1]->y() > made[0]->y() && made[2]->y() > made[1]->y();
    };
    ASSERT_TRUE(testing::processEventsUntil(laidOut, std::chrono::seconds(30)));
    const QList<QRectF> dividers = group->dividerRects();
    ASSERT_EQ(dividers.size(), 2) << "between the three rows, none above the first";
    EXPECT_EQ(dividers[0].top(), rows->y() + rows->madeRows()[1]->y());
    EXPECT_EQ(dividers[1].top(), rows->y() + rows->madeRows()[2]->y());
    EXPECT_EQ(dividers[0].left(), 16);
}

TEST_F(ListTest, RowOpensFromItsMainPartOnlyAndKeepsItsMinimumHeights)
{
    int opened = 0;
    int trailingClicks = 0;
    auto* trailing = new SorvelButton("Skip", SorvelTextButtonStyle{});
    QObject::connect(trailing, &QAbstractButton::clicked, [&] { ++trailingClicks; });
    SorvelListRow row({
        .icon = SorvelRowIcon::symbol("calendar"),
        .title = "Exam",
        .meta = QString("In 3 days"),
        .titleLineLimit = 1,
        .showsChevron = true,
        .identifier = QString("dashboard.upNext.openSubject"),
        .onOpen = [&] { ++opened; },
        .trailing = trailing,
    });
    row.resize(420, row.sizeHint().height());
    row.show();

    auto* main = row.findChild<QAbstractButton*>("dashboard.upNext.openSubject");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->accessibleName(), QStringLiteral("Exam, In 3 days"));
    QTest::mouseClick(trailing, Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(trailingClicks, 1);
    QTest::mouseClick(main, Qt::LeftButton, {}, QPoint(main->width() - 30, main->height() / 2)); // the spacer answers too
    EXPECT_EQ(opened, 1);
    EXPECT_GE(row.height(), 56);
    EXPECT_GE(main->height(), 44);
    EXPECT_EQ(main->geometry().left(), 16);
    EXPECT_EQ(row.titleText()->block().maximumLines, 1);
}

TEST_F(ListTest, AccessibilitySizesDropTheIconAndStackTheTrailingView)
{
    auto* trailing = new SorvelButton("Skip", SorvelTextButtonStyle{});
    SorvelListRow row({
        .icon = SorvelRowIcon::progress(),
        .title = "A long title that wraps",
        .titleLineLimit = 1,
        .combinesText = true,
        .trailing = trailing,
    });
    QWidget* mainPart = row.mainPart();
    row.resize(320, 200);
    row.show();
    EXPECT_FALSE(row.isStacked());
    EXPECT_TRUE(row.iconBox()->isVisible());

    ThemeEnvironment::shared().setTextSize(TextSize::accessibility2);
    row.layout()->activate();
    EXPECT_TRUE(row.isStacked());
    EXPECT_FALSE(row.iconBox()->isVisible());
    EXPECT_EQ(row.titleText()->block().maximumLines, 0);
    EXPECT_EQ(row.mainPart(), mainPart); // the same parts, rearranged
    EXPECT_GE(trailing->geometry().top(), mainPart->geometry().bottom() + 4);
}

// Trailing content taller than the header's line (a 44-point button, alone or beside a text)
// overhangs it evenly above and below, centred on the line with the title, not hung from the
// line's top over what lies under the header.
TEST_F(ListTest, SectionHeaderCentresTallerTrailingContentOnItsLine)
{
    const auto iconButton = [] {
        auto* button = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.labelColor = Theme::Colors::textSecondary();
            look.fixedSize = QSizeF(44, 44);
            return look;
        });
        button->setSymbol(QStringLiteral("ellipsis"));
        return button;
    };
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"a 44-point icon button", iconButton},
        {"a text beside it", [&] {
             auto* both = new QWidget;
             auto* row = new QHBoxLayout(both);
             row->setContentsMargins(0, 0, 0, 0);
             row->addWidget(new ThemedText(QStringLiteral("1 hr 15 min of 1 hr 15 min"), [] { return QFont(); },
                                           Theme::Colors::textSecondary()),
                            0, Qt::AlignVCenter);
             row->addWidget(iconButton(), 0, Qt::AlignVCenter);
             return both;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        QWidget* trailing = c.make();
        auto* header = new SorvelSectionHeader(QStringLiteral("Today"), trailing);
        column->addWidget(header);
        column->addStretch(1);
        page.resize(600, 300);
        page.show();
        column->activate();
        ASSERT_TRUE(header->isRow());
        auto* button = trailing->findChild<SorvelButton*>() ? trailing->findChild<SorvelButton*>() : qobject_cast<SorvelButton*>(trailing);
        ASSERT_NE(button, nullptr);
        const QRect shown(button->mapTo(header, QPoint()), button->size());
        const QRect line = header->rect();
        EXPECT_LE(std::abs(shown.center().y() - line.center().y()), 1) << "the button at " << shown.top() << ".." << shown.bottom()
                                                                           << " on a line " << line.top() << ".." << line.bottom();
        EXPECT_EQ(shown.height(), 44) << "the button keeps its size";
        auto* title = header->findChild<ThemedText*>();
        EXPECT_LE(std::abs(title->geometry().center().y() - line.center().y()), 1) << "the title is off its line";
    }
}

TEST_F(ListTest, SectionHeaderMovesTrailingContentUnderATitleThatDoesNotFit)
{
    SorvelSectionHeader header("Today's tasks", new SorvelButton("See all", SorvelTextButtonStyle{}));
    header.resize(400, header.heightForWidth(400));
    header.show();
    header.layout()->activate();
    EXPECT_TRUE(header.isRow());
    auto* title = header.findChild<ThemedText*>();
    EXPECT_EQ(title->height(), title->heightForWidth(title->sizeHint().width())); // one line
    EXPECT_EQ(title->heightForWidth(title->width()), title->sizeHint().height());

    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* alone = new SorvelSectionHeader("Typography");
    column->addWidget(alone);
    column->addStretch(1);
    page.resize(1200, 400);
    page.show();
    column->activate();
    auto* aloneTitle = alone->findChild<ThemedText*>();
    EXPECT_EQ(aloneTitle->heightForWidth(aloneTitle->width()), aloneTitle->sizeHint().height());

    header.resize(120, header.heightForWidth(120));
    header.layout()->activate();
    EXPECT_FALSE(header.isRow());
    EXPECT_GE(header.height(), 24 + 44 - 24);
}

class PeekSheetTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        window.resize(900, 800);
        window.show();
    }
    QWidget window;
};

TEST_F(PeekSheetTest, RestsAtThePeekAndExpandsThroughItsBinding)
{
    SorvelPeekSheet::Detent detent = SorvelPeekSheet::Detent::medium;
    auto* group = new SorvelRowGroup;
    group->addRow(plainRow("Inside"));
    auto* sheet = new SorvelPeekSheet("Task", Binding<SorvelPeekSheet::Detent>{[&] { return detent; }, [&](const auto& d) { detent = d; }},
                                      group, new SorvelButton("Start", SorvelPrimaryButtonStyle{}));
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet, [&] { dismissed = true; });
    EXPECT_EQ(host->sheetGeometry().height(), 420); // half the window is below the sheet's minimum
    EXPECT_EQ(host->sheetGeometry().bottom(), window.height() - 1);
    EXPECT_EQ(group->effectiveFill(), SorvelRowGroupFill::muted);

    sheet->requestDetent(SorvelPeekSheet::Detent::large);
    EXPECT_EQ(detent, SorvelPeekSheet::Detent::large);
    EXPECT_EQ(host->sheetGeometry().height(), window.height() - SorvelSheetHost::margin);

    QSignalSpy gone(host, &SorvelSheetHost::dismissed);
    EXPECT_EQ(sheet->closeButton()->accessibleName(), QStringLiteral("Close"));
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(gone.count(), 1);
}

// A footer that asks for the width offered (Start across the sheet) fills the bar inside its
// padding, whether it is the button or a bar holding one; a footer of its own width stands
// centred.
TEST_F(PeekSheetTest, AFooterThatExpandsTakesTheBarsWholeWidth)
{
    enum class Footer { expandingButton, barOfAnExpandingButton, fixedButton, barOfAFixedButton };
    const struct {
        const char* name;
        Footer footer;
        bool fills;
    } cases[] = {
        {"a button that expands", Footer::expandingButton, true},
        {"a bar holding a button that expands", Footer::barOfAnExpandingButton, true},
        {"a button of its own width", Footer::fixedButton, false},
        {"a bar holding a button of its own width", Footer::barOfAFixedButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* start = new SorvelButton("Start", SorvelPrimaryButtonStyle{});
        if (c.footer == Footer::expandingButton || c.footer == Footer::barOfAnExpandingButton)
            start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QWidget* footer = start;
        if (c.footer == Footer::barOfAnExpandingButton || c.footer == Footer::barOfAFixedButton) {
            footer = new QWidget;
            auto* column = new QVBoxLayout(footer);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(start);
        }
        auto* sheet = new SorvelPeekSheet("Task", std::nullopt, new QWidget, footer);
        SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
        testing::settleOrFail();
        QWidget* bar = sheet->footerBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(start->isVisible());
        const QRect inside = bar->layout()->contentsRect();
        const QRect placed(start->mapTo(bar, QPoint()), start->size());
        if (c.fills) {
            EXPECT_EQ(placed.left(), inside.left());
            EXPECT_EQ(placed.width(), inside.width());
        } else {
            EXPECT_EQ(placed.width(), start->sizeHint().width());
            EXPECT_LE(std::abs(placed.center().x() - inside.center().x()), 1);
        }
        host->dismiss();
    }
}

// The footer holds the sheet's action: the keyboard lands on it as the sheet opens, past the rows
// above it, whether the footer is the button or a bar holding it; a landing the content marks
// stays its own.
TEST_F(PeekSheetTest, TheKeyboardLandsOnTheFootersAction)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* name;
        bool inABar;
        bool contentMarks;
    };
    for (const Case& each : {Case{"the footer is the button", false, false}, Case{"a bar holds it", true, false},
                             Case{"the content marks its own", false, true}}) {
        SCOPED_TRACE(each.name);
        auto* group = new SorvelRowGroup;
        auto* row = new SorvelListRow({.title = QStringLiteral("Open Biology"), .showsChevron = true,
                                       .identifier = QStringLiteral("row"), .onOpen = [] {}});
        group->addRow(row);
        if (each.contentMarks)
            KeyboardConventions::markLanding(row);
        auto* start = new SorvelButton("Start", SorvelPrimaryButtonStyle{});
        QWidget* footer = start;
        if (each.inABar) {
            footer = new QWidget;
            (new QVBoxLayout(footer))->addWidget(start);
        }
        auto* sheet = new SorvelPeekSheet("Up next", std::nullopt, group, footer);
        SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
        QWidget* expected = each.contentMarks ? static_cast<QWidget*>(row) : start;
        EXPECT_TRUE(testing::processEventsUntil([&] { return expected->hasFocus(); }))
            << "on " << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
        const QPointer<SorvelSheetHost> going(host);
        host->dismiss();
        testing::processEventsUntil([&] { return !going || !going->isVisible(); });
    }
}

TEST_F(PeekSheetTest, AccessibilitySizesOnlyOfferFullHeightAndLeaveTheBindingAlone)
{
    window.resize(900, 1000);
    SorvelPeekSheet::Detent detent = SorvelPeekSheet::Detent::medium;
    int writes = 0;
    auto* sheet = new SorvelPeekSheet("Up next", Binding<SorvelPeekSheet::Detent>{[&] { return detent; }, [&](const auto& d) {
                                                                                        detent = d;
                                                                                        ++writes;
                                                                                    }},
                                      new QWidget);
    SorvelSheetHost* host = SorvelSheetHost::present(&window, sheet);
    EXPECT_EQ(host->sheetGeometry().height(), (1000 - SorvelSheetHost::margin) / 2);
    EXPECT_EQ(sheet->footerBar(), nullptr);

    ThemeEnvironment::shared().setTextSize(TextSize::accessibility3);
    EXPECT_EQ(sheet->offeredDetents(), QList<SorvelPeekSheet::Detent>{SorvelPeekSheet::Detent::large});
    EXPECT_EQ(host->sheetGeometry().height(), 1000 - SorvelSheetHost::margin);
    sheet->requestDetent(SorvelPeekSheet::Detent::medium);
    EXPECT_EQ(host->sheetGeometry().height(), 1000 - SorvelSheetHost::margin);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(detent, SorvelPeekSheet::Detent::medium);
    host->dismiss();
}

TEST_F(ListTest, SheetsKeepAMarginInsideTheWindowAtEverySize)
{
    for (const QSize size : {QSize(900, 600), QSize(1360, 860)}) {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("Sorvel"));
        window.setCentralWidget(new QWidget);
        window.resize(size);
        window.show();
        window.layout()->activate();
        const int margin = SorvelSheetHost::margin;
        const QRect room = window.rect().adjusted(margin, window.centralWidget()->geometry().top() + margin, -margin, 0);
        ASSERT_GT(room.top(), margin) << "below the menu bar";

        auto* compact = new QWidget;
        (new QVBoxLayout(compact))->addWidget(new QWidget);
        compact->layout()->itemAt(0)->widget()->setFixedHeight(180);
        compact->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* peek = new SorvelPeekSheet("Task", std::nullopt, new QWidget);
        const struct {
            QWidget* sheet;
            int height;
        } cases[] = {{new QWidget, room.height()}, {compact, -1}, // -1: its size hint's height, as shown
                     {peek, std::max(room.height() / 2, peek->minimumHeight())}};
        for (const auto& [sheet, expected] : cases) {
            SorvelSheetHost* host = SorvelSheetHost::present(window.centralWidget(), sheet);
            const int height = expected < 0 ? sheet->sizeHint().height() : expected;
            const QRect placed = host->sheetGeometry();
            EXPECT_TRUE(room.contains(placed)) << size.width() << " " << placed.top() << " " << placed.left();
            EXPECT_EQ(placed.height(), height) << size.width();
            EXPECT_EQ(placed.bottom(), window.height() - 1) << "resting on the bottom edge";
            EXPECT_LE(placed.width(), SorvelSheetHost::maximumWidth);
            EXPECT_EQ(placed.center().x(), window.rect().center().x());
            host->dismiss();
        }
    }
}

TEST_F(ListTest, AFormSheetTakesItselfAwayOnCancelAndLeavesConfirmingToItsOwner)
{
    QWidget window;
    window.resize(900, 600);
    window.show();
    auto* form = new SorvelFormSheet("New focus", "Save", new QWidget);
    int confirmed = 0;
    QObject::connect(form, &SorvelFormSheet::confirmed, [&] { ++confirmed; });
    bool dismissed = false;
    SorvelSheetHost* host = SorvelSheetHost::present(&window, form, [&] { dismissed = true; });
    QSignalSpy gone(host, &SorvelSheetHost::dismissed);
    EXPECT_TRUE(form->confirmButton()->isDefault());
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(dismissed);
    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(host->isVisible()) << "the scrim goes with it";
}

// A row of one fixed height.
class Block : public QWidget {
public:
    explicit Block(int height) : height_(height) {}
    QSize sizeHint() const override { return {10, height_}; }
    void setHeight(int height)
    {
        height_ = height;
        updateGeometry();
    }

private:
    int height_;
};

TEST_F(ListTest, ALazyListMakesOnlyTheRowsThatFitEvenWhenItsEstimateCameFromShorterRows)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    list.show();
    // A few short rows first (a loading line, section titles), then a thousand tall ones.
    int made = 0;
    const auto rows = [](int count, const QString& prefix) {
        QList<QString> keys;
        for (int i = 0; i < count; ++i)
            keys << prefix + QString::number(i);
        return keys;
    };
    list.setRows(rows(3, "short."), [&](qsizetype) -> QWidget* { ++made; return new Block(20); });
    made = 0;
    list.setRows(rows(1000, "tall."), [&](qsizetype) -> QWidget* { ++made; return new Block(100); });
    // The viewport and an eighth of it below: rows starting above 675 px, after the 24 px margin.
    EXPECT_EQ(list.liveRowCount(), 7);
    EXPECT_EQ(made, 7) << "no row made only to be dropped";

    made = 0;
    list.scrollToKey("tall.500");
    EXPECT_EQ(list.topKey(), std::optional<QString>("tall.500"));
    EXPECT_NE(list.rowWidget("tall.500"), nullptr);
    EXPECT_EQ(list.rowWidget("tall.0"), nullptr) << "rows far above are dropped";
    EXPECT_LE(list.liveRowCount(), 16) << "half a viewport above, the viewport and half of it below";
}

// A list as tall as a window, with its scroll bar, paints without waiting on Qt's painting pool:
// drawn in one go, the bar's fills went to the pool a few hundred times per show.
TEST_F(ListTest, ATallLazyListPaintsItsScrollBarWithoutQtsThreadPool)
{
    SorvelLazyRowList list;
    list.resize(700, 900);
    QList<QString> keys;
    for (int i = 0; i < 2000; ++i)
        keys << QStringLiteral("row.") + QString::number(i);
    list.setRows(keys, [](qsizetype) -> QWidget* { return new Block(60); });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(list.verticalScrollBar()->isVisible());
    const testing::HeldThreadPool pool;
    list.repaint();
    EXPECT_LT(pool.took(), 1500) << "the list waited for the held thread";
}

// Rows are painted once, at the width they keep: the scroll bar comes and goes with the rows
// that need it, not at a later layout pass after the rows were painted beside no scroll bar.
TEST_F(ListTest, ALazyListShowsOrHidesItsScrollBarWithTheRowsBeforeAnyPaint)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    list.show();
    const auto rows = [](int count) {
        QList<QString> keys;
        for (int i = 0; i < count; ++i)
            keys << QStringLiteral("row.") + QString::number(i);
        return keys;
    };
    const QScrollBar* bar = list.verticalScrollBar();
    const struct {
        int count;
        bool scrolls;
    } steps[] = {{3, false}, {1000, true}, {2, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.count);
        list.setRows(rows(step.count), [](qsizetype) -> QWidget* { return new Block(100); });
        EXPECT_EQ(bar->isVisibleTo(&list), step.scrolls);
        EXPECT_EQ(list.viewport()->width() < 400, step.scrolls);
        EXPECT_EQ(list.rowWidget("row.0")->width(), list.viewport()->width() - 48) << "the margins on either side";
    }
}

TEST_F(ListTest, ALazyListKeepsTheRowsItScrolledPastWithinHalfAViewport)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    list.show();
    QList<QString> keys;
    for (int i = 0; i < 1000; ++i)
        keys << QStringLiteral("row.") + QString::number(i);
    int made = 0;
    list.setRows(keys, [&](qsizetype) -> QWidget* { ++made; return new Block(100); });
    list.scrollToKey("row.500");
    QScrollBar* bar = list.verticalScrollBar();
    const int at = bar->value();
    made = 0;
    bar->setValue(at + 200);
    EXPECT_EQ(made, 2) << "only the rows coming into view are made";
    EXPECT_NE(list.rowWidget("row.499"), nullptr) << "a row two above the top stays";
    made = 0;
    bar->setValue(at);
    EXPECT_EQ(made, 0) << "scrolling back makes nothing again";
    bar->setValue(at + 2000);
    EXPECT_EQ(list.rowWidget("row.499"), nullptr) << "rows far behind are dropped";
}

// The rows are the list's own, not a scroll area's widget: Tab into a row below (or above) the
// view brings its control into view, as a scrolling page does; a click scrolls nothing.
TEST_F(ListTest, ALazyListBringsTheControlTabReachesIntoView)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Generate"));
    column->addWidget(before);
    auto* list = new SorvelLazyRowList;
    // As in the main window, which passes over an area whose controls take Tab.
    list->setFocusPolicy(Qt::NoFocus);
    column->addWidget(list, 1);
    QList<QString> keys;
    for (int i = 0; i < 12; ++i)
        keys << QStringLiteral("row.") + QString::number(i);
    list->setRows(keys, [](qsizetype index) -> QWidget* {
        auto* row = new Block(120);
        auto* button = new QPushButton(QStringLiteral("Open %1").arg(index), row);
        button->setObjectName(QStringLiteral("open.%1").arg(index));
        button->move(10, 80);
        return row;
    });
    window.resize(400, 420);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    const auto inView = [list](const QWidget* control) {
        return list->viewport()->rect().contains(QRect(control->mapTo(list->viewport(), QPoint()), control->size()));
    };
    before->setFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 5; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && list->viewport()->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "none");
        EXPECT_TRUE(inView(focus)) << focus->objectName().toStdString() << " is out of view as Tab reaches it";
    }
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(inView(QApplication::focusWidget()));
}

// A refresh that rebuilds the header (an upload card redrawn every two seconds) or adds rows above
// must not move what the learner scrolled to: the row at the top stays, and so does the one under
// the pointer.
TEST_F(ListTest, ALazyListKeepsItsPlaceWhileItsHeaderShrinksForAMomentAndRowsComeAbove)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    auto* header = new Block(600);
    list.setHeader(header);
    list.show();
    QList<QString> keys;
    for (int i = 0; i < 10; ++i)
        keys << QStringLiteral("row.") + QString::number(i);
    const auto rows = [](qsizetype) -> QWidget* { return new Block(100); };
    list.setRows(keys, rows);
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    const std::optional<QString> top = list.topKey();
    ASSERT_TRUE(top);
    QWidget* pointed = list.viewport()->childAt(200, 300);
    ASSERT_NE(pointed, nullptr);

    header->setHeight(50);
    list.relayout();
    EXPECT_EQ(list.topKey(), top) << "while the header is short the same row stays at the top";
    header->setHeight(600);
    list.relayout();
    EXPECT_EQ(bar->value(), bottom);
    EXPECT_EQ(list.viewport()->childAt(200, 300), pointed);

    // A row comes in above: the rows on screen stay where they are.
    keys.prepend(QStringLiteral("row.new"));
    list.setRows(keys, rows, [](QWidget*, qsizetype) { return true; });
    EXPECT_EQ(list.topKey(), top);
    EXPECT_EQ(list.viewport()->childAt(200, 300), pointed);

    // Scrolling moves the place that is kept.
    bar->setValue(0);
    list.relayout();
    EXPECT_EQ(bar->value(), 0);
}

// A card deep in the header redrawn at a poll tells the header of its new size a level a turn: the
// list measures the header with the change carried up at once, so the range, and the place scrolled
// to near the end with the header filling most of the view, never follow a header measured halfway.
TEST_F(ListTest, ALazyListMeasuresItsHeaderWithTheChangesDeepInsideIt)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    auto* header = new QWidget;
    QWidget* level = header;
    for (int depth = 0; depth < 3; ++depth) {
        auto* part = new QWidget;
        auto* column = new QVBoxLayout(level);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(part);
        level = part;
    }
    auto* inside = new Block(500);
    (new QVBoxLayout(level))->addWidget(inside);
    level->layout()->setContentsMargins(0, 0, 0, 0);
    list.setHeader(header);
    list.show();
    list.setRows({QStringLiteral("notes.title"), QStringLiteral("notes.one")}, [](qsizetype) -> QWidget* { return new Block(100); });
    QApplication::processEvents();
    QScrollBar* bar = list.verticalScrollBar();
    const int range = bar->maximum();
    ASSERT_EQ(range, 24 + 500 + 200 + 24 - 600);
    bar->setValue(range);
    ASSERT_FALSE(list.topKey()) << "the place lies in the header";
    const struct {
        int height;
        int value;
    } cases[] = {{300, 0}, {700, range}, {500, range}};
    for (const auto& step : cases) {
        SCOPED_TRACE(step.height);
        inside->setHeight(step.height);
        list.relayout();
        EXPECT_EQ(header->height(), step.height);
        EXPECT_EQ(bar->maximum(), std::max(0, range + step.height - 500));
        EXPECT_EQ(bar->value(), step.value);
    }
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), range) << "back at the end";
    EXPECT_EQ(list.rowRect(QStringLiteral("notes.one")).bottom() + 1 + 24, list.viewport()->height()) << "the last row in view";
}

// A refresh may bring the rows back in another order and with other heights, without the row at
// the top for a moment (its section reloading), or in two parts: what the learner scrolled to
// stays on screen, and the place comes back with its row.
TEST_F(ListTest, ALazyListKeepsTheLearnersPlaceByKeyAcrossRefreshes)
{
    SorvelLazyRowList list;
    list.resize(400, 600);
    list.show();
    const auto rows = [](int from, int to) {
        QList<QString> keys;
        for (int i = from; i < to; ++i)
            keys << QStringLiteral("row.") + QString::number(i);
        return keys;
    };
    QList<QString> reversedAbove = rows(0, 12);
    std::reverse(reversedAbove.begin(), reversedAbove.end());
    const QList<QString> reordered = reversedAbove + rows(12, 20);
    list.setRows(rows(0, 20), [](qsizetype) -> QWidget* { return new Block(100); });
    QScrollBar* bar = list.verticalScrollBar();
    // row.12 at the top, 16 px of it scrolled past.
    bar->setValue(24 + 12 * 100 + 16);
    ASSERT_EQ(list.topKey(), std::optional<QString>("row.12"));
    ASSERT_EQ(list.rowRect(QStringLiteral("row.12")).top(), -16);

    const auto loading = QList<QString>{QStringLiteral("loading")};
    const struct {
        const char* refresh;
        QList<QString> keys;
        QString held; // the row that stays where it is on screen
        std::optional<int> heldTop; // where it is then; the bottom of the list when empty
    } refreshes[] = {
        {"the rows in another order, taller", reordered, QStringLiteral("row.12"), -16},
        {"the row at the top and two below it reloading", reordered.mid(0, 12) + loading + rows(15, 20),
         QStringLiteral("row.0"), -16 - 130},
        {"the rows back", reordered, QStringLiteral("row.12"), -16},
        {"only the rows above so far", reordered.mid(0, 12) + loading, QStringLiteral("row.0"), std::nullopt},
        {"the rest of them", reordered, QStringLiteral("row.12"), -16},
    };
    for (const auto& refresh : refreshes) {
        SCOPED_TRACE(refresh.refresh);
        // Every row is made again (its update refuses), at its new height.
        list.setRows(refresh.keys, [&](qsizetype index) -> QWidget* {
            return new Block(refresh.keys[index] == QStringLiteral("loading") ? 20 : 130);
        }, [](QWidget*, qsizetype) { return false; });
        if (refresh.heldTop) {
            EXPECT_EQ(list.rowRect(refresh.held).top(), *refresh.heldTop);
        } else {
            EXPECT_EQ(bar->value(), bar->maximum()) << "as near the place as the rows reach";
            EXPECT_NE(list.rowWidget(refresh.held), nullptr);
        }
        EXPECT_GT(bar->value(), 600) << "not back at the top";
    }
    EXPECT_EQ(list.topKey(), std::optional<QString>("row.12"));
}

QList<QString> numberedKeys(int count)
{
    QList<QString> keys;
    for (int i = 0; i < count; ++i)
        keys << QStringLiteral("row.") + QString::number(i);
    return keys;
}

// A page that scrolls: a header of 300 px above a lazy column, in a 400 x 600 scroll area.
struct LazyPage {
    LazyPage()
    {
        area.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* header = new Block(300);
        header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(header);
        column = new SorvelLazyColumn;
        layout->addWidget(column);
        layout->addStretch(1);
        area.setWidget(content);
        area.resize(400, 600);
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QScrollBar* bar() const { return area.verticalScrollBar(); }
    // Where a made row stands in the viewport.
    int shownAt(const QString& key) const { return column->rowWidget(key)->mapTo(area.viewport(), QPoint()).y(); }

    QScrollArea area;
    SorvelLazyColumn* column = nullptr;
};

// Typing into a search over thousands of cards changes the keys at every keystroke: a change is
// paid for by the rows the list made, never by a table of every key it holds.
TEST_F(ListTest, AChangeOfALongLazyListTablesOnlyTheKeysOfTheRowsItMade)
{
    class Drawn : public SorvelLazyRowList::PaintedRow {
    public:
        int heightForWidth(int) const override { return 60; }
        void paint(QPainter&, const QRect&) const override {}
    };
    const QList<QString> all = numberedKeys(10'000);
    QList<QString> narrowed; // every third key gone, as a search narrows the list
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i % 3 != 1)
            narrowed << all[i];
    QList<QString> reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    const QList<QList<QString>> changes{narrowed, all, all, reversed, numberedKeys(5'000)};

    SorvelLazyRowList drawn;
    const auto drawnRows = [&](const QList<QString>& keys) {
        drawn.setPaintedRows(keys, [](qsizetype) { return std::make_unique<Drawn>(); },
                             [](SorvelLazyRowList::PaintedRow&, qsizetype) { return true; });
    };
    SorvelLazyRowList widgets;
    const auto widgetRows = [&](const QList<QString>& keys) {
        widgets.setRows(keys, [](qsizetype) -> QWidget* { return new Block(60); }, [](QWidget*, qsizetype) { return true; });
    };
    LazyPage page;
    const auto columnRows = [&](const QList<QString>& keys) {
        page.column->setRows(keys, [](qsizetype) -> QWidget* { return new Block(60); }, [](QWidget*, qsizetype) { return true; });
    };
    const struct {
        const char* list;
        QWidget* shown;
        std::function<void(const QList<QString>&)> setRows;
        std::function<qsizetype()> made;
        QScrollBar* bar;
    } lists[] = {
        {"rows the list draws", &drawn, drawnRows, [&] { return drawn.liveRowCount(); }, drawn.verticalScrollBar()},
        {"widget rows", &widgets, widgetRows, [&] { return widgets.madeCount(); }, widgets.verticalScrollBar()},
        {"a lazy column in a page", &page.area, columnRows, [&] { return page.column->madeCount(); }, page.bar()},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.list);
        list.shown->resize(400, 600);
        list.shown->show();
        list.setRows(all);
        page.settle();
        list.bar->setValue(list.bar->maximum() / 2);
        page.settle();
        for (const QList<QString>& keys : changes) {
            const qsizetype madeBefore = list.made();
            ASSERT_GT(madeBefore, 0);
            const qsizetype before = KeyedRows::keysTabled();
            list.setRows(keys);
            page.settle();
            EXPECT_LE(KeyedRows::keysTabled() - before, 2 * std::max(madeBefore, list.made()))
                << "for " << keys.size() << " keys, " << madeBefore << " rows made";
        }
        list.shown->hide();
    }
}

TEST_F(ListTest, ALazyColumnMakesTheRowsNearTheViewAndKeepsEveryRowItMade)
{
    LazyPage page;
    int made = 0;
    const auto factory = [&](qsizetype) -> QWidget* { ++made; return new Block(100); };
    page.column->setRows(numberedKeys(1000), factory);
    page.area.show();
    page.settle();
    // The header takes 300 px: rows start there and are made to half a viewport below it.
    EXPECT_EQ(made, 6);
    EXPECT_EQ(page.column->madeCount(), 6);
    EXPECT_EQ(page.bar()->maximum(), 300 + 1000 * 100 - page.area.viewport()->height()) << "the rest at the learnt height";

    const QPointer<QWidget> first = page.column->rowWidget("row.0");
    page.bar()->setValue(300 + 500 * 100);
    page.settle();
    EXPECT_NE(page.column->rowWidget("row.500"), nullptr);
    EXPECT_EQ(page.shownAt("row.500"), 0);
    EXPECT_EQ(page.column->rowWidget("row.0"), first) << "a made row is kept";
    EXPECT_LE(made, 6 + 3 + 6 + 3) << "half a viewport above, the viewport and half of it below";

    // A key that goes takes its row with it, once it is no longer running.
    page.column->setRows(numberedKeys(1000).mid(1), factory);
    EXPECT_EQ(page.column->rowWidget("row.0"), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// Given its rows before it stands in its place (its page not yet the scroll area's, its section
// not yet in the page, or hidden there), a column makes none, and once it is placed and shown it
// makes only those in view and within half a viewport below: the screens hand their lists over
// before their sections are laid in the page.
TEST_F(ListTest, ALazyColumnGivenRowsBeforeItIsPlacedMakesOnlyThoseNearTheViewOnceShown)
{
    enum class Place { pageLaterInTheArea, sectionLaterInThePage, hiddenSectionShownLater };
    const struct {
        const char* name;
        Place place;
    } cases[] = {
        {"the page set in the scroll area afterwards", Place::pageLaterInTheArea},
        {"the section laid in the shown page afterwards", Place::sectionLaterInThePage},
        {"a hidden section in the shown page shown afterwards", Place::hiddenSectionShownLater},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(400, 600);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* section = new QWidget;
        auto* sectionLayout = new QVBoxLayout(section);
        sectionLayout->setContentsMargins(0, 0, 0, 0);
        auto* column = new SorvelLazyColumn(section);
        sectionLayout->addWidget(column);
        if (each.place != Place::pageLaterInTheArea) {
            area.setWidget(page);
            area.show();
            sorvel::testing::settleOrFail();
        }
        if (each.place == Place::hiddenSectionShownLater) {
            section->hide();
            pageLayout->addWidget(section);
        }
        int made = 0;
        column->setRows(numberedKeys(1000), [&made](qsizetype) -> QWidget* {
            ++made;
            return new Block(100);
        });
        EXPECT_EQ(made, 0) << "nothing is made before the column is placed";
        switch (each.place) {
        case Place::pageLaterInTheArea:
            pageLayout->addWidget(section);
            area.setWidget(page);
            area.show();
            break;
        case Place::sectionLaterInThePage:
            pageLayout->addWidget(section);
            section->show();
            break;
        case Place::hiddenSectionShownLater:
            section->show();
            break;
        }
        pageLayout->addStretch(1);
        sorvel::testing::settleOrFail();
        // Rows of 100 px: those that reach into the view, and into the half viewport below it.
        const int view = area.viewport()->height();
        const int inView = (view + 99) / 100;
        EXPECT_GE(made, inView) << "the rows in view are made";
        EXPECT_LE(made, inView + (view / 2 + 99) / 100) << "the view and half of it below, not all 1,000";
        EXPECT_EQ(made, column->madeCount());
    }
}

// A row of 100 px holding one button named by its key.
class ButtonRow : public Block {
public:
    explicit ButtonRow(const QString& key) : Block(100)
    {
        auto* button = new QPushButton(key, this);
        button->setObjectName(key);
        button->setGeometry(0, 10, 120, 30);
    }
};

// A lazy column made one Tab stop: Home, End and the arrows reach the rows it has not made yet (a
// held key comes faster than the column fills), making those and what comes into view, not all.
TEST_F(ListTest, TheKeyboardWalksALazyColumnsRowsNotYetMade)
{
    for (const bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "a tree's rows" : "a run of rows");
        // The page in a window, as a screen's is: the keyboard brings into view in the pages
        // inside its window.
        QWidget window;
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        LazyPage page;
        windowLayout->addWidget(&page.area);
        window.resize(page.area.size());
        if (tree)
            KeyboardConventions::makeTreeRowsOneTabStop(page.column);
        else
            KeyboardConventions::makeRowsOneTabStop(page.column);
        QList<QString> keys = numberedKeys(1000);
        int made = 0;
        const auto make = [&](qsizetype index) -> QWidget* {
            ++made;
            return new ButtonRow(keys.at(index));
        };
        page.column->setRows(keys, make);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        sorvel::testing::settleOrFail();
        const int first = made;
        const auto on = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        const auto press = [&](Qt::Key key, int times) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(QApplication::focusWidget(), key);
        };
        page.column->rowWidget("row.0")->findChild<QPushButton*>()->setFocus(Qt::TabFocusReason);
        sorvel::testing::settleOrFail();
        press(Qt::Key_Down, 12);
        EXPECT_EQ(on(), "row.12") << "Down past the rows made";
        press(Qt::Key_End, 1);
        EXPECT_EQ(on(), "row.999");
        sorvel::testing::settleOrFail();
        press(Qt::Key_Up, 12);
        EXPECT_EQ(on(), "row.987") << "Up past the rows made about the end";
        press(Qt::Key_Home, 1);
        EXPECT_EQ(on(), "row.0");
        sorvel::testing::settleOrFail();
        // A row that came first since, far above the view at the end.
        press(Qt::Key_End, 1);
        sorvel::testing::settleOrFail();
        keys.prepend(QStringLiteral("row.new"));
        page.column->setRows(keys, make);
        sorvel::testing::settleOrFail();
        ASSERT_EQ(page.column->rowWidget("row.new"), nullptr);
        press(Qt::Key_Home, 1);
        EXPECT_EQ(on(), "row.new") << "Home to a row not made";
        if (!tree) {
            press(Qt::Key_End, 1);
            press(Qt::Key_Left, 3);
            EXPECT_EQ(on(), "row.996") << "Left from a row's only button goes on into the row before";
        }
        sorvel::testing::settleOrFail();
        EXPECT_LT(made, first + 100) << "only the rows reached and those that came into view, not all 1,001";
    }
}

// A column five layouts deep in its page (as the dashboard's subject cards lie): the page and
// what follows the column take the column's height in the turn of the event loop that changed
// it, not one layout per turn with paints between.
TEST_F(ListTest, ALazyColumnDeepInItsPageMovesWhatFollowsItInOneTurn)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    QWidget* slot = page;
    for (int depth = 0; depth < 5; ++depth) {
        auto* layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* inner = new QWidget;
        layout->addWidget(inner);
        if (depth == 0) {
            auto* next = new Block(40);
            next->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            layout->addWidget(next);
            layout->addStretch(1);
        }
        slot = inner;
    }
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new SorvelLazyColumn;
    layout->addWidget(column);
    area.setWidget(page);
    area.resize(400, 300);
    area.show();
    sorvel::testing::settleOrFail();
    QWidget* below = page->layout()->itemAt(1)->widget();
    ASSERT_EQ(below->y(), 0);

    // Rows taller than the viewport: the page grows past it and brings its scroll bar.
    column->setRows(numberedKeys(4), [](qsizetype) -> QWidget* { return new Block(150); });
    QCoreApplication::processEvents();
    EXPECT_EQ(column->height(), 600);
    EXPECT_EQ(below->y(), 600) << "what follows the column";
    EXPECT_EQ(page->height(), 640);
    EXPECT_EQ(area.verticalScrollBar()->maximum(), 640 - area.viewport()->height());

    // A made row grows: the same in its own turn.
    sorvel::testing::settleOrFail();
    const int before = column->height();
    static_cast<Block*>(column->rowWidget(QStringLiteral("row.0")))->setHeight(250);
    QCoreApplication::processEvents();
    EXPECT_GE(column->height(), before + 100);
    EXPECT_EQ(below->y(), column->height());
    EXPECT_EQ(page->height(), column->height() + 40);
}

// What a screen shows first costs only the rows in view: the band past the viewport's edge is made
// at the event loop's next turn, after them.
TEST_F(ListTest, ALazyColumnMakesTheRowsInViewFirstAndTheBandBeyondTheEdgeAtTheNextTurn)
{
    LazyPage page;
    int made = 0;
    page.column->setRows(numberedKeys(1000), [&](qsizetype) -> QWidget* {
        ++made;
        return new Block(100);
    });
    page.area.show();
    QCoreApplication::processEvents();
    // Rows 0-2 fill the viewport below the 300 px header; 3-5 lie within half a viewport below it.
    EXPECT_EQ(made, 3) << "the rows in view only";
    EXPECT_NE(page.column->rowWidget("row.2"), nullptr);
    page.settle();
    EXPECT_EQ(made, 6) << "and half a viewport below them";

    page.bar()->setValue(300 + 300);
    page.settle();
    EXPECT_EQ(page.shownAt("row.3"), 0);
    EXPECT_EQ(made, 12) << "the rows scrolled into view and the band below them";
}

// Rows that come inside the band past the edge are made at the next turn too when the first row
// past the edge was made before (the library's rows coming back as its search is emptied).
TEST_F(ListTest, ALazyColumnMakesTheNewRowsInTheBandPastAMadeRowAtTheEdge)
{
    LazyPage page;
    const auto make = [](qsizetype) -> QWidget* { return new Block(100); };
    page.column->setRows(numberedKeys(10), make);
    page.area.show();
    page.settle();
    // Rows 0-2 fill the viewport below the 300 px header, 3-5 the band below it.
    ASSERT_NE(page.column->rowWidget("row.5"), nullptr);
    ASSERT_EQ(page.column->rowWidget("row.6"), nullptr);
    QList<QString> keys = numberedKeys(10);
    keys.insert(4, QStringLiteral("new.0"));
    keys.insert(5, QStringLiteral("new.1"));
    page.column->setRows(keys, make);
    page.settle();
    EXPECT_NE(page.column->rowWidget("new.0"), nullptr) << "in the band, past row.3 made before";
    EXPECT_NE(page.column->rowWidget("new.1"), nullptr);
}

TEST_F(ListTest, ALazyColumnKeepsTheTopRowInPlaceWhileTheRowsAboveItAreMade)
{
    LazyPage page;
    // The first 500 rows are three times as tall as the rest: rows made far down learn 100 px.
    page.column->setRows(numberedKeys(1000), [](qsizetype index) -> QWidget* { return new Block(index < 500 ? 300 : 100); });
    page.area.show();
    page.settle();
    page.bar()->setValue(page.bar()->maximum());
    page.settle();
    page.bar()->setValue(page.bar()->value() - 40000);
    page.settle();
    QString anchor;
    for (const QString& key : page.column->keys())
        if (page.column->rowWidget(key) && page.shownAt(key) >= 0) {
            anchor = key;
            break;
        }
    ASSERT_FALSE(anchor.isEmpty());
    const int at = page.shownAt(anchor);
    // Scrolling up far enough to make the tall rows above: the row read before moves by the scroll.
    for (int step = 0; step < 40; ++step) {
        page.bar()->setValue(page.bar()->value() - 120);
        page.settle();
    }
    EXPECT_EQ(page.shownAt(anchor), at + 40 * 120);
}

TEST_F(ListTest, ALazyColumnThatKeepsItsEndMakesTheLastRowsFirstAndFollowsThem)
{
    LazyPage page;
    page.column->setKeepsEnd(true);
    page.column->setRows(numberedKeys(1000), [](qsizetype) -> QWidget* { return new Block(100); });
    page.area.show();
    page.settle();
    EXPECT_EQ(page.bar()->value(), page.bar()->maximum());
    EXPECT_NE(page.column->rowWidget("row.999"), nullptr);
    EXPECT_EQ(page.column->rowWidget("row.0"), nullptr);
    EXPECT_LE(page.column->madeCount(), 10);

    // The last row grows (an answer streaming in), then another row comes: the end stays in view.
    static_cast<Block*>(page.column->rowWidget("row.999"))->setHeight(700);
    page.settle();
    EXPECT_EQ(page.bar()->value(), page.bar()->maximum());
    EXPECT_EQ(page.shownAt("row.999") + 700, page.area.viewport()->height());
    page.column->setRows(numberedKeys(1001), [](qsizetype) -> QWidget* { return new Block(100); });
    page.settle();
    EXPECT_EQ(page.bar()->value(), page.bar()->maximum());
    EXPECT_EQ(page.shownAt("row.1000") + 100, page.area.viewport()->height());
}

// A row of two parts (a bubble and its text, say) that counts how often each part is painted.
class PaintedRow : public QWidget {
public:
    explicit PaintedRow(int* paints) : paints_(paints)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* part = new Part(paints);
        part->setFixedHeight(92);
        layout->addWidget(part);
    }

protected:
    void paintEvent(QPaintEvent*) override { ++*paints_; }

private:
    class Part : public QWidget {
    public:
        explicit Part(int* paints) : paints_(paints) {}

    protected:
        void paintEvent(QPaintEvent*) override { ++*paints_; }

    private:
        int* paints_;
    };
    int* paints_;
};

TEST_F(ListTest, ALazyColumnsNewRowsArePaintedOnceByThePaintThatShowsThem)
{
    LazyPage page;
    page.column->setKeepsEnd(true);
    std::map<qsizetype, int> paints;
    const auto factory = [&](qsizetype index) -> QWidget* { return new PaintedRow(&paints[index]); };
    page.area.show();
    sorvel::testing::settleOrFail();
    const struct {
        const char* name;
        int count;
    } steps[] = {{"the first rows", 1000}, {"a row added at the end", 1001}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::map<qsizetype, int> before = paints;
        page.column->setRows(numberedKeys(step.count), factory);
        // Something else on the page changes with the rows (a loading line goes): a paint is due
        // before the rows are made.
        page.area.viewport()->update(0, 0, 10, 10);
        sorvel::testing::settleOrFail();
        int shown = 0;
        for (const auto& [index, count] : paints) {
            const QWidget* row = page.column->rowWidget(numberedKeys(step.count).at(index));
            const bool inView = QRect(row->mapTo(page.area.viewport(), QPoint()), row->size()).intersects(page.area.viewport()->rect());
            const auto was = before.find(index);
            shown += inView;
            EXPECT_LE(count - (was == before.end() ? 0 : was->second), inView ? 2 : 0)
                << "row " << index << ": each of its two parts once at most, if it is in view";
            if (was == before.end())
                EXPECT_EQ(count, inView ? 2 : 0) << "new row " << index;
        }
        EXPECT_GE(shown, 5);
    }
}

TEST_F(ListTest, ALazyColumnOutsideAScrollAreaMakesEveryRowOnceShown)
{
    SorvelLazyColumn column;
    column.setSpacing(8);
    column.setRows(numberedKeys(5), [](qsizetype) -> QWidget* { return new Block(20); });
    EXPECT_EQ(column.madeCount(), 0) << "not placed yet: it may still be put in a scroll area";
    column.resize(200, 10);
    column.show();
    EXPECT_EQ(column.madeCount(), 5) << "made as it shows, before its first paint";
    sorvel::testing::settleOrFail();
    EXPECT_EQ(column.sizeHint().height(), 5 * 20 + 4 * 8);
    EXPECT_EQ(column.rowWidget("row.4")->geometry(), QRect(0, 4 * 28, 200, 20));
}

// A page whose card above the view grows or shrinks at a poll, directly or deep inside: the row at
// the top of the view stays where it is on screen, at the page's end too; at the very top nothing
// is held, and a jump made by the screen is a new place, not one to return from.
TEST_F(ListTest, AScrollAreaKeepsThePlaceWhenContentAboveChanges)
{
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    auto* card = new QWidget;
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* cardLine = new QWidget;
    cardLine->setFixedHeight(100);
    inside->addWidget(cardLine);
    column->addWidget(card);
    QList<QWidget*> rows;
    const auto addRows = [&] {
        for (int k = 0; k < 10; ++k) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("row.%1").arg(k));
            row->setFixedHeight(80);
            column->addWidget(row);
            rows << row;
        }
    };
    addRows();
    scroll.setWidget(content);
    ScrollPlaceKeeper::install(&scroll);
    scroll.resize(400, 300);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    QScrollBar* bar = scroll.verticalScrollBar();
    const auto onScreen = [&](QWidget* row) { return row->mapTo(scroll.viewport(), QPoint(0, 0)).y(); };
    const auto settle = [] { sorvel::testing::settleOrFail(); };

    struct Change {
        const char* name;
        int height;
    };
    bar->setValue(bar->maximum());
    settle();
    QWidget* top = nullptr;
    for (QWidget* row : rows)
        if (!top && onScreen(row) + row->height() > 0)
            top = row;
    ASSERT_NE(top, nullptr);
    for (const Change& change : {Change{"grows at the end", 290}, Change{"shrinks", 40}, Change{"grows again", 200}}) {
        SCOPED_TRACE(change.name);
        const int before = onScreen(top);
        cardLine->setFixedHeight(change.height);
        settle();
        EXPECT_EQ(onScreen(top), before);
    }

    bar->setValue(240);
    settle();
    QWidget* held = rows[1];
    const int place = onScreen(held);
    auto* extra = new QWidget;
    extra->setFixedHeight(120);
    inside->addWidget(extra);
    settle();
    EXPECT_EQ(onScreen(held), place) << "a row added inside the card";

    // The page built anew, its card taller: the row of the same name holds the place.
    bar->setValue(rows[4]->y() + 10);
    settle();
    const int rowPlace = onScreen(rows[4]);
    const QString name = rows[4]->objectName();
    for (QWidget* row : std::as_const(rows))
        delete row;
    rows.clear();
    cardLine->setFixedHeight(300);
    addRows();
    settle();
    EXPECT_EQ(rows[4]->objectName(), name);
    EXPECT_EQ(onScreen(rows[4]), rowPlace) << "a page built anew";

    bar->setValue(0);
    settle();
    cardLine->setFixedHeight(60);
    settle();
    EXPECT_EQ(bar->value(), 0) << "at the top the top shows";
}

} // namespace
} // namespace sorvel
