#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <optional>

namespace sorvel {
namespace {

using TextPaintingTest = testing::DesignSystemTest;
namespace T = Theme::Typography;

struct Scene {
    qreal ratio = 1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QTransform transform = {};
    QColor color = Qt::black;
};

// A one-line block drawn into a fresh picture: by the block, or by the painter's own drawText of
// the line it shows (elided to the width when it does not wrap), in a box of one line's height.
QImage drawn(const TextBlock& block, const QRectF& rect, const Scene& scene, bool stock)
{
    QImage image((QSizeF(240, 60) * scene.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scene.ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(scene.direction);
    painter.setTransform(scene.transform);
    if (!stock) {
        block.paint(painter, rect, scene.color);
        return image;
    }
    QFont font = block.font;
    if (block.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, block.tracking);
    const QFontMetricsF metrics(font);
    const QString line = block.wrap ? block.text : metrics.elidedText(block.text, Qt::ElideRight, rect.width());
    painter.setFont(font);
    painter.setPen(scene.color);
    painter.drawText(QRectF(rect.left(), rect.top(), rect.width(), metrics.lineSpacing()),
                     int((block.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
    return image;
}

TextBlock line(const QString& text, Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignTop, bool bold = false)
{
    TextBlock block{text, T::font(T::TextStyle::callout, T::Design::default_, bold ? T::Weight::semibold : T::Weight::regular)};
    block.alignment = alignment | Qt::AlignTop;
    block.wrap = false;
    return block;
}

// Labels keep their shaped lines between paints; what they draw must stay exactly what the
// painter's drawText draws, wherever and however the line is placed.
TEST_F(TextPaintingTest, KeptLinesDrawTheSamePixelsAsDrawText)
{
    const QRectF box(12, 10, 200, 30);
    const QString hebrew = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
    const struct {
        const char* name;
        TextBlock block;
        QRectF rect;
        Scene scene;
    } cases[] = {
        {"leading", line(QStringLiteral("Open")), box, {}},
        {"centred on a fractional box", line(QStringLiteral("Chapter 12 - Cells.pdf"), Qt::AlignHCenter), box.translated(0.3, 0.6), {}},
        {"centred at 2x", line(QStringLiteral("Chapter 12 - Cells.pdf"), Qt::AlignHCenter), box, {.ratio = 2}},
        {"centred at 1.5x", line(QStringLiteral("Open"), Qt::AlignHCenter, true), box, {.ratio = 1.5}},
        {"trailing", line(QStringLiteral("12 files"), Qt::AlignTrailing), box, {}},
        {"trailing, right to left", line(QStringLiteral("12 files"), Qt::AlignTrailing), box, {.direction = Qt::RightToLeft}},
        {"leading, right to left", line(hebrew), box, {.direction = Qt::RightToLeft}},
        {"absolute left, right to left", line(hebrew, Qt::AlignLeft | Qt::AlignAbsolute), box, {.direction = Qt::RightToLeft}},
        {"mixed directions", line(QStringLiteral("Notes ") + hebrew + QStringLiteral(" 3.pdf")), box, {}},
        {"joined script", line(QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"), Qt::AlignHCenter), box,
         {.direction = Qt::RightToLeft}},
        {"spaces around", line(QStringLiteral("  Notes  "), Qt::AlignHCenter), box, {}},
        {"trailing spaces right-aligned", line(QStringLiteral("Notes  "), Qt::AlignTrailing), box, {}},
        {"elided", line(QStringLiteral("A file name far too long to fit in the row"), Qt::AlignLeading), QRectF(12, 10, 90, 30), {}},
        {"clipped to a sliver", line(QStringLiteral("W"), Qt::AlignHCenter), QRectF(12, 10, 3, 30), {}},
        {"half-pixel translation", line(QStringLiteral("Open"), Qt::AlignHCenter), box, {.transform = QTransform::fromTranslate(0.5, 0.25)}},
        {"scaled painter", line(QStringLiteral("Open"), Qt::AlignHCenter), box, {.transform = QTransform::fromScale(1.25, 1.25)}},
        {"a tab inside", line(QStringLiteral("Open\tnow")), box, {}},
        {"coloured", line(QStringLiteral("Deleting..."), Qt::AlignHCenter), box, {.color = QColor(200, 40, 40, 180)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice: once as the line is shaped, once from the kept line.
        for (int paint = 0; paint < 2; ++paint)
            EXPECT_TRUE(drawn(c.block, c.rect, c.scene, false) == drawn(c.block, c.rect, c.scene, true)) << "paint " << paint;
    }
}

// A kept line is found by its text, font, direction and device; every change among them, the
// width and the colour draws what drawText draws for the new values.
TEST_F(TextPaintingTest, EachChangeDrawsTheNewLineNotTheKeptOne)
{
    TextBlock block = line(QStringLiteral("Open"), Qt::AlignHCenter);
    QRectF rect(12, 10, 200, 30);
    Scene scene;
    const std::function<void()> changes[] = {
        [] {},
        [&] { block.text = QStringLiteral("Close"); },
        [&] { block.font = line(QString(), {}, true).font; },
        [&] { block.font.setPixelSize(block.font.pixelSize() + 3); },
        [&] { block.tracking = 1.5; },
        [&] { rect.setWidth(120); },
        [&] { scene.color = QColor(30, 90, 200); },
        [&] { scene.ratio = 2; },
        [&] { block.alignment = Qt::AlignTrailing | Qt::AlignTop; },
        [&] { scene.direction = Qt::RightToLeft; },
    };
    QImage previous;
    int step = 0;
    for (const auto& change : changes) {
        change();
        SCOPED_TRACE(step++);
        const QImage ours = drawn(block, rect, scene, false);
        EXPECT_TRUE(ours == drawn(block, rect, scene, true));
        EXPECT_FALSE(ours == previous) << "the change shows";
        previous = ours;
    }
}

// A panel filled and outlined by the helpers or by the painter's own fillPath and drawPath, on a
// page, in a picture larger than the panel (the stroke's antialiasing may reach a pixel past the
// frame).
struct OutlineScene {
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    qreal ratio = 1;
    QTransform transform = {};
    QPointF origin = {7, 9};
    std::optional<QRect> clip = std::nullopt;
};

QImage outlined(QSizeF size, qreal radius, QColor page, QColor fill, QColor outline, const OutlineScene& scene, bool stock)
{
    QImage image((QSizeF(size.width() + 20, size.height() + 20) * scene.ratio).toSize(), scene.format);
    image.setDevicePixelRatio(scene.ratio);
    image.fill(page);
    QPainter painter(&image);
    painter.setTransform(scene.transform);
    painter.translate(scene.origin);
    if (scene.clip)
        painter.setClipRect(*scene.clip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!stock) {
        fillContinuousRoundedRect(painter, frame, radius, fill);
        strokeContinuousRoundedRect(painter, frame, radius, outline);
        return image;
    }
    const QPainterPath shape = continuousRoundedRect(frame, radius);
    painter.fillPath(shape, fill);
    painter.setPen(outlinePen(outline));
    painter.drawPath(shape);
    return image;
}

// A text's contents margins are its padding (a footnote in a row group, a toast's line): they count
// in its size, its wrapping and where it draws, on one line and wrapped.
TEST_F(TextPaintingTest, ATextsContentsMarginsAreItsPadding)
{
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "one line");
        ThemedText bare(QStringLiteral("Any order. Skipping one blocks nothing."), [] { return T::caption().font(); },
                        ThemeColor::black());
        ThemedText padded(bare.text(), [] { return T::caption().font(); }, ThemeColor::black());
        bare.setWrap(wrap);
        padded.setWrap(wrap);
        const QMargins padding(16, 6, 12, 4);
        padded.setContentsMargins(padding);
        EXPECT_EQ(padded.sizeHint(), bare.sizeHint().grownBy(padding));
        EXPECT_EQ(padded.minimumSizeHint(), bare.minimumSizeHint().grownBy(padding));
        if (wrap)
            EXPECT_EQ(padded.heightForWidth(120 + 28), bare.heightForWidth(120) + 10);

        const QSize size(bare.sizeHint().width() + 28, bare.sizeHint().height() + 10);
        bare.resize(bare.sizeHint());
        padded.resize(size);
        QImage alone(bare.size(), QImage::Format_ARGB32_Premultiplied);
        alone.fill(Qt::white);
        bare.render(&alone, {}, {}, QWidget::DrawChildren);
        QImage within(size, QImage::Format_ARGB32_Premultiplied);
        within.fill(Qt::white);
        padded.render(&within, {}, {}, QWidget::DrawChildren);
        EXPECT_EQ(within.copy(QRect(QPoint(padding.left(), padding.top()), bare.size())), alone)
            << "the text is drawn inside its padding";
        QImage margin = within.copy(0, 0, padding.left(), size.height());
        QImage white(margin.size(), margin.format());
        white.fill(Qt::white);
        EXPECT_EQ(margin, white) << "nothing is drawn in the leading padding";
    }
}

// A row gives a text its whole height where it centres a part of a fixed size: the text stands at
// the row's middle beside it (a card's title beside its chevron), unless it names a vertical place;
// a column's spare height stays below a text.
TEST_F(TextPaintingTest, ATextGivenARowsHeightStandsAtItsMiddle)
{
    struct Case {
        const char* name;
        bool row;
        std::optional<Qt::Alignment> alignment;
        bool centred;
    };
    const Case cases[] = {
        {"in a row", true, std::nullopt, true},
        {"in a row, aligned sideways only", true, Qt::AlignRight, true},
        {"in a row, at the top by choice", true, Qt::AlignLeading | Qt::AlignTop, false},
        {"in a column", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget holder;
        holder.resize(300, 60);
        QBoxLayout* layout = c.row ? static_cast<QBoxLayout*>(new QHBoxLayout(&holder)) : new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* text = new ThemedText(QStringLiteral("Biology 101"), [] { return T::headline().font(); }, ThemeColor::black());
        text->setWrap(false);
        text->setMinimumHeight(44);
        if (c.alignment)
            text->setAlignment(*c.alignment);
        layout->addWidget(text, 1);
        auto* chevron = new QWidget;
        chevron->setFixedSize(15, 15);
        layout->addWidget(chevron);
        layout->activate();
        const int lines = QFontMetrics(text->block().font).height();
        ASSERT_GE(text->height(), lines + 4);
        const int top = c.centred ? (text->height() - lines) / 2 : 0;
        EXPECT_EQ(text->linesRect().top(), top);

        // Drawn where it says: the same pixels as the text drawn alone, moved down.
        ThemedText alone(text->text(), [] { return T::headline().font(); }, ThemeColor::black());
        alone.setWrap(false);
        if (c.alignment)
            alone.setAlignment(*c.alignment & Qt::AlignHorizontal_Mask);
        alone.resize(text->width(), lines);
        QImage expected(text->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        alone.render(&expected, QPoint(0, top), {}, QWidget::DrawChildren);
        QImage drawn(text->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        text->render(&drawn, {}, {}, QWidget::DrawChildren);
        EXPECT_TRUE(drawn == expected);
    }
}

using OutlinePaintingTest = testing::DesignSystemTest;

// The helpers fill straight stretches as rectangles and corners apart where the painter draws
// straight onto pixels: every pixel must stay the one Qt's fill and stroke give, at any size and
// corner, in light and dark, opaque or translucent, and wherever they cannot (scaled, a finer
// picture, off the pixel centres) they paint as Qt does.
TEST_F(OutlinePaintingTest, TheHelpersDrawThePixelsOfQtsFillAndStroke)
{
    struct Look {
        const char* name;
        QColor page, fill, outline;
    };
    const Look looks[] = {
        {"light bubble", QColor(0xF5F3FF), QColor(0xFFFFFF), QColor(0xDCD9F0)},
        {"dark bubble", QColor(0x1A1B2E), QColor(0x22243A), QColor(0x363957)},
        {"light tinted", QColor(0xF5F3FF), QColor(0xD9, 0x4F, 0x3F, 23), QColor(0xD9, 0x4F, 0x3F, 56)},
        {"dark tinted", QColor(0x1A1B2E), QColor(0xFF, 0x7A, 0x6B, 31), QColor(0xFF, 0x7A, 0x6B, 56)},
        {"failed", QColor(0x1A1B2E), QColor(0x22243A), QColor(0xFF, 0x45, 0x3A, 128)},
        {"choices", QColor(0xF5F3FF), QColor(0xFF, 0xB0, 0x20, 26), QColor(0xFF, 0xB0, 0x20, 77)},
    };
    const QSizeF sizes[] = {{670, 266}, {670, 79}, {333, 97}, {96, 300}, {57, 41}, {40, 30}, {24, 24}, {12, 80}};
    const qreal radii[] = {14, 12, 7.5, 0, 40};
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const Look& look : looks)
            for (const QSizeF size : sizes)
                for (const qreal radius : radii) {
                    SCOPED_TRACE(::testing::Message() << look.name << " " << size.width() << "x" << size.height() << " radius "
                                                      << radius << " format " << int(format));
                    const OutlineScene scene{.format = format};
                    EXPECT_TRUE(outlined(size, radius, look.page, look.fill, look.outline, scene, false) ==
                                outlined(size, radius, look.page, look.fill, look.outline, scene, true));
                }
    struct Case {
        const char* name;
        QSizeF size;
        OutlineScene scene;
    };
    const Case cases[] = {
        {"clipped across a corner and an edge", {200, 150}, {.clip = QRect(5, 3, 120, 60)}},
        {"moved by a fraction", {200, 150}, {.origin = {7.25, 9}}},
        {"scaled painter", {200, 150}, {.transform = QTransform::fromScale(1.25, 1.25)}},
        {"finer picture", {200, 150}, {.ratio = 2}},
        {"frame off the pixel centres", {200.5, 150}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Look& look : looks)
            EXPECT_TRUE(outlined(c.size, 14, look.page, look.fill, look.outline, c.scene, false) ==
                        outlined(c.size, 14, look.page, look.fill, look.outline, c.scene, true))
                << look.name;
    }
}

// A panel filled on whole pixels, as a widget fills its own rectangle: by the helper or by the
// painter's own fillPath.
QImage filled(QSizeF size, qreal radius, QColor page, QColor fill, const OutlineScene& scene, bool stock)
{
    QImage image((QSizeF(size.width() + 20, size.height() + 20) * scene.ratio).toSize(), scene.format);
    image.setDevicePixelRatio(scene.ratio);
    image.fill(page);
    QPainter painter(&image);
    painter.setTransform(scene.transform);
    painter.translate(scene.origin);
    if (scene.clip)
        painter.setClipRect(*scene.clip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(0, 0), size);
    if (stock)
        painter.fillPath(continuousRoundedRect(frame, radius), fill);
    else
        fillContinuousRoundedRect(painter, frame, radius, fill);
    return image;
}

// On whole pixels the helper fills the corners apart (a large corner a band of rows at a time) and
// the rest as rectangles: every pixel must stay the one Qt's fill gives, and wherever it cannot
// (moved by a fraction, scaled, a finer picture, corners too large for the panel) it fills as Qt.
TEST_F(OutlinePaintingTest, AFillOnWholePixelsDrawsThePixelsOfQtsFill)
{
    struct Look {
        const char* name;
        QColor page, fill;
    };
    const Look looks[] = {
        {"light glass", QColor(0xF5F3FF), QColor(255, 255, 255, 184)},
        {"dark glass", QColor(0x1A1B2E), QColor(0x2A, 0x2C, 0x45, 199)},
        {"muted tile", QColor(0xFFFFFF), QColor(0x5B, 0x4B, 0xDB, 20)},
        {"opaque", QColor(0xF5F3FF), QColor(0xFFFFFF)},
    };
    const QSizeF sizes[] = {{800, 680}, {768, 64}, {333, 97}, {96, 300}, {36, 36}, {57, 41}, {24, 24}, {12, 80}};
    const qreal radii[] = {10, 12, 14, 26, 40, 7.5, 0};
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const Look& look : looks)
            for (const QSizeF size : sizes)
                for (const qreal radius : radii) {
                    SCOPED_TRACE(::testing::Message() << look.name << " " << size.width() << "x" << size.height() << " radius "
                                                      << radius << " format " << int(format));
                    const OutlineScene scene{.format = format};
                    EXPECT_TRUE(filled(size, radius, look.page, look.fill, scene, false) ==
                                filled(size, radius, look.page, look.fill, scene, true));
                }
    struct Case {
        const char* name;
        QSizeF size;
        OutlineScene scene;
    };
    const Case cases[] = {
        {"clipped across a corner and an edge", {200, 150}, {.clip = QRect(5, 3, 120, 60)}},
        {"clipped inside a large corner", {300, 200}, {.clip = QRect(-2, 4, 30, 21)}},
        {"moved by a fraction", {200, 150}, {.origin = {7.25, 9}}},
        {"scaled painter", {200, 150}, {.transform = QTransform::fromScale(1.25, 1.25)}},
        {"finer picture", {200, 150}, {.ratio = 2}},
        {"frame off whole pixels", {200.5, 150}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Look& look : looks)
            for (const qreal radius : {14.0, 40.0})
                EXPECT_TRUE(filled(c.size, radius, look.page, look.fill, c.scene, false) ==
                            filled(c.size, radius, look.page, look.fill, c.scene, true))
                    << look.name << " radius " << radius;
    }
}

// With Qt's pool held, a tall panel on whole pixels, translucent or opaque (a list's card), must
// paint without waiting for it.
TEST_F(OutlinePaintingTest, ATallPanelOnWholePixelsIsNotHandedToQtsThreadPool)
{
    for (const QColor fill : {QColor(255, 255, 255, 184), QColor(Qt::white)}) {
        SCOPED_TRACE(fill.alpha());
        const testing::HeldThreadPool pool;
        QImage image(840, 720, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF5F3FF));
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(20, 20);
            for (const qreal radius : {10.0, 26.0, 40.0})
                fillContinuousRoundedRect(painter, QRectF(0, 0, 800, 680), radius, fill);
        }
        EXPECT_LT(pool.took(), 1500) << "the fill waited for the held thread";
    }
}

// A text cut to fit shows the whole of it when the pointer rests on it; a text shown whole, or
// one given its own tooltip, shows nothing more.
TEST_F(TextPaintingTest, ACutTextShowsItsWholeTextAsATooltip)
{
    const QString name = QStringLiteral("Demo chapter on cell structure, membranes, organelles and division.pdf");
    for (const bool wraps : {false, true}) {
        SCOPED_TRACE(wraps ? "two lines at most" : "one line");
        ThemedText text(name, [] { return T::body().font(); }, Theme::Colors::textPrimary());
        text.setWrap(wraps);
        text.setMaximumLines(wraps ? 2 : 1);
        text.resize(wraps ? 90 : 120, 60);
        text.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
        EXPECT_TRUE(text.isCut());
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), text.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&text, &hover);
        EXPECT_EQ(QToolTip::text(), name);
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }));

        text.resize(2000, 200);
        EXPECT_FALSE(text.isCut());
        QApplication::sendEvent(&text, &hover);
        EXPECT_EQ(QToolTip::text(), QString());
    }
}

// An emoji in a file's or a subject's name is drawn as itself, from a font that has it, never as
// the empty box of a missing glyph.
TEST_F(TextPaintingTest, AnEmojiInANameIsDrawnFromAFontThatHasIt)
{
    for (const QString& name : {QStringLiteral("Notes \U0001F4DA.pdf"), QStringLiteral("Biology \U0001F9EC")}) {
        SCOPED_TRACE(name.toStdString());
        QTextLayout layout(name, T::body().font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            EXPECT_FALSE(glyphs.contains(0)) << "a missing glyph in " << run.rawFont().familyName().toStdString();
        }
    }
}

} // namespace
} // namespace sorvel
