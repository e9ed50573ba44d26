/*
 * Checks where the floating support button rests, how it tells a tap from a drag, what a drop
 * stores and how the button is drawn. The fixture builds launchers on one shared view model,
 * preference store and parent widget, so a place stored by one launcher is picked up by the next.
 * Mouse input goes straight to the widget as synthetic events, and the outcome is read back from
 * the stored side and height fraction, the button's centres and a tap counter.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSettings/Support/SupportLauncherButton.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "support/QuietSupportRepository.h"
#include "support/TestSupport.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class SupportLauncherButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        area.resize(1000, 700);
    }

    std::unique_ptr<SupportLauncherButton> launcher(QSizeF size = {1000, 700}, qreal inset = 40)
    {
        return std::make_unique<SupportLauncherButton>(model, size, inset, [this] { ++taps; }, preferences, &area);
    }

    // A press at the bubble's centre, moved by each translation in turn, then released at the last.
    static void drag(QWidget* button, const QList<QPointF>& moves)
    {
        const QPointF local = QRectF(button->rect()).center();
        const QPointF start = button->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(button, &press);
        QPointF last = start;
        for (const QPointF& move : moves) {
            // Each translation counts from the press, not from the previous move: {10, 0} followed
            // by {-472, 0} ends 472 to the left, not 462. Only the global position changes, the
            // local one stays at the centre.
            last = start + move;
            QMouseEvent event(QEvent::MouseMove, local, last, Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(button, &event);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, local, last, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(button, &release);
    }

    // Declared before the store, whose initialiser needs its path. Members are destroyed in
    // reverse order, so the fixture lets go of the store before the directory is removed.
    QTemporaryDir directory;
    std::shared_ptr<UserDefaultsStore> preferences =
        std::make_shared<UserDefaultsStore>(PreferencesFile::open(directory.filePath("prefs.json")));
    SupportViewModel model{std::make_shared<QuietSupportRepository>(), 60s, 3s, std::make_shared<ManualClock>()};
    QWidget area;
    int taps = 0;
};

} // namespace

TEST_F(SupportLauncherButtonTest, RestsOnItsStoredSideClearOfTheBottomInset)
{
    struct Case {
        std::optional<QString> side;
        std::optional<double> fraction;
        QSizeF size;
        qreal inset;
        QPointF centre;
    };
    // The numbers fit a bubble of radius 16 with a margin of 12: x lies 28 from its side, and the
    // lowest y is height - max(12, inset) - 16, so 644 for an inset of 40 and 672 for 5. An
    // unknown side counts as right, a fraction of -3 is raised to the top limit of 28, and in a 20
    // x 30 area the lower limits 16 and 28 win.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, {1000, 700}, 40, {972, 644}},
        {std::nullopt, std::nullopt, {1000, 700}, 5, {972, 672}},
        {"left", 0.5, {1000, 700}, 40, {28, 350}},
        {"middle", 0.5, {400, 700}, 40, {372, 350}},
        {"left", -3.0, {1000, 700}, 40, {28, 28}},
        {"right", 0.0, {20, 30}, 40, {16, 28}},
    };
    for (const Case& c : cases) {
        preferences->setString(PreferenceKey{SupportLauncherButton::dockSideKey()}, c.side);
        // With no fraction the key has to be absent, since that is what selects the lowest place.
        if (c.fraction)
            preferences->setNumber(PreferenceKey{SupportLauncherButton::dockTopPercentKey()}, *c.fraction);
        else
            preferences->remove(PreferenceKey{SupportLauncherButton::dockTopPercentKey()});
        auto button = launcher(c.size, c.inset);
        EXPECT_EQ(button->restingCentre(), c.centre) << c.side.value_or("-").toStdString() << " " << c.inset;
        // Goes through QRectF because QRect::center() rounds to a whole pixel, which is half a
        // pixel off for an even width.
        EXPECT_EQ(QRectF(button->geometry()).center(), c.centre);
    }
}

TEST_F(SupportLauncherButtonTest, APressThatHardlyMovesIsATapAndALongerOneADrag)
{
    auto button = launcher();
    // A distance of 6 is still a tap, while the 6.5 further down is already a drag.
    drag(button.get(), {{3, 0}, {6, 0}});
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(preferences->string(PreferenceKey{SupportLauncherButton::dockSideKey()}).has_value()) << "a tap stores nothing";
    EXPECT_EQ(button->displayedCentre(), QPointF(972, 644));

    drag(button.get(), {{6.5, 0}, {0, 0}});
    EXPECT_EQ(taps, 1) << "once a drag, always a drag, even back at the start";
    // Dropped at x = 972, right of the middle at 500, so the side is written although the bubble
    // ends where it began.
    EXPECT_EQ(preferences->string(PreferenceKey{SupportLauncherButton::dockSideKey()}), QStringLiteral("right"));
    EXPECT_FALSE(button->isDragging());
}

TEST_F(SupportLauncherButtonTest, ADropPicksTheNearerSideAndAClampedHeight)
{
    struct Case {
        QPointF translation; // from the first resting place, 972 x 644 in 1000 x 700
        QString side;
        double fraction;
    };
    // From x = 972, a move of -472 lands on 500, which still counts as right, and -473 lands on
    // 499. The height is cut to 28 to 644 before it is divided by 700.
    const QList<Case> cases{
        {{-472, 0}, "right", 644.0 / 700}, // exactly at the middle
        {{-473, -5000}, "left", 28.0 / 700},
        {{0, 5000}, "right", 644.0 / 700},
    };
    for (const Case& c : cases) {
        // Without clearing both keys the next launcher would start from the previous drop, and the
        // translations assume the first resting place.
        preferences->remove(PreferenceKey{SupportLauncherButton::dockSideKey()});
        preferences->remove(PreferenceKey{SupportLauncherButton::dockTopPercentKey()});
        auto button = launcher();
        drag(button.get(), {QPointF(10, 0), c.translation});
        EXPECT_EQ(preferences->string(PreferenceKey{SupportLauncherButton::dockSideKey()}), c.side) << c.translation.x();
        EXPECT_DOUBLE_EQ(preferences->number(PreferenceKey{SupportLauncherButton::dockTopPercentKey()}).value_or(-1), c.fraction);
    }

    // While dragging the bubble may touch the side edges but keeps the vertical margins.
    auto button = launcher();
    // The events are sent by hand because drag() also releases, and the dragging state has to be
    // read before that.
    const QPointF local = QRectF(button->rect()).center();
    const QPointF start = button->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, start, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(button.get(), &press);
    QMouseEvent move(QEvent::MouseMove, local, start + QPointF(500, 500), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(button.get(), &move);
    EXPECT_TRUE(button->isDragging());
    // 972 + 500 is cut to 984, which leaves just the radius of 16 to the edge, and 644 + 500 is
    // cut back to 644.
    EXPECT_EQ(button->displayedCentre(), QPointF(984, 644));
}

TEST_F(SupportLauncherButtonTest, ADropInAnEmptyAreaStoresNothingAndHostsShareThePlace)
{
    {
        auto button = launcher({0, 700}, 40);
        drag(button.get(), {{-200, -200}});
        EXPECT_FALSE(preferences->string(PreferenceKey{SupportLauncherButton::dockSideKey()}).has_value());
    }
    auto first = launcher();
    drag(first.get(), {{-900, -300}});
    // The first drop lands at 72 x 344, so on the left at 344 / 700. The height is shared as a
    // fraction: in 600 it gives about 294.9, within this area's own limits.
    auto second = launcher({800, 600}, 12);
    EXPECT_EQ(second->restingCentre().x(), 28);
    EXPECT_DOUBLE_EQ(second->restingCentre().y(), 600 * first->restingCentre().y() / 700);
}

TEST_F(SupportLauncherButtonTest, CountsAsAHostWhileShownAndDrawsTheBadge)
{
    // A child widget only becomes visible once its parent is shown, so without this the host count
    // would stay at zero.
    area.show();
    auto button = launcher();
    EXPECT_EQ(model.hostCount(), 0);
    button->show();
    EXPECT_EQ(model.hostCount(), 1);
    button->hide();
    EXPECT_EQ(model.hostCount(), 0);
    button->show();
    // When ~QWidget hides a visible widget, overrides of derived classes no longer run, so
    // destruction has to give up the host separately from hide().
    button.reset();
    EXPECT_EQ(model.hostCount(), 0) << "destroyed while shown";

    button = launcher();
    button->show();
    EXPECT_EQ(button->badgeText(), std::nullopt);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Support chat"));
    EXPECT_FALSE(button->accessibleDescription().isEmpty());
    button->setFocus();
    QTest::keyClick(button.get(), Qt::Key_Space);
    EXPECT_EQ(taps, 1);
}

// The bubble carries its speech-bubble symbol in the colour on the tint, at the size of a glyph of
// its font: the theme's fonts have no point size, and a size taken from it drew nothing.
TEST_F(SupportLauncherButtonTest, DrawsItsSymbolOnTheBubble)
{
    area.show();
    auto button = launcher();
    button->show();
    const QImage image = button->grab().toImage();
    const QColor mark = Theme::Colors::onTint().current();
    const QPoint centre = button->rect().center();
    int marked = 0;
    for (int y = centre.y() - 8; y <= centre.y() + 8; ++y)
        for (int x = centre.x() - 8; x <= centre.x() + 8; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison binds more loosely than the sums, so each pixel adds 1 if its three
            // channel differences total at most 30, else 0. The window holds 17 x 17 = 289 pixels.
            marked += std::abs(pixel.red() - mark.red()) + std::abs(pixel.green() - mark.green()) +
                          std::abs(pixel.blue() - mark.blue()) <= 30;
        }
    EXPECT_GT(marked, 40) << "the symbol's pixels at the bubble's centre";
}
