#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QTest>

namespace sorvel {
namespace {

using ButtonTest = testing::DesignSystemTest;
namespace C = Theme::Colors;

// The button drawn on a white page with room around it (shadows fall outside the button).
QImage renderOnPage(SorvelButton& button)
{
    QWidget page;
    page.resize(button.sizeHint() + QSize(80, 80));
    button.setParent(&page);
    button.move(40, 40);
    button.resize(button.sizeHint());
    page.show();
    QImage image(page.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    button.setParent(nullptr);
    return image;
}

TEST_F(ButtonTest, DimmedStylesDrawAtHalfOpacityWhenDisabledOthersDoNot)
{
    const struct {
        const char* name;
        SorvelButtonStyle style;
        bool dims;
        QColor fill;
    } cases[] = {
        {"primary", SorvelPrimaryButtonStyle{}, true, C::tint().current()},
        {"destructive", SorvelDestructiveButtonStyle{}, true, over(C::destructive().opacity(0.12).current())},
        {"glassProminent", SorvelGlassProminentButtonStyle{}, false, C::tint().current()},
        {"grade", SorvelGradeButtonStyle{C::success(), C::successText()}, false, over(C::success().opacity(0.12).current())},
    };
    for (const auto& c : cases) {
        SorvelButton button(QStringLiteral("Go"), c.style);
        button.setObjectName(QString::fromLatin1(c.name));
        const QPoint probe(40 + 6, 40 + button.sizeHint().height() / 2); // inside the fill, clear of the label
        const QColor enabled = renderOnPage(button).pixelColor(probe);
        EXPECT_COLOR_NEAR(enabled, c.fill) << c.name;
        button.setEnabled(false);
        const QColor disabled = renderOnPage(button).pixelColor(probe);
        // Half the fill over the page (the primary's own shadow shows faintly through it).
        const QColor expected = c.dims ? over(QColor::fromRgbF(c.fill.redF(), c.fill.greenF(), c.fill.blueF(), 0.5)) : c.fill;
        EXPECT_TRUE(near(disabled, expected, 8)) << c.name << " " << disabled.name().toStdString() << " " << expected.name().toStdString();
    }
}

TEST_F(ButtonTest, SizesFollowPaddingAndMinimums)
{
    SorvelButton secondary(QStringLiteral("Later"), SorvelSecondaryButtonStyle{});
    const int label = int(std::ceil(QFontMetricsF(Theme::Typography::font(Theme::Typography::TextStyle::subheadline,
                                                                          Theme::Typography::Design::default_,
                                                                          Theme::Typography::Weight::semibold))
                                        .lineSpacing()));
    EXPECT_EQ(secondary.sizeHint().height(), label + 24);
    SorvelButton tall(QStringLiteral("Later"), SorvelSecondaryButtonStyle{44});
    EXPECT_EQ(tall.sizeHint().height(), std::max(44, label + 24));

    SorvelButton text(QStringLiteral("A"), SorvelTextButtonStyle{});
    EXPECT_EQ(text.sizeHint(), QSize(44, 44));

    SorvelButton circle(QString(), SorvelGlassCircleButtonStyle{});
    circle.setSymbol(QStringLiteral("xmark"));
    ThemeEnvironment::shared().setTextSize(TextSize::accessibility5);
    EXPECT_EQ(circle.size(), QSize(44, 44));
    EXPECT_EQ(circle.sizeHint(), QSize(44, 44));
}

TEST_F(ButtonTest, HitAreasAndPressedLooks)
{
    int clicks = 0;
    SorvelButton circle(QString(), SorvelGlassCircleButtonStyle{});
    QObject::connect(&circle, &QAbstractButton::clicked, [&] { ++clicks; });
    circle.show();
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(2, 2)); // a corner of the square misses the circle
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(22, 22));
    EXPECT_EQ(clicks, 1);

    SorvelButton ghost(QStringLiteral("Skip"), SorvelGhostButtonStyle{});
    ghost.resize(ghost.sizeHint());
    ghost.show();
    const QPoint corner(4, ghost.height() / 2);
    EXPECT_COLOR_NEAR(render(ghost).pixelColor(corner), QColor(Qt::white));
    ghost.setDown(true);
    EXPECT_COLOR_NEAR(render(ghost).pixelColor(corner), C::surfaceMuted().current());
    EXPECT_EQ(ghost.look().pressedScale, 1.0);
    EXPECT_EQ(SorvelButton("x", SorvelGlassCircleButtonStyle{}).look().pressedScale, 0.92);
    EXPECT_EQ(SorvelButton("x", SorvelPrimaryButtonStyle{}).look().pressedScale, 0.98);
}

TEST_F(ButtonTest, ActionRowColoursFollowTheRoleAndDropTheIconAtAccessibilitySizes)
{
    SorvelButton row(QStringLiteral("Delete file"), SorvelActionRowButtonStyle{});
    row.setSymbol(QStringLiteral("xmark"));
    for (const SorvelButton::Role role : {SorvelButton::Role::none, SorvelButton::Role::cancel}) {
        row.setRole(role);
        EXPECT_EQ(row.look().labelColor.current(), C::textPrimary().current());
        EXPECT_EQ(row.look().iconColor->current(), C::textSecondary().current());
    }
    row.setRole(SorvelButton::Role::destructive);
    EXPECT_EQ(row.look().labelColor.current(), C::dangerText().current());
    EXPECT_EQ(row.look().iconColor->current(), C::dangerText().current());
    EXPECT_GE(row.sizeHint().height(), 52);
    const int standardWidth = row.sizeHint().width();

    ThemeEnvironment::shared().setTextSize(TextSize::accessibility1);
    EXPECT_FALSE(row.look().showsIcon);
    EXPECT_TRUE(row.hasHeightForWidth());
    EXPECT_GT(row.heightForWidth(140), row.heightForWidth(1000)); // the title wraps
    ThemeEnvironment::shared().setTextSize(TextSize::large);
    EXPECT_EQ(row.sizeHint().width(), standardWidth);
}

TEST_F(ButtonTest, ColoursRecomputeWhenTheAppearanceChanges)
{
    SorvelButton grade(QStringLiteral("Hard"), SorvelGradeButtonStyle{C::warning(), C::warningText()});
    EXPECT_NEAR(grade.look().fill->current().alphaF(), 0.12, 0.002);
    setScheme(Theme::ColorScheme::dark);
    EXPECT_NEAR(grade.look().fill->current().alphaF(), 0.16, 0.002);
    EXPECT_NEAR(grade.look().outline->current().alphaF(), 0.45, 0.002);

    SorvelButton primary(QStringLiteral("Start"), SorvelPrimaryButtonStyle{});
    EXPECT_COLOR_NEAR(renderOnPage(primary).pixelColor(40 + 4, 40 + primary.sizeHint().height() / 2),
                      C::tint().resolve(Theme::ColorScheme::dark));
}

} // namespace
} // namespace sorvel
