// The painted card row and its previews on their own: what the row shows for its inputs (the
// texts it reads out, its buttons, the answer line), and previews laid out in at most two lines
// whatever the markdown, drawn inside the height they claim.
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardRowPreview.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace sorvel;
using Part = FlashcardBrowseRow::Part;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// One fixed moment, given to both the list item and the row, so that text worked out from the time
// does not change with the day or place the tests run in.
const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

// Goes through FlashcardListItem::make rather than filling in a list item by hand, so the titles
// and tags the tests expect are derived from card HTML and raw tags. The card carries no schedule,
// and the descriptions expected below begin with "New" for it.
FlashcardListItem item(const QString& question, const QString& answer, const QList<QString>& tags = {})
{
    Flashcard card;
    card.id = QStringLiteral("c");
    card.questionHTML = question;
    card.answerHTML = answer;
    CardMeta meta;
    meta.id = card.id;
    meta.tags = tags;
    card.meta = meta;
    return FlashcardListItem::make(card, now);
}

// Pixels drawn from pixel line `height` down.
int paintedRowsBelow(const QImage& image, int height)
{
    // The sum is of pixels, not of lines: three drawn pixels on one line add 3. Any alpha above
    // zero counts, so the image must start out transparent. A height at or past the bottom of the
    // image gives 0.
    int below = 0;
    for (int y = height; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            below += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return below;
}

int paintedPixels(const QImage& image) { return paintedRowsBelow(image, 0); }

} // namespace

TEST(FlashcardBrowseRow, ShowsTheCardsTextsAndButtonsByItsInputs)
{
    struct Case {
        const char* name;
        QString question;
        QString answer;
        QList<QString> tags;
        bool showsAnswer;
        bool showsTags;
        // Unset means the list is not in selection. A held value, even false, means it is, and the
        // last case expects the edit and actions parts to go then.
        std::optional<bool> isSelected;
        QString spokenName;
        QString description;
        // Compared as a list, so the order counts as well as the members.
        QList<Part> parts;
        // Kept apart from showsAnswer because asking is not enough: the case with an empty answer
        // asks for the line and expects none.
        bool answerLine;
    };
    const Case cases[] = {
        {"an empty question reads as untitled", "", "<p>A</p>", {}, false, true, std::nullopt, "Untitled card", "New",
         {Part::content, Part::edit, Part::actions}, false},
        {"tags in order, each its last component", "<p>Q</p>", "<p>A</p>", {"Bio::Cell::Mitosis", "Exam"}, false, true,
         std::nullopt, "Q", "New, Mitosis, Exam", {Part::content, Part::edit, Part::actions}, false},
        {"tags hidden", "<p>Q</p>", "<p>A</p>", {"Exam"}, false, false, std::nullopt, "Q", "New",
         {Part::content, Part::edit, Part::actions}, false},
        {"the answer on request", "<p>Q</p>", "<p>Because</p>", {}, true, true, std::nullopt, "Q", "New",
         {Part::content, Part::edit, Part::actions}, true},
        {"an empty answer shows no line even on request", "<p>Q</p>", "", {}, true, true, std::nullopt, "Q", "New",
         {Part::content, Part::edit, Part::actions}, false},
        {"an image card cannot be edited as text", "<p>Q <img src=\"a.png\"></p>", "<p>A</p>", {}, false, true, std::nullopt,
         "Q", "New", {Part::content, Part::actions}, false},
        {"selecting shows the mark only", "<p>Q</p>", "<p>A</p>", {}, false, true, false, "Q", "New", {Part::content}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashcardListItem shown = item(c.question, c.answer, c.tags);
        FlashcardBrowseRow row({.item = shown, .isSelected = c.isSelected, .showsAnswer = c.showsAnswer, .showsTags = c.showsTags,
                                .now = now, .zone = QTimeZone::utc()});
        // A twin that differs in showsAnswer alone, so any difference in height comes from the
        // answer line. This avoids fixing a pixel height that would change with the font.
        FlashcardBrowseRow withoutAnswer({.item = shown, .isSelected = c.isSelected, .showsAnswer = false,
                                          .showsTags = c.showsTags, .now = now, .zone = QTimeZone::utc()});
        EXPECT_EQ(row.accessibleName(Part::content), c.spokenName);
        EXPECT_EQ(row.accessibleDescription(), c.description);
        EXPECT_EQ(row.parts(), c.parts);
        // Two booleans are compared, so the check works both ways: the row must be taller when a
        // line is expected and must not be taller when none is.
        EXPECT_EQ(row.heightForWidth(400) > withoutAnswer.heightForWidth(400), c.answerLine);
        for (const Part part : c.parts) {
            // The row is never shown or resized; its geometry is asked for at a given width. The
            // drawn rectangle and the hit test must use the same 400, or the centre of one could
            // miss the other.
            const QRect rect = row.partRect(part, 400);
            EXPECT_FALSE(rect.isEmpty());
            EXPECT_EQ(row.partAt(rect.center(), 400), part) << "each part is reached where it is drawn";
        }
    }
}

TEST(FlashcardBrowseRow, APageHeaderStandsAboveTheCardAndTapsGoOutOnePerTap)
{
    int opened = 0;
    int editing = 0;
    const FlashcardListItem shown = item("<p>Q</p>", "<p>A</p>");
    FlashcardBrowseRow plain({.item = shown, .now = now, .zone = QTimeZone::utc()});
    // The callback's flag picks the counter: false for a tap on the content, true for the edit
    // button. One tap on each must leave both counters at 1, so a tap sent twice or to the wrong
    // side shows up.
    FlashcardBrowseRow headed({.item = shown,
                               .pageHeader = std::optional<qint64>(3),
                               .now = now,
                               .zone = QTimeZone::utc(),
                               .onOpen = [&](bool edit) { ++(edit ? editing : opened); }});
    EXPECT_GT(headed.heightForWidth(400), plain.heightForWidth(400));
    EXPECT_GT(headed.partRect(Part::content, 400).top(), plain.partRect(Part::content, 400).top()) << "the header is above the card";
    headed.activate(Part::content);
    headed.activate(Part::edit);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(editing, 1);

    // Counts into the same variable as the headed row, so the value to hold is the 1 left by the
    // earlier tap, not 0.
    FlashcardBrowseRow deleting({.item = shown, .deleting = true, .now = now, .zone = QTimeZone::utc(),
                                 .onOpen = [&](bool) { ++opened; }});
    deleting.activate(Part::content);
    EXPECT_EQ(opened, 1) << "a card being deleted takes no tap";
    EXPECT_EQ(deleting.accessibleDescription(), "New, Deleting...");
}

TEST(FlashcardRowPreview, LaysMarkdownOutInAtMostTwoLinesAndDrawsInsideThem)
{
    const FlashcardRowPreview::Look look{TextStyle::subheadline, Weight::semibold, Qt::black, 2};
    // Measured from the same style and weight as the look, so the height bounds follow whatever
    // font the machine has.
    const int line = QFontMetrics(Theme::Typography::font(TextStyle::subheadline, Theme::Typography::Design::default_,
                                                          Weight::semibold)).lineSpacing();
    // Fifty characters twelve times over, 600 in all, far more than two lines can hold at a width
    // of 160.
    const QString words = QStringLiteral("Mitochondria make most of the energy a cell uses. ").repeated(12);
    struct Case {
        const char* name;
        QString text;
        // Only the lower bound differs by case; the upper bound of two lines is the same for all
        // of them.
        int minimumLines;
    };
    const Case cases[] = {
        {"a short line", "What is ATP?", 1},
        {"a long paragraph stops at two lines", words, 2},
        {"inline markup", "**Bold** and `code` and *more*", 1},
        {"a list", "- first\n- second\n- third\n- fourth", 2},
        {"a formula", "Solve $x^2 = 4$ for x", 1},
        {"a code block", "```\nint x = 1;\nint y = 2;\nint z = 3;\n```", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto preview = FlashcardRowPreview::laidOut(QStringLiteral("card"), c.text, look, 160);
        // A few pixels are allowed for rounding and markup. With a line spacing of 18, a two-line
        // case must be at least 34 high, and no case may pass 40.
        EXPECT_GE(preview->height(), line * c.minimumLines - 2);
        EXPECT_LE(preview->height(), line * 2 + 4);
        // Much taller than two lines, so that anything drawn too low lands on the image and is
        // counted rather than cut off at its edge.
        QImage image(160, 400, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, which the alpha count would take for drawing.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&image);
            preview->paint(painter, QPointF(0, 0));
        }
        EXPECT_GT(paintedPixels(image), 0) << "something is drawn";
        // Counting starts one line below the claimed height, which leaves room for a smoothed
        // edge.
        EXPECT_EQ(paintedRowsBelow(image, preview->height() + 1), 0) << "nothing is drawn below its height";
    }

    // Kept alive through both comparisons, which are between the returned handles: equal means the
    // very same layout was handed out again, not merely one that looks alike.
    const auto once = FlashcardRowPreview::laidOut(QStringLiteral("card"), words, look, 160);
    EXPECT_EQ(FlashcardRowPreview::laidOut(QStringLiteral("card"), words, look, 160), once) << "laid out once";
    EXPECT_NE(FlashcardRowPreview::laidOut(QStringLiteral("card"), words, look, 200), once) << "another width, another layout";
}
