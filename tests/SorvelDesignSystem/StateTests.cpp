/*
 * Checks the widgets that show a state or frame a form: empty, loading and failed states, tiles,
 * field chrome, settings sections, progress bars and pulsing rings. Most tests build a widget,
 * show it at a known size and compare its geometry, texts or colours with values worked out from
 * that size or taken from the theme. Counters captured by the actions show how often a click or
 * key ran them. The colour scheme and the theme environment are shared, so a test that changes
 * them affects whatever reads them afterwards.
 */
#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace sorvel {
namespace {

using StateTest = testing::DesignSystemTest;
using testing::processEventsUntil;
namespace C = Theme::Colors;
using namespace std::chrono_literals;

TEST_F(StateTest, EmptyStateCentresItsBlockWithItsTextsAsOneElement)
{
    // The empty state takes the button in as a child of its content, as checked below, so the test
    // does not delete it.
    auto* action = new SorvelButton("Make cards", SorvelPrimaryButtonStyle{});
    SorvelEmptyState state("No cards yet", QString("Make some from a reading."), "doc.text", {action});
    state.resize(500, 700);
    state.show();
    // Places the block now instead of at the next layout event, so its geometry can be read on the
    // next line.
    state.layout()->activate();
    const QRect block = state.content()->geometry();
    EXPECT_GE(block.top(), 32);
    // The middle of a height of 700 is 350; 2 px are left for rounding.
    EXPECT_NEAR(block.center().y(), 350, 2);
    const QList<ThemedText*> texts = state.findChildren<ThemedText*>();
    ASSERT_EQ(texts.size(), 2);
    // The parent of the texts carries both in one accessible name, joined by a comma.
    EXPECT_EQ(texts[0]->parentWidget()->accessibleName(), QStringLiteral("No cards yet, Make some from a reading."));
    EXPECT_EQ(action->parentWidget(), state.content());

    SorvelEmptyState bare("Nothing here", std::nullopt, "doc.text");
    EXPECT_EQ(bare.findChildren<ThemedText*>().size(), 1);
    EXPECT_TRUE(bare.findChildren<QAbstractButton*>().isEmpty());
}

TEST_F(StateTest, FileChooserTileRunsItsActionOnceAndShowsTextsVerbatim)
{
    int chosen = 0;
    SorvelFileChooserTile tile("planLane.new", "Up to 200 pages", [&] { ++chosen; });
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->addWidget(&tile);
    page.resize(600, 300);
    page.show();
    column->activate();
    // The margins are read from the layout because their defaults depend on the style.
    EXPECT_EQ(tile.width(), 600 - column->contentsMargins().left() - column->contentsMargins().right());
    EXPECT_EQ(tile.text(), QStringLiteral("planLane.new"));
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(5, tile.height() / 2)); // the faint fill answers too
    EXPECT_EQ(chosen, 1);
    // The page is destroyed before the tile, being declared later, and a QWidget deletes its
    // children. The tile is on the stack, so it has to leave the page first.
    tile.setParent(nullptr);
}

TEST_F(StateTest, FieldChromeFollowsFocusAndSettingsSectionsGroupTheirContent)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* other = new QLineEdit;
    // The chrome wraps the field and goes into the layout in its place; it draws the fill, and the
    // field gives up its own frame.
    SorvelFieldStyle* chrome = sorvelFieldStyle(field);
    column->addWidget(chrome);
    column->addWidget(other);
    auto* plain = new QLabel("Remind me");
    auto* section = new SorvelSettingsSection("Reminders", std::nullopt, plain);
    auto* withEmptySubtitle = new SorvelSettingsSection("Goals", QString(), new QWidget);
    column->addWidget(section);
    column->addWidget(withEmptySubtitle);
    window.resize(400, 500);
    window.show();
    QApplication::setActiveWindow(&window);

    // The first field could already hold the focus once the window is active, so it is moved away
    // before the unfocused look is checked.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(chrome->isFocused());
    // The pixel 6 px in, at half height, lies in the padding before the text, so it shows the fill
    // alone: muted without focus, the plain surface with it.
    EXPECT_COLOR_NEAR(render(*chrome).pixelColor(6, chrome->height() / 2), C::surfaceMuted().current());
    field->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(chrome->isFocused());
    EXPECT_COLOR_NEAR(render(*chrome).pixelColor(6, chrome->height() / 2), C::surface().current());
    EXPECT_FALSE(field->hasFrame());

    // No subtitle makes no label, while one that is given but empty still makes a label with no
    // text.
    EXPECT_EQ(section->subtitle(), nullptr);
    ASSERT_NE(withEmptySubtitle->subtitle(), nullptr);
    EXPECT_EQ(withEmptySubtitle->subtitle()->text(), QString());
    // The section restyles the label it is given and sets it 16 px in from its own left edge.
    EXPECT_EQ(plain->font().pixelSize(), Theme::Typography::subheadline().font().pixelSize());
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), C::textPrimary().current());
    EXPECT_EQ(plain->mapTo(section, QPoint(0, 0)).x(), 16);
}

// A field turned off, one line or several, is drawn faded with its text secondary, in light and
// dark, so it never looks like one that takes typing; on, a text edit wears the same fill as a line.
TEST_F(StateTest, AFieldTurnedOffLooksOffInEitherScheme)
{
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark})
        for (const bool lines : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (scheme == Theme::ColorScheme::dark ? "dark " : "light ")
                                              << (lines ? "text edit" : "line"));
            setScheme(scheme);
            QWidget page;
            auto* column = new QVBoxLayout(&page);
            // The common base lets one set of checks serve both kinds of input.
            QWidget* input = nullptr;
            SorvelFieldStyle* chrome = nullptr;
            if (lines) {
                auto* edit = new QPlainTextEdit(QStringLiteral("Focus on mitosis"));
                edit->setFixedHeight(80);
                chrome = sorvelFieldStyle(edit);
                input = edit;
            } else {
                auto* field = new QLineEdit(QStringLiteral("Focus on mitosis"));
                chrome = sorvelFieldStyle(field);
                input = field;
            }
            column->addWidget(chrome);
            page.resize(320, 160);
            page.show();
            const QColor backdrop = C::background().current();
            // Worked out after show(), when the layout has given the chrome its height.
            const QPoint padding(6, chrome->height() / 2);
            const QImage on = render(*chrome, backdrop);
            // The expected colour is the fill laid over the backdrop, so the check also holds for
            // a fill that is partly transparent.
            EXPECT_COLOR_NEAR(on.pixelColor(padding), over(C::surfaceMuted().current(), backdrop));
            EXPECT_COLOR_NEAR(on.pixelColor(chrome->width() - 14, chrome->height() / 2), over(C::surfaceMuted().current(), backdrop))
                << "the field's own base shows through nowhere";
            input->setEnabled(false);
            const QImage off = render(*chrome, backdrop);
            // Any difference from the enabled fill will do; how far it fades is left open.
            EXPECT_NE(off.pixelColor(padding).rgb(), on.pixelColor(padding).rgb()) << "the fill is not faded";
            EXPECT_EQ(input->palette().color(QPalette::Disabled, QPalette::Text), C::textSecondary().current());
            // A click on the chrome of a field that is off goes nowhere (it once came back up for ever).
            QTest::mouseClick(chrome, Qt::LeftButton, {}, padding);
            EXPECT_FALSE(input->hasFocus());
        }
    // Puts the shared scheme back, so that what runs next does not start in dark.
    setScheme(Theme::ColorScheme::light);
}

// The width is the share times the track, kept within it: 0.5 of 200 is 100, while 1.7 would be
// 340 and stops at 200. NaN fails every comparison and can slip through an ordinary clamp, so it
// has a case of its own that must give 0.
TEST(ProgressBarTest, FillIsClampedToTheTrack)
{
    const std::pair<double, qreal> cases[] = {{0, 0}, {-0.3, 0}, {0.5, 100}, {1, 200}, {1.7, 200}, {std::nan(""), 0}};
    for (const auto& [value, width] : cases)
        EXPECT_EQ(SorvelProgressBar::fillWidth(value, 200), width) << value;
}

TEST_F(StateTest, GlanceTileRunsItsActionOnceFromAnywhereAndNamesItsButton)
{
    int opened = 0;
    SorvelGlanceTile tile("Today", "3 of 5", QString("45 min left"), SorvelGlanceProgress{0.6, SorvelProgressBar::Tone::mastery},
                          "plan.glance.today", [&] { ++opened; });
    tile.resize(220, 160);
    tile.show();
    EXPECT_EQ(tile.objectName(), QStringLiteral("plan.glance.today"));
    EXPECT_EQ(tile.expandButton()->objectName(), QStringLiteral("plan.glance.today.open"));
    EXPECT_EQ(tile.expandButton()->accessibleName(), QStringLiteral("Today"));
    EXPECT_EQ(tile.expandButton()->size(), QSize(44, 44));
    // This comes to 217. The final 1 is there because QRect::right() is the last pixel inside,
    // left + width - 1.
    EXPECT_EQ(tile.expandButton()->geometry().right(), 220 - 14 + 12 - 1);

    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(20, 150));
    EXPECT_EQ(opened, 1);
    // The count goes from 1 to 2, not 3: a click on the button must not be counted by the tile
    // around it as well.
    QTest::mouseClick(tile.expandButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 2);

    SorvelGlanceTile empty("Exam", "12 June", std::nullopt, std::nullopt, "", [] {});
    EXPECT_EQ(empty.expandButton()->objectName(), QStringLiteral(".open"));
    EXPECT_GE(empty.minimumHeight(), 108);
    auto* value = empty.findChild<SorvelGlanceValue*>();
    // Parts that are not given are not built at all, so the getters return null and callers must
    // check.
    EXPECT_EQ(value->progressBar(), nullptr);
    EXPECT_EQ(value->subText(), nullptr);
}

// From the keyboard the expand button opens the tile with Return, Enter or Space, once each.
TEST_F(StateTest, GlanceTileOpensFromItsExpandButtonByTheKeyboard)
{
    int opened = 0;
    SorvelGlanceTile tile("Study streak", "3 days", std::nullopt, std::nullopt, "dashboard.streak", [&] { ++opened; });
    tile.resize(220, 160);
    tile.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    tile.expandButton()->setFocus();
    // Qt tells the main Return key from the keypad's Enter, so both are sent.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(tile.expandButton(), key);
    // The action may run a moment after its key, so the count is awaited.
    EXPECT_TRUE(processEventsUntil([&] { return opened == 3; })) << opened;
}

TEST_F(StateTest, LoadStateOffersTryAgainOnlyWithARetry)
{
    int retried = 0;
    // The callback decides whether there is a button, not the phase: loading has one here, and the
    // failed state below, made without a callback, has none.
    SorvelLoadState loading(SorvelLoadState::Phase::loading("Loading PDF\u2026"), "exclamationmark.triangle.fill", [&] { ++retried; });
    ASSERT_NE(loading.retryButton(), nullptr);
    EXPECT_EQ(loading.retryButton()->text(), QStringLiteral("Try again"));
    EXPECT_NE(loading.findChild<ActivityIndicator*>(), nullptr);
    loading.show();
    QTest::mouseClick(loading.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retried, 1);

    SorvelLoadState failed(SorvelLoadState::Phase::failed("Could not load."), "exclamationmark.triangle.fill");
    EXPECT_EQ(failed.retryButton(), nullptr);
    auto* symbol = failed.findChild<SymbolView*>();
    ASSERT_NE(symbol, nullptr);
    // Compares the theme colour itself rather than its present value, so another colour that
    // happens to look the same does not pass.
    EXPECT_TRUE(symbol->color().isSameObject(C::danger()));
    EXPECT_EQ(failed.findChild<ThemedText*>()->text(), QStringLiteral("Could not load."));
}

TEST_F(StateTest, PulsingRingsRunOnTheThemeClock)
{
    // Time moves only through advance(), so the ring values are exact however slowly the test
    // runs. The clock is set before the view is made.
    auto clock = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(clock);
    SorvelLoadingView view;
    PulsingRingsIndicator* rings = view.rings();
    EXPECT_FALSE(rings->isAnimating()); // the first frame rests
    EXPECT_EQ(rings->ringNow(0).scale, 0.4);
    EXPECT_EQ(rings->ringNow(0).opacity, 0.9);
    view.show();
    EXPECT_TRUE(rings->isAnimating());

    // At 0.9 s ring 0 is partway through, grown and faded, while ring 2 has not yet started.
    clock->advance(900ms);
    const PulsingRingsIndicator::Ring first = rings->ringNow(0);
    EXPECT_GT(first.scale, 0.4);
    EXPECT_LT(first.scale, 1.0);
    EXPECT_LT(first.opacity, 0.9);
    EXPECT_EQ(rings->ringNow(2).scale, 0.4); // starts 1.2 s in
    // Now 2.7 s in all; ring 0 is back at its scale of 0.9 s, so 1.8 s holds a whole number of
    // cycles.
    clock->advance(1800ms);
    EXPECT_NEAR(rings->ringNow(0).scale, first.scale, 1e-9); // the cycle repeats

    // With reduced motion the rings stand at full size and differ only in opacity: 0.45, 0.33 and
    // 0.21.
    ThemeEnvironment::shared().setReduceMotion(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rings->ringNow(i).scale, 1.0);
        EXPECT_NEAR(rings->ringNow(i).opacity, 0.45 - 0.12 * i, 1e-9);
    }
}

} // namespace
} // namespace sorvel
