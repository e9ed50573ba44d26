#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Buttons/SorvelButtonShadow.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace sorvel {
namespace {

using ButtonTest = testing::DesignSystemTest;
namespace C = Theme::Colors;

// The button drawn on a white page with room around it (shadows fall outside the button), at
// `at` on a page of `pageSize` (by default its size and 40 on every side).
QImage renderOnPage(SorvelButton& button, QPoint at = QPoint(40, 40), QSize pageSize = QSize())
{
    QWidget page;
    page.resize(pageSize.isValid() ? pageSize : button.sizeHint() + QSize(80, 80));
    button.setParent(&page);
    button.move(at);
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

// Contents margins are room around a button ("Open all tasks" inset from the card's edge, a card's
// action set off from the text above it): its size grows by them and it draws the very pixels it
// draws without them, moved inside them, whether it fills, casts a shadow, fills only while pressed
// or holds a view; a button that hits only its shape misses in them.
TEST_F(ButtonTest, AButtonsContentsMarginsAreRoomAroundIt)
{
    const QMargins margins(4, 6, 10, 2);
    const auto drawn = [](SorvelButton& button, QPoint at) { return renderOnPage(button, at, QSize(240, 140)); };
    const auto made = [](int which) {
        switch (which) {
        case 0: return std::make_unique<SorvelButton>(QStringLiteral("Later"), SorvelSecondaryButtonStyle{});
        case 1: return std::make_unique<SorvelButton>(QStringLiteral("Start"), SorvelPrimaryButtonStyle{});
        case 2: {
            auto button = std::make_unique<SorvelButton>(QStringLiteral("Open all tasks"), SorvelTextButtonStyle{});
            button->setDown(true);
            return button;
        }
        default: {
            auto button = std::make_unique<SorvelButton>(QString(), SorvelPressedRowButtonStyle{});
            auto* content = new QWidget;
            content->setFixedSize(90, 30);
            content->setAutoFillBackground(true);
            content->setPalette(QPalette(Qt::darkCyan, Qt::darkCyan));
            button->setContent(content);
            button->setDown(true);
            return button;
        }
        }
    };
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(which);
        const std::unique_ptr<SorvelButton> bare = made(which);
        const std::unique_ptr<SorvelButton> padded = made(which);
        padded->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); // a card's action across it
        padded->setContentsMargins(margins);
        EXPECT_EQ(padded->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding) << "the caller's policy stays";
        padded->setSizePolicy(bare->sizePolicy());
        EXPECT_EQ(padded->sizeHint(), bare->sizeHint().grownBy(margins));
        EXPECT_EQ(padded->minimumSizeHint(), bare->minimumSizeHint().grownBy(margins));
        EXPECT_TRUE(drawn(*padded, QPoint(40, 40)) == drawn(*bare, QPoint(40 + margins.left(), 40 + margins.top())));
    }

    int clicks = 0;
    SorvelButton text(QStringLiteral("Open all tasks"), SorvelTextButtonStyle{});
    text.setContentsMargins(margins);
    QObject::connect(&text, &QAbstractButton::clicked, [&] { ++clicks; });
    text.resize(text.sizeHint());
    text.show();
    QTest::mouseClick(&text, Qt::LeftButton, {}, QPoint(text.width() / 2, 2));
    EXPECT_EQ(clicks, 0) << "above its shape";
    QTest::mouseClick(&text, Qt::LeftButton, {}, text.rect().center());
    EXPECT_EQ(clicks, 1);
}

// A row made of parts narrows as far as they do: a title that wraps lets the row, and the pane that
// holds it, be narrower than the title's one line.
TEST_F(ButtonTest, ARowNarrowsAsFarAsItsContentDoes)
{
    SorvelButton row(QString(), SorvelPressedRowButtonStyle{});
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new ThemedText(QStringLiteral("A conversation whose title is far longer than its pane is wide"),
                                 [] { return QApplication::font(); }, Theme::Colors::textPrimary());
    column->addWidget(title);
    row.setContent(content);
    row.setContentsMargins(4, 4, 4, 4);
    EXPECT_LT(row.minimumSizeHint().width(), row.sizeHint().width() / 2) << "the title's one line held the row wide";
    EXPECT_GT(row.heightForWidth(row.minimumSizeHint().width()), row.heightForWidth(row.sizeHint().width()))
        << "a narrower row wraps its title onto more lines";

    SorvelButton fixed(QString(), SorvelPressedRowButtonStyle{});
    auto* part = new QWidget;
    part->setFixedSize(90, 30);
    fixed.setContent(part);
    EXPECT_EQ(fixed.minimumSizeHint(), fixed.sizeHint()) << "parts that do not narrow keep the row at its size";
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

    // A size policy the caller set (a card's action across the card) outlasts the switch; one the
    // look gives follows the look.
    SorvelButton across(QStringLiteral("Change"), SorvelSecondaryButtonStyle{});
    across.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SorvelButton row(QStringLiteral("Settings"), SorvelActionRowButtonStyle{});
    const QSizePolicy rowPolicy = row.sizePolicy();
    setScheme(Theme::ColorScheme::light);
    EXPECT_EQ(across.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(row.sizePolicy(), rowPolicy);
}

// The button at 40,40 on a sand-coloured page (the shadow falls on a colour, not white), with its own
// shadow or with Qt's drop shadow of the same values in its place: on screen at 1x, rendered into a
// picture at other pixel ratios.
QImage shadowedAt(SorvelButton& button, qreal ratio, bool stock)
{
    QWidget page;
    page.resize(button.size() + QSize(100, 100));
    button.setParent(&page);
    button.move(40, 40);
    if (stock) {
        const Theme::Elevation::Shadow shadow = *button.look().shadow;
        auto* effect = new QGraphicsDropShadowEffect;
        effect->setBlurRadius(shadow.radius);
        effect->setOffset(shadow.x, shadow.y);
        effect->setColor(shadow.color.current());
        button.setGraphicsEffect(effect);
    }
    const QColor sand(246, 240, 226);
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(sand, sand));
    page.show();
    QImage image;
    if (ratio == 1) {
        // As the window paints itself on screen (the button draws itself straight into it).
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        image = page.screen()->grabWindow(page.winId()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        image = QImage(page.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        page.render(&image);
    }
    button.setParent(nullptr);
    return image;
}

struct Differences {
    int outside = 0; // on the page, where the shadow falls
    int inside = 0;  // over the button
};

Differences largestDifferences(const QImage& a, const QImage& b, const QRect& button)
{
    Differences largest;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            int& at = button.contains(x, y) ? largest.inside : largest.outside;
            at = std::max(at, d);
        }
    return largest;
}

// How far below the button the page is darkened, in device pixels down the middle column.
int shadowDepth(const QImage& image, int buttonBottom)
{
    const int x = image.width() / 2;
    const QRgb page = image.pixel(x, image.height() - 1);
    int y = buttonBottom;
    while (y < image.height() && image.pixel(x, y) != page)
        ++y;
    return y - buttonBottom;
}

// A button's shadow is drawn from a kept picture now; the pixels must stay those of Qt's drop
// shadow with the same values, whatever the look, state, appearance or pixel ratio.
TEST_F(ButtonTest, ShadowsLookLikeQtsDropShadowOfTheSameValues)
{
    const auto translucent = [](const SorvelButton&) {
        ButtonLook look;
        look.labelColor = C::textPrimary();
        look.padding = QMarginsF(16, 0, 16, 0);
        look.minimumSize = QSizeF(0, 48);
        look.fill = C::tint().opacity(0.15);
        look.outline = C::tint().opacity(0.35);
        look.shape = SorvelShape::roundedRect(20);
        look.shadow = Theme::Elevation::accentGlow();
        return look;
    };
    const struct {
        const char* name;
        SorvelButton::LookSource look;
        qreal ratio = 1;
        Theme::ColorScheme scheme = Theme::ColorScheme::light;
        bool enabled = true;
        bool down = false;
    } cases[] = {
        {"secondary (the file row's Open)", [](const SorvelButton& b) { return buttonLook(SorvelSecondaryButtonStyle{44}, b); }},
        {"secondary at 2x", [](const SorvelButton& b) { return buttonLook(SorvelSecondaryButtonStyle{44}, b); }, 2},
        {"secondary disabled", [](const SorvelButton& b) { return buttonLook(SorvelSecondaryButtonStyle{44}, b); }, 1,
         Theme::ColorScheme::light, false},
        {"primary dark", [](const SorvelButton& b) { return buttonLook(SorvelPrimaryButtonStyle{}, b); }, 1, Theme::ColorScheme::dark},
        {"primary pressed", [](const SorvelButton& b) { return buttonLook(SorvelPrimaryButtonStyle{}, b); }, 1,
         Theme::ColorScheme::light, true, true},
        {"glass circle at 1.5x", [](const SorvelButton& b) { return buttonLook(SorvelGlassCircleButtonStyle{}, b); }, 1.5},
        {"translucent glow", translucent},
        {"translucent glow dark at 2x", translucent, 2, Theme::ColorScheme::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setScheme(c.scheme);
        SorvelButton button(QStringLiteral("Open"), c.look);
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        button.setDown(c.down);
        ASSERT_TRUE(qobject_cast<SorvelButtonShadow*>(button.graphicsEffect()));
        const QImage ours = shadowedAt(button, c.ratio, false);
        const QImage stock = shadowedAt(button, c.ratio, true);
        const QRect inDevicePixels(QPoint(40, 40) * c.ratio, button.size() * c.ratio);
        const Differences differences = largestDifferences(ours, stock, inDevicePixels);
        EXPECT_LE(differences.outside, 6);
        // Qt's shadow is cast from the label too, which shows faintly through a see-through fill;
        // a pressed label is drawn scaled, which Qt rasterises otherwise into the effect's picture.
        if (!c.down) {
            EXPECT_LE(differences.inside, 12);
        }
        const int bottom = inDevicePixels.bottom() + 1;
        EXPECT_GT(shadowDepth(stock, bottom), 0);
        EXPECT_NEAR(shadowDepth(ours, bottom), shadowDepth(stock, bottom), 1) << "the shadow reaches as far down";
    }
}

TEST_F(ButtonTest, EqualButtonsShareOneShadowPictureUntilTheAppearanceChanges)
{
    SorvelButton first(QStringLiteral("Open"), SorvelSecondaryButtonStyle{44});
    SorvelButton second(QStringLiteral("Open"), SorvelSecondaryButtonStyle{44});
    SorvelButton wider(QStringLiteral("Open the file"), SorvelSecondaryButtonStyle{44});
    for (SorvelButton* button : {&first, &second, &wider})
        button->resize(button->sizeHint());
    const auto picture = [](SorvelButton& button, qreal ratio) {
        return qobject_cast<SorvelButtonShadow*>(button.graphicsEffect())->shadowPicture(ratio);
    };
    const QImage light = picture(first, 1);
    EXPECT_EQ(picture(second, 1).cacheKey(), light.cacheKey());
    EXPECT_NE(picture(wider, 1).cacheKey(), light.cacheKey());
    EXPECT_NE(picture(first, 2).cacheKey(), light.cacheKey());
    EXPECT_EQ(light.deviceIndependentSize(), QSizeF(first.size()) + QSizeF(12, 12)) << "the blur radius on every side";

    setScheme(Theme::ColorScheme::dark);
    const QImage dark = picture(first, 1);
    EXPECT_NE(dark.cacheKey(), light.cacheKey());
    EXPECT_NE(dark, light) << "the dark shadow colour is not served from the light one";

    SorvelButton ghost(QStringLiteral("Skip"), SorvelGhostButtonStyle{});
    EXPECT_FALSE(ghost.graphicsEffect()) << "a look without a shadow draws nothing around the button";
    first.setButtonStyle(SorvelGhostButtonStyle{});
    EXPECT_FALSE(first.graphicsEffect());
}

// The button alone (no label, no shadow) at 40,40 on a page (sand unless told), drawn by the
// button or by its look's fill and outline drawn in place, dimmed as the button dims.
QImage plateOnPage(SorvelButton& button, qreal ratio, bool inPlace, QColor page = QColor(246, 240, 226))
{
    QImage image((QSizeF(button.size() + QSize(80, 80)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(page);
    if (inPlace) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(40, 40);
        const ButtonLook look = button.look();
        if (look.dims && !button.isEnabled())
            painter.setOpacity(Theme::Controls::disabledOpacity);
        const QRectF bounds(QPointF(), QSizeF(button.size()));
        if (look.glass)
            look.glass->paint(painter, bounds, ThemeEnvironment::shared().reduceTransparency());
        if (look.fill)
            painter.fillPath(look.shape.path(bounds), look.fill->current());
        if (look.outline)
            painter.strokePath(look.shape.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)),
                               outlinePen(look.outline->current(), look.outlineWidth));
        return image;
    }
    QWidget holder;
    holder.resize(button.size() + QSize(80, 80));
    const QSize size = button.size();
    button.setParent(&holder);
    button.move(40, 40);
    button.resize(size);
    holder.show();
    holder.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    button.setParent(nullptr);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// A button at rest draws its fill and outline from a kept picture; it must stay what drawing
// them in place gives, and follow every change of look, size, appearance and pixel ratio.
TEST_F(ButtonTest, KeptPlatesDrawWhatTheFillAndOutlineDrawInPlace)
{
    SorvelButtonStyle style = SorvelSecondaryButtonStyle{44};
    const auto withoutShadow = [&style](const SorvelButton& b) {
        ButtonLook look = buttonLook(style, b);
        look.shadow.reset();
        return look;
    };
    SorvelButton button(QString(), withoutShadow);
    QSize size(120, 44);
    qreal ratio = 1;
    const std::function<void()> changes[] = {
        [] {},
        [&] { size = QSize(180, 44); },
        [&] { ratio = 2; },
        [&] { setScheme(Theme::ColorScheme::dark); },
        [&] { style = SorvelPrimaryButtonStyle{}; },
        [&] { style = SorvelGlassCircleButtonStyle{}; size = QSize(44, 44); },
        [&] { style = SorvelGradeButtonStyle{C::warning(), C::warningText()}; ratio = 1; },
        [&] { setScheme(Theme::ColorScheme::light); },
    };
    int step = 0;
    for (const auto& change : changes) {
        change();
        SCOPED_TRACE(step++);
        button.update(); // a style given through the look source is read at the next paint
        button.resize(size);
        EXPECT_LE(largestDifference(plateOnPage(button, ratio, false), plateOnPage(button, ratio, true)), 2);
    }
}

// A dimmed look that only fills draws its fill from a plate kept at the dimming opacity: every
// pixel must be the one the fill drawn in place at that opacity gives, for opaque and translucent
// fills, each shape, on light and dark pages and at two pixel ratios; and once kept, a circle the
// size of the chat's send button paints without waiting for Qt's thread pool, which the fill in
// place (over a hundred antialiased spans at half opacity) does.
TEST_F(ButtonTest, ADimmedFillDrawsThePixelsOfTheFillInPlace)
{
    const struct {
        const char* name;
        SorvelShape shape;
        QSize size;
        bool rectangular;
    } shapes[] = {
        {"send circle", SorvelShape::circle(), {38, 38}, false},
        {"capsule", SorvelShape::capsuleShape(), {140, 44}, false},
        {"rounded", SorvelShape::roundedRect(12), {120, 52}, false},
        {"rectangle", SorvelShape::roundedRect(0), {90, 30}, true},
    };
    for (const auto& shape : shapes)
        for (const ThemeColor& fill : {C::tint(), C::tint().opacity(0.3)})
            for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark})
                for (const qreal ratio : {1.0, 2.0}) {
                    SCOPED_TRACE(::testing::Message() << shape.name << " alpha " << fill.current().alpha() << " ratio " << ratio
                                                      << (scheme == Theme::ColorScheme::dark ? " dark" : " light"));
                    setScheme(scheme);
                    SorvelButton button(QString(), [&](const SorvelButton&) {
                        ButtonLook look;
                        look.setsFont = false;
                        look.fixedSize = QSizeF(shape.size);
                        look.shape = shape.shape;
                        look.rectangularFill = shape.rectangular;
                        look.fill = fill;
                        look.dims = true;
                        return look;
                    });
                    button.setEnabled(false);
                    button.resize(shape.size);
                    const QColor page = C::background().current();
                    const QImage expected = plateOnPage(button, ratio, true, page);
                    EXPECT_TRUE(plateOnPage(button, ratio, false, page) == expected);
                    const testing::HeldThreadPool pool;
                    EXPECT_TRUE(plateOnPage(button, ratio, false, page) == expected) << "drawn from the kept plate";
                    EXPECT_LT(pool.took(), 1500) << "the dimmed fill waited for the held thread";
                }
}

} // namespace
} // namespace sorvel
