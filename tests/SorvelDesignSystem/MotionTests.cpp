#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/Settling.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <future>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using namespace sorvel::testing;

TEST(MotionCurveTest, CurvesRunFromZeroToOneAfterTheirDelay)
{
    struct Case {
        const char* name;
        MotionCurve curve;
        std::chrono::milliseconds at;
        double expected;
    };
    const Case cases[] = {
        {"ease-in-out at its start", Theme::Motion::standard(), 0ms, 0},
        {"ease-in-out halfway is symmetric", Theme::Motion::standard(), 100ms, 0.5},
        {"ease-in-out at its end", Theme::Motion::standard(), 200ms, 1},
        {"ease-in-out after its end", Theme::Motion::standard(), 5s, 1},
        {"the count-up waits for its delay", Theme::Motion::countUp(), 150ms, 0},
        {"the count-up at its end", Theme::Motion::countUp(), 650ms, 1},
        {"linear", MotionCurve::linear(400ms), 100ms, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.valueAt(c.at), c.expected, 1e-3);
    }
    // Ease-in-out starts slowly; ease-out starts quickly.
    EXPECT_LT(Theme::Motion::standard().valueAt(50ms), 0.25);
    EXPECT_GT(Theme::Motion::countUp().valueAt(150ms + 250ms), 0.5);
}

TEST(MotionCurveTest, SpringsOvershootByTheirDampingAndSettle)
{
    // A damped spring's first peak passes its rest by exp(-ζπ / √(1 − ζ²)).
    struct Case {
        const char* name;
        MotionCurve curve;
        double peak;
        std::chrono::milliseconds settles;
    };
    const Case cases[] = {
        {"the seal", Theme::Motion::sealSpring(), 1 + std::exp(-0.6 * M_PI / 0.8), 916ms},
        {"presenting", Theme::Motion::present(), 1 + std::exp(-0.88 * M_PI / std::sqrt(1 - 0.88 * 0.88)), 400ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double peak = 0;
        for (auto t = 0ms; t <= c.curve.duration; t += 1ms)
            peak = std::max(peak, c.curve.valueAt(t));
        EXPECT_NEAR(peak, c.peak, 0.002);
        EXPECT_NEAR(double(c.curve.duration.count()), double(c.settles.count()), 2);
        EXPECT_EQ(c.curve.valueAt(c.curve.duration), 1);
    }
}

class MotionTest : public DesignSystemTest {
protected:
    void SetUp() override
    {
        DesignSystemTest::SetUp();
        ThemeEnvironment::shared().setClock(clock);
    }
    void step(std::chrono::milliseconds duration)
    {
        clock->advance(duration);
        MotionTimeline::tickAll();
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The app comes to rest only once every task has answered on screen, every motion has arrived and
// the queue is empty; the cap is a guard against a hang, and says what still moved.
TEST_F(MotionTest, TheAppSettlesOnceItsTasksHaveAnsweredAndItsMotionHasArrived)
{
    ASSERT_TRUE(Settling::settle()) << Settling::stillMoving().toStdString();
    QObject owner;
    std::promise<void> answer;
    bool shown = false;
    runTask(&owner, [reply = answer.get_future().share()] { reply.wait(); },
            // What the answer shows queues more: the rest follows before the app is at rest.
            [&] { QMetaObject::invokeMethod(&owner, [&] { shown = true; }, Qt::QueuedConnection); }, "test.read");
    MotionTimeline timeline;
    timeline.animateTo(1, Theme::Motion::standard());
    const struct {
        const char* name;
        std::function<void()> then;
        bool settles;
        const char* stillMoving;
    } steps[] = {
        {"a read held and a motion running", [] {}, false, "1 tasks in flight"},
        {"the read answered, the motion still running", [&] { answer.set_value(); }, false, "motion running"},
        {"the motion arrived", [&] { step(5s); }, true, ""},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.name);
        c.then();
        // The one short cap of a settle: the guard itself is what is tried here.
        EXPECT_EQ(Settling::settle(c.settles ? 30s : 300ms), c.settles);
        const QString moving = Settling::stillMoving();
        EXPECT_EQ(moving.isEmpty(), c.settles) << moving.toStdString();
        EXPECT_TRUE(c.settles || moving.startsWith(QLatin1String(c.stillMoving))) << moving.toStdString();
    }
    EXPECT_TRUE(shown) << "settled before what the answer queued";
    // A part let go of goes as the app's own loop lets it go: one left standing would still show
    // under the part that replaced it.
    QPointer<QObject> left = new QObject;
    left->deleteLater();
    ASSERT_TRUE(Settling::settle());
    EXPECT_TRUE(left.isNull()) << "at rest with a part let go of still there";
}

// Qt's own fades run on the wall clock, not the app's: the app is at rest only once they ended, so
// a look at the screen never sees a clear button that is about to hide.
TEST_F(MotionTest, TheAppSettlesOnceQtsOwnFadesHaveEnded)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setClearButtonEnabled(true);
    window.show();
    ASSERT_TRUE(Settling::settle());
    const auto clearButton = [&] {
        for (QToolButton* button : field->findChildren<QToolButton*>())
            if (button->isVisible())
                return true;
        return false;
    };
    const struct {
        const char* name;
        QString text;
        bool shown;
    } cases[] = {{"typed into", QStringLiteral("cell"), true}, {"emptied", QString(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.text);
        ASSERT_TRUE(Settling::settle()) << Settling::stillMoving().toStdString();
        EXPECT_EQ(clearButton(), c.shown);
    }
}

TEST_F(MotionTest, ATimelineMovesOnlyWithTheClockAndFinishesOnce)
{
    MotionTimeline timeline;
    int finished = 0;
    QObject::connect(&timeline, &MotionTimeline::finished, [&] { ++finished; });
    timeline.animateTo(1, Theme::Motion::standard());
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(timeline.value(), 0);
    MotionTimeline::tickAll();
    EXPECT_EQ(timeline.value(), 0) << "no time passed";
    step(100ms);
    EXPECT_NEAR(timeline.value(), 0.5, 1e-3);

    // A new target starts from where the value is.
    timeline.animateTo(0, MotionCurve::linear(100ms));
    step(50ms);
    EXPECT_NEAR(timeline.value(), 0.25, 1e-3);
    step(50ms);
    EXPECT_EQ(timeline.value(), 0);
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(finished, 1);
    step(100ms);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(MotionTimeline::anyRunning());
}

TEST_F(MotionTest, ReduceMotionArrivesAtOnce)
{
    ThemeEnvironment::shared().setReduceMotion(true);
    MotionTimeline timeline;
    int finished = 0;
    QObject::connect(&timeline, &MotionTimeline::finished, [&] { ++finished; });
    timeline.animateTo(1, Theme::Motion::sealSpring());
    EXPECT_EQ(timeline.value(), 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timeline.isRunning());

    QWidget area;
    area.resize(300, 300);
    area.show();
    auto* item = new QWidget(&area);
    item->setGeometry(0, 200, 100, 50);
    item->show();
    enterWithMotion(item, {.edge = MotionEdge::bottom});
    EXPECT_FALSE(item->graphicsEffect());
    leaveWithMotion(item, {.edge = MotionEdge::bottom});
    EXPECT_TRUE(area.findChildren<QWidget*>(QStringLiteral("motion.leaving")).isEmpty());
}

TEST_F(MotionTest, AnItemComesInFromItsEdgeAndLeavesAsAPictureThatGoesWithTheClock)
{
    QWidget area;
    area.resize(300, 300);
    area.show();
    auto* item = new QWidget(&area);
    item->setObjectName(QStringLiteral("toast"));
    item->setGeometry(0, 200, 100, 50);
    item->show();

    enterWithMotion(item, {.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom});
    auto* effect = qobject_cast<MotionEffect*>(item->graphicsEffect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->opacity(), 0);
    EXPECT_EQ(effect->offset(), QPointF(0, 100)) << "from below the area's bottom edge";
    step(100ms);
    EXPECT_NEAR(effect->opacity(), 0.5, 1e-3);
    EXPECT_NEAR(effect->offset().y(), 50, 0.1);
    step(100ms);
    EXPECT_FALSE(item->graphicsEffect()) << "nothing is left drawing once it rests";

    // Leaving: the item itself is gone at once (no name, no input); its picture goes on the clock.
    const QPointer<QWidget> left(item);
    leaveWithMotion(item, {.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom, .fromScale = 0.95});
    EXPECT_FALSE(area.findChild<QWidget*>(QStringLiteral("toast")));
    const auto pictures = area.findChildren<QWidget*>(QStringLiteral("motion.leaving"));
    ASSERT_EQ(pictures.size(), 1);
    QWidget* picture = pictures.first();
    EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
    step(199ms);
    EXPECT_TRUE(picture->isVisible());
    step(1ms);
    EXPECT_FALSE(picture->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(left);
    EXPECT_TRUE(area.findChildren<QWidget*>(QStringLiteral("motion.leaving")).isEmpty());
}

TEST_F(MotionTest, TheEffectDrawsItsWidgetFadedMovedAndScaled)
{
    QWidget area;
    area.resize(40, 80);
    auto* item = new QWidget(&area);
    item->setGeometry(0, 0, 40, 40);
    item->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::black);
    item->setPalette(palette);
    auto* effect = new MotionEffect(item);
    item->setGraphicsEffect(effect);
    area.show();

    effect->setProgress({.edge = MotionEdge::bottom}, 0.5, 40);
    const QImage image = area.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 10), area.palette().color(QPalette::Window)) << "moved down by half of 40";
    EXPECT_COLOR_NEAR(image.pixelColor(20, 30), over(QColor(0, 0, 0, 128), area.palette().color(QPalette::Window)));
}

TEST_F(MotionTest, AGlideMovesItsWidgetOnTheClockFromWhereItStands)
{
    QWidget area;
    area.resize(200, 200);
    auto* item = new QWidget(&area);
    auto* glide = new WidgetGlide(item);
    glide->glideTo({100, 0}, MotionCurve::linear(100ms));
    EXPECT_EQ(item->pos(), QPoint(0, 0));
    step(50ms);
    EXPECT_EQ(item->pos(), QPoint(50, 0));

    glide->glideTo({50, 100}, MotionCurve::linear(100ms));
    step(50ms);
    EXPECT_EQ(item->pos(), QPoint(50, 50)) << "the interrupting glide starts where the first one was";

    glide->jumpTo({7, 7});
    EXPECT_EQ(item->pos(), QPoint(7, 7));
    EXPECT_FALSE(glide->isGliding());
    step(100ms);
    EXPECT_EQ(item->pos(), QPoint(7, 7)) << "a jump stops the glide";
}

TEST_F(MotionTest, AHeightIsHeldAlongTheCurveAndReleasedOnArrival)
{
    QWidget box;
    int arrived = 0;
    animateHeight(&box, 0, 100, MotionCurve::linear(100ms), [&] { ++arrived; });
    EXPECT_EQ(box.maximumHeight(), 0);
    step(50ms);
    EXPECT_EQ(box.minimumHeight(), 50);
    EXPECT_EQ(box.maximumHeight(), 50);

    // Taken over halfway: the new move starts from the height reached, and only its arrival counts.
    animateHeight(&box, 100, 0, MotionCurve::linear(100ms), [&] { arrived += 10; });
    step(50ms);
    EXPECT_EQ(box.maximumHeight(), 25);
    step(50ms);
    EXPECT_EQ(arrived, 10);
    EXPECT_EQ(box.minimumHeight(), 0);
    EXPECT_EQ(box.maximumHeight(), QWIDGETSIZE_MAX);

    ThemeEnvironment::shared().setReduceMotion(true);
    animateHeight(&box, 0, 100, MotionCurve::linear(100ms), [&] { ++arrived; });
    ThemeEnvironment::shared().setReduceMotion(false);
    EXPECT_EQ(arrived, 11) << "at once under reduce motion";
    EXPECT_EQ(box.maximumHeight(), QWIDGETSIZE_MAX);
}

// What the window shows in `area` of `widget`, as it was last painted to the screen.
QImage shownOnScreen(QWidget* widget, QRect area)
{
    QWidget* window = widget->window();
    const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
    return screen.copy(QRect(widget->mapTo(window, area.topLeft()), area.size()));
}

// How many pixels of a picture stand well apart from its most common colour.
int standingOut(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb common = std::max_element(counts.cbegin(), counts.cend()).key();
    int apart = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QRgb c = it.key();
        if (std::abs(qRed(c) - qRed(common)) + std::abs(qGreen(c) - qGreen(common)) + std::abs(qBlue(c) - qBlue(common)) > 96)
            apart += it.value();
    }
    return apart;
}

// Every way a widget moves ends with the widget painted in the window, as a repaint of it alone
// would draw it, and no effect left on it. The panel carries a button with a shadow (an effect of
// its own, inside the transition's), and the panel is grabbed on the way, as a leaving picture of
// it would be.
TEST_F(MotionTest, EveryTransitionEndsPaintedAndWithoutAnEffect)
{
    struct Case {
        const char* name;
        std::function<void(QWidget* panel)> start;
    };
    const Case cases[] = {
        {"a fade in", [](QWidget* panel) { enterWithMotion(panel, {.curve = Theme::Motion::quick()}); }},
        {"in from the bottom edge",
         [](QWidget* panel) { enterWithMotion(panel, {.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom}); }},
        {"grown from its centre",
         [](QWidget* panel) { enterWithMotion(panel, {.curve = Theme::Motion::present(), .fromScale = 0.95}); }},
        {"a fade on a timeline",
         [](QWidget* panel) {
             auto* fade = new MotionTimeline(0, panel);
             QObject::connect(fade, &MotionTimeline::valueChanged, panel, [panel](double v) { setDrawnLook(panel, v); });
             setDrawnLook(panel, 0);
             fade->animateTo(1, Theme::Motion::brief());
         }},
        {"a spring in size",
         [](QWidget* panel) {
             auto* spring = new MotionTimeline(0, panel);
             QObject::connect(spring, &MotionTimeline::valueChanged, panel,
                              [panel](double v) { setDrawnLook(panel, 1, 0.85 + 0.15 * v); });
             setDrawnLook(panel, 1, 0.85);
             spring->animateTo(1, Theme::Motion::sealSpring());
         }},
        {"a sibling leaving over it",
         [](QWidget* panel) {
             auto* over = new QWidget(panel->parentWidget());
             over->setGeometry(panel->geometry());
             over->setAutoFillBackground(true);
             over->show();
             leaveWithMotion(over, {.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom});
         }},
        {"a height that opens",
         [](QWidget* panel) { animateHeight(panel, 0, panel->height(), Theme::Motion::standard()); }},
        {"a glide into place",
         [](QWidget* panel) {
             const QPoint rest = panel->pos();
             panel->move(rest + QPoint(0, 120));
             (new WidgetGlide(panel))->glideTo(rest, Theme::Motion::present());
         }},
    };
    for (const bool reduce : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(reduce ? "under reduce motion" : "in motion");
        ThemeEnvironment::shared().setReduceMotion(reduce);
        const LogCapture messages;
        QWidget window;
        window.resize(360, 400);
        // Far from the window's corner: a picture of the button taken inside the panel's picture and
        // drawn again at the window's paint lands well away from the button.
        auto* panel = new QWidget(&window);
        panel->setGeometry(20, 140, 320, 120);
        auto* column = new QVBoxLayout(panel);
        auto* button = new SorvelButton(QStringLiteral("Show Answer"), SorvelPrimaryButtonStyle{}, panel);
        column->addWidget(button);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        c.start(panel);
        if (reduce) {
            // Nothing starts: the panel is at its rest at once, drawn by no effect.
            EXPECT_FALSE(panel->graphicsEffect());
            EXPECT_TRUE(window.findChildren<QWidget*>(QStringLiteral("motion.leaving")).isEmpty());
            EXPECT_FALSE(MotionTimeline::anyRunning());
        }
        for (int frame = 0; frame < 12; ++frame) {
            step(std::chrono::milliseconds(40));
            QCoreApplication::processEvents();
            (void)panel->grab();
        }
        step(std::chrono::seconds(2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        EXPECT_FALSE(panel->graphicsEffect());
        EXPECT_TRUE(window.findChildren<QWidget*>(QStringLiteral("motion.leaving")).isEmpty());
        EXPECT_EQ(panel->geometry(), QRect(20, 140, 320, 120));
        EXPECT_GE(standingOut(shownOnScreen(button, button->rect().adjusted(16, 12, -16, -12))), 3)
            << "the button's label is on screen";
        EXPECT_EQ(messages.everything(), QStringList{}) << "no painter warnings";
    }
}

} // namespace
} // namespace sorvel
