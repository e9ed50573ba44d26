#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelMarkdown/Math/LatexSandbox.h"
#include "SorvelMarkdown/Views/MarkdownInlineText.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "SorvelMarkdown/Views/MathBlockView.h"
#include "SorvelMarkdown/Views/MathMetrics.h"

#include "TexTesting.h"
#include "ViewTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace sorvel {
namespace {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// What a list held in place holds, as a list.
template <class T, qsizetype Held>
QList<T> listOf(const QVarLengthArray<T, Held>& held)
{
    return QList<T>(held.begin(), held.end());
}

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(MathMetrics, SizesPerStyle)
{
    EXPECT_EQ(MathMetrics::displayPointSize(TextStyle::body), 17);
    EXPECT_DOUBLE_EQ(MathMetrics::inlinePointSize(TextStyle::body), 17 * 0.88);
    EXPECT_DOUBLE_EQ(MathMetrics::inlinePointSize(TextStyle::caption2), 11 * 0.88);
    EXPECT_EQ(MathMetrics::displayPointSize(TextStyle::largeTitle), 34);
}

TEST(MarkdownTheme, FromTokensTakesTheDesignSystemsFontsAndTheSchemeInForce)
{
    using Theme::Typography::Design;
    EXPECT_EQ(MarkdownTheme::fromTokens().fontFor(TextStyle::caption, Design::monospaced, Weight::bold),
              Theme::Typography::font(TextStyle::caption, Design::monospaced, Weight::bold));

    auto& environment = ThemeEnvironment::shared();
    const Theme::ColorScheme before = environment.systemColorScheme();
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        environment.setSystemColorScheme(scheme);
        const MarkdownTheme theme = MarkdownTheme::fromTokens();
        EXPECT_EQ(theme.textPrimary, Theme::Colors::textPrimary().resolve(scheme));
        EXPECT_EQ(theme.textSecondary, Theme::Colors::textSecondary().resolve(scheme));
        EXPECT_EQ(theme.accentText, Theme::Colors::accentText().resolve(scheme));
        EXPECT_EQ(theme.surface, Theme::Colors::surface().resolve(scheme));
        EXPECT_EQ(theme.surfaceMuted, Theme::Colors::surfaceMuted().resolve(scheme));
        EXPECT_EQ(theme.border, Theme::Colors::border().resolve(scheme));
    }
    EXPECT_NE(Theme::Colors::textPrimary().resolve(Theme::ColorScheme::light),
              Theme::Colors::textPrimary().resolve(Theme::ColorScheme::dark));
    environment.setSystemColorScheme(before);
}

// Text made in one appearance and shown after a switch: the colour given as a theme colour follows,
// the colour given as a resolved one stays (its maker asked for exactly that colour).
TEST(MarkdownText, TextInAThemeColourFollowsAChangeOfAppearance)
{
    auto& environment = ThemeEnvironment::shared();
    const Theme::ColorScheme before = environment.systemColorScheme();
    environment.setSystemColorScheme(Theme::ColorScheme::light);
    MarkdownText following(QStringLiteral("Demo **reply**"), TextStyle::body, Weight::regular, Theme::Colors::textPrimary(),
                           MarkdownTheme::fromTokens());
    MarkdownText fixed(QStringLiteral("Demo **reply**"), TextStyle::body, Weight::regular,
                       Theme::Colors::textPrimary().current(), MarkdownTheme::fromTokens());
    environment.setSystemColorScheme(Theme::ColorScheme::dark);

    const auto hasOpaquePixelNear = [](QWidget& widget, const QColor& colour) {
        widget.resize(widget.sizeHint().expandedTo(QSize(200, 40)));
        const QImage image = widget.grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 240 && std::abs(pixel.red() - colour.red()) < 24
                    && std::abs(pixel.green() - colour.green()) < 24 && std::abs(pixel.blue() - colour.blue()) < 24)
                    return true;
            }
        return false;
    };
    const QColor darkText = Theme::Colors::textPrimary().resolve(Theme::ColorScheme::dark);
    const QColor lightText = Theme::Colors::textPrimary().resolve(Theme::ColorScheme::light);
    EXPECT_TRUE(hasOpaquePixelNear(following, darkText));
    EXPECT_FALSE(hasOpaquePixelNear(following, lightText));
    EXPECT_TRUE(hasOpaquePixelNear(fixed, lightText));
    environment.setSystemColorScheme(before);
}

TEST(MarkdownInlineTextComposition, FormulasAreCutOutBeforeMarkdown)
{
    const auto composed = MarkdownInlineText::attributedText(u"*a* $x_1 * y_2$ and _b_ $$c^*$$");
    EXPECT_EQ(listOf(composed.formulas), (QList<SourceText>{"x_1 * y_2", "c^*"}));
    ASSERT_TRUE(composed.label);
    EXPECT_EQ(*composed.label, "a x_1 * y_2 and b c^*");
    QList<InlineRun> expected = {{"a", InlineRun::emphasis}, {" "}, {"\uE000", 0, {}, 0}, {" and "},
                                 {"b", InlineRun::emphasis}, {" "}, {"\uE000", 0, {}, 1}};
    EXPECT_EQ(listOf(composed.runs), expected);

    const auto none = MarkdownInlineText::attributedText(u"**plain**");
    EXPECT_TRUE(none.formulas.isEmpty());
    EXPECT_FALSE(none.label);
    EXPECT_TRUE(MarkdownInlineText::attributedText(u"").runs.isEmpty());

    // A stand-in character already in the text stays a character and takes no formula's place.
    const auto stray = MarkdownInlineText::attributedText(u"\uE000 $x$ \uE000 $y$");
    EXPECT_EQ(*stray.label, "\uE000 x \uE000 y");
    EXPECT_EQ(stray.runs[1].object, 0);
    EXPECT_EQ(stray.runs[3].object, 1);
}

// A text's runs and formulas, whether they fit in the place held for them or not, come through a
// copy and a move of what was read.
TEST(MarkdownInlineTextComposition, CopiesAndMovesKeepRunsAndFormulas)
{
    for (const char16_t* text : {u"plain", u"$a$", u"x $a$", u"x $a$ y $b$ z $c$ w", u"*a* $b$ **c** $d$ [e](f) $g$"}) {
        const auto read = MarkdownInlineText::attributedText(QStringView(text));
        ASSERT_FALSE(read.runs.isEmpty());
        auto copy = read;
        EXPECT_EQ(listOf(copy.runs), listOf(read.runs));
        EXPECT_EQ(listOf(copy.formulas), listOf(read.formulas));
        EXPECT_EQ(copy.label, read.label);
        const auto moved = std::move(copy);
        EXPECT_EQ(listOf(moved.runs), listOf(read.runs));
        EXPECT_EQ(listOf(moved.formulas), listOf(read.formulas));
        EXPECT_EQ(moved.label, read.label);
    }
    const auto three = MarkdownInlineText::attributedText(u"x $a$ y $b$ z $c$ w");
    EXPECT_EQ(listOf(three.formulas), (QList<SourceText>{"a", "b", "c"}));
    EXPECT_EQ(three.runs.size(), 7);
}

// The dollar that may open a formula is looked for eight characters at a time, with the marks: a
// formula is cut out wherever it falls in and across those groups, and a text without one is one
// plain run.
TEST(MarkdownInlineTextComposition, FindsFormulasWhereverTheyFall)
{
    for (qsizetype at = 0; at <= 17; ++at) {
        const QString before(at, u'a'), after(17 - at, u'a');
        const auto composed = MarkdownInlineText::attributedText(before + QStringLiteral("$x$") + after);
        EXPECT_EQ(listOf(composed.formulas), QList<SourceText>{"x"}) << at;
        EXPECT_EQ(composed.label, before + u'x' + after) << at;
        const auto plain = MarkdownInlineText::attributedText(before + QStringLiteral("x") + after);
        EXPECT_EQ(listOf(plain.runs), QList<InlineRun>{{before + u'x' + after}}) << at;
        EXPECT_FALSE(plain.label) << at;
    }
}

// Text that only formulas break up is read as written around their stand-ins, whether the span
// rules have nothing to act on (line starts that look like blocks, blank lines, edge spaces), an
// escaped dollar stands in it, or markup follows.
TEST(MarkdownInlineTextComposition, PlainTextAroundFormulasStaysAsWritten)
{
    const auto object = [](int index) { return InlineRun("\uE000", InlineRun::plain, {}, index); };
    const struct {
        const char16_t* text;
        QList<InlineRun> runs;
        const char* label;
    } cases[] = {
        {u"x $a$ y $b$", {{"x "}, object(0), {" y "}, object(1)}, "x a y b"},
        {u"$a$$b$", {object(0), object(1)}, "ab"},
        {u"  $x$\n\n# $y$  \n- z", {{"  "}, object(0), {"\n\n# "}, object(1), {"  \n- z"}}, "  x\n\n# y  \n- z"},
        {u"price \\$5 and $x$", {{"price $5 and "}, object(0)}, "price $5 and x"},
        {u"$x$ *a*", {object(0), {" "}, {"a", InlineRun::emphasis}}, "x a"},
    };
    for (const auto& c : cases) {
        const auto composed = MarkdownInlineText::attributedText(QStringView(c.text));
        EXPECT_EQ(listOf(composed.runs), c.runs) << QString::fromUtf16(c.text).toStdString();
        ASSERT_TRUE(composed.label);
        EXPECT_EQ(*composed.label, QString::fromUtf8(c.label));
    }
}

// Formulas share the text they were cut from: changing or dropping that text afterwards leaves them
// as they were, whether it came as a string or as a view of one.
TEST(MarkdownInlineTextComposition, FormulasKeepTheirTextsWhenTheSourceChangesOrGoes)
{
    auto source = std::make_unique<QString>(QStringLiteral("a $x_1$ b \\(y\\) \\$5"));
    const auto fromString = MarkdownInlineText::attributedText(*source);
    const auto fromView = MarkdownInlineText::attributedText(QStringView(*source));
    source->fill(u'z');
    source.reset();
    for (const auto* composed : {&fromString, &fromView}) {
        EXPECT_EQ(listOf(composed->formulas), (QList<SourceText>{"x_1", "y"}));
        EXPECT_EQ(composed->label, QStringLiteral("a x_1 b y $5"));
    }
}

class MarkdownViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        texUnavailable = testing::texSkipReason();
    }

    MarkdownTheme theme = testing::testTheme();
    std::optional<std::string> texUnavailable;
};

// A text keeps the glyphs of its last layout for the paint after it: measured at other widths
// first, in any order, or given a new text, it paints what a text laid out only at its width paints.
TEST_F(MarkdownViews, ATextPaintsItsWidthsLinesWhateverItWasMeasuredAtBefore)
{
    const QString text = QStringLiteral("A **wrapping** answer with *emphasis*, `code` and a [link](https://example.com) that "
                                        "runs over several lines at the narrow width.");
    const auto painted = [&](const QString& shown, const std::function<void(MarkdownInlineText&)>& before) {
        MarkdownInlineText view(text, TextStyle::body, Weight::regular, theme.textPrimary, theme);
        before(view);
        if (shown != text) {
            QTextCharFormat format;
            format.setFont(view.baseFont());
            format.setForeground(theme.textPrimary);
            view.setPieces({InlinePiece{shown, format, {}, std::nullopt}}, view.baseFont());
        }
        view.resize(180, view.heightForWidth(180));
        return view.grab().toImage();
    };
    const QImage alone = painted(text, [](MarkdownInlineText&) {});
    const std::function<void(MarkdownInlineText&)> measures[] = {
        [](MarkdownInlineText& view) { view.sizeHint(); },
        [](MarkdownInlineText& view) { view.heightForWidth(90); view.heightForWidth(400); },
        [](MarkdownInlineText& view) { view.resize(90, view.heightForWidth(90)); view.grab(); },
        [](MarkdownInlineText& view) { view.resize(600, view.heightForWidth(600)); view.grab(); view.heightForWidth(120); },
    };
    for (size_t i = 0; i < std::size(measures); ++i)
        EXPECT_TRUE(painted(text, measures[i]) == alone) << "measures " << i;
    // A new text is shaped anew, not drawn from the old one's glyphs.
    const QString other = QStringLiteral("Another answer, **shorter**.");
    const QImage otherAlone = painted(other, [](MarkdownInlineText&) {});
    EXPECT_TRUE(painted(other, measures[2]) == otherAlone);
    EXPECT_FALSE(otherAlone == alone);
}

TEST_F(MarkdownViews, InlineFormulaSitsOnTheTextBaseline)
{
    if (texUnavailable)
        GTEST_SKIP() << *texUnavailable;
    MarkdownInlineText view("Take $\\begin{matrix}a\\\\b\\\\c\\end{matrix}$ and $y$ now, then a longer sentence so that the text wraps.",
                            TextStyle::body, Weight::regular, theme.textPrimary, theme);
    EXPECT_TRUE(view.visibleText().contains("$\\begin{matrix}")); // source until the image is ready
    view.resize(220, view.heightForWidth(220));
    ASSERT_TRUE(waitFor([&] { return view.shownFormulaCount() == 2; }));
    view.resize(220, view.heightForWidth(220));
    const auto placements = view.formulaPlacements();
    ASSERT_EQ(placements.size(), 2);
    for (const auto& p : placements) {
        EXPECT_GT(p.descent, 0);
        EXPECT_NEAR(p.rect.bottom() - p.descent, p.baseline, 0.01);
    }
    // The matrix is taller than the font: its line grows, and the baseline lies lower.
    EXPECT_GT(view.firstBaseline(), QFontMetricsF(view.baseFont()).ascent());
    EXPECT_EQ(view.accessibleName(),
              "Take \\begin{matrix}a\\\\b\\\\c\\end{matrix} and y now, then a longer sentence so that the text wraps.");
    // Inline formulas are set at the inline size of the style, in the text's colour.
    EXPECT_TRUE(MathTypesetEngine::shared().cached({"y", 14.96, theme.textPrimary, false, view.devicePixelRatioF()}));
}

TEST_F(MarkdownViews, FormulasTeXRejectsShowTheirSource)
{
    if (texUnavailable)
        GTEST_SKIP() << *texUnavailable;
    ASSERT_FALSE(MathTypesetter::render("\\nosuchmacro", MathMetrics::inlinePointSize(TextStyle::body), theme.textPrimary, false));
    MarkdownInlineText view("a $$\\nosuchmacro$$ b", TextStyle::body, Weight::regular, theme.textPrimary, theme);
    EXPECT_EQ(view.visibleText(), "a $\\nosuchmacro$ b");
    MathBlockView block("\\nosuchmacro", TextStyle::body, theme.textPrimary, theme);
    MathBlockView good("\\sum_{i=1}^n i", TextStyle::body, theme.textPrimary, theme);
    ASSERT_TRUE(waitFor([&] { return good.showsImage(); }));
    EXPECT_FALSE(block.showsImage());
    EXPECT_EQ(block.accessibleName(), "\\nosuchmacro");
    // Display formulas in a block are set at the style's display size.
    EXPECT_TRUE(MathTypesetEngine::shared().cached({"\\sum_{i=1}^n i", 17, theme.textPrimary, true, good.devicePixelRatioF()}));
}

TEST_F(MarkdownViews, LightAndDarkInkAreTypesetApart)
{
    if (texUnavailable)
        GTEST_SKIP() << *texUnavailable;
    const QColor light(0x1A, 0x1B, 0x2E), dark(0xF1, 0xEF, 0xFF);
    MarkdownInlineText a("$z^3$", TextStyle::body, Weight::regular, light, theme);
    MarkdownInlineText b("$z^3$", TextStyle::body, Weight::regular, dark, theme);
    ASSERT_TRUE(waitFor([&] { return a.shownFormulaCount() == 1 && b.shownFormulaCount() == 1; }));
    const auto first = MathTypesetEngine::shared().cached({"z^3", 14.96, light, false, a.devicePixelRatioF()});
    const auto second = MathTypesetEngine::shared().cached({"z^3", 14.96, dark, false, b.devicePixelRatioF()});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->image, second->image);
}

// Texts measured before their formulas are typeset (a cold cache) take the height the images need
// once they arrive, in a list item as in a paragraph, and push down what lies below them: in a
// window of their own, in a row of a lazy column in a scroll area (a conversation), and when the
// images arrive while the text is hidden.
TEST_F(MarkdownViews, TextsGrowAndPushDownWhenTheirFormulasArriveLate)
{
    if (texUnavailable)
        GTEST_SKIP() << *texUnavailable;
    struct Case {
        const char* name;
        bool inLazyColumn;
        bool hiddenWhileTypesetting;
    };
    const Case cases[] = {
        {"alone", false, false},
        {"alone, hidden while typesetting", false, true},
        {"lazy column", true, false},
        {"lazy column, hidden while typesetting", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A busy machine may typeset the formulas before the text is first measured (the lazy
        // column makes its rows over a few turns): the case starts again with new ones.
        for (int attempt = 0;; ++attempt) {
            // Formulas no earlier run has typeset, so none is in a cache, and taller than the text.
            const QString tag = QString::number(QRandomGenerator::global()->generate());
            const QString tall = "$\\begin{matrix}a\\\\b\\\\c\\end{matrix}_{" + tag + "}$";
            const QString markdown = "Before " + tall + " the list.\n\n- first " + tall + " item\n- second $x_{" + tag +
                                     "}$ item, long enough to wrap " + tall + " at this width\n\n1. numbered " + tall +
                                     "\n\nAfter the list.";
            auto* text = new MarkdownText(markdown, TextStyle::body, Weight::regular, theme.textPrimary, theme);
            std::unique_ptr<QWidget> window;
            SorvelLazyColumn* column = nullptr;
            QWidget* below = nullptr;
            if (c.inLazyColumn) {
                auto* area = new QScrollArea;
                window.reset(area);
                area->setWidgetResizable(true);
                auto* page = new QWidget;
                auto* pageColumn = new QVBoxLayout(page);
                column = new SorvelLazyColumn;
                column->setSpacing(8);
                pageColumn->addWidget(column);
                pageColumn->addStretch();
                area->setWidget(page);
                column->setRows({"text", "below"}, [&](qsizetype index) -> QWidget* {
                    if (index == 1)
                        return below = new QLabel("below");
                    auto* row = new QWidget;
                    auto* rowColumn = new QVBoxLayout(row);
                    rowColumn->setContentsMargins(12, 10, 12, 10);
                    rowColumn->addWidget(text);
                    return row;
                });
            } else {
                window = std::make_unique<QWidget>();
                auto* windowColumn = new QVBoxLayout(window.get());
                windowColumn->addWidget(text);
                windowColumn->addStretch();
            }
            // Wide enough for a formula's source to fit on one line: its image is taller.
            window->resize(1000, 700);
            window->show();
            ASSERT_TRUE(waitFor([&] { return !column || column->madeCount() == 2; }));
            const auto inlines = text->findChildren<MarkdownInlineText*>();
            ASSERT_EQ(inlines.size(), 5);
            const bool typesetEarly =
                std::any_of(inlines.begin(), inlines.end(), [](const MarkdownInlineText* view) { return view->shownFormulaCount() > 0; });
            if (typesetEarly && attempt < 3)
                continue;
            for (const auto* view : inlines)
                ASSERT_EQ(view->shownFormulaCount(), 0) << "typeset before the text was measured";
            if (c.hiddenWhileTypesetting)
                window->hide();
            const auto allShown = [&] {
                return std::all_of(inlines.begin(), inlines.end(), [](const MarkdownInlineText* view) {
                    return view->shownFormulaCount() == view->text().count(u'$') / 2;
                });
            };
            ASSERT_TRUE(waitFor(allShown));
            window->show();
            // Each text as high as it needs at its width and no higher, each below the one before, the
            // row below the text's row below all of it.
            const auto fault = [&]() -> QString {
                for (qsizetype k = 0; k < inlines.size(); ++k) {
                    const MarkdownInlineText* view = inlines[k];
                    if (view->height() != view->heightForWidth(view->width()))
                        return QString("text %1 is %2 high, needs %3").arg(k).arg(view->height()).arg(view->heightForWidth(view->width()));
                    if (k > 0) {
                        const int top = view->mapTo(window.get(), QPoint(0, 0)).y();
                        const MarkdownInlineText* before = inlines[k - 1];
                        const int end = before->mapTo(window.get(), QPoint(0, before->height())).y();
                        if (top < end)
                            return QString("text %1 starts at %2, over the end of the one before at %3").arg(k).arg(top).arg(end);
                    }
                }
                if (below) {
                    const QWidget* last = inlines.last();
                    const int end = last->mapTo(below->parentWidget(), QPoint(0, last->height())).y();
                    if (below->y() < end)
                        return QString("the next row starts at %1, over the text ending at %2").arg(below->y()).arg(end);
                }
                return {};
            };
            waitFor([&] { return fault().isEmpty(); }, 2000);
            EXPECT_EQ(fault().toStdString(), "");
            break;
        }
    }
}

TEST_F(MarkdownViews, BlocksBecomeTheirViews)
{
    MarkdownText text("# Title\n\n### Small\n\npara *x*\n\n> quoted\n\n```\n**not bold** $x$\n```\n\n---\n\n- a\n  - b\n    - c\n      - deep\n",
                      TextStyle::subheadline, Weight::regular, theme.textPrimary, theme);
    const auto inlines = text.findChildren<MarkdownInlineText*>();
    ASSERT_EQ(inlines.size(), 8);
    EXPECT_EQ(inlines[0]->text(), "Title");
    EXPECT_EQ(inlines[0]->contentsMargins().top(), 6);
    EXPECT_EQ(inlines[0]->baseFont().pixelSize(), 22); // title2
    EXPECT_EQ(inlines[0]->baseFont().weight(), QFont::DemiBold);
    EXPECT_EQ(inlines[1]->contentsMargins().top(), 0);
    EXPECT_EQ(inlines[1]->baseFont().pixelSize(), 17); // headline
    EXPECT_EQ(inlines[2]->baseFont().pixelSize(), 15); // the text's own style
    EXPECT_EQ(inlines[3]->text(), "quoted");

    const auto labels = text.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "**not bold** $x$");
    EXPECT_EQ(labels[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels[0]->font().family(), "DejaVu Sans Mono");

    text.resize(400, 600);
    text.show();
    QCoreApplication::processEvents();
    // The deepest item is indented 48 points before its marker.
    const int markerAndGap = inlines[4]->mapTo(&text, QPoint(0, 0)).x();
    EXPECT_GT(markerAndGap, 8);
    EXPECT_NEAR(inlines[7]->mapTo(&text, QPoint(0, 0)).x() - markerAndGap, 48, 2);

    text.setText("");
    EXPECT_TRUE(text.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(MarkdownViews, TableCellsAndDividers)
{
    const auto tableOf = [&](const QString& markdown) {
        auto* text = new MarkdownText(markdown, TextStyle::body, Weight::regular, Qt::red, theme);
        return std::unique_ptr<MarkdownText>(text);
    };
    const auto owner = tableOf("| a | b | c |\n|:-:|--:|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n| 7 | 8 | 9 |");
    auto* table = owner->findChild<MarkdownTableView*>();
    ASSERT_NE(table, nullptr);
    auto* grid = table->widget()->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // Header row, full divider, then rows with a fainter divider between them: 1 + 1 + 3 + 2.
    EXPECT_EQ(grid->rowCount(), 7);
    const auto cells = table->findChildren<MarkdownInlineText*>();
    ASSERT_EQ(cells.size(), 12);
    EXPECT_EQ(cells[0]->baseFont().weight(), QFont::DemiBold);
    EXPECT_EQ(cells[3]->baseFont().weight(), QFont::Normal);
    EXPECT_EQ(cells[0]->contentsMargins(), QMargins(12, 8, 12, 8));
    // All cell text is the primary colour, whatever the text's own colour; missing alignments lead.
    EXPECT_EQ(cells[3]->accessibleName(), "1");

    const auto single = tableOf("| a |\n|---|\n| 1 |");
    EXPECT_EQ(single->findChild<MarkdownTableView*>()->widget()->findChild<QGridLayout*>()->rowCount(), 3);
    const auto headerOnly = tableOf("| a |\n|---|");
    EXPECT_EQ(headerOnly->findChild<MarkdownTableView*>()->widget()->findChild<QGridLayout*>()->rowCount(), 2);

    // A table wider than its space scrolls sideways instead of squeezing.
    const auto wide = tableOf("| " + QString("word ").repeated(40) + "|\n|---|");
    auto* wideTable = wide->findChild<MarkdownTableView*>();
    wide->resize(200, 300);
    wide->show();
    QCoreApplication::processEvents();
    EXPECT_GT(wideTable->widget()->width(), 200);
    EXPECT_LE(wideTable->width(), 200);
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A host that handles links gets every one; the text opens nothing itself.
TEST(MarkdownLinks, TheHostsHandlerTakesEveryLink)
{
    MarkdownTheme theme = testing::testTheme();
    QList<QUrl> opened;
    theme.openLink = [&](const QUrl& url) { opened << url; };
    MarkdownInlineText text(QStringLiteral("[here](javascript:alert(1))"), Theme::Typography::TextStyle::body,
                            Theme::Typography::Weight::regular, theme.textPrimary, theme);
    text.resize(300, 60);
    text.show();
    waitFor([] { return false; }, 50); // the text is laid out on the next turn
    const QPointF at(6, text.contentsRect().top() + 4);
    QMouseEvent release(QEvent::MouseButtonRelease, at, text.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&text, &release);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "javascript");
}

} // namespace
} // namespace sorvel
