#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/PressHold.h"
#include "support/QuickClicks.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QStyleHints>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

class SizedBlock : public QWidget {
public:
    explicit SizedBlock(int height) : height_(height) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return {10, height_}; }
    void setHeight(int height)
    {
        height_ = height;
        updateGeometry();
        update();
    }

private:
    int height_;
};

// Where a widget stood each time it was painted.
class PaintProbe : public SizedBlock {
public:
    PaintProbe() : SizedBlock(40) {}
    QList<int> paintedAt;

protected:
    void paintEvent(QPaintEvent*) override { paintedAt << y(); }
};

// A scrolling page with a block six layouts deep and a probe after it on the page itself, as a
// preparation row lies in the plan's column.
struct DeepPage {
    QScrollArea area;
    SizedBlock* deep = nullptr;
    PaintProbe* probe = new PaintProbe;

    DeepPage()
    {
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        QWidget* slot = page;
        for (int depth = 0; depth < 6; ++depth) {
            auto* layout = new QVBoxLayout(slot);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto* inner = new QWidget;
            layout->addWidget(inner);
            if (depth == 0) {
                layout->addWidget(probe);
                layout->addStretch(1);
            }
            slot = inner;
        }
        auto* layout = new QVBoxLayout(slot);
        layout->setContentsMargins(0, 0, 0, 0);
        deep = new SizedBlock(100);
        layout->addWidget(deep);
        area.setWidget(page);
        area.resize(400, 300);
        area.show();
        settleOrFail();
    }
};

} // namespace

// A size change six layouts deep reaches the page in two turns of the event loop, and in one
// pass over the levels above it however many of its rows changed. Qt alone takes a turn per level,
// and paints between.
TEST(PageLayout, ADeepSizeChangeReachesThePageInTwoTurns)
{
    ensureLayoutsSettleTogether();
    for (const int height : {220, 60, 150}) {
        DeepPage page;
        ASSERT_EQ(page.probe->y(), 100);
        page.deep->setHeight(height);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(page.probe->y(), height) << "after two turns, from 100 to " << height;
        EXPECT_EQ(page.area.widget()->height(), std::max(height + 40, page.area.viewport()->height()));
    }
}

// One click does one thing: the second click of a double click is not taken by a control that
// came in place of the one the first click took (or by that one changed), and a burst of clicks
// acts once; the very control pressed again, unchanged, or a click later or elsewhere, is taken.
TEST(PressHold, ASecondClickOnAControlThatCameInPlaceOfTheFirstIsNotTaken)
{
    PressHold::ensureInstalled();
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    enum class Then { replaced, relabelled, hiddenAndShownAgain, unchanged };
    struct Case {
        const char* name;
        Then then;
        int clicks;
        std::chrono::milliseconds apart;
        QPoint moved;
        int firstTaken;
        int secondTaken;
    };
    const std::chrono::milliseconds soon(150), late(interval + 50);
    const Case cases[] = {
        {"replaced: a double click", Then::replaced, 2, soon, {}, 1, 0},
        {"replaced: a triple click", Then::replaced, 3, soon, {}, 1, 0},
        {"replaced: the second click after the interval", Then::replaced, 2, late, {}, 1, 1},
        {"replaced: the second click elsewhere on it", Then::replaced, 2, soon, {30, 0}, 1, 1},
        {"relabelled in place", Then::relabelled, 2, soon, {}, 1, 0},
        {"hidden and shown again", Then::hiddenAndShownAgain, 2, soon, {}, 1, 0},
        {"the same control, unchanged", Then::unchanged, 2, soon, {}, 2, 0},
        {"the same control, a triple click", Then::unchanged, 3, soon, {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 100);
        auto* first = new QPushButton(QStringLiteral("Show Answer"), &window);
        auto* second = new QPushButton(QStringLiteral("Hard"), &window);
        for (QPushButton* button : {first, second})
            button->setGeometry(20, 20, 260, 40);
        second->hide();
        int firstTaken = 0, secondTaken = 0;
        QObject::connect(second, &QPushButton::clicked, [&] { ++secondTaken; });
        QObject::connect(first, &QPushButton::clicked, [&] {
            ++firstTaken;
            if (c.then == Then::replaced) {
                first->hide();
                second->show();
            } else if (c.then == Then::relabelled) {
                first->setText(QStringLiteral("Next"));
            } else if (c.then == Then::hiddenAndShownAgain) {
                first->hide();
                first->show();
            }
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint at(100, 40);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        for (int click = 1; click < c.clicks; ++click)
            sorvel::testing::clickSoonAfter(window.windowHandle(), at + c.moved, c.apart);
        EXPECT_EQ(firstTaken, c.firstTaken);
        EXPECT_EQ(secondTaken, c.secondTaken);
    }
}

// A screen asked to draw itself anew while the learner holds a press on one of its controls does
// so once the release has reached the control: the click is not lost with the control.
TEST(PressHold, ADrawingAnewWaitsForThePressedControlsRelease)
{
    PressHold::ensureInstalled();
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    QPointer<QPushButton> button = new QPushButton(QStringLiteral("Start"));
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(button);
    QWidget other;
    auto* otherColumn = new QVBoxLayout(&other);
    otherColumn->addWidget(elsewhere);
    screen.show();
    other.show();
    settleOrFail();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    const auto drawAnew = [&] {
        if (PressHold::heldWithin(&screen)) {
            PressHold::afterRelease(&screen, [&] { delete button; });
            return;
        }
        delete button;
    };

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(PressHold::heldWithin(&screen));
    EXPECT_FALSE(PressHold::heldWithin(&other));
    drawAnew();
    QCoreApplication::processEvents();
    ASSERT_FALSE(button.isNull()) << "kept while the press is held";
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(PressHold::heldWithin(&screen));
    sorvel::testing::processEventsUntil([&] { return button.isNull(); });
    EXPECT_TRUE(button.isNull()) << "drawn anew after the release";

    // With no press held it draws at once; a press elsewhere holds nothing here.
    QTest::mousePress(elsewhere, Qt::LeftButton);
    button = new QPushButton(QStringLiteral("Start"));
    column->addWidget(button);
    drawAnew();
    EXPECT_TRUE(button.isNull());
    QTest::mouseRelease(elsewhere, Qt::LeftButton);
}
