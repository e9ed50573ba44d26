/*
 * Pins the HTML of an occlusion card and the reading of that HTML back into a figure. render
 * writes one paragraph holding the picture and a span for each mask, and its exact text is
 * compared because read depends on the same markup. Mode, target and answerShown together decide
 * which masks are revealed. Escaping on the way out must be undone on the way in, and numbers must
 * not follow the locale.
 */
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace sorvel;

namespace {

// The height of -1 is not a usable size. render writes it unchanged as data-h="-1", and read hands
// it back as -1.
OcclusionFigure figure(std::optional<QString> caption = std::nullopt)
{
    OcclusionFigure f;
    f.hash = "abc123";
    f.width = 800;
    f.height = -1;
    f.caption = caption;
    return f;
}

// The card up to the end of the picture, with the paragraph still open, so callers append the
// masks and the closing tag. It fits only figure() with target "m1" in hide-one mode.
const QString head = QStringLiteral(R"(<p data-occlusion="1" class="occlusion" data-mode="hide-one-guess-one" data-occlusion-target="m1">)"
                                    R"(<span class="occlusion-figure"><img src="media/images/abc123" alt="" data-w="800" data-h="-1"></span>)");

} // namespace

TEST(OcclusionCardHTML, WritesTheCardByteForByte)
{
    // A missing caption and an empty one give the same empty alt text.
    EXPECT_EQ(OcclusionCardHTML::render(figure(), std::nullopt, {}, "m1", OcclusionMode::hideOneGuessOne, false), head + "</p>");
    EXPECT_EQ(OcclusionCardHTML::render(figure(""), std::nullopt, {}, "m1", OcclusionMode::hideOneGuessOne, false), head + "</p>");

    // Fractions are clamped to 0..1 and written as percentages with three decimals: 2.5 becomes
    // 100.000%, -0.2 becomes 0.000% and 0.0005 becomes 0.050%. NaN would be invalid in CSS and is
    // written as 0.000%.
    const QList<OcclusionSavedMask> masks{{"m1", {0.125, 0.3333333, 2.5, -0.2}, "Aorta", "ocr"},
                                          {"m2", {std::numeric_limits<double>::quiet_NaN(), 1.0, 0, 0.0005}, "Vena", "ocr"}};
    EXPECT_EQ(OcclusionCardHTML::render(figure(), std::nullopt, masks, "m1", OcclusionMode::hideOneGuessOne, false),
              head +
                  R"(<span data-blank="" data-reveal="false" data-occlusion-mask="m1" data-answer="Aorta" class="occlusion-mask occlusion-target" )"
                  R"(style="left:12.500%;top:33.333%;width:100.000%;height:0.000%">Aorta</span>)"
                  R"(<span data-blank="" data-reveal="true" data-occlusion-mask="m2" data-answer="Vena" class="occlusion-mask" )"
                  R"(style="left:0.000%;top:100.000%;width:0.000%;height:0.050%">Vena</span></p>)");

    // Hostile text is escaped everywhere it is written.
    OcclusionFigure hostile = figure(R"("><script>alert('x')</script>)");
    // The target is given with its raw quote and still matches this mask, so ids are compared
    // before they are escaped.
    const QList<OcclusionSavedMask> evil{{R"(m"1)", {0, 0, 0.1, 0.1}, "<b>Tom & Jerry's</b>", "ocr"}};
    EXPECT_EQ(OcclusionCardHTML::render(hostile, "https://cdn.example/i.png?a=1&b=2", evil, R"(m"1)",
                                        OcclusionMode::hideAllGuessOne, true),
              QStringLiteral(R"(<p data-occlusion="1" class="occlusion" data-mode="hide-all-guess-one" data-occlusion-target="m&quot;1">)"
                             R"(<span class="occlusion-figure"><img src="https://cdn.example/i.png?a=1&amp;b=2" )"
                             R"(alt="&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;" data-w="800" data-h="-1"></span>)"
                             R"(<span data-blank="" data-reveal="true" data-occlusion-mask="m&quot;1" )"
                             R"(data-answer="&lt;b&gt;Tom &amp; Jerry&#39;s&lt;/b&gt;" class="occlusion-mask occlusion-target" )"
                             R"(style="left:0.000%;top:0.000%;width:10.000%;height:10.000%">&lt;b&gt;Tom &amp; Jerry&#39;s&lt;/b&gt;</span></p>)"));
    // Text is taken literally, so the ampersand of an existing entity is escaped again. Calling
    // escape twice would therefore change what the reader sees.
    EXPECT_EQ(OcclusionCardHTML::escape("&amp; \u00E9\n"), "&amp;amp; \u00E9\n");
}

TEST(OcclusionCardHTML, RevealRuleAndLocale)
{
    // Two masks share the id "t", and both are treated as the target.
    const QList<OcclusionSavedMask> masks{{"t", {}, "T", "ocr"}, {"o", {}, "O", "ocr"}, {"t", {}, "T2", "ocr"}};
    // Hide one reveals a mask unless it is the target and the answer is not shown yet. Hide all
    // reveals only the target, and only with the answer. An unknown target matches no mask, so
    // hide one reveals everything and hide all nothing.
    const struct {
        OcclusionMode mode;
        bool answerShown;
        QString target;
        const char* reveals;
    } cases[] = {
        {OcclusionMode::hideOneGuessOne, false, "t", "false true false"},
        {OcclusionMode::hideOneGuessOne, true, "t", "true true true"},
        {OcclusionMode::hideAllGuessOne, false, "t", "false false false"},
        {OcclusionMode::hideAllGuessOne, true, "t", "true false true"},
        {OcclusionMode::hideOneGuessOne, false, "none", "true true true"},
        {OcclusionMode::hideAllGuessOne, true, "none", "false false false"},
    };
    for (const auto& c : cases) {
        const QString html = OcclusionCardHTML::render(figure(), std::nullopt, masks, c.target, c.mode, c.answerShown);
        QStringList reveals;
        qsizetype at = 0;
        while ((at = html.indexOf(QStringLiteral("data-reveal=\""), at)) >= 0) {
            // Steps over the 13 characters of data-reveal=" to the value. Without the step indexOf
            // would find the same place for ever.
            at += 13;
            reveals.append(html.mid(at, html.indexOf(u'"', at) - at));
        }
        EXPECT_EQ(reveals.join(u' '), c.reveals) << c.target.toStdString() << int(c.mode) << c.answerShown;
        // The closing quote in the pattern picks out the class name. The paragraph's
        // data-occlusion-target attribute has an equals sign there and is not counted.
        EXPECT_EQ(html.count(QStringLiteral("occlusion-target\"")), c.target == "t" ? 2 : 0);
    }

    // CSS accepts only a point as decimal mark, so 0.125 must come out as 12.500% under a locale
    // that writes a comma.
    const sorvel::testing::DecimalCommaLocale comma;
    EXPECT_TRUE(OcclusionCardHTML::render(figure(), std::nullopt, {{"m", {0.5, 0.25, 0.125, 1}, "M", "ocr"}}, "m",
                                          OcclusionMode::hideAllGuessOne, false)
                    .contains("left:50.000%;top:25.000%;width:12.500%;height:100.000%"));
}

// What the card writes it reads back, to draw the figure where no web page can: the picture's
// address and size, each mask's box, answer, target and showing, and the markup around it.
TEST(OcclusionCardHTML, ReadsBackTheFigureItWrites)
{
    // Caption and labels contain characters that are escaped in HTML, so the comparison fails if
    // read returns them still escaped.
    OcclusionFigure drawn = figure(QStringLiteral("Skull & jaw"));
    drawn.height = 600;
    const QList<OcclusionSavedMask> masks{{"m1", {0.125, 0.25, 0.5, 0.1}, "Parietal <bone>", "ocr"},
                                          {"m2", {0.6, 0.7, 0.2, 0.05}, "Jaw \"mandible\"", "ocr"}};
    const QString card = OcclusionCardHTML::render(drawn, QStringLiteral("data:image/png;base64,AAAA"), masks, "m2",
                                                   OcclusionMode::hideAllGuessOne, true);
    // The card sits between other markup. read takes its paragraph out and joins what stood before
    // and after it into rest.
    const auto read = OcclusionCardHTML::read(QStringLiteral("<h2>Name it</h2>") + card + QStringLiteral("<p>p. 3</p>"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->imageSource, QStringLiteral("data:image/png;base64,AAAA"));
    EXPECT_EQ(read->caption, QStringLiteral("Skull & jaw"));
    EXPECT_EQ(read->width, 800);
    EXPECT_EQ(read->height, 600);
    EXPECT_EQ(read->rest, QStringLiteral("<h2>Name it</h2><p>p. 3</p>"));
    ASSERT_EQ(read->masks.size(), 2);
    const auto& first = read->masks[0];
    EXPECT_EQ(first.id, QStringLiteral("m1"));
    EXPECT_EQ(first.label, QStringLiteral("Parietal <bone>"));
    // 0.125 is written as 12.500%, so three decimals lose nothing for these boxes.
    EXPECT_EQ(first.box, (OcclusionBox{0.125, 0.25, 0.5, 0.1}));
    EXPECT_FALSE(first.target);
    EXPECT_FALSE(first.revealed) << "hide all: the others stay covered on the back";
    EXPECT_EQ(read->masks[1].label, QStringLiteral("Jaw \"mandible\""));
    EXPECT_TRUE(read->masks[1].target);
    EXPECT_TRUE(read->masks[1].revealed) << "the asked one shows on the back";

    EXPECT_EQ(OcclusionCardHTML::read(QStringLiteral("<p>What is a cell?</p>")), std::nullopt);
    // A figure without masks still reads as a figure, unlike the plain paragraph above.
    EXPECT_EQ(OcclusionCardHTML::read(head + "</p>")->height, -1);
}
