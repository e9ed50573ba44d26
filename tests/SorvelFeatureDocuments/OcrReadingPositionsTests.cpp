/*
 * Checks the arithmetic behind the reader's page tracking and the text matching behind its
 * highlights, without building a widget. Page frames are pairs of top and bottom, and the tests
 * follow them from the shown pages to the current page, the progress and the scroll target.
 * Matches are half-open ranges of UTF-16 units in the page as given, so the folding that sets
 * aside case, accents, white space or punctuation has to map each hit back to the original text.
 */
#include "SorvelFeatureDocuments/OcrReader/FoldedText.h"
#include "SorvelFeatureDocuments/OcrReader/OcrHighlights.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReadingPositions.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::OcrReadingPositions;

namespace {

OcrPageNumbering numbered(QList<qint64> numbers, bool trustworthy = true)
{
    return OcrPageNumbering{.pageNumbers = std::move(numbers), .isTrustworthy = trustworthy};
}

// Turns positions in the numbering into page numbers, so a test can state the pages it expects;
// shown must hold valid positions only.
QList<qint64> numbersOf(const QList<qsizetype>& shown, const OcrPageNumbering& numbering)
{
    QList<qint64> numbers;
    for (const qsizetype k : shown)
        numbers << numbering.pageNumbers[k];
    return numbers;
}

} // namespace

TEST(OcrReadingPositions, ShownAndTrackedPages)
{
    const OcrPageNumbering ten = numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(numbersOf(shownPageIndexes(10, ten, OcrPageRange(5, 7)), ten), QList<qint64>({5, 6, 7}));
    EXPECT_EQ(shownPageIndexes(10, ten, OcrPageRange(50, 60)).size(), 10) << "a range that matches nothing shows all";
    EXPECT_EQ(shownPageIndexes(10, numbered(ten.pageNumbers, false), OcrPageRange(5, 7)).size(), 10);
    EXPECT_EQ(shownPageIndexes(12, ten, std::nullopt).size(), 10) << "as many as there are numbers";
    EXPECT_TRUE(shownPageIndexes(-1, ten, std::nullopt).isEmpty());

    const auto all = shownPageIndexes(10, ten, std::nullopt);
    EXPECT_EQ(trackedPageNumbers(all, ten, OcrPageRange(3, 4)), QList<qint64>({3, 4}));
    EXPECT_EQ(trackedPageNumbers(all, ten, OcrPageRange(3, 3)), QList<qint64>({3}));
    // Tracking is stricter than showing: without a trustworthy numbering or without a range it
    // gives no pages, instead of all of them.
    EXPECT_TRUE(trackedPageNumbers(all, numbered(ten.pageNumbers, false), OcrPageRange(3, 4)).isEmpty());
    EXPECT_TRUE(trackedPageNumbers(all, ten, std::nullopt).isEmpty());
}

TEST(OcrReadingPositions, CurrentPageProgressAndScrollTarget)
{
    // The page with the most visible height wins. In the second case page 4 shows 300 units and
    // page 5 only 299, from 501 to 800, although page 5's middle is 450.5 from the centre and page
    // 4's is 600. Distance decides when nothing is visible. In the first case both the heights and
    // the distances, 200 each, are equal, and the lower number wins.
    const struct {
        const char* name;
        OcrPageFrames frames;
        double height;
        std::optional<qint64> current;
    } pages[] = {
        {"two halves of 800", {{4, {0, 400}}, {5, {400, 800}}}, 800, 4},
        {"300 beats 299 nearer the middle", {{4, {-700, 300}}, {5, {501, 1200}}}, 800, 4},
        {"nothing visible: the nearest middle", {{4, {900, 1000}}, {5, {1100, 1200}}}, 800, 4},
        {"no viewport", {{4, {0, 400}}}, 0, std::nullopt},
        {"no frames", {}, 800, std::nullopt},
    };
    for (const auto& c : pages)
        EXPECT_EQ(currentPageNumber(c.frames, c.height), c.current) << c.name;

    const QList<qint64> tracked = {3, 4};
    // The values fit the share of the range that lies above the view's bottom edge. In the third
    // line the range runs from -100 to 1900, so (900 + 100) / 2000 = 0.5; in the first its top
    // only touches that edge, and in the second its end has reached it.
    EXPECT_EQ(trackedRangeProgress({{3, {900, 1900}}, {4, {1900, 2900}}}, tracked, 900), 0.0);
    EXPECT_EQ(trackedRangeProgress({{3, {-1100, -100}}, {4, {-100, 900}}}, tracked, 900), 1.0);
    EXPECT_EQ(trackedRangeProgress({{3, {-100, 900}}, {4, {900, 1900}}}, tracked, 900), 0.5);
    // Page 4 has no frame, so the range's length is unknown. Page 3 ends at the view's bottom and
    // counts as read: one page of two.
    EXPECT_EQ(trackedRangeProgress({{3, {0, 900}}}, tracked, 900), 0.5) << "one end missing: pages read so far";
    EXPECT_EQ(trackedRangeProgress({}, tracked, 900), 0.0);

    const OcrPageNumbering gaps = numbered({10, 11, 14, 15});
    const auto shown = shownPageIndexes(4, gaps, std::nullopt);
    // A number that is not shown goes to the next higher one, 12 to 14; past the last it falls
    // back to the last, 20 to 15. With no pages shown there is no target.
    EXPECT_EQ(resolvedScrollTarget(12, shown, gaps), 14);
    EXPECT_EQ(resolvedScrollTarget(20, shown, gaps), 15);
    EXPECT_EQ(resolvedScrollTarget(11, shown, gaps), 11);
    EXPECT_EQ(resolvedScrollTarget(1, shown, gaps), 10);
    EXPECT_FALSE(resolvedScrollTarget(3, {}, gaps));
}

// A jump's page is placed where it counts as the current page: at the top when it is as tall as
// the view, else lower, until its middle is the nearest of the whole cards' (a short page of the
// demo's among short ones); a short page at either end of the column has no such place.
TEST(OcrReadingPositions, AJumpsPageIsPlacedWhereItCountsAsCurrent)
{
    const auto column = [](int pages, int height) {
        OcrPageFrames frames;
        for (int page = 1; page <= pages; ++page) {
            const double top = 16 + (page - 1) * (height + 16);
            frames.insert(page, {top, top + height});
        }
        return frames;
    };
    // Ten short pages in a view of 620: the column is 2080 tall, so it scrolls to 1460.
    const OcrPageFrames shortPages = column(10, 180);
    const OcrPageFrames tallPages = column(10, 900);
    // Page 5 spans 800 to 980. Centred, it would need a scroll of 580, but it may sit higher by
    // half the step of 196: at 678 its middle and page 6's are both 98 from the centre, and the
    // lower number wins. Page 9 would want 1462 and is held to 1460. Page 1 at scroll 0 is 204
    // from the centre against 8 for page 2, and scrolling down only takes it further away.
    const struct {
        const char* name;
        const OcrPageFrames& frames;
        qint64 page;
        int maxScroll;
        std::optional<int> scroll;
    } cases[] = {
        {"a tall page at the top", tallPages, 3, 8000, 1848},
        {"a short page a little above the middle", shortPages, 5, 1460, 678},
        {"a short page next to the column's end, at its end", shortPages, 9, 1460, 1460},
        {"the first short page: nowhere", shortPages, 1, 1460, std::nullopt},
        {"the last short page: nowhere", shortPages, 10, 1460, std::nullopt},
        {"a page not in the column", shortPages, 11, 1460, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto scroll = scrollCountingAsCurrent(c.frames, c.page, 620, c.maxScroll);
        EXPECT_EQ(scroll, c.scroll) << c.name;
        if (!scroll)
            continue;
        OcrPageFrames inView;
        // Moves the frames from column to view coordinates, so that the answer is checked against
        // the same rule that picks the current page.
        for (auto it = c.frames.cbegin(); it != c.frames.cend(); ++it)
            inView.insert(it.key(), {it->minY - *scroll, it->maxY - *scroll});
        EXPECT_EQ(currentPageNumber(inView, 620), c.page) << c.name;
    }
}

TEST(OcrHighlights, NarrationIsFoundThroughEachStage)
{
    const QString page = QStringLiteral("Photosynthesis  converts light energy,\ninto chemical energy stored in glucose molecules "
                                        "within the chloroplasts of plant cells. ÉNERGIE is a word too.");
    const auto spoken = [&](const QString& narration) {
        const auto range = OcrHighlights::narrationRange(page, narration);
        return range ? page.mid(range->first, range->second - range->first) : QString();
    };
    // Stage 1: as written, case and accents aside.
    EXPECT_EQ(spoken(QStringLiteral("energie is a word")), QStringLiteral("ÉNERGIE is a word"));
    // Stage 2: only the white space differs.
    EXPECT_EQ(spoken(QStringLiteral("Photosynthesis converts light energy, into chemical")),
              QStringLiteral("Photosynthesis  converts light energy,\ninto chemical"));
    // Stage 4: only the punctuation differs.
    EXPECT_EQ(spoken(QStringLiteral("converts light energy into chemical energy")),
              QStringLiteral("converts light energy,\ninto chemical energy"));
    // Windows: a long narration whose start the page lacks, found by a window inside it.
    const QString longer = QStringLiteral("Something else entirely that the page never says, then ") +
                           QStringLiteral("energy stored in glucose molecules within the chloroplasts of plant cells");
    EXPECT_TRUE(spoken(longer).contains(QStringLiteral("glucose molecules")));
    // A 40-character text found nowhere: windows need more than 47 characters.
    EXPECT_TRUE(spoken(QStringLiteral("forty characters that are not on the pg")).isEmpty());

    // The query is trimmed and folded like the text, so É matches e; the ranges stay separate and
    // in page order. A query of white space alone finds nothing.
    const auto matches = OcrHighlights::searchMatches(QStringLiteral("Cell cell CÉLL"), QStringLiteral("  cell "));
    EXPECT_EQ(matches, (QList<TextRange>{{0, 4}, {5, 9}, {10, 14}}));
    EXPECT_TRUE(OcrHighlights::searchMatches(QStringLiteral("x"), QStringLiteral(" ")).isEmpty());
}

TEST(OcrHighlights, NarrationRangesOfTrickyText)
{
    // The ranges show how folding maps back. In the decomposed case nine characters of narration
    // cover eleven units, 3 to 14, since each combining accent stays with its letter. Windows need
    // not respect words: {15, 89} stops before the s of cells, and {39, 99} starts at the last e
    // of glucose and ends after the mo of more.
    const struct {
        const char* name;
        QString page;
        QString narration;
        std::optional<TextRange> range;
    } cases[] = {
        {"accents and case", QStringLiteral("Café ÉNERGIE au lait"), QStringLiteral("energie au"), TextRange{5, 15}},
        {"a decomposed accent is one character", QStringLiteral("le re\u0301sume\u0301 du jour"),
         QStringLiteral("résumé du"), TextRange{3, 14}},
        {"a surrogate pair", QStringLiteral("Smile \U0001F600 please, cells"), QStringLiteral("\U0001F600 please"),
         TextRange{6, 15}},
        {"no-break spaces and tabs", QStringLiteral("light\u00A0\u00A0energy\tinto  glucose."),
         QStringLiteral("light energy into glucose"), TextRange{0, 27}},
        {"white space before and after", QStringLiteral("  light  energy into glucose  "),
         QStringLiteral("\n light energy into glucose \t"), TextRange{2, 28}},
        {"punctuation", QStringLiteral("ATP\u2014the cell's \u201Cenergy currency\u201D\u2014is made here"),
         QStringLiteral("ATP the cells energy currency is made"), TextRange{0, 40}},
        {"a window of collapsed white space",
         QStringLiteral("Before it all: energy stored in glucose molecules within   the chloroplasts of plant cells, and more."),
         QStringLiteral("Nothing like this is on the page at energy stored in glucose molecules within the chloroplasts of "
                        "plant cells, and more"),
         TextRange{15, 89}},
        {"a window of letters alone",
         QStringLiteral("Before it all: energy, stored in glucose-molecules (within the chloroplasts) of plant cells; and more."),
         QStringLiteral("Nothing like this is on the page at energy stored in glucose molecules within the chloroplasts of "
                        "plant cells, and more"),
         TextRange{39, 99}},
        {"a short miss", QStringLiteral("light energy"), QStringLiteral("dark matter"), std::nullopt},
        {"an empty narration", QStringLiteral("light energy"), QString(), std::nullopt},
        {"white space alone", QStringLiteral("light energy"), QStringLiteral(" \n "), std::nullopt},
        {"an empty page", QString(), QStringLiteral("light energy"), std::nullopt},
        {"a lone surrogate", QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd energy"), QChar(0xD800) + QStringLiteral("cd"), TextRange{2, 5}},
        // Prefixes and windows count characters: the 180th is a whole emoji, and one that differs
        // from the page's (same first unit) leaves only a window of the letters before it.
        {"an emoji as the 180th character", QString(179, u'a') + QStringLiteral("\U0001F601"),
         QString(179, u'a') + QStringLiteral("\U0001F600"), TextRange{0, 140}},
        {"sixty-one characters are too few for a window, however many units",
         QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(60), QStringLiteral("z") + QStringLiteral("\U0001F600").repeated(60),
         std::nullopt},
        {"an emoji is no letter or digit", QStringLiteral("tiny small \U0001F600 cells"), QStringLiteral("tiny small cells"),
         TextRange{0, 19}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OcrHighlights::narrationRange(c.page, c.narration), c.range) << c.name;
}

TEST(FoldedText, AllFormsAtOnceEqualEachFormAlone)
{
    // Inputs where folding is easy to get wrong: empty and blank text, white space at both ends,
    // combining accents, an emoji with a skin tone, letters such as ß whose case folding can be
    // longer than they are, and surrogates without a partner.
    const QString texts[] = {
        QString(),
        QStringLiteral("  \t\n "),
        QStringLiteral("  Café  ÉNERGIE,\u00A0au\tlait.  "),
        QStringLiteral("re\u0301sume\u0301 \U0001F600\U0001F44D\U0001F3FD ok"),
        QStringLiteral("\u0130stanbul \u03A3\u039F\u03A3 stra\u00DFe \uFB01 \u00BD"),
        QStringLiteral("ab") + QChar(0xD800) + QStringLiteral(" -- ") + QChar(0xDC00) + QStringLiteral("!?"),
    };
    using Form = FoldedText::Form;
    for (const QString& text : texts) {
        const FoldedText::AllForms all = FoldedText::makeAll(text);
        for (const auto& [form, made] : {std::pair{Form::everything, &all.everything},
                                         std::pair{Form::collapsedWhitespace, &all.collapsedWhitespace},
                                         std::pair{Form::lettersAndDigits, &all.lettersAndDigits}}) {
            const FoldedText alone = FoldedText::make(text, form);
            EXPECT_EQ(made->text(), alone.text()) << text.toStdString() << " form " << int(form);
            // Has to stop the test on a mismatch, as the loop below uses one count to index both.
            ASSERT_EQ(made->characterCount(), alone.characterCount()) << text.toStdString();
            // Runs up to and including the count: characterStart must also answer for the position
            // after the last character.
            for (qsizetype k = 0; k <= alone.characterCount(); ++k)
                EXPECT_EQ(made->characterStart(k), alone.characterStart(k));
            for (qsizetype unit = 0; unit < alone.text().size(); ++unit)
                EXPECT_EQ(made->characters(unit, unit + 1), alone.characters(unit, unit + 1)) << unit;
        }
    }
}
