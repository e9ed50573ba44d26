#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/PressHold.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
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
        sorvel::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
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
    sorvel::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(20));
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
