/*
 * Pins the theme layer to concrete values: colour tokens as hex or CSS text, fonts as face names
 * and pixel sizes, and styles, shadows and icons as rendered pixels. Pure lookups are plain tests,
 * while those that switch the scheme, the text size or the application's style mostly run on the
 * DesignSystemTest fixture. That state is shared across the process through AppearanceSetting,
 * ThemeEnvironment and QApplication, so what a test switches has to be in place before it builds
 * or renders a widget. Pixel tests either sample spots chosen to miss text and glyphs, or compare
 * a whole image with the one Qt itself produces.
 */
#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemePalette.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QDateEdit>
#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>

namespace sorvel {
namespace {

using testing::DesignSystemTest;
using Theme::ColorScheme;
namespace C = Theme::Colors;

// Gives a token as one comparable string, "RRGGBB@opacity". QColor::name() yields "#rrggbb", so
// the first character is dropped and the rest put in capitals. The opacity is printed in its
// shortest form, so a full one reads "@1" and not "@1.0".
QString hexOf(const ThemeColor& color, ColorScheme scheme)
{
    const ThemeColor::Components c = color.resolvedComponents(scheme);
    return QColor::fromRgbF(c.red, c.green, c.blue).name().mid(1).toUpper() + QStringLiteral("@") + QString::number(c.opacity);
}

TEST(ThemeColorsTest, TokensResolveToTheirVariantForEachScheme)
{
    // The rows cover the ways a token can vary: colour and opacity both change with the scheme
    // (surfaceGlass), only the colour changes (accentSoft stays at 0.22), or nothing does
    // (success, maskFill).
    const struct {
        const ThemeColor& token;
        const char* light;
        const char* dark;
    } cases[] = {
        {C::surfaceGlass(), "FFFFFF@0.7", "22243A@0.6"},
        {C::hoverOverlay(), "1A1B2E@0.06", "F1EFFF@0.08"},
        {C::accent(), "B23E30@1", "FF7A6B@1"},
        {C::accentSoft(), "B23E30@0.22", "FF7A6B@0.22"},
        {C::backgroundTranslucent(), "F5F3FF@0.86", "1A1B2E@0.86"},
        {C::success(), "10B981@1", "10B981@1"},
        {C::warning(), "F59E0B@1", "F59E0B@1"},
        {C::info(), "0EA5E9@1", "0EA5E9@1"},
        {C::dangerInk(), "3F0211@1", "3F0211@1"},
        {C::inkFixed(), "1A1B2E@1", "1A1B2E@1"},
        {C::masteryLevel0(), "E2DDF5@1", "3F4266@1"},
        {C::masteryLevel4(), "3D2F8C@1", "D4CBFF@1"},
        {Theme::Annotations::maskFill(), "F0EEFC@0.9", "F0EEFC@0.9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(c.token, ColorScheme::light), QString::fromLatin1(c.light));
        EXPECT_EQ(hexOf(c.token, ColorScheme::dark), QString::fromLatin1(c.dark));
    }
}

TEST(ThemeColorsTest, AliasesAreTheSameColourObjectWhicheverIsReadFirst)
{
    // Sameness here is identity, not an equal value: two tokens that merely resolve to the same
    // hex would not pass. An alias therefore has to hand out the very object of the token it
    // stands for.
    EXPECT_TRUE(C::placeholder().isSameObject(C::textSecondary()));
    EXPECT_TRUE(C::onTint().isSameObject(C::onAccent()));
    EXPECT_TRUE(C::destructive().isSameObject(C::danger()));
    EXPECT_TRUE(C::selection().isSameObject(C::accent()));
    EXPECT_FALSE(C::divider().isSameObject(C::surface()));
    // Bits above the low 24 are dropped: 0xAB123456 reads as 123456, and the AB does not turn into
    // an opacity. Opacity is a separate argument of fromHex.
    EXPECT_EQ(hexOf(ThemeColor::fromHex(0xAB123456), ColorScheme::light), hexOf(ThemeColor::fromHex(0x123456), ColorScheme::light));
}

TEST(ThemeColorsTest, MasteryStepsCompareStrictly)
{
    // A bound belongs to the step above it: 0.59 is still level 2 while 0.6 is level 3, and 0.8 is
    // already level 4. Fractions outside 0 to 1 land on the end steps. NaN compares false with any
    // bound, so the level 4 expected for it fits a run of "less than" tests that falls through to
    // the last step; tests written the other way round would leave it at level 0.
    const struct {
        double fraction;
        const ThemeColor& step;
    } cases[] = {{-0.5, C::masteryLevel0()}, {0.0, C::masteryLevel0()}, {0.2, C::masteryLevel1()}, {0.59, C::masteryLevel2()},
                 {0.6, C::masteryLevel3()},  {0.8, C::masteryLevel4()},  {1.0, C::masteryLevel4()}, {3.0, C::masteryLevel4()},
                 {std::nan(""), C::masteryLevel4()}};
    for (const auto& c : cases)
        EXPECT_TRUE(C::mastery(c.fraction).isSameObject(c.step)) << c.fraction;
    EXPECT_EQ(C::tintOpacity(ColorScheme::dark), 0.16);
    EXPECT_EQ(C::tintOpacity(ColorScheme::light), 0.12);
}

TEST(ThemeColorsTest, WebPaletteWritesCssColours)
{
    // Channels are written in decimal and a whole opacity keeps its ".0", unlike in hexOf: FF7A6B
    // at full opacity would end in "107,1.0". In light, accentTint is 217,79,63 (D94F3F), which is
    // not the light accent B23E30, so the tint cannot be derived from accent() by changing the
    // opacity alone.
    const struct {
        ThemeColor color;
        ColorScheme scheme;
        const char* css;
    } cases[] = {
        {C::accentSoft(), ColorScheme::dark, "rgba(255,122,107,0.22)"},
        {C::accentTint(), ColorScheme::dark, "rgba(255,122,107,0.12)"},
        {C::accentTint(), ColorScheme::light, "rgba(217,79,63,0.09)"},
        {C::black(), ColorScheme::light, "rgba(0,0,0,1.0)"},
        {C::white(), ColorScheme::dark, "rgba(255,255,255,1.0)"},
        {ThemeColor::fromHex(0x808080, 0.5), ColorScheme::light, "rgba(128,128,128,0.5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Theme::WebPalette::rgba(c.color, c.scheme), QString::fromLatin1(c.css));
}

TEST_F(DesignSystemTest, TheSchemeInForceFollowsTheSettingElseTheDesktop)
{
    // The setting has to be "system" first, since only then does the desktop's scheme decide what
    // current() returns.
    AppearanceSetting::shared().setAppearance(Theme::Appearance::system);
    ThemeEnvironment::shared().setSystemColorScheme(ColorScheme::dark);
    EXPECT_EQ(C::surface().current(), C::surface().resolve(ColorScheme::dark));
    // The desktop still reports dark at this point, so the light result shows that an explicit
    // setting wins over it.
    AppearanceSetting::shared().setAppearance(Theme::Appearance::light);
    EXPECT_EQ(C::surface().current(), C::surface().resolve(ColorScheme::light));
}

// A symbol takes its side from its font unless its caller gives it one (the dashboard's done mark
// in a 44-point target): a change of appearance kept neither apart and shrank the given ones.
TEST_F(DesignSystemTest, ASymbolKeepsTheSizeItsCallerGaveItThroughAChangeOfAppearance)
{
    using namespace Theme::Typography;
    // The font is passed as a function, so a view can ask for it again after a change instead of
    // keeping the one it was built with.
    const auto footnote = [] { return font(TextStyle::footnote, Design::default_, Weight::bold); };
    SymbolView followed(QStringLiteral("checkmark"), footnote, C::accentText());
    SymbolView given(QStringLiteral("checkmark"), footnote, C::accentText());
    given.setFixedSize(44, 44);
    // A symbol that follows its font is a square of 1.15 times the pixel size, rounded: a 13-pixel
    // font would give 14.95, so 15.
    const int side = int(std::lround(footnote().pixelSize() * 1.15));
    // Going through dark and then light makes at least one of the two a real change, whichever
    // scheme was in force before.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        setScheme(scheme);
        EXPECT_EQ(followed.size(), QSize(side, side));
        EXPECT_EQ(given.size(), QSize(44, 44));
    }
}

// Works in two stages: first the palette built for a scheme is compared role by role with the
// tokens, with no application state involved, then the theme is applied to the application and the
// scheme switched under a living widget.
TEST_F(DesignSystemTest, PlainQtWidgetsPaintWithTheTokensOfTheSchemeInForce)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = Theme::palette(scheme);
        // The table keeps addresses, so these accessors must return references to lasting objects;
        // one that returned a colour by value would not compile here.
        const std::pair<QPalette::ColorRole, const ThemeColor*> roles[] = {
            {QPalette::Window, &C::background()}, {QPalette::WindowText, &C::textPrimary()},
            {QPalette::Base, &C::surface()},      {QPalette::Text, &C::textPrimary()},
            {QPalette::Button, &C::surface()},    {QPalette::ButtonText, &C::textPrimary()},
            {QPalette::PlaceholderText, &C::placeholder()}, {QPalette::Highlight, &C::tint()},
        };
        for (const auto& [role, token] : roles)
            EXPECT_EQ(palette.color(role), token->resolve(scheme)) << int(role) << (scheme == ColorScheme::dark ? " dark" : " light");
    }

    // From here on the environment drives QApplication's palette and font, which is what lets the
    // scheme and text size changes below reach plain widgets.
    ThemeEnvironment::shared().applyToApplication();
    setScheme(ColorScheme::dark);
    // Created while dark is in force and given no palette of its own, so its colours can only come
    // from the application.
    QPushButton chip("+ Focus"); // a plain button keeps its text readable on its own fill
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), C::background().resolve(ColorScheme::dark));
    EXPECT_EQ(chip.palette().color(QPalette::Button), C::surface().resolve(ColorScheme::dark));
    EXPECT_EQ(chip.palette().color(QPalette::ButtonText), C::textPrimary().resolve(ColorScheme::dark));
    setScheme(ColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), C::textPrimary().resolve(ColorScheme::light));
    EXPECT_EQ(ThemeEnvironment::shared().desktopPaletteScheme(), ColorScheme::light)
        << "the desktop's palette as read before the theme replaced it";

    // Plain widgets take the app font at the footnote size, which follows the text size.
    using Theme::Typography::TextStyle;
    EXPECT_EQ(QApplication::font(), Theme::Typography::font(TextStyle::footnote));
    // A line edit built on the spot shows that a new widget starts with the application font too,
    // with no font class of its own set by the style.
    EXPECT_EQ(QLineEdit().font(), Theme::Typography::font(TextStyle::footnote));
    // The text size belongs to the shared environment, so it is kept here and put back at the end.
    // Only EXPECT checks stand in between; an ASSERT would return early and leave the large size
    // to later tests.
    const TextSize textSize = ThemeEnvironment::shared().textSize();
    const qreal height = QFontMetricsF(QApplication::font()).height();
    ThemeEnvironment::shared().setTextSize(TextSize::xxxLarge);
    // Both sides are worked out at the new size, so equality shows that the application font was
    // refreshed but not that it grew. The height comparison after it shows the growth.
    EXPECT_EQ(QApplication::font(), Theme::Typography::font(TextStyle::footnote));
    EXPECT_GT(QFontMetricsF(QApplication::font()).height(), height);
    ThemeEnvironment::shared().setTextSize(textSize);
}

TEST(TypographyTest, FaceNamesAndSizesFollowTheBuilderRule)
{
    using namespace Theme::Typography;
    // Designs other than monospaced share Manrope, and weights without a face of their own go to a
    // neighbour: heavy and black become Bold, light becomes Regular.
    const struct {
        Design design;
        Weight weight;
        const char* face;
    } cases[] = {{Design::monospaced, Weight::bold, "JetBrainsMono-Bold"}, {Design::serif, Weight::heavy, "Manrope-Bold"},
                 {Design::default_, Weight::black, "Manrope-Bold"},       {Design::default_, Weight::light, "Manrope-Regular"},
                 {Design::rounded, Weight::medium, "Manrope-Medium"},     {Design::monospaced, Weight::semibold, "JetBrainsMono-SemiBold"}};
    for (const auto& c : cases)
        EXPECT_EQ(faceName(c.design, c.weight), QString::fromLatin1(c.face));
    EXPECT_EQ(sizeFor(TextStyle::caption2), 11);
    EXPECT_EQ(sizeFor(TextStyle::largeTitle), 34);
    // A value that is no enumerator gets 17, the size of body text, instead of failing.
    EXPECT_EQ(sizeFor(TextStyle(99)), 17);
}

TEST_F(DesignSystemTest, FontsAreTheApplicationFacesAtPixelSizesThatScale)
{
    using namespace Theme::Typography;
    const QFont bold = font(TextStyle::body, Design::monospaced, Weight::bold);
    EXPECT_EQ(bold.pixelSize(), 17);
    // QFontInfo describes the font actually matched, not the one asked for, so a face that failed
    // to register would show up here as the family Qt put in its place.
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("JetBrains Mono"));
    EXPECT_EQ(QFontInfo(bold).weight(), int(QFont::Bold));
    EXPECT_EQ(QFontInfo(hero().font()).family(), QStringLiteral("Manrope"));
    EXPECT_EQ(registeredFaces(), faceNames());

    ThemeEnvironment::shared().setTextSize(TextSize::accessibility1);
    EXPECT_EQ(body().font().pixelSize(), 28);
    // Other styles grow by the ratio of body text, here 28 / 17: caption2 goes from 11 to 18.1,
    // which rounds to 18.
    EXPECT_EQ(caption2().font().pixelSize(), std::lround(11 * 28 / 17.0));
}

TEST(TypographyTest, WebFontFacesSkipMissingFiles)
{
    using namespace Theme::Typography;
    // Three real font files are copied into a directory of their own, so the remaining faces are
    // absent from it and have to be left out of the CSS.
    QTemporaryDir dir;
    for (const char* face : {"Manrope-Regular", "Manrope-Bold", "JetBrainsMono-Regular"})
        ASSERT_TRUE(QFile::copy(fontFile(face, fontDirectories()), QDir(dir.path()).filePath(QString::fromLatin1(face) + ".ttf")));
    const QStringList rules = buildWebFontFaceCSS({dir.path()}).split('\n');
    // One rule per line, with no trailing line break, or the split would give a fourth, empty
    // entry. The check is an ASSERT because the lines below index the three rules.
    ASSERT_EQ(rules.size(), 3);
    EXPECT_TRUE(rules[0].startsWith("@font-face{font-family:'Manrope';font-weight:400;src:url(data:font/ttf;base64,AAEAAA"));
    EXPECT_TRUE(rules[1].startsWith("@font-face{font-family:'Manrope';font-weight:700;"));
    EXPECT_TRUE(rules[2].startsWith("@font-face{font-family:'JetBrains Mono';font-weight:400;"));
    EXPECT_TRUE(rules[2].endsWith(") format('truetype');}"));
    // A directory that does not exist gives an empty text, not an error.
    EXPECT_EQ(buildWebFontFaceCSS({QDir(dir.path()).filePath("none")}), QString());
}

// A calendar's month arrows are the design system's chevrons, and one turned off (the last month
// that may be picked) is drawn faded, as every control that is off.
TEST_F(DesignSystemTest, TheApplicationStylesCalendarArrowsAreDrawnFadedWhenOff)
{
    ApplicationStyle style;
    QCalendarWidget calendar;
    for (const auto arrow : {QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight}) {
        const QIcon icon = style.standardIcon(arrow, nullptr, &calendar);
        const QImage on = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
        const QImage off = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
        // Counts the pixels the enabled arrow touches and, among them, those strictly more
        // transparent in the disabled one. The two counts must match, so a single pixel left at
        // its strength fails. The disabled image is read at the enabled one's coordinates, which
        // requires both pixmaps to have the same size.
        int drawn = 0;
        int fainter = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                if (on.pixelColor(x, y).alpha() > 0) {
                    ++drawn;
                    fainter += off.pixelColor(x, y).alpha() < on.pixelColor(x, y).alpha();
                }
        // Without this, an icon that drew nothing would pass the next check as 0 == 0.
        EXPECT_GT(drawn, 0) << arrow;
        EXPECT_EQ(fainter, drawn) << arrow << ": the arrow turned off is drawn as on";
    }
}

// Compares the style with its own base style, first by asking both for the same icons, then
// through a real menu bar that is too narrow for its menus.
TEST_F(DesignSystemTest, TheApplicationStyleDrawsTheOverflowChevronsAsItsBaseStyleDoes)
{
    ApplicationStyle style;
    QStyle* base = style.baseStyle();
    // Icons have no comparison of their contents, so both are rendered at one fixed size and
    // compared as images.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };
    for (const auto pixmap : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon deferred = style.standardIcon(pixmap, &option);
            // The icon must already count as non-null before anything is drawn from it.
            EXPECT_FALSE(deferred.isNull());
            const QImage expected = image(base->standardIcon(pixmap, &option));
            // Two null images compare equal, so the base style's picture has to exist for the next
            // check to mean anything.
            ASSERT_FALSE(expected.isNull());
            EXPECT_EQ(image(deferred), expected) << pixmap << " " << direction;
            EXPECT_EQ(deferred.actualSize(QSize(16, 16)), base->standardIcon(pixmap, &option).actualSize(QSize(16, 16)));
        }
    }
    // Other icons are the base style's own.
    EXPECT_EQ(image(style.standardIcon(QStyle::SP_TitleBarCloseButton)), image(base->standardIcon(QStyle::SP_TitleBarCloseButton)));

    // A menu bar made under the style as the application's still shows the chevron when it overflows.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    {
        // The inner block destroys the menu bar before the style it was polished with is replaced.
        QMenuBar bar;
        // Twelve menus cannot fit in a bar 120 pixels wide, so some of them must move behind the
        // extension button.
        for (int i = 0; i < 12; ++i)
            bar.addMenu(QStringLiteral("Menu %1").arg(i));
        bar.resize(120, 30);
        bar.show();
        // Lets the events posted by show() and resize() run, so the bar has laid out its menus
        // before the button is examined.
        QCoreApplication::processEvents();
        // This is the object name Qt gives the button internally; the menu bar offers no public
        // accessor for it.
        auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        ASSERT_NE(extension, nullptr);
        EXPECT_TRUE(extension->isVisible());
        EXPECT_EQ(image(extension->icon()), image(qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->standardIcon(
                                                    QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, extension)));
    }
    QApplication::setStyle(previous);
}

// The stock widgets that still show take the tokens in light and dark: a checked box is filled in
// the accent, a scroll bar's thumb stands out of its track, a plain line edit is a filled field, a
// dialog in a window of its own draws its edge, a dialog's default button is the accent.
// A menu shows its edge in either appearance, so one opened over a sheet's surface stands apart.
TEST_F(DesignSystemTest, AMenuDrawsItsEdge)
{
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    // A guard puts the style back on whichever path leaves the test, after the widgets made in the
    // loop are gone.
    const auto restore = qScopeGuard([&] { QApplication::setStyle(previous); });
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        setScheme(scheme);
        // The scheme is what current() reads in the expectations, the application palette is what
        // widgets inherit, so both have to be set to the same scheme before the menu is built.
        QApplication::setPalette(Theme::palette(scheme));
        QMenu menu;
        menu.addAction(QStringLiteral("Resume"));
        menu.adjustSize();
        const QImage drawn = menu.grab().toImage();
        // Samples the outermost column halfway down, which is border and stays clear of the
        // corners.
        EXPECT_COLOR_NEAR(drawn.pixelColor(0, drawn.height() / 2), Theme::Colors::borderStrong().current())
            << (scheme == Theme::ColorScheme::dark ? "dark" : "light");
    }
}

// Each block builds a stock widget after the scheme and palette are set, renders it, and samples a
// few pixels where plain fill or edge is expected, away from labels and glyphs. Moving or resizing
// a widget here means choosing its sample points again.
TEST_F(DesignSystemTest, TheApplicationStyleDrawsStockWidgetsInTheTokens)
{
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    const auto restore = qScopeGuard([&] { QApplication::setStyle(previous); });
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        SCOPED_TRACE(scheme == Theme::ColorScheme::dark ? "dark" : "light");
        setScheme(scheme);
        QApplication::setPalette(Theme::palette(scheme));
        namespace C = Theme::Colors;

        QCheckBox box(QStringLiteral("Daily reminders"));
        box.setChecked(true);
        box.adjustSize();
        QStyleOptionButton indicator;
        indicator.initFrom(&box);
        const QRect mark = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &indicator, &box);
        EXPECT_EQ(mark.size(), QSize(18, 18));
        // Three pixels below the top of the 18-pixel box is past its edge but still above the
        // middle, where the check mark sits.
        EXPECT_COLOR_NEAR(render(box).pixelColor(mark.center().x(), mark.top() + 3), C::tint().current());

        QScrollBar bar(Qt::Vertical);
        // The value stays at 0, so the thumb lies at the top and covers about 200 / (1000 + 200)
        // of the length, roughly 50 of 300 pixels. That puts y = 20 on the thumb and y = 280 on
        // bare track; x = 6 is the middle of the 12-pixel width.
        bar.setRange(0, 1000);
        bar.setPageStep(200);
        bar.resize(bar.sizeHint().width(), 300);
        EXPECT_EQ(bar.width(), 12);
        const QImage shownBar = render(bar, C::background().current());
        const QColor thumb = shownBar.pixelColor(6, 20);
        const QColor track = shownBar.pixelColor(6, 280);
        // The absolute difference lets the thumb be darker than its track in one scheme and
        // lighter in the other. Lightness runs from 0 to 255.
        EXPECT_GT(std::abs(thumb.lightness() - track.lightness()), 40) << "the thumb stands out of the track";

        QLineEdit search;
        search.resize(200, search.sizeHint().height());
        // The field is empty, so its middle, just below the top edge, shows only the fill.
        EXPECT_COLOR_NEAR(render(search).pixelColor(100, 3), C::surfaceMuted().current());

        // A date field with its calendar is one field, its arrow inside the fill: no box of its own.
        QDateEdit date(QDate(2027, 1, 1));
        date.setCalendarPopup(true);
        date.resize(240, std::max(date.sizeHint().height(), 40));
        QStyleOptionComboBox dropDown;
        // initFrom() fills only what the options have in common, such as state, rectangle and
        // palette; the combo box's own frame flag is set by hand so that the arrow's rectangle is
        // worked out for a framed field.
        dropDown.initFrom(&date);
        dropDown.frame = true;
        const QRect arrow = date.style()->subControlRect(QStyle::CC_ComboBox, &dropDown, QStyle::SC_ComboBoxArrow, &date);
        const QImage shownDate = render(date, C::background().current());
        // The points lie just inside the left, top and bottom of the arrow's area, where a
        // separate button would show its border or fill, and they avoid the centre, where the
        // arrow itself is drawn.
        for (const QPoint at : {QPoint(arrow.left() + 1, date.height() / 2), QPoint(arrow.center().x(), arrow.top() + 3),
                                QPoint(arrow.center().x(), arrow.bottom() - 3)})
            EXPECT_COLOR_NEAR(shownDate.pixelColor(at), C::surfaceMuted().current()) << at.x() << "," << at.y();

        // Today stands out of the other days of a calendar.
        QCalendarWidget calendar;
        // Polishing normally waits until a widget is first shown. This calendar never is, so it is
        // forced before the date formats are read.
        calendar.ensurePolished();
        const QTextCharFormat today = calendar.dateTextFormat(QDate::currentDate());
        EXPECT_EQ(today.fontWeight(), QFont::Bold);
        EXPECT_COLOR_NEAR(today.foreground().color(), C::accentText().current());
        // Tomorrow guards against a style that simply makes the days bold throughout.
        EXPECT_NE(calendar.dateTextFormat(QDate::currentDate().addDays(1)).fontWeight(), QFont::Bold);

        QDialog dialog;
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        ok->move(40, 40);
        dialog.resize(200, 120);
        dialog.show();
        const QImage shownDialog = dialog.grab().toImage();
        // Three places in a 200 by 120 window: the middle of the top edge for the border, a spot
        // near the lower right corner for the plain background, and a point 4 pixels inside the
        // button, left of its centred label, for the accent fill.
        EXPECT_COLOR_NEAR(shownDialog.pixelColor(100, 0), C::borderStrong().current());
        EXPECT_COLOR_NEAR(shownDialog.pixelColor(180, 100), C::background().current());
        EXPECT_COLOR_NEAR(shownDialog.pixelColor(ok->geometry().left() + 4, ok->geometry().center().y()), C::tint().current());
    }
}

TEST(ElevationTest, ShadowsAndGradientsFollowTheAppearance)
{
    using namespace Theme;
    EXPECT_EQ(hexOf(Elevation::low().color, ColorScheme::light), "1A1B2E@0.08");
    // Only the colour changes with the scheme, from ink to black; the opacity stays at 0.08.
    EXPECT_EQ(hexOf(Elevation::low().color, ColorScheme::dark), "000000@0.08");
    EXPECT_EQ(Elevation::low().radius, 6);
    EXPECT_EQ(Elevation::low().y, 2);
    EXPECT_EQ(hexOf(Elevation::accentGlow().color, ColorScheme::dark), "FF7A6B@0.25");
    EXPECT_EQ(hexOf(Elevation::accentGlow().color, ColorScheme::light), "B23E30@0.25");

    const QRectF box(0, 0, 200, 100);
    const QGradientStops sheen = Gradients::surfaceSheen().resolve(box, ColorScheme::dark, Qt::LeftToRight).stops();
    ASSERT_EQ(sheen.size(), 3);
    EXPECT_EQ(sheen[1].first, 0.5);
    // The tolerance just covers an opacity rounded to 8 bits, where the error is at most half of
    // 1/255, about 0.00196. The expected value is 0.084.
    EXPECT_NEAR(sheen[2].second.alphaF(), 0.12 * 0.7, 0.002);
    EXPECT_EQ(Gradients::surfaceFade().resolve(box, ColorScheme::light, Qt::LeftToRight).stops().size(), 2);
    const QLinearGradient rtl = Gradients::accent().resolve(box, ColorScheme::light, Qt::RightToLeft);
    // The gradient runs from the leading to the trailing edge at half the height, so right to left
    // it starts at x = 200 and ends at 0.
    EXPECT_EQ(rtl.start(), QPointF(200, 50));
    EXPECT_EQ(rtl.finalStop(), QPointF(0, 50));
}

// Qt's own drop shadow of `shape`, cut out as castShadow gives it: the effect drawn on a scene,
// the shape set far enough aside that its shadow can be read without it.
QImage stockShadow(const QImage& shape, const Theme::Elevation::Shadow& shadow)
{
    const qreal ratio = shape.devicePixelRatio();
    const QSizeF size = shape.deviceIndependentSize();
    const qreal radius = shadow.radius;
    // Far enough that the blurred area starts beyond the shape's right side, and rounded up to an
    // even number so that the shift stays on whole device pixels at a ratio of 1.5. A width of 7
    // with radius 4 needs 17, which becomes 18, or 27 device pixels; 17 would give 25.5 and
    // resample the shadow.
    const qreal aside = 2 * std::ceil((size.width() + 2 * radius + 2) / 2);
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(shape));
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(radius);
    effect->setOffset(shadow.x + aside, shadow.y);
    effect->setColor(shadow.color.current());
    // The item takes ownership of the effect, and the scene that of the item, so nothing here is
    // deleted by hand.
    item->setGraphicsEffect(effect);
    // The area the shadow can reach, in the shape's coordinates: the shape moved by the offset and
    // grown by the radius on each side. Its corner is usually negative.
    const QRectF falls(QPointF(shadow.x - radius, shadow.y - radius), size + QSizeF(2 * radius, 2 * radius));
    const QRectF whole = QRectF(QPointF(), size).united(falls.translated(aside, 0));
    QImage picture((whole.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        // Source and target have the same logical size, so the scene is drawn unscaled and only
        // the picture's pixel ratio applies.
        scene.render(&painter, QRectF(QPointF(), whole.size()), whole, Qt::IgnoreAspectRatio);
    }
    // Goes from scene to picture coordinates and then to device pixels, which is what copy()
    // counts in. For a 44 by 44 shape, radius 6, y offset 2 and ratio 2, the shift is 58, the
    // shadow's corner (-6, -4) and the scene's (0, -4), giving (52, 0) and so (104, 0).
    const QPointF from = (falls.topLeft() + QPointF(aside, 0) - whole.topLeft()) * ratio;
    return picture.copy(QRect(from.toPoint(), (falls.size() * ratio).toSize()));
}

// The shadows are blurred without Qt's effect; they must stay its pixels. Opaque black shows every
// difference the themes' faint colours would hide; the smallest blur that is worked at half the
// resolution and the app's own are cast from shapes down to a single pixel, at whole and
// fractional pixel ratios.
TEST(ElevationTest, ACastShadowIsQtsDropShadowOfTheSameShape)
{
    using Theme::Elevation::Shadow;
    const ThemeColor black = ThemeColor::fromHex(0x000000);
    const Shadow shadows[] = {{black, 4, 0, 0}, {black, 6, 0, 2}, {black, 16, 0, 6}, {black, 18, 0, 8}, {black, 32, 0, 12}};
    const QSizeF sizes[] = {{1, 1}, {3, 2}, {7, 40}, {44, 44}, {81, 33}, {300, 52}};
    for (const Shadow& shadow : shadows)
        for (const qreal ratio : {1.0, 1.5, 2.0})
            for (const QSizeF size : sizes)
                for (const bool round : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("radius %1 at %2x, %3x%4 %5")
                                     .arg(shadow.radius).arg(ratio).arg(size.width()).arg(size.height())
                                     .arg(round ? QStringLiteral("ellipse") : QStringLiteral("rounded rectangle"))
                                     .toStdString());
                    // Fractional sizes are rounded to whole pixels: 1 by 1 at 1.5x becomes 2 by 2.
                    // stockShadow() reads its size back from the image, so it works with the
                    // rounded shape too.
                    QImage shape((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                    shape.setDevicePixelRatio(ratio);
                    shape.fill(Qt::transparent);
                    {
                        QPainter painter(&shape);
                        painter.setRenderHint(QPainter::Antialiasing);
                        painter.setPen(Qt::NoPen);
                        // The rounded rectangle is partly transparent, so the shape's own opacity
                        // has to carry through into its shadow.
                        painter.setBrush(QColor(40, 120, 200, round ? 255 : 200));
                        if (round)
                            painter.drawEllipse(QRectF(QPointF(), size));
                        else
                            painter.drawRoundedRect(QRectF(QPointF(), size), 14, 14);
                    }
                    const QImage ours = Theme::Elevation::castShadow(shape, shadow);
                    const QImage stock = stockShadow(shape, shadow);
                    // The loop below reads both images at the same coordinates, so a difference in
                    // size has to stop the test here.
                    ASSERT_EQ(ours.size(), stock.size());
                    EXPECT_EQ(ours.devicePixelRatio(), ratio);
                    // Both shadows are black, so opacity is the only channel that can differ. The
                    // worst single pixel is judged, not an average that could hide a local error.
                    int largest = 0;
                    for (int y = 0; y < ours.height(); ++y)
                        for (int x = 0; x < ours.width(); ++x)
                            largest = std::max(largest, std::abs(qAlpha(ours.pixel(x, y)) - qAlpha(stock.pixel(x, y))));
                    EXPECT_LE(largest, 6) << "of 255, in opacity";
                }
}

// Ties the list of names used by the controls to the set of bundled symbols, and renders each one
// to show that it has visible ink.
TEST(IconProviderTest, EverySymbolTheControlsNameIsBundledAndDraws)
{
    const QStringList used{"doc.text", "doc.badge.plus", "checkmark.circle.fill", "exclamationmark.triangle.fill",
                           "chevron.right", "xmark", "arrow.up.left.and.arrow.down.right", "calendar", "clock",
                           "list.bullet.indent", "sparkles", "g.circle.fill", "rectangle.portrait.and.arrow.right",
                           "house", "rectangle.stack", "list.clipboard", "gearshape", "square.grid.2x2", "plus",
                           "bubble.left.and.bubble.right", "book", "questionmark.folder", "chevron.left",
                           // the flashcard reviewer's
                           "ellipsis", "moon.stars.fill", "checkmark.seal.fill", "xmark.circle",
                           "exclamationmark.triangle", "checkmark.circle", "star.circle",
                           // the reading screen's
                           "play.fill", "pause.fill", "backward.end.fill", "forward.end.fill", "speaker.wave.2.fill",
                           "waveform", "waveform.path.ecg", "checkmark", "map", "trophy.fill", "arrow.right",
                           "house.fill", "photo", "pencil", "target",
                           // the plan's task list
                           "book.pages", "bolt.fill", "brain", "lightbulb.fill", "puzzlepiece.fill",
                           "pencil.and.outline", "bubble.left.and.text.bubble.right.fill", "checklist", "chevron.up",
                           "chevron.down", "speaker.wave.2", "hourglass", "forward", "calendar.badge.checkmark",
                           // the support launcher's
                           "bubble.right",
                           // the excerpt action bar's
                           "text.quote", "graduationcap", "text.badge.plus", "rectangle.stack.badge.plus",
                           // the plan home's
                           "arrow.triangle.2.circlepath", "calendar.badge.plus", "calendar.badge.exclamationmark",
                           "checkmark.seal", "arrow.forward",
                           // the objectives card's link, the building plan's warning, the section date
                           // holds and the reading screen's text version
                           "chart.bar.doc.horizontal", "exclamationmark.circle", "calendar.badge.clock",
                           "doc.text.magnifyingglass",
                           // the card editor's view-only notice
                           "lock",
                           // the documents place's file sheet, schedule menus, editor route and cards
                           "flag.checkered", "calendar.badge.minus", "bubble.left", "note.text",
                           "icloud.and.arrow.up", "ellipsis.circle",
                           // the subject chat's panel bar
                           "sidebar.trailing", "clock.arrow.circlepath",
                           // the flashcards shelf, today band, tutorial and add-cards sheet
                           "archivebox", "pause.circle", "square.dashed", "square.and.pencil", "checkmark.square",
                           "square.stack.3d.up", "doc", "rectangle.dashed", "square.and.arrow.down", "list.bullet",
                           // the card list, its bar and rows, the filter and share sheets
                           "trash", "folder", "tag", "magnifyingglass", "circle", "text.bubble", "tray.and.arrow.up",
                           "play.circle", "arrow.clockwise", "square.and.arrow.up", "arrow.up.forward.square",
                           "arrow.uturn.backward", "line.3.horizontal.decrease.circle",
                           // the quiz list and results
                           "arrow.up.doc", "arrow.left", "receipt",
                           // the generation flow's option menus
                           "chevron.up.chevron.down",
                           // the image occlusion board, rail and summary
                           "eye", "eye.slash", "nosign", "minus.circle", "square", "checkmark.square.fill",
                           "arrow.down.right.and.arrow.up.left",
                           // the tutor chat's cards, composer, pickers and banner
                           "largecircle.fill.circle", "xmark.circle.fill", "exclamationmark.circle.fill", "arrow.up",
                           "books.vertical", "doc.richtext", "wifi.exclamationmark",
                           // the dashboard: the Up next kinds, the streak gauge's shape
                           "rectangle.on.rectangle", "sorvel.logo",
                           // the quiz attempt: option markers, the timer chip, figures that failed
                           "timer",
                           "circle.dashed", "photo.badge.exclamationmark",
                           // the auto-start card and the restart row
                           "book.closed", "arrow.counterclockwise",
                           // the file preparation views
                           "circle.fill",
                           // the PDF viewer's saved exhibits, My copy's tables and unloadable images
                           "bookmark", "bookmark.fill", "bookmark.slash", "tablecells",
                           // the support conversation and the settings' support card
                           "message",
                           // the book map's partly picked chapter
                           "minus.square.fill",
                           // the onboarding steps: the e-mail reminder, the catalogue's categories, the
                           // goal step's note
                           "envelope", "airplane", "scalemass", "stethoscope", "cloud", "arrow.left.circle"};
    QStringList bundled = IconProvider::symbolNames();
    QStringList expected = used;
    bundled.sort();
    expected.sort();
    // The lists must match in both directions: a name without a symbol fails, and so does a
    // bundled symbol that is not listed. Adding or dropping an icon means changing this list as
    // well, and a name entered twice fails too.
    EXPECT_EQ(bundled, expected);
    for (const QString& name : used) {
        EXPECT_FALSE(IconProvider::icon(name).isNull()) << name.toStdString();
        const QImage glyph = IconProvider::pixmap(name, QSizeF(24, 24), Qt::red).toImage();
        ASSERT_FALSE(glyph.isNull()) << name.toStdString();
        // Counts pixels more than half opaque. More than 20 of the 576 rules out an empty or
        // nearly empty picture while leaving room for small, thin symbols.
        int inked = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                inked += qAlpha(glyph.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(inked, 20) << name.toStdString();
    }
    EXPECT_TRUE(IconProvider::icon("no.such.symbol").isNull());
}

TEST(IconProviderTest, ASymbolAskedAgainComesInTheColourSizeAndScaleAskedFor)
{
    // The pixmaps are kept per look: each of these must still be drawn as asked.
    struct Case {
        QSizeF size;
        QColor color;
        qreal scale;
        QSize pixels;
    };
    // The rows differ from an earlier one in a single respect: the second in colour, the third in
    // size, the fourth in scale, where 16 at 2x gives 32 pixels. The last repeats the first, after
    // the others have been drawn in between.
    const Case cases[] = {
        {QSizeF(24, 24), Qt::red, 1.0, QSize(24, 24)},
        {QSizeF(24, 24), Qt::blue, 1.0, QSize(24, 24)},
        {QSizeF(16, 16), Qt::red, 1.0, QSize(16, 16)},
        {QSizeF(16, 16), Qt::red, 2.0, QSize(32, 32)},
        {QSizeF(24, 24), Qt::red, 1.0, QSize(24, 24)},
    };
    for (const Case& c : cases) {
        const QPixmap glyph = IconProvider::pixmap(QStringLiteral("trash"), c.size, c.color, c.scale);
        EXPECT_EQ(glyph.size(), c.pixels);
        EXPECT_EQ(glyph.devicePixelRatio(), c.scale);
        const QImage image = glyph.toImage();
        // Starts invalid, and both loops stop at the first fully opaque pixel. Partly covered edge
        // pixels are passed over, because premultiplied storage can round their colour away from
        // the one asked for.
        QColor inked;
        for (int y = 0; y < image.height() && !inked.isValid(); ++y)
            for (int x = 0; x < image.width() && !inked.isValid(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    inked = image.pixelColor(x, y);
        // Fails if the symbol has no fully opaque pixel, in which case there would be no colour to
        // compare.
        ASSERT_TRUE(inked.isValid());
        EXPECT_EQ(inked.rgb(), c.color.rgb()) << c.color.name().toStdString();
    }
    EXPECT_TRUE(IconProvider::pixmap(QStringLiteral("no.such.symbol"), QSizeF(24, 24), Qt::red).isNull());
}

} // namespace
} // namespace sorvel
